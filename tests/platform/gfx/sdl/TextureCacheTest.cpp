/*
 * Checks the cache that turns pictures into SDL textures or ready-made pixel copies. In the direct
 * mode, chosen by the constructor's second argument, a copy carries its tint and, for Scaled, its
 * size, so the tests follow when copies are made, shared, evicted and released; in the other mode
 * one texture serves different tints through SDL's modulation. NextFrame is the cache's clock:
 * last use, held sizes and release are measured in its calls.
 */
#include "platform/gfx/sdl/TextureCache.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A cache on SDL's software renderer, drawing into the target (the headless case) unless told
// otherwise.
class TextureCacheTest : public ::testing::Test {
protected:
    // Members are built in this order and the renderer draws into the surface, so the surface has
    // to come first; the destructor body then destroys the renderer before the surface is
    // released.
    sdl::SurfacePtr surface{SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)};
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface.get());
    MutablePicturePtr picture = [] {
        auto p = std::make_shared<Picture>(8, 4);
        p->Fill({200, 100, 50, 255});
        return p;
    }();

    ~TextureCacheTest() override { SDL_DestroyRenderer(renderer); }
};

TEST_F(TextureCacheTest, TintsShareACopyPerColourAndEvictTheLeastRecentlyUsed) {
    TextureCache cache(renderer, true);
    cache.NextFrame();
    const auto* red = cache.Unscaled(picture, {1, 0, 0, 1});
    ASSERT_NE(red, nullptr);
    // Texels are ARGB: red is 200 * 1 = 0xc8, with green and blue multiplied by 0.
    EXPECT_EQ(red->Texels[0], 0xffc80000u) << "the colour is baked in";
    EXPECT_TRUE(red->Opaque);
    EXPECT_EQ(cache.Unscaled(picture, {1, 0, 0, 0.3f}), red) << "a fade needs no new copy";
    // A frame for each colour gives each copy its own last use, which makes the eviction order
    // below definite.
    for (float g : {0.2f, 0.4f, 0.6f}) {
        cache.NextFrame();
        EXPECT_NE(cache.Unscaled(picture, {1, g, 0, 1}), nullptr);
    }
    EXPECT_EQ(cache.TextureCount(), 4u);
    cache.NextFrame();
    cache.Unscaled(picture, {1, 0, 0, 1}); // red is used again; g = 0.2 is now the oldest
    cache.Unscaled(picture, {0, 0, 1, 1});
    EXPECT_EQ(cache.TextureCount(), 4u);
    EXPECT_EQ(cache.UploadCount(), 5u);
    cache.Unscaled(picture, {1, 0, 0, 1});
    cache.Unscaled(picture, {1, 0.4f, 0, 1});
    EXPECT_EQ(cache.UploadCount(), 5u) << "red and g = 0.4 were kept";
    // Asked for last, because making it again evicts another copy and would spoil the check above.
    cache.Unscaled(picture, {1, 0.2f, 0, 1});
    EXPECT_EQ(cache.UploadCount(), 6u) << "g = 0.2 was the one evicted";
}

TEST_F(TextureCacheTest, AScaledSizeIsKeptOnlyOnceItHolds) {
    TextureCache cache(renderer, true);
    const paint::IntRect whole{0, 0, 8, 4};
    auto frame = [&](int width) {
        cache.NextFrame();
        return cache.Scaled(picture, Color::White(), whole, width, width / 2) != nullptr;
    };
    EXPECT_TRUE(frame(16)) << "a first size is made at once";
    EXPECT_FALSE(frame(18)) << "a size changing every frame is animated";
    EXPECT_FALSE(frame(20));
    EXPECT_TRUE(frame(20)) << "held for a frame";
    EXPECT_TRUE(frame(16)) << "still kept";
    cache.NextFrame();
    cache.NextFrame();
    EXPECT_TRUE(frame(30)) << "after a pause a new size is made at once";
    const auto* scaled = cache.Scaled(picture, Color::White(), whole, 30, 15);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->Width, 30);
    EXPECT_EQ(scaled->Texels.size(), 30u * 15u);
}

TEST_F(TextureCacheTest, CopiesFollowThePictureAndAreReleasedWhenUnused) {
    TextureCache cache(renderer, true);
    cache.NextFrame();
    ASSERT_NE(cache.Unscaled(picture, Color::White()), nullptr);
    picture->Fill({0, 0, 0, 0});
    picture->MarkChanged();
    const auto* changed = cache.Unscaled(picture, Color::White());
    ASSERT_NE(changed, nullptr);
    EXPECT_FALSE(changed->Opaque) << "made again from the changed pixels";
    // A row's ink is a range from first to second; a fully transparent row has none, so the range
    // is empty.
    EXPECT_GE(changed->RowInk[0].first, changed->RowInk[0].second);
    EXPECT_EQ(cache.TextureCount(), 1u);

    auto other = std::make_shared<Picture>(2, 2);
    cache.Unscaled(other, Color::White());
    for (int i = 0; i < 600; ++i) {
        cache.NextFrame();
    }
    // Used again just before the release, so only the first picture has been idle all this time.
    cache.Unscaled(other, Color::White());
    cache.NextFrame();
    cache.ReleaseUnused();
    EXPECT_EQ(cache.TextureCount(), 1u) << "the picture unused for 601 frames is dropped";
    other.reset();
    cache.ReleaseUnused();
    EXPECT_EQ(cache.TextureCount(), 0u) << "a gone picture's copies are dropped";
    EXPECT_EQ(cache.Unscaled(std::make_shared<Picture>(0, 3), Color::White()), nullptr);
}

TEST_F(TextureCacheTest, RenderersGetModulatedTexturesAndNoTexels) {
    TextureCache cache(renderer, false);
    cache.NextFrame();
    const TextureCache::Prepared texture = cache.TextureFor(picture, {1, 0.5f, 1, 0.5f});
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.Width, 8);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetTextureColorMod(texture.Texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture.Texture, &a);
    // 0.5 * 255 = 127.5, which rounds to 128.
    EXPECT_EQ((Rgba8{r, g, b, a}), (Rgba8{255, 128, 255, 128}));
    SDL_BlendMode blend{};
    SDL_GetTextureBlendMode(texture.Texture, &blend);
    EXPECT_EQ(blend, SDL_BLENDMODE_BLEND) << "translucent through the tint";
    EXPECT_EQ(cache.TextureFor(picture, {0, 1, 0, 1}).Texture, texture.Texture)
        << "one texture for every tint";
    // Tint and blend mode live on the shared texture, so the second TextureFor has replaced what
    // the first one set; a texture has to be drawn before the next tint is asked for.
    SDL_GetTextureBlendMode(texture.Texture, &blend);
    EXPECT_EQ(blend, SDL_BLENDMODE_NONE) << "an opaque picture at full alpha copies";
    EXPECT_TRUE(cache.Unscaled(picture, Color::White())->Texels.empty());
}

} // namespace
} // namespace platform
