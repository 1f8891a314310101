#include <QApplication>

#include "app/application.h"
#include "app/qt/qt_platform.h"
#include "app/qt/qt_text.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Files named on the command line, as the file system spells them.
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    vorlim::qt::QtPlatform platform;
    return vorlim::runApplication(platform, files);
}
