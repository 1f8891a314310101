#include <astcenc.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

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

using Context = std::unique_ptr<astcenc_context, ContextFree>;

}  // namespace

// A context encodes one image at a time on one thread; those not in use wait here for the next
// row, so that each is set up once per page however many rows and levels it encodes. Each holds
// the library's tables of its block size (about 3 MB for 4x4, 8 MB for 8x8), one per thread
// at most: the price of rows that need no thread to wait for another's.
struct AstcEncoder::Contexts {
    astcenc_config config{};
    std::string error;  // of the configuration
    std::mutex mutex;
    std::vector<Context> idle;
};

AstcEncoder::AstcEncoder(int blockWidth, int blockHeight, TextureQuality quality, bool srgb)
    : contexts_(std::make_unique<Contexts>()) {
    const astcenc_profile profile = srgb ? ASTCENC_PRF_LDR_SRGB : ASTCENC_PRF_LDR;
    const astcenc_error status = astcenc_config_init(profile, static_cast<unsigned>(blockWidth),
                                                     static_cast<unsigned>(blockHeight), 1,
                                                     preset(quality), 0, &contexts_->config);
    if (status != ASTCENC_SUCCESS) contexts_->error = astcenc_get_error_string(status);
}

AstcEncoder::~AstcEncoder() = default;

std::string AstcEncoder::encodeRow(const Image& image, int blockRow, std::uint8_t* out,
                                   std::size_t outBytes) {
    if (!contexts_->error.empty()) return contexts_->error;
    Context context;
    {
        const std::lock_guard lock(contexts_->mutex);
        if (!contexts_->idle.empty()) {
            context = std::move(contexts_->idle.back());
            contexts_->idle.pop_back();
        }
    }
    if (!context) {
        astcenc_context* raw = nullptr;
        const astcenc_error status = astcenc_context_alloc(&contexts_->config, 1, &raw);
        if (status != ASTCENC_SUCCESS) return astcenc_get_error_string(status);
        context.reset(raw);
    }
    // The row is an image of its own: each block's bytes depend on its pixels only, and the row
    // is cut short only where the page is.
    const int blockHeight = static_cast<int>(contexts_->config.block_y);
    const int top = blockRow * blockHeight;
    void* slices[] = {const_cast<std::uint8_t*>(image.row(top))};
    astcenc_image row{static_cast<unsigned>(image.width),
                      static_cast<unsigned>(std::min(blockHeight, image.height - top)), 1,
                      ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_error status = astcenc_compress_image(context.get(), &row, &identity, out, outBytes, 0);
    if (status == ASTCENC_SUCCESS) status = astcenc_compress_reset(context.get());
    if (status != ASTCENC_SUCCESS) return astcenc_get_error_string(status);
    const std::lock_guard lock(contexts_->mutex);
    contexts_->idle.push_back(std::move(context));
    return {};
}

}  // namespace vorlim
