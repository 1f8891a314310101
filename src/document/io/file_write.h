#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vorlim {

// Receives the bytes of a file being written; returns false once a write has failed.
class FileSink {
  public:
    virtual ~FileSink() = default;
    virtual bool write(const void* data, std::size_t size) = 0;
};

// Writes a user's file safely: `produce` writes into a temporary file in the target's folder,
// which is flushed to disk and renamed over `path` only when every step succeeded. On any failure
// the temporary file is removed and an existing file at `path` is left exactly as it was.
bool writeFileAtomically(const std::string& path, const std::function<bool(FileSink&)>& produce);
bool writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace vorlim
