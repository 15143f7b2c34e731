// links: wardlebee_skeleton_core
// The skeleton runtime's speed: reading skeleton JSON, posing a frame, refilling a long track
// queue, parsing the placeholder pack's seven skeletons, and the headless apply path of an idle
// panda. With WARDLEBEE_SPINE_GOLDENS set (the folder of public example exports the
// conformance test uses) also reading two of those exports and a frame of each with its
// constraints.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/log.h"
#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_json.h"

namespace {

// A 3.7-style export: `bones` bones in a chain of short limbs, a region slot on each, and
// `animations` animations keying rotate, translate and scale of every bone with curves.
std::string syntheticExport(int bones, int animations, int frames) {
    std::ostringstream o;
    o << R"({"skeleton":{"hash":"bench","spine":"3.7.94","width":300,"height":400},"bones":[{"name":"root"})";
    for (int i = 1; i < bones; ++i)
        o << R"(,{"name":"b)" << i << R"(","parent":")" << (i == 1 ? std::string("root") : "b" + std::to_string(i / 2))
          << R"(","length":20.5,"x":12.25,"y":-3.5,"rotation":)" << (i * 7 % 90) << "}";
    o << R"(],"slots":[)";
    for (int i = 0; i < bones; ++i)
        o << (i ? "," : "") << R"({"name":"s)" << i << R"(","bone":")" << (i ? "b" + std::to_string(i) : "root")
          << R"(","attachment":"r)" << i << R"("})";
    o << R"(],"skins":{"default":{)";
    for (int i = 0; i < bones; ++i)
        o << (i ? "," : "") << R"("s)" << i << R"(":{"r)" << i
          << R"(":{"x":4.5,"y":-2.25,"rotation":12.5,"width":40,"height":30}})";
    o << R"(}},"animations":{)";
    for (int a = 0; a < animations; ++a) {
        o << (a ? "," : "") << R"("anim_)" << a << R"(":{"bones":{)";
        for (int b = 0; b < bones; ++b) {
            o << (b ? "," : "") << R"("b)" << b << R"(":{"rotate":[)";
            for (int f = 0; f < frames; ++f)
                o << (f ? "," : "") << R"({"time":)" << f * 0.3333 << R"(,"angle":)" << (f * 13.7 - 20)
                  << R"(,"curve":[0.25,0,0.75,1]})";
            o << R"(],"translate":[)";
            for (int f = 0; f < frames; ++f)
                o << (f ? "," : "") << R"({"time":)" << f * 0.3333 << R"(,"x":)" << f * 1.5 << R"(,"y":)" << -f * 0.75
                  << "}";
            o << "]}";
        }
        o << "}}";
    }
    o << "}}";
    return o.str();
}

struct Quiet {
    Quiet() { eng::setLogSink([](eng::LogKind, const std::string&) {}); }
};

void BM_ReadSkeletonJson(benchmark::State& state) {
    Quiet q;
    std::string json = syntheticExport(20, 18, 5);  // about 170 KB, like a real character
    state.counters["bytes"] = double(json.size());
    for (auto _ : state) {
        skel::SkeletonJson reader(nullptr);
        auto data = reader.readSkeletonData(json);
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(json.size()));
}
BENCHMARK(BM_ReadSkeletonJson)->Unit(benchmark::kMillisecond);

// One frame: advance the state, apply it, compute world transforms.
void BM_UpdateAndPose(benchmark::State& state) {
    Quiet q;
    int bones = int(state.range(0));
    skel::SkeletonJson reader(nullptr);
    auto data = reader.readSkeletonData(syntheticExport(bones, 2, 5));
    skel::Skeleton sk(*data);
    skel::AnimationState st(*data);
    st.setAnimation(0, "anim_0", true);
    for (auto _ : state) {
        st.update(1 / 60.0f);
        st.apply(sk);
        sk.updateWorldTransform();
        benchmark::DoNotOptimize(sk.bones.back().worldX);
    }
}
BENCHMARK(BM_UpdateAndPose)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

// The hub's idle refill: clear a track of 2,001 entries and queue 2,001 new ones by name.
void BM_ClearAndQueue2001(benchmark::State& state) {
    Quiet q;
    skel::SkeletonJson reader(nullptr);
    auto data = reader.readSkeletonData(syntheticExport(4, 4, 3));
    skel::AnimationState st(*data);
    const std::string names[4] = {"anim_0", "anim_1", "anim_2", "anim_3"};
    for (int i = 0; i < 2001; ++i) st.addAnimation(0, names[i % 4], false, 0);
    for (auto _ : state) {
        st.clearTracks();
        for (int i = 0; i < 2001; ++i) st.addAnimation(0, names[(i * 7) % 4], false, 0);
        benchmark::DoNotOptimize(st.getCurrent(0));
    }
}
BENCHMARK(BM_ClearAndQueue2001)->Unit(benchmark::kMicrosecond);

// The seven skeletons of the placeholder pack (with their atlases), read together.
void BM_ParsePlaceholderPack(benchmark::State& state) {
    Quiet q;
    namespace fs = std::filesystem;
    fs::path assets = fs::path(__FILE__).parent_path().parent_path() / "assets";
    const char* names[] = {"Panda_Face", "Panda_Side", "Panda_Front", "panda_Female_front", "Bird", "Panda_Back",
                           "Panda_Female_Side"};
    std::vector<std::pair<std::string, std::string>> files;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    for (const char* n : names) {
        fs::path j = assets / (std::string(n) + ".json"), a = assets / (std::string(n) + ".atlas");
        if (!fs::exists(j) || !fs::exists(a)) {
            state.SkipWithError("the placeholder pack is not generated yet");
            return;
        }
        files.emplace_back(slurp(j), slurp(a));
    }
    for (auto _ : state) {
        for (auto& [json, atlasText] : files) {
            std::shared_ptr<const skel::Atlas> atlas(skel::Atlas::parse(atlasText));
            skel::SkeletonJson reader(atlas);
            auto data = reader.readSkeletonData(json);
            benchmark::DoNotOptimize(data.get());
        }
    }
}
BENCHMARK(BM_ParsePlaceholderPack)->Unit(benchmark::kMillisecond);

// The hub's idle panda, headless: a queue of 2,001 short expressions on the placeholder front
// panda, advanced and posed a frame at a time with no world transform (nothing draws). Entries
// hand over every second and a half, so the key searches wrap and restart as they do in play.
void BM_ApplyIdleQueue(benchmark::State& state) {
    Quiet q;
    namespace fs = std::filesystem;
    fs::path assets = fs::path(__FILE__).parent_path().parent_path() / "assets";
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::string json = slurp(assets / "Panda_Front.json"), atlasText = slurp(assets / "Panda_Front.atlas");
    if (json.empty() || atlasText.empty()) {
        state.SkipWithError("the placeholder pack is not generated yet");
        return;
    }
    std::shared_ptr<const skel::Atlas> atlas(skel::Atlas::parse(atlasText));
    skel::SkeletonJson reader(atlas);
    std::shared_ptr<skel::SkeletonData> data(reader.readSkeletonData(json));
    const char* names[8] = {"Right", "Idle_EB", "Left", "Right", "Idle", "Idle", "Idle", "Idle"};
    if (!data || !data->findAnimation("Idle")) {
        state.SkipWithError("Panda_Front did not load");
        return;
    }
    skel::Skeleton sk(*data);
    skel::AnimationState st(*data);
    uint32_t r = 1;
    auto refill = [&] {
        st.clearTracks();
        for (int i = 0; i < 2001; ++i) {
            r = r * 1664525u + 1013904223u;
            st.addAnimation(0, names[(r >> 16) & 7u], false, 0);
        }
    };
    refill();
    int frames = 0;
    for (auto _ : state) {
        st.update(1 / 60.0f);
        st.apply(sk);
        benchmark::DoNotOptimize(sk.bones.back().rotation);
        if (++frames == 60 * 60) {  // a minute in: a fresh queue, as the hub does
            state.PauseTiming();
            refill();
            frames = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ApplyIdleQueue)->Unit(benchmark::kNanosecond);

std::string slurpFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An example export read with its atlas, in MB/s of skeleton JSON.
void BM_ReadExport(benchmark::State& state, std::string json, std::string atlasText) {
    Quiet q;
    std::shared_ptr<const skel::Atlas> atlas(skel::Atlas::parse(atlasText));
    for (auto _ : state) {
        skel::SkeletonJson reader(atlas);
        auto data = reader.readSkeletonData(json);
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(json.size()));
}

// A frame of an example export: update, apply, world transforms with its IK, transform and
// path constraints.
void BM_ExportFrame(benchmark::State& state, std::string json, std::string atlasText, std::string animation) {
    Quiet q;
    std::shared_ptr<const skel::Atlas> atlas(skel::Atlas::parse(atlasText));
    skel::SkeletonJson reader(atlas);
    std::shared_ptr<skel::SkeletonData> data(reader.readSkeletonData(json));
    if (!data || !data->findAnimation(animation)) {
        state.SkipWithError("export did not load");
        return;
    }
    skel::Skeleton sk(*data);
    skel::AnimationState st(*data);
    st.setAnimation(0, animation, true);
    for (auto _ : state) {
        st.update(1 / 60.0f);
        st.apply(sk);
        sk.updateWorldTransform();
        benchmark::DoNotOptimize(sk.bones.back().worldX);
    }
}

void registerExportBenchmarks() {
    const char* dir = std::getenv("WARDLEBEE_SPINE_GOLDENS");
    if (!dir || !*dir) return;
    namespace fs = std::filesystem;
    struct Export { const char* json; const char* atlas; const char* animation; } exports[] = {
        {"spineboy-pro.json", "spineboy.atlas", "walk"},
        {"raptor-pro.json", "raptor.atlas", "walk"},
    };
    for (const Export& e : exports) {
        std::string json = slurpFile(fs::path(dir) / e.json), atlas = slurpFile(fs::path(dir) / e.atlas);
        if (json.empty() || atlas.empty()) continue;
        benchmark::RegisterBenchmark((std::string("BM_ReadExport/") + e.json).c_str(), BM_ReadExport, json, atlas)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_ExportFrame/") + e.json + "/" + e.animation).c_str(),
                                     BM_ExportFrame, json, atlas, std::string(e.animation))
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerExportBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
