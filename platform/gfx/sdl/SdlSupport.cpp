/*
 * Lends pixel buffers and byte vectors to SDL without copying them, so the memory must outlive the
 * surfaces and writers made here. Failures to make a surface or writer, or to scale, are thrown as
 * Failure, while the writer's callbacks report in SDL's own way.
 */
#include "platform/gfx/sdl/SdlSupport.h"

#include "platform/core/Failure.h"

#include <SDL_image.h>

#include <cstring>
#include <mutex>
#include <string>

namespace platform::sdl {

namespace {

// SDL frees its thread-local data only for threads it made itself; decoder threads are ours.
struct ThreadCleanup {
    ~ThreadCleanup() { SDL_TLSCleanup(); }
};

} // namespace

void EnsureImageLibrary() {
    // IMG_Init keeps unsynchronised counters; doing it once up front keeps later loads, which
    // then only read them, safe on several threads.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    // Built once per calling thread and destroyed as that thread ends, so every thread that
    // decodes has to come through here itself.
    thread_local ThreadCleanup cleanup;
    (void)cleanup;
}

SurfacePtr ViewAsSurface(const Picture& picture) {
    // SDL wants a writable pointer, so the const is cast away; the surface must only be read from.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.Pixels().data()),
                                                          picture.Width(), picture.Height(), 32,
                                                          picture.Width() * 4, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        throw Failure(std::string("Cannot wrap a picture in an SDL surface: ") + SDL_GetError());
    }
    return surface;
}

namespace {

SurfacePtr WrapArgb(uint32_t* texels, int width, int height) {
    return SurfacePtr(
        SDL_CreateRGBSurfaceWithFormatFrom(texels, width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888));
}

} // namespace

void Stretch(const uint32_t* texels, int width, int height, const SDL_Rect& source,
             std::vector<uint32_t>& out, int outWidth, int outHeight) {
    // Resized before wrapping, because resizing may move the memory the surface points to.
    out.resize(size_t(outWidth) * size_t(outHeight));
    auto from = WrapArgb(const_cast<uint32_t*>(texels), width, height);
    auto to = WrapArgb(out.data(), outWidth, outHeight);
    if (!from || !to || SDL_SoftStretchLinear(from.get(), &source, to.get(), nullptr) != 0) {
        throw Failure(std::string("Cannot scale a picture: ") + SDL_GetError());
    }
}

namespace {

std::vector<uint8_t>* Target(SDL_RWops* rw) {
    return static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
}

Sint64 SizeOf(SDL_RWops* rw) {
    return Sint64(Target(rw)->size());
}

Sint64 Seek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only telling the position is needed by the encoders; the data is appended in order.
    auto size = Sint64(Target(rw)->size());
    // The position is always the end of the data, so the current position and the end are the
    // same. After 100 bytes, seeking to 100 succeeds and seeking to 0 fails.
    Sint64 position = whence == RW_SEEK_SET ? offset : whence == RW_SEEK_END ? size + offset : size + offset;
    if (position != size) {
        return SDL_SetError("seeking is not supported while writing to memory");
    }
    return position;
}

size_t Read(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

size_t Write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = Target(rw);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    // SDL counts objects here, not bytes, so returning count reports a complete write.
    return count;
}

int Close(SDL_RWops* rw) {
    // Frees the writer alone; the vector stays with the caller.
    SDL_FreeRW(rw);
    return 0;
}

} // namespace

SDL_RWops* VectorWriter(std::vector<uint8_t>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        throw Failure(std::string("Cannot make an SDL writer: ") + SDL_GetError());
    }
    rw->size = SizeOf;
    rw->seek = Seek;
    rw->read = Read;
    rw->write = Write;
    rw->close = Close;
    rw->type = SDL_RWOPS_UNKNOWN;
    // Only the address is kept, so the vector must stay in place until the writer is closed.
    rw->hidden.unknown.data1 = &out;
    return rw;
}

} // namespace platform::sdl
