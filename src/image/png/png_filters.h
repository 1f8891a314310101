#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/image.h"

namespace vorlim {

// The five PNG filter types; the values are the type bytes a PNG stores.
enum class PngRowFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Writes one row as a PNG stores it: the filter type byte, then `row` filtered against `above`
// (the unfiltered row above it, or empty for the first row), each byte predicted from the one
// `step` bytes to its left (PNG's bytes per pixel, at least 1). `out` holds row.size() + 1 bytes.
void filterRow(PngRowFilter filter, std::size_t step, std::span<const std::uint8_t> row,
               std::span<const std::uint8_t> above, std::span<std::uint8_t> out);

// Like filterRow, with libpng's adaptive choice of filter: the one whose output bytes, read as
// signed values, have the smallest sum of magnitudes; on a tie the earlier of None, Sub, Up,
// Average, Paeth.
void filterRowAdaptively(std::size_t step, std::span<const std::uint8_t> row,
                         std::span<const std::uint8_t> above, std::span<std::uint8_t> out);

// Unfiltered rows one after another, `rowBytes` each, filtered with `step` (see filterRow).
struct RawRows {
    const std::uint8_t* data = nullptr;
    std::size_t rowBytes = 0;
    int height = 0;
    std::size_t step = 4;

    static RawRows of(const Image& image) {
        return {image.pixels.data(), image.rowBytes(), image.height, 4};
    }
    const std::uint8_t* row(int y) const { return data + static_cast<std::size_t>(y) * rowBytes; }
};

// The rows as a PNG holds them before compression: every row filtered and led by its
// filter type byte, with None on every row or libpng's adaptive choice per row. The rows are
// filtered on demand, so that any stretch can be read alone, from several threads at once.
class FilteredRows {
  public:
    FilteredRows(const RawRows& rows, bool adaptive) : rows_(rows), adaptive_(adaptive) {}

    std::size_t size() const { return static_cast<std::size_t>(rows_.height) * stride(); }

    // Copies the bytes [offset, offset + out.size()) of the filtered data.
    void copy(std::size_t offset, std::span<std::uint8_t> out) const;

  private:
    std::size_t stride() const { return rows_.rowBytes + 1; }
    void adaptivelyFilteredRow(int y, std::span<std::uint8_t> out) const;

    RawRows rows_;
    bool adaptive_;
};

}  // namespace vorlim
