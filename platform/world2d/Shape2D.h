#pragma once

#include "platform/core/CallbackList.h"
#include "platform/ui/Component.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <memory>

class b2Fixture;
class b2Shape;

namespace platform {

class Body2D;

// A contact shape of the body on its element or the nearest ancestor with one. Its centre is its
// element's pivot plus Offset. A sensor reports contacts but stops nothing. Disabling the
// component takes the shape out of the world; enabling it puts it back.
class Shape2D : public Component {
public:
    static void DeclareProperties(PropertyList<Shape2D>& list);

    Shape2D();
    ~Shape2D() override;

    bool Sensor() const { return sensor_; }
    void SetSensor(bool sensor);
    Vec2 Offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    Body2D* Body() const { return body_.Get(); }
    bool InWorld() const { return fixture_ != nullptr; }
    // Whether the shape holds a world point.
    bool Contains(Vec2 world) const;

    // This shape began to touch another body's shape.
    [[nodiscard]] CallbackSubscription OnContactBegin(std::function<void(Shape2D& other)> handler);
    // The pointer went down over the shape.
    [[nodiscard]] CallbackSubscription OnPress(std::function<void()> handler);
    // The pointer went down over the shape and came up over it again without dragging.
    [[nodiscard]] CallbackSubscription OnTap(std::function<void()> handler);
    bool ListensToPointer() const { return !pressed_.Empty() || !tapped_.Empty(); }

    // Rebuilds the shape after its size or its element's place in the body changed.
    void Refresh();

protected:
    // The Box2D shape, centred at centre (body coordinates); scale is world units per own unit.
    virtual std::unique_ptr<b2Shape> MakeShape(Vec2 centre, float scale) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Body2D;
    friend class World2D;

    void CreateFixture(); // the body calls this when it exists
    void DestroyFixture();
    void BodyGone();

    bool sensor_ = false;
    Vec2 offset_;
    WeakRef<Body2D> body_;
    b2Fixture* fixture_ = nullptr;
    CallbackList<void(Shape2D&)> contactBegan_;
    CallbackList<void()> pressed_;
    CallbackList<void()> tapped_;
};

// A circle of Radius world units (before the element's scale).
class CircleShape2D : public Shape2D {
public:
    static void DeclareProperties(PropertyList<CircleShape2D>& list);

    float Radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    std::unique_ptr<b2Shape> MakeShape(Vec2 centre, float scale) const override;

private:
    float radius_ = 0.5f;
};

// A box of Size world units (before the element's scale); (0, 0) takes the element's rectangle.
class BoxShape2D : public Shape2D {
public:
    static void DeclareProperties(PropertyList<BoxShape2D>& list);

    Vec2 Size() const { return size_; }
    void SetSize(Vec2 size);

protected:
    std::unique_ptr<b2Shape> MakeShape(Vec2 centre, float scale) const override;

private:
    Vec2 size_;
};

} // namespace platform
