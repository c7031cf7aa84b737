/*
 * Gives a body its contact shapes as Box2D fixtures. An enabled shape finds the nearest body at or
 * above its element and attaches; the fixture is made at once if the body is live, otherwise when
 * the body is created. The circle and box types supply only the geometry, and changing it rebuilds
 * the fixture.
 */
#include "platform/world2d/Shape2D.h"

#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/world2d/Body2D.h"
#include "platform/world2d/World2D.h"

#include <box2d/box2d.h>

namespace platform {

void Shape2D::DeclareProperties(PropertyList<Shape2D>& list) {
    list.Property("sensor", &Shape2D::Sensor, &Shape2D::SetSensor);
    list.Property("offset", &Shape2D::Offset, &Shape2D::SetOffset);
}

Shape2D::Shape2D() = default;

// After OnDisable both steps find nothing to do; they matter when the shape goes while still
// attached.
Shape2D::~Shape2D() {
    DestroyFixture();
    if (Body2D* body = body_.Get()) {
        body->Detach(*this);
    }
}

void Shape2D::SetSensor(bool sensor) {
    sensor_ = sensor;
    if (fixture_) {
        fixture_->SetSensor(sensor);
    }
}

void Shape2D::SetOffset(Vec2 offset) {
    offset_ = offset;
    Refresh();
}

// False while there is no fixture, as when the shape is disabled or its body is not simulated.
bool Shape2D::Contains(Vec2 world) const {
    return fixture_ && fixture_->TestPoint({world.X, world.Y});
}

CallbackSubscription Shape2D::OnContactBegin(std::function<void(Shape2D&)> handler) {
    return contactBegan_.Add(std::move(handler));
}

CallbackSubscription Shape2D::OnPress(std::function<void()> handler) {
    return pressed_.Add(std::move(handler));
}

CallbackSubscription Shape2D::OnTap(std::function<void()> handler) {
    return tapped_.Add(std::move(handler));
}

// Box2D copies the geometry when it makes a fixture, so a change needs a new one. Contacts of the
// old fixture end with it. Without a fixture, the next CreateFixture picks the new values up.
void Shape2D::Refresh() {
    if (fixture_) {
        DestroyFixture();
        CreateFixture();
    }
}

void Shape2D::OnEnable() {
    Body2D* body = GetElement().GetComponentInParent<Body2D>();
    if (!body) {
        return;
    }
    // Set before Attach, which may call CreateFixture, and that reads body_.
    body_ = Component::WeakOf(body);
    body->Attach(*this);
}

void Shape2D::OnDisable() {
    // Needs body_, so it comes before the reset below.
    DestroyFixture();
    if (Body2D* body = body_.Get()) {
        body->Detach(*this);
    }
    body_.Reset();
}

void Shape2D::OnDestroy() {
    OnDisable();
}

// Reached from the body's Create, from Attach and from Refresh; the checks make an early or
// repeated call do nothing.
void Shape2D::CreateFixture() {
    Body2D* body = body_.Get();
    World2D* world = body ? body->World() : nullptr;
    if (fixture_ || !body || !body->body_ || !world) {
        return;
    }
    const Element& own = GetElement();
    const Element& root = world->GetElement();
    // Dividing by the root's scale takes the camera zoom out: 120 over a root scale of 60 leaves 2
    // world units per local unit.
    float scale = root.WorldScale().X != 0 ? own.WorldScale().X / root.WorldScale().X : 1;
    // Fixture geometry is relative to the body: a shape at (5, 3) on a body at (4, 3) with no
    // offset gets centre (1, 0).
    Vec2 centre = world->PositionOf(own) - world->PositionOf(body->GetElement()) + offset_ * scale;
    std::unique_ptr<b2Shape> shape = MakeShape(centre, scale);
    b2FixtureDef def;
    def.shape = shape.get();
    def.density = 1;
    def.friction = 0; // bodies glide along walls rather than stick to them
    def.restitution = 0;
    def.isSensor = sensor_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixture_ = body->body_->CreateFixture(&def);
}

void Shape2D::DestroyFixture() {
    Body2D* body = body_.Get();
    // If the body is gone, its fixtures went with it, and only the pointer is left to clear.
    if (fixture_ && body && body->body_) {
        body->body_->DestroyFixture(fixture_);
    }
    fixture_ = nullptr;
}

void Shape2D::BodyGone() {
    fixture_ = nullptr;
    body_.Reset();
}

void CircleShape2D::DeclareProperties(PropertyList<CircleShape2D>& list) {
    list.Inherit<Shape2D>();
    list.Property("radius", &CircleShape2D::Radius, &CircleShape2D::SetRadius)
        .Check([](float r) { return r > 0; }, "must be above 0");
}

// A radius of 0 or below is ignored and the old one stays.
void CircleShape2D::SetRadius(float radius) {
    if (radius > 0) {
        radius_ = radius;
        Refresh();
    }
}

std::unique_ptr<b2Shape> CircleShape2D::MakeShape(Vec2 centre, float scale) const {
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_p.Set(centre.X, centre.Y);
    circle->m_radius = radius_ * scale;
    return circle;
}

void BoxShape2D::DeclareProperties(PropertyList<BoxShape2D>& list) {
    list.Inherit<Shape2D>();
    list.Property("size", &BoxShape2D::Size, &BoxShape2D::SetSize)
        .Check([](Vec2 s) { return s.X >= 0 && s.Y >= 0; }, "must not be negative");
}

// A size with a zero side makes MakeShape use the element's rectangle for both sides.
void BoxShape2D::SetSize(Vec2 size) {
    size_ = size;
    Refresh();
}

std::unique_ptr<b2Shape> BoxShape2D::MakeShape(Vec2 centre, float scale) const {
    const Element& own = GetElement();
    Vec2 size = size_;
    if (size.X <= 0 || size.Y <= 0) {
        // The element's rectangle, whose centre need not be the pivot.
        size = own.Size();
        Vec2 pivot = own.Pivot();
        // A 4 by 2 element with pivot (0, 0) at scale 1 moves the centre by (2, 1).
        centre += Vec2::Scale(Vec2(0.5f - pivot.X, 0.5f - pivot.Y), size) * scale;
    }
    // Box2D refuses degenerate boxes.
    float hx = std::max(size.X * scale / 2, b2_linearSlop);
    float hy = std::max(size.Y * scale / 2, b2_linearSlop);
    auto box = std::make_unique<b2PolygonShape>();
    // SetAsBox takes half extents, hence the halving above.
    box->SetAsBox(hx, hy, {centre.X, centre.Y}, 0);
    return box;
}

} // namespace platform
