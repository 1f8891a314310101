// Decoding small hostile files: each must be refused (or decoded, for the text-chunk PNG) in
// about the time its few bytes take to read, whatever picture it claims.
#include <benchmark/benchmark.h>

#include "image/codecs/image_codecs.h"
#include "support/hostile_images.h"

namespace vorlim {
namespace {

using test::FaxCoding;
using test::FileBytes;

constexpr std::uint16_t kSide = 16384;

void BM_DecodeHostileFile(benchmark::State& state, const FileBytes& bytes) {
    for (auto _ : state) benchmark::DoNotOptimize(decodeImage(bytes));
    state.SetLabel(std::to_string(bytes.size()) + " bytes");
}

BENCHMARK_CAPTURE(BM_DecodeHostileFile, progressive_jpeg_without_data,
                  test::progressiveJpegWithoutData(kSide));
BENCHMARK_CAPTURE(BM_DecodeHostileFile, progressive_jpeg_with_999_empty_scans,
                  test::progressiveJpegWithEmptyScans(kSide, 999));
BENCHMARK_CAPTURE(BM_DecodeHostileFile, progressive_jpeg_with_999_passes,
                  test::progressiveGreyJpeg(2048, 999))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeHostileFile, fax_tiff,
                  test::faxTiff(FaxCoding::T6, kSide, FileBytes(512, 0xFF)));
BENCHMARK_CAPTURE(BM_DecodeHostileFile, junk_fax_tiff_with_data_for_every_row,
                  test::faxTiff(FaxCoding::T6, kSide, test::junk(3000)));
BENCHMARK_CAPTURE(BM_DecodeHostileFile, png_with_text_chunks,
                  test::pngWithTextChunks(30, std::size_t{60} << 20))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeHostileFile, junk_one_bit_png, test::junkOneBitPng(kSide, 31000));
BENCHMARK_CAPTURE(BM_DecodeHostileFile, junk_gif, test::junkGif(kSide, 30000));
BENCHMARK_CAPTURE(BM_DecodeHostileFile, empty_run_length_bmp, test::emptyRunLengthBmp(kSide));

}  // namespace
}  // namespace vorlim
