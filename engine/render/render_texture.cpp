/*
 * Records what nodes draw between begin and end, and lands it on a CPU canvas whose rasterising
 * waits until the pixels are read. Each end appends its pass to a queue shared with a callback
 * held by the canvas texture; the callback rasterises the queue in order and empties it.
 * hasPutOffDrawing tells end whether that queue is still waiting or a new one is needed. A clear
 * covers everything, so it discards the waiting work, while saving reads the pixels and so gets
 * the finished picture.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/log.h"
#include "engine/render/canvas.h"
#include "engine/sprites/sprite.h"
#include "engine/services/file_utils.h"
#include "engine/services/write_behind.h"
#include "engine/sprites/texture.h"

namespace eng {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    if (!rt->initWithSize(width, height)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!Node::init()) return false;
    width = std::clamp(width, 1, kMaxTextureSide);
    height = std::clamp(height, 1, kMaxTextureSide);
    canvas_ = Texture2D::createBlank(width, height, "RenderTexture");
    if (!canvas_) return false;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    return true;
}

// Needs a successful initWithSize, since canvas_ is used without a check.
int RenderTexture::getPixelsWide() const { return canvas_->getPixelsWide(); }
int RenderTexture::getPixelsHigh() const { return canvas_->getPixelsHigh(); }

void RenderTexture::begin() {
    // Anything recorded since an earlier begin that never reached end is dropped here.
    pending_.clear();
    drawing_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The clear acts on the canvas itself and not on the recorded pass, so the pass lands on top
    // of it.
    clear(r, g, b, a);
    begin();
}

void RenderTexture::drawNode(Node* node) {
    if (!node) return;
    if (!drawing_) {
        log("RenderTexture: drawNode outside begin()/end(); drawn at once");
        begin();
        node->visit(pending_, AffineTransform::identity(), 1.0f);
        end();
        return;
    }
    node->visit(pending_, AffineTransform::identity(), 1.0f);
}

// The passes landed and not yet rasterised, one draw list in order, with the pictures they
// draw held until then.
struct RenderTexture::Queued {
    DrawList list;
    // Draw commands carry plain texture pointers, so these references must last until the queue is
    // rasterised.
    std::vector<RefPtr<Texture2D>> held;
};

namespace {

// Appends `from` to `to` command by command, none merged, so rasterising the whole does
// exactly what rasterising each in turn would.
void appendDrawList(DrawList& to, const DrawList& from) {
    const auto vertexBase = static_cast<uint32_t>(to.vertices.size());
    const auto indexBase = static_cast<uint32_t>(to.indices.size());
    to.vertices.insert(to.vertices.end(), from.vertices.begin(), from.vertices.end());
    if (!from.darks.empty()) {
        // darks runs parallel to vertices but may be shorter or empty. Padding keeps entry i with
        // vertex i: appending 4 vertices with darks to 8 without first grows darks to 8, then to
        // 12.
        to.darks.resize(vertexBase);
        to.darks.insert(to.darks.end(), from.darks.begin(), from.darks.end());
    }
    // Indices count from the start of their own list's vertices, so they move up by the vertices
    // already there, and firstIndex likewise by the indices.
    for (uint32_t i : from.indices) to.indices.push_back(vertexBase + i);
    for (DrawCommand cmd : from.commands) {
        cmd.firstIndex += indexBase;
        to.commands.push_back(cmd);
    }
}

}  // namespace

void RenderTexture::end() {
    drawing_ = false;
    if (pending_.commands.empty()) return;
    // A canvas drawn into itself reads a copy, not the pixels it is changing.
    RefPtr<Texture2D> snapshot;
    for (DrawCommand& cmd : pending_.commands) {
        if (cmd.texture != canvas_.get()) continue;
        // One copy serves the whole pass. Taking it reads the canvas, which rasterises the earlier
        // passes first, so the copy shows them but nothing of this pass. That read also uses up
        // the waiting queue, so this loop must stay before the hasPutOffDrawing check.
        if (!snapshot) {
            snapshot = Texture2D::createWithPixels(canvas_->getPixelsWide(), canvas_->getPixelsHigh(),
                                                   canvas_->getPixels(), "RenderTexture copy");
        }
        cmd.texture = snapshot.get();
    }
    if (!canvas_->hasPutOffDrawing()) {
        // A read has rasterised what waited (or nothing did): a fresh queue.
        queued_ = std::make_shared<Queued>();
        const int w = canvas_->getPixelsWide(), h = canvas_->getPixelsHigh();
        // The callback captures the queue and the size instead of this node, so it still works if
        // the texture outlives the node.
        canvas_->putOffDrawing([queued = queued_, w, h](std::vector<uint8_t>& pixels) {
            rasterizeDrawList(queued->list, pixels.data(), w, h);
            queued->list.clear();
            queued->held.clear();
        });
    }
    appendDrawList(queued_->list, pending_);
    // Only the last held texture is compared, so a run of commands with one texture holds it once,
    // while A, B, A holds A twice. The snapshot too lives on through this list once end returns.
    for (const DrawCommand& cmd : pending_.commands)
        if (cmd.texture && (queued_->held.empty() || queued_->held.back().get() != cmd.texture))
            queued_->held.emplace_back(cmd.texture);
    canvas_->markDirty();
    pending_.clear();
    // Called for its effect alone: reading the pixels rasterises the queue.
    if (queued_->list.vertices.size() > kMaxQueuedVertices) canvas_->getPixels();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    auto byte = [](float f) {
        // NaN and infinities count as 0, and 0.5 becomes 128.
        return static_cast<uint8_t>(std::lround(std::clamp(std::isfinite(f) ? f : 0.0f, 0.0f, 1.0f) * 255.0f));
    };
    const uint8_t px[4] = {byte(r), byte(g), byte(b), byte(a)};
    // All four bytes must be zero: clearing to (1, 0, 0, 0) is just as transparent but keeps its
    // red, so it takes the fill below.
    if ((px[0] | px[1] | px[2] | px[3]) == 0) {  // what a fresh canvas is, allocated when read
        canvas_->resetToBlank();
        return;
    }
    canvas_->dropPutOffDrawing();  // covered whole: what waited would be painted over
    std::vector<uint8_t>& pixels = canvas_->mutablePixels();
    for (size_t i = 0; i + 4 <= pixels.size(); i += 4) std::copy(px, px + 4, pixels.begin() + static_cast<long>(i));
    canvas_->markDirty();
}

bool RenderTexture::saveToFile(const std::string& name) {
    std::vector<uint8_t> png;
    if (!encodePng(canvas_->getPixels().data(), canvas_->getPixelsWide(), canvas_->getPixelsHigh(), false, png)) {
        log("RenderTexture: cannot encode \"%s\"", name.c_str());
        return false;
    }
    if (!FileUtils::getInstance()->writeFileAtomically(name, png)) {
        log("RenderTexture: cannot write \"%s\" to the writable folder", name.c_str());
        return false;
    }
    return true;
}

void RenderTexture::saveToFile(const std::string& name, std::function<void(bool ok)> done) {
    if (!WriteBehind::getInstance()->enabled()) {  // in place: no copy of the canvas needed
        const bool ok = saveToFile(name);
        if (done) done(ok);
        return;
    }
    const int w = canvas_->getPixelsWide(), h = canvas_->getPixelsHigh();
    // Shared by the two callbacks below: the encoder sets it, and the completion reads it to log
    // which of the two steps failed.
    auto encodeFailed = std::make_shared<bool>(false);
    // The pixels are copied into the encoder here, on the calling thread, so later drawing on the
    // canvas cannot change what is saved.
    FileUtils::getInstance()->writeFileAtomicallyBehind(
        name,
        [pixels = canvas_->getPixels(), w, h, encodeFailed](std::vector<uint8_t>& png) {
            *encodeFailed = !encodePng(pixels.data(), w, h, false, png);
            return !*encodeFailed;
        },
        [name, encodeFailed, done = std::move(done)](bool ok) {
            if (*encodeFailed) log("RenderTexture: cannot encode \"%s\"", name.c_str());
            else if (!ok) log("RenderTexture: cannot write \"%s\" to the writable folder", name.c_str());
            if (done) done(ok);
        });
}

void RenderTexture::draw(DrawList& list, const AffineTransform& world, float opacity) {
    appendTexturedQuad(list, canvas_.get(), BlendMode::Normal, world, getContentSize(), getColor(), opacity);
}

}  // namespace eng
