/*
 * These tests cover both directions between the game and its host. Requests made by the game must
 * come out as one host trace line with the Java method name and its arguments. Callbacks from the
 * host arrive on other threads: the view scale takes effect at once, while the advertising
 * callbacks queue their work until runMainThreadTasks() is called. The trace writer, the host, the
 * globals, the settings store and the queue are shared by the whole process, so tests set them up
 * or put them back themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "app/host_bridge.h"
#include "app/main_thread.h"
#include "engine/base/trace.h"
#include "engine/services/settings_store.h"

namespace {

// Collects trace lines for as long as it lives. The writer holds `this`, so the object must stay
// where it was built; and since the destructor installs an empty writer rather than the previous
// one, captures must not be nested.
class TraceCapture {
public:
    TraceCapture() {
        eng::trace::setWriter([this](const std::string& line) { lines.push_back(line); });
    }
    ~TraceCapture() { eng::trace::setWriter({}); }
    std::vector<std::string> lines;
};

struct ParseCase {
    const char* text;
    // The parsed number plus one, but at least 1: "89" gives 90, while "-1" would give 0 and is
    // raised to 1.
    float scalePixels;
    bool inIntRange;  // atoi is defined there, so ours must agree with it
};

TEST(ScaleMyView, ReadsTheTextAsAtoiDoesAndNeverGoesBelowOne) {
    const ParseCase cases[] = {
        {"89", 90, true},
        {"  -3x", 1, true},            // -3 + 1 is below 1
        {"abc", 1, true},              // no digits: 0 + 1
        {"", 1, true},
        {"0", 1, true},
        {"-1", 1, true},               // would be a scale of 0
        {"+42", 43, true},
        {"\t\n 7", 8, true},
        {"12abc", 13, true},
        {"- 5", 1, true},              // a sign must touch the digits
        {"2147483647", 2147483648.0f, true},
        {"99999999999999999999", 2147483648.0f, false},  // saturates instead of overflowing
        {"-99999999999999999999", 1, false},
    };
    for (const ParseCase& c : cases) {
        // The one is added without int overflow: 2147483647 becomes 2147483648.0f, which a float
        // holds exactly.
        EXPECT_EQ(scalePixelsForText(c.text), c.scalePixels) << '"' << c.text << '"';
        if (c.inIntRange) {
            EXPECT_EQ(parseIntLikeAtoi(c.text), std::atoi(c.text)) << c.text;
        }
    }
    // For the two texts outside the int range atoi has no defined result to compare with, so the
    // limits are checked directly.
    EXPECT_EQ(parseIntLikeAtoi("99999999999999999999"), INT_MAX);
    EXPECT_EQ(parseIntLikeAtoi("-99999999999999999999"), INT_MIN);
    EXPECT_EQ(scalePixelsForText(nullptr), 1.0f);
}

// Runs the callback on another thread, as the host does. Joining before the checks orders the
// thread's writes before the reads here.
TEST(ScaleMyView, HostThreadSetsTheSqueezeAndNullIsIgnored) {
    resetGlobalsToLoadValues();
    std::thread([] { NativeCallbacks::ScaleMyView(nullptr); }).join();
    // 100 and false are the load values, so a null text changes neither of them.
    EXPECT_EQ(ScalePixels, 100.0f);
    EXPECT_FALSE(IsScaleWithAnimation);
    // The result is visible without runMainThreadTasks(), so this callback does not go through the
    // queue.
    std::thread([] { NativeCallbacks::ScaleMyView("89"); }).join();
    EXPECT_EQ(ScalePixels, 90.0f);
    EXPECT_TRUE(IsScaleWithAnimation);
    resetGlobalsToLoadValues();
}

struct RequestCase {
    std::function<void()> request;
    // Holds just the call and its arguments; the test adds the time and the event name in front
    // and the closing brace behind.
    std::string line;  // the desktop host's trace line
};

TEST(HostBridge, EveryRequestReachesTheHostWithItsJavaNameAndArguments) {
    const RequestCase cases[] = {
        {demoClass::getInstance, R"("call":"getInstance","args":[])"},
        {demoClass::OrvikPromotion_ShowMoreButton, R"("call":"showMore","args":[])"},
        {demoClass::OrvikPromotion_HideMoreButton, R"("call":"hideMore","args":[])"},
        {[] { demoClass::OrvikPromotion_ShowHomeScreenPopup(true); }, R"("call":"mainScreenTrue","args":[])"},
        {[] { demoClass::OrvikPromotion_ShowHomeScreenPopup(false); }, R"("call":"mainScreenFalse","args":[])"},
        {[] { demoClass::My_LanguageCodeIs(10); }, R"("call":"call_multilang","args":["10"])"},
        {[] { demoClass::My_LanguageCodeIs(3); }, R"("call":"call_multilang","args":["3"])"},
        {demoClass::Open_Share_Sheet, R"("call":"SaveImageAndroidJNI","args":["Image_Save.png"])"},
        {demoClass::ShowFullScreenAd, R"("call":"showInterstitialAd","args":[])"},
        {[] { GoogleAnalytics::setTrackerWithTrackingId("UA-1"); }, R"("call":"setTrackerWithTrackingId","args":["UA-1"])"},
    };
    for (const RequestCase& c : cases) {
        // A fresh capture for each case makes the count of one mean that this request called the
        // host exactly once.
        TraceCapture trace;
        c.request();
        ASSERT_EQ(trace.lines.size(), 1u) << c.line;
        EXPECT_EQ(trace.lines[0], std::string(R"({"t":0.000,"ev":"host",)") + c.line + "}");
    }
}

TEST(HostBridge, NothingIsCalledAtLaunchForBannerAndPromotion) {
    TraceCapture trace;
    demoClass::Initialize_AdmobBanner();
    demoClass::LoadOrvikPromotion();
    // A request known to reach the host proves that the capture works; its line is the one
    // counted, so the two calls before it added nothing.
    demoClass::OrvikPromotion_ShowMoreButton();
    EXPECT_EQ(trace.lines.size(), 1u);
}

// A host that knows no method at all, as an old host would not know sendScreen.
class EmptyHost : public Host {
public:
    // False tells the caller that the host has no such method.
    bool callStatic(const HostMethod&, const std::vector<std::string>&) override { return false; }
};

TEST(HostBridge, AnalyticsWithoutTheMethodLogsTwoDebugLines) {
    setHost(std::make_unique<EmptyHost>());
    TraceCapture trace;
    GoogleAnalytics::sendScreen("Wardlebee_RoomView");
    // The host refuses this call too, but without a log line, so both lines below belong to
    // sendScreen.
    demoClass::OrvikPromotion_HideMoreButton();  // silent
    // Takes the empty host out again, or later tests would find no methods either.
    setHost(nullptr);
    ASSERT_EQ(trace.lines.size(), 2u);
    EXPECT_EQ(trace.lines[0], R"({"t":0.000,"ev":"log","text":"GoogleAnalyticsJni: called"})");
    EXPECT_EQ(trace.lines[1],
              R"({"t":0.000,"ev":"log","text":"GoogleAnalyticsJni: Failed to find static method of sendScreen"})");
}

TEST(HostBridge, AdvertisingCallbacksWaitForTheMainThread) {
    eng::SettingsStore::getInstance()->clear();
    TraceCapture trace;
    std::thread([] { NativeCallbacks::isAdColonyAdAvailable(); }).join();
    // The thread has finished, yet nothing is traced or stored: the callback has merely queued its
    // work.
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_FALSE(eng::SettingsStore::getInstance()->getBoolForKey("isAdColonyAdAvailable"));
    runMainThreadTasks();
    EXPECT_TRUE(eng::SettingsStore::getInstance()->getBoolForKey("isAdColonyAdAvailable"));
    std::thread([] {
        NativeCallbacks::AdColonyVideoShown();
        NativeCallbacks::saveShareCallback();
    }).join();
    runMainThreadTasks();
    EXPECT_FALSE(eng::SettingsStore::getInstance()->getBoolForKey("isAdColonyAdAvailable"));
    // Each AdColony callback gives a message box, a setting and a flush, in the order they were
    // queued. saveShareCallback() adds no line of its own.
    const std::vector<std::string> expected = {
        R"({"t":0.000,"ev":"messagebox","text":"AdColony ad Available","title":"AdColony ad Available"})",
        R"({"t":0.000,"ev":"setting","key":"isAdColonyAdAvailable","value":true})",
        R"({"t":0.000,"ev":"flush"})",
        R"({"t":0.000,"ev":"messagebox","text":"AdColony Video Compelte","title":"AdColony Video Compelte"})",
        R"({"t":0.000,"ev":"setting","key":"isAdColonyAdAvailable","value":false})",
        R"({"t":0.000,"ev":"flush"})",
    };
    EXPECT_EQ(trace.lines, expected);
    eng::SettingsStore::getInstance()->clear();
}

}  // namespace

// The queue itself: a frame with nothing queued runs nothing; what other threads queue runs at
// the next frame, in order, however many frames went by empty; what a task queues waits for the
// frame after.
TEST(MainThreadQueue, RunsWhatWasQueuedByThenInOrderAndLaterWorkAtTheNextCall) {
    runMainThreadTasks();  // whatever earlier tests left
    std::vector<std::string> ran;
    runMainThreadTasks();
    EXPECT_TRUE(ran.empty());
    std::thread([&] {
        runOnMainThread([&] { ran.push_back("a"); });
        runOnMainThread([&] {
            ran.push_back("b");
            // Queued while the queue is being run, so it must wait for the next call. If it ran in
            // the same one, a task that queues itself again would keep the frame from ending.
            runOnMainThread([&] { ran.push_back("from b"); });
        });
    }).join();
    EXPECT_TRUE(ran.empty()) << "nothing runs off the main thread's call";
    runMainThreadTasks();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    runMainThreadTasks();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "from b"}));
    for (int i = 0; i < 3; ++i) runMainThreadTasks();
    std::thread([&] { runOnMainThread([&] { ran.push_back("c"); }); }).join();
    runMainThreadTasks();
    EXPECT_EQ(ran.back(), "c");
    EXPECT_EQ(ran.size(), 4u);

    // Many threads at once: every task runs exactly once.
    std::atomic<int> count{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads of 250 tasks make 1000. The tasks refer to the local `count`, so all of
            // them must have run before the test returns.
            for (int i = 0; i < 250; ++i) runOnMainThread([&] { ++count; });
        });
    // Bounds the loop, so that a lost task ends in a failed check and not in an endless wait.
    int runs = 0;
    while (count < 1000 && runs++ < 100000) runMainThreadTasks();
    // The loop may give up while threads are still queuing. Joining them first lets the last run
    // pick up everything left before the exact count is checked.
    for (std::thread& t : threads) t.join();
    runMainThreadTasks();
    EXPECT_EQ(count, 1000);
}
