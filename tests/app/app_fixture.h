#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/application.h"
#include "fake_platform.h"
#include "support/test_files.h"

namespace vorlim::testing {

// A started application on the fake toolkit, with a private temporary folder.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Dispatches the event as the event loop would; false when it ended the program.
    bool send(const Event& event) { return app.handleEvent(event); }

    // A PNG of the given size filled with one colour; returns its path.
    std::string writePng(const std::string& name, int width, int height,
                         Rgba8 colour = {10, 20, 30, 255});
    std::string writeBytes(const std::string& name, const std::string& bytes);
    std::string pathOf(const std::string& name) const { return (dir / name).string(); }

    // Adds the files through the Add button's dialog.
    void addFiles(const std::vector<std::string>& paths);

    Document& doc() { return app.editor().doc; }
    std::size_t undoDepth() { return app.editor().history.undoStack.size(); }
    std::vector<std::string> rowTexts();

    FakePlatform fake;
    Application app{fake};
    test::TempDir tmp;
    std::filesystem::path dir = tmp.path();
};

}  // namespace vorlim::testing
