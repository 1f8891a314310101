#include <nlohmann/json.hpp>

#include "app/animation_panel.h"
#include "app/app_context.h"
#include "app/atlas_panel.h"
#include "project/atlas_settings_json.h"

namespace vorlim {

namespace {

using Json = nlohmann::ordered_json;

// Names need not be UTF-8; the text only has to come back as it went.
std::string dumped(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string ProjectSnapshot::save() const {
    Json saved = {{"atlas", atlasSettingsJson(context_.project.atlas)}};
    Json sprites = Json::array();
    const ElementList& elements = context_.editor.doc.elements;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const SpriteElement& e = elements[i];
        if (!e.pivot && !e.borders && !e.padding) continue;
        Json sprite = {{"index", i}};
        if (e.pivot) sprite["pivot"] = {e.pivot->x, e.pivot->y};
        for (const auto& [key, insets] :
             {std::pair{"borders", &e.borders}, std::pair{"padding", &e.padding}}) {
            if (*insets)
                sprite[key] = {(*insets)->left, (*insets)->top, (*insets)->right,
                               (*insets)->bottom};
        }
        sprites.push_back(std::move(sprite));
    }
    if (!sprites.empty()) saved["sprites"] = std::move(sprites);
    Json animations = Json::array();
    for (const NamedAnimation& a : context_.project.animations) {
        animations.push_back({a.name, a.frames, a.framesPerSecond, a.loops});
    }
    if (!animations.empty()) saved["animations"] = std::move(animations);
    Json folders = Json::array();
    for (const ProjectFolder& f : context_.project.folders) {
        folders.push_back({f.path, f.include, f.exclude});
    }
    if (!folders.empty()) saved["folders"] = std::move(folders);
    return dumped(saved);
}

void ProjectSnapshot::restore(const std::string& saved) {
    const Json json = Json::parse(saved, nullptr, false);
    if (!json.is_object()) return;
    auto settings = atlasSettingsFromJson(json.value("atlas", Json::object()));
    if (settings) {
        context_.project.atlas = std::move(*settings);
        showAtlasSettings(context_.gui, context_.project.atlas);
    }
    endSpriteRename(context_);
    ElementList& elements = context_.editor.doc.elements;
    for (SpriteElement& e : elements) {
        e.pivot.reset();
        e.borders.reset();
        e.padding.reset();
    }
    for (const Json& sprite : json.value("sprites", Json::array())) {
        const std::size_t index = sprite.value("index", elements.size());
        if (index >= elements.size()) continue;
        SpriteElement& e = elements[index];
        if (const auto pivot = sprite.find("pivot"); pivot != sprite.end()) {
            e.pivot = AtlasPivot{pivot->at(0).get<double>(), pivot->at(1).get<double>()};
        }
        for (const auto& [key, insets] :
             {std::pair{"borders", &e.borders}, std::pair{"padding", &e.padding}}) {
            if (const auto b = sprite.find(key); b != sprite.end()) {
                *insets = AtlasInsets{b->at(0).get<long long>(), b->at(1).get<long long>(),
                                      b->at(2).get<long long>(), b->at(3).get<long long>()};
            }
        }
    }
    context_.project.animations.clear();
    for (const Json& a : json.value("animations", Json::array())) {
        context_.project.animations.push_back({a.at(0).get<std::string>(),
                                               a.at(1).get<std::vector<std::string>>(),
                                               a.at(2).get<double>(), a.at(3).get<bool>()});
    }
    showAnimations(context_);
    context_.project.folders.clear();
    for (const Json& f : json.value("folders", Json::array())) {
        context_.project.folders.push_back({f.at(0).get<std::string>(),
                                            f.at(1).get<std::vector<std::string>>(),
                                            f.at(2).get<std::vector<std::string>>()});
    }
}

}  // namespace vorlim
