// The stairs pictures of the committed pack tell apart what the child must tell apart: the
// eight highlights, a lit button from a plain one, the sixteen sound texts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/sprites/texture.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

Picture load(const std::string& name) {
    std::ifstream in(std::string(WARDLEBEE_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture p;
    // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failed
    // decode the test goes on with whatever p holds.
    EXPECT_TRUE(eng::decodePng(bytes.data(), bytes.size(), p.w, p.h, p.rgba)) << name;
    return p;
}

// The mean colour of the picture's solid pixels.
std::array<double, 3> meanColour(const Picture& p) {
    std::array<double, 3> sum{};
    double n = 0;
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        // Pixels less than about half opaque are left out, so colour hidden under transparency
        // does not shift the mean.
        if (p.rgba[i + 3] < 128) continue;
        for (size_t c = 0; c < 3; ++c) sum[c] += p.rgba[i + c];
        ++n;
    }
    // With no solid pixel n is 0; dividing by 1 then gives black instead of NaN.
    for (double& v : sum) v /= std::max(n, 1.0);
    return sum;
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(StairsPack, TheEightHighlightsDifferInColour) {
    std::vector<std::array<double, 3>> colours;
    for (int n = 1; n <= 8; ++n) colours.push_back(meanColour(load("StairView_" + std::to_string(n) + ".png")));
    for (size_t a = 0; a < colours.size(); ++a) {
        for (size_t b = a + 1; b < colours.size(); ++b) {
            // Means 15 apart in each channel are about 26 apart and pass; 14 apart gives about 24
            // and fails.
            EXPECT_GT(distance(colours[a], colours[b]), 25) << "highlights " << a + 1 << " and " << b + 1;
        }
    }
}

// The lit button has a bright yellow rim the plain one lacks.
TEST(StairsPack, ALitButtonShowsAYellowRim) {
    auto yellowPixels = [](const Picture& p) {
        int n = 0;
        for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
            // High red and green with low blue counts as yellow; white fails on its blue.
            if (p.rgba[i + 3] > 200 && p.rgba[i] > 220 && p.rgba[i + 1] > 180 && p.rgba[i + 2] < 120) ++n;
        }
        return n;
    };
    for (const char* side : {"left", "right"}) {
        const Picture plain = load(std::string("Stair_") + side + ".png");
        const Picture lit = load(std::string("Stair_") + side + "_glow.png");
        ASSERT_EQ(plain.w, lit.w);
        ASSERT_EQ(plain.h, lit.h);
        // The margin grows with the width: at 100 pixels wide the lit button needs more than 400
        // extra yellow pixels.
        EXPECT_GT(yellowPixels(lit), yellowPixels(plain) + plain.w * 4) << side;
    }
}

TEST(StairsPack, TheSixteenSoundTextsAreAllDifferent) {
    std::set<std::vector<uint8_t>> seen;
    for (int colour = 1; colour <= 4; ++colour) {
        for (int v = 1; v <= 4; ++v) {
            const std::string name = "Sound_Text_" + std::to_string(colour) + "_" + std::to_string(v) + ".png";
            // The insert reports false when the same pixel bytes are already in the set, so each
            // picture is checked against all earlier ones.
            EXPECT_TRUE(seen.insert(load(name).rgba).second) << name;
        }
    }
}

}  // namespace
