#pragma once

namespace platform {

// How the media services keep time.
enum class MediaTiming {
    // The system's audio device; positions come from the decoder, and results of worker threads
    // are taken in the first frame they are ready. The desktop program.
    RealTime,
    // SDL's silent dummy audio device; positions and ends follow the platform's real clock (the
    // simulated one in headless runs and tests), and frames wait for worker results that are due,
    // so a run repeats exactly.
    Simulated,
};

} // namespace platform
