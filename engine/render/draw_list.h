// The draw list: what one frame (or one render-texture pass) looks like, as textured,
// coloured triangles in design space. Nodes append to it while the scene graph is visited;
// a renderer turns it into pixels. The list never owns textures: they live in the texture
// cache (or in the node that made them) for at least the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/math.h"

namespace eng {

class Texture2D;

enum class BlendMode : uint8_t {
    Normal,    // src alpha, one minus src alpha (straight-alpha pictures)
    Additive,  // src alpha, one
    Multiply,  // dst colour, one minus src alpha
    Screen,    // one, one minus src colour
    Erase,     // zero, one minus src alpha: what the render texture's eraser stamps with
};

struct DrawVertex {
    float x = 0, y = 0;    // design space, y up
    float u = 0, v = 0;    // texture coordinates, (0,0) top-left of the image
    Color4B color;         // multiplied with the texel; alpha includes the node's opacity
};

struct DrawCommand {
    Texture2D* texture = nullptr;  // null: untextured (colour only)
    BlendMode blend = BlendMode::Normal;
    uint32_t firstIndex = 0;       // into DrawList::indices
    uint32_t indexCount = 0;       // a multiple of 3
    // Two-colour tint: each texel is light * texel + dark * (1 - texel) in colour (light is the
    // vertex colour, dark the vertex's entry in DrawList::darks), alpha texel * light alpha.
    bool twoColor = false;
};

class DrawList {
public:
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand> commands;
    // Dark colours per vertex, for the vertices of two-colour commands (alpha unused); may be
    // shorter than `vertices` when the last ones are one-colour: those have none.
    std::vector<Color4B> darks;

    void clear() { vertices.clear(); indices.clear(); commands.clear(); darks.clear(); }

    // Appends triangles; consecutive calls with the same texture and blend share one command.
    void addTriangles(Texture2D* tex, BlendMode blend, const DrawVertex* v, size_t nv,
                      const uint16_t* idx, size_t ni) {
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), v, v + nv);
        if (commands.empty() || commands.back().texture != tex || commands.back().blend != blend ||
            commands.back().twoColor) {
            commands.push_back({tex, blend, static_cast<uint32_t>(indices.size()), 0});
        }
        for (size_t i = 0; i < ni; ++i) indices.push_back(base + idx[i]);
        commands.back().indexCount += static_cast<uint32_t>(ni);
    }

    // The same with a dark colour per vertex (two-colour tint); never merged with one-colour
    // triangles.
    void addTwoColorTriangles(Texture2D* tex, BlendMode blend, const DrawVertex* v, const Color4B* dark, size_t nv,
                              const uint16_t* idx, size_t ni) {
        auto base = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), v, v + nv);
        darks.resize(base);
        darks.insert(darks.end(), dark, dark + nv);
        if (commands.empty() || commands.back().texture != tex || commands.back().blend != blend ||
            !commands.back().twoColor) {
            commands.push_back({tex, blend, static_cast<uint32_t>(indices.size()), 0, true});
        }
        for (size_t i = 0; i < ni; ++i) indices.push_back(base + idx[i]);
        commands.back().indexCount += static_cast<uint32_t>(ni);
    }

    // A quad given by its four corners (bottom-left, bottom-right, top-left, top-right).
    void addQuad(Texture2D* tex, BlendMode blend, const DrawVertex q[4]) {
        static const uint16_t idx[6] = {0, 1, 2, 1, 3, 2};
        addTriangles(tex, blend, q, 4, idx, 6);
    }
};

}  // namespace eng
