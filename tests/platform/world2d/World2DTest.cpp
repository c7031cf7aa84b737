#include "tests/platform/ui/UiFixture.h"

#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/world2d/Body2D.h"
#include "platform/world2d/Camera2D.h"
#include "platform/world2d/Shape2D.h"
#include "platform/world2d/Sprite2D.h"
#include "platform/world2d/World2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A world filling the 360 × 640 canvas, 20 world units high around the origin.
class World2DTest : public UiTest {
protected:
    Element* view = nullptr;
    Element* root = nullptr;
    World2D* world = nullptr;
    Camera2D* camera = nullptr;

    void SetUp() override {
        view = canvas.Root().AddChild("View");
        view->SetAnchors({0, 0}, {1, 1});
        view->SetSizeDelta({0, 0});
        root = view->AddChild("World");
        world = root->AddComponent<World2D>();
        camera = root->AddComponent<Camera2D>();
        camera->SetHalfHeight(10);
        camera->SetCenter({0, 0});
        // A backdrop catches the pointer everywhere in the world.
        Element* backdrop = Thing("Backdrop", {0, 0}, {100, 100});
        backdrop->AddComponent<Sprite2D>()->SetColor(Color::Clear());
    }

    Element* Thing(std::string name, Vec2 position, Vec2 size, Element* parent = nullptr) {
        Element* e = (parent ? parent : root)->AddChild(std::move(name));
        e->SetSizeDelta(size);
        e->SetLocalPosition(position);
        return e;
    }
    Body2D* Wall(Vec2 position, Vec2 size) {
        Element* e = Thing("Wall", position, size);
        Body2D* body = e->AddComponent<Body2D>();
        e->AddComponent<BoxShape2D>();
        return body;
    }
    Body2D* Ball(Vec2 position, float radius = 0.5f) {
        Element* e = Thing("Ball", position, {2 * radius, 2 * radius});
        Body2D* body = e->AddComponent<Body2D>();
        body->SetType(BodyType::Dynamic);
        body->SetBullet(true);
        e->AddComponent<CircleShape2D>()->SetRadius(radius);
        return body;
    }
    // Steps with the ball heading for target at speed units per second.
    void Walk(Body2D* ball, Vec2 target, float speed, int steps) {
        for (int i = 0; i < steps; ++i) {
            ball->MoveTowards(target, speed * float(FrameLoop::FixedDeltaTime),
                              float(FrameLoop::FixedDeltaTime));
            world->Step(float(FrameLoop::FixedDeltaTime));
        }
    }
};

TEST(Camera2DFit, HeightDecidesOnWiderScreensWidthOnNarrowerOnes) {
    struct Case {
        Vec2 content;
        float aspect;
        float halfHeight;
    } cases[] = {
        {{10, 10}, 1.0f, 5},                   // same proportion
        {{4, 10}, 0.5625f, 5},                 // screen wider than the content: its height
        {{10, 10}, 0.5625f, 10 / 0.5625f / 2}, // narrower: the width fits
        {{16, 9}, 2.0f, 4.5f},
        {{16, 9}, 1.0f, 8},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Camera2D::FitHalfHeight(c.content, c.aspect), c.halfHeight, 1e-4f)
            << c.content.X << "x" << c.content.Y << " at " << c.aspect;
    }
}

TEST_F(World2DTest, CameraMapsWorldToScreenAndFramesContent) {
    Frame();
    EXPECT_NEAR(camera->Zoom(), 32, 1e-4f); // 640 units for 20 world units
    Vec2 centre = camera->WorldToScreen({0, 0});
    EXPECT_NEAR(centre.X, 180, 1e-3f);
    EXPECT_NEAR(centre.Y, 320, 1e-3f);
    Vec2 p = camera->ScreenToWorld(camera->WorldToScreen({3.5f, -2}));
    EXPECT_NEAR(p.X, 3.5f, 1e-4f);
    EXPECT_NEAR(p.Y, -2, 1e-4f);

    // A 10 × 10 picture on a 360 × 640 screen fits by its width; with a margin of 1 and the
    // camera moved 1 up, the picture's sides sit one unit's worth inside the screen's.
    camera->Frame(Rect(-5, -5, 10, 10), 1, {0, 1});
    float fit = 10 / (360.f / 640.f) / 2;
    EXPECT_NEAR(camera->HalfHeight(), fit + 1, 1e-4f);
    EXPECT_NEAR(camera->Center().Y, 1, 1e-5f);
    EXPECT_NEAR(camera->WorldToScreen({0, 1}).Y, 320, 1e-3f);
    float zoom = 640 / (2 * (fit + 1));
    EXPECT_NEAR(camera->WorldToScreen({-5, 0}).X, 180 - 5 * zoom, 1e-3f);

    // The element rectangles of world things are their screen rectangles.
    Element* box = Thing("Box", {0, 1}, {2, 2});
    ExpectRectNear(box->WorldRect(), Rect(180 - zoom, 320 - zoom, 2 * zoom, 2 * zoom), 1e-3f);

    // Resizing the viewport keeps the framing in world units.
    view->SetAnchors({0, 0}, {1, 0.5f});
    Frame();
    EXPECT_NEAR(camera->Zoom(), 320 / (2 * (fit + 1)), 1e-3f);
}

TEST_F(World2DTest, WallsStopBodiesEvenAtSpeedAndSensorsReportOnce) {
    Wall({5, 0}, {0.1f, 20}); // thin: a naive step would jump it
    Element* gate = Thing("Gate", {2, 0}, {0.5f, 20});
    gate->AddComponent<Body2D>();
    auto* gateShape = gate->AddComponent<BoxShape2D>();
    gateShape->SetSensor(true);
    Frame();
    Body2D* ball = Ball({0, 0});
    Frame();
    std::vector<std::string> seen;
    auto a = gateShape->OnContactBegin(
        [&](Shape2D& other) { seen.push_back("gate:" + other.GetElement().Name()); });
    auto b = ball->OnContactBegin(
        [&](Shape2D&, Shape2D& other) { seen.push_back("ball:" + other.GetElement().Name()); });

    Walk(ball, {20, 0}, 90, 60); // 1.8 units per step
    EXPECT_EQ(seen, (std::vector<std::string>{"gate:Ball", "ball:Gate", "ball:Wall"}));
    EXPECT_LT(ball->Position().X, 5 - 0.05f - 0.5f + 0.02f);
    EXPECT_GT(ball->Position().X, 4);
    // The element follows the body.
    EXPECT_NEAR(world->PositionOf(ball->GetElement()).X, ball->Position().X, 1e-4f);

    // Stopping is at once; a target beyond reach is approached at the given speed.
    ball->Stop();
    world->Step(0.02f);
    float x = ball->Position().X;
    world->Step(0.02f);
    EXPECT_FLOAT_EQ(ball->Position().X, x);
    Walk(ball, {0, 0}, 7, 10);
    EXPECT_NEAR(ball->Position().X, x - 10 * 7 * 0.02f, 1e-3f);
    // Arrives exactly when the target is within one step.
    Walk(ball, {2.9f, 0}, 7, 50);
    EXPECT_NEAR(ball->Position().X, 2.9f, 1e-3f);
}

TEST_F(World2DTest, ShapesSwitchedOffTakeNoPartAndCodeMovesCarryTheBody) {
    Element* zone = Thing("Zone", {0, 0}, {4, 4});
    zone->AddComponent<Body2D>();
    auto* zoneShape = zone->AddComponent<BoxShape2D>();
    zoneShape->SetSensor(true);
    Body2D* ball = Ball({-6, 0});
    auto* ballShape = ball->GetElement().GetComponent<CircleShape2D>();
    ballShape->SetEnabled(false);
    Frame();
    int entered = 0;
    auto sub = zoneShape->OnContactBegin([&](Shape2D&) { ++entered; });

    // Moved by code into the zone while switched off: nothing.
    ball->GetElement().SetLocalPosition({0, 0});
    world->Step(0.02f);
    EXPECT_NEAR(ball->Position().X, 0, 1e-4f);
    EXPECT_EQ(entered, 0);
    // Switched on inside it: one contact.
    ballShape->SetEnabled(true);
    world->Step(0.02f);
    world->Step(0.02f);
    EXPECT_EQ(entered, 1);
    // A subscription that ended hears nothing more.
    sub.Reset();
    ball->GetElement().SetLocalPosition({-6, 0});
    world->Step(0.02f);
    ball->GetElement().SetLocalPosition({0, 0});
    world->Step(0.02f);
    EXPECT_EQ(entered, 1);
}

TEST_F(World2DTest, HandlersMayDestroyWhatTheyTouch) {
    Element* gate = Thing("Gate", {1, 0}, {1, 4});
    gate->AddComponent<Body2D>();
    auto* gateShape = gate->AddComponent<BoxShape2D>();
    gateShape->SetSensor(true);
    Body2D* ball = Ball({0, 0});
    Frame();
    int ballHeard = 0;
    auto a = gateShape->OnContactBegin([&](Shape2D&) { gate->SetActive(false); });
    auto b = ball->OnContactBegin([&](Shape2D&, Shape2D&) { ++ballHeard; });
    Walk(ball, {3, 0}, 7, 30);
    EXPECT_FALSE(gateShape->InWorld());
    EXPECT_EQ(ballHeard, 0); // the gate's body went before the ball heard of it
    ball->GetElement().Destroy();
    Frame(2);
    Walk(Ball({0, 0}), {3, 0}, 7, 5); // the world goes on
    root->Destroy();                  // world first, bodies after: nothing dangles
    Frame(2);
}

TEST_F(World2DTest, PressAndTapGoToTheTopmostListeningShape) {
    Element* spot = Thing("Spot", {0, 0}, {4, 4});
    spot->AddComponent<Body2D>();
    auto* spotShape = spot->AddComponent<BoxShape2D>();
    spotShape->SetSensor(true);
    Element* inner = Thing("Inner", {1, 0}, {1, 1});
    inner->AddComponent<Body2D>();
    auto* innerShape = inner->AddComponent<BoxShape2D>();
    Frame();
    std::vector<std::string> seen;
    auto a = spotShape->OnPress([&] { seen.push_back("press spot"); });
    auto b = spotShape->OnTap([&] { seen.push_back("tap spot"); });
    auto c = innerShape->OnTap([&] { seen.push_back("tap inner"); });

    auto screen = [&](Vec2 w) { return camera->WorldToScreen(w); };
    input.Tap(screen({-1, 0}));
    Frame(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"press spot", "tap spot"}));
    seen.clear();
    input.Tap(screen({1, 0})); // both hold the point: the later one draws on top
    Frame(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"tap inner"}));
    seen.clear();
    // Pressed on the spot, released beside it: a press, no tap.
    input.PressAt(screen({-1.95f, 0}));
    Frame();
    input.MoveTo(screen({-2.05f, 0})); // within the drag threshold: a click, outside the shape
    input.Release();
    Frame(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"press spot"}));
    seen.clear();
    // Something of the interface over the world takes the pointer.
    Element* panel = canvas.Root().AddChild("Panel");
    panel->SetAnchors({0, 0}, {1, 1});
    panel->SetSizeDelta({0, 0});
    panel->AddComponent<Image>();
    input.Tap(screen({-1, 0}));
    Frame(3);
    EXPECT_TRUE(seen.empty());
}

TEST_F(World2DTest, SpritesFlipAndKnowTheirWorldBounds) {
    auto picture = std::make_shared<Picture>(2, 1);
    picture->Set(0, 0, {255, 0, 0, 255});
    picture->Set(1, 0, {0, 0, 255, 255});
    Element* monk = Thing("Monk", {2, 3}, {1, 2});
    auto* sprite = monk->AddComponent<Sprite2D>();
    sprite->SetPicture(picture);
    Frame();
    Rect bounds = sprite->Bounds();
    EXPECT_NEAR(bounds.X, 1.5f, 1e-4f);
    EXPECT_NEAR(bounds.Y, 2, 1e-4f);
    EXPECT_NEAR(bounds.Width, 1, 1e-4f);
    EXPECT_NEAR(bounds.Height, 2, 1e-4f);
    sprite->SetFlipX(true);
    EXPECT_EQ(sprite->GetPicture()->At(0, 0), (Rgba8{0, 0, 255, 255}));
    sprite->SetFlipX(false);
    EXPECT_EQ(sprite->GetPicture(), picture); // the original again, not a copy of a copy
}

} // namespace
} // namespace platform
