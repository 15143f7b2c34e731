// Writing behind the frames: jobs on one worker in order, their results handed back on the
// game's thread only when asked, and the settings store and saved files on top of it.
#include "engine/services/write_behind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "engine/services/file_utils.h"
#include "engine/services/settings_store.h"
#include "test_support.h"

using eng::WriteBehind;
using testing_support::Capture;
using testing_support::TempDir;

namespace {

// Exercises WriteBehind alone, then with SettingsStore and FileUtils on top of it. A posted job
// runs on the worker, and its done callback waits until the test's thread calls deliverFinished()
// or finishAll(). WriteBehind is one shared object, so the fixture switches it on for each test
// and off afterwards, which the test of the switched-off mode relies on. Files and results are
// therefore looked at only after finishAll(), except where a test checks what has happened before
// it.
class WriteBehindTest : public ::testing::Test {
protected:
    void SetUp() override { behind->setEnabled(true); }
    void TearDown() override { behind->setEnabled(false); }
    WriteBehind* behind = WriteBehind::getInstance();
};

}  // namespace

TEST(WriteBehindOff, WorkAndDoneRunAtOnceOnTheCallersThread) {
    WriteBehind* behind = WriteBehind::getInstance();
    ASSERT_FALSE(behind->enabled()) << "off unless the window turns it on";
    std::vector<std::string> steps;
    const auto me = std::this_thread::get_id();
    // The work returns false so that "done failed" proves its result reaches the callback.
    behind->post([&] { steps.push_back("work"); EXPECT_EQ(std::this_thread::get_id(), me); return false; },
                 [&](bool ok) { steps.push_back(ok ? "done ok" : "done failed"); });
    steps.push_back("after post");
    EXPECT_EQ(steps, (std::vector<std::string>{"work", "done failed", "after post"}));
}

TEST_F(WriteBehindTest, JobsRunInOrderOffTheThreadAndDeliverOnlyWhenAsked) {
    std::promise<void> release;
    // A shared future can be copied, so each job holds its own handle to the gate.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> ran{0};
    // Filled on the worker without a lock; this thread reads it only after finishAll().
    std::vector<std::thread::id> workers;
    std::vector<std::pair<int, bool>> delivered;
    for (int i = 0; i < 3; ++i) {
        behind->post(
            [&, i, gate] {
                // Job 0 holds up the only worker, and jobs 1 and 2 queue behind it, so the checks
                // before the release cannot race with a finished job.
                if (i == 0) gate.wait();
                // fetch_add() returns the count before adding, which equals i only if the jobs run
                // in order.
                EXPECT_EQ(ran.fetch_add(1), i) << "jobs run in the order posted";
                workers.push_back(std::this_thread::get_id());
                return i != 1;
            },
            [&, i](bool ok) { delivered.emplace_back(i, ok); });
    }
    behind->deliverFinished();
    EXPECT_TRUE(delivered.empty()) << "nothing has finished yet";
    EXPECT_EQ(ran.load(), 0);
    // Has to come before finishAll(), which would otherwise wait for a job that waits for this
    // gate.
    release.set_value();
    behind->finishAll();
    EXPECT_EQ(delivered, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, true}}));
    ASSERT_EQ(workers.size(), 3u);
    EXPECT_NE(workers[0], std::this_thread::get_id());

    // A finished job waits for the next delivery; it is handed over once.
    behind->post([] { return true; }, [&](bool) { delivered.emplace_back(9, true); });
    // The worker may finish at any moment, so delivery is polled until the fourth entry arrives.
    while (delivered.size() < 4) {
        behind->deliverFinished();
        std::this_thread::yield();
    }
    // A result handed over twice would make this five entries.
    behind->deliverFinished();
    EXPECT_EQ(delivered.size(), 4u);
}

TEST_F(WriteBehindTest, TheSettingsStoreLandsItsLastFlushAndRetriesAFailedOne) {
    TempDir dir;
    auto* store = eng::SettingsStore::getInstance();
    const std::string path = dir.file("settings.txt");
    store->open(path);
    store->setIntegerForKey("SpineIndex", 1);
    EXPECT_TRUE(store->flush());
    // Set with no wait after the first flush, so the file must end up with 2 and not the earlier
    // 1.
    store->setIntegerForKey("SpineIndex", 2);
    store->setBoolForKey("IsAppOpenFirsTime_Spine", true);
    EXPECT_TRUE(store->flush());
    behind->finishAll();
    eng::SettingsStore::Entries onDisk;
    std::string error;
    ASSERT_TRUE(eng::SettingsStore::parse(testing_support::readFile(path), onDisk, error)) << error;
    EXPECT_EQ(onDisk, (eng::SettingsStore::Entries{{"IsAppOpenFirsTime_Spine", true}, {"SpineIndex", 2}}));

    // A folder where the file goes: the write fails on the worker, is logged when delivered,
    // and the next flush writes again instead of thinking the store clean.
    std::filesystem::remove(path);
    // The folder has something in it, so a plain remove or rename cannot clear it out of the way.
    std::filesystem::create_directories(path + "/in the way");
    // Made after the successful writes, so the one log line expected below belongs to the failed
    // write.
    Capture cap;
    store->setIntegerForKey("SpineIndex", 3);
    store->flush();
    behind->finishAll();
    ASSERT_EQ(cap.logs.size(), 1u);
    EXPECT_NE(cap.logs[0].find("cannot save the settings store"), std::string::npos) << cap.logs[0];
    std::filesystem::remove_all(path);
    store->flush();  // nothing set since: only a store still marked dirty writes
    behind->finishAll();
    ASSERT_TRUE(eng::SettingsStore::parse(testing_support::readFile(path), onDisk, error)) << error;
    EXPECT_EQ(std::get<int>(onDisk.at("SpineIndex")), 3);
    // The store is shared by the whole process, so it is moved off this path before dir deletes
    // the folder.
    store->open("");
}

TEST_F(WriteBehindTest, AFileWrittenBehindIsTracedWhenDeliveredAndBadNamesFailAtOnce) {
    TempDir dir;
    auto* files = eng::FileUtils::getInstance();
    files->setWritablePath(dir.file("data"));
    Capture cap;
    std::vector<bool> results;
    files->writeFileAtomicallyBehind(
        "Image_Save.png",
        [](std::vector<uint8_t>& bytes) {
            bytes = {1, 2, 3};
            return true;
        },
        [&](bool ok) {
            // The guard keeps back() off an empty vector. ASSERT leaves only this lambda, and the
            // result missing from the list would then fail the comparison below.
            ASSERT_FALSE(cap.trace.empty());
            EXPECT_NE(cap.trace.back().find("file_written"), std::string::npos) << "the file_written line comes first";
            results.push_back(ok);
        });
    // A producer that returns false means no file and no trace line, only a false result at
    // delivery.
    files->writeFileAtomicallyBehind("nothing.png", [](std::vector<uint8_t>&) { return false; },
                                     [&](bool ok) { results.push_back(ok); });
    // The name is refused before the producer is needed, so a null one will do.
    files->writeFileAtomicallyBehind("../escape.png", nullptr, [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>{false}) << "a name outside the data folder fails at once";
    EXPECT_EQ(cap.logs.size(), 1u);
    behind->finishAll();
    // The refused name comes first although it was requested last; the other two follow in the
    // order posted.
    EXPECT_EQ(results, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(testing_support::readFile(dir.file("data/Image_Save.png")), "\x01\x02\x03");
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/nothing.png")));
    int written = 0;
    for (const std::string& line : cap.trace) {
        if (line.find("file_written") == std::string::npos) continue;
        ++written;
        // The path is traced as the caller gave it, without the scratch folder, so the whole line
        // can be compared.
        EXPECT_EQ(line, R"({"t":0.000,"ev":"file_written","path":"Image_Save.png"})");
    }
    EXPECT_EQ(written, 1) << "only the file that was written";
}
