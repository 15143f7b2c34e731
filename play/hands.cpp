/*
 * Turns gestures into single inputs, each with a due time, in a queue sorted by that time. The
 * gesture methods only queue; deliver, called with the frame's time, moves the clock and passes
 * what is due to the sink. It also notes which fingers are down, so that release can lift them.
 * The default sink, send, calls the game itself.
 */
#include "play/hands.h"

#include <algorithm>
#include <thread>

#include "app/application.h"
#include "app/host_bridge.h"
#include "engine/input/input_dispatcher.h"
#include "engine/scene/director.h"

namespace play {

void send(const Input& in) {
    eng::InputDispatcher* input = eng::Director::getInstance()->getInputDispatcher();
    using Kind = Input::Kind;
    switch (in.kind) {
        case Kind::Down: input->touchBegan(in.finger, in.point); break;
        case Kind::Move: input->touchMoved(in.finger, in.point); break;
        case Kind::Up: input->touchEnded(in.finger, in.point); break;
        case Kind::Cancel: input->touchCancelled(in.finger); break;
        case Kind::Back: input->backKey(); break;
        case Kind::Background: appEnterBackground(); break;
        case Kind::Foreground: appEnterForeground(); break;
        case Kind::Surface: rendererInit(in.width, in.height); break;
        case Kind::Host: {
            // As the host does: from a thread of its own, which the game does not control.
            std::thread host([call = in.call, arg = in.arg] {
                if (call == "ScaleMyView") NativeCallbacks::ScaleMyView(arg.c_str());
                else if (call == "isAdColonyAdAvailable") NativeCallbacks::isAdColonyAdAvailable();
                else if (call == "AdColonyVideoShown") NativeCallbacks::AdColonyVideoShown();
                else if (call == "saveShareCallback") NativeCallbacks::saveShareCallback();
            });
            // Joining keeps the script's order: the callback has returned before the next input
            // goes out. A name not listed above does nothing.
            host.join();
            break;
        }
    }
}

// After an idle spell the cursor lies in the past: with cursor 2.0 and now 5.0 a gesture starts at
// 5.0.
double Hands::start() const { return std::max(cursor_, now_); }

void Hands::push(double at, Input input) {
    // Inputs with equal times keep the order they were pushed in, so one tap's up stays ahead of
    // the next tap's down at the same moment.
    auto it = std::upper_bound(queue_.begin(), queue_.end(), at, [](double t, const Timed& e) { return t < e.at; });
    queue_.insert(it, Timed{at, std::move(input)});
    // An input placed earlier through at() must not pull the end of the queue back.
    cursor_ = std::max(cursor_, at);
}

void Hands::tap(eng::Vec2 p, int finger) {
    const double t = start();
    push(t, {Input::Kind::Down, finger, p});
    push(t + dt_, {Input::Kind::Up, finger, p});
}

void Hands::hold(eng::Vec2 p, double seconds, int finger) {
    const double t = start();
    push(t, {Input::Kind::Down, finger, p});
    push(t + std::max(seconds, dt_), {Input::Kind::Up, finger, p});
}

void Hands::drag(const std::vector<eng::Vec2>& path, double seconds, int steps, int finger) {
    if (path.empty()) return;
    const double t = start();
    push(t, {Input::Kind::Down, finger, path.front()});
    steps = std::max(1, steps);
    // With three points and 20 steps there are 2 legs: move 5 has s = 0.5, halfway along leg 0,
    // and move 15 has s = 1.5, halfway along leg 1. Move 20 has s = 2, so the leg is capped at 1
    // and f becomes 1, the last point. A single point counts as one leg that goes nowhere.
    const size_t legs = std::max<size_t>(1, path.size() - 1);
    for (int i = 1; i <= steps; ++i) {
        // Where along the path the i-th move lies: legs take equal shares of the moves.
        const double s = static_cast<double>(i) / steps * static_cast<double>(legs);
        const size_t leg = std::min(legs - 1, static_cast<size_t>(s));
        const float f = static_cast<float>(s - static_cast<double>(leg));
        const eng::Vec2 a = path[leg], b = path.size() > 1 ? path[leg + 1] : path[leg];
        push(t + seconds * i / steps, {Input::Kind::Move, finger, a + (b - a) * f});
    }
    push(t + std::max(seconds, dt_), {Input::Kind::Up, finger, path.back()});
}

void Hands::back() { push(start(), Input(Input::Kind::Back)); }

// Queues nothing; the cursor alone keeps busy() true until the time has passed.
void Hands::wait(double seconds) { cursor_ = start() + seconds; }

void Hands::add(Input input) { push(start(), std::move(input)); }


void Hands::deliver(double now) {
    now_ = now;
    // The small tolerance keeps rounding in the summed times from delaying an input by a frame.
    while (!queue_.empty() && queue_.front().at <= now + 1e-9) {
        // Taken off the queue before the sink runs, so a sink may queue more input.
        Input in = std::move(queue_.front().input);
        queue_.pop_front();
        if (in.kind == Input::Kind::Down) {
            down_.emplace_back(in.finger, in.point);
        } else if (in.kind == Input::Kind::Up || in.kind == Input::Kind::Cancel) {
            std::erase_if(down_, [&](const auto& d) { return d.first == in.finger; });
        }
        sink_(in);
    }
}

void Hands::release() {
    queue_.clear();
    cursor_ = now_;
    // Sent directly, at the point where the finger landed, since moves do not update down_. The
    // sink must not alter down_ during this loop.
    for (const auto& [finger, point] : down_) sink_({Input::Kind::Up, finger, point});
    down_.clear();
}

}  // namespace play
