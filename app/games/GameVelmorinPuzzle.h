#pragma once

#include "app/games/PuzzleBoard.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Sequence.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Component.h"
#include "platform/ui/Element.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <vector>

namespace guide {

class Slider2;
class UserActionVelmorinPuzzle;

// The tile puzzle: an empty board of RowCount × ColCount cells above a tray of the pieces in
// random order. A piece dragged from the tray onto its own cell stays there and leaves the tray;
// dropped anywhere else it returns. When the tray is empty the controller's PuzzleFinished runs.
//
// A drag that ends without a release (the pointer lost, the application paused, the back key)
// returns the piece, and no drag starts while a placed piece is still leaving the tray, so a
// piece is never stuck and every piece stays placeable.
class GameVelmorinPuzzle : public platform::Component {
public:
    static void DeclareProperties(platform::PropertyList<GameVelmorinPuzzle>& list);

    int RowCount = 2;
    int ColCount = 2;
    platform::WeakRef<Slider2> Slider;
    platform::PicturePtr blank;
    platform::WeakRef<platform::Element> Target;
    std::vector<platform::PicturePtr> PuzzleImages;
    std::vector<platform::WeakRef<platform::Element>> TargetPuzzles;
    platform::WeakRef<platform::Element> shadowObject;
    platform::WeakRef<platform::OpacityGroup> shadowObjectCanvas;
    platform::WeakRef<platform::Element> canvas;
    platform::Vec2 shadowDiff;
    platform::WeakRef<platform::Element> lastImageButton;
    platform::WeakRef<platform::ScrollRect> scrollRect;
    int activePuzzleIndex = -1;
    int activeSliderIndex = -1;
    UserActionVelmorinPuzzle* SceneController = nullptr;

    bool Dragging() const;
    // Returns a piece being dragged to its place in the tray.
    void CancelDrag();

    // How fast the drag copy trails the finger (per second of the fixed step).
    static constexpr float FollowRate = 20;
    static constexpr float SeamOverlap = 0.75f;
    // Room around a piece in its tray slide.
    static constexpr float TrayPadding = 24;
    static constexpr const char* CellTemplate = "GamePuzzle";
    static constexpr const char* PieceTemplate = "Slider2GamePuzzlePiece";

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void BuildBoard();
    void FillTray();
    void MakeDragCopy();
    void StartDrag();
    void Drop();
    void EndDrag(bool returnPiece);
    void PiecePlaced();
    platform::Vec2 Pointer() const;

    PuzzleBoard board_;
    platform::Vec2 cellSize_;
    bool removing_ = false; // a placed piece is leaving the tray
    platform::CallbackSubscription appEvents_;
};

} // namespace guide
