#include "app/skeleton_cache.h"

#include <array>
#include <set>
#include <utility>

#include "engine/base/log.h"
#include "engine/services/settings_store.h"
#include "skeleton/skeleton_animation.h"

namespace {

constexpr int kPlaceholderSlots = 100;
constexpr int kFirstRegistryNumber = 1000;

std::array<std::shared_ptr<const skel::SkeletonData>, SkeletonDataCache::kSlotCount> mydata;
// Which atlas each slot was filled from, so that an edited store cannot hand one atlas's
// skeleton to another.
std::array<std::string, SkeletonDataCache::kSlotCount> slotAtlas;
// The table's end is reported once a process, not once per node of every later atlas.
bool reportedFull = false;
// Pairs whose files could not be read: every later node of them gets the empty skeleton at
// once, without reading or reporting the same missing file again.
std::set<std::pair<std::string, std::string>> failedReads;

std::string flagKey(const std::string& atlas) { return "SpineDataFlag_" + atlas; }
std::string slotKey(const std::string& atlas) { return "SpineDataIndexNumber_" + atlas; }

void setBool(const std::string& key, bool v) {
    auto* s = eng::SettingsStore::getInstance();
    s->setBoolForKey(key, v);
    s->flush();
}

void setInteger(const std::string& key, int v) {
    auto* s = eng::SettingsStore::getInstance();
    s->setIntegerForKey(key, v);
    s->flush();
}

void setString(const std::string& key, const std::string& v) {
    auto* s = eng::SettingsStore::getInstance();
    s->setStringForKey(key, v);
    s->flush();
}

bool inTable(int n) { return n >= 1 && n < SkeletonDataCache::kSlotCount; }

// Parsed data, as opposed to a placeholder or nothing: only that makes a hit.
bool holdsParsedData(int n, const std::string& atlas) {
    return inTable(n) && mydata[size_t(n)] && mydata[size_t(n)] != skel::SkeletonData::empty() &&
           slotAtlas[size_t(n)] == atlas;
}

void firstConstructionOfProcess() {
    for (int i = 1; i <= kPlaceholderSlots; ++i) mydata[size_t(i)] = skel::SkeletonData::empty();
    setInteger("SpineIndex", 1);
    setBool("IsAppOpenFirsTime_Spine", true);
    setInteger("SpineResetData", kFirstRegistryNumber);
}

}  // namespace

std::shared_ptr<const skel::SkeletonData> SkeletonDataCache::slot(int n) {
    return inTable(n) ? mydata[size_t(n)] : nullptr;
}

void SkeletonDataCache::forgetProcessTable() {
    for (auto& d : mydata) d.reset();
    for (auto& a : slotAtlas) a.clear();
    reportedFull = false;
    failedReads.clear();
}

skel::SkeletonAnimation* SkeletonDataCache::createWithFile(const std::string& skeletonFile,
                                                           const std::string& atlasFile, float scale) {
    auto* store = eng::SettingsStore::getInstance();
    // The cache's keys only index this process's table and are reset at every launch: a
    // registration's flushes are one write, and one cut short by a kill leaves none.
    eng::SettingsStore::Batch batch;
    if (!store->getBoolForKey("IsAppOpenFirsTime_Spine")) firstConstructionOfProcess();

    if (store->getBoolForKey(flagKey(atlasFile))) {
        int n = store->getIntegerForKey(slotKey(atlasFile));
        if (holdsParsedData(n, atlasFile)) {
            eng::log("%s Created From Cache Animations ", atlasFile.c_str());
            eng::log("FileName ==> %s", atlasFile.c_str());
            eng::log("IndexNumber ==> %d", n);
            return skel::SkeletonAnimation::createWithData(mydata[size_t(n)]);
        }
        // A registration cut short by a dying run, or an edited store: the slot has nothing
        // this process parsed, so read the files again.
        eng::log("%s is marked cached in slot %d, which holds no skeleton; reading the files", atlasFile.c_str(), n);
    }

    if (failedReads.count({skeletonFile, atlasFile})) return skel::SkeletonAnimation::createWithData(nullptr);
    std::string error;
    std::shared_ptr<const skel::SkeletonData> data =
        skel::SkeletonAnimation::readFiles(skeletonFile, atlasFile, scale, &error);
    if (!data) {
        // The reader's words, and which pair of files they are about.
        eng::assertLog("%s (%s, %s)", error.c_str(), skeletonFile.c_str(), atlasFile.c_str());
        failedReads.insert({skeletonFile, atlasFile});
        return skel::SkeletonAnimation::createWithData(nullptr);
    }
    eng::log("%s Created From File ", atlasFile.c_str());

    int n = store->getIntegerForKey("SpineIndex");
    if (!inTable(n)) {
        if (!reportedFull)
            eng::log("Skeleton-data cache is full at slot %d; %s and later atlases are not cached", n, atlasFile.c_str());
        reportedFull = true;
        return skel::SkeletonAnimation::createWithData(std::move(data));
    }
    setBool(flagKey(atlasFile), true);
    mydata[size_t(n)] = data;
    slotAtlas[size_t(n)] = atlasFile;
    setInteger(slotKey(atlasFile), n);
    eng::log("FileName ==> %s", atlasFile.c_str());
    eng::log("IndexNumber ==> %d", store->getIntegerForKey(slotKey(atlasFile)));
    setInteger("SpineIndex", n + 1);
    int r = store->getIntegerForKey("SpineResetData");
    setString(std::to_string(r), atlasFile);
    setInteger("SpineResetData", r + 1);
    return skel::SkeletonAnimation::createWithData(std::move(data));
}

void SkeletonDataCache::resetAtLaunch() {
    auto* store = eng::SettingsStore::getInstance();
    eng::SettingsStore::Batch batch;
    int end = store->getIntegerForKey("SpineResetData");
    // A corrupted end must not make this run for ever: the registry is dense from 1000, so
    // the first number without an entry ends it.
    for (int i = kFirstRegistryNumber; i < end; ++i) {
        std::string key = std::to_string(i);
        if (!store->hasKey(key)) break;
        std::string atlas = store->getStringForKey(key);
        eng::log("%s", atlas.c_str());
        setBool(flagKey(atlas), false);
    }
    setInteger("SpineIndex", 1);
    setBool("IsAppOpenFirsTime_Spine", false);
    setInteger("SpineResetData", kFirstRegistryNumber);
}
