// The robot child through the real executable: a round of every activity to its popup, the
// thirty routes over half an hour with the spots the house itself gives, its mistakes, the
// chooser and the sound switches used once, and the same run for the same seed.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "hub/routes.h"
#include "run_game.h"

namespace {

using headless_test::RunResult;
using headless_test::runHeadless;
using headless_test::TraceLine;

// Each activity's completion key, and the spot of the house it puts the panda on.
struct ActivityRow {
    const char* scene;
    const char* key;
    int spot;
};
const ActivityRow kActivities[] = {
    {"TableView", "FromTableView", 1},   {"GoodView", "FromFoodView", 4},  {"DrinkView", "FromDrinkView", 5},
    {"BathroomView", "FromBathView", 2}, {"StairView", "FromStairView", 1}, {"OutDoorView", "FromOutDoorView", 3},
};
// The robot's names of the targets, in the house's order.
const std::map<std::string, walk::Target> kTargets = {
    {"puddle", walk::Target::Puddle},   {"bottle", walk::Target::Bottle},         {"glassFront", walk::Target::Glass},
    {"tableSprite", walk::Target::Table}, {"stairDoor", walk::Target::StairsDoor}, {"frontDoor", walk::Target::FrontDoor},
};

bool isActivity(const std::string& scene) {
    for (const ActivityRow& a : kActivities)
        if (scene == a.scene) return true;
    return false;
}

struct Route {
    int number, spot;
    std::string target;
    std::string scene;  // the activity that opened before the line
    int expectedSpot;   // what the house's completion keys say
};

// Reads the robot's route lines and checks each against the game's own trace: the house that
// the route started from consumed the key of the activity finished before it (or none: spot 1).
std::vector<Route> routesOf(const RunResult& r) {
    static const std::regex line(R"(autoplay: route (\d+) from spot (\d) to (\w+) \(\d+ of 30\))");
    std::vector<Route> out;
    int spot = 1;
    std::string scene;
    for (size_t i = 0; i < r.trace.size(); ++i) {
        const TraceLine& l = r.trace[i];
        if (l.ev == "scene") {
            scene = l.str("name");
            if (scene == "RoomView") {
                // The hub's set-up clears the key it consumed, just before its scene line.
                spot = 1;
                for (size_t j = i; j-- > 0 && r.trace[j].ev != "scene";) {
                    if (r.trace[j].ev != "setting" || r.trace[j]["value"].IsBool() == false ||
                        r.trace[j]["value"].GetBool())
                        continue;
                    for (const ActivityRow& a : kActivities)
                        if (r.trace[j].str("key") == a.key) spot = a.spot;
                }
            }
        }
        std::smatch m;
        const std::string text = l.ev == "log" ? l.str("text") : std::string();
        if (std::regex_match(text, m, line)) out.push_back({std::stoi(m[1]), std::stoi(m[2]), m[3], scene, spot});
    }
    return out;
}

void expectRoutesAgreeWithTheHouse(const std::vector<Route>& routes) {
    for (const Route& route : routes) {
        SCOPED_TRACE("route " + std::to_string(route.number) + " to " + route.target);
        EXPECT_EQ(route.spot, route.expectedSpot);
        ASSERT_TRUE(kTargets.count(route.target));
        EXPECT_EQ(route.number, walk::routeFor(kTargets.at(route.target), route.spot));
        // The line is written once the route's activity runs: the activity the target opens.
        const walk::Route* data = walk::findRoute(route.number);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->fromSpot, route.spot);
        const int index = walk::activityOf(kTargets.at(route.target));
        static const char* const kByIndex[] = {"", "StairView", "OutDoorView", "GoodView", "TableView", "DrinkView", "BathroomView"};
        EXPECT_EQ(route.scene, kByIndex[index]);
    }
}

// Completion keys written true, in order.
std::vector<std::string> completions(const RunResult& r) {
    std::vector<std::string> keys;
    for (const TraceLine& l : r.trace)
        if (l.ev == "setting" && l["value"].IsBool() && l["value"].GetBool() && l.str("key").rfind("From", 0) == 0)
            keys.push_back(l.str("key"));
    return keys;
}

TEST(RobotChild, PlaysOneRoundOfEveryActivityToItsPopupAndEnds) {
    const RunResult r = runHeadless("", {"--fresh", "--autoplay", "--seed", "7"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.badLines.empty());
    EXPECT_EQ(r.count("assert"), 0);
    // Title, house, then the six targets: each activity (the door with its chain) finished once.
    const int title = r.find("scene", 0, "name", "MainScreen");
    ASSERT_GE(title, 0);
    EXPECT_GT(r.find("scene", static_cast<size_t>(title), "name", "RoomView"), title);
    const std::vector<std::string> keys = completions(r);
    const std::multiset<std::string> done(keys.begin(), keys.end());
    for (const ActivityRow& a : kActivities) {
        EXPECT_EQ(done.count(a.key), 1u) << a.key;
        EXPECT_EQ(r.count("log", "text", std::string("autoplay: popup of ") + a.scene), 1) << a.scene;
    }
    // The chain is the door's second stage: its key comes after the friend was let in and the
    // chain had come up two seconds later.
    const int friendIn = r.find("sound", 0, "file", "HEY I AM POM POM.mp3");
    int doorKey = -1;
    for (size_t i = 0; i < r.trace.size(); ++i)
        if (r.trace[i].ev == "setting" && r.trace[i].str("key") == "FromOutDoorView" && r.trace[i]["value"].GetBool())
            doorKey = static_cast<int>(i);
    ASSERT_GE(friendIn, 0);
    ASSERT_GT(doorKey, friendIn);
    EXPECT_GT(r.trace[doorKey].t - r.trace[friendIn].t, 2.0);
    // The round ends back in the house, and the run with it.
    const int round = r.find("log", 0, "text", "autoplay: round 1 done");
    ASSERT_GE(round, 0);
    EXPECT_EQ(static_cast<size_t>(round), r.trace.size() - 1);
    int lastScene = -1;
    for (size_t i = 0; i < r.trace.size(); ++i)
        if (r.trace[i].ev == "scene") lastScene = static_cast<int>(i);
    EXPECT_EQ(r.trace[lastScene].str("name"), "RoomView");
    const std::vector<Route> routes = routesOf(r);
    EXPECT_EQ(routes.size(), 6u);
    expectRoutesAgreeWithTheHouse(routes);
}

TEST(RobotChild, OverHalfAnHourTakesAllThirtyRoutesAndMakesItsMistakes) {
    const RunResult r = runHeadless("", {"--fresh", "--autoplay", "--seed", "5", "--until", "1800"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.badLines.empty());
    EXPECT_EQ(r.count("assert"), 0);
    const std::vector<Route> routes = routesOf(r);
    expectRoutesAgreeWithTheHouse(routes);
    std::set<std::pair<int, std::string>> taken;
    for (const Route& route : routes) taken.insert({route.spot, route.target});
    EXPECT_EQ(taken.size(), 30u);
    std::set<int> numbers;
    for (const Route& route : routes) numbers.insert(route.number);
    EXPECT_EQ(numbers.size(), 30u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 30);

    // Mistakes, as the game shows them: the stranger let in and shut out again; a drink
    // blown on twice (let go too early once).
    int strangerShut = 0, drinkRetries = 0;
    std::string scene;
    int blows = 0;
    for (const TraceLine& l : r.trace) {
        if (l.ev == "scene") {
            if (scene == "DrinkView" && blows >= 2) ++drinkRetries;
            scene = l.str("name");
            blows = 0;
        }
        if (l.ev != "sound") continue;
        if (scene == "OutDoorView" && l.str("file") == "Door close.mp3") ++strangerShut;
        if (scene == "DrinkView" && l.str("file") == "Air Blow.mp3") ++blows;
    }
    EXPECT_GE(strangerShut, 1);
    EXPECT_GE(drinkRetries, 1);

    // The sound switches once each, off and on again, in an activity's panel; the language once.
    int effectsOff = 0, musicOff = 0;
    scene.clear();
    for (size_t i = 0; i < r.trace.size(); ++i) {
        const TraceLine& l = r.trace[i];
        if (l.ev == "scene") scene = l.str("name");
        if (l.t < 1) continue;  // the launch starts the music silently
        const bool off = (l.ev == "fx_volume" || l.ev == "music_volume") && l.num("v") == 0;
        if (!off) continue;
        EXPECT_TRUE(isActivity(scene)) << l.raw;
        (l.ev == "fx_volume" ? effectsOff : musicOff)++;
        const int on = r.find(l.ev, i + 1);
        ASSERT_GT(on, 0);
        EXPECT_GT(r.trace[on].num("v"), 0);
    }
    EXPECT_EQ(effectsOff, 1);
    EXPECT_EQ(musicOff, 1);
    EXPECT_EQ(r.count("setting", "key", "MyMultiLanguageID"), 1);
}

TEST(RobotChild, TheSameSeedPlaysTheSameGame) {
    const std::vector<std::string> args = {"--fresh", "--autoplay", "--until", "240"};
    auto withSeed = [&](const char* seed) {
        std::vector<std::string> a = args;
        a.push_back("--seed");
        a.push_back(seed);
        return runHeadless("", a);
    };
    const RunResult a = withSeed("11"), b = withSeed("11"), c = withSeed("12");
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_GT(a.trace.size(), 100u);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

}  // namespace
