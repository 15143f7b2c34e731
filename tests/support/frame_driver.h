// Drives the director in virtual time, one 1/60 s frame at a time, and feeds it input the way
// the front ends do: the touch or key, then a frame. Shared by the in-process screen harnesses.
#pragma once

#include "engine/base/math.h"
#include "engine/input/input_dispatcher.h"
#include "engine/scene/director.h"

namespace testsupport {

constexpr float kFrameDt = 1.0f / 60;

class FrameDriver {
public:
    void frame() { eng::Director::getInstance()->mainLoop(kFrameDt); }
    // Frames until `seconds` of virtual time have passed (a hair early counts as there).
    void runFor(double seconds) {
        const double end = now() + seconds - 1e-9;
        while (now() < end) frame();
    }
    double now() const { return eng::Director::getInstance()->getTotalTime(); }

    eng::InputDispatcher* input() { return eng::Director::getInstance()->getInputDispatcher(); }
    // A touch that begins and ends one frame later at the same design point.
    void tap(eng::Vec2 p, int id = 1) {
        input()->touchBegan(id, p);
        frame();
        input()->touchEnded(id, p);
        frame();
    }
    // A touch moved from `from` to `to` in `moves` steps, a frame each.
    void drag(eng::Vec2 from, eng::Vec2 to, int moves = 20) {
        input()->touchBegan(1, from);
        frame();
        for (int i = 1; i <= moves; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(moves);
            input()->touchMoved(1, from + (to - from) * f);
            frame();
        }
        input()->touchEnded(1, to);
        frame();
    }
    void back() {
        input()->backKey();
        frame();
    }
};

}  // namespace testsupport
