#include <astcenc.h>

#include <algorithm>
#include <memory>

#include "base/long_work.h"
#include "base/parallel_work.h"
#include "base/worker_threads.h"
#include "image/textures/block_encoders.h"

namespace vorlim {

namespace {

float preset(TextureQuality quality) {
    switch (quality) {
        case TextureQuality::Fast:
            return ASTCENC_PRE_FAST;
        case TextureQuality::Medium:
            return ASTCENC_PRE_MEDIUM;
        case TextureQuality::Thorough:
            return ASTCENC_PRE_THOROUGH;
    }
    return ASTCENC_PRE_MEDIUM;
}

// Enough bands that the progress moves and a cancel comes soon, few enough that each keeps every
// thread busy.
constexpr int kMostBands = 64;

int bandRows(int blockRows) {
    return std::max(1, (blockRows + kMostBands - 1) / kMostBands);
}

struct ContextFree {
    void operator()(astcenc_context* context) const { astcenc_context_free(context); }
};

}  // namespace

std::size_t astcBandCount(int blockRows) {
    const int rows = bandRows(blockRows);
    return static_cast<std::size_t>((blockRows + rows - 1) / rows);
}

std::string encodeAstcImage(const Image& image, int blockWidth, int blockHeight,
                            TextureQuality quality, bool srgb, std::uint8_t* out,
                            std::size_t outBytes, WorkProgress* progress) {
    astcenc_config config{};
    const astcenc_profile profile = srgb ? ASTCENC_PRF_LDR_SRGB : ASTCENC_PRF_LDR;
    astcenc_error status =
        astcenc_config_init(profile, static_cast<unsigned>(blockWidth),
                            static_cast<unsigned>(blockHeight), 1, preset(quality), 0, &config);
    if (status != ASTCENC_SUCCESS) return astcenc_get_error_string(status);

    // The library shares one image's blocks among the threads that join it, each with its own
    // index; every block's bytes are the same whichever thread encodes it.
    const int threads = workerThreads();
    astcenc_context* raw = nullptr;
    status = astcenc_context_alloc(&config, static_cast<unsigned>(threads), &raw);
    if (status != ASTCENC_SUCCESS) return astcenc_get_error_string(status);
    std::unique_ptr<astcenc_context, ContextFree> context(raw);

    // A band is an image of its own: each block's bytes depend on its pixels only, and the
    // band's last block row is cut only where the page's is.
    const int blockRows = (image.height + blockHeight - 1) / blockHeight;
    const int rowsPerBand = bandRows(blockRows);
    const std::size_t blockRowBytes =
        static_cast<std::size_t>((image.width + blockWidth - 1) / blockWidth) * 16;
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    std::vector<astcenc_error> results(static_cast<std::size_t>(threads), ASTCENC_SUCCESS);
    for (int firstRow = 0; firstRow < blockRows; firstRow += rowsPerBand) {
        if (progress && progress->cancelRequested()) return "cancelled";
        const int top = firstRow * blockHeight;
        const int height = std::min(rowsPerBand * blockHeight, image.height - top);
        void* slices[] = {const_cast<std::uint8_t*>(image.row(top))};
        astcenc_image band{static_cast<unsigned>(image.width), static_cast<unsigned>(height), 1,
                           ASTCENC_TYPE_U8, slices};
        std::uint8_t* bandOut = out + static_cast<std::size_t>(firstRow) * blockRowBytes;
        const std::size_t bandBytes =
            std::min(outBytes - static_cast<std::size_t>(firstRow) * blockRowBytes,
                     static_cast<std::size_t>(rowsPerBand) * blockRowBytes);
        parallelForEach(static_cast<std::size_t>(threads), [&](std::size_t thread) {
            results[thread] = astcenc_compress_image(context.get(), &band, &identity, bandOut,
                                                     bandBytes, static_cast<unsigned>(thread));
        });
        for (astcenc_error result : results) {
            if (result != ASTCENC_SUCCESS) return astcenc_get_error_string(result);
        }
        status = astcenc_compress_reset(context.get());
        if (status != ASTCENC_SUCCESS) return astcenc_get_error_string(status);
        if (progress) progress->step();
    }
    return {};
}

}  // namespace vorlim
