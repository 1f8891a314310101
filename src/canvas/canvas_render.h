#pragma once

#include <memory>
#include <optional>

#include "document/document.h"
#include "document/editor.h"
#include "image/image_ops.h"

namespace vorlim {

class SharpPictures;

inline constexpr Rgba8 kCanvasBackground{128, 128, 128, 255};
inline constexpr Rgba8 kGridColour{100, 100, 100, 255};
inline constexpr Rgba8 kPlaceholderBody{200, 200, 200, 255};
inline constexpr Rgba8 kPlaceholderBorder{150, 150, 150, 255};
inline constexpr Rgba8 kMissingMarkColour{210, 40, 40, 255};
inline constexpr Rgba8 kSelectionColour{255, 100, 0, 255};
inline constexpr Rgba8 kGuideColour{0, 220, 255, 255};
inline constexpr Rgba8 kPivotColour{255, 0, 220, 255};

// Paints the whole canvas picture (opaque, canvasWidth x canvasHeight) from the document,
// limited to `clip`. Pixels inside `clip` are exactly those of an unclipped paint.
void paintCanvas(const Document& doc, Image& picture, const PixelRect& clip);

// Keeps the canvas picture and repaints only what changed since the last call, with scaled
// thumbnails cached; the result is identical pixel for pixel to paintCanvas over the whole
// picture, or, while a visible area is set, over that area.
class CanvasRenderer {
  public:
    CanvasRenderer();
    ~CanvasRenderer();
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;

    // Brings the picture up to date; returns the region that changed (empty if none).
    PixelRect render(const Document& doc);
    // With an area, render() brings only that part of the picture up to date and keeps the rest
    // of what changed for later: a drag's steps cost what the view shows, not the whole canvas.
    // Without (the default), the next render() completes the whole picture.
    void setVisibleArea(std::optional<PixelRect> area);
    // Parts outside the visible area changed and are not painted yet.
    bool hasDeferred() const;
    // With `sharp`, sprites on the canvas are drawn from its pictures where it has them, and
    // the others are wanted from it; null (the default) draws every sprite from its preview.
    void setSharpPictures(SharpPictures* sharp);
    const Image& picture() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Sets the inner size of the canvas scroll area to cover the canvas and every sprite.
void updateScrollExtent(Editor& editor);

// The Canvas menu: new size, view resized, extent, check marks, redraw. No undo snapshot.
void setCanvasSize(Editor& editor, int width, int height);

}  // namespace vorlim
