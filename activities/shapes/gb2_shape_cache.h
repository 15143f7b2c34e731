// Collision shapes drawn in pixels, read from a physics-shape property list into Box2D fixture
// definitions (metres) kept by body name, and attached to any body on request.
//
// The file: a root dictionary with "metadata" ("format" 1, "ptm_ratio" pixels per metre) and
// "bodies" (body name -> "anchorpoint" and "fixtures"); each fixture has its friction,
// density, restitution, sensor flag, filter, an optional "userdataCbValue" and a
// "fixture_type" of "POLYGON" ("polygons": arrays of vertex strings) or "CIRCLE" ("circle":
// "radius" and "position"). One fixture is made per polygon.
//
// Nothing read from a file reaches Box2D unchecked: Box2D aborts the process on polygons of
// fewer than 3 or more than 8 corners, on degenerate hulls and on non-finite numbers. A file
// whose "ptm_ratio" is missing or not a positive finite number is refused whole; a fixture that
// lacks a required key, or holds a number Box2D cannot take, is skipped; a bad polygon is
// skipped on its own. Each refusal is one assertion-log line naming the file and the fault in
// the file's own words, and loading goes on.
#pragma once

#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <string>

#include "engine/base/math.h"

// One fixture of a body: a node of a singly linked list that owns the rest of the list and
// its shape.
class FixtureDef {
public:
    FixtureDef() = default;
    ~FixtureDef();
    FixtureDef(const FixtureDef&) = delete;
    FixtureDef& operator=(const FixtureDef&) = delete;

    FixtureDef* next = nullptr;
    b2FixtureDef fixture;  // its shape is owned (a b2PolygonShape or a b2CircleShape)
    int callbackData = 0;  // "userdataCbValue"; stored, never applied
};

class BodyDef {
public:
    BodyDef() = default;
    ~BodyDef() { delete fixtures; }
    BodyDef(const BodyDef&) = delete;
    BodyDef& operator=(const BodyDef&) = delete;

    FixtureDef* fixtures = nullptr;  // in file order
    eng::Vec2 anchorPoint;           // "anchorpoint", as written
};

class GB2ShapeCache {
public:
    static constexpr int kVertexBufferSize = 500;

    static GB2ShapeCache* sharedGB2ShapeCache();
    bool init() { return true; }

    void addShapesWithFile(const std::string& plist);
    // Creates one fixture on `body` per cached definition of `shape`, in list order; a body
    // name never loaded adds nothing (one log line).
    void addFixturesToBody(b2Body* body, const std::string& shape) const;
    // The cached anchor point; (0, 0) for a body name never loaded.
    eng::Vec2 anchorPointForShape(const std::string& shape) const;
    void reset();
    const b2Vec2* getVertices() const { return vertices; }

    // The cached body of that name, or null.
    const BodyDef* bodyFor(const std::string& shape) const;
    float getPtmRatio() const { return ptmRatio; }

private:
    b2Vec2 vertices[kVertexBufferSize] = {};
    std::map<std::string, std::unique_ptr<BodyDef>> shapeObjects;
    float ptmRatio = 0;
};
