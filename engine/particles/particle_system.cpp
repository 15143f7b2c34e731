/*
 * Reads particle files into a ParticleConfig, finds or builds their picture, and runs the emitter
 * node that draws one quad per particle. Simulation is lazy: update() emits, counts down lives and
 * removes the dead, but only records the time step in pendingSteps_. catchUp() replays the
 * recorded steps before particles are read or drawn, or before new settings apply. Random draws
 * are taken at emission and turned into values later by hatch(), so the delay does not shift the
 * random sequence. lives_ and particles_ are parallel arrays and must change together.
 */
#include "engine/particles/particle_system.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/services/base64.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/sprites/texture.h"

namespace eng {

namespace {

// Texture data in a file may claim anything; nothing decompresses past this.
constexpr size_t kMaxImageDataBytes = size_t{32} << 20;
// Bound for keys without a natural range; it keeps a wild file value from driving the arithmetic
// towards float overflow.
constexpr float kHuge = 1e6f;

// A draw in [-1, 1); kept draws are turned into values later the very same way.
float unit11(uint32_t draw) { return static_cast<float>(draw) * (2.0f / 4294967296.0f) - 1.0f; }
float rand11() { return unit11(Random::next()); }

float clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }

// One numeric key of the file: where it goes and what it may be.
struct NumericKey {
    const char* key;
    // A function instead of a member pointer, because a member pointer cannot name a nested field
    // such as startColor.r.
    float& (*field)(ParticleConfig&);
    float lo, hi;
};

#define FIELD(expr) [](ParticleConfig& c) -> float& { return c.expr; }
// Read in table order, so a later entry wins over an earlier one for the same field: if a file has
// both spellings of the finish size variance, the capitalised one counts. Duration and finish size
// go down to -1 because that value has a meaning of its own: endless, and same as the start size.
const NumericKey kNumericKeys[] = {
    {"duration", FIELD(duration), -1, kHuge},
    {"emissionRate", FIELD(emissionRate), 0, 1e5f},
    {"particleLifespan", FIELD(life), 0, 1e4f},
    {"particleLifespanVariance", FIELD(lifeVar), -1e4f, 1e4f},
    {"angle", FIELD(angle), -kHuge, kHuge},
    {"angleVariance", FIELD(angleVar), -kHuge, kHuge},
    {"sourcePositionVariancex", FIELD(sourcePositionVar.x), -kHuge, kHuge},
    {"sourcePositionVariancey", FIELD(sourcePositionVar.y), -kHuge, kHuge},
    {"startParticleSize", FIELD(startSize), 0, 1e4f},
    {"startParticleSizeVariance", FIELD(startSizeVar), -1e4f, 1e4f},
    {"finishParticleSize", FIELD(endSize), -1, 1e4f},
    {"finishParticleSizeVariance", FIELD(endSizeVar), -1e4f, 1e4f},
    {"FinishParticleSizeVariance", FIELD(endSizeVar), -1e4f, 1e4f},
    {"rotationStart", FIELD(startSpin), -kHuge, kHuge},
    {"rotationStartVariance", FIELD(startSpinVar), -kHuge, kHuge},
    {"rotationEnd", FIELD(endSpin), -kHuge, kHuge},
    {"rotationEndVariance", FIELD(endSpinVar), -kHuge, kHuge},
    {"startColorRed", FIELD(startColor.r), 0, 1},
    {"startColorGreen", FIELD(startColor.g), 0, 1},
    {"startColorBlue", FIELD(startColor.b), 0, 1},
    {"startColorAlpha", FIELD(startColor.a), 0, 1},
    {"startColorVarianceRed", FIELD(startColorVar.r), -1, 1},
    {"startColorVarianceGreen", FIELD(startColorVar.g), -1, 1},
    {"startColorVarianceBlue", FIELD(startColorVar.b), -1, 1},
    {"startColorVarianceAlpha", FIELD(startColorVar.a), -1, 1},
    {"finishColorRed", FIELD(endColor.r), 0, 1},
    {"finishColorGreen", FIELD(endColor.g), 0, 1},
    {"finishColorBlue", FIELD(endColor.b), 0, 1},
    {"finishColorAlpha", FIELD(endColor.a), 0, 1},
    {"finishColorVarianceRed", FIELD(endColorVar.r), -1, 1},
    {"finishColorVarianceGreen", FIELD(endColorVar.g), -1, 1},
    {"finishColorVarianceBlue", FIELD(endColorVar.b), -1, 1},
    {"finishColorVarianceAlpha", FIELD(endColorVar.a), -1, 1},
    {"gravityx", FIELD(gravity.x), -kHuge, kHuge},
    {"gravityy", FIELD(gravity.y), -kHuge, kHuge},
    {"speed", FIELD(speed), -kHuge, kHuge},
    {"speedVariance", FIELD(speedVar), -kHuge, kHuge},
    {"radialAcceleration", FIELD(radialAccel), -kHuge, kHuge},
    {"radialAccelVariance", FIELD(radialAccelVar), -kHuge, kHuge},
    {"tangentialAcceleration", FIELD(tangentialAccel), -kHuge, kHuge},
    {"tangentialAccelVariance", FIELD(tangentialAccelVar), -kHuge, kHuge},
    {"maxRadius", FIELD(maxRadius), -kHuge, kHuge},
    {"maxRadiusVariance", FIELD(maxRadiusVar), -kHuge, kHuge},
    {"minRadius", FIELD(minRadius), -kHuge, kHuge},
    {"minRadiusVariance", FIELD(minRadiusVar), -kHuge, kHuge},
    {"rotatePerSecond", FIELD(rotatePerSecond), -kHuge, kHuge},
    {"rotatePerSecondVariance", FIELD(rotatePerSecondVar), -kHuge, kHuge},
};
#undef FIELD

// The result points into the dictionary and is valid only as long as that entry is.
const Value* find(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

// A number from the file, or nothing when the key is absent. Text that is not a number,
// NaN and infinities count as broken: the default stays, with a log line.
bool readNumber(const ValueMap& dict, const char* key, const std::string& name, double& out) {
    const Value* v = find(dict, key);
    if (!v) return false;
    double d = v->asDouble();
    // Text has to be made up of characters found in numbers: "12.5" passes, "12px" is turned down.
    bool numeric = v->getType() == Value::Type::Integer || v->getType() == Value::Type::Real ||
                   v->getType() == Value::Type::Bool ||
                   (v->getType() == Value::Type::String && !v->asString().empty() &&
                    v->asString().find_first_not_of(" \t+-.0123456789eE") == std::string::npos);
    if (!numeric || !std::isfinite(d)) {
        log("particles %s: \"%s\" is not a number; using the default", name.c_str(), key);
        return false;
    }
    // Written on success only, so a caller can load its default into the variable beforehand and
    // keep it on failure.
    out = d;
    return true;
}

float clampLogged(double d, float lo, float hi, const char* key, const std::string& name) {
    // Compared in double before narrowing, so 1e300 becomes the upper limit and not an infinite
    // float. NaN would pass both comparisons unclamped; readNumber has already refused it.
    if (d < lo || d > hi) {
        log("particles %s: \"%s\" = %g is out of range; clamped to [%g, %g]", name.c_str(), key, d,
            static_cast<double>(lo), static_cast<double>(hi));
        d = std::clamp(d, static_cast<double>(lo), static_cast<double>(hi));
    }
    return static_cast<float>(d);
}

// gzip or zlib stream (told apart by zlib itself) with a hard cap on what comes out.
bool inflateCapped(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t cap) {
    z_stream z{};
    // 15 asks for the largest window, and adding 32 turns on zlib's detection of gzip and zlib
    // headers.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    // The narrowing loses nothing, as textureFromImageData limits the base64 text to 64 MiB before
    // it is decoded.
    z.avail_in = static_cast<uInt>(in.size());
    out.clear();
    uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        size_t got = sizeof chunk - z.avail_out;
        // Tested before the append, so out stays within the cap however far a small stream would
        // expand; at most one 16 KiB chunk is inflated in vain.
        if (out.size() + got > cap) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_OK && got == 0 && z.avail_in == 0) {
            rc = Z_DATA_ERROR;  // truncated stream
        }
    }
    inflateEnd(&z);
    // On failure out may hold part of the data, so callers use it only after true.
    return rc == Z_STREAM_END;
}

std::string directoryOf(const std::string& path) {
    // The slash is kept so that a file name can be appended directly: "fx/fire.plist" gives "fx/",
    // and a bare name gives an empty string.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The picture a file names, or carries, or the soft dot.
Texture2D* resolveTexture(const ParticleConfig& c, const std::string& dir, const std::string& name) {
    const std::string& file = c.textureFileName;
    if (!file.empty()) {
        // A refused name does not end the search: embedded image data and the default dot are
        // still tried.
        if (!isPlainRelativeName(file)) {
            log("particles %s: texture name \"%s\" leaves the asset folder; ignored", name.c_str(), file.c_str());
        } else {
            // Looks beside the particle file first, then takes the name as written. With dir "fx/"
            // and file "dot.png" that is "fx/dot.png", then "dot.png".
            for (const std::string& candidate : {dir + file, file}) {
                if (FileUtils::getInstance()->isFileExist(candidate)) {
                    return TextureCache::getInstance()->addImage(candidate);
                }
            }
        }
    }
    if (!c.textureImageData.empty()) {
        // Built from the names of the particle file and the picture, so emitters made from the
        // same file share one decoded texture.
        const std::string key = "particle-data:" + name + ":" + file;
        if (Texture2D* t = TextureCache::getInstance()->getTextureForKey(key)) return t;
        if (Texture2D* t = textureFromImageData(c.textureImageData, name)) {
            TextureCache::getInstance()->addTexture(key, t);
            return t;
        }
    } else if (isPlainRelativeName(file) && firstReport("picture:" + file)) {
        // Once per picture, however many emitters ask for it (and under the key a sprite's
        // missing picture uses).
        assertLog("particles %s: texture \"%s\" is missing", name.c_str(), file.c_str());
    }
    // Reached when no picture is named, when the name is refused or not found, and when embedded
    // data cannot be decoded.
    return defaultParticleTexture();
}

}  // namespace

BlendMode blendModeFromGlFactors(int source, int destination) {
    constexpr int ZERO = 0, ONE = 1, SRC_COLOR = 0x300, ONE_MINUS_SRC_COLOR = 0x301, SRC_ALPHA = 0x302,
                  ONE_MINUS_SRC_ALPHA = 0x303, DST_ALPHA = 0x304, ONE_MINUS_DST_ALPHA = 0x305,
                  DST_COLOR = 0x306, ONE_MINUS_DST_COLOR = 0x307;
    struct Pair { int src, dst; BlendMode mode; };
    // Our pictures are straight alpha, so the premultiplied pairs (ONE, ...) look like the
    // straight ones.
    static const Pair kPairs[] = {
        {SRC_ALPHA, ONE_MINUS_SRC_ALPHA, BlendMode::Normal},
        {ONE, ONE_MINUS_SRC_ALPHA, BlendMode::Normal},
        {SRC_ALPHA, ONE, BlendMode::Additive},
        {ONE, ONE, BlendMode::Additive},
        {DST_COLOR, ONE_MINUS_SRC_ALPHA, BlendMode::Multiply},
        {DST_COLOR, ZERO, BlendMode::Multiply},
        {ZERO, SRC_COLOR, BlendMode::Multiply},
        {ONE, ONE_MINUS_SRC_COLOR, BlendMode::Screen},
        {ONE_MINUS_DST_COLOR, ONE, BlendMode::Screen},
        {ZERO, ONE_MINUS_SRC_ALPHA, BlendMode::Erase},
    };
    // Exact pairs go first because the destination alone can mislead: (DST_COLOR,
    // ONE_MINUS_SRC_ALPHA) is Multiply here, while the switch below would make it Normal.
    for (const Pair& p : kPairs) {
        if (p.src == source && p.dst == destination) return p.mode;
    }
    // Pairs nobody uses on purpose: judge by the destination factor.
    switch (destination) {
        // For example, source 0x304 with destination 1 matches no pair and becomes Additive.
        case ONE: return BlendMode::Additive;
        case ONE_MINUS_SRC_COLOR: return BlendMode::Screen;
        case SRC_COLOR: case DST_ALPHA: case ONE_MINUS_DST_ALPHA: return BlendMode::Multiply;
        default: return BlendMode::Normal;
    }
}

ParticleConfig particleConfigFromValueMap(const ValueMap& dict, const std::string& name) {
    // Starts from the defaults, and a key that is absent or not a number leaves its field as it
    // is, so a partial file still gives a full configuration.
    ParticleConfig c;
    double d = 0;
    for (const NumericKey& k : kNumericKeys) {
        if (readNumber(dict, k.key, name, d)) k.field(c) = clampLogged(d, k.lo, k.hi, k.key, name);
    }
    // Any negative duration means endless and is stored as one value: -0.5 becomes -1.
    if (c.duration < 0) c.duration = -1;
    if (readNumber(dict, "maxParticles", name, d)) {
        // Clamped before the conversion, so the int cast is in range; a fraction is cut off, 12.9
        // giving 12.
        c.maxParticles = static_cast<int>(clampLogged(d, 0, kMaxParticlesCap, "maxParticles", name));
    }
    if (readNumber(dict, "emitterType", name, d)) {
        if (d == 1) c.emitter = ParticleConfig::Emitter::Radial;
        else if (d != 0) log("particles %s: unknown emitterType %g; gravity used", name.c_str(), d);
    }
    // The range test comes before the enum cast. A value outside 0 to 2 leaves the default in
    // place.
    if (readNumber(dict, "positionType", name, d) && d >= 0 && d <= 2) {
        c.positions = static_cast<ParticleConfig::Positions>(static_cast<int>(d));
    }
    double sx = 0, sy = 0;
    bool hx = readNumber(dict, "sourcePositionx", name, sx), hy = readNumber(dict, "sourcePositiony", name, sy);
    // One coordinate is enough, the other then being 0. The flag is kept apart from the value so
    // that an explicit (0, 0) still moves the node in initWithConfig.
    if (hx || hy) {
        c.hasSourcePosition = true;
        c.sourcePosition = {clampLogged(sx, -kHuge, kHuge, "sourcePositionx", name),
                            clampLogged(sy, -kHuge, kHuge, "sourcePositiony", name)};
    }
    // The factors used when the file names none: SRC_ALPHA and ONE_MINUS_SRC_ALPHA, which map to
    // Normal.
    double src = 0x302, dst = 0x303;
    // GL factors are small enums; a wild value from the file must not reach the int conversion.
    constexpr float kLargestGlFactor = 0xFFFF;
    if (readNumber(dict, "blendFuncSource", name, src)) src = clampLogged(src, 0, kLargestGlFactor, "blendFuncSource", name);
    if (readNumber(dict, "blendFuncDestination", name, dst))
        dst = clampLogged(dst, 0, kLargestGlFactor, "blendFuncDestination", name);
    c.blend = blendModeFromGlFactors(static_cast<int>(src), static_cast<int>(dst));
    if (const Value* v = find(dict, "textureFileName")) c.textureFileName = v->asString();
    if (const Value* v = find(dict, "textureImageData")) c.textureImageData = v->asString();
    return c;
}

Texture2D* textureFromImageData(const std::string& base64, const std::string& name) {
    // Checked before anything is decoded. Base64 spends four characters on three bytes, so the 64
    // MiB of text let through hold at most 48 MiB.
    if (base64.size() > kMaxImageDataBytes * 2) {
        log("particles %s: textureImageData is too large; ignored", name.c_str());
        return nullptr;
    }
    std::vector<uint8_t> raw, png;
    if (decodeBase64(base64, raw) != Base64Result::Ok || raw.empty()) {
        log("particles %s: textureImageData is not valid base64; ignored", name.c_str());
        return nullptr;
    }
    static const uint8_t kPngMagic[4] = {0x89, 'P', 'N', 'G'};
    // A bare PNG is taken as it is; other data has to be a compressed stream with a PNG inside.
    if (raw.size() >= 4 && std::equal(kPngMagic, kPngMagic + 4, raw.begin())) {
        png = std::move(raw);
    } else if (!inflateCapped(raw, png, kMaxImageDataBytes)) {
        log("particles %s: textureImageData is neither a PNG nor a valid gzip stream; ignored", name.c_str());
        return nullptr;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string err;
    if (!decodePng(png.data(), png.size(), w, h, rgba, &err)) {
        log("particles %s: textureImageData does not hold a usable PNG (%s); ignored", name.c_str(), err.c_str());
        return nullptr;
    }
    return Texture2D::createWithPixels(w, h, std::move(rgba), name);
}

Texture2D* defaultParticleTexture() {
    static const char* kKey = "particle-default-dot";
    auto* cache = TextureCache::getInstance();
    // Looked up each time and not held in a static, so the dot is built again if the cache no
    // longer has it.
    if (Texture2D* t = cache->getTextureForKey(kKey)) return t;
    constexpr int kSide = 32;
    // White and opaque throughout. The loop rewrites only the alpha byte, which lets the
    // particle's own colour tint the dot.
    std::vector<uint8_t> px(kSide * kSide * 4, 255);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Maps pixel centres to the range -1 to 1: column 0 gives -0.96875 and column 31 gives
            // 0.96875, so the dot is symmetric.
            float dx = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSide * 2 - 1;
            float fall = clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
            // A smooth step from the rim to the centre: fall 0.5 gives 0.25 * 2 = 0.5, an alpha of
            // 128. Corners lie beyond radius 1, where fall is clamped to 0.
            px[(static_cast<size_t>(y) * kSide + x) * 4 + 3] = static_cast<uint8_t>(std::lround(fall * fall * (3 - 2 * fall) * 255));
        }
    }
    Texture2D* t = Texture2D::createWithPixels(kSide, kSide, std::move(px), kKey);
    cache->addTexture(kKey, t);
    return t;
}

// ---- the node ------------------------------------------------------------------------------

namespace {

// -0 compares equal to 0, so only the sign bit tells them apart.
bool isNegativeZero(float f) { return f == 0 && std::signbit(f); }

// Takes dt off every life and says how many ran out: four lanes at a time (the very same
// subtraction per life), as this is the one thing done to every particle in every frame.
size_t countDown(float* lives, size_t n, float dt) {
    using Lanes = float __attribute__((vector_size(16)));
    using Masks = int __attribute__((vector_size(16)));
    Masks out{};
    const Lanes step{dt, dt, dt, dt};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Lanes v;
        // Copied with memcpy because the float array need not be aligned for a 16-byte vector.
        std::memcpy(&v, lives + i, sizeof v);
        v -= step;
        std::memcpy(lives + i, &v, sizeof v);
        // With dt 0.016, lives 0.5, 0.01, 0.02 and 1 become 0.484, -0.006, 0.004 and 0.984; the
        // mask is 0, -1, 0, 0, and subtracting it adds one to the second lane's count.
        out -= v <= Lanes{};  // a lane that ran out is -1
    }
    size_t dead = static_cast<size_t>(out[0]) + static_cast<size_t>(out[1]) + static_cast<size_t>(out[2]) +
                  static_cast<size_t>(out[3]);
    // The last one to three lives, when n is not a multiple of four. The test is the same "<= 0"
    // that the removal loop in update() uses; the two must agree, or that loop would look for the
    // wrong number of dead.
    for (; i < n; ++i) {
        lives[i] -= dt;
        dead += lives[i] <= 0 ? 1 : 0;
    }
    return dead;
}

// A burst is made afresh each time a screen shows it, from the same few files: a file's text
// is parsed once and its dictionary kept while the text stays the same (compared whole, so an
// edited file is read again). Files that do not read keep their own reports every time.
// Shared, not copied: a burst made again reads the kept dictionary in place.
std::shared_ptr<const ValueMap> particleDictionary(const std::string& plistFile) {
    struct Parsed {
        std::string text;
        std::shared_ptr<const ValueMap> dict;
    };
    // Lives as long as the program and is not locked, so calls are expected from one thread.
    static std::unordered_map<std::string, Parsed> parsed;
    constexpr size_t kKeptFiles = 64;
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(plistFile);
    // Without a resolved path there is no key to keep the dictionary under, so the result goes out
    // uncached.
    if (full.empty()) return std::make_shared<const ValueMap>(getValueMapFromFile(plistFile));
    std::string text = files->getStringFromFile(plistFile);
    // The text is read on every call; what a match saves is the parsing.
    if (auto it = parsed.find(full); it != parsed.end() && it->second.text == text) return it->second.dict;
    auto dict = std::make_shared<const ValueMap>(getValueMapFromFile(plistFile));
    if (!dict->empty()) {
        // A full map is emptied as a whole instead of tracking use. Dictionaries still being read
        // survive through their shared_ptr.
        if (parsed.size() >= kKeptFiles) parsed.clear();
        parsed[full] = Parsed{std::move(text), dict};
    }
    return dict;
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* ps = new ParticleSystem();
    const std::shared_ptr<const ValueMap> dict = particleDictionary(plistFile);
    ParticleConfig config;
    if (dict->empty()) {
        // An inert system stands in, so the screen that asked for it goes on unchanged. A
        // missing file the property-list reader has named already; say it once in all.
        if (FileUtils::getInstance()->isFileExist(plistFile) && firstReport("particles:" + plistFile))
            assertLog("particle file \"%s\" is unreadable", plistFile.c_str());
        // With a limit of 0 the size test in update() fails at once, so nothing is emitted.
        config.maxParticles = 0;
    } else {
        config = particleConfigFromValueMap(*dict, plistFile);
    }
    if (!ps->initWithConfig(config, plistFile)) {
        delete ps;
        return nullptr;
    }
    ps->autorelease();
    return ps;
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto* ps = new ParticleSystem();
    if (!ps->initWithConfig(config)) {
        delete ps;
        return nullptr;
    }
    ps->autorelease();
    return ps;
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init() { return initWithConfig(ParticleConfig{}); }

bool ParticleSystem::initWithConfig(const ParticleConfig& config, const std::string& sourceFile) {
    if (!Node::init()) return false;
    catchUp();  // what is flying moved under the old settings
    config_ = config;
    sourceFile_ = sourceFile;
    // Clamped here as well, because a configuration passed to createWithConfig has not gone
    // through the file reader's limits.
    config_.maxParticles = std::clamp(config_.maxParticles, 0, kMaxParticlesCap);
    texture_ = resolveTexture(config_, directoryOf(sourceFile), sourceFile);
    // Room for the whole pool at once, so that emitting in update() does not have to reallocate:
    // it stops at maxParticles.
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
    lives_.reserve(static_cast<size_t>(config_.maxParticles));
    pendingSteps_.reserve(kMaxPendingSteps);
    if (config_.hasSourcePosition) setPosition(config_.sourcePosition);
    // Restarts emission without clearing, so particles already flying go on; resetSystem() is the
    // one that removes them.
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    scheduleUpdate();
    return true;
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    lives_.clear();
    // The recorded steps go together with the particles they were meant for. New particles store
    // an index into this list, which now starts at 0 again.
    pendingSteps_.clear();
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

void ParticleSystem::stopSystem() {
    // Only emission ends. Particles already out keep ageing and moving in update() until their
    // lives run out.
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::setAngle(float degrees) {
    catchUp();  // the particles already out were aimed with the old angle
    config_.angle = degrees;
}

void ParticleSystem::setTexture(Texture2D* texture) { texture_ = texture ? texture : defaultParticleTexture(); }

std::vector<Vec2> ParticleSystem::particlePositions() const {
    // The positions would otherwise lag behind by the steps not yet replayed. They are offsets
    // from the emitter, not world points.
    catchUp();
    std::vector<Vec2> out;
    out.reserve(particles_.size());
    for (const Particle& p : particles_) out.push_back(p.pos);
    return out;
}

std::vector<ParticleSystem::ParticleState> ParticleSystem::particleStates() const {
    catchUp();
    std::vector<ParticleState> out;
    out.reserve(particles_.size());
    for (const Particle& p : particles_) out.push_back({p.pos, p.color, p.size, p.rotation});
    return out;
}

void ParticleSystem::emitParticle() {
    const ParticleConfig& c = config_;
    // Life is the one value worked out at birth, since update() starts counting it down at once. A
    // life of 1 with a variance of 0.5 gives between 0.5 and 1.5.
    const float life = std::max(0.0f, c.life + c.lifeVar * rand11());
    // An end size of -1 copies the start size and needs no draw. This count must match what
    // hatch() consumes; both emitter kinds take three draws after the angle, so the kind makes no
    // difference.
    const size_t draws = kMaxDraws - (c.endSize == -1 ? 1 : 0);
    if (life <= 0) {
        // Born dead: its draws are still taken, so the sequence stays the same.
        uint32_t skipped[kMaxDraws];
        Random::fill(skipped, draws);
        return;
    }
    Particle& p = particles_.emplace_back();
    lives_.push_back(life);
    p.life = life;
    // Kept now because the node may have moved by the time hatch() runs; draw() places free
    // particles from here.
    p.origin = position_;
    // Steps already recorded happened before this birth. With three pending, synced is 3, and
    // replay begins with the step update() appends after emitting.
    p.synced = static_cast<uint32_t>(pendingSteps_.size());
    // Puts off the sines, cosines and divisions. A particle that dies before the next catchUp() is
    // removed without that cost.
    p.hatched = false;
    Random::fill(p.draws, draws);
}

void ParticleSystem::hatch(Particle& p) const {
    const ParticleConfig& c = config_;
    uint32_t draws[kMaxDraws];
    // Copied out first, because the assignment of a fresh Particle below wipes them.
    std::copy(std::begin(p.draws), std::end(p.draws), draws);
    const uint32_t* d = draws;
    // Each call uses up one draw, so the order of the statements below decides which value gets
    // which random number. Swapping two of them changes how every burst looks.
    auto next = [&d] { return unit11(*d++); };
    const Vec2 origin = p.origin;
    const float life = p.life;
    const uint32_t synced = p.synced;
    p = Particle{};  // what the emitter kind leaves unused stays zero
    p.origin = origin;
    p.life = life;
    p.synced = synced;
    p.hatched = true;
    // Braced lists are evaluated from left to right, so x surely takes the first draw and y the
    // second; the arguments of a plain function call carry no such promise. The colours below
    // depend on this too.
    p.pos = {c.sourcePositionVar.x * next(), c.sourcePositionVar.y * next()};
    auto color = [&next](const Color4F& base, const Color4F& var) {
        return Color4F{clamp01(base.r + var.r * next()), clamp01(base.g + var.g * next()),
                       clamp01(base.b + var.b * next()), clamp01(base.a + var.a * next())};
    };
    const Color4F start = color(c.startColor, c.startColorVar);
    const Color4F end = color(c.endColor, c.endColorVar);
    const float startSize = std::max(0.0f, c.startSize + c.startSizeVar * next());
    // With -1 no draw is used here, in step with the shorter count in emitParticle().
    const float endSize = c.endSize == -1 ? startSize : std::max(0.0f, c.endSize + c.endSizeVar * next());
    const float startSpin = c.startSpin + c.startSpinVar * next();
    const float endSpin = c.endSpin + c.endSpinVar * next();
    const float angle = degToRad(c.angle + c.angleVar * next());
    if (c.emitter == ParticleConfig::Emitter::Gravity) {
        const float speed = c.speed + c.speedVar * next();
        // An angle of 90 degrees and a speed of 100 give about (0, 100), straight up.
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * next();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * next();
    } else {
        p.radius = c.maxRadius + c.maxRadiusVar * next();
        const float endRadius = c.minRadius + c.minRadiusVar * next();
        p.angle = angle;
        // Holds radians per second despite its name: it is converted here and later added to
        // p.angle, which is in radians.
        p.degreesPerSecond = degToRad(c.rotatePerSecond + c.rotatePerSecondVar * next());
        // A start radius of 100 and an end radius of 20 over a life of 2 seconds give -40 per
        // second.
        p.deltaRadius = (endRadius - p.radius) / life;
    }
    // Cannot divide by zero, since emitParticle() stores no particle whose life is 0 or less. The
    // rates are per second: size 10 growing to 30 over 4 seconds gives 5.
    const float inv = 1.0f / life;
    p.color = start;
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv};
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * inv;
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;
}

void ParticleSystem::update(float dt) {
    // A NaN or infinite step would spoil every life and position it reached, and a zero or
    // negative one would not move time forward.
    if (!std::isfinite(dt) || dt <= 0) return;
    dt = std::min(dt, 1.0f);  // a long stall does not fling everything at once
    const size_t max = static_cast<size_t>(config_.maxParticles);
    if (active_) {
        // Without a rate of its own the emitter fills its pool once per lifetime: 100 particles
        // living 2 seconds give 50 a second. If life is 0 as well, the rate is 0 and nothing is
        // emitted.
        const float rate = config_.emissionRate > 0 ? config_.emissionRate
                           : config_.life > 0      ? static_cast<float>(config_.maxParticles) / config_.life
                                                   : 0;
        if (rate > 0 && lives_.size() < max) {
            const float interval = 1.0f / rate;
            emitCounter_ += dt;
            // At 50 a second the interval is 0.02, so a step of 0.05 from an empty counter emits
            // two particles and carries 0.01 over to the next step.
            while (lives_.size() < max && emitCounter_ > interval) {
                emitParticle();
                emitCounter_ -= interval;
            }
            // Whatever could not be emitted because the pool was full is not owed later.
            emitCounter_ = std::min(emitCounter_, interval * 2);
        }
        elapsed_ += dt;
        // Tested after emitting, so the step that crosses the duration still emits its share. An
        // endless duration of -1 fails the first test.
        if (config_.duration >= 0 && elapsed_ > config_.duration) stopSystem();
    }
    // Particles emitted above take this step too.
    pendingSteps_.push_back(dt);
    // Every life counts down once a step, in any order; then the dead go as a front-to-back
    // walk would take them, each replaced by the last particle.
    const size_t dead = countDown(lives_.data(), lives_.size(), dt);
    // The index stays put after a replacement because the particle moved in may be dead too. With
    // dead, alive, dead, the third moves to the front, is found dead, and is replaced by the
    // living one. Counting down left ends the walk once the last dead particle is gone.
    for (size_t i = 0, left = dead; left > 0 && i < lives_.size();) {
        if (lives_[i] <= 0) {
            lives_[i] = lives_.back();
            lives_.pop_back();
            // The same move as in lives_, so that index i keeps naming one particle in both
            // arrays.
            particles_[i] = particles_.back();
            particles_.pop_back();
            --left;
            continue;
        }
        ++i;
    }
    // Bounds the list, and the work of the next replay, for a node that goes undrawn for a long
    // time.
    if (pendingSteps_.size() >= kMaxPendingSteps) catchUp();
}

void ParticleSystem::integrate(Particle& p, float dt, const Vec2& gravityAccel, bool gravity, bool gravityOnly) {
    if (gravityOnly && std::isfinite(p.pos.x) && std::isfinite(p.pos.y)) {
        // Velocity changes first and the position then uses the new one. From rest, gravity of
        // -100 and a step of 0.1 give a speed of -10 and a move of -1; the other order would give
        // no move in this step.
        p.dir += gravityAccel * dt;
        p.pos += p.dir * dt;
    } else if (gravity) {
        Vec2 radial;
        const float len = p.pos.length();
        // A particle exactly on the emitter has no outward direction; the test avoids dividing by
        // zero there.
        if (len > 0) radial = p.pos * (1.0f / len);
        // The radial direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1), scaled
        // by the acceleration.
        const Vec2 tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
        const Vec2 accel = radial * p.radialAccel + tangential + gravityAccel;
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // Worked out afresh from angle and radius, so the offset drawn in hatch() is replaced at
        // the first step. Angle 0 with radius 10 gives (-10, 0), the side opposite to the angle.
        p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    // Rounding may carry a channel slightly past 0 or 1; draw() clamps when it converts to bytes.
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::catchUp() const {
    // No pending step also means no unhatched particle, because update() records a step right
    // after emitting.
    if (pendingSteps_.empty()) return;
    const bool gravity = config_.emitter == ParticleConfig::Emitter::Gravity;
    // Without radial or tangential acceleration (every file the game ships), the acceleration
    // is the gravity itself, bit for bit: each particle's accelerations are +0, so the radial
    // and tangential terms add only zeros, as long as the position is finite (else the radial
    // direction is not a number) and no gravity component is -0 (which +0 would replace).
    const bool gravityOnly = gravity && config_.radialAccel == 0 && config_.radialAccelVar == 0 &&
                             config_.tangentialAccel == 0 && config_.tangentialAccelVar == 0 &&
                             !isNegativeZero(config_.gravity.x) && !isNegativeZero(config_.gravity.y);
    const size_t steps = pendingSteps_.size();
    for (Particle& p : particles_) {
        if (!p.hatched) hatch(p);
        // Replays the original steps one by one and in order. A single step of their sum would
        // give other paths, since each one builds on the velocity left by the one before.
        for (size_t k = p.synced; k < steps; ++k) integrate(p, pendingSteps_[k], config_.gravity, gravity, gravityOnly);
        // The indices refer to a list that is about to be emptied, so they start again from 0.
        p.synced = 0;
    }
    pendingSteps_.clear();
}

void ParticleSystem::visit(DrawList& list, const AffineTransform& parentTransform, float parentOpacity) {
    // Kept for draw(), which is handed only the node's world transform while free particles are
    // placed in the parent's space.
    parentTransform_ = parentTransform;
    Node::visit(list, parentTransform, parentOpacity);
}

void ParticleSystem::draw(DrawList& list, const AffineTransform& world, float opacity) {
    if (particles_.empty()) return;
    catchUp();
    const bool free = config_.positions != ParticleConfig::Positions::Relative;
    const AffineTransform local = getNodeToParentTransform();
    const float nodeR = color_.r / 255.0f, nodeG = color_.g / 255.0f, nodeB = color_.b / 255.0f;
    // Clamps before rounding, so the result fits a byte: 0.5 becomes 128, and 1.2 becomes 255.
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(clamp01(f) * 255.0f)); };
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        Vec2 centre;
        if (free) {
            // Free particles stay where they left the emitter even if it moves on.
            const Vec2 inParent(p.origin.x + local.a * p.pos.x + local.c * p.pos.y,
                                p.origin.y + local.b * p.pos.x + local.d * p.pos.y);
            // The emitter's scale and rotation turn the offset, but its current position is left
            // out. Born at (100, 0) with an offset of (5, 0), a particle of an unscaled, unrotated
            // emitter stays at (105, 0) in the parent even when the emitter has moved to (300, 0).
            centre = parentTransform_.apply(inParent);
        } else {
            centre = world.apply(p.pos);
        }
        const float h = p.size * 0.5f;
        const float r = degToRad(p.rotation);
        const float cr = std::cos(r), sr = std::sin(r);
        // The node's colour tints red, green and blue, while opacity goes into alpha alone, as
        // suits straight alpha pictures.
        const Color4B col{byte(p.color.r * nodeR), byte(p.color.g * nodeG), byte(p.color.b * nodeB),
                          byte(p.color.a * opacity)};
        // Each row holds x and y signs, then u and v. v runs against y, which points up.
        static const float kCorners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}};
        DrawVertex q[4];
        for (int i = 0; i < 4; ++i) {
            // Clockwise spin, then the emitter's scale and rotation.
            const float lx = kCorners[i][0] * h, ly = kCorners[i][1] * h;
            // At 90 degrees the point (h, 0) goes to (0, -h), from the right to below: clockwise
            // with y up.
            const float x = lx * cr + ly * sr, y = -lx * sr + ly * cr;
            // Only the scale and rotation part of world is applied here, since centre already
            // includes the translation.
            q[i].x = centre.x + world.a * x + world.c * y;
            q[i].y = centre.y + world.b * x + world.d * y;
            q[i].u = kCorners[i][2];
            q[i].v = kCorners[i][3];
            q[i].color = col;
        }
        list.addQuad(texture_.get(), config_.blend, q);
    }
}

}  // namespace eng
