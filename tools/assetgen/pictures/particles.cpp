// Particle files in Particle-Designer style, and the small pictures they name.
#include <cmath>
#include <map>

#include "tools/assetgen/generator.h"
#include "tools/assetgen/pictures/pictures.h"
#include "tools/assetgen/pictures/plist_writer.h"

namespace pics {

namespace {

// Builds the particle effects: small white textures, and settings files that tell a particle
// system how to use them. The emitters function holds one Emitter per file name, emitterPlist
// turns an Emitter into plist text, and generateParticles goes through the particle entries of the
// manifest and writes those files. The textures take the separate path of the catalogue, through
// addParticlePictures. Texture names tie the two together, so a name used by an emitter must also
// be in the manifest.
void softBlob(Canvas& cv, double alpha) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    cairo_pattern_t* g = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, alpha * 0.6);
    // A gradient continues its last stop beyond the circle by default, so the zero alpha here also
    // keeps the corners transparent. Any other value would show the sprite's square edge.
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this releases ours; without it the
    // pattern would leak.
    cairo_pattern_destroy(g);
}

void starTexture(Canvas& cv, int points) {
    cairo_t* cr = cv.cr();
    const double w = cv.width(), h = cv.height();
    softBlob(cv, 0.35);
    // The four-pointed star gets a smaller inner radius, 0.12 of the width against 0.2, for
    // thinner rays. Both it and the glow are white, leaving the colour to the emitter.
    star(cr, w / 2, h / 2, w / 2 - 1, points == 4 ? w * 0.12 : w * 0.2, points);
    fill(cr, pal::white);
}

// One emitter, in the keys Particle Designer writes. Colours are 0..1, angles degrees
// (90 is straight up), positions and speeds in points.
struct Emitter {
    int emitterType = 0;  // 0 gravity, 1 radial
    int maxParticles = 50;
    double duration = -1;  // -1: forever
    double lifespan = 1, lifespanVar = 0;
    double angle = 90, angleVar = 0;
    double speed = 0, speedVar = 0;
    double gravityX = 0, gravityY = 0;
    double radialAccel = 0, tangentialAccel = 0;
    double posVarX = 0, posVarY = 0;
    double startSize = 20, startSizeVar = 0, finishSize = 10, finishSizeVar = 0;
    double rotStart = 0, rotStartVar = 0, rotEnd = 0, rotEndVar = 0;
    double maxRadius = 0, maxRadiusVar = 0, minRadius = 0, rotatePerSecond = 0, rotatePerSecondVar = 0;
    // By default a particle starts opaque white and fades to nothing, so emitters that set no
    // colours still end without a visible pop.
    Col start{1, 1, 1, 1}, startVar{0, 0, 0, 0}, finish{1, 1, 1, 0}, finishVar{0, 0, 0, 0};
    int blendSource = 770, blendDestination = 1;  // 770/1 additive glow, 770/771 normal
    std::string texture;
};

// Writes the full set of keys, including values left at their defaults. The key spellings, with
// odd cases such as gravityx and sourcePositionVariancex, are what a reader of the format looks
// up, so they must not be tidied.
std::string emitterPlist(const Emitter& e) {
    PlistNode d = PlistNode::makeDict();
    auto real = [&](const char* k, double v) { d.add(k, PlistNode::real(v)); };
    // Spreads one colour over four keys: startColor becomes startColorRed, startColorGreen,
    // startColorBlue and startColorAlpha.
    auto colour = [&](const char* prefix, const Col& c) {
        const std::string p = prefix;
        real((p + "Red").c_str(), c.r);
        real((p + "Green").c_str(), c.g);
        real((p + "Blue").c_str(), c.b);
        real((p + "Alpha").c_str(), c.a);
    };
    real("angle", e.angle);
    real("angleVariance", e.angleVar);
    d.add("blendFuncDestination", PlistNode::integer(e.blendDestination));
    d.add("blendFuncSource", PlistNode::integer(e.blendSource));
    real("duration", e.duration);
    d.add("emitterType", PlistNode::integer(e.emitterType));
    colour("finishColor", e.finish);
    colour("finishColorVariance", e.finishVar);
    real("finishParticleSize", e.finishSize);
    real("finishParticleSizeVariance", e.finishSizeVar);
    real("gravityx", e.gravityX);
    real("gravityy", e.gravityY);
    d.add("maxParticles", PlistNode::integer(e.maxParticles));
    real("maxRadius", e.maxRadius);
    real("maxRadiusVariance", e.maxRadiusVar);
    real("minRadius", e.minRadius);
    real("particleLifespan", e.lifespan);
    real("particleLifespanVariance", e.lifespanVar);
    // Emitter has no field for this variance, nor for the tangential one below, so both are
    // written as zero.
    real("radialAccelVariance", 0);
    real("radialAcceleration", e.radialAccel);
    real("rotatePerSecond", e.rotatePerSecond);
    real("rotatePerSecondVariance", e.rotatePerSecondVar);
    real("rotationEnd", e.rotEnd);
    real("rotationEndVariance", e.rotEndVar);
    real("rotationStart", e.rotStart);
    real("rotationStartVariance", e.rotStartVar);
    real("sourcePositionVariancex", e.posVarX);
    real("sourcePositionVariancey", e.posVarY);
    // The source sits at the origin, and the position variances spread particles around it.
    real("sourcePositionx", 0);
    real("sourcePositiony", 0);
    real("speed", e.speed);
    real("speedVariance", e.speedVar);
    colour("startColor", e.start);
    colour("startColorVariance", e.startVar);
    real("startParticleSize", e.startSize);
    real("startParticleSizeVariance", e.startSizeVar);
    real("tangentialAccelVariance", 0);
    real("tangentialAcceleration", e.tangentialAccel);
    d.add("textureFileName", PlistNode::string(e.texture));
    return writePlist(d);
}

// Sparkles twinkle around their point: slow, spinning stars that grow and fade.
Emitter sparkles(double spreadX, double spreadY, const Col& tint) {
    Emitter e;
    e.maxParticles = 24;
    e.lifespan = 1.2;
    e.lifespanVar = 0.5;
    // A variance of 360 degrees sends particles off in any direction, whatever the base angle.
    e.angleVar = 360;
    e.speed = 8;
    e.speedVar = 6;
    e.posVarX = spreadX;
    e.posVarY = spreadY;
    e.startSize = 30;
    e.startSizeVar = 14;
    e.finishSize = 6;
    e.rotStartVar = 180;
    e.rotEnd = 180;
    e.rotEndVar = 90;
    e.start = tint;
    e.startVar = {0.05, 0.05, 0.2, 0};
    // Fades to the transparent form of the same tint; the default finish would drift towards white
    // on the way out.
    e.finish = tint.withAlpha(0);
    e.texture = "particle_star.png";
    return e;
}

// The table is built on the first call and shared by later ones. It is constant, so references and
// iterators into it stay valid until the program ends.
const std::map<std::string, Emitter>& emitters() {
    static const std::map<std::string, Emitter> all = [] {
        std::map<std::string, Emitter> m;
        m["star.plist"] = sparkles(50, 50, {1, 0.95, 0.55, 1});
        m["star2.plist"] = sparkles(40, 120, {1, 0.8, 0.95, 1});  // along the tall front door
        m["star3.plist"] = sparkles(24, 24, {1, 1, 0.7, 1});      // small things: glass, bottle

        Emitter trail;  // follows a flying food
        trail.maxParticles = 60;
        trail.lifespan = 0.5;
        trail.lifespanVar = 0.2;
        trail.angleVar = 360;
        trail.speed = 20;
        trail.speedVar = 10;
        // Negative gravity pulls down, so the trail sinks slightly behind the food.
        trail.gravityY = -60;
        trail.posVarX = 8;
        trail.posVarY = 8;
        trail.startSize = 26;
        trail.startSizeVar = 8;
        trail.finishSize = 2;
        trail.rotEnd = 270;
        trail.start = {1, 0.85, 0.3, 1};
        // Blue varies far more than green and red not at all, so the stars range from gold to
        // nearly white.
        trail.startVar = {0, 0.15, 0.7, 0};
        trail.finish = {1, 1, 1, 0};
        trail.texture = "particle_fourstar.png";
        m["fourstar.plist"] = trail;

        Emitter steam;  // rises straight up (angle 90) and drifts a little to the right
        steam.maxParticles = 40;
        steam.lifespan = 2.2;
        steam.lifespanVar = 0.5;
        steam.angle = 90;
        steam.angleVar = 8;
        steam.speed = 45;
        steam.speedVar = 10;
        steam.gravityX = 6;
        steam.gravityY = 6;
        steam.posVarX = 30;
        steam.posVarY = 4;
        steam.startSize = 40;
        steam.startSizeVar = 12;
        // Puffs grow from about 40 to 100 while fading. At the base values one rises 45 * 2.2 plus
        // 0.5 * 6 * 2.2 * 2.2, about 113 points, in its life.
        steam.finishSize = 100;
        steam.finishSizeVar = 20;
        steam.start = {1, 1, 1, 0.55};
        steam.finish = {1, 1, 1, 0};
        // Normal blending keeps overlapping puffs soft, where the additive default would brighten
        // them into a glow.
        steam.blendDestination = 771;
        steam.texture = "particle_smoke.png";
        m["cup_smoke.plist"] = steam;

        Emitter hearts;  // a burst; the popup swaps in one of the heart pictures each time
        hearts.maxParticles = 40;
        // Emission stops after 0.4 seconds, but a late heart can live 2 seconds more, so the
        // effect needs about 2.4 seconds to clear.
        hearts.duration = 0.4;
        hearts.lifespan = 1.6;
        hearts.lifespanVar = 0.4;
        hearts.angle = 90;
        hearts.angleVar = 70;
        hearts.speed = 260;
        hearts.speedVar = 80;
        // A heart sent straight up at 260 peaks after one second, 260 * 260 / (2 * 260) = 130
        // points up, and then falls while it fades.
        hearts.gravityY = -260;
        hearts.posVarX = 20;
        hearts.posVarY = 10;
        hearts.startSize = 44;
        hearts.startSizeVar = 14;
        hearts.finishSize = 24;
        hearts.rotStartVar = 30;
        hearts.rotEndVar = 60;
        hearts.finish = {1, 1, 1, 0};
        // With the default white start colour and normal blending, the heart picture keeps its own
        // colours.
        hearts.blendDestination = 771;
        hearts.texture = "heart_1 (1).png";
        m["HeartParticle.plist"] = hearts;

        Emitter burst;  // the cheerful burst of stars when a step is done
        burst.maxParticles = 90;
        burst.duration = 0.3;
        burst.lifespan = 1.0;
        burst.lifespanVar = 0.3;
        burst.angle = 90;
        // 90 plus or minus 180 covers the full circle, so the stars fly out on all sides before
        // gravity bends them down.
        burst.angleVar = 180;
        burst.speed = 320;
        burst.speedVar = 110;
        burst.gravityY = -320;
        burst.startSize = 38;
        burst.startSizeVar = 12;
        burst.finishSize = 8;
        burst.rotStartVar = 180;
        burst.rotEnd = 360;
        burst.start = {1, 0.8, 0.3, 1};
        burst.startVar = {0, 0.2, 0.7, 0};
        burst.finish = {1, 1, 1, 0};
        burst.texture = "particle_star.png";
        m["Tool_Complete_Partical.plist"] = burst;
        return m;
    }();
    return all;
}

// Returns the number of entries that failed. A failure skips only its own entry, so one run
// reports the problems of them all.
int generateParticles(const assetgen::Context& ctx) {
    int failed = 0, made = 0;
    for (const manifest::Entry* e : ctx.manifest.ofKind(manifest::Kind::Particle)) {
        auto it = emitters().find(e->name);
        if (it == emitters().end()) {
            ctx.err << e->name << ": no emitter for this particle file\n";
            ++failed;
            continue;
        }
        // Checked before writing, so that no particle file is produced that names a picture the
        // manifest lacks.
        if (!ctx.manifest.find(it->second.texture)) {
            ctx.err << e->name << ": its picture " << it->second.texture << " is not in the manifest\n";
            ++failed;
            continue;
        }
        if (!assetgen::writeFile(ctx, e->name, emitterPlist(it->second))) {
            ++failed;
            continue;
        }
        ++made;
    }
    ctx.log << made << " particle files\n";
    return failed;
}

}  // namespace

// The names here must match the texture fields above. The hearts' texture is the exception:
// addInterfacePictures supplies it.
void addParticlePictures(Catalogue& c) {
    c.push_back({"particle_star.png", [](Canvas& cv) { starTexture(cv, 5); }});
    c.push_back({"particle_fourstar.png", [](Canvas& cv) { starTexture(cv, 4); }});
    c.push_back({"particle_smoke.png", [](Canvas& cv) { softBlob(cv, 0.9); }});
}

// generateParticles is local to this source file, so this registration is how the generator
// reaches it.
ASSETGEN_REGISTER("pictures", generateParticles);

}  // namespace pics
