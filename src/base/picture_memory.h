#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vorlim {

// The bytes that decoded pictures in flight may take together, shared by the threads of one
// batch of decodes.
class PictureBudget {
  public:
    explicit PictureBudget(std::uint64_t bytes) : limit_(bytes) {}
    PictureBudget(const PictureBudget&) = delete;
    PictureBudget& operator=(const PictureBudget&) = delete;

    // The most bytes held at once so far.
    std::uint64_t peak() const;

  private:
    friend class PictureScope;
    friend void holdPictureBytes(std::uint64_t bytes);
    // Waits until `bytes` fit beside what is held, or nothing is held, unless `wait` is false.
    void take(std::uint64_t bytes, bool wait);
    void give(std::uint64_t bytes);

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::uint64_t limit_;
    std::uint64_t held_ = 0;
    std::uint64_t peak_ = 0;
};

// While it lives, every picture this thread makes (Image::create, a decoder's growing raster)
// counts against `budget` (none: nothing is counted), and a picture or file buffer that could not
// be allocated is noted. Only the scope's first picture waits for room: one that waits while
// holding a picture could wait for ever on another that does the same. What it took is given
// back when it ends. An inner scope stands for the outer one until it ends.
class PictureScope {
  public:
    explicit PictureScope(PictureBudget* budget);
    ~PictureScope();
    PictureScope(const PictureScope&) = delete;
    PictureScope& operator=(const PictureScope&) = delete;

    // An allocation failed while the scope lived: a decode that gave nothing ran out of memory
    // rather than met a bad file.
    bool memoryRanOut() const { return ranOut_; }

  private:
    friend void holdPictureBytes(std::uint64_t bytes);
    friend void notePictureShortage();
    PictureBudget* budget_;
    PictureScope* outer_;
    std::uint64_t taken_ = 0;
    bool ranOut_ = false;
};

// Called where a picture of `bytes` is about to be allocated.
void holdPictureBytes(std::uint64_t bytes);
// Called where allocating a picture or a file's bytes failed.
void notePictureShortage();

// The default budget: half of the machine's memory, or of the address space the process may
// take where that is less.
std::uint64_t defaultPictureBudget();

}  // namespace vorlim
