#include "engine/scene/action_manager.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/scene/node.h"

namespace eng {

ActionManager::~ActionManager() {
    for (Entry* e : order_) {
        for (Slot& s : e->slots)
            if (s.action) s.action->release();
        if (!e->retired && e->target) e->target->release();
        delete e;
    }
    for (Entry* e : spare_) delete e;
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        if (spare_.empty()) {
            e = new Entry;
        } else {
            e = spare_.back();
            spare_.pop_back();
        }
        e->target = target;
        e->oldest = nextSerial_;  // the serial of the slot added below
        e->paused = paused;
        e->retired = false;
        e->live = 0;
        target->retain();
        order_.push_back(e);
        byTarget_[target] = e;
    }
    action->retain();
    e->slots.push_back({action, nextSerial_++, true});
    maybeFresh_ = true;
    ++e->live;
    if (inPass_ && !e->paused) ++freshDuringPass_;
    action->startWithTarget(target);
}

// The slot is emptied before stop() runs: stop() may run game code that touches this target.
void ActionManager::clearSlot(Entry& e, size_t index) {
    Action* a = e.slots[index].action;
    if (!a) return;
    e.slots[index].action = nullptr;
    --e.live;
    needsCompact_ = true;
    a->stop();
    a->release();
    if (e.live == 0 && !e.retired) retire(e);
}

// While a pass runs, the target stays retained until the pass has finished with it.
void ActionManager::retire(Entry& e) {
    e.retired = true;
    needsCompact_ = true;
    byTarget_.erase(e.target);
    if (!inPass_) {
        Node* t = e.target;
        e.target = nullptr;
        t->release();
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* e = find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i].action == action) {
            clearSlot(*e, i);
            return;
        }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size() && !e->retired; ++i) clearSlot(*e, i);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->slots.size(); ++i)
        if (e->slots[i].action && e->slots[i].action->getTag() == tag) {
            clearSlot(*e, i);
            return;
        }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Entry* e = find(target))
        for (const Slot& s : e->slots)
            if (s.action && s.action->getTag() == tag) return s.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    return e ? e->live : 0;
}

size_t ActionManager::totalRunningActions() const {
    size_t n = 0;
    for (const auto& kv : byTarget_) n += kv.second->live;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    Entry* e = find(target);
    if (!e || !e->paused) return;
    e->paused = false;
    maybeFresh_ = true;
    if (inPass_) ++freshDuringPass_;
}

void ActionManager::stepEntry(Entry& e, float dt, bool freshOnly) {
    // Index loops: a step may add actions to this target (the vector grows) or stop some.
    for (size_t j = 0; j < e.slots.size(); ++j) {
        if (e.paused || e.retired) return;
        Action* a = e.slots[j].action;
        if (!a) continue;
        bool fresh = e.slots[j].fresh;
        if (freshOnly && !fresh) continue;
        e.slots[j].fresh = false;
        a->retain();
        a->step(fresh ? 0.0f : dt);
        if (e.slots[j].action == a && a->isDone()) clearSlot(e, j);
        a->release();
    }
}

void ActionManager::update(float dt) { pass(dt, false); }

void ActionManager::settleFresh() {
    if (maybeFresh_ || inPass_) {
        pass(0, true);
        return;
    }
    // What the pass would do when no step is due: compact before and after.
    if (needsCompact_) compact();
    freshDuringPass_ = 0;
    if (needsCompact_) compact();
}

void ActionManager::pass(float dt, bool freshOnly) {
    // Actions removed between passes may have changed which target goes first.
    if (needsCompact_ && !inPass_) compact();
    const bool outermost = !inPass_;
    inPass_ = true;
    freshDuringPass_ = 0;
    // Targets that receive their first action during the pass are appended and reached here.
    for (size_t i = 0; i < order_.size(); ++i) {
        Entry* e = order_[i];
        if (!e->paused && !e->retired) stepEntry(*e, dt, freshOnly);
    }
    // Actions added to targets already passed still take their zero-length step this frame.
    while (freshDuringPass_ > 0) {
        freshDuringPass_ = 0;
        for (size_t i = 0; i < order_.size(); ++i) {
            Entry* e = order_[i];
            if (!e->paused && !e->retired) stepEntry(*e, 0, true);
        }
    }
    // A pass nested in a step (a scene run from an action) ends ours early: then steps may
    // remain due.
    if (outermost && inPass_) maybeFresh_ = false;
    inPass_ = false;
    if (needsCompact_) compact();
}

void ActionManager::compact() {
    needsCompact_ = false;
    std::vector<Node*> toRelease;
    // Slots stay in the order they were added, so a target's oldest running action is its
    // first slot. A target that lost its oldest action has a later one now and moves back;
    // the others keep their order (their oldest actions did not change, and targets that got
    // their first action in this pass come after them all). So the moved ones are taken out,
    // sorted among themselves and merged back: serials are unique, the order is total.
    moved_.clear();
    size_t w = 0;
    for (size_t r = 0; r < order_.size(); ++r) {
        Entry* e = order_[r];
        if (e->retired) {
            if (e->target) toRelease.push_back(e->target);
            e->target = nullptr;
            e->slots.clear();
            spare_.push_back(e);
            continue;
        }
        if (e->slots.size() != e->live)
            e->slots.erase(std::remove_if(e->slots.begin(), e->slots.end(),
                                          [](const Slot& s) { return s.action == nullptr; }),
                           e->slots.end());
        const uint64_t oldest = e->slots.front().serial;
        if (oldest != e->oldest) {
            e->oldest = oldest;
            moved_.push_back(e);
            continue;
        }
        order_[w++] = e;
    }
    if (!moved_.empty()) {
        auto earlier = [](const Entry* a, const Entry* b) { return a->oldest < b->oldest; };
        std::sort(moved_.begin(), moved_.end(), earlier);
        // Merge from the back into the room the moved entries left (no allocation).
        size_t i = w, j = moved_.size(), dst = w + moved_.size();
        order_.resize(dst);
        while (j > 0) {
            if (i > 0 && earlier(moved_[j - 1], order_[i - 1])) {
                order_[--dst] = order_[--i];
            } else {
                order_[--dst] = moved_[--j];
            }
        }
        w += moved_.size();
        moved_.clear();
    }
    order_.resize(w);
    // Last: a release may delete a node, whose destructor may call back into this manager.
    for (Node* n : toRelease) n->release();
}

}  // namespace eng
