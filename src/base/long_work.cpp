#include "base/long_work.h"

namespace vorlim {

void LongWork::run(const std::string& /*label*/, const Work& work) {
    WorkProgress progress;
    work(progress);
}

}  // namespace vorlim
