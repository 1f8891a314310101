#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "image/image.h"
#include "io/file_read.h"

namespace vorlim {

// Image files decoded once for the re-packs of the sheet view, which read every sprite's file
// at each change: a file is decoded again only when its size or time changed. What it keeps
// stays within a budget; files beyond it are decoded at each read. Safe from any thread.
class DecodedImages {
  public:
    explicit DecodedImages(std::uint64_t budgetBytes) : budget_(budgetBytes) {}

    // The file's picture as loadImageFile reads it.
    std::optional<Image> read(const std::string& path);

  private:
    struct Kept {
        FileStamp stamp;
        std::shared_ptr<const Image> image;  // null: the file did not decode
    };

    std::mutex mutex_;
    std::unordered_map<std::string, Kept> kept_;
    std::uint64_t budget_;
    std::uint64_t used_ = 0;
};

}  // namespace vorlim
