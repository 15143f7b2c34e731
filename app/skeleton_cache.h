// The skeleton-data cache: every skeleton node of the game is built through it, so that each
// atlas's skeleton is parsed once per process and every further node only builds its own pose
// on the shared data.
//
// The cache is indexed through settings-store keys ("SpineDataFlag_<atlas>",
// "SpineDataIndexNumber_<atlas>", "SpineIndex", "SpineResetData", the numbered registry entries
// "1000", "1001", ... and "IsAppOpenFirsTime_Spine") and reset at every launch. The key is the
// atlas file name alone, exactly as passed: a second skeleton file with a cached atlas gets the
// first file's data, and the scale only counts when the files are read. The keys are written
// and flushed one by one as the trace shows them, but each call's flushes reach the file as
// one write (a settings-store batch): they index this process's table only, so a kill halfway
// through a call loses nothing the next launch needs.
#pragma once

#include <memory>
#include <string>

namespace skel {
class SkeletonAnimation;
class SkeletonData;
}

class SkeletonDataCache {
public:
    // The slot table `mydata`: slot 0 is never used, slots 1 to 100 hold empty placeholder
    // data after the first construction of a process.
    static constexpr int kSlotCount = 200;

    // A new auto-released skeleton node for (skeleton file, atlas file, scale). Never null:
    // files that cannot be read give a node with an empty skeleton (and nothing registered)
    // after one assertion-log line; an atlas beyond the table's end gets its own data, uncached.
    static skel::SkeletonAnimation* createWithFile(const std::string& skeletonFile, const std::string& atlasFile,
                                                   float scale = 1.0f);

    // Launch step: clears the flags of the atlases registered by the previous run and puts the
    // counters back ("SpineIndex" 1, "IsAppOpenFirsTime_Spine" false, "SpineResetData" 1000).
    static void resetAtLaunch();

    // What slot n holds (null when empty or out of range).
    static std::shared_ptr<const skel::SkeletonData> slot(int n);
    // Forgets this process's table, as a new process starts without one (tests of restarts).
    static void forgetProcessTable();
};
