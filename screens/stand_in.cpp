/*
 * Draws a card with a class name in block letters and takes the back key to the house hub. init
 * lays a full-window colour layer and centres a BlockText on it, which draws each lit cell of its
 * letters as a plain quad, so neither a font nor a picture file is needed. Which hub the back key
 * leads to is kept by the navigation functions, not here; setHome only passes it on.
 */
#include "screens/stand_in.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>

#include "engine/base/log.h"
#include "engine/render/draw_list.h"
#include "engine/scene/director.h"
#include "screens/navigation.h"

namespace {

// Block letters, 5 x 7, one byte a row (bit 4 is the left column): enough to write a class
// name on the card without a font.
constexpr std::array<std::array<uint8_t, 7>, 26> kLetters = {{
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},
}};

// A line of block letters, centred on the node's position.
class BlockText : public eng::Node {
public:
    static BlockText* create(const std::string& text, float cell) { return eng::createAndInit<BlockText>(text, cell); }
    using eng::Node::init;
    bool init(const std::string& text, float cell) {
        if (!Node::init()) return false;
        text_ = text;
        cell_ = cell;
        // Each letter takes five cells and a gap of one, and the gap after the last is taken off.
        // Two letters with a cell of 10 make 2 * 60 - 10 = 110. An empty text would give minus one
        // cell, hence the clamp to 0 below.
        const float width = static_cast<float>(text.size()) * 6 * cell - cell;
        setContentSize(eng::Size(width > 0 ? width : 0, 7 * cell));
        setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        return true;
    }
    const char* getClassName() const override { return "BlockText"; }

    void draw(eng::DrawList& list, const eng::AffineTransform& world, float opacity) override {
        const eng::Color3B c3 = getColor();
        // The opacity is held to 0..1 before it is scaled, because a value outside would not fit
        // the byte.
        const eng::Color4B colour{c3.r, c3.g, c3.b, static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255))};
        for (size_t i = 0; i < text_.size(); ++i) {
            // The cast matters: toupper is undefined for a negative char, which a byte above 127
            // can be.
            const int c = std::toupper(static_cast<unsigned char>(text_[i]));
            // Digits, spaces and other signs draw nothing but keep their width, since x is worked
            // out from the index i.
            if (c < 'A' || c > 'Z') continue;
            const auto& rows = kLetters[static_cast<size_t>(c - 'A')];
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if (!(rows[static_cast<size_t>(row)] & (0x10 >> col))) continue;
                    const float x = (static_cast<float>(i) * 6 + static_cast<float>(col)) * cell_;
                    // Row 0 is the top of the letter and y grows upwards, so it lands six cells
                    // above the base line.
                    const float y = static_cast<float>(6 - row) * cell_;
                    cell(list, world, x, y, colour);
                }
            }
        }
    }

private:
    // One untextured square of a letter.
    void cell(eng::DrawList& list, const eng::AffineTransform& world, float x, float y, eng::Color4B colour) const {
        // Lower left, lower right, upper left, upper right, in the node's own space. The world
        // transform is applied to each corner, so scaling and rotation reach every cell.
        const eng::Vec2 corners[4] = {{x, y}, {x + cell_, y}, {x, y + cell_}, {x + cell_, y + cell_}};
        eng::DrawVertex q[4];
        for (int i = 0; i < 4; ++i) {
            const eng::Vec2 p = world.apply(corners[i]);
            q[i].x = p.x;
            q[i].y = p.y;
            q[i].color = colour;
        }
        list.addQuad(nullptr, eng::BlendMode::Normal, q);
    }

    std::string text_;
    float cell_ = 8;
};

}  // namespace

eng::Scene* StandIn::scene(const std::string& className) { return sceneWith(create(className)); }

StandIn* StandIn::create(const std::string& className) { return eng::createAndInit<StandIn>(className); }

bool StandIn::init(const std::string& className) {
    if (!Layer::init()) return false;
    className_ = className;
    setName(className);
    static std::set<std::string> announced;
    // insert reports true only for a name not yet in the set, which lives as long as the process,
    // so opening the same card again logs nothing.
    if (announced.insert(className).second) eng::log("%s is not built yet", className.c_str());

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    auto* card = eng::LayerColor::create(eng::Color4B{236, 228, 208, 255}, win.width, win.height);
    card->setName("card");
    addChild(card);
    auto* title = BlockText::create(className, 10);
    title->setName("title");
    title->setColor(eng::Color3B{70, 60, 50});
    title->setPosition(win.width / 2, win.height / 2);
    // Long names still fit the card.
    const float room = win.width * 0.9f;
    // Only shrinks, never enlarges. A 16-letter name is 950 wide; in a window of 1024 the room is
    // 921.6, so it is scaled by about 0.97.
    if (title->getContentSize().width > room) title->setScale(room / title->getContentSize().width);
    addChild(title);
    // Needed for onKeyBackClicked to be reached at all.
    setKeypadEnabled(true);
    return true;
}

void StandIn::setHome(std::string className, std::function<eng::Scene*()> factory) {
    setHouseHub(std::move(className), std::move(factory));
}

void StandIn::onKeyBackClicked() {
    // The hub's own stand-in is already home.
    if (className_ == houseHubClassName()) return;
    // The key is switched off only once a fade has begun, so a second press cannot start another.
    // If no hub could be made it stays on and the player can try again.
    if (fadeToHouseHub()) setKeypadEnabled(false);
}
