// Routes touches and the back key into the running scene.
//
// Touches (design points, front-most first):
//  - A touch that begins on an enabled, visible item of an enabled menu (the menu and its
//    ancestors visible) is claimed by the front-most such menu and swallowed: no layer sees
//    it. The item shows its selected image while the finger is on it and is called back when
//    the touch ends inside it, provided item and menu are still enabled and visible.
//  - Every other touch goes to every layer of the running scene whose touch is on (began,
//    moved, ended), front-most first. A layer whose touch is switched off gets nothing more,
//    at once, even in the middle of a gesture.
//  - While a transition runs, touches and the back key are off: touches begun then are
//    ignored, and touches that end then are forgotten without a call-back.
// The back key goes to every layer of the running scene whose back key is on.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"

namespace eng {

class Layer;
class Menu;
class MenuItem;
class Node;
class Scene;
class Touch;

class InputDispatcher {
public:
    InputDispatcher();
    ~InputDispatcher();
    InputDispatcher(const InputDispatcher&) = delete;
    InputDispatcher& operator=(const InputDispatcher&) = delete;

    void touchBegan(int id, const Vec2& designPoint);
    void touchMoved(int id, const Vec2& designPoint);
    void touchEnded(int id, const Vec2& designPoint);
    void touchCancelled(int id);
    // The system took the finger away at `designPoint` (the touch's last location).
    void touchCancelled(int id, const Vec2& designPoint);
    void backKey();

    // Forgets every touch in progress (scene changes; the game going to the background).
    void reset();
    size_t activeTouches() const { return touches_.size(); }

private:
    struct Active {
        RefPtr<Touch> touch;
        RefPtr<Menu> menu;      // set when a menu claimed the touch
        RefPtr<MenuItem> item;
    };
    enum class Phase { Began, Moved, Ended, Cancelled };
    // The layers of the running scene front-most first, retained for as long as it lives:
    // what one event is delivered to, whatever its handlers add or remove meanwhile. Its
    // lists are recycled, so an event allocates nothing.
    class Snapshot {
    public:
        explicit Snapshot(InputDispatcher& d);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        const std::vector<RefPtr<Layer>>& layers() const { return lists_.layers; }
        // A one-touch list for the handlers.
        const std::vector<Touch*>& touches(Touch* t);

    private:
        friend class InputDispatcher;
        struct Lists {
            std::vector<RefPtr<Layer>> layers;
            std::vector<Touch*> touches;
        };
        InputDispatcher& d_;
        Lists lists_;
    };
    bool inputAllowed() const;
    Scene* scene() const;
    void deliverToLayers(Phase phase, Touch* touch);
    // The walk of the running scene for layers, kept while no node anywhere changed its
    // children or z-order (Node::structureVersion) and the scene is the same.
    const std::vector<Layer*>& currentLayers();

    std::map<int, Active> touches_;
    std::vector<Snapshot::Lists> spare_;
    std::vector<Layer*> walk_;
    const Scene* walkScene_ = nullptr;
    uint64_t walkVersion_ = 0;
    bool walkValid_ = false;
};

}  // namespace eng
