/*
 * Turns JSON script steps into calls on a HeadlessApp. A file or text is parsed into an array and
 * handed to the array form of Run, while RunLines parses one step from each input line; both get
 * the action name from ActionOf and let RunStep check the value and drive the app. A failing step
 * throws out of Run and so ends the script, but RunLines turns the failure into an answer and
 * reads on. After a step both ask the app whether it wants to quit, and stop if so.
 */
#include "platform/scene/ScriptRunner.h"

#include "platform/core/AppEvents.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/scene/HeadlessApp.h"
#include "platform/scene/JsonText.h"
#include "platform/scene/TemplateError.h"

#include <cmath>
#include <iostream>

namespace platform {

namespace {
// Bounds that keep a mistyped script from running for hours.
constexpr double MaxWaitSeconds = 3600;
// Well inside the range of int, so the cast in RunStep cannot lose anything once this bound is
// checked.
constexpr std::int64_t MaxFrames = 216000;

// Being noreturn lets callers use a value after a failed check without an else, and lets ActionOf
// end without a return.
[[noreturn]] void Fail(const std::string& where, const std::string& problem) {
    throw Failure(where + ": " + problem);
}

Vec2 ReadPoint(const nlohmann::json& value, const std::string& where, const char* what) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        Fail(where, std::string(what) + " must be [x, y] in canvas units");
    }
    // Read as double and bounded before narrowing, so the float conversion below stays finite:
    // [180, 320] passes, [2e7, 0] is refused.
    double x = value[0].get<double>(), y = value[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7) {
        Fail(where, std::string(what) + " must be [x, y] in canvas units");
    }
    return {float(x), float(y)};
}

double ReadSeconds(const nlohmann::json& value, const std::string& where, const char* what) {
    // The negated comparison also refuses NaN, for which >= 0 is false; a plain < 0 test would let
    // it through.
    if (!value.is_number() || !(value.get<double>() >= 0) || value.get<double>() > MaxWaitSeconds) {
        Fail(where, std::string(what) + " must be a number from 0 to 3600");
    }
    return value.get<double>();
}

std::string ReadText(const nlohmann::json& value, const std::string& where, const char* what) {
    if (!value.is_string() || value.get<std::string>().empty()) {
        Fail(where, std::string(what) + " must be a non-empty string");
    }
    return value.get<std::string>();
}
// Seconds wait_for_text waits when the step names no timeout.
constexpr double DefaultTextTimeout = 5;
} // namespace

ScriptRunner::ScriptRunner(HeadlessApp& app) : ScriptRunner(app, std::cout) {}

// Both references are kept, so the app and the stream must outlive the runner.
ScriptRunner::ScriptRunner(HeadlessApp& app, std::ostream& output) : app_(app), output_(output) {}

void ScriptRunner::RunFile(const std::filesystem::path& script) {
    nlohmann::json steps;
    try {
        steps = ReadJsonFile(script, script.string());
    } catch (const TemplateError& e) {
        // Rethrown as a plain Failure, because a TemplateError stands for a fault in a template or
        // scene file and this is a script.
        throw Failure(FailureText("script ", e));
    }
    Run(steps, script.string());
}

void ScriptRunner::Run(std::string_view scriptText, const std::string& label) {
    nlohmann::json steps;
    try {
        steps = ParseJsonText(scriptText, label);
    } catch (const TemplateError& e) {
        throw Failure(FailureText("script ", e));
    }
    Run(steps, label);
}

void ScriptRunner::Run(const nlohmann::json& steps, const std::string& label) {
    if (!steps.is_array()) {
        throw Failure(label + ": a script is a JSON array of steps");
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        // Steps are counted from 1 in messages, so index 0 is reported as "step 1".
        std::string where = label + ": step " + std::to_string(i + 1);
        const nlohmann::json& step = steps[i];
        // RunStep works out the action again, but it is needed here first: it goes into the place
        // text and picks the value tested after the step.
        std::string action = ActionOf(step, where);
        nlohmann::json tree = RunStep(step, where + " (" + action + ")");
        // A dump to a file stays in the file; {"dump": true} has nowhere else to go.
        if (!tree.is_null() && step.at(action).is_boolean()) {
            output_ << tree.dump(2) << std::endl;
        }
        // Asked after the last step too, so a quit raised there still ends the application. The
        // log line appears only when steps are left over: a quit in step 3 of 5 is logged, one in
        // step 5 of 5 is not.
        if (app_.EndIfQuitRequested()) {
            if (i + 1 < steps.size()) {
                Log::Info(where + ": the application quit; the script ends here");
            }
            return;
        }
    }
}

void ScriptRunner::RunLines(std::istream& input, const std::string& label) {
    std::string line;
    size_t number = 0;
    while (std::getline(input, line)) {
        // Counted before the blank test, so reported numbers match the lines of the input.
        ++number;
        // The \r makes an empty line with a Windows line ending count as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        std::string where = label + ": line " + std::to_string(number);
        nlohmann::json answer;
        try {
            nlohmann::json step;
            try {
                step = ParseJsonText(line, where);
            } catch (const TemplateError& e) {
                throw Failure(e.what());
            }
            nlohmann::json tree = RunStep(step, where + " (" + ActionOf(step, where) + ")");
            answer = tree.is_null() ? nlohmann::json{{"ok", true}} : std::move(tree);
        } catch (const std::exception& e) {
            // Parse errors, shape errors and app failures all end up here, so one bad line costs
            // one answer and not the session.
            answer = {{"ok", false}, {"error", e.what()}};
        }
        // Asked even when the step failed, since a failing step may still have run frames in which
        // the app asked to quit.
        bool quit = app_.EndIfQuitRequested();
        // A failed step can therefore answer with both "ok": false and "quit": true. A dump tree
        // without an "ok" key is sent unmarked, and the session ends all the same.
        if (quit && answer.contains("ok")) {
            answer["quit"] = true;
        }
        // Dumped without indentation to keep the answer on one line, and flushed so that a program
        // waiting for it can send its next step.
        output_ << answer.dump() << std::endl;
        if (quit) {
            return;
        }
    }
}

std::string ScriptRunner::ActionOf(const nlohmann::json& step, const std::string& where) const {
    const char* shape = "a step is an object with exactly one action, e.g. {\"wait\": 0.5}";
    if (!step.is_object()) {
        Fail(where, shape);
    }
    // "timeout" goes with wait_for_text; every other key is an action.
    bool timeout = step.contains("timeout");
    // {"wait_for_text": "Ok", "timeout": 5} has the 2 keys expected; {"timeout": 5} has 1 where 2
    // are needed, and {"tap": "A", "back": true} has 2 where 1 is allowed.
    if (step.size() != (timeout ? 2u : 1u)) {
        Fail(where, shape);
    }
    for (auto it = step.begin(); it != step.end(); ++it) {
        if (it.key() != "timeout") {
            if (timeout && it.key() != "wait_for_text") {
                Fail(where, "\"timeout\" goes only with wait_for_text");
            }
            return it.key();
        }
    }
    // The size check guarantees a key other than "timeout", so the loop has already returned or
    // failed; this call only closes the function.
    Fail(where, shape);
}

// The place text must already include the action, because the handler at the end compares message
// beginnings with it to tell the step's own failures from the app's.
nlohmann::json ScriptRunner::RunStep(const nlohmann::json& step, const std::string& where) {
    const std::string action = ActionOf(step, where);
    const nlohmann::json& value = step.at(action);
    try {
        if (action == "wait") {
            app_.RunSeconds(ReadSeconds(value, where, "seconds"));
        } else if (action == "frames") {
            // The JSON library treats 3.0 as a floating-point number, so only values written as
            // integers pass.
            if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
                value.get<std::int64_t>() > MaxFrames) {
                Fail(where, "frames must be a whole number from 0 to 216000");
            }
            app_.RunFrames(static_cast<int>(value.get<std::int64_t>()));
        } else if (action == "scene") {
            app_.LoadScene(ReadText(value, where, "the scene"));
        } else if (action == "tap") {
            app_.Tap(ReadText(value, where, "the element path"));
        } else if (action == "tap_text") {
            app_.TapText(ReadText(value, where, "the text"));
        } else if (action == "wait_for_text") {
            // The presence test must come first: operator[] on a const JSON object has no defined
            // result for a missing key.
            double timeout = step.contains("timeout") ? ReadSeconds(step["timeout"], where, "the timeout")
                                                      : DefaultTextTimeout;
            app_.WaitForText(ReadText(value, where, "the text"), timeout);
        } else if (action == "app_event") {
            std::string name = ReadText(value, where, "the event");
            auto event = AppEventFromName(name);
            if (!event) {
                Fail(where,
                     "unknown event \"" + name + "\" (known: pause, resume, focus_lost, focus_gained, quit)");
            }
            app_.RaiseAppEvent(*event);
        } else if (action == "tap_at") {
            app_.TapAt(ReadPoint(value, where, "the point"));
        } else if (action == "drag") {
            if (!value.is_array() || value.size() != 3 || !value[2].is_number() ||
                !(value[2].get<double>() >= 0) || value[2].get<double>() > MaxWaitSeconds) {
                Fail(where, "a drag is [[x0, y0], [x1, y1], seconds]");
            }
            app_.Drag(ReadPoint(value[0], where, "the start"), ReadPoint(value[1], where, "the end"),
                      value[2].get<double>());
        } else if (action == "press") {
            app_.Press(ReadPoint(value, where, "the point"));
        } else if (action == "move") {
            if (!value.is_array() || value.size() != 2 || !value[1].is_number() ||
                !(value[1].get<double>() >= 0) || value[1].get<double>() > MaxWaitSeconds) {
                Fail(where, "a move is [[x, y], seconds]");
            }
            app_.MoveTo(ReadPoint(value[0], where, "the point"), value[1].get<double>());
        } else if (action == "release") {
            if (!value.is_boolean() || !value.get<bool>()) {
                Fail(where, "write {\"release\": true}");
            }
            app_.Release();
        } else if (action == "back") {
            if (!value.is_boolean()) {
                Fail(where, "write {\"back\": true}");
            }
            // False is accepted and does nothing, whereas release refuses it.
            if (value.get<bool>()) {
                app_.Back();
            }
        } else if (action == "screenshot") {
            app_.Screenshot(ReadText(value, where, "the PNG path"));
        } else if (action == "dump") {
            // {"dump": false} falls through to ReadText and fails there as not being a string.
            if (value.is_boolean() && value.get<bool>()) {
                return app_.Dump();
            }
            app_.WriteDump(ReadText(value, where, "the JSON path (or true)"));
            // The tree is returned even after writing the file: RunLines answers with it, while
            // Run prints it only for a boolean value.
            return app_.Dump();
        } else {
            Fail(where, "unknown step \"" + action +
                            "\" (known: wait, frames, scene, tap, tap_at, tap_text, wait_for_text, drag, "
                            "press, move, release, back, "
                            "app_event, screenshot, dump)");
        }
        // Becomes a JSON null, which both callers take to mean that there is no tree to show.
        return nullptr;
    } catch (const std::exception& e) {
        std::string message = e.what();
        // Failures from the app get the step's place; the step's own ones already carry it.
        if (message.rfind(where, 0) == 0) {
            // A bare throw passes on the original exception with its type intact.
            throw;
        }
        Fail(where, message);
    }
}

} // namespace platform
