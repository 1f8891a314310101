#pragma once

// Zeroed memory for the many small pictures that several threads make at once in a run of the
// command-line tool: decoded sprites, scaled pieces. Small pages faulted in by many threads at
// once contend in the kernel, and a process that ends holding tens of thousands of them spends
// milliseconds handing them back. Here each thread cuts its buffers, one after the other, from
// blocks of huge pages of its own; a block goes back to the system when the last buffer cut from
// it is freed. Memory freed inside a block is not reused, so a long-lived buffer keeps its whole
// block: fit for a run that ends, not for the editor or a watch that lives on between builds.
// Buffers made and freed at a high rate (the deflater's) stay out of it for the same reason.

#include <cstddef>

namespace vorlim {

// The largest buffer cut from a block; larger ones are mapped on their own.
inline constexpr std::size_t kLargestArenaBuffer = std::size_t{4} << 20;

// From now on, small pictures made while several worker threads run come from the arena, or no
// longer do (those made so far stay where they are until freed).
void useHugePageArena(bool use);
bool hugePageArenaInUse();

// Zeroed memory of `bytes` (at most kLargestArenaBuffer), aligned to 64 bytes, from the calling
// thread's block; null when no block can be mapped.
void* arenaAllocate(std::size_t bytes);
// Memory from arenaAllocate.
void arenaFree(void* memory) noexcept;

}  // namespace vorlim
