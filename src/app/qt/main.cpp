#include <QApplication>

#include "app/application.h"
#include "app/qt/qt_platform.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    vorlim::qt::QtPlatform platform;
    return vorlim::runApplication(platform);
}
