/*
 * Passes progress text and fill amount on to two weakly held screen elements, skipping one that is
 * gone.
 */
#include "app/net/ElementProgressDisplay.h"

namespace guide {

void ElementProgressDisplay::SetText(const std::string& text) {
    if (auto* element = progress_.Get()) {
        element->SetText(text);
    }
}

void ElementProgressDisplay::SetFill(float amount) {
    if (auto* element = progressImage_.Get()) {
        element->SetFillAmount(amount);
    }
}

} // namespace guide
