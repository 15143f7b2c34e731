// The player's hands: gestures queued on a clock of virtual seconds and handed to the game as
// the script's commands would be (the same touches, back key, life-cycle and host calls).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace play {

struct Input {
    enum class Kind { Down, Move, Up, Cancel, Back, Background, Foreground, Surface, Host };
    Input() = default;
    explicit Input(Kind k) : kind(k) {}
    Input(Kind k, int f, eng::Vec2 p) : kind(k), finger(f), point(p) {}
    Kind kind = Kind::Down;
    int finger = 0;
    eng::Vec2 point;
    int width = 0, height = 0;  // Surface
    std::string call, arg;      // Host: the native callback's name and its argument
};

// Gives one input to the game now.
void send(const Input& input);

class Hands {
public:
    using Sink = std::function<void(const Input&)>;
    // `dt`: the frame length, so that a tap lifts one frame after it landed. `sink` takes each
    // input as it falls due (the game, unless a test listens instead).
    explicit Hands(double dt, Sink sink = send) : dt_(dt), sink_(std::move(sink)) {}

    // Gestures start where the previous one ended (or now, when the hands are free).
    void tap(eng::Vec2 p, int finger = 0);
    // Down, held for `seconds`, up at the same point.
    void hold(eng::Vec2 p, double seconds, int finger = 0);
    // Down at the first point, `steps` moves spread over the legs of the path in `seconds`,
    // up at the last point.
    void drag(const std::vector<eng::Vec2>& path, double seconds, int steps = 20, int finger = 0);
    void back();
    void wait(double seconds);
    // Any input, at the end of the queue.
    void add(Input input);
    // When the hands are free again: the end of the queue, or now.
    double freeAt() const { return start(); }
    // An input at that moment, among the queued ones (several fingers at once).
    void at(double time, Input input) { push(time, std::move(input)); }

    // Whether anything is still to be sent.
    bool busy() const { return !queue_.empty() || cursor_ > now_ + 1e-9; }
    // Sends everything that is due at `now` (the start of a frame), in order.
    void deliver(double now);
    double now() const { return now_; }
    double dt() const { return dt_; }
    // Lets go: the fingers that are down are lifted now, and nothing queued is sent.
    void release();

private:
    struct Timed {
        double at;
        Input input;
    };
    double start() const;
    void push(double at, Input input);

    double dt_;
    Sink sink_;
    double now_ = 0;
    double cursor_ = 0;  // when the last queued gesture ends
    std::deque<Timed> queue_;
    std::vector<std::pair<int, eng::Vec2>> down_;  // fingers sent down and not lifted yet
};

}  // namespace play
