#include "platform/headless/screenshot_writer.h"

#ifdef WARDLEBEE_HAVE_SDL

#include <algorithm>
#include <filesystem>
#include <utility>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/render/renderer_sdl.h"
#include "engine/sprites/texture.h"

namespace platform {

ScreenshotWriter::ScreenshotWriter(unsigned workers) {
    if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1;
    // Enough frames waiting to keep every worker busy, few enough to bound the memory (a
    // 1024 x 768 frame is 3 MB).
    maxWaiting_ = 2 * static_cast<size_t>(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

ScreenshotWriter::~ScreenshotWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool ScreenshotWriter::take(const eng::DrawList& list, int width, int height, eng::Size design,
                            const std::string& path) {
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) {
        eng::log("screenshot: cannot write %s", path.c_str());
        eng::log("screenshot: could not write %s", path.c_str());
        return false;
    }
    if (!renderer_ || width != rendererWidth_ || height != rendererHeight_) {
        renderer_ = eng::SdlRenderer::createSoftware(width, height);
        rendererWidth_ = width;
        rendererHeight_ = height;
    }
    std::vector<eng::Texture2D*> pictures;
    for (const eng::DrawCommand& cmd : list.commands)
        if (cmd.texture && cmd.texture->isDecodePending()) pictures.push_back(cmd.texture);
    eng::decodeWaitingPictures(pictures, workers() + 1);
    renderer_->setDesignSize(design);
    renderer_->render(list);
    Job job;
    job.path = path;
    job.file = file;
    eng::Image image;
    {
        // A buffer a worker is done with: copying into it touches no fresh pages.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            image.rgba = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    renderer_->readPixels(image);
    job.width = image.width;
    job.height = image.height;
    job.rgba = std::move(image.rgba);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return inFlight_ < maxWaiting_; });
        job.order = taken_++;
        ++inFlight_;
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void ScreenshotWriter::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();

        std::vector<uint8_t> png;
        bool ok = eng::encodePng(job.rgba.data(), job.width, job.height, false, png, eng::PngEncoding::Fast);
        ok = ok && std::fwrite(png.data(), 1, png.size(), job.file) == png.size();
        if (std::fclose(job.file) != 0) ok = false;
        const std::string part = job.path + ".part";
        std::error_code ec;
        if (ok) std::filesystem::rename(part, job.path, ec);
        if (!ok || ec) {
            std::filesystem::remove(part, ec);
            ok = false;
        }

        lock.lock();
        if (spare_.size() < maxWaiting_) spare_.push_back(std::move(job.rgba));
        if (!ok) failed_.emplace_back(job.order, job.path);
        --inFlight_;
        room_.notify_all();
    }
}

void ScreenshotWriter::finish() {
    std::vector<std::pair<uint64_t, std::string>> failed;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return inFlight_ == 0; });
        failed.swap(failed_);
    }
    std::sort(failed.begin(), failed.end());
    for (const auto& [order, path] : failed) {
        eng::log("screenshot: cannot write %s", path.c_str());
        eng::log("screenshot: could not write %s", path.c_str());
    }
}

}  // namespace platform

#endif  // WARDLEBEE_HAVE_SDL
