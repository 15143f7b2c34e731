// Scene-graph basics: draw order, transforms (the two rotation angles), bounding boxes, dump.
#include <gtest/gtest.h>

#include "engine/scene/dump.h"
#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/sprites/sprite.h"
#include "engine_fixture.h"

#include <rapidjson/document.h>

namespace eng::test {
namespace {

using Fixture = EngineTest;

// Builds small node trees by hand and compares what the engine reports with results worked out
// beforehand. Several tests keep their cases in a table and stream the row's label or angle into
// the failure message, so a broken row names itself. Nodes that stand alone are held by a RefPtr,
// while the fixture tests hang theirs under a parent, so that world conversions and dumps pass
// through ancestors. The ordering test sees its children through this helper, which returns their
// tags in child-list order, so each child there needs a distinct tag.
std::vector<int> tagsInOrder(const Node* parent) {
    std::vector<int> out;
    for (const Node* c : parent->getChildren()) out.push_back(c->getTag());
    return out;
}

TEST_F(Fixture, ChildrenSortByZThenArrivalAndEveryZChangeGoesLast) {
    struct Step { const char* what; std::function<void(Node*)> act; std::vector<int> order; };
    Node* p = addNode();
    // Looks the child up again at each call, since the children do not exist yet when this lambda
    // is made.
    auto child = [p](int tag) { return p->getChildByTag(tag); };
    // The rows act on the same parent one after another, so each expected order builds on the row
    // before it; moving or removing a row changes the ones below. In the last row tag 1 has z 5:
    // had the second add gone through with z 0 and tag 9, the order would read 9, 2, 4.
    const Step steps[] = {
        {"added", [](Node* parent) {
             // Tag 3 gets z -1 and the others z 5, so it leads although it arrived third, and 1,
             // 2, 4 keep their arrival order behind it.
             for (int tag = 1; tag <= 4; ++tag) parent->addChild(Node::create(), tag == 3 ? -1 : 5, tag);
         }, {3, 1, 2, 4}},
        {"same z again moves behind its equals", [&](Node*) { child(1)->setLocalZOrder(5); }, {3, 2, 4, 1}},
        {"lower z", [&](Node*) { child(4)->setLocalZOrder(-2); }, {4, 3, 2, 1}},
        {"remove by tag", [](Node* parent) { parent->removeChildByTag(3); }, {4, 2, 1}},
        {"higher z", [&](Node*) { child(4)->setLocalZOrder(9); }, {2, 1, 4}},
        {"itself is refused", [](Node* parent) { parent->addChild(parent, 0, 7); }, {2, 1, 4}},
        {"no node is refused", [](Node* parent) { parent->addChild(nullptr, 0, 8); }, {2, 1, 4}},
        {"a child added again is refused", [&](Node* parent) { parent->addChild(child(1), 0, 9); }, {2, 1, 4}},
    };
    for (const auto& s : steps) {
        s.act(p);
        EXPECT_EQ(tagsInOrder(p), s.order) << s.what;
    }
    // A tag no child carries gives null, not a failure.
    EXPECT_EQ(p->getChildByTag(77), nullptr);
}

// The left shutter: anchored on the middle of its left edge, its Y angle swings from 0 to
// -180 degrees. Its width turns in the plane around the left edge; the vertical edges stay
// upright; at -180 it lies mirrored left of the edge.
TEST(NodeTransform, YAngleSwingsTheWidthAroundTheAnchoredEdge) {
    RefPtr<Node> shutter(Node::create());
    shutter->setContentSize(Size(100, 50));
    shutter->setAnchorPoint(Vec2(0, 0.5f));
    // The anchor lies half the height up, so the bottom-left corner is at 339 - 25 = 314. At 0
    // degrees the far corner is at 99 + 100 = 199, at -180 it is at 99 - 100 = -1, and at -90 it
    // stands at 314 + 100 = 414.
    shutter->setPosition(99, 339);
    struct Expect { float angle; Vec2 bottomRight; };
    const Expect table[] = {
        {0, {199, 314}},
        {-90, {99, 414}},  // a quarter turn anticlockwise: the width points straight up
        {-180, {-1, 314}},
    };
    for (const auto& e : table) {
        // Only the Y angle is set; the X angle stays at its default, which is what keeps the
        // vertical edges upright.
        shutter->setRotationSkewY(e.angle);
        AffineTransform m = shutter->getNodeToParentTransform();
        Vec2 bl = m.apply({0, 0}), tl = m.apply({0, 50});
        EXPECT_NEAR(bl.x, 99, 1e-4) << e.angle;
        EXPECT_NEAR(tl.x, 99, 1e-4) << e.angle;  // the anchored edge stays upright in place
        EXPECT_NEAR(tl.y - bl.y, 50, 1e-4) << e.angle;
        Vec2 br = m.apply({100, 0}), tr = m.apply({100, 50});
        EXPECT_NEAR(tr.x, br.x, 1e-4) << e.angle;  // the far edge stays upright too
        EXPECT_NEAR(br.x, e.bottomRight.x, 1e-3) << e.angle;
        EXPECT_NEAR(br.y, e.bottomRight.y, 1e-3) << e.angle;
    }
}

TEST(NodeTransform, EqualAnglesAreAnOrdinaryClockwiseRotation) {
    RefPtr<Node> n(Node::create());
    n->setContentSize(Size(10, 20));
    n->setRotation(90);
    AffineTransform m = n->getNodeToParentTransform();
    // Position and anchor are left at their defaults, and the expected values hold only if these
    // leave the origin in place. With a content size of 10 x 20, an anchor away from the corner
    // would shift both points.
    Vec2 x = m.apply({1, 0}), y = m.apply({0, 1});
    EXPECT_NEAR(x.x, 0, 1e-6);
    EXPECT_NEAR(x.y, -1, 1e-6);  // +x turns to -y: clockwise
    EXPECT_NEAR(y.x, 1, 1e-6);
    EXPECT_NEAR(y.y, 0, 1e-6);
}

TEST(NodeTransform, BoundingBoxIsTheContentInTheParentsSpace) {
    // The expected rectangle is given as its lowest corner and a positive size, even for a
    // negative scale: the mirrored row spans x from 100 down to 60, so it starts at 60 with width
    // 40.
    struct Case { const char* name; Size size; Vec2 anchor, pos; float sx, sy, rot; Rect expected; };
    const Case cases[] = {
        {"plain", {40, 20}, {0.5f, 0.5f}, {100, 100}, 1, 1, 0, {80, 90, 40, 20}},
        {"scaled", {40, 20}, {0.5f, 0.5f}, {100, 100}, 2, 0.5f, 0, {60, 95, 80, 10}},
        {"mirrored", {40, 20}, {0, 0}, {100, 100}, -1, 1, 0, {60, 100, 40, 20}},
        {"quarter turn", {40, 20}, {0.5f, 0.5f}, {100, 100}, 1, 1, 90, {90, 80, 20, 40}},
        {"anchor top", {40, 20}, {0.5f, 1}, {0, 0}, 1, 1, 0, {-20, -20, 40, 20}},
    };
    for (const auto& c : cases) {
        RefPtr<Node> n(Node::create());
        n->setContentSize(c.size);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.pos);
        n->setScale(c.sx, c.sy);
        // The pivot is the anchor. In the quarter turn, width and height trade places around (100,
        // 100), so the box starts at (100 - 10, 100 - 20) = (90, 80) and measures 20 x 40.
        n->setRotation(c.rot);
        Rect r = n->getBoundingBox();
        EXPECT_NEAR(r.getMinX(), c.expected.getMinX(), 1e-3) << c.name;
        EXPECT_NEAR(r.getMinY(), c.expected.getMinY(), 1e-3) << c.name;
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-3) << c.name;
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-3) << c.name;
    }
}

// A screen squeezes itself around the middle of its top edge: the layer's position stays its
// bottom-left corner, the anchor is only the pivot.
TEST_F(Fixture, LayerScaledAroundItsTopEdgeKeepsThatEdge) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    layer->setAnchorPoint(Vec2(0.5f, 1.0f));
    // Checked before scaling: moving the anchor alone must not shift the layer, as it would an
    // ordinary node with a content size.
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(0, 0));
    layer->setScaleY(0.9f);
    EXPECT_NEAR(layer->convertToWorldSpace({0, 768}).y, 768, 1e-3);
    // The bottom edge is 768 below the pivot, and 768 * 0.9 = 691.2 of that remains, so it rises
    // to 76.8.
    EXPECT_NEAR(layer->convertToWorldSpace({0, 0}).y, 768 * 0.1f, 1e-3);
}

TEST_F(Fixture, NodeSpaceConversionsRoundTripThroughNestedParents) {
    Node* a = addNode();
    a->setPosition(100, 50);
    a->setScale(2);
    Node* b = Node::create();
    a->addChild(b);
    b->setPosition(10, 10);
    b->setRotation(90);
    // Worked from the inside out: the clockwise turn takes (5, 0) to (0, -5), b's position makes
    // it (10, 5), a's scale (20, 10), and a's position (120, 60). Scaling after adding b's
    // position is what doubles that offset too.
    Vec2 w = b->convertToWorldSpace({5, 0});
    EXPECT_NEAR(w.x, 120, 1e-4);
    EXPECT_NEAR(w.y, 60, 1e-4);
    Vec2 back = b->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(Fixture, DumpShowsEveryNodeInDrawOrder) {
    Node* root = addNode();
    root->setName("room");
    root->setTag(7);
    root->setPosition(1.5f, -2);
    Node* a = Node::create();
    a->setName("frontPanda");
    a->setScale(-0.24f, 0.24f);
    a->setRotationSkew(0, -180);
    a->setOpacity(128);
    a->setVisible(false);
    root->addChild(a, 9, 3);
    // Added second but with the lower z, so it comes first in the expected children. Its missing
    // name and tag show up as an empty string and -1.
    root->addChild(Node::create(), -1);
    a->runAction(DelayTime::create(1));
    // The whole text is compared, so key order, spacing and number format count as well as the
    // values. Nodes without content have a box shrunk to a point, here (1.5, -2) for the children
    // too, as they sit at their parent's origin.
    EXPECT_EQ(dumpSceneGraph(root),
              "{\"name\":\"room\",\"class\":\"Node\",\"tag\":7,\"z\":0,\"pos\":[1.5,-2],\"scale\":[1,1],"
              "\"rotation\":[0,0],\"opacity\":255,\"visible\":true,\"actions\":0,\"box\":[1.5,-2,1.5,-2],\"children\":["
              "{\"name\":\"\",\"class\":\"Node\",\"tag\":-1,\"z\":-1,\"pos\":[0,0],\"scale\":[1,1],"
              "\"rotation\":[0,0],\"opacity\":255,\"visible\":true,\"actions\":0,\"box\":[1.5,-2,1.5,-2],\"children\":[]},"
              "{\"name\":\"frontPanda\",\"class\":\"Node\",\"tag\":3,\"z\":9,\"pos\":[0,0],\"scale\":[-0.24,0.24],"
              "\"rotation\":[0,-180],\"opacity\":128,\"visible\":false,\"actions\":1,\"box\":[1.5,-2,1.5,-2],\"children\":[]}]}");
    EXPECT_EQ(dumpSceneGraph(nullptr), "null");
}

// The box is where a script must touch: the content rectangle through every ancestor, so a
// nested, scaled, mirrored or swung node reports where it is drawn.
TEST_F(Fixture, DumpBoxesAreInDesignCoordinatesAndSpritesNameTheirPicture) {
    Node* holder = addNode();
    holder->setPosition(100, 50);
    // Unequal scales make a box that skipped the parent, or mixed up the axes, come out wrong. The
    // first sprite covers x 0 to 10 and y -5 to 15 in here, which becomes 100 to 120 and 45 to 65.
    holder->setScale(2, 1);
    auto picture = [](const char* name) {
        // Four bytes a pixel; the name passed along is what the dump must later show as the
        // texture.
        return Texture2D::createWithPixels(10, 20, std::vector<uint8_t>(10 * 20 * 4, 255), name);
    };
    Sprite* title = Sprite::createWithTexture(picture("German.png"));
    title->setPosition(5, 5);
    holder->addChild(title);
    Sprite* mirrored = Sprite::createWithTexture(picture("Main_duck.png"));
    mirrored->setPosition(5, 5);
    mirrored->setScale(-1, 1);
    holder->addChild(mirrored);
    Sprite* shutter = Sprite::createWithTexture(picture("Window_Close_left.png"));
    shutter->setAnchorPoint(Vec2(0, 0.5f));
    shutter->setPosition(0, 0);
    // Swung over its left edge, the width covers x -10 to 0 in the holder, hence 80 to 100 once
    // doubled and moved.
    shutter->setRotationSkew(0, -180);
    holder->addChild(shutter);
    Node* inner = Node::create();
    // Counted from the title's bottom-left corner, which is (0, -5) in the holder: (50, -5)
    // doubles in x and moves to (200, 45).
    inner->setPosition(50, 0);
    title->addChild(inner);  // a child of a child: both transforms apply
    inner->addChild(Sprite::create());

    // The dump of a subtree whose root has a parent still counts the parent's transform.
    rapidjson::Document d;
    const std::string json = dumpSceneGraph(holder->getParent());
    ASSERT_FALSE(d.Parse(json.c_str()).HasParseError()) << json;
    // A reference into the parsed document, so d must outlive it and the table below. The index
    // relies on the holder being its parent's first child.
    const rapidjson::Value& h = d["children"][0];
    auto box = [](const rapidjson::Value& n) {
        // Four numbers: lowest x, lowest y, highest x, highest y, not a corner and a size.
        std::vector<float> out;
        for (const auto& v : n["box"].GetArray()) out.push_back(v.GetFloat());
        return out;
    };
    const struct {
        const char* what;
        const rapidjson::Value& node;
        std::vector<float> box;
        const char* texture;  // null: no "texture" key
    } cases[] = {
        {"holder (no content)", h, {100, 50, 100, 50}, nullptr},
        {"sprite in a wide parent", h["children"][0], {100, 45, 120, 65}, "German.png"},
        {"mirrored sprite: same place", h["children"][1], {100, 45, 120, 65}, "Main_duck.png"},
        {"shutter swung round its left edge", h["children"][2], {80, 40, 100, 60}, "Window_Close_left.png"},
        {"grandchild", h["children"][0]["children"][0], {200, 45, 200, 45}, nullptr},
    };
    auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
        // Guards the loop below, which indexes both lists by the length of the first.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-3f) return false;
        return true;
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(near(box(c.node), c.box)) << c.what << ": " << ::testing::PrintToString(box(c.node));
        if (c.texture) {
            // Stops the test here when the key is absent, because rapidjson's operator[] must not
            // be asked for a missing member.
            ASSERT_TRUE(c.node.HasMember("texture")) << c.what;
            EXPECT_STREQ(c.node["texture"].GetString(), c.texture) << c.what;
        } else {
            EXPECT_FALSE(c.node.HasMember("texture")) << c.what;
        }
    }
    // A sprite without a picture says so.
    EXPECT_TRUE(h["children"][0]["children"][0]["children"][0]["texture"].IsNull());
    // Same answer for the subtree alone.
    rapidjson::Document alone;
    // Parse copies the strings it keeps, so the dump may be a temporary.
    ASSERT_FALSE(alone.Parse(dumpSceneGraph(title).c_str()).HasParseError());
    EXPECT_TRUE(near(box(alone), {100, 45, 120, 65})) << ::testing::PrintToString(box(alone));
}

TEST_F(Fixture, NamesWithQuotesAreEscapedInTheDump) {
    Node* n = addNode();
    n->setName("a \"b\"\n");
    // The text searched for holds a backslash before each inner quote and a backslash with the
    // letter n in place of the line break, as JSON requires.
    EXPECT_NE(dumpSceneGraph(n).find("\"name\":\"a \\\"b\\\"\\n\""), std::string::npos);
}

}  // namespace
}  // namespace eng::test
