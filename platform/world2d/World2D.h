#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <memory>
#include <vector>

class b2World;

namespace platform {

class Body2D;
class Shape2D;

// A 2D physics world (Box2D) on the root element of a world: the bodies and contact shapes are
// components of the elements below it, and the root's local space is world space (a Camera2D on
// the same element maps it to the screen). It steps once per fixed step of the frame loop; the
// shapes' contact-begin events are collected during a step and delivered after it, when bodies
// may be changed, moved or destroyed. A press on the world goes to the topmost contact shape under
// the pointer that listens (Shape2D::OnPress, OnTap).
class World2D : public Component, public PointerDownHandler, public PointerClickHandler {
public:
    static void DeclareProperties(PropertyList<World2D>& list);

    World2D();
    ~World2D() override;

    Vec2 Gravity() const { return gravity_; }
    void SetGravity(Vec2 gravity);

    // World coordinates of a point given in canvas units, and back.
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;
    // The world position of an element's pivot (the element lies below the world's root), and
    // placing it there.
    Vec2 PositionOf(const Element& element) const;
    void PlaceAt(Element& element, Vec2 world) const;

    // The enabled shapes that contain a world point, topmost (latest in drawing order) first.
    std::vector<Shape2D*> ShapesAt(Vec2 world) const;

    // Advances the world by one step; the frame loop's fixed steps call it.
    void Step(float seconds);
    // Steps taken so far.
    long StepCount() const { return steps_; }

    static constexpr int VelocityIterations = 8;
    static constexpr int PositionIterations = 3;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;

protected:
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    friend class Body2D;
    friend class Shape2D;
    class ContactQueue;

    b2World& Native();
    void Register(Body2D& body);
    void Unregister(Body2D& body);
    void DeliverContacts();

    Vec2 gravity_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactQueue> contacts_;
    std::vector<Body2D*> bodies_; // creation order
    WeakRef<Shape2D> pressed_;
    long steps_ = 0;
};

} // namespace platform
