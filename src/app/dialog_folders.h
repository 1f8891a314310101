#pragma once

#include <string>

#include "app/settings.h"

namespace vorlim {

// Each kind of file has its own dialog folder, kept between runs.
enum class DialogKind { Layout, Images, Export };

// The folder the last chosen file of this kind was in; empty before the first choice.
std::string dialogFolder(const Settings& settings, DialogKind kind);
// Remembers the folder of `chosenPath` (nothing for an empty path).
void rememberDialogFolder(Settings& settings, DialogKind kind, const std::string& chosenPath);

}  // namespace vorlim
