// The other half of bench/compare-textures:
//   texture_tool sheet OUT.png             writes the benchmarks' 4096 sheet of mixed art
//   texture_tool psnr SOURCE.png PAGE      prints the PSNR of PAGE (a PNG, or a KTX 1 or DDS
//                                          page) against SOURCE: "rgb DB alpha DB"
#include <cstdio>
#include <string>

#include "image/codecs/image_codecs.h"
#include "image/png/png_writer.h"
#include "io/file_read.h"
#include "textures/page_decode.h"
#include "textures/texture_sheet.h"

using namespace vorlim;

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "sheet" && argc == 3)
        return writePngFile(bench::mixedArtSheet(), argv[2]) ? 0 : 1;
    if (command != "psnr" || argc != 4) {
        std::fprintf(stderr, "usage: texture_tool sheet OUT.png | psnr SOURCE.png PAGE\n");
        return 2;
    }
    const auto source = readWholeFile(argv[2]);
    const auto page = readWholeFile(argv[3]);
    if (!source || !page) {
        std::fprintf(stderr, "could not read the files\n");
        return 1;
    }
    const std::optional<Image> original = decodeImage(*source);
    std::string error;
    std::optional<Image> decoded = decodeImage(*page);
    if (!decoded) decoded = bench::decodePageFile(*page, error);
    if (!original || !decoded) {
        std::fprintf(stderr, "could not decode: %s\n", error.c_str());
        return 1;
    }
    if (decoded->width < original->width || decoded->height < original->height) {
        std::fprintf(stderr, "the page is smaller than the source\n");
        return 1;
    }
    // A page padded to whole blocks is compared on the source's pixels.
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < original->height; ++y) {
        rows.insert(rows.end(), decoded->row(y), decoded->row(y) + original->rowBytes());
    }
    const bench::Psnr psnr = bench::psnrOf(*original, rows.data());
    std::printf("rgb %.2f alpha %.2f\n", psnr.rgb, psnr.alpha);
    return 0;
}
