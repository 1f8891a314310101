#pragma once

#include <string>
#include <vector>

#include "document/editor.h"

namespace vorlim::testing_support {

// Records every refresh a command asks for, in order.
class RecordingViews : public EditorViews {
  public:
    void rebuildSpriteList() override { calls.push_back("rebuildSpriteList"); }
    void showProperties(int index) override {
        calls.push_back("showProperties(" + std::to_string(index) + ")");
    }
    void redrawCanvas() override { calls.push_back("redrawCanvas"); }
    void setScrollExtent(int w, int h) override {
        calls.push_back("setScrollExtent(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    void resizeCanvasView(int w, int h) override {
        calls.push_back("resizeCanvasView(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    void setCanvasSizeChecks(int w) override {
        calls.push_back("setCanvasSizeChecks(" + std::to_string(w) + ")");
    }

    std::vector<std::string> calls;
};

}  // namespace vorlim::testing_support
