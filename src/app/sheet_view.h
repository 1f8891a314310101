#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/decoded_images.h"
#include "app/gui_platform.h"
#include "app/repack_queue.h"

namespace vorlim {

struct AppContext;

// View > Packed Sheet: in place of the canvas, the sheets that Build Atlas would write, packed
// again in the background at each change. Off, nothing of it runs. Only sheet_view.cpp reaches
// its state.
class SheetView {
  public:
    bool shown() const { return state_.queue != nullptr; }

  private:
    friend struct SheetViewAccess;
    struct State {
        std::unique_ptr<RepackQueue> queue;  // while shown
        std::shared_ptr<DecodedImages> images;
        std::string packed;         // the project text of the last pack asked for
        std::vector<int> selected;  // the sprites the view was last told are selected
    };
    State state_;
};

// How long the document stays unchanged before a pack starts.
inline constexpr auto kSheetViewQuiet = std::chrono::milliseconds(30);

// The view in place of the canvas area and its toggle on the Atlas tab, both hidden or off.
std::vector<ControlSpec> sheetViewControls(const PixelRect& canvasAreaGeometry);

void setSheetViewShown(AppContext& app, bool shown);
bool sheetViewShown(const AppContext& app);

// After every handled event: a pack of the document as it now stands is asked for when it
// differs from the last one.
void refreshSheetView(AppContext& app);

// The sprites' pictures changed on disk with the document unchanged: packs it again.
void repackSheetView(AppContext& app);

// A Background event: the finished pack, if any, is shown.
void showFinishedSheets(AppContext& app);

// The view's and its toggle's events.
void onSheetViewEvent(AppContext& app, const Event& event);

// Each sheet of a pack with its frames, for the sheet views; `sprites` maps the frames to the
// document (empty: none).
std::vector<SheetPicture> sheetPicturesOf(const AtlasData& data, std::vector<Image> sheets,
                                          const std::vector<std::size_t>& spriteOf);

}  // namespace vorlim
