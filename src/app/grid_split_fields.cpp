#include "app/grid_split_fields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "base/quoted_text.h"
#include "image/image_ops.h"

namespace vorlim {

namespace {

// The largest count or size a field takes, as the command line's split does.
constexpr int kMostFieldValue = 1 << 20;

// Blanks around it allowed.
std::optional<int> fieldValue(std::string_view text, int least) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
        value > kMostFieldValue) {
        return std::nullopt;
    }
    return value;
}

// How the preview draws the sheet: `width` x `height`, each of its pixels showing the sheet's
// pixel that its place scales back to.
struct PreviewScale {
    int sheetWidth, sheetHeight, width, height;
    int toPreviewX(long long x) const { return static_cast<int>(x * width / sheetWidth); }
    int toPreviewY(long long y) const { return static_cast<int>(y * height / sheetHeight); }
};

PreviewScale previewScale(const Image& sheet, int boxWidth, int boxHeight) {
    PreviewScale scale{sheet.width, sheet.height, sheet.width, sheet.height};
    if (sheet.width <= boxWidth && sheet.height <= boxHeight) {
        // Small sheets grow by whole steps, so that every sheet pixel stays a square.
        const int zoom =
            std::clamp(std::min(boxWidth / sheet.width, boxHeight / sheet.height), 1, 8);
        scale.width *= zoom;
        scale.height *= zoom;
        return scale;
    }
    const double shrink = std::max(static_cast<double>(sheet.width) / boxWidth,
                                   static_cast<double>(sheet.height) / boxHeight);
    scale.width = std::clamp(static_cast<int>(std::lround(sheet.width / shrink)), 1, boxWidth);
    scale.height = std::clamp(static_cast<int>(std::lround(sheet.height / shrink)), 1, boxHeight);
    return scale;
}

// The sheet over a checkerboard of 8-pixel squares, which shows where it is transparent.
Image sheetOverCheckerboard(const Image& sheet, const PreviewScale& scale) {
    Image picture = *Image::create(scale.width, scale.height);
    for (int y = 0; y < scale.height; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * sheet.height / scale.height);
        for (int x = 0; x < scale.width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * sheet.width / scale.width);
            const Rgba8 s = sheet.pixel(sx, sy);
            const int board = ((x / 8 + y / 8) % 2 == 0) ? 255 : 204;
            const auto over = [&](int c) {
                return static_cast<std::uint8_t>((c * s.a + board * (255 - s.a)) / 255);
            };
            picture.setPixel(x, y, {over(s.r), over(s.g), over(s.b), 255});
        }
    }
    return picture;
}

// Each pixel outside the cells is darkened, so that the margin and spacing show as left out.
void darkenOutside(Image& picture, const std::vector<PixelRect>& cells) {
    Image inside = picture;
    for (std::uint8_t& byte : picture.pixels) byte = static_cast<std::uint8_t>(byte * 2 / 5);
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
    for (const PixelRect& cell : cells) {
        for (int y = cell.top; y < cell.bottom(); ++y) {
            std::copy_n(inside.row(y) + static_cast<std::size_t>(cell.left) * 4,
                        static_cast<std::size_t>(cell.width) * 4,
                        picture.row(y) + static_cast<std::size_t>(cell.left) * 4);
        }
    }
}

void crossOut(Image& picture, const PixelRect& cell) {
    const PixelRect clip = boundsOf(picture);
    for (int y = cell.top; y < cell.bottom(); ++y) {
        for (int x = cell.left; x < cell.right(); ++x) {
            const Rgba8 p = picture.pixel(x, y);
            picture.setPixel(
                x, y,
                {static_cast<std::uint8_t>((p.r + 2 * 230) / 3), static_cast<std::uint8_t>(p.g / 3),
                 static_cast<std::uint8_t>(p.b / 3), 255});
        }
    }
    const Rgba8 red{230, 0, 0, 255};
    drawLine(picture, cell.left, cell.top, cell.right() - 1, cell.bottom() - 1, red, clip);
    drawLine(picture, cell.right() - 1, cell.top, cell.left, cell.bottom() - 1, red, clip);
}

std::string countText(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::variant<GridCut, std::string> gridCutOf(const GridSplitFields& fields) {
    const bool byCell = fields.by == GridSplitBy::CellSize;
    const std::optional<int> across = fieldValue(fields.across, 1);
    const std::optional<int> down = fieldValue(fields.down, 1);
    const auto refusal = [](const char* what, const std::string& text, const char* least) {
        return std::string(what) + " must be a whole number from " + least + ", not " +
               vorlim::quoted(text) + ".";
    };
    if (!across) {
        return refusal(byCell ? "The cells' width" : "The number of columns", fields.across, "1");
    }
    if (!down)
        return refusal(byCell ? "The cells' height" : "The number of rows", fields.down, "1");
    GridCut cut;
    (byCell ? cut.cell : cut.grid) = std::pair{*across, *down};
    const std::optional<int> margin = fieldValue(fields.margin, 0);
    if (!margin) return refusal("The margin", fields.margin, "0");
    const std::optional<int> spacing = fieldValue(fields.spacing, 0);
    if (!spacing) return refusal("The spacing", fields.spacing, "0");
    cut.margin = *margin;
    cut.spacing = *spacing;
    cut.skipEmpty = fields.skipEmpty;
    cut.rowAnimations = fields.rowAnimations;
    return cut;
}

GridSplitPreview gridSplitPreview(const Image& sheet, const GridSplitFields& fields, int boxWidth,
                                  int boxHeight) {
    GridSplitPreview preview;
    if (sheet.width <= 0 || sheet.height <= 0 || boxWidth <= 0 || boxHeight <= 0) return preview;
    const PreviewScale scale = previewScale(sheet, boxWidth, boxHeight);
    preview.picture = sheetOverCheckerboard(sheet, scale);
    const auto cut = gridCutOf(fields);
    if (const auto* refusal = std::get_if<std::string>(&cut)) {
        preview.summary = *refusal;
        return preview;
    }
    const GridCut& grid = std::get<GridCut>(cut);
    auto made = gridCells(sheet.width, sheet.height, grid, "cell");
    if (const auto* refusal = std::get_if<std::string>(&made)) {
        // The grid's own reason is a clause: the dialog shows it as a sentence.
        preview.summary = *refusal + ".";
        preview.summary[0] = static_cast<char>(std::toupper(preview.summary[0]));
        return preview;
    }
    const std::vector<GridCell>& cells = std::get<std::vector<GridCell>>(made);
    std::vector<PixelRect> shown;
    std::vector<bool> empty;
    for (const GridCell& cell : cells) {
        const int left = scale.toPreviewX(cell.x), top = scale.toPreviewY(cell.y);
        shown.push_back({left, top, std::max(1, scale.toPreviewX(cell.x + cell.width) - left),
                         std::max(1, scale.toPreviewY(cell.y + cell.height) - top)});
        empty.push_back(grid.skipEmpty && !cellHasPixels(sheet, cell));
    }
    darkenOutside(preview.picture, shown);
    const PixelRect clip = boundsOf(preview.picture);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (empty[i]) crossOut(preview.picture, shown[i]);
        outlineRect(preview.picture, shown[i].left, shown[i].top, shown[i].width, shown[i].height,
                    {0, 190, 255, 255}, clip);
    }
    const std::size_t skipped =
        static_cast<std::size_t>(std::count(empty.begin(), empty.end(), true));
    const std::size_t columns = static_cast<std::size_t>(
        std::count_if(cells.begin(), cells.end(), [](const GridCell& c) { return c.row == 0; }));
    preview.summary = countText(cells.size(), "cell", "cells") + " of " +
                      std::to_string(cells.front().width) + "x" +
                      std::to_string(cells.front().height) + " (" + std::to_string(columns) +
                      " x " + std::to_string(cells.back().row + 1) + ")";
    if (grid.skipEmpty)
        preview.summary += ", " + countText(skipped, "empty one", "empty ones") + " left out";
    if (skipped == cells.size()) {
        preview.summary += ": nothing to split.";
        return preview;
    }
    preview.summary += ".";
    preview.usable = true;
    return preview;
}

}  // namespace vorlim
