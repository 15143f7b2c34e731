// The hub through the game's headless runner with the project's asset pack: every route from
// its spot opens its activity at its time, and the room a completion key leaves behind.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/file_utils.h"
#include "hub/routes.h"
#include "tests/hub/route_index.h"
#include "skeleton/animation.h"
#include "skeleton/skeleton_animation.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDt = 1.0 / 60;

struct Event {
    double t;
    std::string ev;
    std::string text;  // scene: name; sound: file; setting: key
    std::string transition;
    double duration = 0;
};

struct GameRun {
    int exitCode = -1;
    std::vector<Event> events;
    std::string dump;  // the last dump written, if any
};

// Runs `wardlebee --headless` on a script; the trace comes back parsed.
GameRun runGame(const std::string& name, const std::vector<std::string>& settings, const std::string& script,
            double until) {
    const fs::path dir = fs::temp_directory_path() / ("wardlebee_hub_" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // "DUMP" in the script names the run's dump file.
    std::string text = script;
    for (size_t at; (at = text.find("DUMP")) != std::string::npos;) text.replace(at, 4, (dir / "dump.json").string());
    std::ofstream(dir / "script.txt") << text;
    std::string cmd = std::string("'") + WARDLEBEE_BIN + "' --headless --assets '" + WARDLEBEE_ASSETS +
                      "' --data '" + (dir / "data").string() + "' --fresh --seed 1 --scene RoomView";
    for (const auto& s : settings) cmd += " --set " + s;
    cmd += " --script '" + (dir / "script.txt").string() + "' --trace '" + (dir / "trace.jsonl").string() +
           "' --until " + std::to_string(until) + " > '" + (dir / "out.txt").string() + "' 2>&1";
    GameRun run;
    run.exitCode = std::system(cmd.c_str());
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
        rapidjson::Document d;
        if (d.Parse(line.c_str()).HasParseError() || !d.IsObject()) continue;
        Event e;
        e.t = d["t"].GetDouble();
        e.ev = d["ev"].GetString();
        for (const char* key : {"name", "file", "key"})
            if (d.HasMember(key) && d[key].IsString()) e.text = d[key].GetString();
        if (d.HasMember("transition")) e.transition = d["transition"].GetString();
        if (d.HasMember("duration")) e.duration = d["duration"].GetDouble();
        run.events.push_back(std::move(e));
    }
    std::ifstream dumpFile(dir / "dump.json");
    std::stringstream ss;
    ss << dumpFile.rdbuf();
    run.dump = ss.str();
    return run;
}

// The pack's animation lengths, read from its skeleton files as the game reads them.
float packLength(std::string_view animation) {
    static const auto views = [] {
        eng::FileUtils::getInstance()->setAssetRoot(WARDLEBEE_ASSETS);
        std::string err;
        return std::vector<std::shared_ptr<const skel::SkeletonData>>{
            skel::SkeletonAnimation::readFiles("Panda_Front.json", "Panda_Front.atlas", 1, &err),
            skel::SkeletonAnimation::readFiles("Panda_Side.json", "Panda_Side.atlas", 1, &err)};
    }();
    const auto& data = views[routeindex::lengthReadOnSideView(animation) ? 1 : 0];
    const skel::Animation* a = data ? data->findAnimation(animation) : nullptr;
    return a ? a->getDuration() : 0.0f;
}

const char* spotKey(int spot) {
    static const char* keys[] = {nullptr, nullptr, "FromBathView", "FromOutDoorView", "FromFoodView", "FromDrinkView"};
    return keys[spot];
}

// A point of each target's hit area in the room (the pack's picture sizes).
struct TapPoint { walk::Target target; float x, y; };
const TapPoint kTapPoints[] = {
    {walk::Target::Puddle, 1375, 220}, {walk::Target::Bottle, 256, 60},
    {walk::Target::Glass, 502, 330},   {walk::Target::Table, 650, 450},
    {walk::Target::StairsDoor, 191, 560}, {walk::Target::FrontDoor, 30, 300},
};

const char* activityClass(int index) {
    static const char* names[] = {"", "StairView", "OutDoorView", "GoodView", "TableView", "DrinkView", "BathroomView"};
    return names[index];
}

}  // namespace

// The first hub of a process pans until 4.3 s and the returning scenes are over by then, so
// every tap comes at 5 s with the room at x 0; the puddle needs the room dragged to the
// bathroom first (the drag lifts over bare floor).
TEST(HubHeadless, EveryRouteOpensItsActivityThroughAFadeAtItsTime) {
    ASSERT_GT(packLength("Hand_Burn"), 0.0f) << "no asset pack at " << WARDLEBEE_ASSETS;
    std::vector<std::future<GameRun>> runs;
    for (const walk::Route& r : walk::allRoutes()) {
        std::vector<std::string> settings;
        if (const char* key = spotKey(r.fromSpot)) settings.push_back(std::string(key) + "=true");
        const double open = routeindex::opensAfter(routeindex::row(r.number), packLength);
        std::string script;
        for (const auto& p : kTapPoints) {
            if (p.target != r.target) continue;
            if (p.target == walk::Target::Puddle)
                script = "at 4.5 drag 900 200 300 200 0.5\nat 5 tap " + std::to_string(p.x - 600) + " 220\n";
            else
                script = "at 5 tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
        }
        runs.push_back(std::async(std::launch::async, runGame, "route" + std::to_string(r.number), settings,
                                  script, 5 + open + 1.5));
    }
    for (const walk::Route& r : walk::allRoutes()) {
        SCOPED_TRACE("route " + std::to_string(r.number));
        GameRun run = runs[static_cast<size_t>(r.number - 1)].get();
        EXPECT_EQ(run.exitCode, 0);
        // The target's tap sound marks the frame in which the route starts.
        double tapped = -1;
        std::vector<Event> scenes;
        for (const Event& e : run.events) {
            if (e.ev == "sound" && e.text == "Other button.mp3" && e.t >= 5 && tapped < 0) tapped = e.t;
            if (e.ev == "scene") scenes.push_back(e);
        }
        ASSERT_GE(tapped, 5.0);
        ASSERT_EQ(scenes.size(), 2u);
        EXPECT_EQ(scenes[0].text, "RoomView");
        EXPECT_EQ(scenes[1].text, activityClass(walk::activityOf(r.target)));
        EXPECT_EQ(scenes[1].transition, "fade");
        EXPECT_DOUBLE_EQ(scenes[1].duration, 1.0);
        const double open = routeindex::opensAfter(routeindex::row(r.number), packLength);
        // The route starts in the frame after the touch ends and opens in the first frame that
        // reaches its time; the trace rounds to milliseconds.
        EXPECT_GE(scenes[1].t - tapped, open - 0.001);
        EXPECT_LE(scenes[1].t - tapped, open + 2 * kDt + 0.001);
    }
}

// Finds the node of that name in a scene-graph dump.
const rapidjson::Value* findNode(const rapidjson::Value& node, const char* name) {
    if (node.HasMember("name") && node["name"].IsString() && std::string(node["name"].GetString()) == name)
        return &node;
    if (node.HasMember("children"))
        for (const auto& c : node["children"].GetArray())
            if (const rapidjson::Value* found = findNode(c, name)) return found;
    return nullptr;
}

TEST(HubHeadless, TheBathroomsKeyIsClearedAndFlushedWithThePandaInTheBathroom) {
    GameRun run = runGame("bath", {"FromBathView=true"}, "at 0.5 dump DUMP\n", 1);
    EXPECT_EQ(run.exitCode, 0);
    bool cleared = false, flushedAfter = false;
    for (const Event& e : run.events) {
        if (e.ev == "setting" && e.text == "FromBathView") cleared = true;
        else if (cleared && e.ev == "flush") flushedAfter = true;
    }
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(flushedAfter);
    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(run.dump.c_str()).HasParseError()) << run.dump.substr(0, 200);
    for (const char* view : {"frontPanda", "sidePanda", "backPanda"}) {
        const rapidjson::Value* v = findNode(d, view);
        ASSERT_NE(v, nullptr) << view;
        EXPECT_EQ((*v)["pos"][0].GetDouble(), 1350) << view;
        EXPECT_EQ((*v)["pos"][1].GetDouble(), 200) << view;
    }
    const rapidjson::Value* puddle = findNode(d, "puddle");
    ASSERT_NE(puddle, nullptr);
    EXPECT_FALSE((*puddle)["visible"].GetBool());
}
