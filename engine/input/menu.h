// Menus of image buttons.
//
// A menu is a node whose children are menu items, placed in the menu's own space (its
// origin is its position; a new menu sits at the centre of the design space, so items at
// (0, 0) are centred). The input dispatcher (input_dispatcher.h) hands a menu the touches
// that begin on one of its items.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/layer.h"
#include "engine/scene/node.h"

namespace eng {

class Sprite;

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    bool initWithCallback(MenuCallback cb);
    const char* getClassName() const override { return "MenuItem"; }

    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }

    // Pressed / released by the dispatcher; activate calls the callback with this item.
    virtual void selected();
    virtual void unselected();
    virtual void activate();
    // Whether a design point lies on the item (its content rectangle, in its own space).
    bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item drawn with sprites: the normal image; the selected one while pressed (the normal
// one when none is set); the disabled one while disabled (the normal one when none is set).
// The item's size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Sprite* normal, Sprite* selected, MenuCallback cb);
    bool initWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled, MenuCallback cb);
    const char* getClassName() const override { return "MenuItemSprite"; }

    void setNormalImage(Sprite* s);
    void setSelectedImage(Sprite* s);
    void setDisabledImage(Sprite* s);
    Sprite* getNormalImage() const { return normalImage_; }
    Sprite* getSelectedImage() const { return selectedImage_; }
    Sprite* getDisabledImage() const { return disabledImage_; }

    void setEnabled(bool on) override;
    void selected() override;
    void unselected() override;

protected:
    void replaceImage(Sprite*& slot, Sprite* s);
    void updateImagesVisibility();
    Sprite* normalImage_ = nullptr;
    Sprite* selectedImage_ = nullptr;
    Sprite* disabledImage_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    // Pictures by asset name; an empty selectedFile uses the normal picture.
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 MenuCallback cb);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, MenuCallback cb);
    using MenuItemSprite::init;
    bool init(const std::string& normalFile, const std::string& selectedFile,
              const std::string& disabledFile, MenuCallback cb);
    const char* getClassName() const override { return "MenuItemImage"; }
    // Swap pictures by asset name.
    void setNormalImageFile(const std::string& file);
    void setSelectedImageFile(const std::string& file);
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);
    const char* getClassName() const override { return "Menu"; }
    Menu* asMenu() override { return this; }

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    // The front-most enabled, visible item under the design point, or null. Null as well
    // when the menu is disabled or it or an ancestor is invisible.
    MenuItem* itemForTouch(const Vec2& worldPoint) const;
    // Whether the menu and every ancestor are visible.
    bool isShownOnScreen() const;

    // Arrangement helpers: items in a column / row centred on the menu's origin.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

private:
    bool enabled_ = true;
};

}  // namespace eng
