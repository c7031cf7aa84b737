/*
 * Records one frame's drawing as a list of commands. Each call appends one entry in painting order
 * and checks nothing, so empty rectangles and unmatched pops are stored as well.
 */
#include "platform/gfx/DrawList.h"

namespace platform {

void DrawList::AddRect(const PixelRect& rect, Color fill, float cornerRadius) {
    commands_.emplace_back(DrawRectCommand{rect, fill, cornerRadius});
}

void DrawList::AddPicture(DrawPictureCommand command) {
    commands_.emplace_back(std::move(command));
}

void DrawList::AddPicture(PicturePtr picture, const PixelRect& dest, Color tint) {
    // The fields not set here keep their defaults: an empty source for the whole picture, full
    // fill and no slicing.
    DrawPictureCommand command;
    command.Picture = std::move(picture);
    command.Dest = dest;
    command.Tint = tint;
    commands_.emplace_back(std::move(command));
}

void DrawList::AddText(DrawTextCommand command) {
    commands_.emplace_back(std::move(command));
}

void DrawList::PushClip(const PixelRect& rect) {
    commands_.emplace_back(PushClipCommand{rect});
}

void DrawList::PopClip() {
    commands_.emplace_back(PopClipCommand{});
}

} // namespace platform
