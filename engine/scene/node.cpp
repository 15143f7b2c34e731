/*
 * Keeps the scene tree and carries life-cycle events and drawing through it. Structural changes
 * and setters mostly just mark things stale; sorting and the local matrix are worked out when next
 * read. Entering and leaving the running scene goes from a node to its children, and switches
 * timers and actions on and off on the way. Those live in the director's scheduler and action
 * manager, with the node as their target. Drawing combines transforms and opacities downwards and
 * appends everything to one list.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"

namespace eng {
namespace {

// Order of arrival is global: a node added or re-ordered later goes after its equals.
uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

Scheduler& scheduler() { return *Director::getInstance()->getScheduler(); }
ActionManager& actions() { return *Director::getInstance()->getActionManager(); }

}  // namespace

Node* Node::create() { return createAndInit<Node>(); }

Node::Node() = default;

bool Node::init() { return true; }

uint64_t Node::structureVersion_ = 0;

Node::~Node() {
    ++structureVersion_;
    // Actions retain their target, so none can be left; timers do not, so drop them here.
    scheduler().unscheduleAllForTarget(this);
    // A child that someone else retains outlives this node, so its parent link is cleared before
    // the release. No exit or cleanup call is made here.
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
}

// --- hierarchy -------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The child keeps the z-order and tag it already has. Null is checked here too, because both
    // are read before the full overload runs.
    if (child) addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    // Moving a child means removing it from its old parent first; until then this call changes
    // nothing.
    if (child->parent_) {
        assertLog("Node::addChild: the child already has a parent; ignored");
        return;
    }
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextArrival();
    child->tag_ = tag;
    children_.push_back(child);
    childrenDirty_ = true;
    ++structureVersion_;
    // The child missed the calls its new parent has had, so it gets both now. Under a parent that
    // is not running it waits for that parent's own onEnter.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    // std::sort is not stable, so the arrival number decides between equals. Children given as (z,
    // arrival) (0, 5), (0, 6) and (-1, 7) come out as 7, 5, 6.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// This is the live list, not a copy: adding or removing a child invalidates a loop over it.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : getChildren())
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : getChildren())
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanupChild) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The exit handlers run while the child is still attached, so they can reach its parent.
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the timers and actions stay, paused by onExit, and go on when the child
    // enters again.
    if (cleanupChild) child->cleanup();
    // Look again: an onExit may have changed the list.
    it = std::find(children_.begin(), children_.end(), child);
    // A handler that removed the child itself has already given up the parent's reference;
    // releasing again would take someone else's.
    if (it == children_.end()) return;
    children_.erase(it);
    ++structureVersion_;
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanupChild);
}

// The list is read afresh each round, so children added by exit handlers are removed too.
void Node::removeAllChildren(bool cleanupChild) {
    while (!children_.empty()) removeChild(children_.back(), cleanupChild);
}

void Node::removeFromParent(bool cleanupSelf) {
    // The parent's reference may be the last one, so this node may be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanupSelf);
}

// --- properties --------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    position_ = p;
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
    transformDirty_ = true;
}

void Node::setContentSize(const Size& s) {
    contentSize_ = s;
    transformDirty_ = true;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setRotationSkew(float xDeg, float yDeg) {
    rotationX_ = xDeg;
    rotationY_ = yDeg;
    transformDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    localZOrder_ = z;
    // Even setting the same z-order moves the node behind its equals in the list, so it is drawn
    // over them. The parent is only marked here and sorts when its children are next read.
    orderOfArrival_ = nextArrival();
    if (parent_) parent_->childrenDirty_ = true;
    ++structureVersion_;
}

// --- geometry ----------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    AffineTransform& m = transform_;
    transformDirty_ = false;
    if (rotationX_ == 0 && rotationY_ == 0) {
        m.a = scaleX_;
        m.b = 0;
        m.c = 0;
        m.d = scaleY_;
    } else {
        float rx = degToRad(rotationX_), ry = degToRad(rotationY_);
        float sinY = std::sin(ry), cosY = std::cos(ry);
        float sinX = sinY, cosX = cosY;
        if (rotationX_ != rotationY_) {
            sinX = std::sin(rx);
            cosX = std::cos(rx);
        }
        // With Y angle 90, X angle 0 and scales of 1 this gives a = 0, b = -1, c = 0, d = 1: the
        // width points straight down and the height stays upright.
        m.a = cosY * scaleX_;
        m.b = -sinY * scaleX_;
        m.c = sinX * scaleY_;
        m.d = cosX * scaleY_;
    }
    Vec2 ap(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    Vec2 pos = position_;
    if (ignoreAnchorForPosition_) pos += ap;
    // Size 100x50, anchor (0.5, 0.5), scale 2 and position (200, 100) give an anchor of (50, 25)
    // points and an offset of (100, 50). If the anchor is ignored for position, the offset is
    // (150, 75).
    m.tx = pos.x - (m.a * ap.x + m.c * ap.y);
    m.ty = pos.y - (m.b * ap.x + m.d * ap.y);
    return m;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform m = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform is applied first. Only
    // the local matrices are cached; the chain is walked on every call.
    for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
    return m;
}

Rect Node::getBoundingBox() const {
    // Covers this node's own content size only; children that stick out are not counted.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// --- actions -----------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node outside the running scene is added paused, and onEnter resumes it.
    actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actions().removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) {
    if (action) actions().removeAction(action);
}
void Node::stopActionByTag(int tag) { actions().removeActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
    return actions().getNumberOfRunningActionsInTarget(this);
}

// --- scheduling --------------------------------------------------------------------------

void Node::schedule(SEL_SCHEDULE sel, float interval, unsigned repeat, float delay) {
    scheduler().schedule(this, sel, interval, repeat, delay);
}
// A repeat of 0 means one run, as the scheduler stores repeat + 1.
void Node::scheduleOnce(SEL_SCHEDULE sel, float delay) { schedule(sel, 0, 0, delay); }
void Node::unschedule(SEL_SCHEDULE sel) { scheduler().unschedule(this, sel); }
void Node::schedule(std::function<void(float)> fn, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    // The scheduler ignores an empty function or an empty key.
    scheduler().schedule(this, key, std::move(fn), interval, repeat, delay);
}
void Node::scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay) {
    schedule(std::move(fn), key, 0, 0, delay);
}
void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }
void Node::unscheduleAllSelectors() { scheduler().unscheduleAllForTarget(this); }
bool Node::isScheduled(SEL_SCHEDULE sel) const { return scheduler().isScheduled(this, sel); }
// The member pointer calls the virtual update, so a subclass override is what runs. A second call
// restarts the one timer instead of adding another.
void Node::scheduleUpdate() { schedule(schedule_selector(Node::update)); }
void Node::unscheduleUpdate() { unschedule(schedule_selector(Node::update)); }
void Node::update(float) {}

// --- life cycle --------------------------------------------------------------------------

void Node::pauseSchedulerAndActions() {
    scheduler().pauseTarget(this);
    actions().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler().resumeTarget(this);
    actions().resumeTarget(this);
}

// Children are walked over a copy: handlers may add or remove children while the walk runs.
void Node::onEnter() {
    // Set before the children are walked, so a child added by a handler enters at once through
    // addChild. An override must call this version, or the node never counts as running and its
    // children do not enter.
    running_ = true;
    resumeSchedulerAndActions();
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    // Skips a child that was removed meanwhile, and one that was removed and added back and so has
    // already entered.
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    // Cleared before the children exit, so a child added by an exit handler is not entered.
    running_ = false;
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    RefPtr<Node> keep(this);  // stopping the actions releases this node's last owner perhaps
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    // The children stay attached; only their actions and timers go.
    for (auto& c : kids) c->cleanup();
}

// --- drawing -----------------------------------------------------------------------------

void Node::visit(DrawList& list, const AffineTransform& parentTransform, float parentOpacity) {
    // Hides the whole subtree, but its timers and actions keep running.
    if (!visible_) return;
    AffineTransform world = parentTransform * getNodeToParentTransform();
    // An opacity of 51 under a parent at 0.5 gives 0.5 * 0.2 = 0.1.
    float opacity = parentOpacity * (static_cast<float>(opacity_) / 255.0f);
    sortChildrenIfNeeded();
    size_t i = 0, n = children_.size();
    // Children with a negative z-order go behind the node's own drawing, the rest in front of it.
    for (; i < n && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit(list, world, opacity);
    draw(list, world, opacity);
    // The live size is checked as well, since children may have gone since n was read.
    for (; i < n && i < children_.size(); ++i) children_[i]->visit(list, world, opacity);
}

void Node::draw(DrawList&, const AffineTransform&, float) {}

}  // namespace eng
