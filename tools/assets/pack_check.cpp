/*
 * Checks an asset folder against its manifest and collects what it finds as lines of text, so one
 * run lists the problems together. checkDir() reads and parses the manifest, then check() walks
 * the entries and sends each to the Checker method for its kind. Those methods first read the
 * file, which separates MISSING and UNREADABLE from BROKEN, and then decode it with libpng,
 * SDL_mixer, RapidJSON or the engine's own readers. The engine's readers complain through the log,
 * so their log lines are caught and turned into the reason. Notes are kept apart from problems,
 * for sounds that could not be decoded because audio was unavailable.
 */
#include "tools/assets/pack_check.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <png.h>
#include <rapidjson/document.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/particles/particle_system.h"
#include "engine/sprites/texture.h"
#include "engine/services/file_utils.h"
#include "engine/services/value.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton_json.h"

namespace packcheck {

// On failure `error` holds the reason and `out` is left alone. The exact text "missing" is a
// contract: Checker::read() and checkDir() compare against it to choose between MISSING and
// UNREADABLE, so rewording it changes the reports. stat comes first because it tells an absent
// file from other failures, and a folder from a file.
bool readFile(const std::string& path, std::string& out, std::string& error) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        error = errno == ENOENT ? "missing" : std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "read error";
        return false;
    }
    out = ss.str();
    return true;
}

// Uses libpng's simplified API in two steps: the first reads the header, so the size can be
// checked before memory is taken for the pixels. At the limit of 8192 by 8192 the RGBA buffer is
// 8192 * 8192 * 4 = 268435456 bytes. width and height are set only on success, but `rgba` has
// already been resized when the final decode fails.
bool decodePngFile(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba,
                   std::string& error) {
    std::string bytes;
    if (!readFile(path, bytes, error)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("not a readable PNG (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192) {
        error = "picture size out of range";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = std::string("PNG does not decode (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    // There is no png_image_free on this path because a successful png_image_finish_read has
    // already released libpng's state.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// ---------------------------------------------------------------- skeletons

namespace {

// Searches the whole subtree for numbers under a key named "time" and returns the largest. An
// animation with one timeline ending at 0.5 and another at 1.2 gives 1.2; one without such a key
// gives 0.
double lastKeyTime(const rapidjson::Value& v) {
    double t = 0;
    if (v.IsObject()) {
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
            if (std::strcmp(it->name.GetString(), "time") == 0 && it->value.IsNumber()) {
                t = std::max(t, it->value.GetDouble());
            } else {
                t = std::max(t, lastKeyTime(it->value));
            }
        }
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray()) t = std::max(t, lastKeyTime(e));
    }
    return t;
}

}  // namespace

// A non-empty info.error means failure. Slots, skins or animations that are absent or of another
// shape are not an error here: the lists stay shorter, and Checker::skeleton() reports the names
// it misses. HasMember comes before each lookup by key because RapidJSON's operator[] asserts on a
// key that is not there.
SkeletonInfo readSkeleton(const std::string& path) {
    SkeletonInfo info;
    std::string text;
    if (!readFile(path, text, info.error)) return info;
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError()) {
        info.error = "not valid JSON (error at byte " + std::to_string(doc.GetErrorOffset()) + ")";
        return info;
    }
    if (!doc.IsObject() || !doc.HasMember("bones") || !doc["bones"].IsArray()) {
        info.error = "not a skeleton (no bones)";
        return info;
    }
    if (doc.HasMember("slots") && doc["slots"].IsArray()) {
        for (const auto& s : doc["slots"].GetArray()) {
            if (s.IsObject() && s.HasMember("name") && s["name"].IsString()) info.slots.push_back(s["name"].GetString());
        }
    }
    if (doc.HasMember("skins")) {
        const auto& skins = doc["skins"];
        if (skins.IsObject()) {  // 3.7 and before: {"default": {...}}
            for (auto it = skins.MemberBegin(); it != skins.MemberEnd(); ++it) info.skins.push_back(it->name.GetString());
        } else if (skins.IsArray()) {  // 3.8: [{"name": "default", ...}]
            for (const auto& s : skins.GetArray()) {
                if (s.IsObject() && s.HasMember("name") && s["name"].IsString()) info.skins.push_back(s["name"].GetString());
            }
        }
    }
    if (doc.HasMember("animations") && doc["animations"].IsObject()) {
        const auto& anims = doc["animations"];
        // Members come in file order, and Checker::skeleton() relies on that when it compares the
        // first animation.
        for (auto it = anims.MemberBegin(); it != anims.MemberEnd(); ++it) {
            info.animations.push_back({it->name.GetString(), lastKeyTime(it->value)});
        }
    }
    return info;
}

// ---------------------------------------------------------------- sounds

namespace {

// SDL_mixer on the dummy driver, opened once for the process; the reason when it cannot be.
const std::string& mixerStatus() {
    // The static is set up on the first call, and later calls return the same text; an empty
    // string means the mixer is open. "dummy" is chosen only when the environment names no driver,
    // and this must precede SDL_Init, which picks the driver. Checker::sound() looks for the
    // "audio unavailable" start, so both failure texts must keep it.
    static const std::string status = [] {
        if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) return std::string("audio unavailable: ") + SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return std::string("audio unavailable: ") + Mix_GetError();
        return std::string();
    }();
    return status;
}

}  // namespace

SoundInfo readSound(const std::string& path) {
    SoundInfo info;
    std::string bytes;
    if (!readFile(path, bytes, info.error)) return info;
    if (!mixerStatus().empty()) {
        info.error = mixerStatus();
        return info;
    }
    // The stream reads straight from `bytes`, which must stay alive until the load is over. The 1
    // passed to the loader makes it close the stream, whether or not it succeeds.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        info.error = std::string("does not decode (") + Mix_GetError() + ")";
        return info;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // Mix_LoadWAV_RW converts the sound to the mixer's output format, so the length follows from
    // that format and not from the file's. With 16-bit stereo at 44100 Hz a frame is 2 * 2 = 4
    // bytes, and 176400 bytes give 44100 frames, or 1 second.
    const double bytesPerFrame = channels * (SDL_AUDIO_BITSIZE(format) / 8.0);
    info.seconds = freq > 0 && bytesPerFrame > 0 ? chunk->alen / bytesPerFrame / freq : 0;
    info.decoded = chunk->alen > 0;
    if (!info.decoded) info.error = "decodes to no sound at all";
    Mix_FreeChunk(chunk);
    return info;
}

// ---------------------------------------------------------------- the check

namespace {

// A reader's complaints about one file as one reason: the first, and how many follow.
std::string firstOf(const std::vector<std::string>& lines) {
    // `lines` must not be empty, and the callers test that first. Three lines give the first one
    // followed by "(and 2 more)".
    std::string s = lines.front();
    if (lines.size() > 1) s += " (and " + std::to_string(lines.size() - 1) + " more)";
    return s;
}

// Runs `read` with the log caught: the lines it wrote, each without `prefix` where it starts so.
template <typename F>
std::vector<std::string> logLinesOf(F&& read, const std::string& prefix = {}) {
    std::vector<std::string> lines;
    // The sink refers to the local `lines`, so it is replaced by an empty one before the function
    // returns. Calls must not be nested: the inner one would take the outer one's sink away.
    eng::setLogSink([&](eng::LogKind, const std::string& line) {
        lines.push_back(!prefix.empty() && line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line);
    });
    read();
    eng::setLogSink({});
    return lines;
}

// Holds references to the folder name, manifest and report, so all three must outlive it, as they
// do in check().
struct Checker {
    const std::string& dir;
    const manifest::Manifest& manifest;
    Report& report;
    bool soundNoteGiven = false;

    std::string path(const std::string& name) const { return dir + "/" + name; }

    void problem(const std::string& what, const std::string& name, const std::string& why) {
        report.problems.push_back(what + " " + name + ": " + why);
    }

    // Reads a file of the pack; reports it (MISSING or UNREADABLE) when that fails.
    bool read(const std::string& kind, const std::string& name, std::string& out) {
        std::string error;
        if (readFile(path(name), out, error)) return true;
        if (error == "missing") report.problems.push_back("MISSING " + kind + " " + name);
        else problem("UNREADABLE " + kind, name, error);
        return false;
    }

    // Reads the file twice: read() words the MISSING and UNREADABLE cases, then decodePngFile()
    // opens it again and a failure there is BROKEN. skeleton() passes "page" so that the report
    // tells an atlas page from a listed image.
    void image(const std::string& name, const std::string& kind = "image") {
        std::string bytes;
        if (!read(kind, name, bytes)) return;
        int w = 0, h = 0;
        std::vector<unsigned char> rgba;
        std::string error;
        if (!decodePngFile(path(name), w, h, rgba, error)) problem("BROKEN " + kind, name, error);
    }

    // Parses with the game's own reader; its complaints become the reason.
    eng::Value plist(const std::string& kind, const std::string& name, bool& ok) {
        ok = false;
        std::string text;
        if (!read(kind, name, text)) return {};
        eng::Value v;
        const auto complaints = logLinesOf([&] { v = eng::parsePlist(text, name); });
        if (v.getType() != eng::Value::Type::Dict) {
            problem("BROKEN " + kind, name, complaints.empty() ? "not a property list with a dictionary" : complaints.front());
            return {};
        }
        ok = true;
        return v;
    }

    // A picture can come from the file named by textureFileName, from data embedded as
    // textureImageData, or from both, and at least one must be given. One file can give several
    // problems, because the checks go on after a complaint unless the file yields no dictionary or
    // the picture name is refused.
    void particle(const std::string& name) {
        bool ok = false;
        eng::Value v = plist("particle", name, ok);
        if (!ok) return;
        const std::string texture = v["textureFileName"].asString();
        const bool embedded = !v["textureImageData"].asString().empty();
        if (v["maxParticles"].isNull()) problem("BROKEN particle", name, "no maxParticles");
        if (!embedded && texture.empty()) problem("BROKEN particle", name, "names no picture");
        // Read as the game reads it: every value it has to clamp or ignore is a complaint.
        const std::string prefix = "particles " + name + ": ";
        eng::ParticleConfig config;
        const auto complaints = logLinesOf([&] { config = eng::particleConfigFromValueMap(v.asValueMap(), name); }, prefix);
        if (!complaints.empty()) problem("BROKEN particle", name, firstOf(complaints));
        // Done before path() and stat() below use the name, so a refused name is not looked up on
        // disk.
        if (!texture.empty() && !eng::isPlainRelativeName(texture)) {
            problem("BROKEN particle", name, "its picture name " + texture + " leaves the asset folder");
            return;
        }
        // A picture the manifest lists is reported by its own entry; only others are named here.
        const manifest::Entry* listed = manifest.find(texture);
        struct stat st{};
        // An empty name must be ruled out first: path("") is the folder itself, so stat would find
        // it and the picture would count as present.
        const bool present = !texture.empty() && stat(path(texture).c_str(), &st) == 0;
        if (!embedded && !texture.empty() && !(listed && listed->kind == manifest::Kind::Image) && !present) {
            report.problems.push_back("MISSING image " + texture + " (named by " + name + ")");
        }
        // The picture inside the file is what the game shows when the named one is not there.
        if (embedded && !present) {
            eng::RefPtr<eng::Texture2D> t;
            const auto why = logLinesOf([&] { t = eng::textureFromImageData(config.textureImageData, name); }, prefix);
            if (!t) problem("BROKEN particle", name, why.empty() ? "its textureImageData does not decode" : why.front());
        }
    }

    void sound(const manifest::Entry& e) {
        std::string bytes;
        if (!read("sound", e.name, bytes)) return;
        SoundInfo s = readSound(path(e.name));
        if (s.decoded) return;
        // Audio that cannot be opened says nothing about the pack, so it becomes one note for the
        // whole run instead of a problem per sound. Files that are missing have still been
        // reported by read() above.
        if (s.error.rfind("audio unavailable", 0) == 0) {
            if (!soundNoteGiven) report.notes.push_back("sounds were not decoded: " + s.error);
            soundNoteGiven = true;
            return;
        }
        problem("BROKEN sound", e.name, s.error);
    }

    void skeleton(const manifest::Entry& e) {
        std::string text;
        // The result is kept for later instead of returning at once, so the atlas and its page are
        // checked even when the JSON cannot be read.
        const bool haveJson = read("skeleton", e.name, text);
        std::string atlas;
        if (read("atlas", e.atlas, atlas)) {
            // The first line that is not blank names the page the atlas cuts up.
            std::istringstream in(atlas);
            std::string line;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.find_first_not_of(" \t") != std::string::npos) break;
            }
            // Apart from a trailing '\r' the comparison is exact, so spaces around the name count
            // as a different page.
            if (line != e.page) problem("BROKEN atlas", e.atlas, "its page is '" + line + "', expected " + e.page);
        }
        image(e.page, "page");
        if (!haveJson) return;
        SkeletonInfo info = readSkeleton(path(e.name));
        if (!info.error.empty()) {
            problem("BROKEN skeleton", e.name, info.error);
            return;
        }
        auto has = [](const auto& list, const std::string& n, auto key) {
            for (const auto& x : list) {
                if (key(x) == n) return true;
            }
            return false;
        };
        for (const manifest::Anim& a : e.anims) {
            if (!has(info.animations, a.name, [](const AnimationInfo& x) { return x.name; }))
                report.problems.push_back("MISSING animation " + a.name + " in " + e.name);
        }
        // Only the first place is compared, and only when the expected animation exists, since its
        // absence is already reported above. If the manifest lists idle, walk and the file holds
        // walk, idle, this adds one problem: the first is walk, expected idle.
        if (!e.anims.empty() && !info.animations.empty() &&
            has(info.animations, e.anims.front().name, [](const AnimationInfo& x) { return x.name; }) &&
            info.animations.front().name != e.anims.front().name) {
            problem("BROKEN skeleton", e.name,
                    "the first animation is " + info.animations.front().name + ", expected " + e.anims.front().name);
        }
        std::vector<std::string> missingSlots;
        for (const std::string& s : e.slots) {
            if (!has(info.slots, s, [](const std::string& x) { return x; })) {
                report.problems.push_back("MISSING slot " + s + " in " + e.name);
                missingSlots.push_back(s);
            }
        }
        for (const std::string& s : e.skins) {
            if (!has(info.skins, s, [](const std::string& x) { return x; }))
                report.problems.push_back("MISSING skin " + s + " in " + e.name);
        }
        // The text is also empty when the atlas could not be read, which read() has already
        // reported.
        if (!atlas.empty()) loadWithRuntime(e, atlas, text, missingSlots);
    }

    // Valid JSON with the right names can still be a skeleton the game's runtime cannot use
    // (a bone hung on a bone that is not there, an attachment cut from a region the atlas
    // lacks): the runtime skips such parts with a log line, so the game would show a panda
    // with pieces missing. One line per file says so, with the first complaint; complaints
    // that only repeat a slot already reported missing are left out. Constraints, paths and
    // clipping are played like everything else: only a broken one is a complaint.
    void loadWithRuntime(const manifest::Entry& e, const std::string& atlasText, const std::string& json,
                         const std::vector<std::string>& missingSlots) {
        // Atlas and skeleton are read under separate log captures so that each complaint is
        // charged to the right file. Each gets at most one problem here: a failed atlas or a read
        // error takes the place of the caught log lines. Without an atlas the skeleton is not read
        // at all.
        std::string error, readError;
        std::shared_ptr<const skel::Atlas> atlas;
        const auto atlasLines = logLinesOf([&] { atlas = skel::Atlas::parse(atlasText, &error); });
        const auto skeletonLines = logLinesOf([&] {
            if (!atlas) return;
            skel::SkeletonJson reader(atlas);
            if (!reader.readSkeletonData(json, e.name)) readError = reader.getError();
        }, "Skeleton " + e.name + ": ");

        std::vector<std::string> complaints;
        for (const std::string& line : skeletonLines) {
            const bool echo = std::any_of(missingSlots.begin(), missingSlots.end(), [&](const std::string& slot) {
                // The quotes are part of the match, so a missing slot named arm does not hide a
                // complaint about "arm2".
                return line.find("slot \"" + slot + "\" not found") != std::string::npos;
            });
            if (!echo) complaints.push_back(line);
        }
        if (!atlas) problem("BROKEN atlas", e.atlas, error.empty() ? "nothing usable in it" : error);
        else if (!atlasLines.empty()) problem("BROKEN atlas", e.atlas, firstOf(atlasLines));
        if (!readError.empty()) problem("BROKEN skeleton", e.name, readError);
        else if (!complaints.empty()) problem("BROKEN skeleton", e.name, "the runtime skips parts of it: " + firstOf(complaints));
    }
};

}  // namespace

// Problems come out in manifest order. The folder itself is not tested here: if it does not exist,
// its files are reported as missing one by one, which checkDir() avoids by testing it first.
Report check(const std::string& dir, const manifest::Manifest& m) {
    Report r;
    Checker c{dir, m, r};
    for (const manifest::Entry& e : m.entries) {
        switch (e.kind) {
            case manifest::Kind::Image: c.image(e.name); break;
            case manifest::Kind::Sound: c.sound(e); break;
            case manifest::Kind::Particle: c.particle(e.name); break;
            case manifest::Kind::Plist: {
                bool ok = false;
                c.plist("plist", e.name, ok);
                break;
            }
            case manifest::Kind::Skeleton: c.skeleton(e); break;
        }
    }
    return r;
}

// A missing folder or a manifest that cannot be read ends the check with that one problem. Faulty
// manifest lines do not: they are reported first, then the entries that did parse are checked.
// readFile() and parse() are used instead of manifest::load(), whose message does not tell a
// missing manifest from an unreadable one.
Report checkDir(const std::string& dir, const std::string& manifestPath) {
    Report r;
    struct stat st{};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        r.problems.push_back("MISSING folder " + dir);
        return r;
    }
    const std::string mpath = manifestPath.empty() ? dir + "/manifest.txt" : manifestPath;
    std::string text, error;
    if (!readFile(mpath, text, error)) {
        r.problems.push_back((error == "missing" ? "MISSING manifest " : "UNREADABLE manifest ") + mpath +
                             (error == "missing" ? "" : ": " + error));
        return r;
    }
    std::vector<manifest::Problem> problems;
    manifest::Manifest m = manifest::parse(text, problems);
    for (const auto& p : problems) r.problems.push_back("BROKEN manifest " + mpath + ":" + std::to_string(p.line) + ": " + p.text);
    Report files = check(dir, m);
    r.problems.insert(r.problems.end(), files.problems.begin(), files.problems.end());
    r.notes = files.notes;
    return r;
}

}  // namespace packcheck
