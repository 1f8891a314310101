#include "app/animation_panel.h"

#include "app/animation_edits.h"
#include "app/app_context.h"
#include "app/slice_fields.h"
#include "document/undo.h"

namespace vorlim {

struct AnimationPanelAccess {
    static AnimationPanel::State& of(AppContext& app) { return app.animationPanel.state_; }
};

namespace {

auto& panel(AppContext& app) {
    return AnimationPanelAccess::of(app);
}

ControlSpec control(int id, ControlKind kind, PixelRect geometry, std::string text = {}) {
    ControlSpec s;
    s.id = id;
    s.kind = kind;
    s.parent = kAnimationPage;
    s.geometry = geometry;
    s.text = std::move(text);
    return s;
}

NamedAnimation* shownAnimation(AppContext& app) {
    auto& animations = app.project.animations;
    const int index = panel(app).shownAnimation;
    if (index < 0 || static_cast<std::size_t>(index) >= animations.size()) return nullptr;
    return &animations[static_cast<std::size_t>(index)];
}

// The first sprite of each frame's name.
const SpriteElement* spriteNamed(const Document& doc, const std::string& name) {
    for (const SpriteElement& e : doc.elements) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

void play(AppContext& app, std::vector<std::shared_ptr<const Image>> frames,
          const NamedAnimation* animation) {
    PreviewPlaying wanted{std::move(frames), animation ? animation->framesPerSecond : 0,
                          animation && animation->loops};
    if (wanted == panel(app).previewPlaying) return;
    app.gui.playAnimation(animationPreview, wanted.frames, wanted.framesPerSecond, wanted.loops);
    panel(app).previewPlaying = std::move(wanted);
    panel(app).previewHeld = false;
    app.gui.setText(playPauseButton, "Pause");
}

void holdPreview(AppContext& app, bool held) {
    panel(app).previewHeld = held;
    app.gui.setText(playPauseButton, held ? "Play" : "Pause");
}

void onPreviewButton(AppContext& app, int button) {
    if (button == playPauseButton) {
        holdPreview(app, !panel(app).previewHeld);
        app.gui.setAnimationPaused(animationPreview, panel(app).previewHeld);
        return;
    }
    holdPreview(app, true);
    app.gui.stepAnimation(animationPreview, button == nextFrameButton ? 1 : -1);
}

std::shared_ptr<const Image> thumbnailOf(const Document& doc, const SpriteElement* sprite) {
    if (!sprite) return nullptr;
    const auto entry = doc.imageCache.find(sprite->sourcePath);
    return entry == doc.imageCache.end() ? nullptr : entry->second.thumbnail;
}

void edited(AppContext& app) {
    showAnimations(app);
    pushUndoSnapshot(app.editor);
}

// Back on the field the refusal is about, not the one clicked next.
void refuse(AppContext& app, int field, const std::string& reason) {
    showAnimations(app);
    app.gui.showMessage("Error", "The value is refused: " + reason, MessageButtons::Ok,
                        MessageIcon::None);
    app.gui.setFocus(field);
}

// A typed value applies on Enter as it does when the focus leaves.
bool applies(const Event& event) {
    return event.type == ControlEventType::LostFocus || event.type == ControlEventType::Enter;
}

int highlightedFrame(const AppContext& app) {
    const int row = app.gui.highlightedRow(frameList);
    return row < 0 ? -1 : app.gui.rowItemData(frameList, row);
}

void onFrameButton(AppContext& app, NamedAnimation& animation, int button) {
    const int frame = highlightedFrame(app);
    if (button == addFramesButton) {
        std::vector<std::string> names;
        for (const SpriteElement& e : app.editor.doc.elements) {
            if (e.selected != 0) names.push_back(e.name);
        }
        if (names.empty()) {
            app.gui.showMessage("Info",
                                "Select the sprites to add as frames on the Sprites tab first.",
                                MessageButtons::Ok, MessageIcon::None);
            return;
        }
        addFrames(animation, names);
        panel(app).shownFrame = static_cast<int>(animation.frames.size()) - 1;
        edited(app);
        return;
    }
    if (frame < 0 || static_cast<std::size_t>(frame) >= animation.frames.size()) return;
    if (button == removeFrameButton) {
        animation.frames.erase(animation.frames.begin() + frame);
        panel(app).shownFrame = std::min(frame, static_cast<int>(animation.frames.size()) - 1);
        edited(app);
        return;
    }
    const int step = button == frameUpButton ? -1 : 1;
    if (!moveFrame(animation, static_cast<std::size_t>(frame), step)) return;
    panel(app).shownFrame = frame + step;
    edited(app);
}

}  // namespace

bool isAnimationControl(int id) {
    return id > kAnimationPage && id < kAnimationControlEnd;
}

std::vector<ControlSpec> animationPanelControls() {
    using K = ControlKind;
    ControlSpec page;
    page.id = kAnimationPage;
    page.kind = K::TabPage;
    page.parent = sidePanel;
    page.text = "Animations";
    // Right edges at 193 leave room for the page's scroll bar, as on the Atlas tab.
    return {
        page,
        control(animationList, K::RowList, {5, 5, 188, 140}),
        control(newAnimationButton, K::PushButton, {5, 150, 44, 28}, "New"),
        control(removeAnimationButton, K::PushButton, {52, 150, 60, 28}, "Remove"),
        control(findAnimationsButton, K::PushButton, {115, 150, 78, 28}, "From Names"),
        control(kNoControl, K::Label, {5, 188, 45, 20}, "Name:"),
        control(animationNameField, K::TextField, {55, 186, 138, 25}),
        control(kNoControl, K::Label, {5, 218, 45, 20}, "FPS:"),
        control(framesPerSecondField, K::TextField, {55, 216, 60, 25}),
        control(loopBox, K::CheckBox, {125, 216, 68, 25}, "Loop"),
        control(frameList, K::RowList, {5, 248, 188, 170}),
        control(addFramesButton, K::PushButton, {5, 423, 94, 28}, "Add Selected"),
        control(removeFrameButton, K::PushButton, {99, 423, 94, 28}, "Remove Frame"),
        control(frameUpButton, K::PushButton, {5, 455, 94, 28}, "Move Up"),
        control(frameDownButton, K::PushButton, {99, 455, 94, 28}, "Move Down"),
        control(animationPreview, K::AnimationPreview, {5, 490, 188, 188}),
        control(previousFrameButton, K::PushButton, {5, 683, 45, 28}, "<"),
        control(playPauseButton, K::PushButton, {55, 683, 88, 28}, "Pause"),
        control(nextFrameButton, K::PushButton, {148, 683, 45, 28}, ">"),
    };
}

void showAnimations(AppContext& app) {
    GuiPlatform& gui = app.gui;
    const Document& doc = app.editor.doc;
    const Animations& animations = app.project.animations;
    if (panel(app).shownAnimation >= static_cast<int>(animations.size()))
        panel(app).shownAnimation = -1;
    gui.clearRows(animationList);
    int row = 0;
    for (const std::size_t i : listedOrder(animations)) {
        gui.appendRow(animationList, " " + animations[i].name, nullptr, static_cast<int>(i));
        if (static_cast<int>(i) == panel(app).shownAnimation)
            gui.setHighlightedRow(animationList, row);
        ++row;
    }
    if (panel(app).shownAnimation < 0) gui.setHighlightedRow(animationList, -1);

    const NamedAnimation* animation = shownAnimation(app);
    for (const int id : {removeAnimationButton, animationNameField, framesPerSecondField, loopBox,
                         frameList, addFramesButton, removeFrameButton, frameUpButton,
                         frameDownButton, previousFrameButton, nextFrameButton, playPauseButton}) {
        gui.setEnabled(id, animation != nullptr);
    }
    gui.setText(animationNameField, animation ? animation->name : "");
    gui.setText(framesPerSecondField, animation ? pivotText(animation->framesPerSecond) : "");
    gui.setChecked(loopBox, animation && animation->loops);
    gui.clearRows(frameList);
    std::vector<std::shared_ptr<const Image>> frames;
    if (animation) {
        const int iconSide = gui.smallIconSize();
        std::vector<std::shared_ptr<const Image>> thumbnails;
        for (const std::string& name : animation->frames) {
            thumbnails.push_back(thumbnailOf(doc, spriteNamed(doc, name)));
        }
        app.icons.prepare(thumbnails, iconSide);
        for (std::size_t i = 0; i < animation->frames.size(); ++i) {
            const std::string& name = animation->frames[i];
            const SpriteElement* sprite = spriteNamed(doc, name);
            gui.appendRow(
                frameList,
                " " + std::to_string(i + 1) + ". " + name + (sprite ? "" : " (no sprite)"),
                thumbnails[i] ? app.icons.iconFor(thumbnails[i], iconSide) : nullptr,
                static_cast<int>(i));
        }
        frames = std::move(thumbnails);
        const int count = static_cast<int>(animation->frames.size());
        gui.setHighlightedRow(frameList,
                              panel(app).shownFrame < count ? panel(app).shownFrame : -1);
        app.icons.dropReleased();
    }
    play(app, std::move(frames), animation);
}

void followSpriteRename(AppContext& app, int sprite, const std::string& from,
                        const std::string& to) {
    if (panel(app).renamedSprite != sprite) {
        panel(app).renamedSprite = sprite;
        const Document& doc = app.editor.doc;
        const SpriteElement* named = spriteNamed(doc, from);
        const bool framesNameIt = named && named - doc.elements.data() == sprite;
        panel(app).renamedFrames =
            framesNameIt ? framesNamed(app.project.animations, from) : std::vector<FramePlace>{};
    }
    renameFrames(app.project.animations, panel(app).renamedFrames, from, to);
}

void endSpriteRename(AppContext& app) {
    panel(app).renamedSprite = -1;
    panel(app).renamedFrames.clear();
}

void dropFramesOfRemovedSprites(AppContext& app, const std::vector<std::string>& names) {
    endSpriteRename(app);
    for (const std::string& name : names) {
        if (!spriteNamed(app.editor.doc, name)) removeFramesNamed(app.project.animations, name);
    }
}

void onAnimationEvent(AppContext& app, const Event& event) {
    Animations& animations = app.project.animations;
    switch (event.source) {
        case animationList: {
            if (event.type != ControlEventType::SelectionChanged) return;
            const int row = app.gui.highlightedRow(animationList);
            panel(app).shownAnimation = row < 0 ? -1 : app.gui.rowItemData(animationList, row);
            panel(app).shownFrame = -1;
            showAnimations(app);
            return;
        }
        case newAnimationButton:
            panel(app).shownAnimation = static_cast<int>(addAnimation(animations));
            panel(app).shownFrame = -1;
            edited(app);
            return;
        case previousFrameButton:
        case nextFrameButton:
        case playPauseButton:
            onPreviewButton(app, event.source);
            return;
        case findAnimationsButton: {
            std::vector<std::string> names;
            for (const SpriteElement& e : app.editor.doc.elements) names.push_back(e.name);
            const std::size_t first = animations.size();
            if (addAnimationsFromNames(animations, names) == 0) {
                app.gui.showMessage("Info",
                                    "The sprites' names make no animation that is not listed "
                                    "yet (frames are named as run_01, run_02, ...).",
                                    MessageButtons::Ok, MessageIcon::None);
                return;
            }
            // The first one found is shown.
            panel(app).shownAnimation = static_cast<int>(first);
            panel(app).shownFrame = -1;
            edited(app);
            return;
        }
        default:
            break;
    }
    NamedAnimation* animation = shownAnimation(app);
    if (!animation) return;
    switch (event.source) {
        case removeAnimationButton:
            animations.erase(animations.begin() + panel(app).shownAnimation);
            panel(app).shownAnimation = -1;
            edited(app);
            return;
        case animationNameField: {
            if (!applies(event)) return;
            const std::string name = app.gui.text(animationNameField);
            if (name == animation->name) return;
            const auto refusal = renameRefusal(
                animations, static_cast<std::size_t>(panel(app).shownAnimation), name);
            if (refusal) return refuse(app, animationNameField, *refusal);
            animation->name = name;
            edited(app);
            return;
        }
        case framesPerSecondField: {
            if (!applies(event)) return;
            const std::string text = app.gui.text(framesPerSecondField);
            const auto rate = framesPerSecondOf(text);
            if (!rate)
                return refuse(app, framesPerSecondField,
                              "frames per second take a number above 0, not '" + text + "'");
            if (*rate == animation->framesPerSecond) return;
            animation->framesPerSecond = *rate;
            edited(app);
            return;
        }
        case loopBox:
            animation->loops = app.gui.isChecked(loopBox);
            edited(app);
            return;
        case frameList:
            if (event.type == ControlEventType::SelectionChanged) {
                panel(app).shownFrame = highlightedFrame(app);
            }
            return;
        case addFramesButton:
        case removeFrameButton:
        case frameUpButton:
        case frameDownButton:
            onFrameButton(app, *animation, event.source);
            return;
        default:
            return;
    }
}

}  // namespace vorlim
