#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "document/document.h"

namespace vorlim {

// How many sprites carry each name.
std::unordered_map<std::string, int> nameCounts(const Document& doc);

// The sprite list's row for a sprite named `name`, which `count` sprites carry: a name used
// more than once is marked, as the frames of such sprites collide in every atlas format.
std::string spriteRowText(const std::string& name, int count);

// Build's warning about names used more than once, in the order of their first sprite; empty
// when every name is used once.
std::string repeatedNamesWarning(const Document& doc);

}  // namespace vorlim
