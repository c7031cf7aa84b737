/*
 * Runs the desktop window loop, from opening the window to the exit code. A pass drains the SDL
 * events, tells the web views of a moved window, runs one frame with the measured time and sleeps
 * off the rest of the frame's budget. The window, canvas, input adapter and scenes are locals
 * built in that order, each on the one it needs, so they are torn down in reverse. A standard
 * exception from any of this is logged and becomes exit code 1.
 */
#include "platform/desktop/DesktopApp.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/desktop/SdlAppEvents.h"
#include "platform/desktop/SdlInputAdapter.h"
#include "platform/gfx/WindowRenderer.h"
#include "platform/media/Media.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

// Tells the web views where the guide's window is, when that has changed.
void UpdateHostWindow(const WindowRenderer& window, HostWindow& last) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window.WindowId());
    if (!sdlWindow || !Media::HasCurrent()) {
        return;
    }
    HostWindow host;
    SDL_GetWindowPosition(sdlWindow, &host.ScreenX, &host.ScreenY);
    SDL_SysWMinfo info;
    // SDL reads this version to learn which layout of the structure the caller uses, so it must be
    // filled in before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) && info.subsystem == SDL_SYSWM_X11) {
        host.NativeId = std::to_string(info.info.x11.window);
    }
    // The caller keeps the last value between frames, so the web views hear of a change once and
    // not on every frame.
    if (host.ScreenX != last.ScreenX || host.ScreenY != last.ScreenY || host.NativeId != last.NativeId) {
        last = host;
        Media::Current().WebViews().SetHostWindow(host);
    }
}

} // namespace

bool DisplayAvailable() {
    auto set = [](const char* name) {
        // A variable that is set but empty counts as no display.
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int RunDesktop(const DesktopRun& run) {
    try {
        WindowRenderer::Options windowOptions;
        windowOptions.Title = run.Title;
        windowOptions.Width = run.WindowWidth;
        windowOptions.Height = run.WindowHeight;
        WindowRenderer window(windowOptions);

        Canvas::Options canvasOptions;
        canvasOptions.ClearColor = run.ClearColor;
        Canvas canvas(canvasOptions);
        canvas.SetRenderer(&window, PresentMode::EveryFrame);
        SdlInputAdapter input(canvas);
        input.SetPixelRatio(window.WindowToPixelScale());
        SceneManager scenes(canvas);
        if (!run.Scene.empty()) {
            scenes.LoadScene(run.Scene);
        }

        auto& platform = Platform::Current();
        using clock = std::chrono::steady_clock;
        auto last = clock::now();
        const auto frameBudget = std::chrono::microseconds(16667);
        SdlAppEvents lifecycle;
        // Start values unlike an ordinary window position, so the first pass with media present
        // sends the real one.
        HostWindow host{-1, -1, ""};
        while (!platform.QuitRequested()) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (event.type == SDL_QUIT) {
                    // The loop tests the request only at the top, so the rest of this pass, one
                    // frame included, still runs.
                    platform.RequestQuit();
                } else if (auto notification = lifecycle.From(event)) {
                    platform.Events().Raise(*notification);
                } else if (event.type == SDL_WINDOWEVENT &&
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
                           event.window.windowID == window.WindowId()) {
                    window.KeepAspect();
                    input.SetPixelRatio(window.WindowToPixelScale());
                }
                // No branch above skips this call: a lost focus both raises its notification and
                // reaches the adapter, which cancels the pointers.
                input.Handle(event);
            }
            UpdateHostWindow(window, host);
            auto now = clock::now();
            double delta = std::chrono::duration<double>(now - last).count();
            last = now;
            // A long stall (a debugger, a suspended laptop) must not replay minutes of fixed steps.
            platform.Loop().RunFrame(delta > 0.25 ? 0.25 : delta);
            // The budget is one frame at 60 a second. With 5 ms spent, the sleep is about 11.7 ms;
            // a frame over budget is followed by the next without a sleep.
            auto spent = clock::now() - now;
            if (spent < frameBudget) {
                std::this_thread::sleep_for(frameBudget - spent);
            }
        }
        // Closing the window, the back key on the first screen and a failed start all end here:
        // the scene hears the quit while it still exists.
        platform.Events().Raise(AppEvent::Quit);
        return 0;
    } catch (const std::exception& e) {
        Log::Error(FailureText("Desktop run failed: ", e));
        return 1;
    }
}

} // namespace platform
