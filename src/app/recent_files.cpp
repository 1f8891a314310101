#include "app/recent_files.h"

#include <algorithm>

#include "app/commands.h"

namespace vorlim {

namespace {

constexpr const char* kRecentFilesKey = "recentFiles";

std::string menuText(const std::string& path) {
    std::string text;
    for (const char c : path) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

}  // namespace

std::vector<std::string> recentFiles(const Settings& settings) {
    std::vector<std::string> files;
    for (const std::string& path : settings.list(kRecentFilesKey)) {
        if (path.empty() || std::find(files.begin(), files.end(), path) != files.end()) continue;
        files.push_back(path);
        if (files.size() == kRecentFileLimit) break;
    }
    return files;
}

void rememberRecentFile(Settings& settings, const std::string& path) {
    std::vector<std::string> files = recentFiles(settings);
    std::erase(files, path);
    files.insert(files.begin(), path);
    if (files.size() > kRecentFileLimit) files.resize(kRecentFileLimit);
    settings.setList(kRecentFilesKey, files);
}

void forgetRecentFile(Settings& settings, const std::string& path) {
    std::vector<std::string> files = recentFiles(settings);
    std::erase(files, path);
    settings.setList(kRecentFilesKey, files);
}

void refreshRecentFilesMenu(AppContext& app) {
    const std::vector<std::string> files = recentFiles(app.gui.settings());
    std::vector<MenuItemSpec> items;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Entries 1 to 9 get their digit as access key; the tenth gets 0.
        const char key = static_cast<char>('0' + (i + 1) % 10);
        items.push_back({kCommandRecentFile + static_cast<int>(i),
                         std::string("&") + key + " " + menuText(files[i])});
    }
    app.gui.setSubmenu(kCommandOpenRecent, items);
    app.gui.setMenuEnabled(kCommandOpenRecent, !items.empty());
}

}  // namespace vorlim
