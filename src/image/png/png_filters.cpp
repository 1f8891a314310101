#include "image/png/png_filters.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorlim {

namespace {

std::uint8_t paethPredictor(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<std::uint8_t>(left);
    if (toUp <= toUpLeft) return static_cast<std::uint8_t>(up);
    return static_cast<std::uint8_t>(upLeft);
}

// Each filter's loop on its own, the first `step` bytes (no left neighbour) apart: a choice per
// byte would cost more than the filtering.
template <typename Predict>
void filterBytes(std::size_t step, std::span<const std::uint8_t> row,
                 std::span<const std::uint8_t> above, std::uint8_t* out, Predict predict) {
    const std::size_t lead = std::min(step, row.size());
    for (std::size_t i = 0; i < lead; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - predict(0, above[i], 0));
    }
    for (std::size_t i = lead; i < row.size(); ++i) {
        out[i] =
            static_cast<std::uint8_t>(row[i] - predict(row[i - step], above[i], above[i - step]));
    }
}

// libpng's measure of how well a filtered row will compress: small signed values win.
std::size_t signedMagnitudeSum(std::span<const std::uint8_t> filtered) {
    std::size_t sum = 0;
    for (const std::uint8_t value : filtered) sum += value < 128 ? value : 256 - value;
    return sum;
}

}  // namespace

void filterRow(PngRowFilter filter, std::size_t step, std::span<const std::uint8_t> row,
               std::span<const std::uint8_t> above, std::span<std::uint8_t> out) {
    out[0] = static_cast<std::uint8_t>(filter);
    std::uint8_t* to = out.data() + 1;
    if (filter == PngRowFilter::None || (filter == PngRowFilter::Up && above.empty())) {
        std::memcpy(to, row.data(), row.size());
        return;
    }
    // The first row's missing row above is all zeros.
    thread_local std::vector<std::uint8_t> zeros;
    if (above.empty()) {
        if (zeros.size() < row.size()) zeros.assign(row.size(), 0);
        above = std::span<const std::uint8_t>(zeros.data(), row.size());
    }
    switch (filter) {
        case PngRowFilter::Sub:
            filterBytes(step, row, above, to, [](int left, int, int) { return left; });
            return;
        case PngRowFilter::Up:
            filterBytes(step, row, above, to, [](int, int up, int) { return up; });
            return;
        case PngRowFilter::Average:
            filterBytes(step, row, above, to,
                        [](int left, int up, int) { return (left + up) / 2; });
            return;
        case PngRowFilter::Paeth:
            filterBytes(step, row, above, to, [](int left, int up, int upLeft) {
                return static_cast<int>(paethPredictor(left, up, upLeft));
            });
            return;
        case PngRowFilter::None:
            return;
    }
}

void filterRowAdaptively(std::size_t step, std::span<const std::uint8_t> row,
                         std::span<const std::uint8_t> above, std::span<std::uint8_t> out) {
    filterRow(PngRowFilter::None, step, row, above, out);
    std::size_t bestSum = signedMagnitudeSum(row);
    thread_local std::vector<std::uint8_t> trial;
    trial.resize(out.size());
    for (const PngRowFilter filter :
         {PngRowFilter::Sub, PngRowFilter::Up, PngRowFilter::Average, PngRowFilter::Paeth}) {
        filterRow(filter, step, row, above, trial);
        const std::size_t sum = signedMagnitudeSum(std::span(trial).subspan(1));
        if (sum < bestSum) {
            bestSum = sum;
            std::copy(trial.begin(), trial.end(), out.begin());
        }
    }
}

void FilteredRows::adaptivelyFilteredRow(int y, std::span<std::uint8_t> out) const {
    const std::span<const std::uint8_t> row(rows_.row(y), rows_.rowBytes);
    std::span<const std::uint8_t> above;
    if (y > 0) above = std::span(rows_.row(y - 1), rows_.rowBytes);
    filterRowAdaptively(rows_.step, row, above, out);
}

void FilteredRows::copy(std::size_t offset, std::span<std::uint8_t> out) const {
    std::vector<std::uint8_t> rowBuffer(stride());
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t at = offset + done;
        const auto y = static_cast<int>(at / stride());
        const std::size_t inRow = at % stride();
        const std::size_t take = std::min(stride() - inRow, out.size() - done);
        if (adaptive_) {
            adaptivelyFilteredRow(y, rowBuffer);
            std::memcpy(out.data() + done, rowBuffer.data() + inRow, take);
        } else {
            // Filter None needs no row buffer: a zero type byte, then the pixels as they are.
            std::uint8_t* to = out.data() + done;
            std::size_t pixelBytes = take;
            if (inRow == 0) {
                *to++ = 0;
                --pixelBytes;
            }
            std::memcpy(to, rows_.row(y) + (inRow == 0 ? 0 : inRow - 1), pixelBytes);
        }
        done += take;
    }
}

}  // namespace vorlim
