// Intrusive reference counting with an autorelease pool.
//
// Screens follow the pattern "create = allocate, set up, auto-release": a freshly created
// object is owned by the current AutoreleasePool and dies at the end of the frame unless
// something (a parent node, an action, a RefPtr) retained it. The Director drains the pool
// once per frame; tests drain it with AutoreleasePool::drain().
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refs_; }
    void release() {
        assert(refs_ > 0);
        if (--refs_ == 0) delete this;
    }
    // Hands one reference to the autorelease pool; returns this for chaining.
    Ref* autorelease();
    int getReferenceCount() const { return refs_; }

private:
    int refs_ = 1;
};

// Releases, at drain time, one reference for every autorelease() call made since the last drain.
class AutoreleasePool {
public:
    static void add(Ref* r);
    static void drain();
    static size_t pending();
};

// Strong pointer that retains what it holds.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* o) const { return p_ == o; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// The engine's boxed integer: what call-back steps hand to their call-back.
class Integer : public Ref {
public:
    static Integer* create(int v) {
        auto* i = new Integer(v);
        i->autorelease();
        return i;
    }
    int getValue() const { return value_; }

private:
    explicit Integer(int v) : value_(v) {}
    int value_;
};

// Shared body of every static create(): allocate, run init(args...), auto-release;
// nothing is returned when init fails.
template <class T, class... Args>
T* createAndInit(Args&&... args) {
    T* t = new T();
    if (!t->init(std::forward<Args>(args)...)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

}  // namespace eng
