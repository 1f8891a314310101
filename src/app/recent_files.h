#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/app_context.h"

namespace vorlim {

inline constexpr std::size_t kRecentFileLimit = 10;

// Newest first, at most kRecentFileLimit, each path once.
std::vector<std::string> recentFiles(const Settings& settings);
void rememberRecentFile(Settings& settings, const std::string& path);
void forgetRecentFile(Settings& settings, const std::string& path);

// File > Open Recent: "&1 /art/level1.layout", ... with "&" in paths doubled; disabled when empty.
void refreshRecentFilesMenu(AppContext& app);

}  // namespace vorlim
