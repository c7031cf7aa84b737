/*
 * Compares contrast ratios with the background's alpha forced to 1; a tie gives Ink.
 */
#include "app/widgets/ThemeColors.h"

namespace guide {

platform::Color TextColorOn(const platform::Color& background) {
    platform::Color opaque = background.WithAlpha(1);
    return platform::ContrastRatio(Ink, opaque) >= platform::ContrastRatio(Paper, opaque) ? Ink : Paper;
}

} // namespace guide
