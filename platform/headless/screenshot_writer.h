// Headless screenshots without holding up the run: the game's thread takes the frame's draw
// list and readies its pictures (decoding those still waiting, side by side, and copying any
// whose pixels may still change, a canvas); a few worker threads then draw it with the software
// renderer (the pixels every screenshot has always had), encode it and write it while the game
// plays on. The pictures a frame draws are held until it is written, and let go of on the
// game's thread.
//
// The file is opened on the game's thread, so a folder that cannot be written is reported at
// the frame of the screenshot, as ever. The PNG uses the fast encoding (the same pixels, a
// larger file) and is written beside the target and renamed over it, so a reader never sees
// half a file. finish() waits for every file; a write that failed on a worker (a full disk) is
// logged there, in the order the screenshots were taken, so the trace stays reproducible.
// At most a few frames wait for a worker at a time: past that, take() waits for one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/render/draw_list.h"

namespace eng {
class SdlRenderer;
class Texture2D;
}  // namespace eng

namespace platform {

class ScreenshotWriter {
public:
    // `workers` 0: one fewer than the machine's cores, between 1 and 8.
    explicit ScreenshotWriter(unsigned workers = 0);
    ~ScreenshotWriter();  // finish() without logging

    // Queues `list` to be drawn at width x height (design space `design`) as the PNG `path`.
    // False, with the log lines a failed screenshot has always had, when the file cannot be
    // opened; the picture is then dropped.
    bool take(const eng::DrawList& list, int width, int height, eng::Size design, const std::string& path);
    // Waits until every screenshot taken is on disk, then logs each that failed.
    void finish();

    unsigned workers() const { return static_cast<unsigned>(threads_.size()); }
    size_t maxWaiting() const { return maxWaiting_; }
    // Frames taken and not yet on disk.
    size_t waiting() {
        std::lock_guard<std::mutex> lock(mutex_);
        return inFlight_;
    }

private:
    struct Job {
        uint64_t order = 0;
        std::string path;
        std::FILE* file = nullptr;
        int width = 0, height = 0;
        eng::Size design;
        eng::DrawList list;
        std::vector<eng::RefPtr<eng::Texture2D>> held;  // released on the game's thread only
    };
    void work();
    // Lets go, on the game's thread, of the pictures of every frame written.
    void releaseWritten();

    std::vector<std::vector<eng::RefPtr<eng::Texture2D>>> written_;  // pictures to let go of
    std::vector<std::thread> threads_;
    size_t maxWaiting_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_, room_;
    std::deque<Job> queue_;
    size_t inFlight_ = 0;  // queued or being written
    bool stopping_ = false;
    uint64_t taken_ = 0;
    std::vector<std::pair<uint64_t, std::string>> failed_;  // order, path
};

}  // namespace platform
