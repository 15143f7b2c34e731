// Sprites: a node that draws a picture.
//
// The content size is the picture's size in pixels (= design points); swapping the texture
// makes the size follow the new picture. A missing picture shows the placeholder checkerboard
// (texture.h) and the game goes on.
#pragma once

#include <string>

#include "engine/base/math.h"
#include "engine/render/draw_list.h"
#include "engine/scene/node.h"
#include "engine/sprites/texture.h"

namespace eng {

class Sprite : public Node {
public:
    static Sprite* create();                          // no picture (draws nothing)
    static Sprite* create(const std::string& file);   // an asset picture
    static Sprite* createWithTexture(Texture2D* tex);
    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* tex);
    const char* getClassName() const override { return "Sprite"; }

    // Texture swap by asset name (through the texture cache) or by texture.
    void setTexture(const std::string& file);
    virtual void setTexture(Texture2D* tex);
    Texture2D* getTexture() const { return texture_.get(); }

    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

    // One quad: the content rectangle through the world transform (both rotation angles and
    // negative scales included), coloured with the node's colour and the cascaded opacity.
    void draw(DrawList& list, const AffineTransform& worldTransform, float opacity) override;

protected:
    RefPtr<Texture2D> texture_;
    bool flippedX_ = false, flippedY_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

// The quad of a rectangle of `size` through `m`, with texture coordinates for the whole
// picture (flips swap them); shared by every node that draws one picture.
void appendTexturedQuad(DrawList& list, Texture2D* tex, BlendMode blend, const AffineTransform& m,
                        const Size& size, const Color3B& color, float opacity, bool flipX = false,
                        bool flipY = false);

}  // namespace eng
