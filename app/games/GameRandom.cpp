/*
 * Supplies the random numbers behind the games' layouts: a seed from the environment or the clock
 * feeds one engine, and DrawOrder builds a shuffled sequence from repeated calls to Next.
 */
#include "app/games/GameRandom.h"

#include "platform/core/Log.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace guide {

GameRandom GameRandom::ForGame() {
    if (auto seed = SeedFromEnvironment()) {
        return GameRandom(*seed);
    }
    auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    // Folds the upper half of the ticks onto the lower, so both halves reach the 32-bit seed.
    return GameRandom(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

std::optional<std::uint32_t> GameRandom::SeedFromEnvironment() {
    const char* text = std::getenv("GUIDE_SEED");
    if (!text || !*text) {
        return std::nullopt;
    }
    std::string_view value(text);
    std::uint32_t seed = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
    // The end check rejects "12x", where parsing stops early; 4294967296 fails as out of range.
    if (error != std::errc() || end != value.data() + value.size()) {
        platform::Log::Warning("GameRandom: GUIDE_SEED is not a whole number from 0 to 4294967295 (\"" +
                               std::string(value) + "\"), the games draw from the clock");
        return std::nullopt;
    }
    return seed;
}

int GameRandom::Next(int bound) {
    // The distribution needs its lower limit not above its upper one, which a bound of 0 would
    // break.
    if (bound <= 1) {
        return 0;
    }
    return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
}

std::vector<int> DrawOrder(int count, GameRandom& random) {
    std::vector<int> order;
    std::vector<bool> drawn(count > 0 ? size_t(count) : 0, false);
    // Draws of 2, 2, 0, 1 for a count of 3 give 2, 0, 1.
    while (int(order.size()) < count) {
        int n = random.Next(count);
        if (!drawn[size_t(n)]) {
            drawn[size_t(n)] = true;
            order.push_back(n);
        }
    }
    return order;
}

} // namespace guide
