#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace platform {

class HeadlessApp;

// Runs a headless script: a JSON array of steps, one action each, in order:
//   {"wait": 0.5}                         seconds of frames
//   {"frames": 3}                         frames
//   {"scene": "02_project_home"}          load a scene and wait until it is active
//   {"tap": "Canvas/UIHeader/Bar/Back"}   tap an element by path from the scene root
//   {"tap_at": [180, 320]}                tap a point, canvas units, origin bottom left
//   {"tap_text": "Let's start!"}          tap the topmost shown, interactable element with the text
//   {"wait_for_text": "Ok", "timeout": 5} frames until the text is shown; fails after the timeout
//   {"drag": [[x0, y0], [x1, y1], 0.3]}   press, move over the seconds, release
//   {"back": true}                        the back key
//   {"app_event": "pause"}                a lifecycle notification (pause, resume, focus_lost,
//                                         focus_gained, quit)
//   {"screenshot": "out/home.png"}        the current frame as PNG
//   {"dump": "out/tree.json"}             the element tree as JSON ({"dump": true}: to the output)
// A malformed or unknown step throws platform::Failure naming the script, the step number and
// the step. Output paths are relative to the working directory. When the application quits (a
// quit step, or the app asking to), the script ends there.
class ScriptRunner {
public:
    // Trees of {"dump": true} go to output.
    explicit ScriptRunner(HeadlessApp& app);
    ScriptRunner(HeadlessApp& app, std::ostream& output);

    void RunFile(const std::filesystem::path& script);
    void Run(std::string_view scriptText, const std::string& label);
    void Run(const nlohmann::json& steps, const std::string& label);

    // Step by step: reads one step per line from input and answers each with one JSON line on the
    // output: {"ok": true}, {"ok": false, "error": "..."}, or for a dump the tree itself. A step that
    // ends the application answers {"ok": true, "quit": true} and ends the session, as does the end
    // of the input. Blank lines are skipped.
    void RunLines(std::istream& input, const std::string& label);

private:
    // The tree for a dump step, null otherwise.
    nlohmann::json RunStep(const nlohmann::json& step, const std::string& where);
    // The step's action and the checks of its shape.
    std::string ActionOf(const nlohmann::json& step, const std::string& where) const;

    HeadlessApp& app_;
    std::ostream& output_;
};

} // namespace platform
