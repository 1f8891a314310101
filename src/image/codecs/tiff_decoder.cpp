#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "image/codecs/decoders.h"
#include "image/codecs/growing_image.h"

namespace vorlim::codecs {
namespace {

// No single buffer libtiff allocates for one strip or tile may exceed this; the raster itself
// is bounded by isAcceptableImageSize.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;

struct MemoryFile {
    const std::uint8_t* data;
    toff_t size;
    toff_t pos;
};

tmsize_t readProc(thandle_t handle, void* out, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (count < 0) return -1;
    const toff_t available = file->pos < file->size ? file->size - file->pos : 0;
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(count), available);
    if (n > 0) std::memcpy(out, file->data + file->pos, static_cast<std::size_t>(n));
    file->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = file->pos;
    if (whence == SEEK_END) base = file->size;
    // A position past the end is allowed; reads from there return nothing.
    file->pos = base + offset;
    return file->pos;
}

int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->size;
}
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

int silentHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// libtiff's codecs report a bad code word and go on with the next row, so junk data decodes to
// a blank picture unless the errors are counted.
int countError(TIFF*, void* errors, const char*, const char*, va_list) {
    ++*static_cast<int*>(errors);
    return 1;
}

std::uint8_t unpremultiply(std::uint8_t c, std::uint8_t a) {
    if (a == 0) return 0;
    return static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
}

bool isFax(std::uint16_t compression) {
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
           compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
}

// libtiff's RGBA reader knows 1, 2, 4, 8 and 16 bits only; scientific and medical scanners
// also write 10, 12 or 14-bit grey, read here row by row. So is fax, whose rows libtiff decodes
// one at a time: a junk file then fails at its first bad row, before the picture is taken.
bool readsRowByRow(TIFF* tif) {
    std::uint16_t bits = 0, samples = 1, photometric = 0, compression = COMPRESSION_NONE,
                  orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    const bool greyModel =
        photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool rgbaReaderDepth = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
    const bool fax = isFax(compression) && bits == 1 && orientation == ORIENTATION_TOPLEFT;
    return greyModel && samples == 1 && bits > 0 && bits < 16 && (!rgbaReaderDepth || fax) &&
           !TIFFIsTiled(tif);
}

// `errors` counts what libtiff reports; a row it reported on is junk.
std::optional<Image> readGreyRows(TIFF* tif, std::uint32_t width, std::uint32_t height,
                                  const int& errors) {
    std::uint16_t bits = 0, photometric = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0 || static_cast<std::uint64_t>(lineSize) * 8 < std::uint64_t{width} * bits)
        return std::nullopt;
    std::optional<GrowingImage> picture =
        GrowingImage::reserve(static_cast<int>(width), static_cast<int>(height));
    if (!picture) return std::nullopt;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    const std::uint32_t max = (1u << bits) - 1;
    const int errorsBefore = errors;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0 || errors != errorsBefore)
            return std::nullopt;
        std::uint8_t* out = picture->row(static_cast<int>(y));
        std::size_t bit = 0;
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            std::uint32_t v = 0;
            for (int i = 0; i < bits; ++i, ++bit)
                v = v << 1 | ((line[bit / 8] >> (7 - bit % 8)) & 1u);
            auto grey = static_cast<std::uint8_t>((v * 255 + max / 2) / max);
            if (photometric == PHOTOMETRIC_MINISWHITE) grey = static_cast<std::uint8_t>(255 - grey);
            out[0] = out[1] = out[2] = grey;
            out[3] = 255;
        }
    }
    return std::move(*picture).finish();
}

// How many bytes of pixels one stored byte may give at most under the file's compression.
std::uint64_t maxExpansion(std::uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;
        default:
            return 4096;
    }
}

// Fax codes a blank row in a few bits whatever its width, so its bound counts rows: a T.6 row
// takes at least one bit, a T.4 row begins with a 12-bit end-of-line code, and a run-length
// row needs a code of at least 2 bits for every 2560 pixels.
std::optional<std::uint64_t> leastFaxBits(std::uint16_t compression, std::uint32_t width,
                                          std::uint32_t height) {
    switch (compression) {
        case COMPRESSION_CCITTFAX4:
            return height;
        case COMPRESSION_CCITTFAX3:
            return std::uint64_t{height} * 12;
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTRLEW:
            return std::uint64_t{height} * 2 * ((std::uint64_t{width} + 2559) / 2560);
        default:
            return std::nullopt;
    }
}

// The fewest stored bytes that can hold the pixels the header claims.
std::uint64_t leastStoredBytes(TIFF* tif, std::uint32_t width, std::uint32_t height) {
    std::uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (const std::optional<std::uint64_t> faxBits = leastFaxBits(compression, width, height))
        return (*faxBits + 7) / 8;
    const std::uint64_t pixelBytes = std::uint64_t{width} * height * bits * samples / 8;
    return pixelBytes / maxExpansion(compression);
}

// The strips or tiles present in the file must be able to hold the pixels the header claims,
// so that a small file cannot make us allocate a gigabyte raster before the reads fail.
bool storedDataPlausible(TIFF* tif, const MemoryFile& file, std::uint32_t width,
                         std::uint32_t height) {
    const std::uint64_t least = leastStoredBytes(tif, width, height);
    std::uint64_t stored = 0;
    const std::uint32_t pieces =
        TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t i = 0; i < pieces && stored < least; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        const std::uint64_t count = TIFFGetStrileByteCount(tif, i);
        if (offset < file.size) stored += std::min<std::uint64_t>(count, file.size - offset);
    }
    return stored >= least;
}

// An unsigned number of `size` bytes in the file's byte order; 0 past the end.
std::uint64_t readNumber(Bytes bytes, std::uint64_t at, int size) {
    if (at > bytes.size() || bytes.size() - at < static_cast<std::uint64_t>(size)) return 0;
    const bool bigEndian = bytes[0] == 'M';
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const std::uint64_t byte =
            bytes[static_cast<std::size_t>(at) + static_cast<std::size_t>(i)];
        value |= byte << (8 * (bigEndian ? size - 1 - i : i));
    }
    return value;
}

// The Photometric tag as the first directory stores it, before libtiff corrects it; 0 when
// it is absent.
std::uint16_t storedPhotometric(Bytes bytes) {
    const bool big = readNumber(bytes, 2, 2) == 43;  // BigTIFF: 8-byte offsets and counts
    const int offsetSize = big ? 8 : 4;
    const std::uint64_t directory = readNumber(bytes, big ? 8 : 4, offsetSize);
    const std::uint64_t entries = readNumber(bytes, directory, big ? 8 : 2);
    const std::uint64_t entrySize = big ? 20 : 12;
    const std::uint64_t first = directory + (big ? 8 : 2);
    for (std::uint64_t i = 0; i < entries && first + i * entrySize < bytes.size(); ++i) {
        const std::uint64_t at = first + i * entrySize;
        if (readNumber(bytes, at, 2) == TIFFTAG_PHOTOMETRIC)
            return static_cast<std::uint16_t>(readNumber(bytes, at + 4 + offsetSize, 2));
    }
    return 0;
}

// libtiff reads a palette image whose colour map is missing or cut off as grey; such a file
// has lost its colours and is refused.
bool paletteHasColourMap(TIFF* tif, Bytes bytes) {
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    return storedPhotometric(bytes) != PHOTOMETRIC_PALETTE ||
           TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) == 1;
}

std::optional<Image> readFirstDirectory(TIFF* tif, const MemoryFile& file, const int& errors) {
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) || !isAcceptableImageSize(width, height) ||
        !storedDataPlausible(tif, file, width, height) ||
        !paletteHasColourMap(tif, Bytes(file.data, static_cast<std::size_t>(file.size))))
        return std::nullopt;
    if (readsRowByRow(tif)) return readGreyRows(tif, width, height, errors);

    // The RGBA reader premultiplies unassociated alpha. Declaring it associated makes the
    // reader pass the stored values through, which are already straight.
    bool declaredStraight = false;
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0) {
        std::vector<std::uint16_t> types(extraTypes, extraTypes + extraCount);
        if (types[0] == EXTRASAMPLE_UNASSALPHA) {
            types[0] = EXTRASAMPLE_ASSOCALPHA;
            declaredStraight =
                TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, extraCount, types.data()) == 1;
        }
    }

    char message[1024];
    if (!TIFFRGBAImageOK(tif, message)) return std::nullopt;
    TIFFRGBAImage reader{};
    if (!TIFFRGBAImageBegin(&reader, tif, 1, message)) return std::nullopt;
    // libtiff also reads an unlabelled fourth sample as associated alpha.
    const bool premultiplied = (reader.alpha == EXTRASAMPLE_ASSOCALPHA && !declaredStraight) ||
                               reader.alpha == EXTRASAMPLE_UNASSALPHA;
    reader.req_orientation = ORIENTATION_TOPLEFT;

    // libtiff fills the picture's own memory with packed pixels of the same size, which are
    // then unpacked in place: one copy of the picture, not two.
    std::optional<Image> image = Image::create(static_cast<int>(width), static_cast<int>(height));
    if (image && !TIFFRGBAImageGet(&reader, reinterpret_cast<std::uint32_t*>(image->pixels.data()),
                                   width, height))
        image.reset();
    TIFFRGBAImageEnd(&reader);
    if (!image) return std::nullopt;

    for (std::uint8_t* out = image->pixels.data();
         out != image->pixels.data() + image->pixels.size(); out += 4) {
        std::uint32_t p = 0;
        std::memcpy(&p, out, sizeof p);
        std::uint8_t r = static_cast<std::uint8_t>(TIFFGetR(p));
        std::uint8_t g = static_cast<std::uint8_t>(TIFFGetG(p));
        std::uint8_t b = static_cast<std::uint8_t>(TIFFGetB(p));
        const std::uint8_t a = static_cast<std::uint8_t>(TIFFGetA(p));
        if (premultiplied && a != 255) {
            r = unpremultiply(r, a);
            g = unpremultiply(g, a);
            b = unpremultiply(b, a);
        }
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
    }
    return image;
}

}  // namespace

bool looksLikeTiff(Bytes bytes) {
    if (bytes.size() < 8) return false;
    const bool little =
        bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0;
    const bool big =
        bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43);
    return little || big;
}

std::optional<Image> decodeTiff(Bytes bytes) {
    if (!looksLikeTiff(bytes)) return std::nullopt;
    MemoryFile file{bytes.data(), bytes.size(), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return std::nullopt;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    int errors = 0;
    TIFFOpenOptionsSetErrorHandlerExtR(options, countError, &errors);
    TIFFOpenOptionsSetWarningHandlerExtR(options, silentHandler, nullptr);
    // "m": no memory mapping; the bytes are already in memory.
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &file, readProc, writeProc, seekProc, closeProc,
                                  sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return std::nullopt;
    // Errors while the directory was read may have been mended; those while the pixels were
    // read mean rows of junk.
    const int directoryErrors = errors;
    std::optional<Image> image = readFirstDirectory(tif, file, errors);
    TIFFClose(tif);
    if (errors != directoryErrors) return std::nullopt;
    return image;
}

}  // namespace vorlim::codecs
