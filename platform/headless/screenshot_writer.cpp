/*
 * Turns recorded draw lists into PNG files on a pool of threads. take() runs on the caller's
 * thread: it builds a self-contained Job and queues it, blocking while too many are in flight.
 * work() pops a job, draws and encodes it, then hands its pictures back through written_ for
 * releaseWritten() to drop on a caller's thread. One mutex guards the queue, the counts and both
 * result lists; wake_ tells workers of a job or of stopping, room_ tells take() and finish() that
 * a job has ended.
 */
#include "platform/headless/screenshot_writer.h"

#ifdef WARDLEBEE_HAVE_SDL

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <utility>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/render/renderer_sdl.h"
#include "engine/sprites/texture.h"

namespace platform {

namespace {

// The two lines a failed screenshot has always logged.
void logFailed(const std::string& path) {
    eng::log("screenshot: cannot write %s", path.c_str());
    eng::log("screenshot: could not write %s", path.c_str());
}

}  // namespace

ScreenshotWriter::ScreenshotWriter(unsigned workers) {
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 2, so
    // one worker. 4 cores give 3 workers, 16 give 8.
    if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1;
    // Enough frames waiting to keep every worker busy, few enough to bound the memory (a
    // 1024 x 768 frame is 3 MB).
    maxWaiting_ = 2 * static_cast<size_t>(workers);
    // Started in the body, once every member is built: mutex_ and wake_ are declared after
    // threads_, and work() uses them at once.
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

ScreenshotWriter::~ScreenshotWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so a worker that has just tested its condition but not yet gone to
        // sleep cannot miss the notify. Jobs still queued are written before the joins return.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    releaseWritten();
}

bool ScreenshotWriter::take(const eng::DrawList& list, int width, int height, eng::Size design,
                            const std::string& path) {
    releaseWritten();
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) {
        logFailed(path);
        return false;
    }
    Job job;
    job.path = path;
    job.file = file;
    job.width = width;
    job.height = height;
    job.design = design;
    job.list = list;
    // Everything a worker will read is settled here: pixels decoded, opacity worked out, and a
    // copy of each picture that may still change, so the worker reads only what no one writes.
    std::vector<eng::Texture2D*> waiting;
    for (const eng::DrawCommand& cmd : job.list.commands)
        if (cmd.texture && cmd.texture->isDecodePending()) waiting.push_back(cmd.texture);
    eng::decodeWaitingPictures(waiting, workers() + 1);
    // Maps each picture to the one the worker will read, so a canvas drawn by three commands is
    // copied once and all three point at that copy.
    std::unordered_map<eng::Texture2D*, eng::Texture2D*> readied;
    for (eng::DrawCommand& cmd : job.list.commands) {
        if (!cmd.texture) continue;
        auto [it, fresh] = readied.try_emplace(cmd.texture, cmd.texture);
        if (fresh) {
            eng::Texture2D* t = cmd.texture;
            if (t->changesPixels())
                it->second = eng::Texture2D::createWithPixels(t->getPixelsWide(), t->getPixelsHigh(), t->getPixels(),
                                                              t->getName());
            it->second->getPixels();
            it->second->isOpaque();
            // The commands hold raw pointers; this reference keeps the picture alive while the
            // worker draws.
            job.held.emplace_back(it->second);
        }
        cmd.texture = it->second;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Jobs being drawn count too: with 4 workers the limit is 8, for example 4 being drawn and
        // 4 queued.
        room_.wait(lock, [this] { return inFlight_ < maxWaiting_; });
        job.order = taken_++;
        ++inFlight_;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void ScreenshotWriter::work() {
    std::unique_ptr<eng::SdlRenderer> renderer;  // this worker's own
    int rendererWidth = 0, rendererHeight = 0;
    eng::Image frame;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();

        if (!renderer || job.width != rendererWidth || job.height != rendererHeight) {
            renderer = eng::SdlRenderer::createSoftware(job.width, job.height);
            rendererWidth = job.width;
            rendererHeight = job.height;
        }
        renderer->setDesignSize(job.design);
        renderer->render(job.list);
        std::vector<uint8_t> png;
        bool ok = renderer->readPixels(frame) &&
                  eng::encodePng(frame.rgba.data(), frame.width, frame.height, false, png, eng::PngEncoding::Fast);
        ok = ok && std::fwrite(png.data(), 1, png.size(), job.file) == png.size();
        // Closed even after a failure, and before the rename. Buffered bytes may reach the disk
        // only here, so a failed close fails the screenshot.
        if (std::fclose(job.file) != 0) ok = false;
        const std::string part = job.path + ".part";
        std::error_code ec;
        if (ok) std::filesystem::rename(part, job.path, ec);
        if (!ok || ec) {
            std::filesystem::remove(part, ec);
            // remove() has overwritten ec, so ok alone carries the failure from here on.
            ok = false;
        }

        lock.lock();
        // Moved out so that destroying job on this thread releases no picture. Pictures and
        // failure are stored under the same lock as the count, so finish() sees them all once
        // inFlight_ is 0.
        written_.push_back(std::move(job.held));
        if (!ok) failed_.emplace_back(job.order, job.path);
        --inFlight_;
        room_.notify_all();
    }
}

void ScreenshotWriter::releaseWritten() {
    std::vector<std::vector<eng::RefPtr<eng::Texture2D>>> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the swap needs the lock; the pictures are let go of when done is destroyed, after
        // the lock is released.
        done.swap(written_);
    }
}

void ScreenshotWriter::finish() {
    std::vector<std::pair<uint64_t, std::string>> failed;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return inFlight_ == 0; });
        // Taking the list leaves failed_ empty, so a second finish() does not log the same
        // failures again.
        failed.swap(failed_);
    }
    releaseWritten();
    std::sort(failed.begin(), failed.end());
    for (const auto& [order, path] : failed) logFailed(path);
}

}  // namespace platform

#endif  // WARDLEBEE_HAVE_SDL
