#include "document/imaging/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <new>

#include "document/io/file_write.h"

namespace vorlim {

namespace {

using ByteSink = bool (*)(void* context, const void* data, std::size_t size);

struct WriteTarget {
    ByteSink sink;
    void* context;
};

void onPngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
    if (!target->sink(target->context, data, size)) png_error(png, "write failed");
}

void onPngFlush(png_structp) {}

void onPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Holds nothing with a destructor between setjmp and the libpng calls, so a longjmp out of an
// error skips no clean-up.
bool encodeInto(const Image& image, WriteTarget& target) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != image.rowBytes() * static_cast<std::size_t>(image.height)) {
        return false;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &target, onPngWrite, onPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.row(y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool appendToVector(void* context, const void* data, std::size_t size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    try {
        bytes->insert(bytes->end(), begin, begin + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Called from inside libpng's C code: an exception must not pass through it.
bool writeToSink(void* context, const void* data, std::size_t size) {
    try {
        return static_cast<FileSink*>(context)->write(data, size);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const Image& image) {
    std::vector<std::uint8_t> bytes;
    WriteTarget target{appendToVector, &bytes};
    if (!encodeInto(image, target)) return std::nullopt;
    return bytes;
}

bool writePng(const Image& image, FileSink& sink) {
    WriteTarget target{writeToSink, &sink};
    return encodeInto(image, target);
}

bool writePngFile(const Image& image, const std::string& path) {
    return static_cast<bool>(
        writeFileAtomically(path, [&image](FileSink& sink) { return writePng(image, sink); }));
}

}  // namespace vorlim
