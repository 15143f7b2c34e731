// Poses and mixes against reference data recorded from the editor's own runtime: every bone's
// world transform, every slot's attachment, colours and world vertices, and the draw order, at
// set times of every animation and frame by frame through mixes.
//
// The data (public example exports and their recorded poses) stays outside the repository:
// WARDLEBEE_SPINE_GOLDENS names its folder; without it the test says so and skips.
#include <gtest/gtest.h>
#include <zlib.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "skeleton/animation_state.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_json.h"

using namespace skel;

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, so
// the failure shows up at the caller's check of the parsed result.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Unpacks the whole file into memory before splitting it, since a line may straddle two reads of
// the buffer. A file that cannot be opened gives no lines, which the test reports as missing
// reference data.
std::vector<std::string> gunzipLines(const std::string& path) {
    std::vector<std::string> lines;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return lines;
    std::string all;
    char buf[1 << 16];
    // Signed, because gzread returns -1 on an error and 0 at the end; both stop the loop.
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) all.append(buf, size_t(n));
    gzclose(f);
    std::stringstream ss(all);
    std::string line;
    while (std::getline(ss, line))
        if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Gathers differences instead of stopping at the first, so one run shows how far a whole export is
// off. All failures are counted, but only the first 12 messages are kept.
struct Deviation {
    double worst = 0;      // the largest |ours - reference| / tolerance seen
    double worstAbs = 0;   // and the largest absolute difference
    std::string where;
    int failures = 0;
    std::vector<std::string> firstFailures;
    void note(double ours, double ref, double tol, const std::string& what) {
        double d = std::fabs(ours - ref);
        if (!(d <= tol)) {  // NaN fails too
            ++failures;
            if (firstFailures.size() < 12) {
                std::ostringstream o;
                o << what << ": ours " << ours << ", reference " << ref;
                firstFailures.push_back(o.str());
            }
        }
        // NaN ranks as 1e9 tolerances, so it comes out as the worst place unless something larger
        // was seen. A difference of 0.0005 at a tolerance of 0.001 ranks as 0.5.
        double r = std::isnan(d) ? 1e9 : d / tol;
        if (r > worst) {
            worst = r;
            where = what;
        }
        if (!std::isnan(d)) worstAbs = std::max(worstAbs, d);
    }
    void fail(const std::string& what) {
        ++failures;
        if (firstFailures.size() < 12) firstFailures.push_back(what);
    }
};

// The tolerance grows with the size of the value, as float's own steps do: 0.001 at 0, 0.002 at
// 500, 0.003 at 1000.
double posTol(double ref) { return 1e-3 * (1 + 0.002 * std::fabs(ref)); }

// The parameter is an export's base name, from which the name of its reference file is built.
class Conformance : public ::testing::TestWithParam<const char*> {};

// The first line of the reference file describes the export; each later line is one record.
// Attachment records only store texture coordinates, while setup, pose and mix records are rebuilt
// on a skeleton of their own and compared bone by bone and slot by slot.
TEST_P(Conformance, PosesAndMixesMatchTheReferenceRuntime) {
    const char* dir = std::getenv("WARDLEBEE_SPINE_GOLDENS");
    if (!dir || !*dir) GTEST_SKIP() << "WARDLEBEE_SPINE_GOLDENS is not set: reference poses not compared";
    const std::string name = GetParam();
    const std::string base = std::string(dir) + "/";
    std::vector<std::string> lines = gunzipLines(base + name + ".jsonl.gz");
    ASSERT_FALSE(lines.empty()) << "no reference data in " << base << name << ".jsonl.gz";

    rapidjson::Document head;
    head.Parse(lines[0].c_str());
    ASSERT_TRUE(head.IsObject());
    ASSERT_STREQ(head["kind"].GetString(), "file");
    std::shared_ptr<const Atlas> atlas(Atlas::parse(readFile(base + head["atlas"].GetString())));
    ASSERT_TRUE(atlas);
    SkeletonJson reader(atlas);
    std::shared_ptr<SkeletonData> data(reader.readSkeletonData(readFile(base + head["skeleton"].GetString()), name));
    ASSERT_TRUE(data) << reader.getError();

    // Same bones and slots in the same order, the same animation lengths.
    const auto& bones = head["bones"];
    // These checks stop the test, because the records name bones and slots by position only: with
    // another order or count, the loops below would compare the wrong ones or run past the end.
    ASSERT_EQ(bones.Size(), data->bones.size());
    for (rapidjson::SizeType i = 0; i < bones.Size(); ++i) ASSERT_EQ(data->bones[i].name, bones[i].GetString());
    const auto& slots = head["slots"];
    ASSERT_EQ(slots.Size(), data->slots.size());
    for (rapidjson::SizeType i = 0; i < slots.Size(); ++i) ASSERT_EQ(data->slots[i].name, slots[i].GetString());
    Deviation dev;
    for (auto& a : head["animations"].GetArray()) {
        const Animation* anim = data->findAnimation(a["name"].GetString());
        if (!anim) {
            // Counted once here; the pose and mix records that need this animation are skipped
            // later, so they do not repeat the failure.
            dev.fail(std::string("animation missing: ") + a["name"].GetString());
            continue;
        }
        dev.note(anim->getDuration(), a["duration"].GetDouble(), 1e-3, std::string("duration of ") + anim->getName());
    }
    const float mixDuration = head["mix_duration"].GetFloat();

    // Reference uvs of each attachment, to pair region corners whatever order they come in.
    std::map<std::pair<int, std::string>, std::vector<double>> refUVs;
    int poses = 0;
    std::vector<float> world;
    for (size_t li = 1; li < lines.size(); ++li) {
        rapidjson::Document r;
        r.Parse(lines[li].c_str());
        ASSERT_TRUE(r.IsObject()) << "line " << li;
        std::string kind = r["kind"].GetString();
        if (kind == "attachment") {
            std::vector<double> uv;
            for (auto& v : r["uvs"].GetArray()) uv.push_back(v.GetDouble());
            // Keyed by slot as well as name, since two slots may use the same attachment name. A
            // record must come before the poses that need it, because the file is read in one
            // pass.
            refUVs[{r["slot"].GetInt(), r["name"].GetString()}] = std::move(uv);
            continue;
        }
        // A new skeleton for each record, so nothing an earlier pose changed can leak into this
        // one.
        Skeleton sk(*data);
        std::string label;
        if (kind == "setup") {
            sk.setToSetupPose();
            sk.updateWorldTransform();
            label = "setup";
        } else if (kind == "pose") {
            const Animation* anim = data->findAnimation(r["animation"].GetString());
            if (!anim) continue;
            sk.setToSetupPose();
            AnimationState st(*data);
            st.setAnimation(0, anim, r["loop"].GetBool());
            // One step from 0 puts the track at the recorded time; for a looping entry it may lie
            // beyond the animation's length.
            st.update(r["time"].GetFloat());
            st.apply(sk);
            sk.updateWorldTransform();
            std::ostringstream o;
            o << anim->getName() << (r["loop"].GetBool() ? " loop" : "") << " t=" << r["time"].GetFloat();
            label = o.str();
        } else if (kind == "mix") {
            const Animation* from = data->findAnimation(r["from"].GetString());
            const Animation* to = data->findAnimation(r["to"].GetString());
            if (!from || !to) continue;
            int frame = r["frame"].GetInt();
            sk.setToSetupPose();
            AnimationState st(*data);
            st.getStateData().setDefaultMix(mixDuration);
            st.setAnimation(0, from, true);
            // The old animation is advanced and applied before the switch, so the mix starts from
            // a pose the skeleton has really shown.
            st.update(0.37f);
            st.apply(sk);
            st.setAnimation(0, to, true);
            // A mix depends on the frames before it, such as the way round a rotation chosen on
            // its first frame, so each record replays them all. Frame 3 takes three steps, 0.05 s
            // in total; a single step of that length need not give the same pose.
            for (int f = 1; f <= frame; ++f) {
                st.update(1 / 60.0f);
                st.apply(sk);
                sk.updateWorldTransform();
            }
            std::ostringstream o;
            o << from->getName() << ">" << to->getName() << " frame " << frame;
            label = o.str();
        } else {
            continue;
        }
        ++poses;
        const auto& rb = r["bones"];
        for (rapidjson::SizeType i = 0; i < rb.Size(); ++i) {
            const Bone& b = sk.bones[i];
            // The same order as the six numbers recorded for each bone.
            const float ours[6] = {b.a, b.b, b.c, b.d, b.worldX, b.worldY};
            for (rapidjson::SizeType k = 0; k < 6; ++k) {
                double ref = rb[i][k].GetDouble();
                dev.note(ours[k], ref, posTol(ref), label + " bone " + data->bones[i].name + "[" + std::to_string(k) + "]");
            }
        }
        const auto& ra = r["attachments"];
        const auto& rc = r["colors"];
        const auto& rd = r["dark_colors"];
        const auto& rv = r["vertices"];
        for (rapidjson::SizeType i = 0; i < ra.Size(); ++i) {
            const Slot& s = sk.slots[i];
            const std::string slotLabel = label + " slot " + data->slots[i].name;
            // An empty slot is null in the reference and becomes an empty name, which matches a
            // slot without an attachment on our side.
            std::string refName = ra[i].IsNull() ? "" : ra[i].GetString();
            std::string ourName = s.attachment ? s.attachment->name : "";
            if (refName != ourName) dev.fail(slotLabel + ": attachment \"" + ourName + "\", reference \"" + refName + "\"");
            const float col[4] = {s.color.r, s.color.g, s.color.b, s.color.a};
            for (rapidjson::SizeType k = 0; k < 4; ++k) dev.note(col[k], rc[i][k].GetDouble(), 1e-3, slotLabel + " colour");
            // Null means the reference has no dark colour for this slot, so ours is not looked at.
            if (!rd[i].IsNull()) {
                const float dark[3] = {s.darkColor.r, s.darkColor.g, s.darkColor.b};
                for (rapidjson::SizeType k = 0; k < 3; ++k)
                    dev.note(dark[k], rd[i][k].GetDouble(), 1e-3, slotLabel + " dark colour");
            }
            // Other attachment types, such as clipping, have no vertices to draw, and the
            // reference must hold null for them.
            bool drawn = s.attachment && (s.attachment->type == AttachmentType::Region ||
                                          s.attachment->type == AttachmentType::Mesh);
            if (drawn != !rv[i].IsNull()) {
                dev.fail(slotLabel + ": vertices " + (drawn ? "ours only" : "reference only"));
                continue;
            }
            // A different attachment was already counted above; comparing its vertices would only
            // bury that message under more.
            if (!drawn || refName != ourName) continue;
            // The result counts floats, two to a vertex, so a region gives 8.
            size_t n = sk.computeWorldVertices(s, world);
            if (n != rv[i].Size()) {
                dev.fail(slotLabel + ": " + std::to_string(n / 2) + " vertices, reference " + std::to_string(rv[i].Size() / 2));
                continue;
            }
            // For each reference vertex, the index of ours to compare it with. Meshes keep the
            // same order on both sides.
            std::vector<size_t> pairOf(n / 2);
            for (size_t k = 0; k < n / 2; ++k) pairOf[k] = k;
            if (s.attachment->type == AttachmentType::Region) {
                // Pair corners by texture coordinates.
                auto* region = static_cast<const RegionAttachment*>(s.attachment);
                auto it = refUVs.find({int(i), refName});
                if (it != refUVs.end() && it->second.size() == 8) {
                    // Each reference corner takes our corner with the nearest texture coordinates:
                    // if its first corner has the coordinates of our third, pairOf[0] becomes 2.
                    // Without recorded coordinates the corners stay paired in order.
                    for (size_t k = 0; k < 4; ++k) {
                        double best = 1e30;
                        for (size_t m = 0; m < 4; ++m) {
                            double du = region->uvs[m * 2] - it->second[k * 2], dv = region->uvs[m * 2 + 1] - it->second[k * 2 + 1];
                            if (du * du + dv * dv < best) {
                                best = du * du + dv * dv;
                                pairOf[k] = m;
                            }
                        }
                    }
                }
            }
            for (size_t k = 0; k < n / 2; ++k) {
                for (size_t c = 0; c < 2; ++c) {
                    double ref = rv[i][rapidjson::SizeType(k * 2 + c)].GetDouble();
                    dev.note(world[pairOf[k] * 2 + c], ref, posTol(ref), slotLabel + " vertex " + std::to_string(k));
                }
            }
        }
        const auto& ro = r["draw_order"];
        std::vector<int> order;
        for (auto& v : ro.GetArray()) order.push_back(v.GetInt());
        // Both lists hold slot indices from first drawn to last and are compared as a whole.
        if (order != sk.drawOrder) dev.fail(label + ": draw order differs");
    }
    std::printf("[ conformance ] %s: %d poses, max deviation %.3g (%.3g of the tolerance) at %s\n", name.c_str(), poses,
                dev.worstAbs, dev.worst, dev.where.c_str());
    // Without this, a file whose records were all skipped would pass with nothing compared.
    EXPECT_GT(poses, 0);
    // The function is called only if the check fails, and then lists the kept messages.
    EXPECT_EQ(dev.failures, 0) << [&] {
        std::string s;
        for (auto& f : dev.firstFailures) s += "\n  " + f;
        return s;
    }();
}

INSTANTIATE_TEST_SUITE_P(Exports, Conformance,
                         ::testing::Values("coin-pro", "spineboy-pro", "raptor-pro", "stretchyman-pro", "vine-pro",
                                           "tank-pro"),
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores, so
                             // "coin-pro" is shown as "coin_pro"; the parameter itself keeps its
                             // dash for the file name.
                             std::string n = param.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
