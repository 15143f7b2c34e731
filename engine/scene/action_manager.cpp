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
        e->paused = paused;
        e->retired = false;
        e->live = 0;
        target->retain();
        order_.push_back(e);
        byTarget_[target] = e;
    }
    action->retain();
    e->slots.push_back({action, true});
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

void ActionManager::pass(float dt, bool freshOnly) {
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
    inPass_ = false;
    if (needsCompact_) compact();
}

void ActionManager::compact() {
    needsCompact_ = false;
    std::vector<Node*> toRelease;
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
        order_[w++] = e;
    }
    order_.resize(w);
    // Last: a release may delete a node, whose destructor may call back into this manager.
    for (Node* n : toRelease) n->release();
}

}  // namespace eng
