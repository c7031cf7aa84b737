#pragma once

#include "platform/core/CallbackList.h"
#include "platform/ui/Component.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <vector>

class b2Body;

namespace platform {

class Shape2D;
class World2D;

enum class BodyType {
    Static,    // never moves by itself; follows its element when code moves it
    Kinematic, // moves by its velocity, through everything
    Dynamic,   // moves by its velocity and is stopped by the shapes of other bodies
};

// A body of the enclosing World2D on an element below the world's root. Its contact shapes are
// the Shape2D components on its element and on descendants that have no body of their own.
// Rotation is fixed: elements do not rotate.
//
// The element and the body stay together: when code moves the element, the body is put there
// before the next step; after a step the element follows the body.
class Body2D : public Component {
public:
    static void DeclareProperties(PropertyList<Body2D>& list);

    Body2D();
    ~Body2D() override;

    BodyType Type() const { return type_; }
    void SetType(BodyType type);
    // Continuous collision against other moving bodies too (static ones always have it).
    bool Bullet() const { return bullet_; }
    void SetBullet(bool bullet);

    World2D* World() const { return world_.Get(); }
    bool Simulated() const { return body_ != nullptr; }

    Vec2 Position() const;
    // Moves body and element at once, with no sweep: nothing stops it.
    void SetPosition(Vec2 world);
    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);
    // Sets the velocity that takes the body towards target by at most maxDistance in the next
    // step of the given length. Shapes in the way stop it there; it never passes through them.
    void MoveTowards(Vec2 target, float maxDistance, float stepSeconds);
    // Stops it where it is.
    void Stop() { SetVelocity({}); }

    // One of this body's shapes began to touch a shape of another body.
    [[nodiscard]] CallbackSubscription
    OnContactBegin(std::function<void(Shape2D& own, Shape2D& other)> handler);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class World2D;
    friend class Shape2D;

    void Create();
    void DestroyBody();
    void WorldGone(); // the world is going: forget the body, the world frees it
    void Attach(Shape2D& shape);
    void Detach(Shape2D& shape);
    void PullFromElement();
    void PushToElement();

    BodyType type_ = BodyType::Static;
    bool bullet_ = false;
    WeakRef<World2D> world_;
    b2Body* body_ = nullptr;
    std::vector<Shape2D*> shapes_;
    Vec2 syncedElementPosition_;
    CallbackList<void(Shape2D&, Shape2D&)> contactBegan_;
};

} // namespace platform
