/*
 * Keeps one list of shared observer records in registration order; posting walks a copy of the
 * matching ones, and the removed flag links the two, telling a post under way which records have
 * since left the list. Nothing here locks, so calls must not overlap across threads.
 */
#include "engine/services/notification_center.h"

#include <algorithm>

#include "engine/base/trace.h"

namespace eng {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter instance;
    return &instance;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name,
                                     std::function<void()> callback) {
    // Duplicates are not merged: registering the same owner and name twice gives two calls per
    // post.
    observers_.push_back(std::make_shared<Observer>(Observer{owner, name, std::move(callback)}));
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    std::erase_if(observers_, [&](const std::shared_ptr<Observer>& o) {
        bool match = o->owner == owner && o->name == name;
        // Erasing alone would not stop a post under way, whose snapshot still holds the record.
        if (match) o->removed = true;
        return match;
    });
}

void NotificationCenter::removeObserver(const void* owner) {
    std::erase_if(observers_, [&](const std::shared_ptr<Observer>& o) {
        if (o->owner == owner) o->removed = true;
        return o->owner == owner;
    });
}

void NotificationCenter::removeAllObservers() {
    for (auto& o : observers_) o->removed = true;
    observers_.clear();
}

void NotificationCenter::postNotification(const std::string& name) {
    trace::emit("notify", {{"name", name}});
    // A snapshot, because call-backs may change the list; the shared pointers keep each
    // call-back alive while it runs even if it removes itself.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : observers_) {
        if (o->name == name) snapshot.push_back(o);
    }
    for (const auto& o : snapshot) {
        if (!o->removed) o->callback();
    }
}

}  // namespace eng
