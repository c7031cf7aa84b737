/*
 * Ties a Box2D body to a UI element. Enabling creates the body in the enclosing world and has the
 * attached shapes build their fixtures; disabling frees it but keeps the shape list, so enabling
 * again can rebuild everything. Position sync works in two directions around
 * syncedElementPosition_, the element position both sides last agreed on.
 */
#include "platform/world2d/Body2D.h"

#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/world2d/Shape2D.h"
#include "platform/world2d/World2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Moves below this (world units) are rounding, not code moving the element.
constexpr float MoveEpsilon = 1e-4f;

// Static leaves the switch and shares the final return, so a value outside the enum also becomes a
// static body.
b2BodyType ToB2(BodyType type) {
    switch (type) {
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Dynamic:
        return b2_dynamicBody;
    case BodyType::Static:
        break;
    }
    return b2_staticBody;
}

} // namespace

void Body2D::DeclareProperties(PropertyList<Body2D>& list) {
    list.Property("bodyType", &Body2D::Type, &Body2D::SetType)
        .Choices({{"Static", BodyType::Static},
                  {"Kinematic", BodyType::Kinematic},
                  {"Dynamic", BodyType::Dynamic}});
    list.Property("bullet", &Body2D::Bullet, &Body2D::SetBullet);
}

Body2D::Body2D() = default;

Body2D::~Body2D() {
    DestroyBody();
    // Shapes may outlive this component, so each drops its link and will not call Detach on it
    // later.
    for (Shape2D* shape : std::exchange(shapes_, {})) {
        shape->BodyGone();
    }
}

// Kept in type_ even without a body, so that Create can apply it later.
void Body2D::SetType(BodyType type) {
    type_ = type;
    if (body_) {
        body_->SetType(ToB2(type));
    }
}

void Body2D::SetBullet(bool bullet) {
    bullet_ = bullet;
    if (body_) {
        body_->SetBullet(bullet);
    }
}

// Asks the body first, then the world's view of the element. With no world above it, the element's
// local position has to do.
Vec2 Body2D::Position() const {
    if (body_) {
        b2Vec2 p = body_->GetPosition();
        return {p.x, p.y};
    }
    World2D* world = world_.Get();
    if (!world) {
        world = GetElement().GetComponentInParent<World2D>();
    }
    return world ? world->PositionOf(GetElement()) : GetElement().LocalPosition();
}

void Body2D::SetPosition(Vec2 position) {
    if (World2D* world = world_.Get()) {
        world->PlaceAt(GetElement(), position);
        // Read back after placing, so PullFromElement does not take this move for one made by
        // other code.
        syncedElementPosition_ = world->PositionOf(GetElement());
    }
    if (body_) {
        body_->SetTransform({position.X, position.Y}, 0);
        body_->SetAwake(true);
    }
}

Vec2 Body2D::Velocity() const {
    if (!body_) {
        return {};
    }
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

// Without a body the velocity is dropped, not remembered for a later Create.
void Body2D::SetVelocity(Vec2 velocity) {
    if (body_) {
        body_->SetLinearVelocity({velocity.X, velocity.Y});
        if (velocity.X != 0 || velocity.Y != 0) {
            body_->SetAwake(true);
        }
    }
}

// With the target 10 units away, maxDistance 0.5 and a step of 0.02 s, delta shrinks to 0.5 and
// the velocity becomes 25. A target 0.3 away gives 15 and is reached exactly. The velocity stays
// set after the step, so callers renew it each step or call Stop.
void Body2D::MoveTowards(Vec2 target, float maxDistance, float stepSeconds) {
    if (stepSeconds <= 0) {
        return;
    }
    Vec2 delta = target - Position();
    float length = delta.Length();
    if (length > maxDistance && length > 0) {
        delta = delta * (maxDistance / length);
    }
    SetVelocity(delta / stepSeconds);
}

CallbackSubscription Body2D::OnContactBegin(std::function<void(Shape2D&, Shape2D&)> handler) {
    return contactBegan_.Add(std::move(handler));
}

void Body2D::OnEnable() {
    Create();
}

void Body2D::OnDisable() {
    DestroyBody();
}

void Body2D::OnDestroy() {
    DestroyBody();
}

// Has to run outside a Box2D step, since a locked world creates no bodies. The search starts at
// the parent, so a world on the body's own element is not used.
void Body2D::Create() {
    if (body_) {
        return;
    }
    World2D* world = GetElement().Parent() ? GetElement().Parent()->GetComponentInParent<World2D>() : nullptr;
    if (!world || !world->world_) {
        return;
    }
    world_ = Component::WeakOf(world);
    b2BodyDef def;
    def.type = ToB2(type_);
    Vec2 position = world->PositionOf(GetElement());
    def.position.Set(position.X, position.Y);
    def.fixedRotation = true;
    def.bullet = bullet_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world->Native().CreateBody(&def);
    syncedElementPosition_ = position;
    world->Register(*this);
    // Comes last because CreateFixture needs both world_ and body_ set. Shapes attached before the
    // body existed get their fixtures here.
    for (Shape2D* shape : shapes_) {
        if (shape->ActiveAndEnabled()) {
            shape->CreateFixture();
        }
    }
}

// Can run repeatedly, from disable, destroy and the destructor: once body_ is null, nothing is
// left to free. If the world is already gone, only the pointers are cleared.
void Body2D::DestroyBody() {
    for (Shape2D* shape : shapes_) {
        shape->fixture_ = nullptr; // freed with the body
    }
    World2D* world = world_.Get();
    if (body_ && world && world->world_) {
        world->Unregister(*this);
        world->Native().DestroyBody(body_);
    }
    body_ = nullptr;
    world_.Reset();
}

void Body2D::WorldGone() {
    for (Shape2D* shape : shapes_) {
        shape->fixture_ = nullptr;
    }
    body_ = nullptr;
    world_.Reset();
}

void Body2D::Attach(Shape2D& shape) {
    if (std::find(shapes_.begin(), shapes_.end(), &shape) == shapes_.end()) {
        shapes_.push_back(&shape);
    }
    // With no body yet, the fixture waits for Create.
    if (body_) {
        shape.CreateFixture();
    }
}

void Body2D::Detach(Shape2D& shape) {
    std::erase(shapes_, &shape);
}

// Compares the element with its last synced position, not with the body. From a synced X of 2, a
// reading of 2.00005 is ignored, while 2.5 moves the body.
void Body2D::PullFromElement() {
    World2D* world = world_.Get();
    if (!body_ || !world) {
        return;
    }
    Vec2 now = world->PositionOf(GetElement());
    if (std::abs(now.X - syncedElementPosition_.X) > MoveEpsilon ||
        std::abs(now.Y - syncedElementPosition_.Y) > MoveEpsilon) {
        body_->SetTransform({now.X, now.Y}, 0);
        body_->SetAwake(true);
    }
    syncedElementPosition_ = now;
}

void Body2D::PushToElement() {
    World2D* world = world_.Get();
    if (!body_ || !world || type_ == BodyType::Static) {
        return;
    }
    b2Vec2 p = body_->GetPosition();
    Vec2 position{p.x, p.y};
    Vec2 now = world->PositionOf(GetElement());
    // Ten times finer than the pull threshold, so the element follows slow motion closely yet is
    // left alone while the body rests.
    if (std::abs(now.X - position.X) > MoveEpsilon / 10 || std::abs(now.Y - position.Y) > MoveEpsilon / 10) {
        world->PlaceAt(GetElement(), position);
    }
    // Read back rather than copied from the body, so rounding in PlaceAt does not look like a move
    // at the next pull.
    syncedElementPosition_ = world->PositionOf(GetElement());
}

} // namespace platform
