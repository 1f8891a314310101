#include "image/png/png_reduce.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <tuple>

#include "base/parallel_work.h"

namespace vorlim {

namespace {

constexpr std::size_t kMostPaletteColours = 256;
constexpr int kBandRows = 64;

std::uint32_t packed(const std::uint8_t* p) {
    std::uint32_t value = 0;
    std::memcpy(&value, p, 4);
    return value;
}

Rgba8 unpacked(std::uint32_t value) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &value, 4);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// An open-addressed set of at most kMostPaletteColours colours, each with its place in the
// order they were added.
class ColourTable {
  public:
    // The slots live on the heap: a table on the stack is written right where the wait of the
    // parallel loop before it lay, which ThreadSanitizer cannot see TBB hand over.
    ColourTable() : slots_(kSlots, kEmpty) {}

    // The colour's index, added if new; none once the table is full.
    std::optional<std::uint16_t> find(std::uint32_t colour, bool add) {
        for (std::size_t slot = hash(colour);; slot = (slot + 1) % kSlots) {
            if (slots_[slot] == kEmpty) {
                if (!add || colours_.size() == kMostPaletteColours) return std::nullopt;
                slots_[slot] = static_cast<std::uint16_t>(colours_.size());
                colours_.push_back(colour);
                return slots_[slot];
            }
            if (colours_[slots_[slot]] == colour) return slots_[slot];
        }
    }

    const std::vector<std::uint32_t>& colours() const { return colours_; }

  private:
    // Four times the most colours held: probes stay short.
    static constexpr std::size_t kSlots = 1024;
    static constexpr std::uint16_t kEmpty = 0xFFFF;

    static std::size_t hash(std::uint32_t colour) {
        return (colour * 2654435761U) >> 22;  // the top 10 bits: kSlots
    }

    std::vector<std::uint16_t> slots_;
    std::vector<std::uint32_t> colours_;
};

struct BandSummary {
    bool opaque = true;
    bool grey = true;
    // None when the band alone, or another band already, has more than a palette holds.
    std::optional<std::vector<std::uint32_t>> colours;
};

BandSummary summarise(const Image& image, int top, int rows, std::atomic<bool>& tooMany) {
    BandSummary summary;
    ColourTable table;
    bool counting = !tooMany.load(std::memory_order_relaxed);
    std::uint32_t last = 0;
    bool haveLast = false;
    for (int y = top; y < top + rows; ++y) {
        const std::uint8_t* p = image.row(y);
        unsigned notOpaque = 0;
        unsigned notGrey = 0;
        for (int x = 0; x < image.width; ++x, p += 4) {
            notOpaque |= p[3] ^ 0xFFU;
            notGrey |= (p[0] ^ p[1]) | (p[0] ^ p[2]);
        }
        summary.opaque = summary.opaque && notOpaque == 0;
        summary.grey = summary.grey && notGrey == 0;
        if (!counting) continue;
        p = image.row(y);
        for (int x = 0; x < image.width && counting; ++x, p += 4) {
            const std::uint32_t colour = packed(p);
            if (haveLast && colour == last) continue;
            last = colour;
            haveLast = true;
            counting = table.find(colour, true).has_value();
        }
        if (!counting || tooMany.load(std::memory_order_relaxed)) {
            tooMany.store(true, std::memory_order_relaxed);
            counting = false;
        }
    }
    if (counting) summary.colours = table.colours();
    return summary;
}

int paletteBits(std::size_t colours) {
    for (const int bits : {1, 2, 4}) {
        if (colours <= (std::size_t{1} << bits)) return bits;
    }
    return 8;
}

// Rows [top, top + rows) of the image packed into `out`, one row after another.
void packBand(const Image& image, const PngPixelForm& form, int top, int rows, std::uint8_t* out) {
    const std::size_t rowBytes = form.rowBytes(image.width);
    ColourTable indices;
    if (form.colourType == PngColourType::Palette) {
        for (const Rgba8& colour : form.palette) {
            const std::array<std::uint8_t, 4> bytes = {colour.r, colour.g, colour.b, colour.a};
            indices.find(packed(bytes.data()), true);
        }
    }
    for (int y = top; y < top + rows; ++y, out += rowBytes) {
        const std::uint8_t* p = image.row(y);
        switch (form.colourType) {
            case PngColourType::Grey:
                for (int x = 0; x < image.width; ++x) out[x] = p[4 * x];
                break;
            case PngColourType::GreyAlpha:
                for (int x = 0; x < image.width; ++x) {
                    out[2 * x] = p[4 * x];
                    out[2 * x + 1] = p[4 * x + 3];
                }
                break;
            case PngColourType::Rgb:
                for (int x = 0; x < image.width; ++x) std::memcpy(out + 3 * x, p + 4 * x, 3);
                break;
            case PngColourType::Rgba:
                std::memcpy(out, p, rowBytes);
                break;
            case PngColourType::Palette: {
                std::memset(out, 0, rowBytes);
                const int perByte = 8 / form.bitDepth;
                std::uint32_t last = 0;
                std::uint16_t lastIndex = 0;
                bool haveLast = false;
                for (int x = 0; x < image.width; ++x) {
                    const std::uint32_t colour = packed(p + 4 * x);
                    if (!haveLast || colour != last) {
                        lastIndex = indices.find(colour, false).value_or(0);
                        last = colour;
                        haveLast = true;
                    }
                    const int shift = 8 - form.bitDepth * (x % perByte + 1);
                    out[x / perByte] |= static_cast<std::uint8_t>(lastIndex << shift);
                }
                break;
            }
        }
    }
}

std::size_t bandCount(const Image& image) {
    return static_cast<std::size_t>((image.height + kBandRows - 1) / kBandRows);
}

int bandRows(const Image& image, std::size_t band) {
    return std::min(kBandRows, image.height - static_cast<int>(band) * kBandRows);
}

}  // namespace

std::size_t PngPixelForm::rowBytes(int width) const {
    std::size_t channels = 4;
    switch (colourType) {
        case PngColourType::Grey:
        case PngColourType::Palette:
            channels = 1;
            break;
        case PngColourType::GreyAlpha:
            channels = 2;
            break;
        case PngColourType::Rgb:
            channels = 3;
            break;
        case PngColourType::Rgba:
            break;
    }
    return (static_cast<std::size_t>(width) * channels * static_cast<std::size_t>(bitDepth) + 7) /
           8;
}

std::size_t PngPixelForm::filterStep() const {
    return std::max<std::size_t>(1, rowBytes(1));
}

PngPixelForm smallestPixelForm(const Image& image) {
    std::vector<BandSummary> bands(bandCount(image));
    std::atomic<bool> tooMany = false;
    parallelForEach(bands.size(), [&](std::size_t band) {
        bands[band] =
            summarise(image, static_cast<int>(band) * kBandRows, bandRows(image, band), tooMany);
    });

    bool opaque = true;
    bool grey = true;
    std::optional<ColourTable> all;
    if (!tooMany) all.emplace();
    for (const BandSummary& band : bands) {
        opaque = opaque && band.opaque;
        grey = grey && band.grey;
        if (!all) continue;
        if (!band.colours) {
            all.reset();
            continue;
        }
        for (const std::uint32_t colour : *band.colours) {
            if (!all->find(colour, true)) {
                all.reset();
                break;
            }
        }
    }

    PngPixelForm form;
    if (all) {
        const std::size_t count = all->colours().size();
        if (!(grey && opaque && count > 16)) {
            form.colourType = PngColourType::Palette;
            form.bitDepth = paletteBits(count);
            for (const std::uint32_t colour : all->colours())
                form.palette.push_back(unpacked(colour));
            std::sort(form.palette.begin(), form.palette.end(), [](const Rgba8& a, const Rgba8& b) {
                return std::make_tuple(a.a == 255, a.r, a.g, a.b, a.a) <
                       std::make_tuple(b.a == 255, b.r, b.g, b.b, b.a);
            });
            return form;
        }
    }
    if (grey) {
        form.colourType = opaque ? PngColourType::Grey : PngColourType::GreyAlpha;
    } else if (opaque) {
        form.colourType = PngColourType::Rgb;
    }
    return form;
}

std::vector<std::uint8_t> packPixels(const Image& image, const PngPixelForm& form) {
    const std::size_t rowBytes = form.rowBytes(image.width);
    std::vector<std::uint8_t> out(rowBytes * static_cast<std::size_t>(image.height));
    parallelForEach(bandCount(image), [&](std::size_t band) {
        const int top = static_cast<int>(band) * kBandRows;
        packBand(image, form, top, bandRows(image, band),
                 out.data() + static_cast<std::size_t>(top) * rowBytes);
    });
    return out;
}

}  // namespace vorlim
