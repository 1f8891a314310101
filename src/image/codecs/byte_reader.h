#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlim::codecs {

// Little-endian reads that fail instead of reading past the end.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint8_t u8(std::size_t offset, bool& ok) const {
        if (!has(offset, 1)) return fail(ok);
        return bytes_[offset];
    }
    std::uint16_t u16(std::size_t offset, bool& ok) const {
        if (!has(offset, 2)) return fail(ok);
        return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::uint32_t u32(std::size_t offset, bool& ok) const {
        if (!has(offset, 4)) return fail(ok);
        return static_cast<std::uint32_t>(bytes_[offset]) |
               static_cast<std::uint32_t>(bytes_[offset + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 |
               static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
    }
    std::int32_t i32(std::size_t offset, bool& ok) const {
        return static_cast<std::int32_t>(u32(offset, ok));
    }
    std::size_t size() const { return bytes_.size(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    static std::uint8_t fail(bool& ok) {
        ok = false;
        return 0;
    }
    std::span<const std::uint8_t> bytes_;
};

}  // namespace vorlim::codecs
