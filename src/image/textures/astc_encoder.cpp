#include <astcenc.h>

#include <memory>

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

struct ContextFree {
    void operator()(astcenc_context* context) const { astcenc_context_free(context); }
};

}  // namespace

std::string encodeAstcImage(const Image& image, int blockWidth, int blockHeight,
                            TextureQuality quality, bool srgb, std::uint8_t* out,
                            std::size_t outBytes) {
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

    void* slices[] = {const_cast<std::uint8_t*>(image.pixels.data())};
    astcenc_image source{static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), 1,
                         ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    std::vector<astcenc_error> results(static_cast<std::size_t>(threads), ASTCENC_SUCCESS);
    parallelForEach(static_cast<std::size_t>(threads), [&](std::size_t thread) {
        results[thread] = astcenc_compress_image(context.get(), &source, &identity, out, outBytes,
                                                 static_cast<unsigned>(thread));
    });
    for (astcenc_error result : results) {
        if (result != ASTCENC_SUCCESS) return astcenc_get_error_string(result);
    }
    return {};
}

}  // namespace vorlim
