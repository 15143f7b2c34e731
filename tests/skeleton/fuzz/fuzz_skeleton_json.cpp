// libFuzzer harness for the skeleton JSON reader (with the fixture atlas) and the pose over
// whatever loads. Built with -DWARDLEBEE_FUZZ=ON and clang:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DWARDLEBEE_FUZZ=ON
//   ninja -C build-fuzz fuzz_skeleton_json && build-fuzz/tests/skeleton/fuzz_skeleton_json \
//       tests/skeleton/fixtures -max_total_time=600
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/log.h"
#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_json.h"
#include "../test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::shared_ptr<const skel::Atlas> atlas = [] {
        eng::setLogSink([](eng::LogKind, const std::string&) {});
        return skeltest::fixtureAtlas();
    }();
    skel::SkeletonJson reader(atlas);
    auto sd = reader.readSkeletonData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!sd) return 0;
    skel::Skeleton sk(*sd);
    skel::AnimationState st(*sd);
    for (auto& a : sd->animations) st.addAnimation(0, a.get(), true, 0);
    for (int i = 0; i < 3; ++i) {
        st.update(0.4f);
        st.apply(sk);
        sk.updateWorldTransform();
    }
    eng::Rect box;
    sk.getBounds(box);
    return 0;
}
