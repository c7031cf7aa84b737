#pragma once

// Internal to platform/gfx: small helpers around SDL objects shared by the decoder, encoder,
// renderers and text code. Not for use outside this folder.

#include "platform/gfx/Picture.h"
#include "platform/gfx/paint/IntRect.h"

#include <SDL.h>

#include <memory>
#include <vector>

namespace platform::sdl {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Initialises SDL2_image's PNG and JPEG support once, from any thread, and arranges for SDL's
// per-thread error text to be freed when the calling thread ends.
void EnsureImageLibrary();

// A surface that views the picture's pixels (no copy); valid while the picture lives unchanged.
SurfacePtr ViewAsSurface(const Picture& picture);

// Scales source (texels of a width × height ARGB8888 image) to the whole of out, outWidth ×
// outHeight: SDL's own linear stretch, the one its software renderer uses for scaled copies.
// Throws platform::Failure when SDL cannot.
void Stretch(const uint32_t* texels, int width, int height, const SDL_Rect& source,
             std::vector<uint32_t>& out, int outWidth, int outHeight);

inline SDL_Rect ToSdl(const paint::IntRect& r) {
    return {r.X, r.Y, r.Width, r.Height};
}

// An SDL_RWops that appends everything written to it to `out`; close it with SDL_RWclose.
SDL_RWops* VectorWriter(std::vector<uint8_t>& out);

} // namespace platform::sdl
