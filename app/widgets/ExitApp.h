#pragma once

namespace guide {

// Quits the application (the startup screen's back key).
class ExitApp {
public:
    // Logs "Bye!" and asks the platform to quit.
    static void Run();
};

} // namespace guide
