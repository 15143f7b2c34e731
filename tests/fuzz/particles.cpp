// Particle files: a property list read into an emitter's settings, an emitter built from them
// (which decodes a picture carried in textureImageData) and run for a few steps, since the
// settings only prove themselves sane once particles are made from them.
#include <cmath>

#include "engine/particles/particle_system.h"
#include "engine/services/value.h"
#include "engine/sprites/texture.h"
#include "fuzz_support.h"

namespace {

void checkFinite(float f) { FUZZ_CHECK(std::isfinite(f)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const eng::Value v = eng::parsePlist(fuzz::text(data, size), "fuzz-particles.plist");
    const eng::ParticleConfig c = eng::particleConfigFromValueMap(v.asValueMap(), "fuzz-particles.plist");
    FUZZ_CHECK(c.maxParticles >= 0 && c.maxParticles <= eng::kMaxParticlesCap);
    for (float f : {c.duration, c.emissionRate, c.life, c.lifeVar, c.angle, c.startSize, c.endSize, c.speed,
                    c.maxRadius, c.rotatePerSecond, c.gravity.x, c.gravity.y, c.sourcePosition.x,
                    c.sourcePosition.y})
        checkFinite(f);
    {
        eng::RefPtr<eng::ParticleSystem> ps = eng::ParticleSystem::createWithConfig(c);
        if (ps) {
            for (int i = 0; i < 4; ++i) ps->update(0.25f);
            FUZZ_CHECK(ps->getParticleCount() <= static_cast<size_t>(eng::kMaxParticlesCap));
            for (const eng::Vec2& p : ps->particlePositions()) {
                checkFinite(p.x);
                checkFinite(p.y);
            }
        }
    }
    eng::AutoreleasePool::drain();
    // Pictures from the file are cached by name; a fresh cache per input keeps memory flat.
    eng::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
