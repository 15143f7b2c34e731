#include "app/main_thread.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_tasks;
// Set with the queue's lock held whenever a task is added, cleared with it held when the queue
// is taken: a frame with nothing queued (nearly every frame) takes no lock.
std::atomic<bool> g_pending{false};

}  // namespace

void runOnMainThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tasks.push_back(std::move(task));
    g_pending.store(true, std::memory_order_release);
}

void runMainThreadTasks() {
    if (!g_pending.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        tasks.swap(g_tasks);
        g_pending.store(false, std::memory_order_relaxed);
    }
    for (auto& task : tasks) task();
}
