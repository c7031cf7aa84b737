/*
 * Runs a Box2D world in step with the element tree. A step pulls the bodies' state from their
 * elements, advances Box2D, pushes the results back and then hands out the contacts that
 * ContactQueue gathered on the way. Pointer events rely on the same tree: ShapesAt sorts the
 * shapes under a point by drawing order, a press picks the first that listens, and the click that
 * follows taps that shape. Shapes are held across handler calls as weak references, because a
 * handler may destroy them.
 */
#include "platform/world2d/World2D.h"

#include "platform/core/FailureText.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/world2d/Body2D.h"
#include "platform/world2d/Shape2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

b2Vec2 ToB2(Vec2 v) {
    return {v.X, v.Y};
}

// Child positions from the tree's root down to the element: a later path draws later (on top).
std::vector<int> DrawPath(const Element& element) {
    std::vector<int> path;
    for (const Element* e = &element; e->Parent() != nullptr; e = e->Parent()) {
        path.push_back(e->SiblingIndex());
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

// Collects the contacts that begin during a step; Box2D forbids changing the world inside it.
class World2D::ContactQueue : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override {
        auto* a = reinterpret_cast<Shape2D*>(contact->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<Shape2D*>(contact->GetFixtureB()->GetUserData().pointer);
        if (a && b) {
            // Weak references, since a handler run for an earlier contact may destroy a shape
            // named in a later one.
            began.emplace_back(Component::WeakOf(a), Component::WeakOf(b));
        }
    }

    std::vector<std::pair<WeakRef<Shape2D>, WeakRef<Shape2D>>> began;
};

void World2D::DeclareProperties(PropertyList<World2D>& list) {
    list.Property("gravity", &World2D::Gravity, &World2D::SetGravity);
}

World2D::World2D()
    : world_(std::make_unique<b2World>(b2Vec2(0, 0))), contacts_(std::make_unique<ContactQueue>()) {
    world_->SetContactListener(contacts_.get());
}

World2D::~World2D() {
    // Does nothing more after an earlier OnDestroy, as bodies_ is then empty and world_ null. It
    // also ends the b2World before its listener; by member order contacts_ would go first.
    OnDestroy();
}

void World2D::SetGravity(Vec2 gravity) {
    gravity_ = gravity;
    if (world_) {
        world_->SetGravity(ToB2(gravity));
    }
}

Vec2 World2D::ScreenToWorld(Vec2 screen) const {
    return GetElement().WorldToLocal(screen);
}

Vec2 World2D::WorldToScreen(Vec2 world) const {
    return GetElement().LocalToWorld(world);
}

Vec2 World2D::PositionOf(const Element& element) const {
    if (element.Parent() == &GetElement()) {
        return element.LocalPosition(); // exact, whatever the camera does
    }
    return ScreenToWorld(element.WorldPosition());
}

void World2D::PlaceAt(Element& element, Vec2 world) const {
    if (element.Parent() == &GetElement()) {
        element.SetLocalPosition(world);
    } else {
        element.SetWorldPosition(WorldToScreen(world));
    }
}

std::vector<Shape2D*> World2D::ShapesAt(Vec2 world) const {
    struct Query : b2QueryCallback {
        b2Vec2 point;
        std::vector<Shape2D*> found;
        bool ReportFixture(b2Fixture* fixture) override {
            if (fixture->TestPoint(point)) {
                if (auto* shape = reinterpret_cast<Shape2D*>(fixture->GetUserData().pointer)) {
                    found.push_back(shape);
                }
            }
            return true;
        }
    } query;
    if (!world_) {
        return {};
    }
    query.point = ToB2(world);
    // QueryAABB goes by bounding boxes, so this box, 0.002 wide, only gathers candidates;
    // TestPoint in the callback decides.
    b2AABB box;
    box.lowerBound = query.point - b2Vec2(0.001f, 0.001f);
    box.upperBound = query.point + b2Vec2(0.001f, 0.001f);
    world_->QueryAABB(&query, box);
    std::vector<std::pair<std::vector<int>, Shape2D*>> ordered;
    for (Shape2D* shape : query.found) {
        ordered.emplace_back(DrawPath(shape->GetElement()), shape);
    }
    // Descending paths: {1, 2} comes before its parent {1}, and that before {0, 5}. Shapes on one
    // element have equal paths and keep the query's order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Shape2D*> shapes;
    for (auto& [path, shape] : ordered) {
        shapes.push_back(shape);
    }
    return shapes;
}

void World2D::Step(float seconds) {
    if (!world_) {
        return;
    }
    for (Body2D* body : bodies_) {
        body->PullFromElement();
    }
    world_->Step(seconds, VelocityIterations, PositionIterations);
    ++steps_;
    // Pushed before the contacts are delivered, so that handlers find the elements already updated
    // by this step.
    for (Body2D* body : bodies_) {
        body->PushToElement();
    }
    DeliverContacts();
}

void World2D::FixedUpdate() {
    Step(float(FrameLoop::FixedDeltaTime));
}

void World2D::DeliverContacts() {
    // Taken out first: contacts queued by a step that a handler runs land in a fresh list, not in
    // the one being walked below.
    auto began = std::exchange(contacts_->began, {});
    auto tell = [](Shape2D& own, Shape2D& other) {
        auto guarded = [](auto&& call) {
            try {
                call();
            } catch (const std::exception& e) {
                Log::Error(FailureLine("World2D contact handler failed: ", e));
            }
        };
        // A handler may take either shape out of the world; the contact then is over.
        WeakRef<Shape2D> ownAlive = Component::WeakOf(&own);
        WeakRef<Shape2D> otherAlive = Component::WeakOf(&other);
        // The weak references are tested first, because own and other dangle once their shape is
        // destroyed.
        auto touching = [&] { return ownAlive && otherAlive && own.InWorld() && other.InWorld(); };
        own.contactBegan_.ForEach([&](const auto& handler) {
            if (touching()) {
                guarded([&] { handler(other); });
            }
        });
        if (!touching()) {
            return;
        }
        if (Body2D* body = own.Body()) {
            body->contactBegan_.ForEach([&](const auto& handler) {
                if (touching()) {
                    guarded([&] { handler(own, other); });
                }
            });
        }
    };
    for (auto& [a, b] : began) {
        if (a && b) {
            tell(*a.Get(), *b.Get());
        }
        // Tested again, as the handlers just told may have destroyed either shape.
        if (a && b) {
            tell(*b.Get(), *a.Get());
        }
    }
}

void World2D::OnPointerDown(const PointerEvent& event) {
    pressed_.Reset();
    for (Shape2D* shape : ShapesAt(ScreenToWorld(event.Position))) {
        if (shape->ListensToPointer()) {
            // Stored before the handlers run, so a shape they destroy leaves an empty reference.
            // The return ends the walk, since the handlers may also have destroyed shapes further
            // down the list.
            pressed_ = Component::WeakOf(shape);
            shape->pressed_.Notify();
            return;
        }
    }
}

void World2D::OnPointerClick(const PointerEvent& event) {
    // Clearing pressed_ here lets one press give at most one tap.
    WeakRef<Shape2D> pressed = std::exchange(pressed_, {});
    if (Shape2D* shape = pressed.Get();
        shape && shape->InWorld() && shape->Contains(ScreenToWorld(event.Position))) {
        shape->tapped_.Notify();
    }
}

void World2D::OnDestroy() {
    // The loop owns the list, so a body that unregisters meanwhile does not disturb it. Bodies are
    // told while the b2World still exists.
    for (Body2D* body : std::exchange(bodies_, {})) {
        body->WorldGone();
    }
    world_.reset();
}

b2World& World2D::Native() {
    return *world_;
}

void World2D::Register(Body2D& body) {
    bodies_.push_back(&body);
}

void World2D::Unregister(Body2D& body) {
    std::erase(bodies_, &body);
}

} // namespace platform
