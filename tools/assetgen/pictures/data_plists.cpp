// The two property lists that are data rather than art: the localized texts
// ("MultiLanguage.plist") and the collision shape of the door-chain lock ("ChainLock.plist").
#include <array>
#include <map>
#include <string>
#include <vector>

#include "tools/assetgen/generator.h"
#include "tools/assetgen/pictures/plist_writer.h"

namespace pics {

namespace {

// The 55 language codes in the game's order (a language's index is its place here), with the
// language's name; the eleven interface languages are named in their own tongue.
struct Lang {
    const char* code;
    const char* name;
};
const std::array<Lang, 55> kLangs = {{
    {"ad", "Andorran"},   {"af", "Afrikaans"}, {"ar", "العربية"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"bn", "Bengali"},    {"bs", "Bosnian"},   {"ca", "Catalan"},     {"cs", "Czech"},      {"da", "Danish"},
    {"de", "Deutsch"},    {"el", "Greek"},     {"em", "English (EM)"}, {"en", "English"},   {"eo", "Esperanto"},
    {"es", "Español"},    {"et", "Estonian"},  {"fa", "Persian"},     {"fi", "Finnish"},    {"fr", "Français"},
    {"he", "Hebrew"},     {"hi", "हिन्दी"},      {"hr", "Croatian"},    {"hu", "Hungarian"},  {"id", "Indonesian"},
    {"it", "Italian"},    {"ja", "日本語"},     {"ka", "Georgian"},    {"kn", "Kannada"},    {"ko", "한국어"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"mk", "Macedonian"},  {"mr", "Marathi"},    {"nl", "Nederlands"},
    {"no", "Norwegian"},  {"pa", "Punjabi"},   {"pl", "Polish"},      {"pt", "Portuguese"}, {"px", "PX"},
    {"ro", "Romanian"},   {"ru", "Русский"},   {"sk", "Slovak"},      {"sl", "Slovenian"},  {"sq", "Albanian"},
    {"sr", "Serbian"},    {"sv", "Swedish"},   {"ta", "Tamil"},       {"te", "Telugu"},     {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"ur", "Urdu"},        {"vi", "Vietnamese"}, {"zh", "简体中文"},
}};

// A few interface words in the eleven interface languages; every other index gets English.
struct Phrase {
    const char* key;
    std::map<std::string, std::string> byCode;
};
const Phrase kPhrases[] = {
    {"Play", {{"en", "Play"}, {"zh", "开始"}, {"fr", "Jouer"}, {"de", "Spielen"}, {"es", "Jugar"}, {"ru", "Играть"},
              {"ko", "놀이"}, {"ja", "あそぶ"}, {"nl", "Spelen"}, {"ar", "العب"}, {"hi", "खेलें"}}},
    {"Language", {{"en", "Language"}, {"zh", "语言"}, {"fr", "Langue"}, {"de", "Sprache"}, {"es", "Idioma"},
                  {"ru", "Язык"}, {"ko", "언어"}, {"ja", "ことば"}, {"nl", "Taal"}, {"ar", "اللغة"}, {"hi", "भाषा"}}},
    {"WellDone", {{"en", "Well done!"}, {"zh", "真棒！"}, {"fr", "Bravo !"}, {"de", "Gut gemacht!"}, {"es", "¡Muy bien!"},
                  {"ru", "Молодец!"}, {"ko", "잘했어요!"}, {"ja", "よくできました！"}, {"nl", "Goed gedaan!"},
                  {"ar", "أحسنت!"}, {"hi", "शाबाश!"}}},
};

std::string multiLanguage() {
    PlistNode root = PlistNode::makeDict();
    PlistNode codes = PlistNode::makeArray(), names = PlistNode::makeArray();
    for (const Lang& l : kLangs) {
        codes.push(PlistNode::string(l.code));
        names.push(PlistNode::string(l.name));
    }
    // Keys in sorted order, as property-list editors keep them.
    std::map<std::string, PlistNode> keys;
    keys["LanguageCode"] = codes;
    keys["LanguageName"] = names;
    for (const Phrase& p : kPhrases) {
        PlistNode arr = PlistNode::makeArray();
        for (const Lang& l : kLangs) {
            auto it = p.byCode.find(l.code);
            arr.push(PlistNode::string(it != p.byCode.end() ? it->second : p.byCode.at("en")));
        }
        keys[p.key] = arr;
    }
    for (auto& [k, v] : keys) root.add(k, v);
    return writePlist(root);
}

}  // namespace

// ---- the chain lock
//
// The lock body sits at the centre of the close-up picture (512, 384); its shapes are given in
// pixels from there, y up, 32 pixels a metre. The bead (a 32 x 32 box) rests at (772.5, 347),
// in a slot open at the top: the child lifts it out upwards, and the chain then swings it down
// past the slot's low left wall. Box2D polygons are convex with at most 8 corners.
struct LockPolygon {
    const char* what;
    std::vector<std::array<double, 2>> corners;
};

const std::vector<LockPolygon>& chainLockPolygons() {
    static const std::vector<LockPolygon> polys = {
        {"floor of the slot", {{232, -68}, {289, -68}, {289, -53}, {232, -53}}},
        {"right wall", {{278.5, -53}, {289, -53}, {289, 86}, {278.5, 86}}},
        // Its top slopes down to the left, so a bead that lands on it rolls off, away.
        {"left wall", {{232, -53}, {242.5, -53}, {242.5, 46}, {232, 36}}},
    };
    return polys;
}

namespace {

std::string point(double x, double y) {
    return "{" + PlistNode::real(x).text + "," + PlistNode::real(y).text + "}";
}

std::string chainLock() {
    PlistNode fixture = PlistNode::makeDict();
    fixture.add("density", PlistNode::real(0));
    fixture.add("filter_categoryBits", PlistNode::integer(1));
    fixture.add("filter_groupIndex", PlistNode::integer(0));
    fixture.add("filter_maskBits", PlistNode::integer(65535));
    fixture.add("fixture_type", PlistNode::string("POLYGON"));
    fixture.add("friction", PlistNode::real(0.2));
    fixture.add("isSensor", PlistNode::integer(0));
    PlistNode polygons = PlistNode::makeArray();
    for (const LockPolygon& p : chainLockPolygons()) {
        PlistNode corners = PlistNode::makeArray();
        for (const auto& c : p.corners) corners.push(PlistNode::string(point(c[0], c[1])));
        polygons.push(corners);
    }
    fixture.add("polygons", polygons);
    fixture.add("restitution", PlistNode::real(0));
    fixture.add("userdataCbValue", PlistNode::integer(0));

    PlistNode body = PlistNode::makeDict();
    body.add("anchorpoint", PlistNode::string("{0.5,0.5}"));
    body.add("fixtures", PlistNode::makeArray().push(fixture));
    PlistNode bodies = PlistNode::makeDict();
    bodies.add("OD_lock_view_popup", body);
    PlistNode metadata = PlistNode::makeDict();
    metadata.add("format", PlistNode::integer(1));
    metadata.add("ptm_ratio", PlistNode::real(32));
    PlistNode root = PlistNode::makeDict();
    root.add("bodies", bodies);
    root.add("metadata", metadata);
    return writePlist(root);
}

int generatePlists(const assetgen::Context& ctx) {
    const std::map<std::string, std::string (*)()> makers = {
        {"MultiLanguage.plist", multiLanguage},
        {"ChainLock.plist", chainLock},
    };
    int failed = 0;
    for (const manifest::Entry* e : ctx.manifest.ofKind(manifest::Kind::Plist)) {
        auto it = makers.find(e->name);
        if (it == makers.end()) {
            ctx.err << e->name << ": no maker for this property list\n";
            ++failed;
        } else if (!assetgen::writeFile(ctx, e->name, it->second())) {
            ++failed;
        }
    }
    return failed;
}

}  // namespace

ASSETGEN_REGISTER("pictures", generatePlists);

}  // namespace pics
