#include "io/file_write.h"

#include <system_error>

#include "io/output_set.h"

namespace vorlim {

namespace {

ScopedFileWriteFault* activeFault = nullptr;

}  // namespace

ScopedFileWriteFault::ScopedFileWriteFault(FileWriteStep step, int nth, int error)
    : step_(step), nth_(nth), error_(error), outer_(activeFault) {
    activeFault = this;
}

ScopedFileWriteFault::~ScopedFileWriteFault() {
    activeFault = outer_;
}

int ScopedFileWriteFault::injectedError(FileWriteStep step) {
    ScopedFileWriteFault* fault = activeFault;
    if (fault == nullptr) return 0;
    const int count = ++fault->calls_[static_cast<int>(step)];
    if (step != fault->step_ || count != fault->nth_) return 0;
    fault->fired_ = true;
    return fault->error_;
}

std::string fileWriteReason(const FileWriteFailure& failure) {
    if (failure.error == 0) return "the content could not be made";
    return std::generic_category().message(failure.error);
}

FileWriteResult writeFileAtomically(const std::string& path,
                                    const std::function<bool(FileSink&)>& produce) {
    OutputSet set;
    set.add(path, produce);
    return set.write();
}

FileWriteResult writeFileAtomically(const std::string& path, std::string_view bytes) {
    OutputSet set;
    set.add(path, [bytes](FileSink& sink) {
        return bytes.empty() || sink.write(bytes.data(), bytes.size());
    });
    return set.write();
}

}  // namespace vorlim
