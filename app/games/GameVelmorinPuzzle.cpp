/*
 * Runs a jigsaw in which pieces are dragged from a sliding tray onto a board of cells. Start
 * builds the cells, fills the tray in random order and makes one hidden copy that stands in for
 * whichever piece is being dragged. Update turns pointer input into StartDrag, Drop or EndDrag,
 * while FixedUpdate lets the copy trail the pointer. A piece dropped on its own cell is locked
 * there and its slide is removed; when the tray is empty, the scene controller's closing sequence
 * starts.
 */
#include "app/games/GameVelmorinPuzzle.h"

#include "app/games/GameRandom.h"
#include "app/games/GameVelmorinPuzzlePiece.h"
#include "app/games/UserActionVelmorinPuzzle.h"
#include "app/widgets/OpacityFader.h"
#include "app/widgets/Slider2.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PropertyList.h"

#include <algorithm>
#include <string_view>

namespace guide {

namespace {

// The clamp keeps a large factor from carrying the result past b.
platform::Vec2 Lerp(platform::Vec2 a, platform::Vec2 b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return a + (b - a) * t;
}

void Hide(platform::OpacityGroup& group) {
    group.SetAlpha(0);
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
}

} // namespace

void GameVelmorinPuzzle::DeclareProperties(platform::PropertyList<GameVelmorinPuzzle>& list) {
    list.Property("RowCount", &GameVelmorinPuzzle::RowCount)
        .Check([](int n) { return n > 0; }, "must be above 0");
    list.Property("ColCount", &GameVelmorinPuzzle::ColCount)
        .Check([](int n) { return n > 0; }, "must be above 0");
    list.Property("Slider", &GameVelmorinPuzzle::Slider);
    list.Property("blank", &GameVelmorinPuzzle::blank);
    list.Property("Target", &GameVelmorinPuzzle::Target);
    list.Property("PuzzleImages", &GameVelmorinPuzzle::PuzzleImages);
}

// There is no separate flag: the copy's opacity is the drag state. Only 0 and 1 are written to it
// here, so the exact comparison holds, and a missing copy counts as not dragging.
bool GameVelmorinPuzzle::Dragging() const {
    const platform::OpacityGroup* group = shadowObjectCanvas.Get();
    return group != nullptr && group->Alpha() == 1;
}

platform::Vec2 GameVelmorinPuzzle::Pointer() const {
    platform::Canvas* c = GetElement().GetCanvas();
    return c ? c->GetInput().PointerPosition() : platform::Vec2{};
}

void GameVelmorinPuzzle::Start() {
    SceneController = GetElement().GetComponent<UserActionVelmorinPuzzle>();
    platform::Element* root = &GetElement();
    if (auto* scenes = platform::SceneManager::Current()) {
        root = &scenes->SceneRoot();
    }
    platform::Element* tagged = root->FindWithTag("Canvas");
    canvas = (tagged ? tagged : &GetElement())->Weak();
    // Stops before anything is built, because the board takes its proportions from the first
    // picture. Without a copy, Update then returns at once.
    if (PuzzleImages.empty() || !PuzzleImages.front()) {
        platform::Log::Error("GameVelmorinPuzzle.Start failed: there is no puzzle image");
        return;
    }
    auto self = platform::Component::WeakOf(this);
    appEvents_ = platform::Platform::Current().Events().Subscribe([self](platform::AppEvent event) {
        if (event == platform::AppEvent::Pause || event == platform::AppEvent::FocusLost) {
            // The release may never arrive once the application loses the pointer, so the drag is
            // ended and the piece shown in the tray again.
            if (GameVelmorinPuzzle* puzzle = self.Get()) {
                puzzle->CancelDrag();
            }
        }
    });
    // The order matters: FillTray limits its pieces by the cell count of the board set up here.
    BuildBoard();
    FillTray();
    MakeDragCopy();
}

void GameVelmorinPuzzle::OnDestroy() {
    appEvents_.Reset();
}

void GameVelmorinPuzzle::BuildBoard() {
    platform::Element* target = Target.Get();
    if (target == nullptr || target->Parent() == nullptr) {
        platform::Log::Error("GameVelmorinPuzzle.Start failed: there is no board");
        return;
    }
    board_ = PuzzleBoard{RowCount, ColCount};
    const platform::PicturePtr& first = PuzzleImages.front();
    // Only the first picture's size enters the calculation, so it stands for the proportions of
    // all the pieces.
    platform::Vec2 size =
        board_.BoardSize({float(first->Width()), float(first->Height())}, target->Parent()->Size());
    target->SetSize(size);
    cellSize_ = board_.CellSize(size);
    for (int k = 0; k < board_.PieceCount(); ++k) {
        platform::Element* cell = platform::Templates::Instantiate(CellTemplate, *target);
        // Anchored to the middle of the board's top edge with the pivot in the cell's top-left
        // corner, the reference points for the position set below.
        cell->SetAnchors({0.5f, 1}, {0.5f, 1});
        cell->SetPivot({0, 1});
        // A hair larger than the cell, so neighbouring pictures meet without a seam of background
        // where their edges round to different pixels.
        cell->SetSize(cellSize_ + platform::Vec2{SeamOverlap, SeamOverlap});
        cell->SetAnchoredPosition(board_.CellPosition(k, size));
        // The index is also the cell's place among the board's children; Drop relies on the two
        // being equal, so the cells must not be reordered.
        cell->AddComponent<GameVelmorinPuzzlePiece>()->index = k;
        TargetPuzzles.push_back(cell->Weak());
    }
}

void GameVelmorinPuzzle::FillTray() {
    Slider2* tray = Slider.Get();
    if (tray == nullptr) {
        platform::Log::Error("GameVelmorinPuzzle.Start failed: there is no tray");
        return;
    }
    scrollRect = platform::Component::WeakOf(tray->Scroll());
    GameRandom random = GameRandom::ForGame();
    // Uses the smaller number, so neither a cell without a picture nor a picture without a cell
    // becomes a piece: 12 cells and 10 pictures give pieces 0 to 9.
    const int count = std::min<int>(board_.PieceCount(), int(PuzzleImages.size()));
    int position = 0;
    for (int piece : DrawOrder(count, random)) {
        platform::Element* slide = tray->AddImage(PuzzleImages[size_t(piece)], "", true, PieceTemplate);
        platform::Element* image = slide ? slide->Child(0) : nullptr;
        if (image == nullptr) {
            continue;
        }
        OpacityFader::GroupOf(*image);
        auto* record = image->AddComponent<GameVelmorinPuzzlePiece>();
        // index names the cell where the piece belongs, sliderIndex its place in the tray. For a
        // draw order of 2, 0, 1 the first slide gets index 2 and sliderIndex 0.
        record->index = piece;
        record->sliderIndex = position++;
    }
    tray->ReloadUI(false, {});
    // The pieces keep the proportion of their pictures inside the tray's slides.
    for (platform::Element* slide : tray->Slides()) {
        platform::Element* image = slide->Child(0);
        auto* picture = image ? image->GetComponent<platform::Image>() : nullptr;
        if (picture == nullptr || !picture->GetPicture()) {
            continue;
        }
        float room = std::min(tray->SliderWidth(), tray->SliderHeight()) - TrayPadding;
        float w = float(picture->GetPicture()->Width());
        float h = float(picture->GetPicture()->Height());
        // The longer side fills the room and the other follows in proportion. With a room of 100,
        // a 400 by 200 picture becomes 100 by 50, and a 200 by 400 one becomes 50 by 100.
        image->SetSize(w >= h ? platform::Vec2{room, room * h / w} : platform::Vec2{room * w / h, room});
    }
    tray->RefreshAnchors();
    tray->FixMultiSlide(0, 0, -1);
}

// Makes one copy that serves every drag; StartDrag gives it a picture and size, and EndDrag hides
// it again.
void GameVelmorinPuzzle::MakeDragCopy() {
    platform::Element* parent = canvas.Get();
    if (parent == nullptr) {
        return;
    }
    platform::Element* copy = platform::Templates::Instantiate(CellTemplate, *parent);
    copy->SetAnchors({0, 0}, {0, 0});
    copy->SetPivot({0, 1});
    copy->AddComponent<GameVelmorinPuzzlePiece>();
    platform::OpacityGroup& group = OpacityFader::GroupOf(*copy);
    Hide(group);
    if (auto* image = copy->GetComponent<platform::Image>()) {
        image->SetPicture(blank);
        // The copy lies under the pointer during a drag and comes from the same template as the
        // cells, so it must stay out of the hit tests that look for a piece or a cell.
        image->SetRaycastTarget(false);
    }
    shadowObject = copy->Weak();
    shadowObjectCanvas = platform::Component::WeakOf(&group);
}

void GameVelmorinPuzzle::Update() {
    platform::Canvas* c = GetElement().GetCanvas();
    if (c == nullptr || !shadowObjectCanvas) {
        return;
    }
    const platform::Input& input = c->GetInput();
    // Handled before the release, so a press and release that fall in the same frame still pass
    // through both StartDrag and Drop.
    if (input.PointerPressed()) {
        StartDrag();
    }
    if (input.PointerReleased() && Dragging()) {
        Drop();
    } else if (Dragging() && !input.PointerHeld() && !input.PointerPressed()) {
        // The press ended without a release this frame (the input was reset): the piece goes back.
        EndDrag(true);
    }
}

void GameVelmorinPuzzle::FixedUpdate() {
    platform::Element* copy = shadowObject.Get();
    if (copy == nullptr || !Dragging()) {
        return;
    }
    // Each step closes the same share of the remaining distance, so the copy moves fast at first
    // and then settles. With a share of 0.25, a gap of 100 shrinks to 75 and then to 56.25.
    copy->SetWorldPosition(Lerp(copy->WorldPosition(), Pointer() - shadowDiff,
                                float(platform::FrameLoop::FixedDeltaTime) * FollowRate));
}

void GameVelmorinPuzzle::StartDrag() {
    platform::Canvas* c = GetElement().GetCanvas();
    platform::Element* top = c ? c->HitTestTop(Pointer()) : nullptr;
    // Nothing can be picked up while a slide is being removed, because the sliderIndex values are
    // only renumbered once that is done.
    if (top == nullptr || top->Name() != "Image" || Dragging() || removing_) {
        return;
    }
    auto* piece = top->GetComponent<GameVelmorinPuzzlePiece>();
    platform::Element* copy = shadowObject.Get();
    if (piece == nullptr || copy == nullptr) {
        return;
    }
    try {
        OpacityFader::GroupOf(*copy).SetAlpha(1);
        if (platform::ScrollRect* scroll = scrollRect.Get()) {
            scroll->StopMovement();
        }
        if (Slider2* tray = Slider.Get()) {
            // Holds the tray still, so that moving the piece does not scroll the slides as well;
            // EndDrag allows it again.
            tray->SetDraggableTo(false);
        }
        activePuzzleIndex = piece->index;
        activeSliderIndex = piece->sliderIndex;
        platform::Element* cell = activePuzzleIndex < int(TargetPuzzles.size())
                                      ? TargetPuzzles[size_t(activePuzzleIndex)].Get()
                                      : nullptr;
        // The copy takes the size of the cell on the board, not the smaller or larger one the
        // piece has in the tray.
        platform::Vec2 size = cell ? cell->WorldRect().Size() : cellSize_;
        copy->SetSize(size);
        copy->SetAsLastSibling();
        if (auto* image = copy->GetComponent<platform::Image>()) {
            if (auto* picture = top->GetComponent<platform::Image>()) {
                image->SetPicture(picture->GetPicture());
            }
        }
        // The finger holds the copy by its middle (its pivot is the top-left corner).
        shadowDiff = {size.X / 2, -size.Y / 2};
        // Placed at once, so FixedUpdate does not have to bring it over from its resting place.
        // For a size of 100 by 80 and a pointer at (300, 200), the corner goes to (250, 240) and
        // the middle lies under the finger.
        copy->SetWorldPosition(Pointer() - shadowDiff);
        // The piece is only made invisible and keeps its slide, so a failed drop can show it again
        // where it was.
        OpacityFader::GroupOf(*top).SetAlpha(0);
        lastImageButton = top->Weak();
    } catch (const std::exception&) {
        // A piece that cannot be picked up stays where it is; the drop puts things right.
    }
}

void GameVelmorinPuzzle::Drop() {
    platform::Canvas* c = GetElement().GetCanvas();
    platform::Element* cell = nullptr;
    if (c != nullptr) {
        for (platform::Element* hit : c->HitTest(Pointer())) {
            // Cells are recognised by the template name at the start of their own; the first match
            // in the hit list is taken.
            if (std::string_view(hit->Name()).starts_with(CellTemplate)) {
                cell = hit;
                break;
            }
        }
    }
    auto* record = cell ? cell->GetComponent<GameVelmorinPuzzlePiece>() : nullptr;
    // The cell must be a direct child of the board, stand at the piece's index and not be filled
    // yet. Anything else sends the piece back to the tray.
    const bool right = record != nullptr && cell->SiblingIndex() == activePuzzleIndex && !record->locked &&
                       cell->Parent() == Target.Get();
    if (right) {
        if (auto* image = cell->GetComponent<platform::Image>()) {
            auto* copyImage = shadowObject ? shadowObject->GetComponent<platform::Image>() : nullptr;
            // Has to happen before EndDrag, which puts the blank picture back on the copy.
            image->SetPicture(copyImage ? copyImage->GetPicture() : PuzzleImages[size_t(activePuzzleIndex)]);
            image->SetColor(platform::Color::White());
        }
        record->locked = true;
        if (platform::Element* outline = cell->FindChild("Outline")) {
            outline->SetActive(false);
        }
    }
    // A placed piece stays invisible in the tray, since its slide is about to be removed; any
    // other piece is shown again.
    EndDrag(!right);
    if (right) {
        PiecePlaced();
    }
}

void GameVelmorinPuzzle::CancelDrag() {
    if (Dragging()) {
        EndDrag(true);
    }
}

// The shared end of every drag, whether dropped, cancelled or cut short. Hiding the copy also
// makes Dragging() false, so a second call through CancelDrag does nothing.
void GameVelmorinPuzzle::EndDrag(bool returnPiece) {
    if (platform::OpacityGroup* group = shadowObjectCanvas.Get()) {
        Hide(*group);
    }
    if (platform::ScrollRect* scroll = scrollRect.Get()) {
        scroll->StopMovement();
    }
    if (Slider2* tray = Slider.Get()) {
        tray->SetDraggableTo(true);
        tray->FixPosition();
    }
    if (returnPiece) {
        if (platform::Element* piece = lastImageButton.Get()) {
            OpacityFader::GroupOf(*piece).SetAlpha(1);
        }
    }
    if (platform::Element* copy = shadowObject.Get()) {
        if (auto* image = copy->GetComponent<platform::Image>()) {
            image->SetPicture(blank);
        }
        copy->SetLocalPosition({0, 0});
    }
}

void GameVelmorinPuzzle::PiecePlaced() {
    Slider2* tray = Slider.Get();
    // Checked before removing_ is set, so this early return does not leave dragging blocked.
    if (tray == nullptr || activeSliderIndex < 0 || activeSliderIndex >= int(tray->Slides().size())) {
        platform::Log::Error("GameVelmorinPuzzle: the placed piece has no place in the tray (" +
                             std::to_string(activeSliderIndex) + ")");
        return;
    }
    // Blocks StartDrag until the callback below has run.
    removing_ = true;
    auto self = platform::Component::WeakOf(this);
    tray->StartSequence(tray->RemoveFromIndex(activeSliderIndex, [self] {
        GameVelmorinPuzzle* puzzle = self.Get();
        Slider2* tray = puzzle ? puzzle->Slider.Get() : nullptr;
        if (tray == nullptr) {
            return;
        }
        puzzle->removing_ = false;
        std::vector<platform::Element*> slides = tray->Slides();
        // An empty tray is what counts as finished, so with fewer pictures than cells the game
        // ends although some cells stay blank.
        if (slides.empty()) {
            if (puzzle->SceneController != nullptr) {
                puzzle->SceneController->StartSequence(puzzle->SceneController->PuzzleFinished());
            }
            return;
        }
        for (size_t i = 0; i < slides.size(); ++i) {
            platform::Element* image = slides[i]->Child(0);
            if (auto* record = image ? image->GetComponent<GameVelmorinPuzzlePiece>() : nullptr) {
                // The slides behind the removed one have moved up. After slide 2 of 0 to 4 goes,
                // the former 3 and 4 become 2 and 3, and the next removal depends on these
                // numbers.
                record->sliderIndex = int(i);
            }
        }
    }));
}

} // namespace guide
