// A screen-sized picture that nodes draw into: the bathroom's water that the mop wipes away,
// and the capture behind the share button.
//
//   auto* canvas = RenderTexture::create(w, h);
//   canvas->begin();
//   canvas->drawNode(puddle);   // the node's own transform, in canvas units (1 unit = 1 pixel)
//   canvas->end();              // everything since begin() lands on the canvas now
//
// The canvas is kept on the CPU (straight-alpha RGBA, upright) and drawn by canvas.h's
// rasteriser, so the erasing blend works everywhere, headless included. The node itself shows
// the canvas as a w x h quad centred on its anchor, (0.5, 0.5) by default.
//
// What end() lands is rasterised when the canvas's pixels are next read (a frame or a
// screenshot that shows it, a save), all of it in order, so a run that never shows the canvas
// never pays for it; past kMaxQueuedVertices waiting, it is rasterised at once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/ref.h"
#include "engine/render/draw_list.h"
#include "engine/scene/node.h"

namespace eng {

class Texture2D;

class RenderTexture : public Node {
public:
    // Sizes are clamped to 1..kMaxTextureSide; the canvas starts transparent.
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Appends `node` and its children as drawn with the node's own transform (not its
    // parents'), so a node placed at (x, y) lands at canvas point (x, y).
    void drawNode(Node* node);
    void end();
    // Fills the whole canvas at once (components 0..1).
    void clear(float r, float g, float b, float a);

    // Saves the canvas as a PNG (colour without alpha, upright) in the writable folder under
    // `name`; a "file_written" trace line on success. A failed write logs and returns false.
    bool saveToFile(const std::string& name);
    // The same without holding up the frame where WriteBehind is on: the canvas as it is now
    // is encoded and written on its worker, and `done` (success or not) runs on the game's
    // thread afterwards. Off, it is saveToFile and `done` runs before this returns.
    void saveToFile(const std::string& name, std::function<void(bool ok)> done);

    Texture2D* getTexture() const { return canvas_.get(); }
    int getPixelsWide() const;
    int getPixelsHigh() const;
    bool isDrawing() const { return drawing_; }

    void draw(DrawList& list, const AffineTransform& worldTransform, float opacity) override;
    const char* getClassName() const override { return "RenderTexture"; }

    // Bounds what waits: a finger that strokes for an hour unseen holds about two megabytes.
    static constexpr size_t kMaxQueuedVertices = 64 * 1024;

protected:
    RenderTexture() = default;

private:
    struct Queued;
    RefPtr<Texture2D> canvas_;
    DrawList pending_;
    std::shared_ptr<Queued> queued_;  // what end() landed and no read has rasterised yet
    bool drawing_ = false;
};

}  // namespace eng
