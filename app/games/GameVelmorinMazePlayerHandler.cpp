/*
 * Takes the maze figure through its states in order: Waiting, StartAnimation, Playing, Won.
 * StartGame leaves the first, AnimateStart leaves the second when the picture reaches its final
 * scale, and Reached leaves the third. Update drives what depends on elapsed time, while
 * FixedUpdate moves or stops the body, and gameState decides which of them has work to do.
 * Checkpoints call PlayerMovementStatusUpdater, which only notes a start time; AnimateMarkers
 * turns that time into colour and size over the following frames.
 */
#include "app/games/GameVelmorinMazePlayerHandler.h"

#include "app/games/UserActionVelmorinMaze.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/world2d/Body2D.h"
#include "platform/world2d/Camera2D.h"
#include "platform/world2d/Shape2D.h"
#include "platform/world2d/Sprite2D.h"
#include "platform/world2d/World2D.h"

#include <algorithm>
#include <stdexcept>

namespace guide {

namespace {

// Eases from a to b with zero slope at both ends; t is clamped, so late calls stay at b. At t =
// 0.5 the weight is 0.25 * 2 = 0.5, halfway.
float SmoothStep(float a, float b, double t) {
    float u = float(std::clamp(t, 0.0, 1.0));
    return a + (b - a) * u * u * (3 - 2 * u);
}

// Steps at most maxStep along the straight line and returns the target itself once it is within
// reach, so it never overshoots. From (0, 0) towards (3, 4) with a step of 2.5 the length is 5,
// which gives (1.5, 2).
platform::Vec2 MoveTowards(platform::Vec2 from, platform::Vec2 to, float maxStep) {
    platform::Vec2 d = to - from;
    float length = d.Length();
    return length <= maxStep || length == 0 ? to : from + d * (maxStep / length);
}

platform::Color Lerp(platform::Color a, platform::Color b, double t) {
    float u = float(std::clamp(t, 0.0, 1.0));
    return {a.R + (b.R - a.R) * u, a.G + (b.G - a.G) * u, a.B + (b.B - a.B) * u, a.A + (b.A - a.A) * u};
}

} // namespace

void GameVelmorinMazePlayerHandler::DeclareProperties(
    platform::PropertyList<GameVelmorinMazePlayerHandler>& list) {
    list.Property("Cam", &GameVelmorinMazePlayerHandler::Cam);
    list.Property("PlayerStartPosition", &GameVelmorinMazePlayerHandler::PlayerStartPosition);
    list.Property("StartButton", &GameVelmorinMazePlayerHandler::StartButton);
    list.Property("DrawLine", &GameVelmorinMazePlayerHandler::DrawLine);
    list.Property("SceneController", &GameVelmorinMazePlayerHandler::SceneController);
    list.Property("StatusCircles", &GameVelmorinMazePlayerHandler::StatusCircles);
    list.Property("speed", &GameVelmorinMazePlayerHandler::speed)
        .Check([](float s) { return s > 0; }, "must be above 0");
}

double GameVelmorinMazePlayerHandler::Now() const {
    return platform::Platform::Current().Loop().Time();
}

platform::Body2D* GameVelmorinMazePlayerHandler::Body() const {
    return GetElement().GetComponent<platform::Body2D>();
}

void GameVelmorinMazePlayerHandler::Start() {
    // One start time per marker, where 0 means that the marker is not being animated.
    AnimStatusCircleTimes.assign(StatusCircles.size(), 0);
    playerCollider = GetElement().GetComponent<platform::CircleShape2D>();
    if (playerCollider != nullptr) {
        // Stays off until AnimateStart has brought him into the maze and switches it back on
        // together with Playing.
        playerCollider->SetEnabled(false);
    }
    if (platform::Element* picture = GetElement().Child(0)) {
        childImage = picture->Weak();
    }
    if (platform::Body2D* body = Body()) {
        // Begins with the target at his own position, so there is no leftover place to walk to.
        targetPos = body->Position();
    }
    platform::Element* root = GetElement().Root();
    if (auto* scenes = platform::SceneManager::Current()) {
        root = &scenes->SceneRoot();
    }
    if (platform::Element* maze = root->FindWithTag("Maze"); maze != nullptr && Cam != nullptr) {
        auto* sprite = maze->GetComponent<platform::Sprite2D>();
        platform::Rect bounds = sprite ? sprite->Bounds() : platform::Rect{};
        Cam->Frame(bounds, FramingMargin, {0, 1});
    }
    activeCircleColor = platform::Color::ParseHtml("#c69c58").value_or(platform::Color::White());

    auto self = platform::Component::WeakOf(this);
    if (playerCollider != nullptr) {
        press_ = playerCollider->OnPress([self] {
            if (auto* player = self.Get()) {
                player->StartGame();
            }
        });
    }
    if (platform::Body2D* body = Body()) {
        contact_ = body->OnContactBegin([self](platform::Shape2D&, platform::Shape2D& other) {
            if (auto* player = self.Get()) {
                player->Reached(other.GetElement());
            }
        });
    }
    // A paused application must not find the monk still walking when it comes back: the touch
    // that was down counts as ended, and he waits for a new one.
    appEvents_ = platform::Platform::Current().Events().Subscribe([self](platform::AppEvent event) {
        if (event == platform::AppEvent::Pause || event == platform::AppEvent::FocusLost) {
            if (auto* player = self.Get()) {
                player->touchEnded_ = true;
                if (player->Body() != nullptr) {
                    player->Body()->Stop();
                }
            }
        }
    });
}

void GameVelmorinMazePlayerHandler::OnDestroy() {
    appEvents_.Reset();
}

void GameVelmorinMazePlayerHandler::StartGame() {
    // Once his shape is enabled, presses on the monk arrive here too; outside Waiting they must
    // not restart the animation.
    if (gameState != Waiting) {
        return;
    }
    if (platform::Element* picture = childImage.Get()) {
        platform::Vec2 p = picture->LocalPosition();
        // Drops the picture's vertical offset and keeps its horizontal one.
        picture->SetLocalPosition({p.X, 0});
    }
    gameStartTime = Now();
    gameState = StartAnimation;
}

void GameVelmorinMazePlayerHandler::Update() {
    if (platform::Canvas* canvas = GetElement().GetCanvas();
        canvas != nullptr && canvas->GetInput().PointerPressed()) {
        // Only a fresh press lifts the block set on pause or lost focus; a finger held since
        // before then does not count as one.
        touchEnded_ = false;
    }
    const double now = Now();
    if (gameState == StartAnimation) {
        AnimateStart(now - gameStartTime);
    }
    // Runs in every state, so a marker lit just before the win still finishes its animation.
    AnimateMarkers(now);
}

// Takes the seconds since StartGame. Each frame eases from the scale the last frame left, not from
// the original one, so the change runs ahead of a plain smooth step. All of it ends when t reaches
// 1 at the latest.
void GameVelmorinMazePlayerHandler::AnimateStart(double t) {
    platform::Element* start = StartButton.Get();
    platform::Element* picture = childImage.Get();
    float startScale = 0;
    if (start != nullptr) {
        startScale = SmoothStep(start->Scale().X, 0, t);
        start->SetScale({startScale, startScale});
    }
    if (picture != nullptr) {
        // The picture starts from the start element's current scale, so the two sizes stay linked.
        // If the first frame came at t = 0.5 with the start element at 1, that would shrink to 0.5
        // and the picture would get 0.45.
        float scale = SmoothStep(startScale, PictureScaleInMaze, t);
        picture->SetScale({scale, scale});
    }
    if (platform::Element* goal = PlayerStartPosition.Get()) {
        if (platform::World2D* world = GetElement().GetComponentInParent<platform::World2D>()) {
            platform::Vec2 here = world->PositionOf(GetElement());
            // The step limit is the elapsed time itself, so he covers more ground per frame as the
            // animation goes on.
            world->PlaceAt(GetElement(), MoveTowards(here, world->PositionOf(*goal), float(t)));
        }
    }
    // The exact comparison is met because at t = 1 startScale is exactly 0, and easing from 0 with
    // full weight gives PictureScaleInMaze without rounding.
    if (picture != nullptr &&
        (picture->Scale().X == PictureScaleInMaze || picture->Scale().Y == PictureScaleInMaze)) {
        if (auto* sprite = picture->GetComponent<platform::Sprite2D>()) {
            sprite->SetFlipX(!sprite->FlipX());
        }
        if (platform::Element* line = DrawLine.Get()) {
            line->SetActive(true);
        }
        if (start != nullptr) {
            start->SetActive(false);
        }
        if (playerCollider != nullptr) {
            playerCollider->SetEnabled(true);
        }
        if (platform::Body2D* body = Body()) {
            // The animation has moved him, so the target is brought to where he now stands before
            // Playing begins.
            targetPos = body->Position();
        }
        gameState = Playing;
    }
}

void GameVelmorinMazePlayerHandler::FixedUpdate() {
    platform::Body2D* body = Body();
    if (body == nullptr) {
        return;
    }
    platform::Canvas* canvas = GetElement().GetCanvas();
    const float step = float(platform::FrameLoop::FixedDeltaTime);
    // Each condition is needed for walking; when one fails, the else branch stops the body so that
    // it keeps no speed from an earlier step.
    if (gameState == Playing && canvas != nullptr && canvas->GetInput().PointerHeld() && !touchEnded_) {
        if (platform::World2D* world = body->World()) {
            targetPos =
                world->ScreenToWorld(canvas->GetInput().PointerPosition()) + platform::Vec2{0, FingerOffset};
        }
        // speed is in world units per second, so one step covers speed * step: at 7 and a step of
        // 0.02 s, 0.14 units.
        body->MoveTowards(targetPos, speed * step, step);
    } else {
        body->Stop();
    }
}

void GameVelmorinMazePlayerHandler::AnimateMarkers(double now) {
    for (size_t i = 0; i < AnimStatusCircleTimes.size() && i < StatusCircles.size(); ++i) {
        if (AnimStatusCircleTimes[i] == 0) {
            continue;
        }
        platform::Image* marker = StatusCircles[i].Get();
        if (marker == nullptr) {
            // Clears the time of a marker whose element is gone, so later frames skip it at the
            // first test.
            AnimStatusCircleTimes[i] = 0;
            continue;
        }
        // Progress reaches 1 after MarkerSeconds. Started at 10.0 and seen at 10.15, it is 0.5,
        // and a scale of 1 would ease to 1.1 in that frame.
        double u = (now - AnimStatusCircleTimes[i]) / MarkerSeconds;
        marker->SetColor(Lerp(marker->GetColor(), activeCircleColor, u));
        platform::Element& e = marker->GetElement();
        float scale = SmoothStep(e.Scale().X, MarkerScale, u);
        e.SetScale({scale, scale});
        if (e.Scale().X == MarkerScale || e.Scale().Y == MarkerScale) {
            // Back to 0, the idle value, so the finished marker is left alone from the next frame
            // on.
            AnimStatusCircleTimes[i] = 0;
        }
    }
}

void GameVelmorinMazePlayerHandler::PlayerMovementStatusUpdater(int index) {
    if (index > int(StatusCircles.size())) {
        return;
    }
    try {
        // With five markers, 0 to 4 start an animation, 5 and negative numbers end in a logged
        // warning, and 6 or more have already returned in silence above. The exception never
        // leaves the method, so a badly numbered checkpoint does not interrupt the contact
        // callback.
        if (index < 0 || index >= int(AnimStatusCircleTimes.size())) {
            throw std::out_of_range(
                "Index was out of range. Must be non-negative and less than the size of the "
                "collection. (index: " +
                std::to_string(index) + ")");
        }
        AnimStatusCircleTimes[size_t(index)] = Now();
    } catch (const std::exception& e) {
        platform::Log::Warning(
            std::string("GameVelmorinMazePlayerHandler.PlayerMovementStatusUpdater error: ") + e.what());
    }
}

void GameVelmorinMazePlayerHandler::Reached(platform::Element& zone) {
    if (zone.Name() != "EndGame" || gameState != Playing) {
        return;
    }
    // Set before the closing sequence starts, so another contact with the zone cannot start it
    // twice; FixedUpdate then keeps him standing.
    gameState = Won;
    if (platform::Body2D* body = Body()) {
        body->Stop();
    }
    if (SceneController != nullptr) {
        SceneController->StartSequence(SceneController->MazeFinished());
    }
}

} // namespace guide
