// The scene-graph node: transform, children, life cycle, and the node's entry points into
// the scheduler and the action manager.
//
// Ownership: a parent retains its children; removing a child releases it. Actions retain
// their target while they run. A node's schedules and actions only advance while the node is
// part of the running scene (between onEnter and onExit).
//
// The transform (getNodeToParentTransform), with rx / ry the X / Y rotation angles in radians
// and sx / sy the scales:
//     a = cos(ry) * sx    b = -sin(ry) * sx    c = sin(rx) * sy    d = cos(rx) * sy
//     p' = [a c; b d] * (p - anchorInPoints) + position
// where anchorInPoints = anchor * contentSize. So the Y angle turns only the node's horizontal
// axis (clockwise) and the X angle only its vertical axis: a shutter anchored on its left edge
// whose Y angle goes from 0 to -180 swings its width around that edge, in the plane, until it
// lies mirrored on the far side, its vertical edges upright all the way. With both angles
// equal (setRotation) it is an ordinary clockwise rotation. Nodes that ignore the anchor for
// their position (scenes, layers, menus) add anchorInPoints to the position, so `position`
// is where their bottom-left corner sits while scaling and turning still pivot on the anchor.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"

namespace eng {

class Action;
class DrawList;
class Layer;
class Node;

// A scheduled selector: a member function taking the frame's dt.
using SEL_SCHEDULE = void (Node::*)(float);
#define schedule_selector(_SELECTOR) static_cast<::eng::SEL_SCHEDULE>(&_SELECTOR)

constexpr unsigned kRepeatForever = 0xffffffffu - 1;
constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();
    Node();
    ~Node() override;

    // --- hierarchy -----------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in draw order: z-order, then order of arrival.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // cleanup: also stop the child's actions and schedules (and its subtree's).
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);

    // --- properties ----------------------------------------------------------------------
    void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(x, position_.y); }
    void setPositionY(float y) { setPosition(position_.x, y); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // Normalised: (0,0) bottom-left of the content, (1,1) top-right.
    void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    // Scenes, layers and menus: `position` is the bottom-left corner, the anchor only the pivot.
    void setIgnoreAnchorPointForPosition(bool ignore) {
        ignoreAnchorForPosition_ = ignore;
        transformDirty_ = true;
    }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }

    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float getScale() const { return scaleX_; }  // meaningful when uniform
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise. setRotation turns both angles; the X angle turns the node's
    // vertical axis, the Y angle its horizontal axis (a shutter swings on its Y angle).
    void setRotation(float deg) { setRotationSkew(deg, deg); }
    void setRotationSkewX(float deg) { setRotationSkew(deg, rotationY_); }
    void setRotationSkewY(float deg) { setRotationSkew(rotationX_, deg); }
    void setRotationSkew(float xDeg, float yDeg);
    float getRotation() const { return rotationX_; }  // meaningful when both are equal
    float getRotationSkewX() const { return rotationX_; }
    float getRotationSkewY() const { return rotationY_; }

    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // A change re-sorts the node among its siblings at once and gives it a new order of
    // arrival, so it goes after every sibling of equal z-order.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    // The name the scene-graph dump shows (the field name of the screen that holds it).
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }

    // --- geometry ------------------------------------------------------------------------
    // The content rectangle (0,0,w,h) transformed into the parent's space.
    virtual Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // --- actions -------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    // A sequence or a repeat counts as one until it finishes.
    size_t getNumberOfRunningActions() const;

    // --- scheduling ----------------------------------------------------------------------
    // Every frame (interval 0) or every `interval` seconds; `repeat` further times after the
    // first run (kRepeatForever: without end); the first run after `delay`, or after one
    // interval when delay is 0. Scheduling a selector again changes its timing in place.
    // Timers count virtual time from the frame they start in (see Scheduler).
    void schedule(SEL_SCHEDULE sel, float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0);
    // Once, `delay` seconds from now (0: in this frame's scheduler pass, or the next one).
    void scheduleOnce(SEL_SCHEDULE sel, float delay);
    void unschedule(SEL_SCHEDULE sel);
    // The same with a function under a key (one timer per node and key).
    void schedule(std::function<void(float)> fn, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(std::function<void(float)> fn, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();  // also stops scheduleUpdate
    bool isScheduled(SEL_SCHEDULE sel) const;
    void scheduleUpdate();          // calls update(dt) every frame
    void unscheduleUpdate();
    virtual void update(float dt);

    // --- life cycle ----------------------------------------------------------------------
    virtual void onEnter();       // joined the running scene: schedules and actions resume
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();        // left the running scene: schedules and actions pause
    virtual void cleanup();       // stop actions and schedules of this subtree for good
    bool isRunning() const { return running_; }

    // --- drawing -------------------------------------------------------------------------
    // Appends this subtree to the list; parentTransform maps the parent's space to design
    // space, parentOpacity is the product of ancestors' opacities (0..1).
    virtual void visit(DrawList& list, const AffineTransform& parentTransform, float parentOpacity);
    // Appends this node's own geometry only (children are handled by visit).
    virtual void draw(DrawList& list, const AffineTransform& worldTransform, float opacity);

    // The class name the scene-graph dump and the trace show ("Sprite", "DrinkView", ...).
    virtual const char* getClassName() const { return "Node"; }
    // This node as a layer, or null: what input delivery asks of every node, without RTTI.
    virtual Layer* asLayer() { return nullptr; }
    const Layer* asLayer() const { return const_cast<Node*>(this)->asLayer(); }

    // Changes whenever any node anywhere gains or loses a child, changes its z-order or is
    // destroyed: a walk of a tree may keep its result while this stays the same.
    static uint64_t structureVersion() { return structureVersion_; }

protected:
    void sortChildrenIfNeeded() const;
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotationX_ = 0, rotationY_ = 0;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    bool running_ = false;
    bool ignoreAnchorForPosition_ = false;
    // The node-to-parent transform, recomputed after a change. Subclasses change position,
    // anchor, size, scale and rotation through the setters only, which mark it stale.
    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;

private:
    static uint64_t structureVersion_;
};

}  // namespace eng
