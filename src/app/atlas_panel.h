#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/gui_platform.h"
#include "project/project.h"

namespace vorlim {

struct AppContext;

// The side panel's second tab, "Atlas": every option of `vorlim-pack pack`, grouped as users
// know them, each a control of its own numbered from kAtlasPage on.
inline constexpr int kAtlasPage = 100;
// The group headings and field labels, which folding moves and hides.
inline constexpr int kAtlasHeadings = 300;

enum class AtlasFieldKind {
    Switch,
    Number,
    Choice,
    Text,
    Format,
    Texture,    // a check box per GPU texture format
    Variants,   // "@2x=1, @1x=0.5": each variant's suffix and scale
    Templates,  // "engine.json.mst, Starling.mst=.xml": each template, its extension if not its
                // name's
};

struct AtlasField {
    int id = kNoControl;
    std::string key;      // in the project file's "atlas" block
    std::string caption;  // "Padding:", or the check box's text
    AtlasFieldKind kind = AtlasFieldKind::Switch;
    std::string shown;                           // a number's or a text's default; a choice's lines
    const AtlasFormat* format = nullptr;         // Format: the format its check box stands for
    const TextureFormatInfo* texture = nullptr;  // Texture: likewise
};

// Every field, the data formats' check boxes from the format table, the texture formats' from
// theirs.
const std::vector<AtlasField>& atlasFields();

// The page, its group captions and labels, and every field, in creation order.
std::vector<ControlSpec> atlasPanelControls();

// Places the groups one under the other, a folded one's controls hidden.
void layOutAtlasSections(GuiPlatform& gui);

// Shows `settings` in the fields.
void showAtlasSettings(GuiPlatform& gui, const AtlasSettings& settings);

// The settings with the field's present state in place of its value, checked as the command
// line checks the option; or why the value is refused, in one line.
AtlasResult<AtlasSettings> editedSettings(const AtlasSettings& current, const AtlasField& field,
                                          const GuiPlatform& gui);

// A user's change of an Atlas field: an edit that Undo takes back, or a refusal that says why
// and shows the settings as they were.
void onAtlasFieldEvent(AppContext& app, const Event& event);

}  // namespace vorlim
