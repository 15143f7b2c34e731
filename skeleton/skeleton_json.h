// Reader of Spine skeleton JSON of the 3.x line (3.5 to 3.8 spellings).
//
// Artists' exports are read as they are: skins as an object (3.7 and before) or an array
// (3.8), curves as "stepped", a four-number array or curve/c2/c3/c4, "deform" or "ffd",
// "drawOrder" or "draworder", "transform" modes or the older inherit flags. Anything that does
// not fit (unknown attachment types, missing bones, slots or regions, absurd numbers) is
// skipped with one log line and the rest loads. Only text that is not JSON, or not a skeleton
// at all, fails; getError() then says why.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "skeleton/atlas.h"
#include "skeleton/skeleton_data.h"

namespace skel {

class SkeletonJson {
public:
    // The atlas must outlive the data (the data keeps a shared reference to it).
    explicit SkeletonJson(std::shared_ptr<const Atlas> atlas) : atlas_(std::move(atlas)) {}
    void setScale(float s) { scale_ = s; }
    float getScale() const { return scale_; }

    // `name` only labels log lines (the file name). Null on failure, with getError() set.
    std::unique_ptr<SkeletonData> readSkeletonData(std::string_view json, const std::string& name = {});
    const std::string& getError() const { return error_; }

private:
    std::shared_ptr<const Atlas> atlas_;
    float scale_ = 1;
    std::string error_;
};

}  // namespace skel
