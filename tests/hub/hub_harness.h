// The house hub in-process, with the director driven by hand: a temporary asset folder with
// small skeletons of known animation lengths (pictures and particles stay missing and show
// their placeholders), a fresh settings store, recorded sound, and the scene changes asked of
// the director. Header-only so that the hub benchmark can use it too.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/skeleton_cache.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/base/trace.h"
#include "engine/input/input_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/sprites/texture.h"
#include "hub/room_view.h"
#include "skeleton/skeleton_animation.h"
#include "tests/support/frame_driver.h"

namespace hubtest {

constexpr float kDt = testsupport::kFrameDt;

struct FixtureSkeleton {
    const char* json;
    const char* atlas;
    std::vector<std::pair<const char*, float>> animations;
    std::vector<const char*> slots;
};

// Lengths chosen so that reading an animation on the wrong view gives another time: the side
// view's "Idle_EB" is longer than the front view's.
inline const std::vector<FixtureSkeleton>& fixtureSkeletons() {
    static const std::vector<FixtureSkeleton> all = {
        {"Panda_Front.json", "Panda_Front.atlas",
         {{"Idle", 1.5f}, {"Idle_EB", 1.0f}, {"Left", 1.5f}, {"Right", 1.5f}, {"Stair_Down_Quick", 1.0f},
          {"Drop_To_Stair", 2.0f}, {"Bottle_Eating", 2.5f}, {"Hand_Burn", 2.0f},
          {"Vertigo_Drop_Down", 1.5f}, {"Drink", 3.0f}},
         {"glass _2 - Copy - Copy"}},
        {"Panda_Back.json", "Panda_Back.atlas", {{"Stair_up_Quick", 1.0f}, {"Idle", 1.5f}}, {}},
        {"Panda_Side.json", "Panda_Side.atlas",
         {{"Walk_EB", 1.0f}, {"Idle_EB", 1.2f}, {"Impinge", 0.8f}, {"Slide", 2.0f}}, {}},
        {"panda_Female_front.json", "panda_Female_front.atlas",
         {{"Walk_EB", 1.0f}, {"Hi", 2.0f}, {"Idle", 1.5f}, {"Idle_EB", 1.0f}, {"Up", 1.5f},
          {"Down", 1.5f}, {"Left", 1.5f}, {"Right", 1.5f}},
         {}},
        {"Panda_Female_Side.json", "Panda_Female_Side.atlas", {{"Walk_EB", 1.0f}}, {}},
        {"Bird.json", "Bird.atlas",
         {{"Idle", 1.2f}, {"Idle_EB", 0.8f}, {"Idle_Left", 1.2f}, {"Idle_Right", 1.2f},
          {"Idle_Down", 1.2f}, {"Idle_Up", 1.2f}},
         {}},
    };
    return all;
}

inline float fixtureLength(const char* json, const std::string& animation) {
    for (const auto& s : fixtureSkeletons())
        if (std::string(s.json) == json)
            for (const auto& [name, len] : s.animations)
                if (animation == name) return len;
    return 0;
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// One bone, the named slots, no attachments; each animation keys the bone from 0 to its length.
inline std::string skeletonJson(const FixtureSkeleton& s) {
    std::string j = R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"}],"slots":[)";
    for (size_t i = 0; i < s.slots.size(); ++i)
        j += std::string(i ? "," : "") + R"({"name":")" + s.slots[i] + R"(","bone":"root"})";
    j += R"(],"skins":[{"name":"default","attachments":{}}],"animations":{)";
    for (size_t i = 0; i < s.animations.size(); ++i) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      R"(%s"%s":{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":%g,"angle":0}]}}})",
                      i ? "," : "", s.animations[i].first, static_cast<double>(s.animations[i].second));
        j += buf;
    }
    return j + "}}";
}

inline std::filesystem::path makeFixturePack() {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("wardlebee_hub_fixture_" + std::to_string(::getpid()));
    fs::create_directories(root / "data");
    std::vector<uint8_t> png;
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                               255, 255, 255, 255, 255, 255, 255, 255};
    eng::encodePng(white, 2, 2, true, png);
    // Pictures whose size a test reads, and empty particle files (a readable property list
    // gives an emitter with the defaults).
    auto picture = [&](const char* name, int w, int h) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 255), out;
        eng::encodePng(rgba.data(), w, h, true, out);
        std::ofstream(root / name, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                          static_cast<std::streamsize>(out.size()));
    };
    picture("RoomView_Table.png", 300, 220);
    picture("table_with_clothes.png", 310, 230);
    picture("RoomView_LeftSideDoor.png", 170, 380);
    picture("RoomView_bottle.png", 60, 88);
    picture("RoomView_ball.png", 64, 64);
    for (const char* plist : {"star.plist", "star2.plist", "star3.plist", "cup_smoke.plist"})
        writeFile(root / plist,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>maxParticles</key><integer>5</integer></dict></plist>\n");
    for (const auto& s : fixtureSkeletons()) {
        std::string page = std::string(s.atlas).substr(0, std::string(s.atlas).size() - 6) + ".png";
        std::ofstream(root / page, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                          static_cast<std::streamsize>(png.size()));
        writeFile(root / s.atlas, "\n" + page + "\nsize: 2,2\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n");
        writeFile(root / s.json, skeletonJson(s));
    }
    return root;
}

// A scene change asked of the director: the screen's class and the fade.
struct SceneChange {
    double at;
    std::string screen;
    std::string transition;
    float duration;
};

// What the hub leads to, in place of the real screens: a plain layer carrying the class name
// the hub asked for, so a test sees where it went.
class ScreenStub : public eng::Layer {
public:
    explicit ScreenStub(std::string name) : name_(std::move(name)) {}
    const char* getClassName() const override { return name_.c_str(); }

private:
    std::string name_;
};

inline SceneFactory stubScreenFor(const std::string& className) {
    return [className] {
        eng::Scene* s = eng::Scene::create();
        auto* layer = new ScreenStub(className);
        layer->init();
        layer->autorelease();
        s->addChild(layer);
        return s;
    };
}

class Hub : public testsupport::FrameDriver {
public:
    Hub() {
        RoomView::setSceneLookup(stubScreenFor);
        static const std::filesystem::path pack = makeFixturePack();
        resetGlobalsToLoadValues();
        My_ScreenSize = eng::Size(1024, 768);
        I5_Width = 44;
        BTN_SCALE_X = 0.74f;
        BTN_SCALE_Y = 1.26f;
        eng::setLogSink([this](eng::LogKind, const std::string& line) { logs.push_back(line); });
        eng::trace::setClock([] { return eng::Director::getInstance()->getTotalTime(); });
        eng::trace::setWriter([this](const std::string& line) { trace.push_back(line); });
        eng::Director* d = eng::Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(1024, 768);
        eng::FileUtils::getInstance()->setAssetRoot(pack.string());
        eng::FileUtils::getInstance()->setWritablePath((pack / "data").string());
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        store->open((pack / "data" / "store.plist").string());
        store->clear();
        SkeletonDataCache::resetAtLaunch();
        eng::Random::seed(7);
        audio = eng::RecordingAudioBackend::install();
        d->setSceneListener([this, d](eng::Scene* s, const char* transition, float duration) {
            std::string screen = s ? s->getScreenName() : "";
            if (auto* fade = dynamic_cast<eng::TransitionFade*>(s)) screen = fade->getInScene()->getScreenName();
            changes.push_back({d->getTotalTime(), screen, transition, duration});
        });
    }
    ~Hub() {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::drain();
        eng::setLogSink({});
        eng::trace::setWriter({});
    }
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // Builds the hub's scene and runs it; isScroll decides the intro pan.
    RoomView* start(bool introPan = false) {
        isScroll = introPan;
        eng::Director* d = eng::Director::getInstance();
        d->runWithScene(RoomView::scene());
        frame();
        return room();
    }
    RoomView* room() const {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        if (auto* fade = dynamic_cast<eng::TransitionFade*>(s)) s = fade->getOutScene();
        if (!s) return nullptr;
        for (eng::Node* c : s->getChildren())
            if (auto* hub = dynamic_cast<RoomView*>(c)) return hub;
        return nullptr;
    }
    void setKey(const char* key, bool v = true) {
        eng::SettingsStore::getInstance()->setBoolForKey(key, v);
    }
    bool key(const char* key) const { return eng::SettingsStore::getInstance()->getBoolForKey(key); }

    // Where a room point is on the screen now.
    eng::Vec2 onScreen(eng::Vec2 roomPoint) const {
        RoomView* hub = room();
        return hub->roomLayer->convertToWorldSpace(roomPoint);
    }
    // Sound effects started with that file (from the trace: missing files are traced too).
    size_t effectsPlayed(const std::string& file) const {
        size_t n = 0;
        for (const auto& line : trace)
            if (line.find("\"ev\":\"sound\"") != std::string::npos && line.find("\"" + file + "\"") != std::string::npos)
                ++n;
        return n;
    }

    eng::RecordingAudioBackend* audio = nullptr;
    std::vector<SceneChange> changes;
    std::vector<std::string> logs;
    std::vector<std::string> trace;  // JSON lines
    // Index of the first trace line at or after `from` that contains every piece, or npos.
    size_t traceFind(std::initializer_list<std::string> pieces, size_t from = 0) const {
        for (size_t i = from; i < trace.size(); ++i) {
            bool all = true;
            for (const auto& p : pieces) all = all && trace[i].find(p) != std::string::npos;
            if (all) return i;
        }
        return std::string::npos;
    }
};

}  // namespace hubtest
