// One finger on the screen. Locations are design points (origin bottom-left, y up).
#pragma once

#include "engine/base/math.h"
#include "engine/base/ref.h"

namespace eng {

class Touch : public Ref {
public:
    Touch(int id, const Vec2& start) : id_(id), start_(start), previous_(start), location_(start) {}

    int getID() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void moveTo(const Vec2& p) { previous_ = location_; location_ = p; }

private:
    int id_;
    Vec2 start_, previous_, location_;
};

// Handed to touch handlers beside the touches; carries nothing the game uses yet.
class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }

private:
    Type type_;
};

}  // namespace eng
