// Skeleton JSON (against the fixture atlas) and the pose of whatever loads: every animation
// queued and applied for a few steps, and the bounds worked out, since a file that reads can
// still carry values that only go wrong once bones move.
#include <string_view>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_json.h"
#include "tests/skeleton/test_support.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::shared_ptr<const skel::Atlas> atlas = [] {
        fuzz::quietLog();
        return skeltest::fixtureAtlas();
    }();
    FUZZ_CHECK(atlas != nullptr);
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
