#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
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
//   {"drag": [[x0, y0], [x1, y1], 0.3]}   press, move over the seconds, release
//   {"back": true}                        the back key
//   {"screenshot": "out/home.png"}        the current frame as PNG
//   {"dump": "out/tree.json"}             the element tree as JSON
// A malformed or unknown step throws platform::Failure naming the script, the step number and
// the step. Output paths are relative to the working directory.
class ScriptRunner {
public:
    explicit ScriptRunner(HeadlessApp& app) : app_(app) {}

    void RunFile(const std::filesystem::path& script);
    void Run(std::string_view scriptText, const std::string& label);
    void Run(const nlohmann::json& steps, const std::string& label);

private:
    void RunStep(const nlohmann::json& step, const std::string& where);

    HeadlessApp& app_;
};

} // namespace platform
