// A running scene and a frame clock for engine tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/base/ref.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"

namespace eng::test {

constexpr float kDt = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
public:
    void SetUp() override {
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        origin = Director::getInstance()->getTotalFrames();
    }
    void TearDown() override {
        Director::getInstance()->reset();
        AutoreleasePool::drain();
    }
    static void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(dt);
    }
    // Frames since the clock of something started between frames: its first step is in
    // frame origin + 1 and counts as elapsed frame 0.
    int frameOffset() const {
        return static_cast<int>(Director::getInstance()->getTotalFrames() - origin) - 1;
    }
    Node* addNode() {
        Node* n = Node::create();
        scene->addChild(n);
        return n;
    }
    // A call-back step that records (name, frame offset).
    CallFunc* mark(const std::string& name) {
        return CallFunc::create([this, name] { events.emplace_back(name, frameOffset()); });
    }

    Scene* scene = nullptr;
    uint64_t origin = 0;
    std::vector<std::pair<std::string, int>> events;
};

}  // namespace eng::test
