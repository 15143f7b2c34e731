/*
 * Turns finger and back-key events into calls on the running scene, settling at the start of a
 * touch whether it belongs to one menu item or to the non-menu layers. That choice is stored under
 * the touch id in touches_; later moves, ends and cancels look it up there and do nothing for an
 * unknown id. Delivery runs over a Snapshot, a retained copy of the cached front-to-back layer
 * walk, because handlers may change the node tree while the loop is running. Ends and cancels
 * erase the entry before calling out.
 */
#include "engine/input/input_dispatcher.h"

#include "engine/input/menu.h"
#include "engine/input/touch.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"

namespace eng {
namespace {

// Every layer (menus included) of the subtree, front-most first: the reverse of draw order.
// It puts every node's children in order on its way (getChildren), as drawing would.
void collectFrontToBack(Node* n, std::vector<Layer*>& out) {
    // Relies on children sorted by z-order. With children at z -1, 0 and 2 the output is the
    // subtree of 2, the subtree of 0, the node itself if it is a layer, then the subtree of -1.
    const auto& kids = n->getChildren();
    size_t i = kids.size();
    for (; i > 0 && kids[i - 1]->getLocalZOrder() >= 0; --i) collectFrontToBack(kids[i - 1], out);
    if (Layer* layer = n->asLayer()) out.push_back(layer);
    for (; i > 0; --i) collectFrontToBack(kids[i - 1], out);
}

// A claimed item fires or shows pressed only while it could still be pressed anew.
bool pressable(Menu* menu, MenuItem* item) {
    // The parent test catches an item taken out of its menu after the touch claimed it: the
    // retained pointers keep both objects alive but do not keep them together.
    return menu->isRunning() && menu->isEnabled() && menu->isShownOnScreen() && item->getParent() == menu &&
           item->isEnabled() && item->isVisible();
}

}  // namespace

InputDispatcher::InputDispatcher() = default;
InputDispatcher::~InputDispatcher() = default;

bool InputDispatcher::inputAllowed() const {
    Director* d = Director::getInstance();
    return !d->isTransitioning() && d->getRunningScene() != nullptr;
}

Scene* InputDispatcher::scene() const { return Director::getInstance()->getRunningScene(); }

// Unchanged structure means the last walk met every node of this scene and left its children
// in order, so walking again would neither find other layers nor sort anything.
const std::vector<Layer*>& InputDispatcher::currentLayers() {
    Scene* s = scene();
    if (walkValid_ && s == walkScene_ && Node::structureVersion() == walkVersion_) return walk_;
    walk_.clear();
    if (s) collectFrontToBack(s, walk_);
    walkScene_ = s;
    // Read after the walk, so that a version change made by the walk's own sorting would not make
    // the fresh result stale at once.
    walkVersion_ = Node::structureVersion();
    walkValid_ = true;
    return walk_;
}

InputDispatcher::Snapshot::Snapshot(InputDispatcher& d) : d_(d) {
    // Takes over the vectors of a finished snapshot with their capacity. A snapshot made inside a
    // handler finds that entry already taken and uses another or starts empty.
    if (!d.spare_.empty()) {
        lists_ = std::move(d.spare_.back());
        d.spare_.pop_back();
    }
    const std::vector<Layer*>& now = d.currentLayers();
    lists_.layers.reserve(now.size());
    for (Layer* l : now) lists_.layers.emplace_back(l);
}

InputDispatcher::Snapshot::~Snapshot() {
    lists_.layers.clear();  // may delete layers a handler removed
    lists_.touches.clear();
    d_.spare_.push_back(std::move(lists_));
}

const std::vector<Touch*>& InputDispatcher::Snapshot::touches(Touch* t) {
    lists_.touches.assign(1, t);
    return lists_.touches;
}

void InputDispatcher::deliverToLayers(Phase phase, Touch* touch) {
    Snapshot snapshot(*this);
    const std::vector<Touch*>& touches = snapshot.touches(touch);
    Event event(Event::Type::Touch);
    for (const auto& layer : snapshot.layers()) {
        if (layer->asMenu()) continue;
        // Checked at delivery: an earlier handler may have switched this one off.
        if (!layer->isTouchEnabled() || !layer->isRunning()) continue;
        switch (phase) {
            case Phase::Began: layer->onTouchesBegan(touches, &event); break;
            case Phase::Moved: layer->onTouchesMoved(touches, &event); break;
            case Phase::Ended: layer->onTouchesEnded(touches, &event); break;
            case Phase::Cancelled: layer->onTouchesCancelled(touches, &event); break;
        }
    }
}

void InputDispatcher::touchBegan(int id, const Vec2& p) {
    if (touches_.count(id)) touchCancelled(id);  // a lost end: forget the old gesture
    if (!inputAllowed()) return;
    Active a;
    a.touch = RefPtr<Touch>(new Touch(id, p));
    a.touch->release();  // the RefPtr holds the only reference
    {
        Snapshot snapshot(*this);
        for (const auto& layer : snapshot.layers()) {
            Menu* menu = layer->asMenu();
            if (!menu) continue;
            if (MenuItem* item = menu->itemForTouch(p)) {
                a.menu = menu;
                a.item = item;
                // Stored before selected() runs, so a reset() made from there finds this touch;
                // the local copy keeps the item alive meanwhile.
                touches_[id] = a;
                item->selected();
                return;  // swallowed
            }
        }
    }
    touches_[id] = a;
    deliverToLayers(Phase::Began, a.touch.get());
}

void InputDispatcher::touchMoved(int id, const Vec2& p) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // A copy, not a reference: a handler may erase the entry, and the copied RefPtrs keep touch,
    // menu and item alive until the return.
    Active a = it->second;
    // Done even while input is off, so the first delta after a transition covers one step and not
    // the whole gap.
    a.touch->moveTo(p);
    if (!inputAllowed()) return;
    if (a.menu) {
        bool inside = pressable(a.menu.get(), a.item.get()) && a.item->containsWorldPoint(p);
        if (inside && !a.item->isSelected()) a.item->selected();
        if (!inside && a.item->isSelected()) a.item->unselected();
        return;
    }
    deliverToLayers(Phase::Moved, a.touch.get());
}

void InputDispatcher::touchEnded(int id, const Vec2& p) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Active a = it->second;
    touches_.erase(it);
    // Calling moveTo with an unchanged location would overwrite the previous one and turn the last
    // delta into zero.
    if (a.touch->getLocation() != p) a.touch->moveTo(p);
    if (a.menu) {
        // Released before activate(), so the call-back finds the item unpressed.
        if (a.item->isSelected()) a.item->unselected();
        if (inputAllowed() && pressable(a.menu.get(), a.item.get()) && a.item->containsWorldPoint(p))
            a.item->activate();
        return;
    }
    if (inputAllowed()) deliverToLayers(Phase::Ended, a.touch.get());
}

void InputDispatcher::touchCancelled(int id) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    Active a = it->second;
    touches_.erase(it);
    if (a.menu) {
        if (a.item->isSelected()) a.item->unselected();
        return;
    }
    if (inputAllowed()) deliverToLayers(Phase::Cancelled, a.touch.get());
}

void InputDispatcher::touchCancelled(int id, const Vec2& p) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    if (it->second.touch->getLocation() != p) it->second.touch->moveTo(p);
    touchCancelled(id);
}

void InputDispatcher::backKey() {
    if (!inputAllowed()) return;
    Snapshot snapshot(*this);
    for (const auto& layer : snapshot.layers())
        if (layer->isKeypadEnabled() && layer->isRunning()) layer->onKeyBackClicked();
}

void InputDispatcher::reset() {
    // Swapped out first, so touches_ is already empty while unselected() runs. Layers get no
    // cancel call from here.
    std::map<int, Active> old;
    old.swap(touches_);
    for (auto& [id, a] : old)
        if (a.item && a.item->isSelected()) a.item->unselected();
}

}  // namespace eng
