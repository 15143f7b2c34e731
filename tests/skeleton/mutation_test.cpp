// A seeded mutation loop over the JSON and atlas readers: take the fixtures, damage them
// (flip, drop, duplicate and splice bytes, swap numbers for absurd ones), read the result and
// pose whatever loaded. Short by default; WARDLEBEE_SOAK=1 runs it for minutes. Any crash,
// sanitizer report or hang is the failure; the readers' answers themselves are free.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "skeleton/animation_state.h"
#include "skeleton/clipping.h"
#include "skeleton/skeleton.h"
#include "test_support.h"

namespace {

const char* const kAbsurd[] = {"1e308", "-1e308", "4294967296", "-2147483649", "NaN", "1e-320", "-0", "null",
                               "\"\"", "[]", "{}", "99999999999999999999", "true"};

std::string mutate(std::string s, std::mt19937& rng) {
    int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        size_t at = rng() % s.size();
        switch (rng() % 6) {
        case 0: s[at] = char(rng()); break;
        case 1: s.erase(at, 1 + rng() % 16); break;
        case 2: s.insert(at, s.substr(rng() % s.size(), 1 + rng() % 64)); break;
        case 3: s.resize(at); break;
        case 4: {  // replace a number with an absurd value
            size_t d = s.find_first_of("0123456789", at);
            if (d == std::string::npos) break;
            size_t end = s.find_first_not_of("0123456789.-e", d);
            s.replace(d, end == std::string::npos ? std::string::npos : end - d, kAbsurd[rng() % std::size(kAbsurd)]);
            break;
        }
        default: s.insert(at, kAbsurd[rng() % std::size(kAbsurd)]); break;
        }
    }
    return s;
}

void exercise(const skel::SkeletonData& data) {
    skel::Skeleton sk(data);
    skel::AnimationState st(data);
    for (auto& a : data.animations) {
        st.addAnimation(0, a.get(), false, 0);
        st.setAnimation(1, a.get(), true);
    }
    for (int i = 0; i < 4; ++i) {
        st.update(0.37f);
        st.apply(sk);
        sk.updateWorldTransform();
    }
    st.getStateData().setDefaultMix(0.25f);  // mixes: every timeline through the mixing paths
    for (auto& a : data.animations) {
        st.setAnimation(0, a.get(), true);
        st.update(0.1f);
        st.apply(sk);
        sk.updateWorldTransform();
    }
    for (auto& s : data.skins) {
        sk.setSkin(s.get());  // skin-required bones and constraints come and go
        sk.updateWorldTransform();
    }
    eng::Rect box;
    sk.getBounds(box);
    std::vector<float> v;
    for (auto& slot : sk.slots) sk.computeWorldVertices(slot, v);
    // Clipping as drawing does it: each clip over the region and mesh slots after it.
    skel::SkeletonClipping clipping;
    static const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    for (int si : sk.drawOrder) {
        const skel::Slot& slot = sk.slots[size_t(si)];
        const skel::Attachment* a = slot.attachment;
        if (!a) continue;
        if (a->type == skel::AttachmentType::Clipping) {
            clipping.clipStart(sk, slot, *static_cast<const skel::ClippingAttachment*>(a));
        } else if (clipping.isClipping() && a->type == skel::AttachmentType::Region) {
            sk.computeWorldVertices(slot, v);
            clipping.clipTriangles(v.data(), static_cast<const skel::RegionAttachment*>(a)->uvs, quad, 6);
        } else if (clipping.isClipping() && a->type == skel::AttachmentType::Mesh) {
            auto* m = static_cast<const skel::MeshAttachment*>(a);
            if (sk.computeWorldVertices(slot, v) <= m->uvs.size())
                clipping.clipTriangles(v.data(), m->uvs.data(), m->triangles.data(), m->triangles.size());
        }
        clipping.clipEnd(si);
    }
}

}  // namespace

TEST(SkeletonReaders, SurviveMutatedInput) {
    const bool soak = std::getenv("WARDLEBEE_SOAK") != nullptr;
    // The soak stays inside ctest's 300 s limit per test.
    const auto budget = std::chrono::seconds(soak ? 240 : 2);
    // The third seed has every constraint variant, paths and a clip (with its own atlas).
    const std::string seeds[] = {skeltest::fixture("fixture37.json"), skeltest::fixture("fixture38.json"),
                                 skeltest::fixture("constraints38.json")};
    const std::string atlasSeeds[] = {skeltest::fixture("fixture.atlas"), skeltest::fixture("fixture.atlas"),
                                      skeltest::fixture("constraints38.atlas")};
    eng::setLogSink([](eng::LogKind, const std::string&) {});
    std::mt19937 rng(20261223);
    auto start = std::chrono::steady_clock::now();
    size_t runs = 0;
    while (std::chrono::steady_clock::now() - start < budget) {
        const size_t seed = rng() % std::size(seeds);
        const std::string& atlasSeed = atlasSeeds[seed];
        std::shared_ptr<const skel::Atlas> atlas(skel::Atlas::parse(rng() % 4 ? atlasSeed : mutate(atlasSeed, rng)));
        skel::SkeletonJson reader(atlas);
        reader.setScale(rng() % 5 ? 1.0f : 0.5f);
        auto data = reader.readSkeletonData(mutate(seeds[seed], rng), "mutant.json");
        if (data) exercise(*data);
        ++runs;
    }
    eng::setLogSink({});
    EXPECT_GT(runs, 0u);
}
