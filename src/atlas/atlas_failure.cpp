#include "atlas/atlas_failure.h"

namespace vorlim {

AtlasFailure failureOf(AtlasFailureKind kind, std::string message) {
    AtlasFailure failure;
    failure.kind = kind;
    failure.message = std::move(message);
    return failure;
}

}  // namespace vorlim
