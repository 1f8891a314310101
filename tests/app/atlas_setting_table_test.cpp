#include "atlas/atlas_setting_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/atlas_panel.h"
#include "app_fixture.h"
#include "base/quoted_text.h"
#include "cli/command_line.h"
#include "project/atlas_settings_json.h"

namespace vorlim::testing {
namespace {

using Json = nlohmann::ordered_json;
using Args = std::vector<std::string>;

// Each setting of the table, through every way in and out of the program.
class AtlasSettingRow : public AppTest, public ::testing::WithParamInterface<const AtlasSetting*> {
  protected:
    const AtlasSetting& setting = *GetParam();
    const std::string key{setting.key};

    // A value other than the default that the setting accepts, as the project file holds it.
    Json sample() const {
        switch (setting.kind) {
            case SettingKind::Switch:
                return true;
            case SettingKind::WholeNumber:
                return static_cast<int>(setting.high);
            case SettingKind::Factor:
                return setting.high;
            case SettingKind::Choice:
                return setting.choices.back();
            case SettingKind::Text:
                return "x";
        }
        return nullptr;
    }
    // The same, as the command line writes it.
    Args sampleArgs() const {
        const Json value = sample();
        if (value.is_boolean()) return {"--" + key};
        return {"--" + key, value.is_string() ? value.get<std::string>() : value.dump()};
    }
    // A value out of its range or not one of its choices; none for a switch.
    std::string refusedText() const {
        switch (setting.kind) {
            case SettingKind::WholeNumber:
                return std::to_string(static_cast<int>(setting.high) + 1);
            case SettingKind::Factor:
                return "0";
            case SettingKind::Choice:
                return "nonsense";
            default:
                return "";
        }
    }
    const AtlasSetting* needed() const {
        return setting.needs ? findAtlasSetting(setting.needs->key) : nullptr;
    }
    std::string neededChoice() const {
        return std::string(needed()->choices[static_cast<std::size_t>(setting.needs->choice)]);
    }

    // What the rest of the settings must say for the sample to be taken.
    Json projectWithSample() const {
        Json atlas = Json::object();
        // A packer, as the canvas keeps the sprites as placed.
        atlas["algorithm"] = "maxrects";
        if (needed() && needed()->key != "algorithm") atlas[needed()->key] = neededChoice();
        atlas[key] = sample();
        return atlas;
    }
    Args commandLine(Args settings) const {
        Args args{"pack"};
        args.insert(args.end(), settings.begin(), settings.end());
        args.insert(args.end(), {"-o", "out", "a.png"});
        return args;
    }
    static AtlasOptions optionsOf(const AtlasSettings& s) {
        return {s.pack, s.formats, s.png, s.strict};
    }
    const AtlasField* field() const {
        for (const AtlasField& f : atlasFields()) {
            if (f.key == key) return &f;
        }
        return nullptr;
    }
    std::string windowRefusal() {
        EXPECT_EQ(fake.messages.size(), 1u);
        if (fake.messages.empty()) return "";
        const std::string text = fake.messages[0].text;
        fake.messages.clear();
        return text;
    }
};

TEST_P(AtlasSettingRow, IsReadAndWrittenBackByTheProjectFile) {
    const Json atlas = projectWithSample();
    const auto read = atlasSettingsFromJson(atlas);
    ASSERT_TRUE(std::holds_alternative<AtlasSettings>(read)) << std::get<std::string>(read);
    const AtlasSettings& settings = std::get<AtlasSettings>(read);
    EXPECT_NE(setting.member.get(optionsOf(settings)), setting.member.get(AtlasOptions{}));

    const Json written = atlasSettingsJson(settings);
    ASSERT_TRUE(written.contains(key)) << written.dump();
    EXPECT_EQ(written[key], sample()) << "numbers stay numbers, in their own type";
    const auto again = atlasSettingsFromJson(written);
    ASSERT_TRUE(std::holds_alternative<AtlasSettings>(again));
    EXPECT_EQ(std::get<AtlasSettings>(again), settings);

    const Json defaults = atlasSettingsJson(AtlasSettings{});
    EXPECT_FALSE(defaults.contains(key)) << "a default is left out";
}

TEST_P(AtlasSettingRow, IsParsedFromTheCommandLineAndListedInItsHelp) {
    Args settings = sampleArgs();
    if (needed() && needed()->key != setting.key) {
        settings.insert(settings.end(), {"--" + std::string(needed()->key), neededChoice()});
    }
    const auto parsed = cli::parseCommandLine(commandLine(settings));
    ASSERT_TRUE(std::holds_alternative<cli::Options>(parsed))
        << std::get<cli::UsageError>(parsed).message;
    const auto& pack = std::get<cli::PackCommand>(std::get<cli::Options>(parsed));
    const auto fromProject = atlasSettingsFromJson(projectWithSample());
    ASSERT_TRUE(std::holds_alternative<AtlasSettings>(fromProject));
    EXPECT_EQ(setting.member.get({pack.settings, pack.formats, pack.png, pack.strict}),
              setting.member.get(optionsOf(std::get<AtlasSettings>(fromProject))));

    const std::string option = "\n  --" + key + " ";
    EXPECT_NE(cli::usageText("pack").find(option), std::string::npos);
    const bool both = setting.section != SettingSection::Packing;
    EXPECT_EQ(cli::usageText("export").find(option) != std::string::npos, both);
}

TEST_P(AtlasSettingRow, HasAFieldInTheAtlasTabShowingItsDefault) {
    const AtlasField* f = field();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->caption, setting.caption);
    EXPECT_FALSE(f->caption.empty());
    const auto& shown = fake.at(f->id);
    const SettingValue fallback = setting.member.get(AtlasOptions{});
    switch (setting.kind) {
        case SettingKind::Switch:
            EXPECT_EQ(shown.controlSpec.kind, ControlKind::CheckBox);
            EXPECT_EQ(shown.controlSpec.text, setting.caption);
            EXPECT_EQ(shown.checked, fallback == SettingValue(true));
            break;
        case SettingKind::Choice:
            EXPECT_EQ(shown.controlSpec.kind, ControlKind::ChoiceBox);
            for (std::string_view choice : setting.choices) {
                EXPECT_NE(shown.controlSpec.text.find(choice), std::string::npos) << choice;
            }
            break;
        default:
            EXPECT_EQ(shown.controlSpec.kind, ControlKind::TextField);
            EXPECT_EQ(shown.text, settingText(setting, fallback));
            break;
    }
}

using AtlasSettingWithValue = AtlasSettingRow;

TEST_P(AtlasSettingWithValue, RefusesAValueOutOfRangeNamingTheOptionOrTheCaption) {
    const std::string bad = refusedText();
    const auto cli = settingFromText(setting, bad, SettingWording::CommandLine);
    const auto window = settingFromText(setting, bad, SettingWording::Window);
    ASSERT_TRUE(std::holds_alternative<std::string>(cli));
    ASSERT_TRUE(std::holds_alternative<std::string>(window));
    const std::string& forCli = std::get<std::string>(cli);
    const std::string& forWindow = std::get<std::string>(window);
    EXPECT_NE(forCli.find(vorlim::quoted(bad)), std::string::npos) << forCli;
    EXPECT_NE(forWindow.find(vorlim::quoted(bad)), std::string::npos) << forWindow;
    std::string caption(setting.caption);
    if (caption.ends_with(':')) caption.pop_back();
    if (setting.refusal.empty()) {
        EXPECT_NE(forCli.find(vorlim::quoted("--" + key)), std::string::npos) << forCli;
        EXPECT_NE(forWindow.find(vorlim::quoted(caption)), std::string::npos) << forWindow;
    } else {
        EXPECT_EQ(forCli, forWindow);
        EXPECT_NE(forWindow.find(caption), std::string::npos) << forWindow;
    }
    EXPECT_EQ(forWindow.find("--"), std::string::npos) << forWindow;

    const auto parsed = cli::parseCommandLine(commandLine({"--" + key, bad}));
    ASSERT_TRUE(std::holds_alternative<cli::UsageError>(parsed));
    EXPECT_EQ(std::get<cli::UsageError>(parsed).message, forCli);

    if (field()->kind == AtlasFieldKind::Number) {
        send(fake.userTypes(field()->id, bad));
        send(fake.userLeaves(field()->id));
        EXPECT_EQ(windowRefusal(), "The value is refused: " + forWindow);
    }
}

using AtlasSettingWithNeed = AtlasSettingRow;

TEST_P(AtlasSettingWithNeed, WithoutWhatItNeedsIsRefusedNamingTheOptionsOrTheCaptions) {
    const auto parsed = cli::parseCommandLine(commandLine(sampleArgs()));
    ASSERT_TRUE(std::holds_alternative<cli::UsageError>(parsed));
    EXPECT_EQ(std::get<cli::UsageError>(parsed).message,
              "--" + key + " needs --" + std::string(needed()->key) + " " + neededChoice());

    // The tab on the packer rows and its own canvas: each need unmet.
    const AtlasField* algorithm = nullptr;
    for (const AtlasField& f : atlasFields()) {
        if (f.key == "algorithm") algorithm = &f;
    }
    fake.at(algorithm->id).text = "rows";
    send(FakePlatform::control(algorithm->id, ControlEventType::SelectionChanged));
    if (setting.kind == SettingKind::Switch) {
        send(fake.userToggles(field()->id));
    } else {
        send(fake.userTypes(field()->id, sample().dump()));
        send(fake.userLeaves(field()->id));
    }
    std::string caption(setting.caption);
    if (caption.ends_with(':')) caption.pop_back();
    EXPECT_EQ(windowRefusal(),
              "The value is refused: " + vorlim::quoted(caption) + " needs " +
                  vorlim::quoted(std::string(needed()->caption) + " " + neededChoice()));
}

std::vector<const AtlasSetting*> rows(bool (*wanted)(const AtlasSetting&)) {
    std::vector<const AtlasSetting*> all;
    for (const AtlasSetting& setting : atlasSettingTable()) {
        if (wanted(setting)) all.push_back(&setting);
    }
    return all;
}

std::string rowName(const ::testing::TestParamInfo<const AtlasSetting*>& param) {
    std::string name(param.param->key);
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, AtlasSettingRow,
                         ::testing::ValuesIn(rows([](const AtlasSetting&) { return true; })),
                         rowName);
// A switch has no value to refuse.
INSTANTIATE_TEST_SUITE_P(Table, AtlasSettingWithValue,
                         ::testing::ValuesIn(rows([](const AtlasSetting& s) {
                             return s.kind != SettingKind::Switch && s.kind != SettingKind::Text;
                         })),
                         rowName);
INSTANTIATE_TEST_SUITE_P(
    Table, AtlasSettingWithNeed,
    ::testing::ValuesIn(rows([](const AtlasSetting& s) { return s.needs.has_value(); })), rowName);

}  // namespace
}  // namespace vorlim::testing
