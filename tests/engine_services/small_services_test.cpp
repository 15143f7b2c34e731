// Random source, notifications, message box and device language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/services/device.h"
#include "engine/services/message_box.h"
#include "engine/services/notification_center.h"
#include "engine/services/random.h"
#include "test_support.h"

using testing_support::Capture;

// Checks the small engine services through their process-wide entry points: static calls on Random
// and Device, the single NotificationCenter, the message box handler and the trace writer. As that
// state outlives a test, the random tests seed before they draw, and callbacks holding references
// to locals are taken out again before those locals die. Where a trace line is expected, a Capture
// is made before the call that emits it and the line is compared as a whole string.
TEST(Random, MatchesThePublishedReferenceSequenceAndRepeatsPerSeed) {
    // The reference generator's demo output for seed 42 on stream 54.
    eng::Random::seed(42);
    // Exact values in draw order, so a change to the seeding, the step or the output fails here
    // even if the numbers still look random.
    const uint32_t expected[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t e : expected) EXPECT_EQ(eng::Random::next(), e);

    // The first run stays in a as the baseline for the fill() check further down.
    std::vector<uint32_t> a, b;
    eng::Random::seed(7);
    for (int i = 0; i < 100; ++i) a.push_back(eng::Random::next());
    eng::Random::seed(7);
    for (int i = 0; i < 100; ++i) b.push_back(eng::Random::next());
    EXPECT_EQ(a, b);
    eng::Random::seed(8);
    EXPECT_NE(eng::Random::next(), a[0]);

    // Many at once are the same values, and the stream goes on after them.
    for (size_t n : {size_t{0}, size_t{1}, size_t{17}}) {
        SCOPED_TRACE(n);
        eng::Random::seed(7);
        // One slot more than fill() is given. For n = 17 the 18 values must equal a[0] to a[17];
        // for n = 0 fill() must draw nothing, so the next() below yields a[0].
        std::vector<uint32_t> filled(n + 1, 0);
        eng::Random::fill(filled.data(), n);
        filled[n] = eng::Random::next();
        EXPECT_EQ(filled, std::vector<uint32_t>(a.begin(), a.begin() + static_cast<long>(n) + 1));
    }
}

TEST(Random, BoundedDrawsStayInRangeAndReachBothEnds) {
    eng::Random::seed(1);
    // {5, 5} has one possible value, and {9, 2} is reversed: the bounds checked are 9 and max(9,
    // 2) = 9, so range() must return lo. The last range spans 2^32 values, a count that does not
    // fit in 32 bits.
    const struct {
        int lo, hi;
    } ranges[] = {{0, 1}, {-3, 3}, {5, 5}, {9, 2}, {INT32_MIN, INT32_MAX}};
    for (const auto& r : ranges) {
        int seenLo = 0, seenHi = 0;
        for (int i = 0; i < 2000; ++i) {
            int v = eng::Random::range(r.lo, r.hi);
            ASSERT_GE(v, r.lo);
            ASSERT_LE(v, std::max(r.lo, r.hi));
            seenLo += v == r.lo;
            seenHi += v == std::max(r.lo, r.hi);
        }
        // Widened to 64 bits because INT32_MAX - INT32_MIN overflows int. That range is left out,
        // as 2000 draws cannot be expected to hit its ends; {9, 2} gives -7 and is checked.
        if (int64_t{r.hi} - r.lo < 100) {
            EXPECT_GT(seenLo, 0) << r.lo << ".." << r.hi;
            EXPECT_GT(seenHi, 0) << r.lo << ".." << r.hi;
        }
    }
    EXPECT_EQ(eng::Random::below(0), 0u);
    // Each starts at the opposite end, so the draws pull them apart. With 1000 draws the chance
    // that none falls below 0.01 is about 0.99^1000, or 0.00004, and the fixed seed makes the
    // outcome repeatable.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 1000; ++i) {
        float f = eng::Random::nextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    EXPECT_LT(lowest, 0.01f) << "the whole of [0, 1) is reached";
    EXPECT_GT(highest, 0.99f);
}

TEST(NotificationCenter, ObserversRunInOrderAndMayRemoveThemselvesWhilePosted) {
    auto* nc = eng::NotificationCenter::getInstance();
    std::vector<std::string> calls;
    // Only the addresses matter, as the identity of each observer.
    int a = 0, b = 0, c = 0;
    // This callback removes itself while it is running, so the post must cope with its list
    // changing underneath it.
    nc->addObserver(&a, "event_come_to_foreground", [&] {
        calls.push_back("a");
        nc->removeObserver(&a);
        nc->removeObserver(&b);  // removed before its turn: not called
    });
    nc->addObserver(&b, "event_come_to_foreground", [&] { calls.push_back("b"); });
    // Adding during a post takes effect from the next one: a2 is missing from the first result and
    // appears in the second.
    nc->addObserver(&c, "event_come_to_foreground", [&] {
        calls.push_back("c");
        nc->addObserver(&a, "event_come_to_foreground", [&] { calls.push_back("a2"); });
    });
    nc->addObserver(&c, "other", [&] { calls.push_back("other"); });

    Capture cap;
    nc->postNotification("event_come_to_foreground");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(cap.trace, std::vector<std::string>{R"({"t":0.000,"ev":"notify","name":"event_come_to_foreground"})"});
    calls.clear();
    // Removes c for this name only; its observer for "other" must still fire below.
    nc->removeObserver(&c, "event_come_to_foreground");
    nc->postNotification("event_come_to_foreground");
    nc->postNotification("other");
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "other"}));
    // The callbacks refer to calls and other locals, and the centre lives on after the test, so
    // none may stay registered.
    nc->removeAllObservers();
    calls.clear();
    nc->postNotification("other");
    EXPECT_TRUE(calls.empty());
}

TEST(MessageBox, IsTracedAndHandedToTheInstalledHandler) {
    std::string got;
    // Title first, the reverse of the parameter order, so swapped arguments would show in the
    // result.
    eng::setMessageBoxHandler([&](const std::string& text, const std::string& title) { got = title + "|" + text; });
    Capture cap;
    eng::showMessageBox("No network", "Sorry");
    // The handler writes to the local got, so it is uninstalled before got goes out of scope.
    eng::setMessageBoxHandler({});
    EXPECT_EQ(got, "Sorry|No network");
    EXPECT_EQ(cap.trace, std::vector<std::string>{R"({"t":0.000,"ev":"messagebox","text":"No network","title":"Sorry"})"});
}

TEST(Device, LanguageCodeFromOverrideOrLocale) {
    // The code is the lower-cased part before "_", "." or "@", so "PT_br" gives "pt". "C" and
    // "POSIX" name no language, with or without an encoding behind them.
    const struct {
        const char* locale;
        const char* code;
    } cases[] = {{"de_DE.UTF-8", "de"}, {"fr", "fr"}, {"PT_br", "pt"}, {"sr@latin", "sr"},
                 {"C", ""}, {"POSIX", ""}, {"C.UTF-8", ""}, {"", ""}, {"1x", ""}};
    for (const auto& c : cases) EXPECT_EQ(eng::Device::languageFromLocale(c.locale), c.code) << c.locale;

    setenv("LC_ALL", "", 1);
    // LC_MESSAGES goes before LANG, so "es" is expected until it is unset, then "it". The final 1
    // makes setenv replace a value inherited from the environment.
    setenv("LC_MESSAGES", "es_ES.UTF-8", 1);
    setenv("LANG", "it_IT.UTF-8", 1);
    EXPECT_EQ(eng::Device::getLanguageCode(), "es");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(eng::Device::getLanguageCode(), "it");
    // "C" yields no language code, so getLanguageCode() falls back to "en".
    setenv("LANG", "C", 1);
    EXPECT_EQ(eng::Device::getLanguageCode(), "en");
    eng::Device::setLanguageCode("ja");
    EXPECT_EQ(eng::Device::getLanguageCode(), "ja");
    eng::Device::setLanguageCode("");
    EXPECT_EQ(eng::Device::getLanguageCode(), "en");
}

// Trace and dump lines must stay valid JSON whatever bytes a file name, a stored value or a
// log text holds: control characters are escaped, UTF-8 passes through, anything that is
// not UTF-8 becomes U+FFFD byte by byte.
TEST(TraceText, EveryStringBecomesValidJson) {
    // The json column includes the enclosing quotes, which jsonEscape() adds itself. ED A0 80 has
    // the shape of a three-byte sequence but decodes to the surrogate U+D800, so it becomes three
    // replacements; F4 90 80 80 would be U+110000, one past the limit.
    const struct {
        const char* what;
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", "PLAY", "\"PLAY\""},
        {"quotes, backslash, controls", "a\"b\\c\n\t\x01", "\"a\\\"b\\\\c\\n\\t\\u0001\""},
        {"two-, three- and four-byte UTF-8", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xBC", "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x90\xBC\""},
        {"Latin-1 byte", "caf\xE9.mp3", "\"caf\\ufffd.mp3\""},
        {"stray continuation byte", "a\x80z", "\"a\\ufffdz\""},
        {"sequence cut off by the end", "ok\xE2\x82", "\"ok\\ufffd\\ufffd\""},
        {"sequence cut off by ASCII", "\xE2\x82z", "\"\\ufffd\\ufffdz\""},
        {"overlong slash", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
        {"overlong three bytes", "\xE0\x80\xAF", "\"\\ufffd\\ufffd\\ufffd\""},
        {"surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::trace::jsonEscape(c.text), c.json) << c.what;

    Capture cap;
    eng::trace::emit("log", {{"text", std::string("bad \xFF byte")}});
    ASSERT_EQ(cap.trace.size(), 1u);
    EXPECT_EQ(cap.trace[0], R"({"t":0.000,"ev":"log","text":"bad \ufffd byte"})");
}
