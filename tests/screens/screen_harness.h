// The screens in-process, with the director driven by hand: an asset folder of the test's
// own (empty unless a test writes into it, so pictures show their placeholders), a fresh
// settings store and data folder, recorded sound, the trace parsed back, and the scene
// changes asked of the director. The house hub is a plain layer named "RoomView".
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_host.h"
#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/skeleton_cache.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_backend.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/base/trace.h"
#include "engine/input/input_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/sprites/texture.h"
#include "screens/activity_frame.h"
#include "screens/navigation.h"
#include "tests/support/frame_driver.h"

namespace screentest {

constexpr float kDt = testsupport::kFrameDt;

struct TraceLine {
    double t = 0;
    std::string ev;
    std::shared_ptr<rapidjson::Document> json;
    std::string str(const char* key) const {
        return json->HasMember(key) && (*json)[key].IsString() ? (*json)[key].GetString() : std::string();
    }
    double num(const char* key) const {
        return json->HasMember(key) && (*json)[key].IsNumber() ? (*json)[key].GetDouble() : -1;
    }
    bool flag(const char* key) const { return json->HasMember(key) && (*json)[key].IsTrue(); }
};

struct SceneChange {
    double at;
    std::string screen;
    std::string transition;
    float duration;
};

class HouseStub : public eng::Layer {
public:
    const char* getClassName() const override { return "RoomView"; }
};

class ScreenTest : public ::testing::Test, public testsupport::FrameDriver {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("wardlebee_screens_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
                info->name());
        fs::remove_all(root);
        fs::create_directories(root / "assets");
        fs::create_directories(root / "data");

        trace.clear();
        logs.clear();
        changes.clear();
        resetGlobalsToLoadValues();
        My_ScreenSize = eng::Size(1024, 768);
        BTN_SCALE_X = 0.74f;
        BTN_SCALE_Y = 1.26f;
        eng::setLogSink([this](eng::LogKind, const std::string& line) { logs.push_back(line); });
        // The audio engine outlives every test: a volume a previous test switched off would
        // otherwise silence this one. Reset before the trace is attached, so it stays clean.
        eng::AudioEngine::getInstance()->setEffectsVolume(1);
        eng::AudioEngine::getInstance()->setBackgroundMusicVolume(1);
        eng::trace::setClock([] { return eng::Director::getInstance()->getTotalTime(); });
        eng::trace::setWriter([this](const std::string& line) { record(line); });
        setHost(std::make_unique<DesktopHost>());

        eng::Director* d = eng::Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(1024, 768);
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::FileUtils::getInstance()->setAssetRoot((root / "assets").string());
        eng::FileUtils::getInstance()->setWritablePath((root / "data").string());
        eng::SettingsStore* store = eng::SettingsStore::getInstance();
        store->open((root / "data" / eng::SettingsStore::kFileName).string());
        store->clear();
        SkeletonDataCache::forgetProcessTable();
        SkeletonDataCache::resetAtLaunch();
        eng::Random::seed(7);
        audio = eng::RecordingAudioBackend::install();
        d->setSceneListener([this, d](eng::Scene* s, const char* transition, float duration) {
            std::string screen = s ? s->getScreenName() : "";
            if (auto* fade = dynamic_cast<eng::TransitionFade*>(s)) screen = fade->getInScene()->getScreenName();
            changes.push_back({d->getTotalTime(), screen, transition, duration});
        });
        setHouseHub("RoomView", [] {
            eng::Scene* s = eng::Scene::create();
            s->addChild(eng::createAndInit<HouseStub>());
            return s;
        });
        scene = eng::Scene::create();
        d->runWithScene(scene);
        changes.clear();
    }

    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::drain();
        eng::setLogSink({});
        eng::trace::setWriter({});
        eng::TextureCache::getInstance()->removeAllTextures();
        resetGlobalsToLoadValues();
        std::filesystem::remove_all(root);
    }

    // Adds a layer to the running scene; the frame after gives it its first step.
    template <class T>
    T* show(T* layer) {
        scene->addChild(layer);
        return layer;
    }


    // A one-bone skeleton with the named animations (each 1 s) under the given file names.
    void writeSkeleton(const std::string& stem, const std::vector<std::string>& animations) {
        std::string json = R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"}],"slots":[],)"
                           R"("skins":[{"name":"default","attachments":{}}],"animations":{)";
        for (size_t i = 0; i < animations.size(); ++i) {
            json += (i ? "," : "") + ("\"" + animations[i] + "\"") +
                    R"(:{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":0}]}}})";
        }
        json += "}}";
        std::ofstream(root / "assets" / (stem + ".json")) << json;
        std::ofstream(root / "assets" / (stem + ".atlas")) << "\n" << stem << ".png\nsize: 2,2\nformat: RGBA8888\n"
                                                           << "filter: Linear,Linear\nrepeat: none\n";
        std::vector<uint8_t> png;
        const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        eng::encodePng(white, 2, 2, true, png);
        std::ofstream(root / "assets" / (stem + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // Trace lines of one kind, optionally with a string field of a given value.
    std::vector<TraceLine> lines(const std::string& ev, const char* key = nullptr, const std::string& value = {}) const {
        std::vector<TraceLine> out;
        for (const TraceLine& l : trace) {
            if (l.ev == ev && (!key || l.str(key) == value)) out.push_back(l);
        }
        return out;
    }
    size_t sounds(const std::string& file) const { return lines("sound", "file", file).size(); }
    // Index in the trace of the first line of `ev` (with key = value), or -1.
    int indexOf(const std::string& ev, const char* key = nullptr, const std::string& value = {}) const {
        for (size_t i = 0; i < trace.size(); ++i) {
            if (trace[i].ev == ev && (!key || trace[i].str(key) == value)) return static_cast<int>(i);
        }
        return -1;
    }

    std::filesystem::path root;
    eng::Scene* scene = nullptr;
    eng::RecordingAudioBackend* audio = nullptr;
    std::vector<TraceLine> trace;
    std::vector<std::string> logs;
    std::vector<SceneChange> changes;

private:
    void record(const std::string& line) {
        TraceLine l;
        l.json = std::make_shared<rapidjson::Document>();
        l.json->Parse(line.c_str());
        if (l.json->HasParseError() || !l.json->IsObject()) return;
        l.t = (*l.json)["t"].GetDouble();
        l.ev = (*l.json)["ev"].GetString();
        trace.push_back(std::move(l));
    }
};

}  // namespace screentest
