#include "platform/scene/ScriptRunner.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/scene/HeadlessApp.h"
#include "platform/scene/JsonText.h"
#include "platform/scene/TemplateError.h"

#include <cmath>

namespace platform {

namespace {
// Bounds that keep a mistyped script from running for hours.
constexpr double MaxWaitSeconds = 3600;
constexpr std::int64_t MaxFrames = 216000;

[[noreturn]] void Fail(const std::string& where, const std::string& problem) {
    throw Failure(where + ": " + problem);
}

Vec2 ReadPoint(const nlohmann::json& value, const std::string& where, const char* what) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
        Fail(where, std::string(what) + " must be [x, y] in canvas units");
    }
    double x = value[0].get<double>(), y = value[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7) {
        Fail(where, std::string(what) + " must be [x, y] in canvas units");
    }
    return {float(x), float(y)};
}

std::string ReadText(const nlohmann::json& value, const std::string& where, const char* what) {
    if (!value.is_string() || value.get<std::string>().empty()) {
        Fail(where, std::string(what) + " must be a non-empty string");
    }
    return value.get<std::string>();
}
} // namespace

void ScriptRunner::RunFile(const std::filesystem::path& script) {
    nlohmann::json steps;
    try {
        steps = ReadJsonFile(script, script.string());
    } catch (const TemplateError& e) {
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
        std::string where = label + ": step " + std::to_string(i + 1);
        const nlohmann::json& step = steps[i];
        if (!step.is_object() || step.size() != 1) {
            Fail(where, "a step is an object with exactly one action, e.g. {\"wait\": 0.5}");
        }
        RunStep(step, where + " (" + step.begin().key() + ")");
    }
}

void ScriptRunner::RunStep(const nlohmann::json& step, const std::string& where) {
    const std::string& action = step.begin().key();
    const nlohmann::json& value = step.begin().value();
    try {
        if (action == "wait") {
            if (!value.is_number() || !(value.get<double>() >= 0) || value.get<double>() > MaxWaitSeconds) {
                Fail(where, "seconds must be a number from 0 to 3600");
            }
            app_.RunSeconds(value.get<double>());
        } else if (action == "frames") {
            if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
                value.get<std::int64_t>() > MaxFrames) {
                Fail(where, "frames must be a whole number from 0 to 216000");
            }
            app_.RunFrames(static_cast<int>(value.get<std::int64_t>()));
        } else if (action == "scene") {
            app_.LoadScene(ReadText(value, where, "the scene"));
        } else if (action == "tap") {
            app_.Tap(ReadText(value, where, "the element path"));
        } else if (action == "tap_at") {
            app_.TapAt(ReadPoint(value, where, "the point"));
        } else if (action == "drag") {
            if (!value.is_array() || value.size() != 3 || !value[2].is_number() ||
                !(value[2].get<double>() >= 0) || value[2].get<double>() > MaxWaitSeconds) {
                Fail(where, "a drag is [[x0, y0], [x1, y1], seconds]");
            }
            app_.Drag(ReadPoint(value[0], where, "the start"), ReadPoint(value[1], where, "the end"),
                      value[2].get<double>());
        } else if (action == "back") {
            if (!value.is_boolean()) {
                Fail(where, "write {\"back\": true}");
            }
            if (value.get<bool>()) {
                app_.Back();
            }
        } else if (action == "screenshot") {
            app_.Screenshot(ReadText(value, where, "the PNG path"));
        } else if (action == "dump") {
            app_.WriteDump(ReadText(value, where, "the JSON path"));
        } else {
            Fail(where, "unknown step \"" + action +
                            "\" (known: wait, frames, scene, tap, tap_at, drag, back, screenshot, dump)");
        }
    } catch (const std::exception& e) {
        std::string message = e.what();
        // Failures from the app get the step's place; the step's own ones already carry it.
        if (message.rfind(where, 0) == 0) {
            throw;
        }
        Fail(where, message);
    }
}

} // namespace platform
