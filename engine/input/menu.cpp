/*
 * Implements buttons as scene nodes with enabled and pressed flags, and the menu layer that
 * hit-tests them. The input dispatcher asks itemForTouch which item a touch claims, drives
 * selected() and unselected() as the finger moves, and calls activate() when it lifts inside. In
 * sprite items every change of flag or picture ends in updateImagesVisibility, which leaves at
 * most one of the three child sprites visible.
 */
#include "engine/input/menu.h"

#include <cmath>

#include "engine/scene/director.h"
#include "engine/sprites/sprite.h"

namespace eng {

// ---- MenuItem ---------------------------------------------------------------------------

bool MenuItem::initWithCallback(MenuCallback cb) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = std::move(cb);
    return true;
}

void MenuItem::setEnabled(bool on) { enabled_ = on; }
void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this);  // the call-back may remove the menu
    // Called through a copy, because the call-back may use setCallback and so replace the function
    // object that is running.
    MenuCallback cb = callback_;
    cb(this);
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    AffineTransform m = getNodeToWorldTransform();
    float det = m.a * m.d - m.b * m.c;
    // Squashed flat (a scale of 0 somewhere above): nothing can be on it.
    if (det == 0 || !std::isfinite(det)) return false;
    // Mapping the point into item space brings in the scale and rotation of the item and its
    // ancestors. At a scale of 2, a point 60 units right of the item's left edge becomes local x =
    // 30.
    Vec2 local = m.inverse().apply(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

// ---- MenuItemSprite ---------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Sprite* normal, Sprite* selected, MenuCallback cb) {
    auto* item = new MenuItemSprite();
    if (!item->initWithSprites(normal, selected, nullptr, std::move(cb))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled, MenuCallback cb) {
    if (!initWithCallback(std::move(cb))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Sprite*& slot, Sprite* s) {
    // Removing a sprite and adding it again could destroy it in between, so the sprite already in
    // the slot is left alone. The slots are plain pointers; being a child is what keeps a picture
    // alive.
    if (s == slot) return;
    if (slot) removeChild(slot, true);
    slot = s;
    if (s) {
        // Puts the picture's lower left corner on the item's own, so it fills the rectangle that
        // containsWorldPoint tests.
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(0, 0);
        addChild(s);
    }
}

void MenuItemSprite::setNormalImage(Sprite* s) {
    replaceImage(normalImage_, s);
    // Only the normal picture sets the size, so a larger pressed picture does not widen the touch
    // area. Without a normal picture the size is empty.
    setContentSize(s ? s->getContentSize() : Size());
    updateImagesVisibility();
}
void MenuItemSprite::setSelectedImage(Sprite* s) {
    replaceImage(selectedImage_, s);
    updateImagesVisibility();
}
void MenuItemSprite::setDisabledImage(Sprite* s) {
    replaceImage(disabledImage_, s);
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}
void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // The normal picture is the fallback. A disabled item without a disabled picture shows it even
    // if selected_ is still true, since the pressed picture also needs enabled_.
    Sprite* shown = normalImage_;
    if (!enabled_ && disabledImage_) shown = disabledImage_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Sprite* s : {normalImage_, selectedImage_, disabledImage_})
        if (s) s->setVisible(s == shown);
}

// ---- MenuItemImage ----------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     MenuCallback cb) {
    return create(normalFile, selectedFile, std::string(), std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, MenuCallback cb) {
    return createAndInit<MenuItemImage>(normalFile, selectedFile, disabledFile, std::move(cb));
}

bool MenuItemImage::init(const std::string& normalFile, const std::string& selectedFile,
                         const std::string& disabledFile, MenuCallback cb) {
    // An empty name for the pressed or disabled picture leaves that slot null, which makes
    // updateImagesVisibility fall back on the normal one.
    return initWithSprites(Sprite::create(normalFile),
                           selectedFile.empty() ? nullptr : Sprite::create(selectedFile),
                           disabledFile.empty() ? nullptr : Sprite::create(disabledFile), std::move(cb));
}

void MenuItemImage::setNormalImageFile(const std::string& file) { setNormalImage(Sprite::create(file)); }
void MenuItemImage::setSelectedImageFile(const std::string& file) { setSelectedImage(Sprite::create(file)); }

// ---- Menu -------------------------------------------------------------------------------

Menu* Menu::create() { return createAndInit<Menu>(); }
Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}
Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    if (!m->initWithArray(items)) {
        delete m;
        return nullptr;
    }
    m->autorelease();
    return m;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    // The menu's origin is its position: items are placed relative to it.
    setContentSize(Size());
    for (MenuItem* item : items)
        if (item) addChild(item);
    return true;
}

bool Menu::isShownOnScreen() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Vec2& worldPoint) const {
    if (!enabled_ || !isShownOnScreen()) return nullptr;
    const auto& kids = getChildren();
    // Runs from the last child to the first, as the last is drawn in front. Children that are not
    // menu items give null in the cast and are passed over.
    for (size_t i = kids.size(); i > 0; --i) {
        auto* item = dynamic_cast<MenuItem*>(kids[i - 1]);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(worldPoint)) return item;
    }
    return nullptr;
}

namespace {
// The absolute value lets a mirrored item, with a negative scale, still take up its room.
float scaledExtent(const Node* n, bool vertical) {
    return vertical ? n->getContentSize().height * std::fabs(n->getScaleY())
                    : n->getContentSize().width * std::fabs(n->getScaleX());
}

void alignItems(Menu& menu, float padding, bool vertical) {
    const auto& kids = menu.getChildren();
    // Starts one padding short because n items have only n - 1 gaps. Two items of 40 with padding
    // 5 give -5 + 45 + 45 = 85.
    float total = -padding;
    for (Node* c : kids) total += scaledExtent(c, vertical) + padding;
    // Vertically the first item goes on top; horizontally it goes on the left.
    float cursor = vertical ? total / 2 : -total / 2;
    // In a column those 85 units start the cursor at 42.5, so the items land at y = 22.5 and y =
    // -22.5. The half extent fits the centred anchor that initWithCallback sets. Hidden children
    // are not skipped and keep their place.
    for (Node* c : kids) {
        float e = scaledExtent(c, vertical);
        if (vertical) {
            c->setPosition(0, cursor - e / 2);
            cursor -= e + padding;
        } else {
            c->setPosition(cursor + e / 2, 0);
            cursor += e + padding;
        }
    }
}
}  // namespace

void Menu::alignItemsVertically(float padding) { alignItems(*this, padding, true); }
void Menu::alignItemsHorizontally(float padding) { alignItems(*this, padding, false); }

}  // namespace eng
