#include "play/monkey.h"

#include <array>
#include <string>
#include <vector>

#include "play/game_view.h"

namespace play {

using Kind = Input::Kind;
using eng::Vec2;

Monkey::Monkey(uint64_t seed, double dt) : rng_(seed ^ 0x6d6f6e6b6579ULL), hands_(dt) {}

double Monkey::seconds(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(random(10001)) / 10000.0; }

Vec2 Monkey::anywhere() {
    // Now and then just off the screen's edge too: fingers slide off glass.
    const float x = static_cast<float>(random(1100)) - 38, y = static_cast<float>(random(844)) - 38;
    return {x, y};
}

Vec2 Monkey::aimed() {
    std::vector<Touchable> all = touchables(screenLayer());
    if (all.empty() || random(5) == 0) return anywhere();
    // Buttons weigh three times as much as other named nodes.
    std::vector<size_t> pool;
    for (size_t i = 0; i < all.size(); ++i) {
        for (int w = all[i].button ? 3 : 1; w > 0; --w) pool.push_back(i);
    }
    const eng::Rect& b = all[pool[random(static_cast<uint32_t>(pool.size()))]].box;
    return {b.getMinX() + b.size.width * static_cast<float>(random(1001)) / 1000.0f,
            b.getMinY() + b.size.height * static_cast<float>(random(1001)) / 1000.0f};
}

void Monkey::beforeFrame(double now, bool more) {
    hands_.deliver(now);
    if (hands_.busy() || !more) return;
    makeEvent();
    ++events_;

    // Mostly quick, sometimes a pause that lets a walk or a timeline run on.
    const uint32_t pause = random(100);
    hands_.wait(pause < 80 ? seconds(0, 0.3) : pause < 97 ? seconds(0.3, 2) : seconds(2, 8));
}

void Monkey::makeEvent() {
    const uint32_t roll = random(100);
    if (roll < 40) {
        hands_.tap(aimed());
    } else if (roll < 55) {
        std::vector<Vec2> path{aimed()};
        for (uint32_t legs = 1 + random(3); legs > 0; --legs) path.push_back(random(2) ? aimed() : anywhere());
        hands_.drag(path, seconds(0.05, 1.5), 1 + static_cast<int>(random(30)));
    } else if (roll < 63) {
        hands_.hold(aimed(), seconds(0.05, 4));
    } else if (roll < 71) {
        // Two to four fingers, landing and lifting in their own order, some taken away.
        const int fingers = 2 + static_cast<int>(random(3));
        const double t0 = hands_.freeAt();
        for (int f = 0; f < fingers; ++f) {
            const Vec2 p = aimed();
            const double down = t0 + seconds(0, 0.3), up = down + seconds(0.02, 1.5);
            hands_.at(down, {Kind::Down, f, p});
            for (uint32_t m = random(4); m > 0; --m) hands_.at(seconds(down, up), {Kind::Move, f, aimed()});
            hands_.at(up, random(6) == 0 ? Input{Kind::Cancel, f, p} : Input{Kind::Up, f, aimed()});
        }
    } else if (roll < 80) {
        hands_.back();
    } else if (roll < 84) {
        // Away and back, as a phone call or the home button does.
        const double t0 = hands_.freeAt();
        hands_.at(t0, Input{Kind::Background});
        hands_.at(t0 + seconds(0.02, 2), Input{Kind::Foreground});
    } else if (roll < 88) {
        static const std::array<std::array<int, 2>, 5> sizes = {
            {{1024, 768}, {1280, 800}, {800, 480}, {2048, 1536}, {1920, 1080}}};
        const auto& s = sizes[random(sizes.size())];
        Input in(Kind::Surface);
        in.width = s[0];
        in.height = s[1];
        hands_.add(in);
    } else if (roll < 96) {
        static const std::array<const char*, 4> calls = {"ScaleMyView", "isAdColonyAdAvailable",
                                                          "AdColonyVideoShown", "saveShareCallback"};
        static const std::array<const char*, 9> squeezes = {"0", "50", "100", "85", "-20", "250", "abc", "", "99999999999"};
        Input in(Kind::Host);
        in.call = calls[random(calls.size())];
        if (in.call == "ScaleMyView") in.arg = squeezes[random(squeezes.size())];
        hands_.add(in);
        if (in.call == "ScaleMyView") {
            // The host squeezes the view while its banner shows and gives the room back when it
            // goes (99: the whole height); a squeeze that stayed at 1 % would leave nothing to play.
            Input back(Kind::Host);
            back.call = "ScaleMyView";
            back.arg = "99";
            hands_.at(hands_.freeAt() + seconds(0.2, 6), back);
        }
    } else {
        hands_.wait(seconds(1, 6));
    }
}

}  // namespace play
