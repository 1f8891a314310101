#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorlim {

// Little-endian fields appended to a file's bytes.
class ByteWriter {
  public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) {
        for (int i = 0; i < 2; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void u64(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void bytes(std::span<const std::uint8_t> data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    // Byte by byte: GCC 12 takes a range insert here for an overflow under ThreadSanitizer's -O2.
    void text(std::string_view text) {
        for (const char c : text) u8(static_cast<std::uint8_t>(c));
    }
    void zeros(std::size_t count) { bytes_.resize(bytes_.size() + count, 0); }
    void padTo(std::size_t multiple) {
        while (bytes_.size() % multiple != 0) u8(0);
    }
    // Overwrites the 4 bytes at `at`, for a size known only later.
    void patchU32(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void patchU64(std::size_t at, std::uint64_t value) {
        for (int i = 0; i < 8; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vorlim
