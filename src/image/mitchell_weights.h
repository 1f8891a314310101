#pragma once

#include <memory>
#include <vector>

namespace vorlim {

// The Mitchell-Netravali taps of one axis: target position i reads source positions
// start[i] .. start[i] + count[i] - 1 with the weights at weights[i * stride ...], which add up
// to 1.
struct AxisWeights {
    int first = 0;  // first target position the table covers
    int stride = 0;
    std::vector<int> start;
    std::vector<int> count;
    std::vector<float> weights;
    int maxTaps() const { return stride; }
};

// Weights for target positions [from, to) of a sourceLength -> targetLength scale. Whole tables
// of common sizes are kept in a small per-thread cache.
std::shared_ptr<const AxisWeights> mitchellWeights(int sourceLength, int targetLength, int from,
                                                   int to);

// The filter kernel itself, B = C = 1/3.
double mitchellKernel(double t);

}  // namespace vorlim
