#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vorlim {

enum class AtlasFailureKind {
    Refused,            // the request asks for what cannot be written; nothing was written
    Failed,             // reading, packing or writing failed; nothing was replaced
    StoppedByWarnings,  // stopOnWarnings and there were warnings; nothing was written
};

// Sprites that found no place on the sheets allowed.
struct SpritesNotFitting {
    std::size_t unplaced = 0;
    std::size_t total = 0;
    int holdingSide = 0;         // the side of a sheet that would hold them, 0 when none can
    bool eachFitsAlone = false;  // further sheets (multipack) would hold them
    double scale = 0;            // the --scale that would bring the largest within a sheet, or 0
};

struct AtlasFailure {
    AtlasFailureKind kind = AtlasFailureKind::Failed;
    std::string message;  // one line; empty for StoppedByWarnings
    std::optional<SpritesNotFitting> notFitting;
};

AtlasFailure failureOf(AtlasFailureKind kind, std::string message);

// What can fail in the atlas pipeline and the project gives this: its value, or the failure
// with its kind.
template <class T>
class [[nodiscard]] AtlasResult {
  public:
    AtlasResult(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    AtlasResult(AtlasFailure failure) : held_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return held_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& operator*() { return std::get<0>(held_); }
    const T& operator*() const { return std::get<0>(held_); }
    T* operator->() { return &std::get<0>(held_); }
    const T* operator->() const { return &std::get<0>(held_); }

    AtlasFailure& failure() { return std::get<1>(held_); }
    const AtlasFailure& failure() const { return std::get<1>(held_); }

  private:
    std::variant<T, AtlasFailure> held_;
};

// Success with nothing to give.
template <>
class [[nodiscard]] AtlasResult<void> {
  public:
    AtlasResult() = default;
    AtlasResult(AtlasFailure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }

    AtlasFailure& failure() { return *failure_; }
    const AtlasFailure& failure() const { return *failure_; }

  private:
    std::optional<AtlasFailure> failure_;
};

}  // namespace vorlim
