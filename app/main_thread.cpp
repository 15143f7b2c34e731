#include "app/main_thread.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_tasks;

}  // namespace

void runOnMainThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tasks.push_back(std::move(task));
}

void runMainThreadTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        tasks.swap(g_tasks);
    }
    for (auto& task : tasks) task();
}
