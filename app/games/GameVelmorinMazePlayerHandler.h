#pragma once

#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/ui/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <vector>

namespace platform {
class Body2D;
class Camera2D;
class CircleShape2D;
} // namespace platform

namespace guide {

class UserActionVelmorinMaze;

// The monk of the maze. A tap on the start element shrinks him, turns him and walks him to the
// start point; then he follows the finger (two units above it), stopped by the hedges, lights a
// progress marker at each checkpoint and wins in the zone named "EndGame".
class GameVelmorinMazePlayerHandler : public platform::Component {
public:
    static void DeclareProperties(platform::PropertyList<GameVelmorinMazePlayerHandler>& list);

    enum State { Waiting = 0, StartAnimation = 1, Playing = 2, Won = 3 };

    platform::Camera2D* Cam = nullptr;
    platform::WeakRef<platform::Element> PlayerStartPosition;
    platform::WeakRef<platform::Element> StartButton;
    platform::WeakRef<platform::Element> DrawLine;
    UserActionVelmorinMaze* SceneController = nullptr;
    std::vector<platform::WeakRef<platform::Image>> StatusCircles;
    std::vector<double> AnimStatusCircleTimes;
    float speed = 7;
    platform::Vec2 targetPos;
    platform::WeakRef<platform::Element> childImage;
    int gameState = Waiting;
    double gameStartTime = 0;
    platform::CircleShape2D* playerCollider = nullptr;
    platform::Color activeCircleColor;

    // Starts the game from the waiting state.
    void StartGame();
    // Lights marker index.
    void PlayerMovementStatusUpdater(int index);

    static constexpr float PictureScaleInMaze = 0.4f;
    static constexpr float FingerOffset = 2;
    static constexpr double MarkerSeconds = 0.3;
    static constexpr float MarkerScale = 1.2f;
    static constexpr float FramingMargin = 1;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void AnimateStart(double t);
    void AnimateMarkers(double now);
    void Reached(platform::Element& zone);
    platform::Body2D* Body() const;
    double Now() const;

    platform::CallbackSubscription press_;
    platform::CallbackSubscription contact_;
    platform::CallbackSubscription appEvents_;
    bool touchEnded_ = false; // the application was paused under a finger that is still down
};

} // namespace guide
