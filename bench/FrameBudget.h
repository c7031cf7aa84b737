#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// The frame budget of 60 frames per second, and a benchmark loop that times each frame alone
// (what the loop does between frames is left out) and reports the mean frame as frame_ms and as
// budget_%, its share of the budget.
inline constexpr double FrameBudgetSeconds = 1.0 / 60.0;

template <typename F> double MeasureFrames(benchmark::State& state, F&& frame) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double mean = total / double(state.iterations());
    state.counters["frame_ms"] = mean * 1000;
    state.counters["budget_%"] = mean / FrameBudgetSeconds * 100;
    return mean;
}
