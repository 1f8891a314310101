#include "base/huge_page_arena.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace vorlim {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{32} << 20;
constexpr std::size_t kAlignment = 64;

std::atomic<bool> inUse{false};

// At the start of its block, whose address is a multiple of kBlockBytes: the buffers cut from
// it and not yet freed, and one more while a thread still cuts from it.
struct Block {
    std::atomic<std::size_t> holders{1};
};
constexpr std::size_t kFirstBuffer = (sizeof(Block) + kAlignment - 1) / kAlignment * kAlignment;

Block* mapBlock() {
    // Mapped twice as large, then cut to the aligned middle, so that a buffer finds its block
    // from its own address.
    void* mapped = ::mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kBlockBytes - 1) & ~(kBlockBytes - 1);
    if (aligned > start) ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + 2 * kBlockBytes;
    if (end > aligned + kBlockBytes) {
        ::munmap(reinterpret_cast<void*>(aligned + kBlockBytes), end - aligned - kBlockBytes);
    }
    void* block = reinterpret_cast<void*>(aligned);
    ::madvise(block, kBlockBytes, MADV_HUGEPAGE);
    return new (block) Block;
}

void release(Block* block) noexcept {
    if (block && block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        ::munmap(block, kBlockBytes);
    }
}

// The block this thread cuts from, handed back when the thread ends.
struct CurrentBlock {
    Block* block = nullptr;
    std::size_t used = 0;
    CurrentBlock() = default;
    CurrentBlock(const CurrentBlock&) = delete;
    CurrentBlock& operator=(const CurrentBlock&) = delete;
    ~CurrentBlock() { release(block); }
};

}  // namespace

void useHugePageArena(bool use) {
    inUse = use;
}

bool hugePageArenaInUse() {
    return inUse;
}

void* arenaAllocate(std::size_t bytes) {
    if (bytes > kLargestArenaBuffer) return nullptr;
    thread_local CurrentBlock current;
    const std::size_t size = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (!current.block || current.used + size > kBlockBytes) {
        Block* fresh = mapBlock();
        if (!fresh) return nullptr;
        release(current.block);
        current.block = fresh;
        current.used = kFirstBuffer;
    }
    current.block->holders.fetch_add(1, std::memory_order_relaxed);
    void* memory = reinterpret_cast<std::uint8_t*>(current.block) + current.used;
    current.used += size;
    return memory;
}

void arenaFree(void* memory) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    release(reinterpret_cast<Block*>(address & ~(kBlockBytes - 1)));
}

}  // namespace vorlim
