/*
 * Connects the maze's shapes to the player handler through two small components. A checkpoint
 * listens for contacts and reports its index, and the start element listens for a press and sets
 * the game going. Both subscribe in Start, do nothing without a shape on their own element, and
 * reach the handler through a pointer set as a scene property.
 */
#include "app/games/GameVelmorinMazePointTriggerer.h"

#include "app/games/GameVelmorinMazePlayerHandler.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/world2d/Shape2D.h"

namespace guide {

void GameVelmorinMazePointTriggerer::DeclareProperties(
    platform::PropertyList<GameVelmorinMazePointTriggerer>& list) {
    list.Property("index", &GameVelmorinMazePointTriggerer::index);
    list.Property("playerHandler", &GameVelmorinMazePointTriggerer::playerHandler);
}

void GameVelmorinMazePointTriggerer::Start() {
    auto* shape = GetElement().GetComponent<platform::Shape2D>();
    if (shape == nullptr) {
        return;
    }
    auto self = platform::Component::WeakOf(this);
    contact_ = shape->OnContactBegin([self](platform::Shape2D& other) {
        GameVelmorinMazePointTriggerer* checkpoint = self.Get();
        // Other bodies may touch the shape as well; only the element that carries the player
        // handler counts.
        if (checkpoint == nullptr || checkpoint->playerHandler == nullptr ||
            &other.GetElement() != &checkpoint->playerHandler->GetElement()) {
            return;
        }
        checkpoint->playerHandler->PlayerMovementStatusUpdater(checkpoint->index);
        // Comes last, after the marker has been told, because a deactivated checkpoint has no more
        // to report.
        checkpoint->GetElement().SetActive(false);
    });
}

void GameVelmorinMazeStartHelper::DeclareProperties(
    platform::PropertyList<GameVelmorinMazeStartHelper>& list) {
    list.Property("playerHandler", &GameVelmorinMazeStartHelper::playerHandler);
}

void GameVelmorinMazeStartHelper::Start() {
    auto* shape = GetElement().GetComponent<platform::Shape2D>();
    if (shape == nullptr) {
        return;
    }
    auto self = platform::Component::WeakOf(this);
    press_ = shape->OnPress([self] {
        GameVelmorinMazeStartHelper* helper = self.Get();
        if (helper == nullptr || helper->playerHandler == nullptr) {
            return;
        }
        // It takes no second press; it shrinks away with the start animation.
        if (auto* own = helper->GetElement().GetComponent<platform::Shape2D>()) {
            // Switched off before StartGame, whose own state check would also ignore a repeated
            // press.
            own->SetEnabled(false);
        }
        helper->playerHandler->StartGame();
    });
}

} // namespace guide
