#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace guide {

// The random numbers of the games' orders and placements. Each game draws from the clock, so
// every game is new; the environment variable GUIDE_SEED (a whole number) fixes the seed for
// tests and scripted play.
class GameRandom {
public:
    explicit GameRandom(std::uint32_t seed) : engine_(seed) {}

    // Seeded from GUIDE_SEED when it holds a whole number, else from the clock.
    static GameRandom ForGame();
    // GUIDE_SEED's value; none when unset, or when it is not a whole number (logged).
    static std::optional<std::uint32_t> SeedFromEnvironment();

    // A number in [0, bound); 0 for a bound of 1 or less.
    int Next(int bound);

private:
    std::mt19937 engine_;
};

// Every number of [0, count) once, in the order a generator produces them when numbers already
// drawn are drawn again until a new one comes.
std::vector<int> DrawOrder(int count, GameRandom& random);

} // namespace guide
