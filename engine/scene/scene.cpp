/*
 * Sets scenes up at window size and fades from one to another. A fade is created with the incoming
 * scene, then begin() takes the outgoing one and starts an action that moves the progress on and
 * at last marks the fade finished. Each visit reads that progress to pick the scene to draw and
 * the strength of the black over it. Both scenes are retained but not added as children, so Node's
 * walks over children do not reach them.
 */
#include "engine/scene/scene.h"

#include "engine/actions/actions.h"
#include "engine/render/draw_list.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine/sprites/sprite.h"

namespace eng {

Scene* Scene::create() { return createAndInit<Scene>(); }

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getScreenName() const { return getScreenClassName(); }

const char* Scene::getScreenClassName() const {
    // Children come in draw order, so the layer with the lowest z-order gives the name, not the
    // one added first.
    for (Node* c : getChildren())
        if (c->asLayer()) return c->getClassName();
    return getClassName();
}

namespace {
// Drives a fade's progress with the same timing as every other action.
class FadeProgress : public ActionInterval {
public:
    bool init(TransitionFade* fade, float d) {
        fade_ = fade;
        return initWithDuration(d);
    }
    void update(float t) override { fade_->setProgress(t); }
    FadeProgress* clone() const override { return createAndInit<FadeProgress>(fade_, duration_); }

private:
    TransitionFade* fade_ = nullptr;  // the target itself
};
}  // namespace

TransitionFade* TransitionFade::create(float duration, Scene* incoming) {
    return incoming ? createAndInit<TransitionFade>(duration, incoming) : nullptr;
}

bool TransitionFade::init(float duration, Scene* incoming) {
    if (!Scene::init() || !incoming) return false;
    duration_ = duration > 0 ? duration : 0;
    in_ = incoming;
    in_->retain();
    return true;
}

TransitionFade::~TransitionFade() {
    if (in_) in_->release();
    if (out_) out_->release();
}

void TransitionFade::begin(Scene* outgoing) {
    // Retained before the old one is released, in case both are the same scene.
    if (outgoing) outgoing->retain();
    if (out_) out_->release();
    out_ = outgoing;
    progress_ = 0;
    finished_ = false;
    runAction(Sequence::create({createAndInit<FadeProgress>(this, duration_),
                                CallFunc::create([this] { markFinished(); })}));
}

float TransitionFade::getBlackAlpha() const {
    // Progress 0.25 and 0.75 both give 0.5; at 0.5 it is 1, so the scenes swap behind full black.
    return progress_ < 0.5f ? progress_ * 2 : (1 - progress_) * 2;
}

void TransitionFade::visit(DrawList& list, const AffineTransform& parentTransform, float parentOpacity) {
    Scene* shown = progress_ < 0.5f ? out_ : in_;
    if (shown) shown->visit(list, parentTransform, parentOpacity);
    // Drawn last to cover the scene.
    appendTexturedQuad(list, nullptr, BlendMode::Normal, parentTransform, getContentSize(),
                       Color3B{0, 0, 0}, getBlackAlpha() * parentOpacity);
}

}  // namespace eng
