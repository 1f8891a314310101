#pragma once

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTemporaryDir>
#include <memory>

#include "app/application.h"
#include "qt_test_support.h"

namespace vorlim::qt::testing {

// The real application over the real window, started, shown and active, with a folder for the
// test's files. A fixture that adds to SetUp checks HasFatalFailure() after calling this one.
class RealWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(folder.isValid());
        platform = std::make_unique<ScriptedQtPlatform>();
        app = std::make_unique<Application>(*platform);
        ASSERT_TRUE(app->start());
        platform->attach([this](const Event& event) { return app->handleEvent(event); },
                         [this](const std::vector<std::string>& paths) { app->handleDrop(paths); });
        ASSERT_TRUE(activate(*platform->mainWindow()));
    }

    Document& doc() { return app->editor().doc; }

    QTemporaryDir folder;
    std::unique_ptr<ScriptedQtPlatform> platform;
    std::unique_ptr<Application> app;
};

}  // namespace vorlim::qt::testing
