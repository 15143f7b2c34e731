// Particle systems read from Particle-Designer-style property lists.
//
// Two emitter kinds: gravity (particles fly off with a speed and feel gravity, radial and
// tangential acceleration) and radial (particles circle the emitter while their radius runs
// from maxRadius to minRadius). Every random draw comes from eng::Random, so a seeded run
// gives the same particles every time.
//
// Files are data nobody here controls: missing keys take defaults, absurd values (negative
// counts, NaN, a million particles) are clamped with one log line, broken texture data falls
// back to a soft white dot. A file that is missing or unreadable gives an inert system (one
// assertion-log line), so create() never hands a screen a null pointer.
#pragma once

#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/ref.h"
#include "engine/render/draw_list.h"
#include "engine/scene/node.h"
#include "engine/services/value.h"

namespace eng {

class Texture2D;

constexpr int kMaxParticlesCap = 10000;

// Everything a property list says about an emitter, clamped to sane ranges.
struct ParticleConfig {
    enum class Emitter { Gravity = 0, Radial = 1 };
    enum class Positions { Free = 0, Relative = 1, Grouped = 2 };

    Emitter emitter = Emitter::Gravity;
    Positions positions = Positions::Free;
    int maxParticles = 100;
    float duration = -1;  // seconds of emission; -1 forever
    float emissionRate = 0;  // per second; 0: maxParticles / lifespan
    float life = 1, lifeVar = 0;
    float angle = 90, angleVar = 0;  // degrees, counter-clockwise from +x
    Vec2 sourcePosition, sourcePositionVar;
    bool hasSourcePosition = false;
    float startSize = 10, startSizeVar = 0, endSize = -1, endSizeVar = 0;  // endSize -1: same as start
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;   // degrees
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
    // Gravity emitter
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
    // Radial emitter
    float maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;  // degrees per second

    BlendMode blend = BlendMode::Normal;
    std::string textureFileName;
    std::string textureImageData;  // base64 as it stands in the file
};

// Reads a dictionary (already parsed) into a config; `nameForLog` names it in log lines.
ParticleConfig particleConfigFromValueMap(const ValueMap& dict, const std::string& nameForLog);
// GL blend factors (as stored in the files) to our blend modes.
BlendMode blendModeFromGlFactors(int source, int destination);
// Base64 of a gzip or zlib stream of a PNG (or of the PNG itself) to a texture; null, with
// one log line, on anything malformed. The decompressed size is capped.
Texture2D* textureFromImageData(const std::string& base64, const std::string& nameForLog);
// The default particle picture: a small soft white dot (shared, owned by the texture cache).
Texture2D* defaultParticleTexture();

class ParticleSystem : public Node {
public:
    // From an asset property list.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    bool init() override;
    // sourceFile: the property list it came from; texture names are looked up beside it first.
    bool initWithConfig(const ParticleConfig& config, const std::string& sourceFile = {});
    ~ParticleSystem() override;
    // The property list it was made from; empty for a system made from a config.
    const std::string& getSourceFile() const { return sourceFile_; }

    // Restart: clears the live particles and emits again for the emission duration.
    void resetSystem();
    // No new particles; those alive run out their lives.
    void stopSystem();
    bool isActive() const { return active_; }

    void setAngle(float degrees);
    float getAngle() const { return config_.angle; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    void setBlendMode(BlendMode m) { config_.blend = m; }
    BlendMode getBlendMode() const { return config_.blend; }
    const ParticleConfig& getConfig() const { return config_; }

    size_t getParticleCount() const { return lives_.size(); }
    // Particle positions in the emitter's own space (free particles: where they would be if
    // the emitter had not moved since they left it).
    std::vector<Vec2> particlePositions() const;
    // What drawing reads of each live particle, in draw order.
    struct ParticleState {
        Vec2 pos;
        Color4F color;
        float size, rotation;
    };
    std::vector<ParticleState> particleStates() const;
    // Steps at most kept unapplied: past this many the particles are brought up to date.
    static constexpr size_t kMaxPendingSteps = 2400;

    // One simulation step (called every frame while the system is in the running scene).
    void update(float dt) override;
    void visit(DrawList& list, const AffineTransform& parentTransform, float parentOpacity) override;
    void draw(DrawList& list, const AffineTransform& worldTransform, float opacity) override;
    const char* getClassName() const override { return "ParticleSystem"; }

protected:
    ParticleSystem() = default;

private:
    // Random draws of one emission after its life: position 2, colours 8, sizes 2, spins 2,
    // angle 1, and 3 of its emitter kind.
    static constexpr size_t kMaxDraws = 18;
    struct Particle {
        Vec2 pos;          // relative to the emitter's origin
        Vec2 origin;       // the emitter's position in its parent when the particle left it
        Vec2 dir;          // gravity: velocity; radial: unused
        float radialAccel, tangentialAccel;
        float angle, degreesPerSecond, radius, deltaRadius;  // radial emitter (radians)
        Color4F color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float life;        // time to live when emitted
        uint32_t synced;   // how many of pendingSteps_ it has been moved through
        // Until first read, a particle is only its draws: the values above are made from them
        // (hatched) when something looks, exactly as at emission.
        bool hatched;
        uint32_t draws[kMaxDraws];
    };
    void emitParticle();
    void hatch(Particle& p) const;
    // Moves every particle through the steps it has not yet taken, exactly as if each step
    // had been applied in its frame.
    void catchUp() const;
    static void integrate(Particle& p, float dt, const Vec2& gravityAccel, bool gravity, bool gravityOnly);

    std::string sourceFile_;
    ParticleConfig config_;
    RefPtr<Texture2D> texture_;
    // Only a particle's time to live decides anything while nobody looks (its death, the
    // count, hence emission and the shared random draws), so each frame only counts lives
    // down and records its dt; the motion is applied when something reads the particles,
    // step by step in the same order. Particles that die unseen are never moved at all.
    // Mutable: a const reader brings them up to date, which changes nothing it can see.
    mutable std::vector<Particle> particles_;
    std::vector<float> lives_;  // each particle's time to live, beside it (counted down every frame)
    mutable std::vector<float> pendingSteps_;
    bool active_ = true;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    AffineTransform parentTransform_;
    std::vector<DrawVertex> scratch_;
};

}  // namespace eng
