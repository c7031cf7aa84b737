#pragma once

// Internal to platform/gfx: paints draw lists with an SDL_Renderer. Both renderer backends use
// it, so the window and the headless output draw the same way.

#include "platform/gfx/DrawList.h"
#include "platform/gfx/SdlSupport.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

class SdlPainter {
public:
    explicit SdlPainter(SDL_Renderer* renderer);
    ~SdlPainter();
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    void BeginFrame(Color clear, int pixelWidth, int pixelHeight);
    void Draw(const DrawList& list);
    // Ends the frame's clipping and drops textures of pictures that are gone or long unused.
    void EndFrame();
    MutablePicturePtr ReadPixels(int pixelWidth, int pixelHeight);

    size_t TextureCount() const { return textures_.size(); }
    size_t UploadCount() const { return uploads_; }

private:
    struct CachedTexture {
        std::weak_ptr<const Picture> Owner;
        uint64_t Version = 0;
        int Width = 0, Height = 0;
        sdl::TexturePtr Texture;
        uint64_t LastUsed = 0;
    };

    SDL_Texture* TextureFor(const PicturePtr& picture);
    SDL_Texture* CircleTexture(int radius);

    void Paint(const DrawRectCommand& command);
    void Paint(const DrawPictureCommand& command);
    void Paint(const DrawTextCommand& command);
    void Paint(const PushClipCommand& command);
    void Paint(const PopClipCommand& command);

    void PaintRadial(SDL_Texture* texture, const DrawPictureCommand& command, const PixelRect& source);
    void PaintSliced(SDL_Texture* texture, const DrawPictureCommand& command, const PixelRect& source);
    void Blit(SDL_Texture* texture, const PixelRect& source, const PixelRect& dest);
    void ApplyClip();
    bool ClippedAway() const;

    SDL_Renderer* renderer_;
    int maxTextureSide_ = 0;
    std::unordered_map<uint64_t, CachedTexture> textures_;
    std::map<int, sdl::TexturePtr> circles_;
    std::vector<SDL_Rect> clips_; // the output rectangle at the bottom, then pushed clips
    uint64_t frame_ = 0;
    size_t uploads_ = 0;
};

} // namespace platform
