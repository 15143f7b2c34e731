/*
 * Plays the game without a window, on a clock that advances by a fixed dt per frame. runHeadless
 * reads and checks the script, opens the trace, sets the engine up for unattended running and
 * hands over to Runner. Runner turns the timed commands into events with frame numbers and then
 * loops: perform the events due, let an optional session act, settle the director, advance one
 * frame, record. The trace writer refers to a local object of runHeadless, so it must be removed
 * before that object goes away.
 */
#include "platform/headless/runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/host_bridge.h"
#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/input/input_dispatcher.h"
#include "engine/render/draw_list.h"
#include "engine/scene/director.h"
#include "engine/scene/dump.h"
#include "engine/services/atomic_file.h"
#include "engine/services/message_box.h"
#include "engine/sprites/texture.h"
#include "platform/headless/anim_trace.h"
#include "platform/common/game_setup.h"
#include "platform/common/limits.h"
#include "platform/common/quote.h"
#include "platform/headless/screenshot_writer.h"
#include "platform/headless/script.h"
#include "play/session.h"
#ifdef WARDLEBEE_HAVE_SDL
#include "engine/render/renderer_sdl.h"
#endif

namespace platform {
namespace {

using Kind = ScriptCommand::Kind;

// One thing that happens at the start of a frame: a script command, or a piece of one
// (the touches of a tap or a drag).
struct Event {
    // Index of the frame before which the command is performed, counted from 0.
    long long frame;
    size_t order;  // keeps script order among events of one frame
    ScriptCommand command;
};

// Destination of trace lines: nowhere, standard output or a file. With an empty target open
// succeeds but active() stays false, and write may be called only while it is true. The destructor
// closes, so runHeadless can return early at any point.
class TraceOutput {
public:
    ~TraceOutput() { close(); }

    bool open(const std::string& target) {
        if (target.empty()) return true;
        if (target == "-") {
            out_ = stdout;
        } else {
            out_ = std::fopen(target.c_str(), "w");
            if (!out_) return false;
            // Only a stream opened here is closed here; standard output is just flushed, as other
            // code may still print to it.
            owned_ = true;
        }
        return true;
    }
    bool active() const { return out_ != nullptr; }
    void write(const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fputc('\n', out_);
        unflushed_ = true;
    }
    // Once a frame: a run that is killed or aborts keeps everything up to its last frame.
    void endFrame() {
        if (!unflushed_) return;
        std::fflush(out_);
        unflushed_ = false;
    }
    void close() {
        if (!out_) return;
        std::fflush(out_);
        if (owned_) std::fclose(out_);
        // Clearing the pointer makes a second close harmless, which happens when the destructor
        // follows an explicit close.
        out_ = nullptr;
    }

private:
    std::FILE* out_ = nullptr;
    bool owned_ = false;
    bool unflushed_ = false;
};

// A script names files by the path it wants; the folder on the way is made for it.
void makeParentFolder(const std::string& file) {
    // A bare file name has an empty parent and needs no folder. Failure is not reported here; for
    // a dump, opening the file then fails and is logged.
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

// Reads the source to its end before the game starts, so a script piped in must be closed by its
// sender before the run begins. Binary mode keeps a file's bytes unchanged.
bool readScript(const std::string& source, std::string& text) {
    if (source == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Performs one run. The session is null when only the script drives the game; when there is one,
// script events due in a frame still come before its turn.
class Runner {
public:
    Runner(const Options& options, std::vector<ScriptCommand> script)
        : options_(options), dt_(options.dt), script_(std::move(script)) {
        // Without --seed the session gets 1, a fixed value instead of a random one, so repeated
        // runs start it alike.
        const uint64_t seed = options.seed.value_or(1);
        if (options.monkey) {
            session_ = play::monkey(seed, dt_, *options.monkey);
        } else if (options.autoplay) {
            // Without --until, one full round: the demo that scripts/play shows.
            session_ = play::autoplay(seed, dt_, options.until ? std::nullopt : std::optional<int>(1));
        }
    }

    int run(TraceOutput& trace) {
        trace_ = &trace;
        expand();
        const eng::Size frame = options_.frameSize
                                    ? eng::Size(static_cast<float>(options_.frameSize->width),
                                                static_cast<float>(options_.frameSize->height))
                                    : eng::Size(1024, 768);
        rendererInit(static_cast<int>(frame.width), static_cast<int>(frame.height));

        // The loop performs the events of this frame but does not advance the game again. With
        // --until 0.5 and dt 1/60 it is 30: frames 0 to 29 are advanced, and a command at 0.5
        // still takes effect. Commands later than that are dropped.
        const long long lastFrame = endFrame();
        size_t next = 0;
        for (long long k = 0; k <= lastFrame && !quit_; ++k) {
            while (next < events_.size() && events_[next].frame <= k && !quit_) perform(events_[next++].command);
            // Returning false ends the run. The time passed is k * dt, computed afresh each turn
            // so that rounding errors do not add up.
            if (session_ && !quit_ && !session_->beforeFrame(static_cast<double>(k) * dt_)) quit_ = true;
            // Done before the break, so it also follows the last events of a run, including those
            // that led to a quit.
            eng::Director::getInstance()->settleBetweenFrames();
            if (quit_ || k == lastFrame) break;
            appFrame(static_cast<float>(dt_));
            if (options_.traceAnim) anim_.afterFrame(eng::Director::getInstance()->getRunningScene());
            screenshotNewScene();
            trace.endFrame();
        }
#ifdef WARDLEBEE_HAVE_SDL
        if (shots_) shots_->finish();  // every file on disk before the run ends
#endif
        return session_ ? session_->exitCode() : 0;
    }

private:
    // First frame at or after time t. With dt 1/60, 0.51 s is 30.6 frames and gives 31. The small
    // subtraction absorbs rounding: a quotient that comes out a hair above 30 still gives 30
    // instead of slipping a frame.
    long long frameAt(double t) const { return static_cast<long long>(std::ceil(t / dt_ - 1e-6)); }

    // Script commands to frame events, taps and drags spread over their frames.
    void expand() {
        size_t order = 0;
        auto add = [&](long long frame, ScriptCommand c) { events_.push_back({frame, order++, std::move(c)}); };
        for (const ScriptCommand& c : script_) {
            const long long f = frameAt(c.time);
            if (c.kind == Kind::Tap) {
                ScriptCommand down = c, up = c;
                down.kind = Kind::Down;
                up.kind = Kind::Up;
                add(f, down);
                // The release comes one frame later, so the game advances once with the finger
                // down.
                add(f + 1, up);
            } else if (c.kind == Kind::Drag) {
                ScriptCommand down = c;
                down.kind = Kind::Down;
                add(f, down);
                // At least one move is made, which also keeps the division by steps below from
                // being by zero.
                const int steps = std::max(1, c.steps);
                for (int i = 1; i <= steps; ++i) {
                    const float s = static_cast<float>(i) / static_cast<float>(steps);
                    ScriptCommand move = c;
                    move.kind = Kind::Move;
                    move.point = c.point + (c.to - c.point) * s;
                    // A drag at 1 s lasting 0.5 s in 5 steps, with dt 1/60, goes down at frame 60
                    // and moves at 66, 72, 78, 84 and 90. The last move is at the end point
                    // already. The release is also at frame 90 but is added later, so its order
                    // number puts it after that move. Steps closer together than dt share a frame.
                    add(frameAt(c.time + c.duration * i / steps), move);
                }
                ScriptCommand up = c;
                up.kind = Kind::Up;
                up.point = c.to;
                add(frameAt(c.time + c.duration), up);
            } else {
                add(f, c);
            }
        }
        // Sorting is needed because a drag's events can reach past the commands that follow it,
        // and run walks the list just once from the front.
        std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
            return a.frame != b.frame ? a.frame < b.frame : a.order < b.order;
        });
    }

    // --until wins over everything else. Otherwise a script runs one second past its last expanded
    // event, a drag's release included: if that is frame 90 at dt 1/60, the end is 2.5 s, frame
    // 150. With no events the run lasts one second.
    long long endFrame() const {
        if (options_.until) return frameAt(*options_.until);
        // A session ends the run itself.
        if (session_) return frameAt(kMaxRunSeconds);
        double last = 0;
        for (const Event& e : events_) last = std::max(last, static_cast<double>(e.frame) * dt_);
        return frameAt(last + 1.0);
    }

    void perform(const ScriptCommand& c) {
        eng::InputDispatcher* input = eng::Director::getInstance()->getInputDispatcher();
        switch (c.kind) {
            case Kind::Down: input->touchBegan(c.finger, c.point); break;
            case Kind::Move: input->touchMoved(c.finger, c.point); break;
            case Kind::Up: input->touchEnded(c.finger, c.point); break;
            case Kind::Cancel: input->touchCancelled(c.finger, c.point); break;
            case Kind::Back: input->backKey(); break;
            case Kind::Background: appEnterBackground(); break;
            case Kind::Foreground: appEnterForeground(); break;
            case Kind::Surface: rendererInit(c.width, c.height); break;
            case Kind::Host: hostCallback(c); break;
            case Kind::Dump: dump(c.file); break;
            case Kind::Screenshot: screenshot(c.file); break;
            // The loop tests the flag before each event, so commands after quit in the same frame
            // are not performed.
            case Kind::Quit: quit_ = true; break;
            case Kind::Tap:
            case Kind::Drag: break;  // expanded into touches
        }
    }

    // As the JNI side would: on a thread of the host's, which the game does not control.
    static void hostCallback(const ScriptCommand& c) {
        std::string name = c.hostCall, arg = c.hostArg;
        std::thread host([name, arg] {
            if (name == "ScaleMyView") NativeCallbacks::ScaleMyView(arg.c_str());
            else if (name == "isAdColonyAdAvailable") NativeCallbacks::isAdColonyAdAvailable();
            else if (name == "AdColonyVideoShown") NativeCallbacks::AdColonyVideoShown();
            else if (name == "saveShareCallback") NativeCallbacks::saveShareCallback();
        });
        // Joining at once means the host's call has returned before the next event is performed,
        // so the two threads never run the game's code side by side and the order of events stays
        // repeatable.
        host.join();
    }

    // With a file name the bare JSON goes there. Without one it is wrapped as a trace line with
    // the director's time, and goes to the trace if there is one, else to standard output, so it
    // cannot break into a trace being written there.
    void dump(const std::string& file) {
        const std::string json = eng::dumpSceneGraph(eng::Director::getInstance()->getRunningScene());
        if (!file.empty()) {
            makeParentFolder(file);
            std::ofstream out(file, std::ios::binary);
            out << json << '\n';
            if (!out) eng::log("dump: could not write %s", file.c_str());
            return;
        }
        char t[32];
        std::snprintf(t, sizeof t, "%.3f", eng::Director::getInstance()->getTotalTime());
        const std::string line = std::string("{\"t\":") + t + ",\"ev\":\"dump\",\"scene\":" + json + "}";
        if (trace_->active()) {
            trace_->write(line);
        } else {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
        }
    }

    void screenshot(const std::string& file) {
#ifdef WARDLEBEE_HAVE_SDL
        makeParentFolder(file);
        auto* director = eng::Director::getInstance();
        // The list is a member cleared for each shot; without the clear a picture would also hold
        // the previous shot's drawing.
        shotList_.clear();
        director->visit(shotList_);
        const eng::Size frame = director->getFrameSize();
        if (!shots_) shots_ = std::make_unique<ScreenshotWriter>();
        shots_->take(shotList_, static_cast<int>(frame.width), static_cast<int>(frame.height), director->getWinSize(),
                     file);
#else
        eng::log("screenshots are not available in this build (%s not written)", file.c_str());
#endif
    }

    void screenshotNewScene() {
        if (options_.screenshotDir.empty()) return;
        auto* director = eng::Director::getInstance();
        eng::Scene* scene = director->getRunningScene();
        // A scene still in transition is left unrecorded, so it is tried again each frame and
        // taken on the first one after the fade. Only the latest scene is remembered: going from A
        // to B and back to the same A takes A twice.
        if (!scene || director->isTransitioning() || scene == lastShot_) return;
        lastShot_ = scene;
        std::error_code ec;
        std::filesystem::create_directories(options_.screenshotDir, ec);
        char name[32];
        // Incremented before use, so the first picture is 001-; numbers above 999 simply grow
        // wider.
        std::snprintf(name, sizeof name, "%03d-", ++sceneShots_);
        screenshot((std::filesystem::path(options_.screenshotDir) / (name + scene->getScreenName() + ".png")).string());
    }

    // A reference, so the options passed in must outlive the Runner, as they do in runHeadless.
    const Options& options_;
    const double dt_;
    std::vector<ScriptCommand> script_;
    std::vector<Event> events_;
    TraceOutput* trace_ = nullptr;
    AnimTrace anim_;
    std::unique_ptr<play::Session> session_;
    bool quit_ = false;
    const eng::Scene* lastShot_ = nullptr;  // compared only, never dereferenced
    int sceneShots_ = 0;
#ifdef WARDLEBEE_HAVE_SDL
    eng::DrawList shotList_;
    std::unique_ptr<ScreenshotWriter> shots_;  // made with the first screenshot
#endif
};

}  // namespace

// Script and options are checked before the trace is opened, because opening truncates the file: a
// mistyped script leaves an earlier trace intact. Each failure up to the start of the run prints
// to stderr and returns kUsageExitCode; after that the code comes from the session, or is 0.
int runHeadless(const Options& options) {
    std::vector<ScriptCommand> commands;
    if (!options.script.empty()) {
        std::string text;
        if (!readScript(options.script, text)) {
            std::fprintf(stderr, "wardlebee: --script: cannot read %s\n", quotedForError(options.script).c_str());
            return kUsageExitCode;
        }
        ScriptResult parsed = parseScript(text);
        if (!parsed.ok()) {
            std::fprintf(stderr, "%s\n", parsed.error.c_str());
            return kUsageExitCode;
        }
        commands = std::move(parsed.commands);
    }

    if (std::string error = checkGameOptions(options); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kUsageExitCode;
    }
    TraceOutput trace;
    if (!trace.open(options.trace)) {
        std::fprintf(stderr, "wardlebee: --trace: cannot write %s\n", quotedForError(options.trace).c_str());
        return kUsageExitCode;
    }
    if (trace.active()) {
        eng::trace::setWriter([&trace](const std::string& line) { trace.write(line); });
        // Stamps lines with the director's time instead of the system clock. Writer and clock are
        // installed before setUpGame, so what it traces is captured too.
        eng::trace::setClock([] { return eng::Director::getInstance()->getTotalTime(); });
        // The trace holds every log line; standard output must carry nothing else.
        eng::setLogEcho(false);
    }
    // Headless has no one to show a message box to: the trace line is all of it.
    eng::setMessageBoxHandler([](const std::string&, const std::string&) {});
    // Nothing is shown: a picture's pixels are decoded only for what draws it (a screenshot,
    // a canvas), and a run without screenshots decodes next to nothing.
    eng::TextureCache::getInstance()->setDecodeOnFirstRead(true);
    // A run in virtual time must not wait on the disk: its store and files stay whole if the
    // process is killed (atomic renames), and need not outlive a power cut.
    eng::setSyncToDisk(false);

    if (std::string error = setUpGame(options); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // The writer captured the local trace by reference; left in place, a later emit would use
        // a destroyed object.
        eng::trace::setWriter({});
        return kUsageExitCode;
    }
    Runner runner(options, std::move(commands));
    const int code = runner.run(trace);
    // Detach first, then close: write does not check for a closed stream, so a line arriving after
    // close would go to a null pointer.
    eng::trace::setWriter({});
    trace.close();
    return code;
}

}  // namespace platform
