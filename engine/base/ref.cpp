#include "engine/base/ref.h"

namespace eng {
namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> p;
    return p;
}
}  // namespace

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* r) { pool().push_back(r); }

void AutoreleasePool::drain() {
    // Releasing may autorelease more objects (a destructor creating nothing is the rule, but
    // be safe): swap first, loop until empty.
    while (!pool().empty()) {
        std::vector<Ref*> items;
        items.swap(pool());
        for (Ref* r : items) r->release();
    }
}

size_t AutoreleasePool::pending() { return pool().size(); }

}  // namespace eng
