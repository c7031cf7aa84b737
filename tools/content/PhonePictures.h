#pragma once

namespace guide {

// The sizes a phone shows pictures at, which the build makes from the editor's originals and
// the validator holds archives to: the longer side of a full picture, of a map (maps are zoomed,
// so they keep more), and the square of a list thumbnail.
inline constexpr int PhonePictureSide = 1600;
inline constexpr int PhoneMapSide = 2048;
inline constexpr int ListThumbnailSide = 256;

} // namespace guide
