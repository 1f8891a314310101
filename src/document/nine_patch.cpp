#include "document/nine_patch.h"

#include <cstring>
#include <new>

namespace vorlim {

namespace {

struct Edge {
    std::string_view name;
    int x, y;    // its first pixel after the corner
    int dx, dy;  // the step along it
    int length;  // without the corners
};

// The one line of markers on an edge, as [begin, end) along it; none when it has no marker.
struct Line {
    int begin = 0;
    int end = 0;
};

std::string pixelText(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::variant<std::optional<Line>, std::string> markedLine(const Image& image, const Edge& edge) {
    std::optional<Line> line;
    for (int i = 0; i < edge.length; ++i) {
        const int x = edge.x + i * edge.dx;
        const int y = edge.y + i * edge.dy;
        const Rgba8 p = image.pixel(x, y);
        if (p.a == 0) continue;
        if (p != Rgba8{0, 0, 0, 255}) {
            return "the pixel at " + pixelText(x, y) + " on the 9-patch border is neither black " +
                   "nor transparent";
        }
        if (!line) {
            line = Line{i, i + 1};
        } else if (line->end == i) {
            line->end = i + 1;
        } else {
            return "the 9-patch markers on the " + std::string(edge.name) +
                   " edge are not one unbroken line";
        }
    }
    return line;
}

}  // namespace

std::string_view withoutNinePatchMark(std::string_view name) {
    if (name.ends_with(".9")) name.remove_suffix(2);
    return name;
}

std::optional<Image> withoutMarkerBorder(const Image& marked) {
    if (marked.width < 3 || marked.height < 3) return std::nullopt;
    std::optional<Image> picture = Image::create(marked.width - 2, marked.height - 2);
    if (!picture) return std::nullopt;
    for (int y = 0; y < picture->height; ++y) {
        std::memcpy(picture->row(y), marked.row(y + 1) + 4, picture->rowBytes());
    }
    return picture;
}

std::variant<NinePatch, std::string> readNinePatch(const Image& marked) {
    if (marked.width < 3 || marked.height < 3) {
        return "it is " + std::to_string(marked.width) + "x" + std::to_string(marked.height) +
               " pixels, too small for a 9-patch: the markers and the picture need at least 3x3";
    }
    const int width = marked.width - 2;
    const int height = marked.height - 2;
    const Edge top{"top", 1, 0, 1, 0, width};
    const Edge left{"left", 0, 1, 0, 1, height};
    const Edge bottom{"bottom", 1, marked.height - 1, 1, 0, width};
    const Edge right{"right", marked.width - 1, 1, 0, 1, height};
    std::optional<Line> lines[4];
    const Edge* edges[4] = {&top, &left, &bottom, &right};
    for (int i = 0; i < 4; ++i) {
        auto line = markedLine(marked, *edges[i]);
        if (auto* reason = std::get_if<std::string>(&line)) return std::move(*reason);
        lines[i] = std::get<std::optional<Line>>(line);
    }
    const auto& [stretchX, stretchY, contentX, contentY] = lines;
    if (!stretchX && !stretchY)
        return std::string("it has no 9-patch markers on its top or left edge");

    // A line covers the middle: what lies before and after it are the insets.
    const auto before = [](const std::optional<Line>& line) { return line ? line->begin : 0; };
    const auto after = [](const std::optional<Line>& line, int length) {
        return line ? length - line->end : 0;
    };
    NinePatchMarks marks;
    marks.borders = {before(stretchX), before(stretchY), after(stretchX, width),
                     after(stretchY, height)};
    if (contentX || contentY) {
        marks.padding = AtlasInsets{
            contentX ? before(contentX) : marks.borders.left,
            contentY ? before(contentY) : marks.borders.top,
            contentX ? after(contentX, width) : marks.borders.right,
            contentY ? after(contentY, height) : marks.borders.bottom,
        };
    }
    std::optional<Image> picture = withoutMarkerBorder(marked);
    if (!picture) throw std::bad_alloc();
    return NinePatch{std::move(*picture), marks};
}

}  // namespace vorlim
