// The action manager: steps every running action once a frame.
//
// Order within a frame: targets in the order in which they received their oldest running
// action, each target's actions in the order they were added; so same-frame steps of
// different sequences always run in one reproducible order. When a target's oldest action
// finishes or is stopped, the target takes the place its next-oldest action gives it (a
// node whose finished sequence started a new one goes after the nodes whose actions are
// older), from the next pass on. An action added during the frame's action pass still
// takes its zero-length first step in that frame (after the targets already passed). The
// manager retains each target while it has actions, and each action until it finishes or is
// stopped. Nothing is allocated per frame while the set of actions stays the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    // Starts the action on the target at once (startWithTarget); it advances while the
    // target is not paused.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t totalRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One frame's pass.
    void update(float dt);
    // Actions that started between frames (a scene entering at the frame's safe point, the
    // first scene at launch) take their zero-length first step now, so the next frame
    // advances them by its dt like everything else.
    void settleFresh();

private:
    struct Slot {
        Action* action = nullptr;  // null once removed
        uint64_t serial = 0;       // when it was added (one counter for every target)
        bool fresh = true;         // its zero-length first step is still due
    };
    struct Entry {
        Node* target = nullptr;    // retained while the entry is in byTarget_
        std::vector<Slot> slots;
        size_t live = 0;
        uint64_t oldest = 0;       // serial of the oldest running action, as of the last compaction
        bool paused = false;
        bool retired = false;      // no actions left; removed from order_ at the next compaction
    };
    Entry* find(const Node* target) const;
    void stepEntry(Entry& e, float dt, bool freshOnly);
    void pass(float dt, bool freshOnly);
    void clearSlot(Entry& e, size_t index);
    void retire(Entry& e);
    void compact();

    std::vector<Entry*> order_;  // stepping order
    std::unordered_map<const Node*, Entry*> byTarget_;
    std::vector<Entry*> spare_;  // recycled entries, so steady churn does not allocate
    std::vector<Entry*> moved_;  // compaction's scratch list, kept for its capacity
    uint64_t nextSerial_ = 1;
    bool inPass_ = false;
    bool needsCompact_ = false;
    size_t freshDuringPass_ = 0;
    // Whether an unpaused target may have an action whose zero-length first step is still
    // due. A whole pass leaves none (paused targets aside; resuming one raises the flag), so
    // the settling between frames usually has nothing to step and skips its walk.
    bool maybeFresh_ = false;
};

}  // namespace eng
