// Writes the image sets of the parallel benchmarks for whole-process comparisons with other
// tools (bench/compare-peers runs them):
//   make_bench_files pack DIR [SET]  PNG files listed in DIR/files.txt: SET noisy (the default,
//                                1000 of 32-160 px), icons (5000 of 16-64 px) or mixed (300 of
//                                8-512 px, many small and few large)
//   make_bench_files export DIR  100 PNG files, DIR/sheet.layout (1000 sprites, a quarter
//                                scaled by 1.5, for a 4096 sheet) and DIR/convert.args, the
//                                ImageMagick arguments composing the same sheet, one a line
//   make_bench_files fax DIR     six blank fax TIFFs of 16384 x 16384, 2 KB each and 1 GiB
//                                decoded, for peak memory of `pack -j 1` (e.g. /usr/bin/time -v)
//   make_bench_files sheets DIR  pixel-art.png, icons.png and photo.png: 4096 x 4096 sheets as
//                                the plain PNG writer writes them, and pixel-art-2048.png,
//                                smooth-2048.png and mixed-2048.png of 150 sprites each, for
//                                --png-optimize
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "bench_images.h"
#include "bench_sets.h"
#include "document/layout_text.h"
#include "image/image_ops.h"
#include "image/png/png_writer.h"
#include "support/hostile_images.h"

namespace {

using namespace vorlim;

std::string number(int value) {
    return std::to_string(value);
}

// The sprite drawn as the export draws it: whole pixels, halves to even.
void writeConvertArgs(const Document& doc, const std::string& path) {
    std::ofstream args(path);
    args << "-size\n" << doc.canvasWidth << "x" << doc.canvasHeight << "\nxc:none\n";
    for (const SpriteElement& e : doc.elements) {
        const int x = *toDrawingPixel(e.x), y = *toDrawingPixel(e.y);
        const int w = *toDrawingPixel(e.width), h = *toDrawingPixel(e.height);
        args << "(\n"
             << e.sourcePath << "\n-filter\nMitchell\n-resize\n"
             << number(w) << "x" << number(h) << "!\n)\n-geometry\n+" << number(x) << "+"
             << number(y) << "\n-composite\n";
    }
    args << "-define\npng:compression-level=9\n-define\npng:compression-filter=0\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::string_view(argv[1]) == "pack")) {
        std::cerr << "usage: make_bench_files pack|export|fax|sheets DIR [SET]\n";
        return 2;
    }
    const std::string_view what = argv[1];
    const std::filesystem::path dir = argv[2];
    std::filesystem::create_directories(dir);
    if (what == "pack") {
        const std::string_view set = argc == 4 ? argv[3] : "noisy";
        std::vector<bench::SpriteFile> files;
        if (set == "noisy") {
            files = bench::writeNoisySprites(dir, 1000, 5);
        } else if (set == "icons") {
            files = bench::writeNoisySprites(dir, 5000, 6, 16, 64);
        } else if (set == "mixed") {
            files = bench::writeNoisySprites(dir, 300, 7, 8, 512, true);
        } else {
            std::cerr << "make_bench_files: the sets are noisy, icons and mixed\n";
            return 2;
        }
        std::ofstream list(dir / "files.txt");
        for (const bench::SpriteFile& file : files) list << file.path << "\n";
        return 0;
    }
    if (what == "export") {
        const Document doc = bench::sheetOf1000From100(dir);
        std::ofstream(dir / "sheet.layout", std::ios::binary) << serializeLayout(doc.elements);
        writeConvertArgs(doc, (dir / "convert.args").string());
        return 0;
    }
    if (what == "fax") {
        constexpr std::uint32_t kSide = 16384;
        for (int i = 0; i < 6; ++i) {
            const test::FileBytes tiff =
                test::faxTiff(test::FaxCoding::T6, kSide, test::FileBytes(kSide / 8, 0xFF));
            std::ofstream(dir / ("fax" + std::to_string(i) + ".tif"), std::ios::binary)
                .write(reinterpret_cast<const char*>(tiff.data()),
                       static_cast<std::streamsize>(tiff.size()));
        }
        return 0;
    }
    if (what == "sheets") {
        const std::pair<const char*, Image> sheets[] = {
            {"pixel-art.png", bench::paletteArtSheet(bench::kSheetSide)},
            {"icons.png", bench::iconSheet(bench::kSheetSide)},
            {"photo.png", bench::photoSheet(bench::kSheetSide)},
            {"pixel-art-2048.png", bench::sheetOf150(bench::ArtKind::PixelArt)},
            {"smooth-2048.png", bench::sheetOf150(bench::ArtKind::Smooth)},
            {"mixed-2048.png", bench::sheetOf150(bench::ArtKind::Mixed)}};
        for (const auto& [name, sheet] : sheets) {
            if (!writePngFile(sheet, (dir / name).string())) return 1;
        }
        return 0;
    }
    std::cerr << "usage: make_bench_files pack|export|fax|sheets DIR\n";
    return 2;
}
