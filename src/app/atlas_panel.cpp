#include "app/atlas_panel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/app_context.h"
#include "atlas/atlas_options.h"
#include "atlas/atlas_setting_table.h"
#include "base/quoted_text.h"
#include "document/undo.h"
#include "project/atlas_settings_json.h"

namespace vorlim {

namespace {

using Json = nlohmann::ordered_json;
using Kind = AtlasFieldKind;

// A place in the tab. A setting of atlasSettingTable() takes its caption, kind and default from
// its row there; the others (the formats' boxes, the lists and the output) say their kind here,
// their caption coming from atlasOptionCaption().
struct Row {
    const char* key;
    bool besidePrevious = false;  // a check box sharing the row of the one before
    Kind kind = Kind::Switch;
};

struct Group {
    const char* caption;
    std::vector<Row> rows;
};

// Where each field sits; a setting of the table placed nowhere goes at the end of the last group
// (unless it has no field in the tab).
const std::vector<Group>& places() {
    static const std::vector<Group> all = {
        {"Packing",
         {{"algorithm"}, {"padding"}, {"border"}, {"rotate"}, {"trim", true}, {"alias"}}},
        {"Sheet", {{"size"}, {"max-size"}, {"square"}, {"pot", true}, {"multipack"}}},
        {"Output",
         {{"format", false, Kind::Format},
          {"names"},
          {"root"},
          {"pivot"},
          {"godot-root"},
          {"scale"},
          {"extrude"},
          {"png-level"},
          {"png-filter"},
          {"png-optimize"},
          {"output"},
          {"variants", false, Kind::Variants},
          {"premultiply"},
          {"strict"},
          {"textures", false, Kind::Texture},
          // In the place beside the last format's box, which stands alone on its row.
          {"mipmaps", true}}},
    };
    return all;
}

struct Placed {
    AtlasField field;
    bool besidePrevious = false;
};

Kind fieldKind(SettingKind kind) {
    switch (kind) {
        case SettingKind::Switch:
            return Kind::Switch;
        case SettingKind::WholeNumber:
        case SettingKind::Factor:
            return Kind::Number;
        case SettingKind::Choice:
            return Kind::Choice;
        case SettingKind::Text:
            return Kind::Text;
    }
    return Kind::Text;
}

// A choice's lines, or a number's or a text's default.
std::string shownDefault(const AtlasSetting& setting) {
    if (setting.kind == SettingKind::Switch) return "";
    if (setting.kind != SettingKind::Choice) {
        return settingText(setting, setting.member.get(AtlasOptions{}));
    }
    // The project's own algorithm, canvas, comes before the packers.
    std::string lines = setting.key == "algorithm" ? "canvas" : "";
    for (std::string_view choice : setting.choices) {
        if (!lines.empty()) lines += '\n';
        lines += choice;
    }
    return lines;
}

AtlasField fieldOf(const AtlasSetting& setting) {
    return AtlasField{kNoControl, std::string(setting.key), std::string(setting.caption),
                      fieldKind(setting.kind), shownDefault(setting)};
}

struct PlacedGroup {
    const char* caption;
    std::vector<Placed> rows;
};

std::vector<PlacedGroup> placedGroups() {
    std::vector<PlacedGroup> groups;
    std::vector<std::string_view> placed;
    for (const Group& group : places()) {
        PlacedGroup& out = groups.emplace_back(PlacedGroup{group.caption, {}});
        for (const Row& row : group.rows) {
            placed.push_back(row.key);
            const AtlasSetting* setting = findAtlasSetting(row.key);
            out.rows.push_back(
                {setting ? fieldOf(*setting)
                         : AtlasField{kNoControl, row.key, std::string(atlasOptionCaption(row.key)),
                                      row.kind, ""},
                 row.besidePrevious});
        }
    }
    for (const AtlasSetting& setting : atlasSettingTable()) {
        if (setting.inTab && std::find(placed.begin(), placed.end(), setting.key) == placed.end()) {
            groups.back().rows.push_back({fieldOf(setting)});
        }
    }
    // Last, so that every other field keeps its place and its number.
    groups.back().rows.push_back(
        {AtlasField{kNoControl, "templates", "Templates:", Kind::Templates, ""}});
    return groups;
}

constexpr int kLeft = 5;
constexpr int kLabelWidth = 75;
constexpr int kFieldX = kLeft + kLabelWidth + 5;
constexpr int kFieldWidth = 110;
constexpr int kFirstHalf = 90;  // the second check box of a row starts here
constexpr int kSecondHalf = 110;
constexpr int kWholeRow = kFirstHalf + kSecondHalf;
constexpr int kRowStep = 24;
constexpr int kRowHeight = 22;

ControlSpec control(int id, ControlKind kind, int parent, PixelRect geometry, std::string text) {
    ControlSpec s;
    s.id = id;
    s.kind = kind;
    s.parent = parent;
    s.geometry = geometry;
    s.text = std::move(text);
    return s;
}

// A group's heading and the controls under it, which fold with it.
struct Section {
    std::size_t heading = 0;  // indices into Panel::controls
    std::vector<std::size_t> members;
    int height = 0;  // what folding the group gives back
};

struct Panel {
    std::vector<AtlasField> fields;
    std::vector<ControlSpec> controls;
    std::vector<Section> sections;
};

const Panel& panel() {
    static const Panel built = [] {
        Panel p;
        p.controls.push_back(control(kAtlasPage, ControlKind::TabPage, sidePanel, {}, "Atlas"));
        int id = kAtlasPage + 1;
        int headingId = kAtlasHeadings;
        int y = 5;
        const auto add = [&](AtlasField field, ControlKind kind, PixelRect geometry,
                             std::string text) {
            field.id = id++;
            p.sections.back().members.push_back(p.controls.size());
            p.controls.push_back(control(field.id, kind, kAtlasPage, geometry, std::move(text)));
            p.fields.push_back(std::move(field));
        };
        // A box per entry of a table, two to a row.
        const auto addBoxes = [&](const AtlasField& field, const auto& entries, auto point) {
            int column = 0;
            for (const auto& entry : entries) {
                if (column == 2) {
                    column = 0;
                    y += kRowStep;
                }
                AtlasField box = field;
                box.caption = std::string(entry.name);
                point(box, entry);
                add(box, ControlKind::CheckBox,
                    {kLeft + column * kFirstHalf, y, column == 0 ? kFirstHalf : kSecondHalf,
                     kRowHeight},
                    box.caption);
                ++column;
            }
        };
        for (const PlacedGroup& group : placedGroups()) {
            p.sections.push_back({p.controls.size(), {}, 0});
            p.controls.push_back(control(headingId++, ControlKind::Section, kAtlasPage,
                                         {kLeft, y, kFirstHalf, kRowHeight}, group.caption));
            y += kRowStep;
            const int top = y;
            for (const Placed& row : group.rows) {
                const AtlasField& field = row.field;
                switch (field.kind) {
                    case Kind::Switch: {
                        // A check box alone on its row takes the whole row.
                        const bool paired = row.besidePrevious || (&row != &group.rows.back() &&
                                                                   (&row + 1)->besidePrevious);
                        if (row.besidePrevious) y -= kRowStep;
                        const int x = row.besidePrevious ? kLeft + kFirstHalf : kLeft;
                        const int width = !paired              ? kWholeRow
                                          : row.besidePrevious ? kSecondHalf
                                                               : kFirstHalf;
                        add(field, ControlKind::CheckBox, {x, y, width, kRowHeight}, field.caption);
                        break;
                    }
                    case Kind::Texture:
                        addBoxes(field, textureFormats(),
                                 [](AtlasField& box, const TextureFormatInfo& format) {
                                     box.texture = &format;
                                 });
                        break;
                    case Kind::Format:
                        addBoxes(field, atlasFormats(),
                                 [](AtlasField& box, const AtlasFormat& format) {
                                     box.format = &format;
                                 });
                        break;
                    default: {
                        p.sections.back().members.push_back(p.controls.size());
                        p.controls.push_back(control(headingId++, ControlKind::Label, kAtlasPage,
                                                     {kLeft, y, kLabelWidth, kRowHeight},
                                                     field.caption));
                        const ControlKind kind = field.kind == Kind::Choice
                                                     ? ControlKind::ChoiceBox
                                                     : ControlKind::TextField;
                        add(field, kind, {kFieldX, y, kFieldWidth, kRowHeight}, field.shown);
                        break;
                    }
                }
                y += kRowStep;
            }
            p.sections.back().height = y - top;
        }
        return p;
    }();
    return built;
}

const AtlasField* fieldWith(int id) {
    for (const AtlasField& field : atlasFields()) {
        if (field.id == id) return &field;
    }
    return nullptr;
}

std::string firstLine(const std::string& lines) {
    return lines.substr(0, lines.find('\n'));
}

// The choice that leaving the setting out means: not always the first ("ktx2" of "ktx", "ktx2"
// and "dds").
std::string leftOutChoice(const AtlasField& field) {
    const AtlasSetting* setting = findAtlasSetting(field.key);
    // The project's own algorithm, canvas, is no choice of the table.
    if (!setting || setting->kind != SettingKind::Choice || field.key == "algorithm") {
        return firstLine(field.shown);
    }
    return settingText(*setting, impliedValue(*setting, AtlasOptions{}));
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::optional<Json> numberValue(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (std::abs(value) < 1e15 && std::trunc(value) == value) {
        return Json(static_cast<long long>(value));
    }
    return Json(value);
}

std::string variantsText(const Json& atlas) {
    std::string text;
    for (const Json& variant : atlas.value("variants", Json::array())) {
        if (!text.empty()) text += ", ";
        text += variant.value("suffix", "") + "=" + variant.value("scale", Json(1)).dump();
    }
    return text;
}

// "@2x=1, @1x=0.5" as the project file's list; none when a part is not SUFFIX=SCALE.
std::optional<Json> variantsValue(const std::string& text) {
    Json variants = Json::array();
    if (trimmed(text).empty()) return variants;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = trimmed(std::string_view(text).substr(start, comma - start));
        const std::size_t equals = part.rfind('=');
        if (equals == std::string::npos) return std::nullopt;
        const auto scale = numberValue(trimmed(std::string_view(part).substr(equals + 1)));
        if (!scale) return std::nullopt;
        variants.push_back(
            {{"suffix", trimmed(std::string_view(part).substr(0, equals))}, {"scale", *scale}});
        start = comma + 1;
    }
    return variants;
}

std::string templatesText(const Json& atlas) {
    std::string text;
    for (const Json& entry : atlas.value("templates", Json::array())) {
        if (!text.empty()) text += ", ";
        if (entry.is_string()) {
            text += entry.get<std::string>();
        } else {
            text += entry.value("path", "") + "=" + entry.value("extension", "");
        }
    }
    return text;
}

// "engine.json.mst, Starling.mst=.xml" as the project file's list: each a path, or PATH=EXT
// where the name gives no extension or another one.
Json templatesValue(const std::string& text) {
    Json templates = Json::array();
    if (trimmed(text).empty()) return templates;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = trimmed(std::string_view(text).substr(start, comma - start));
        const std::size_t equals = part.rfind('=');
        if (equals == std::string::npos) {
            templates.push_back(part);
        } else {
            templates.push_back(
                {{"path", trimmed(std::string_view(part).substr(0, equals))},
                 {"extension", trimmed(std::string_view(part).substr(equals + 1))}});
        }
        start = comma + 1;
    }
    return templates;
}

// What the field shows for settings whose JSON (non-defaults only) is `atlas`.
std::string shownText(const AtlasField& field, const Json& atlas) {
    const auto value = atlas.find(field.key);
    if (field.kind == Kind::Variants) return variantsText(atlas);
    if (field.kind == Kind::Templates) return templatesText(atlas);
    if (value == atlas.end()) {
        return field.kind == Kind::Choice ? leftOutChoice(field) : field.shown;
    }
    return value->is_string() ? value->get<std::string>() : value->dump();
}

}  // namespace

const std::vector<AtlasField>& atlasFields() {
    return panel().fields;
}

std::vector<ControlSpec> atlasPanelControls() {
    return panel().controls;
}

void showAtlasSettings(GuiPlatform& gui, const AtlasSettings& settings) {
    const Json atlas = atlasSettingsJson(settings);
    for (const AtlasField& field : atlasFields()) {
        switch (field.kind) {
            case Kind::Switch:
                gui.setChecked(field.id, atlas.value(field.key, false));
                break;
            case Kind::Format: {
                const auto& chosen = settings.formats.formats;
                gui.setChecked(field.id, std::find(chosen.begin(), chosen.end(), field.format) !=
                                             chosen.end());
                break;
            }
            case Kind::Texture: {
                const auto& chosen = settings.pack.textures.formats;
                gui.setChecked(field.id, std::find(chosen.begin(), chosen.end(),
                                                   field.texture->format) != chosen.end());
                break;
            }
            default:
                gui.setText(field.id, shownText(field, atlas));
                break;
        }
    }
}

AtlasResult<AtlasSettings> editedSettings(const AtlasSettings& current, const AtlasField& field,
                                          const GuiPlatform& gui) {
    Json atlas = atlasSettingsJson(current);
    const std::string text = gui.text(field.id);
    switch (field.kind) {
        case Kind::Switch:
            atlas[field.key] = gui.isChecked(field.id);
            break;
        case Kind::Format: {
            Json names = Json::array();
            for (const AtlasField& box : atlasFields()) {
                if (box.kind == Kind::Format && gui.isChecked(box.id)) {
                    names.push_back(box.format->name);
                }
            }
            atlas[field.key] = names;
            break;
        }
        case Kind::Texture: {
            Json names = Json::array();
            for (const AtlasField& box : atlasFields()) {
                if (box.kind == Kind::Texture && gui.isChecked(box.id)) {
                    names.push_back(box.texture->name);
                }
            }
            if (names.empty()) {
                // Without a format the page settings mean nothing, and no project holds them.
                atlas.erase(field.key);
                for (const AtlasSetting& setting : atlasSettingTable()) {
                    if (setting.needsTextures) atlas.erase(std::string(setting.key));
                }
            } else {
                atlas[field.key] = names;
            }
            break;
        }
        case Kind::Number:
            if (text.empty()) {
                atlas.erase(field.key);
            } else if (const auto number = numberValue(text)) {
                atlas[field.key] = *number;
            } else {
                return failureOf(AtlasFailureKind::Refused,
                                 settingName(*findAtlasSetting(field.key), SettingWording::Window) +
                                     " takes a number, not " + vorlim::quoted(text));
            }
            break;
        case Kind::Choice:
            if (text == leftOutChoice(field) && field.key != "algorithm") {
                atlas.erase(field.key);
            } else {
                atlas[field.key] = text;
            }
            break;
        case Kind::Text:
            if (text.empty()) {
                atlas.erase(field.key);
            } else {
                atlas[field.key] = text;
            }
            break;
        case Kind::Templates: {
            // The boxes checked stay so: templates alone would leave out the XML.
            if (!atlas.contains("format")) {
                Json names = Json::array();
                for (const AtlasFormat* format : current.formats.formats) {
                    names.push_back(format->name);
                }
                atlas["format"] = names;
            }
            const Json templates = templatesValue(text);
            if (templates.empty()) {
                atlas.erase(field.key);
            } else {
                atlas[field.key] = templates;
            }
            break;
        }
        case Kind::Variants: {
            const auto variants = variantsValue(text);
            if (!variants) {
                return failureOf(
                    AtlasFailureKind::Refused,
                    "'variants' takes SUFFIX=SCALE, ... (as @2x=1, @1x=0.5), not '" + text + "'");
            }
            if (variants->empty()) {
                atlas.erase(field.key);
            } else {
                atlas[field.key] = *variants;
            }
            break;
        }
    }
    return atlasSettingsFromJson(atlas, SettingWording::Window);
}

void layOutAtlasSections(GuiPlatform& gui) {
    const Panel& p = panel();
    int shift = 0;
    const auto moveUp = [&](std::size_t index) {
        const ControlSpec& control = p.controls[index];
        PixelRect geometry = control.geometry;
        geometry.top -= shift;
        gui.setGeometry(control.id, geometry);
    };
    for (const Section& section : p.sections) {
        moveUp(section.heading);
        const bool folded = gui.isChecked(p.controls[section.heading].id);
        for (const std::size_t member : section.members) {
            gui.setVisible(p.controls[member].id, !folded);
            if (!folded) moveUp(member);
        }
        if (folded) shift += section.height;
    }
}

void onAtlasFieldEvent(AppContext& app, const Event& event) {
    if (event.source >= kAtlasHeadings && event.type == ControlEventType::Click) {
        layOutAtlasSections(app.gui);
        return;
    }
    const AtlasField* field = fieldWith(event.source);
    if (!field) return;
    const bool typed = field->kind == Kind::Number || field->kind == Kind::Text ||
                       field->kind == Kind::Variants || field->kind == Kind::Templates;
    // A typed value applies on Enter as it does when the focus leaves.
    const bool applies =
        typed ? event.type == ControlEventType::LostFocus || event.type == ControlEventType::Enter
        : field->kind == Kind::Choice ? event.type == ControlEventType::SelectionChanged
                                      : event.type == ControlEventType::Click;
    if (!applies) return;
    // A field left as it shows the settings edits nothing: a default shown in it (max size's
    // 4096 while the size is fixed) is not a value the user gave.
    if (typed &&
        app.gui.text(field->id) == shownText(*field, atlasSettingsJson(app.project.atlas))) {
        return;
    }
    auto edited = editedSettings(app.project.atlas, *field, app.gui);
    if (!edited) {
        showAtlasSettings(app.gui, app.project.atlas);
        app.gui.showMessage("Error", "The value is refused: " + edited.failure().message,
                            MessageButtons::Ok, MessageIcon::None);
        // Back on the field the refusal is about, not the one clicked next.
        app.gui.setFocus(field->id);
        return;
    }
    AtlasSettings& settings = *edited;
    showAtlasSettings(app.gui, settings);
    if (settings == app.project.atlas) return;
    app.project.atlas = std::move(settings);
    pushUndoSnapshot(app.editor);
}

}  // namespace vorlim
