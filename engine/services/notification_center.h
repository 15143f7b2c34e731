// Named notifications ("event_come_to_foreground"): observers register under an owner and
// are called, in the order they registered, when the name is posted.
//
// An observer may add or remove observers (itself included) from inside its call-back;
// removed ones are not called again, added ones first hear the next post.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    // `owner` only identifies the registration (a node, a layer, anything); it is never
    // dereferenced. Remove it before the owner dies.
    void addObserver(const void* owner, const std::string& name, std::function<void()> callback);
    void removeObserver(const void* owner, const std::string& name);
    void removeObserver(const void* owner);  // every name
    void removeAllObservers();
    void postNotification(const std::string& name);  // traced as "notify"

private:
    struct Observer {
        const void* owner;
        std::string name;
        std::function<void()> callback;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace eng
