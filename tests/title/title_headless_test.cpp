// The title screen and the language chooser as a child meets them: the real executable, a
// script, the trace and the scene dump. Frames of 1/64 s keep every time exact in binary, so
// an event due at T shows at the first frame boundary at or after T (onGrid).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <sstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/headless/run_game.h"

using headless_test::RunResult;
using headless_test::TraceLine;

namespace {

const std::vector<std::string> kTitleRun = {"--scene", "MainScreen", "--dt", "0.015625", "--fresh"};

double onGrid(double t) { return std::ceil(t * 64 - 1e-9) / 64; }

void expectAt(const TraceLine& line, double due) { EXPECT_NEAR(line.t, onGrid(due), 6e-4) << line.raw; }

RunResult runTitle(const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = kTitleRun;
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult r = headless_test::runHeadless(script, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.badLines.empty());
    return r;
}

// The lines of one kind (and, if given, a string field's value), in trace order.
std::vector<const TraceLine*> all(const RunResult& r, const std::string& ev, const char* key = nullptr,
                                  const std::string& value = {}) {
    std::vector<const TraceLine*> out;
    for (const TraceLine& l : r.trace)
        if (l.ev == ev && (!key || l.str(key) == value)) out.push_back(&l);
    return out;
}

std::vector<std::string> hostCalls(const RunResult& r, double from, double to) {
    std::vector<std::string> out;
    for (const TraceLine& l : r.trace)
        if (l.ev == "host" && l.t >= from - 1e-9 && l.t <= to + 1e-9) out.push_back(l.str("call"));
    return out;
}

// The node of that name in a dump (depth first), or null.
const rapidjson::Value* findNode(const rapidjson::Value& n, const std::string& name) {
    if (n.HasMember("name") && name == n["name"].GetString()) return &n;
    for (const auto& c : n["children"].GetArray())
        if (const rapidjson::Value* hit = findNode(c, name)) return hit;
    return nullptr;
}

// The dumps of a run, in order.
std::vector<const rapidjson::Value*> dumps(const RunResult& r) {
    std::vector<const rapidjson::Value*> out;
    for (const TraceLine& l : r.trace)
        if (l.ev == "dump") out.push_back(&l["scene"]);
    return out;
}

const rapidjson::Value& node(const rapidjson::Value* dump, const std::string& name) {
    static const rapidjson::Value none(rapidjson::kObjectType);
    const rapidjson::Value* n = dump ? findNode(*dump, name) : nullptr;
    EXPECT_NE(n, nullptr) << name;
    return n ? *n : none;
}

std::string texture(const rapidjson::Value& n) {
    return n.HasMember("texture") && n["texture"].IsString() ? n["texture"].GetString() : "";
}

// Where to touch a node: the middle of its box in a dump of the settled title (and of the
// open chooser), so no test restates the layout. Worked out once per process.
const std::map<std::string, std::string>& tapPoints() {
    static const std::map<std::string, std::string> points = [] {
        std::map<std::string, std::string> out;
        auto collect = [&out](const rapidjson::Value& n, auto& self) -> void {
            const auto& b = n["box"];
            out[n["name"].GetString()] = std::to_string((b[0].GetDouble() + b[2].GetDouble()) / 2) + " " +
                                         std::to_string((b[1].GetDouble() + b[3].GetDouble()) / 2);
            for (const auto& c : n["children"].GetArray()) self(c, self);
        };
        RunResult settled = headless_test::runHeadless("at 5 dump\nat 5.1 quit\n", kTitleRun);
        const rapidjson::Value* title = dumps(settled).empty() ? nullptr : dumps(settled)[0];
        if (!title) return out;
        collect(*title, collect);
        RunResult open = headless_test::runHeadless("at 5 tap " + out["languageButton"] + "\nat 5.5 dump\nat 5.6 quit\n",
                                                    kTitleRun);
        if (!dumps(open).empty()) collect(*findNode(*dumps(open)[0], "languageSelection"), collect);
        // A spot of the backdrop that no button covers: just inside its left edge.
        const rapidjson::Value* backdrop = dumps(open).empty() ? nullptr : findNode(*dumps(open)[0], "backdrop");
        if (backdrop) out["backdropOnly"] = std::to_string((*backdrop)["box"][0].GetDouble() + 30) + " 384";
        return out;
    }();
    return points;
}

// "{name}" in a script becomes the middle of that node; the lines are put in time order
// (stable), as the runner wants them.
std::string script(std::string text) {
    for (size_t open; (open = text.find('{')) != std::string::npos;) {
        const size_t close = text.find('}', open);
        const std::string name = text.substr(open + 1, close - open - 1);
        auto it = tapPoints().find(name);
        EXPECT_NE(it, tapPoints().end()) << name;
        text.replace(open, close - open + 1, it == tapPoints().end() ? "0 0" : it->second);
    }
    std::vector<std::pair<double, std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.emplace_back(std::stod(line.substr(3)), line);
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [t, line] : lines) out += line + "\n";
    return out;
}

// ---- the timeline ---------------------------------------------------------------------------

TEST(TitleTimeline, MusicVoiceBackKeyAndTouchComeAtTheirTimes) {
    RunResult r = runTitle(script("at 2.98 back\nat 3.0 back\n"
                                  "at 4.35 tap {musicButton}\nat 4.38 tap {musicButton}\nat 6 quit\n"));
    const int scene = r.find("scene", 0, "name", "MainScreen");
    ASSERT_GE(scene, 0);
    EXPECT_EQ(r.trace[scene].str("transition"), "none");

    // The music comes back at 0.5 s, once.
    const auto music = all(r, "music_volume");
    ASSERT_GE(music.size(), 2u);
    EXPECT_EQ(music[1]->num("v"), 0.7);
    expectAt(*music[1], 0.5);
    // The title voice: 2.3 s, lasting 2.29 s.
    const auto voice = all(r, "sound", "file", "wardlebee.mp3");
    ASSERT_EQ(voice.size(), 1u);
    expectAt(*voice[0], 2.3);
    EXPECT_FALSE((*voice[0]->json)["loop"].GetBool());
    bool stopped = false;
    for (const TraceLine* s : all(r, "sound_stop")) {
        if (s->num("id") != voice[0]->num("id")) continue;
        stopped = true;
        expectAt(*s, 2.3 + 2.29);
    }
    EXPECT_TRUE(stopped);
    // The back key counts from 3.0 s: only the second press reaches the host.
    const auto backs = all(r, "host", "call", "getInstance");
    ASSERT_EQ(backs.size(), 1u);
    expectAt(*backs[0], 3.0);
    // Touches count from 4.36 s: the first tap does nothing, the second switches the music off.
    const auto clicks = all(r, "sound", "file", "Other button.mp3");
    ASSERT_EQ(clicks.size(), 1u);
    expectAt(*clicks[0], 4.38);
    EXPECT_EQ(music.back()->num("v"), 0);
    EXPECT_GT(music.back()->t, 4.37);
}

TEST(TitleTimeline, TheHostsPopupComesAtOnceFirstAnd2500msAfterTheHub) {
    // The first title of the process asks at set-up, in this order, and not again.
    RunResult first = runTitle("at 4 quit\n");
    const int scene = first.find("scene", 0, "name", "MainScreen");
    ASSERT_GE(scene, 0);
    EXPECT_EQ(hostCalls(first, 0, 0), (std::vector<std::string>{"setTrackerWithTrackingId", "call_multilang", "showMore", "mainScreenTrue",
                                                                "sendScreen"}));
    EXPECT_EQ(hostCalls(first, 0.01, 4).size(), 0u);
    EXPECT_EQ(first.trace[first.find("host", 0, "call", "sendScreen")].args(),
              std::vector<std::string>{"Wardlebee_MainScreen"});

    // Back from the hub: nothing at set-up, the popup and the button 2.5 s later.
    RunResult fromHub = headless_test::runHeadless("at 3.1 back\nat 7 quit\n",
                                                   {"--scene", "RoomView", "--dt", "0.015625", "--fresh"});
    const int title = fromHub.find("scene", 0, "name", "MainScreen");
    ASSERT_GE(title, 0);
    const double built = fromHub.trace[title].t;
    EXPECT_EQ(hostCalls(fromHub, built, built), (std::vector<std::string>{"sendScreen"}));
    EXPECT_TRUE(hostCalls(fromHub, built + 0.01, built + 2.49).empty());
    EXPECT_EQ(hostCalls(fromHub, built + 2.49, 7), (std::vector<std::string>{"mainScreenTrue", "showMore"}));
    const auto popup = all(fromHub, "host", "call", "mainScreenTrue");
    ASSERT_FALSE(popup.empty());
    EXPECT_NEAR(popup.back()->t, built + 2.5, 0.016);
}

// ---- the layout -----------------------------------------------------------------------------

// Every node at set-up, in the order added: picture, place, scale, z-order.
TEST(TitleLayout, EveryNodeStartsWhereTheLayoutPutsIt) {
    RunResult r = runTitle("at 0 dump\nat 0.1 quit\n", {"--lang", "de"});
    const auto d = dumps(r);
    ASSERT_FALSE(d.empty());
    const rapidjson::Value& screen = node(d[0], "MainScreen");
    const float bx = 0.74f, by = 1.26f;
    struct Row {
        const char* name;
        const char* texture;  // "": not a sprite
        float x, y, sx, sy;
        int z;
    };
    const Row rows[] = {
        {"farBackground", "Main_bg1.png", 512, 384, 1, 1, 0},
        {"ship", "Main_ship.png", 682, 440, 1, 1, 0},
        {"duck", "Main_duck.png", 518, 437, 1, 1, 0},
        {"background", "Main_bg.png", 512, 384, 1, 1, 0},
        {"rightOpenShutter", "Window_open_right.png", 1049, 316, 1, 1, 0},
        {"leaves[0]", "Main_Leaf_1.png", 190, 76, 1, 1, 0},
        {"leaves[1]", "Main_Leaf_2.png", 292, 58, 1, 1, 0},
        {"leaves[2]", "Main_Leaf_3.png", 576, 77, 1, 1, 0},
        {"leaves[3]", "Main_Leaf_4.png", 719, 52, 1, 1, 0},
        {"rightWater", "Main_water2.png", 701, 162, 1, 1, 0},
        {"leftWater", "Main_water1.png", 459, 159, 1, 1, 0},
        {"femaleShadow", "Character_Shadow.png", 293, 168, 1, 1, 0},
        {"frontPanda", "", 799, 202, 0.25f * bx, 0.25f, 0},
        {"playButton", "Main_PLAY.png", 536, -1240, bx, 1, 0},
        {"pandaShadow", "Character_Shadow.png", 799, 212, 1, 1, 0},
        {"femaleFrontPanda", "", 293, 159, 0.25f * bx, 0.25f, 0},
        {"bird", "", 961, 550, 0.2f * bx, 0.2f, 0},
        {"titleLogo", "German.png", 540, 1613, 1, by, 0},
        {"leftShutter", "Window_Close_left.png", 99, 339, 1, 1, 0},
        {"rightShutter", "Window_Close_right.png", 940, 323, 1, 1, 0},
        // z-order 1, drawn after every node of z-order 0.
        {"languageButton", "Main_multi.png", 48, 1717, 1, by, 1},
        {"effectsButton", "Main_micon.png", 136, 1718, 1, by, 1},
        {"musicButton", "Main_soundon.png", 136, 1630, 1, by, 1},
        {"playBurst", "", 536, -1240, 1, 1, 10},
    };
    const auto& children = screen["children"];
    ASSERT_EQ(children.Size(), std::size(rows));
    for (rapidjson::SizeType i = 0; i < children.Size(); ++i) {
        const Row& row = rows[i];
        const auto& n = children[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(n["name"].GetString(), row.name);
        EXPECT_EQ(texture(n), row.texture);
        EXPECT_NEAR(n["pos"][0].GetDouble(), row.x, 1e-3);
        EXPECT_NEAR(n["pos"][1].GetDouble(), row.y, 1e-3);
        EXPECT_NEAR(n["scale"][0].GetDouble(), row.sx, 1e-4);
        EXPECT_NEAR(n["scale"][1].GetDouble(), row.sy, 1e-4);
        EXPECT_EQ(n["z"].GetInt(), row.z);
    }
    // The shutters hang on their outer edges; the open picture waits hidden.
    EXPECT_NEAR(node(d[0], "leftShutter")["box"][0].GetDouble(), 99, 1e-3);
    EXPECT_NEAR(node(d[0], "rightShutter")["box"][2].GetDouble(), 940, 1e-3);
    EXPECT_FALSE(node(d[0], "rightOpenShutter")["visible"].GetBool());
    EXPECT_STREQ(node(d[0], "playBurst")["class"].GetString(), "ParticleSystem");
    EXPECT_STREQ(node(d[0], "frontPanda")["class"].GetString(), "SkeletonAnimation");
}

// Where the moving nodes are at given moments: fly-ins, shutters, the to-and-fro, breathing.
TEST(TitleLayout, NodesMoveOnTheirTimelines) {
    struct Probe {
        double at;
        const char* name;
        const char* what;  // "x", "y", "sx", "sy", "rx", "ry", "visible"
        double value;
    };
    const double by = 1.26;
    const Probe probes[] = {
        {1.9375, "titleLogo", "y", 1613},        // waiting
        {2.25, "titleLogo", "y", 1613 - 500},    // half way down
        {2.9375, "playButton", "y", -1240},      // waiting
        {3.25, "playButton", "y", -1240 + 740},  // half way up
        {3.5, "playButton", "y", 240},
        {3.5, "leftShutter", "ry", -90},         // half swung, on its Y angle only
        {3.5, "leftShutter", "rx", 0},
        {3.5, "rightShutter", "ry", 90},
        {3.5, "rightShutter", "rx", 0},
        {3.984375, "rightShutter", "visible", 1},
        {3.984375, "rightOpenShutter", "visible", 0},
        {4.0, "rightShutter", "visible", 0},
        {4.0, "rightOpenShutter", "visible", 1},
        {5.0, "leftShutter", "ry", -180},        // it stays swung open
        {3.984375, "languageButton", "y", 1717}, // the small buttons wait 4 s
        {5.0, "languageButton", "y", 708},
        {5.0, "effectsButton", "y", 708},
        {5.0, "effectsButton", "x", 136},
        {5.0, "languageButton", "x", 48},
        {5.0, "musicButton", "x", 130},
        {5.0, "musicButton", "y", 600},
        {5.5, "musicButton", "sx", 0.95},        // breathing: 2 s rest, then 1 s down to 0.9
        {5.5, "musicButton", "sy", 0.95 * by},
        {3.5, "playButton", "sx", 0.95 * 0.74},  // PLAY breathes from 3.0 s
        {3.5, "playButton", "sy", 0.95},
        {4.5, "ship", "x", 682 + 68 * 4.5 / 9},
        {4.5, "ship", "sx", 1},
        {13.5, "ship", "x", 750 - 68 * 4.5 / 9},  // on the way back, mirrored
        {13.5, "ship", "sx", -1},
        {20.0, "ship", "x", 682},                 // resting for 7 s
        {20.0, "ship", "sx", 1},
        {5.0, "duck", "x", 518 - 43 * 5.0 / 10},
        {15.5, "duck", "x", 475 + 43 * 5.5 / 11},
        {15.5, "duck", "sx", -1},
        {22.0, "duck", "x", 518},
        {22.0, "duck", "sx", 1},
        {3.5, "titleLogo", "x", 540},             // hopping in place
        {6.15625, "musicButton", "sx", 0.9 + 0.1 * 0.15625 / 0.3},  // and 0.3 s back up
        {6.3, "musicButton", "sx", 1},
        {25.5, "ship", "x", 682 + 68 * 0.5 / 9},  // out again after its 7 s rest
        {27.5, "duck", "x", 518 - 43 * 0.5 / 10}, // after its 6 s rest
    };
    std::vector<Probe> byTime(std::begin(probes), std::end(probes));
    std::stable_sort(byTime.begin(), byTime.end(), [](const Probe& a, const Probe& b) { return a.at < b.at; });
    std::string text;
    for (const Probe& p : byTime) text += "at " + std::to_string(p.at) + " dump\n";
    RunResult r = runTitle(text + "at 27.6 quit\n");
    const auto d = dumps(r);
    ASSERT_EQ(d.size(), byTime.size());
    for (size_t i = 0; i < d.size(); ++i) {
        const Probe& p = byTime[i];
        const rapidjson::Value& n = node(d[i], p.name);
        if (!n.HasMember("pos")) continue;
        const std::string what = p.what;
        double v = 0;
        if (what == "x") v = n["pos"][0].GetDouble();
        if (what == "y") v = n["pos"][1].GetDouble();
        if (what == "sx") v = n["scale"][0].GetDouble();
        if (what == "sy") v = n["scale"][1].GetDouble();
        if (what == "rx") v = n["rotation"][0].GetDouble();
        if (what == "ry") v = n["rotation"][1].GetDouble();
        if (what == "visible") v = n["visible"].GetBool() ? 1 : 0;
        const bool isScale = what == "sx" || what == "sy";
        EXPECT_NEAR(v, p.value, isScale ? 0.002 : 0.02) << p.name << " " << p.what << " at " << p.at;
    }
}

TEST(TitleLayout, EveryTenSecondsOneLeafSwaysAndTheFourthFromItsFoot) {
    // Several seeds, so each leaf gets its turn somewhere.
    std::map<std::string, int> swayed;
    for (int seed = 1; seed <= 40 && swayed.size() < 4; ++seed) {
        RunResult r = runTitle("at 9.984375 dump\nat 11 dump\nat 19.5 dump\nat 19.6 quit\n", {"--seed", std::to_string(seed)});
        const auto d = dumps(r);
        ASSERT_EQ(d.size(), 3u);
        int rotated = 0;
        for (int k = 0; k < 4; ++k) {
            const std::string name = "leaves[" + std::to_string(k) + "]";
            EXPECT_EQ(node(d[0], name)["rotation"][0].GetDouble(), 0) << "nothing sways before 10 s";
            const rapidjson::Value& leaf = node(d[1], name);
            if (leaf["rotation"][0].GetDouble() == 0) continue;
            ++rotated;
            ++swayed[name];
            // 1 s into a 2 s turn to 10 degrees; over after 9.5 s.
            EXPECT_NEAR(leaf["rotation"][0].GetDouble(), 5, 0.01) << name;
            EXPECT_EQ(leaf["actions"].GetInt(), 1);
            EXPECT_EQ(node(d[2], name)["actions"].GetInt(), 0) << name;
            EXPECT_NEAR(node(d[2], name)["rotation"][0].GetDouble(), 0, 1e-3);
            // The fourth leaf pivots on the middle of its bottom edge: its box rises by half.
            const rapidjson::Value& before = node(d[0], name);
            const double lift = node(d[2], name)["box"][1].GetDouble() - before["box"][1].GetDouble();
            const double half = (before["box"][3].GetDouble() - before["box"][1].GetDouble()) / 2;
            EXPECT_NEAR(lift, k == 3 ? half : 0, 1e-3) << name;
        }
        EXPECT_EQ(rotated, 1) << "seed " << seed;
    }
    EXPECT_EQ(swayed.size(), 4u) << "every leaf can be the one";
}

// The idle life: each refill queues groups of one expression drawn from the character's own
// list and then "Idle" three times and "Idle_EB" (the bird: Idle, Idle, Idle_EB, Idle). The
// trace shows a track's animation when its name changes.
TEST(TitleIdle, TheCharactersIdleInGroupsFromTheirOwnLists) {
    RunResult r = runTitle("at 60 quit\n", {"--trace-anim", "--seed", "3"});
    struct Character {
        const char* node;
        std::set<std::string> allowed;
        double idleRun;  // the shortest stretch of "Idle" before each "Idle_EB"
        double ebLength;
    };
    const Character characters[] = {
        {"frontPanda", {"Idle_EB", "Idle", "Left", "Right", "Smile_EB", "Up"}, 4.5, 1.0},
        {"femaleFrontPanda", {"Down", "Happy_EB", "Happy", "Hi", "Right", "Smile_EB", "Up", "Idle", "Idle_EB"}, 4.5, 1.0},
        {"bird", {"Idle", "Idle_EB"}, 3.6, 0.8},
    };
    for (const Character& c : characters) {
        SCOPED_TRACE(c.node);
        std::vector<const TraceLine*> changes;
        for (const TraceLine& l : r.trace)
            if (l.ev == "anim" && l.str("node") == c.node) changes.push_back(&l);
        ASSERT_GT(changes.size(), 10u);
        std::set<std::string> drawn;
        int groups = 0;
        for (size_t i = 0; i < changes.size(); ++i) {
            const std::string name = changes[i]->str("name");
            EXPECT_EQ(changes[i]->num("track"), 1);
            EXPECT_TRUE(c.allowed.count(name)) << name << " at " << changes[i]->t;
            if (name != "Idle" && name != "Idle_EB") drawn.insert(name);
            if (name != "Idle_EB" || i == 0 || i + 1 >= changes.size()) continue;
            ++groups;
            EXPECT_EQ(changes[i - 1]->str("name"), "Idle") << changes[i]->t;
            EXPECT_GE(changes[i]->t - changes[i - 1]->t, c.idleRun - 0.02) << changes[i]->t;
            // The front panda's list holds "Idle_EB" too: drawn next, it runs on unseen.
            const double gap = changes[i + 1]->t - changes[i]->t;
            const bool twice = std::string(c.node) == "frontPanda" && std::fabs(gap - 2 * c.ebLength) < 0.02;
            EXPECT_TRUE(std::fabs(gap - c.ebLength) < 0.02 || twice) << changes[i]->t << ": " << gap;
        }
        EXPECT_GE(groups, 5);
        if (std::string(c.node) != "bird") {
            EXPECT_GE(drawn.size(), 2u) << "expressions drawn from the list";
        }
    }
}

// The host may squeeze the view: taken at once when the title is built, animated over 0.5 s
// when asked later; the layer busy with it gives a title tap no voice.
TEST(TitleSqueeze, TakenAtOnceAtSetUpAndAnimatedLater) {
    RunResult r = headless_test::runHeadless(
        script("at 0.1 host ScaleMyView 90\nat 0.25 dump\n"
               "at 5 host ScaleMyView 80\nat 5.25 dump\nat 5.3 tap {titleLogo}\nat 5.6 dump\nat 5.7 quit\n"),
        {"--dt", "0.015625", "--fresh"});
    const auto d = dumps(r);
    ASSERT_EQ(d.size(), 3u);
    // The host's number plus one, in percent.
    const double expected[] = {0.91, 0.86, 0.81};
    for (size_t i = 0; i < 3; ++i) {
        const rapidjson::Value& screen = node(d[i], "MainScreen");
        EXPECT_NEAR(screen["scale"][1].GetDouble(), expected[i], 0.006) << i;
        EXPECT_EQ(screen["scale"][0].GetDouble(), 1) << i;
    }
    EXPECT_EQ(r.count("sound", "file", "wardlebee.mp3"), 1) << "only the set-up's voice";
}

// ---- touches --------------------------------------------------------------------------------

TEST(TitleTouches, SwitchesSetVolumesAndPicturesAndTheClickFollowsTheEffectsSwitch) {
    RunResult r = runTitle(script("at 5 tap {musicButton}\nat 5.5 dump\n"
                                  "at 6 tap {musicButton}\nat 6.5 dump\n"
                                  "at 7 tap {effectsButton}\nat 7.5 dump\n"
                                  "at 8 tap {effectsButton}\nat 8.5 dump\n"
                                  "at 9 background\nat 9.5 foreground\nat 9.6 quit\n"));
    const auto d = dumps(r);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(texture(node(d[0], "musicButton")), "Main_soundof.png");
    EXPECT_EQ(texture(node(d[1], "musicButton")), "Main_soundon.png");
    EXPECT_EQ(texture(node(d[2], "effectsButton")), "Main_micof.png");
    EXPECT_EQ(texture(node(d[3], "effectsButton")), "Main_micon.png");
    // Each press: the volume line, then the click at the effects volume of that moment.
    struct Press {
        double at;
        const char* volumeEv;
        double volume;
        double clickVolume;
    } presses[] = {
        {5, "music_volume", 0, 1},
        {6, "music_volume", 0.7, 1},
        {7, "fx_volume", 0, 0},  // switching effects off: the click is silent
        {8, "fx_volume", 1, 1},
    };
    // Both switched back on: the return from the background restores both.
    const auto music = all(r, "music_volume");
    ASSERT_FALSE(music.empty());
    expectAt(*music.back(), 9.5);
    EXPECT_NEAR(music.back()->num("v"), 0.7, 1e-6);
    const auto effects = all(r, "fx_volume");
    ASSERT_FALSE(effects.empty());
    expectAt(*effects.back(), 9.5);
    EXPECT_EQ(effects.back()->num("v"), 1);
    const auto clicks = all(r, "sound", "file", "Other button.mp3");
    ASSERT_EQ(clicks.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Press& p = presses[i];
        SCOPED_TRACE(p.at);
        expectAt(*clicks[i], p.at);
        EXPECT_EQ(clicks[i]->num("volume"), p.clickVolume);
        const TraceLine* volume = nullptr;
        for (const TraceLine& l : r.trace) {
            if (&l == clicks[i]) break;
            if (l.ev == p.volumeEv) volume = &l;
        }
        ASSERT_NE(volume, nullptr);
        EXPECT_NEAR(volume->t, clicks[i]->t, 1e-9) << "the switch comes right before its click";
        EXPECT_NEAR(volume->num("v"), p.volume, 1e-6);
    }
}

TEST(TitleTouches, SwitchedOffSoundStaysOffInTheNextTitle) {
    // Music and effects off, then a language restarts the title.
    RunResult r = runTitle(script("at 5 tap {musicButton}\nat 5.5 tap {effectsButton}\n"
                                  "at 6 tap {languageButton}\nat 7 tap {languageButtons[10]}\n"
                                  "at 8.5 dump\nat 8.6 quit\n"));
    const auto scenes = all(r, "scene", "name", "MainScreen");
    ASSERT_EQ(scenes.size(), 2u);
    const double rebuilt = scenes[1]->t;
    for (const TraceLine& l : r.trace) {
        if (l.t < rebuilt - 1e-9) continue;
        EXPECT_NE(l.ev, "music_volume") << "the music must stay silent: " << l.raw;
        if (l.ev == "fx_volume") {
            EXPECT_EQ(l.num("v"), 0) << l.raw;
        }
    }
    const auto d = dumps(r);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(texture(node(d[0], "musicButton")), "Main_soundof.png");
    EXPECT_EQ(texture(node(d[0], "effectsButton")), "Main_micof.png");
}

TEST(TitleTouches, PlayLeavesForTheHubThroughA1500msFadeHalfASecondLater) {
    RunResult r = runTitle(script("at 5 tap {playButton}\nat 5.0625 dump\n"
                                  "at 5.25 tap {musicButton}\nat 5.3 back\nat 7.5 quit\n"));
    const int play = r.find("sound", 0, "file", "Home_play button.mp3");
    ASSERT_GE(play, 0);
    expectAt(r.trace[play], 5.0);
    // Sound, host, burst sound, in that order, in the same frame.
    ASSERT_GT(r.trace.size(), static_cast<size_t>(play + 2));
    EXPECT_EQ(r.trace[play + 1].str("call"), "hideMore");
    EXPECT_EQ(r.trace[play + 2].str("file"), "particle1.mp3");
    EXPECT_NEAR(r.trace[play + 2].t, r.trace[play].t, 1e-9);
    const auto hub = all(r, "scene", "name", "RoomView");
    ASSERT_EQ(hub.size(), 1u);
    expectAt(*hub[0], 5.5);
    EXPECT_EQ(hub[0]->str("transition"), "fade");
    EXPECT_EQ(hub[0]->num("duration"), 1.5);
    // Nothing is taken after PLAY.
    EXPECT_EQ(r.count("sound", "file", "Other button.mp3"), 0);
    EXPECT_EQ(r.count("host", "call", "getInstance"), 0);
    // The burst goes off where PLAY is.
    const auto d = dumps(r);
    ASSERT_EQ(d.size(), 1u);
    const rapidjson::Value& burst = node(d[0], "playBurst");
    EXPECT_NEAR(burst["pos"][0].GetDouble(), 536, 1e-3);
    EXPECT_NEAR(burst["pos"][1].GetDouble(), 240, 1e-3);
}

TEST(TitleTouches, TheTitleBouncesWithoutASecondVoiceAndIsBusyFor4500ms) {
    RunResult r = runTitle(script("at 4.4 tap {titleLogo}\nat 4.5 dump\n"
                                  "at 6 tap {titleLogo}\n"
                                  "at 8.88 tap {titleLogo}\nat 8.92 dump\nat 8.95 tap {titleLogo}\nat 9 quit\n"));
    const auto voices = all(r, "sound", "file", "wardlebee.mp3");
    ASSERT_EQ(voices.size(), 2u) << "the set-up's voice and the one after the bounce";
    expectAt(*voices[0], 2.3);
    expectAt(*voices[1], 8.95);
    const auto d = dumps(r);
    ASSERT_EQ(d.size(), 2u);
    const rapidjson::Value& title = node(d[0], "titleLogo");
    EXPECT_EQ(title["actions"].GetInt(), 2) << "the hop and the bounce";
    EXPECT_LT(title["scale"][0].GetDouble(), 1.0);
    // The bounce is over and has left the title where it hops, at its rest scale.
    const rapidjson::Value& after = node(d[1], "titleLogo");
    EXPECT_EQ(after["actions"].GetInt(), 1);
    EXPECT_NEAR(after["pos"][0].GetDouble(), 540, 1e-3);
    EXPECT_NEAR(after["scale"][0].GetDouble(), 1, 1e-4);
    EXPECT_NEAR(after["scale"][1].GetDouble(), 1.26, 1e-4);
}

TEST(TitleTouches, CharactersReactOnceUntilTheirBusyMarkEnds) {
    RunResult r = runTitle(script("at 5 tap {frontPanda}\nat 5.5 tap {titleLogo}\n"
                                  "at 5.98 dump\nat 6.03 dump\nat 7.98 dump\nat 8.03 dump\n"
                                  "at 7 tap {frontPanda}\n"
                                  "at 9 tap {femaleFrontPanda}\nat 9.5 tap {bird}\n"
                                  "at 10.06 tap {frontPanda}\nat 10.2 quit\n"),
                           {"--trace-anim"});
    // The drop: the stair then the drop, on track 1; the shadow hides in between.
    const auto stair = all(r, "anim", "name", "Stair_Down_Quick");
    ASSERT_EQ(stair.size(), 2u) << "the tap at 7 s comes while the panda is busy";
    EXPECT_EQ(stair[0]->str("node"), "frontPanda");
    EXPECT_EQ(stair[0]->num("track"), 1);
    EXPECT_NEAR(stair[0]->t, 5.0, 0.02);
    EXPECT_NEAR(stair[1]->t, 10.06, 0.02);
    const auto drop = all(r, "anim", "name", "Drop_To_Stair");
    ASSERT_FALSE(drop.empty());
    EXPECT_NEAR(drop[0]->t, 6.0, 0.02);
    const auto d = dumps(r);
    ASSERT_EQ(d.size(), 4u);
    const bool shown[] = {true, false, false, true};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(node(d[i], "pandaShadow")["visible"].GetBool(), shown[i]) << i;
    // The drop voice on the layer: 0.5 s after the tap, for 3.0 s; the title tap in between
    // bounces the title without its voice.
    const auto dropVoice = all(r, "sound", "file", "Panda Front_Drop_To_Stair.mp3");
    ASSERT_GE(dropVoice.size(), 1u);
    expectAt(*dropVoice[0], 5.5);
    for (const TraceLine* s : all(r, "sound_stop"))
        if (s->num("id") == dropVoice[0]->num("id")) expectAt(*s, 8.5);
    EXPECT_EQ(r.count("sound", "file", "wardlebee.mp3"), 1);
    // The others with their own sounds and animations.
    const auto smile = all(r, "sound", "file", "Panda Female Front_Smile.mp3");
    ASSERT_EQ(smile.size(), 1u);
    expectAt(*smile[0], 9.0);
    const auto dance = all(r, "sound", "file", "Bird_Dance.mp3");
    ASSERT_EQ(dance.size(), 1u);
    expectAt(*dance[0], 9.5);
    const int smileAnim = r.find("anim", 0, "name", "Smile");
    ASSERT_GE(smileAnim, 0);
    EXPECT_EQ(r.trace[smileAnim].str("node"), "femaleFrontPanda");
    const int danceAnim = r.find("anim", 0, "name", "Dance");
    ASSERT_GE(danceAnim, 0);
    EXPECT_EQ(r.trace[danceAnim].str("node"), "bird");
}

// ---- the chooser ----------------------------------------------------------------------------

TEST(TitleChooser, OpensOverTheTitleAndTakesEveryTouch) {
    RunResult r = runTitle(script("at 5 tap {languageButton}\nat 5.5 dump\n"
                                  "at 6 tap {frontPanda}\nat 6.2 tap {backdropOnly}\nat 6.4 tap {musicButton}\n"
                                  "at 7 quit\n"),
                           {"--trace-anim"});
    // The button's own host calls, then the chooser's at its set-up.
    EXPECT_EQ(hostCalls(r, 5, 5.05), (std::vector<std::string>{"hideMore", "mainScreenFalse", "hideMore",
                                                               "mainScreenFalse"}));
    EXPECT_EQ(r.count("sound", "file", "Other button.mp3"), 1);
    const auto d = dumps(r);
    ASSERT_EQ(d.size(), 1u);
    const rapidjson::Value& chooser = node(d[0], "languageSelection");
    EXPECT_EQ(chooser["tag"].GetInt(), 2373);
    EXPECT_EQ(chooser["z"].GetInt(), 1000);
    // Nothing beneath reacts.
    EXPECT_EQ(r.count("anim", "name", "Stair_Down_Quick"), 0);
    EXPECT_EQ(r.count("music_volume"), 2) << "only launch and 0.5 s";
    EXPECT_TRUE(hostCalls(r, 5.1, 7).empty());
}

TEST(TitleChooser, GridAndCloseButtonSitWhereTheyBelong) {
    RunResult r = runTitle(script("at 5 tap {languageButton}\nat 5.5 dump\nat 5.6 quit\n"));
    const auto d = dumps(r);
    ASSERT_EQ(d.size(), 1u);
    const double columns[] = {269, 440, 605, 765};
    const double rows[] = {594, 393, 201};
    for (int n = 0; n < 11; ++n) {
        const std::string name = "languageButtons[" + std::to_string(n) + "]";
        const rapidjson::Value& b = node(d[0], name);
        if (!b.HasMember("box")) continue;
        EXPECT_EQ(b["tag"].GetInt(), n) << name;
        EXPECT_NEAR(b["scale"][0].GetDouble(), 0.6 * 0.74, 1e-4) << name;
        EXPECT_NEAR(b["scale"][1].GetDouble(), 0.6, 1e-4) << name;
        EXPECT_NEAR((b["box"][0].GetDouble() + b["box"][2].GetDouble()) / 2, columns[n % 4], 1e-3) << name;
        EXPECT_NEAR((b["box"][1].GetDouble() + b["box"][3].GetDouble()) / 2, rows[n / 4], 1e-3) << name;
        // The same picture normal and pressed.
        EXPECT_EQ(texture(b["children"][0]), "Language_" + std::to_string(n) + ".png");
        EXPECT_EQ(texture(b["children"][1]), "Language_" + std::to_string(n) + ".png");
    }
    const rapidjson::Value& close = node(d[0], "closeButton");
    EXPECT_EQ(close["tag"].GetInt(), 1001);
    EXPECT_NEAR((close["box"][0].GetDouble() + close["box"][2].GetDouble()) / 2, 900, 1e-3);
    EXPECT_NEAR((close["box"][1].GetDouble() + close["box"][3].GetDouble()) / 2, 681, 1e-3);
    EXPECT_NEAR(close["scale"][0].GetDouble(), 0.74, 1e-4);
    EXPECT_EQ(node(d[0], "closeMenu")["z"].GetInt(), 10);
    const rapidjson::Value& backdrop = node(d[0], "backdrop");
    EXPECT_EQ(backdrop["tag"].GetInt(), 1000);
    EXPECT_NEAR(backdrop["scale"][0].GetDouble(), 1.2, 1e-4);
    EXPECT_EQ(texture(backdrop["children"][0]), "Complete_PopupBg.png");
    EXPECT_EQ(texture(backdrop["children"][1]), "Complete_PopupBg.png");
    EXPECT_EQ(texture(close["children"][0]), "PopUp_Close.png");
    EXPECT_EQ(texture(close["children"][1]), "PopUp_Close.png");
    const rapidjson::Value& box = node(d[0], "box");
    EXPECT_EQ(texture(box), "PopUp_Box.png");
    EXPECT_NEAR(box["rotation"][0].GetDouble(), 90, 1e-4);
    EXPECT_NEAR((box["box"][0].GetDouble() + box["box"][2].GetDouble()) / 2, 512, 1e-3);
}

TEST(TitleChooser, ChoosingStoresTheLanguageAndRestartsTheTitleInIt) {
    const std::string data = headless_test::freshFolder("french");
    auto run = [&data](const std::string& text) {
        std::vector<std::string> args = {"--headless", "--data", data, "--script", "-", "--trace", "-",
                                         "--scene", "MainScreen", "--dt", "0.015625", "--lang", "de"};
        return headless_test::runRaw(args, text);
    };
    // A first run on a German device: the German title; French and German pressed in quick
    // succession, and the back key before the restart.
    RunResult first = run(script("at 0 dump\nat 5 tap {languageButton}\n"
                                 "at 6 tap {languageButtons[1]}\nat 6.1 tap {languageButtons[2]}\nat 6.2 back\n"
                                 "at 7 dump\nat 7.1 quit\n"));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto d = dumps(first);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(texture(node(d[0], "titleLogo")), "German.png");
    const int click = first.find("sound", 0, "file", "Other button.mp3");
    const int chosen = first.find("sound", static_cast<size_t>(click) + 1, "file", "Other button.mp3");
    ASSERT_GT(chosen, click);
    // The press: the click, both keys each with its flush, then the host, in this order.
    std::vector<std::string> after;
    for (size_t i = static_cast<size_t>(chosen); i < first.trace.size() && after.size() < 6; ++i) {
        const TraceLine& l = first.trace[i];
        if (l.ev == "sound" || l.ev == "flush" || l.ev == "host") after.push_back(l.ev + ":" + l.str("call"));
        if (l.ev == "setting") after.push_back(l.str("key") + "=" + std::string(l.raw.substr(l.raw.find("\"value\":") + 8)));
    }
    EXPECT_EQ(after, (std::vector<std::string>{"sound:", "IsLocalAppLanguage=true}", "flush:", "MyMultiLanguageID=19}",
                                               "flush:", "host:call_multilang"}));
    const auto reports = all(first, "host", "call", "call_multilang");
    ASSERT_EQ(reports.size(), 2u) << "launch and the first press only";
    EXPECT_EQ(reports[1]->args(), std::vector<std::string>{"19"});
    EXPECT_EQ(first.count("setting", "key", "MyMultiLanguageID"), 1);
    // No transition, 0.5 s after the press; the back key changed nothing.
    const auto titles = all(first, "scene", "name", "MainScreen");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1]->str("transition"), "none");
    EXPECT_NEAR(titles[1]->t, first.trace[chosen].t + 0.5, 0.02);
    EXPECT_TRUE(hostCalls(first, 6.15, titles[1]->t - 0.01).empty()) << "the back key must leave the chooser";
    EXPECT_EQ(texture(node(d[1], "titleLogo")), "French.png");
    EXPECT_EQ(findNode(*d[1], "languageSelection"), nullptr);

    // The next start on the same German device keeps French.
    RunResult second = run("at 0 dump\nat 0.1 quit\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto again = all(second, "host", "call", "call_multilang");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->args(), std::vector<std::string>{"19"});
    d = dumps(second);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(texture(node(d[0], "titleLogo")), "French.png");
}

TEST(TitleChooser, EveryButtonStoresItsLanguage) {
    const struct {
        int button;
        const char* id;
        const char* picture;
    } rows[] = {
        {0, "54", "Chinese(Simplified).png"}, {1, "19", "French.png"}, {2, "10", "German.png"},
        {3, "15", "Spanish.png"}, {4, "41", "Russian.png"}, {5, "29", "Korean.png"},
        {6, "26", "Japanese.png"}, {7, "34", "Dutch.png"}, {8, "2", "Arabic.png"},
        {9, "21", "Hindi.png"}, {10, "13", "English.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        RunResult r = runTitle(script("at 5 tap {languageButton}\nat 6 tap {languageButtons[" +
                                      std::to_string(row.button) + "]}\nat 7 dump\nat 7.1 quit\n"),
                               {"--lang", row.button == 10 ? "de" : "en"});
        const auto reports = all(r, "host", "call", "call_multilang");
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[1]->args(), std::vector<std::string>{row.id});
        const int stored = r.find("setting", 0, "key", "MyMultiLanguageID");
        ASSERT_GE(stored, 0);
        EXPECT_EQ(std::to_string(r.trace[stored]["value"].GetInt()), row.id);
        const auto d = dumps(r);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(texture(node(d[0], "titleLogo")), row.picture);
    }
}

TEST(TitleChooser, CloseAndTheBackKeyBringTheHostsPopupBack) {
    struct Row {
        const char* how;
        const char* script;
        double closedAt;
        std::vector<std::string> host;
        int clicks;  // the globe's, and the close button's
    } rows[] = {
        {"the close button", "at 5 tap {languageButton}\nat 6 tap {closeButton}\n", 6.0 + 1.0 / 64 + 0.5,
         {"mainScreenTrue", "showMore"}, 2},
        {"the back key", "at 5 tap {languageButton}\nat 6 back\n", 6.0, {"showMore", "mainScreenTrue"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        RunResult r = runTitle(script(std::string(row.script) + "at " + std::to_string(row.closedAt - 0.02) +
                                      " dump\nat " + std::to_string(row.closedAt + 0.02) + " dump\nat 7 quit\n"));
        const auto d = dumps(r);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_NE(findNode(*d[0], "languageSelection"), nullptr);
        EXPECT_EQ(findNode(*d[1], "languageSelection"), nullptr);
        EXPECT_EQ(hostCalls(r, 5.1, 7), row.host);
        const auto calls = all(r, "host", "call", row.host[0]);
        ASSERT_FALSE(calls.empty());
        EXPECT_NEAR(calls.back()->t, row.closedAt, 0.017);
        EXPECT_EQ(r.count("host", "call", "getInstance"), 0);
        EXPECT_EQ(r.count("scene", "name", "MainScreen"), 1) << "closing restarts nothing";
        EXPECT_EQ(r.count("sound", "file", "Other button.mp3"), row.clicks);
    }
}

// ---- the chooser over the hub -----------------------------------------------------------------

TEST(HubChooser, TheGlobeOpensTheChooserWhichClosesQuietlyOrRestartsTheTitle) {
    const std::vector<std::string> hubRun = {"--scene", "RoomView", "--dt", "0.015625", "--fresh"};
    RunResult probe = headless_test::runHeadless("at 3.5 dump\nat 3.6 quit\n", hubRun);
    ASSERT_FALSE(dumps(probe).empty());
    const auto& globe = node(dumps(probe)[0], "languageButton")["box"];
    const std::string at = std::to_string((globe[0].GetDouble() + globe[2].GetDouble()) / 2) + " " +
                           std::to_string((globe[1].GetDouble() + globe[3].GetDouble()) / 2);

    // Closing on the hub asks nothing of the host.
    RunResult closed = headless_test::runHeadless(
        script("at 3.5 tap " + at + "\nat 4 dump\nat 4.5 tap {closeButton}\nat 5.2 dump\nat 5.5 quit\n"), hubRun);
    auto d = dumps(closed);
    ASSERT_EQ(d.size(), 2u);
    const rapidjson::Value& chooser = node(d[0], "languageSelection");
    EXPECT_EQ(chooser["tag"].GetInt(), 2373);
    EXPECT_EQ(chooser["z"].GetInt(), 1000);
    EXPECT_EQ(findNode(*d[1], "languageSelection"), nullptr);
    EXPECT_TRUE(hostCalls(closed, 4.4, 5.5).empty());

    // Choosing leaves for the title after 0.5 s without a transition; the hub's back key in
    // between leaves the chooser alone and starts no fade of its own.
    RunResult chosen = headless_test::runHeadless(
        script("at 3.5 tap " + at + "\nat 4.5 tap {languageButtons[3]}\nat 4.7 back\nat 6 quit\n"), hubRun);
    const auto scenes = all(chosen, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]->str("name"), "MainScreen");
    EXPECT_EQ(scenes[1]->str("transition"), "none");
    const int press = chosen.find("setting", 0, "key", "MyMultiLanguageID");
    ASSERT_GE(press, 0);
    EXPECT_NEAR(scenes[1]->t, chosen.trace[press].t + 0.5, 0.02);
}

}  // namespace
