#pragma once

#include "app/settings/AppSettingsBase.h"

#include <filesystem>
#include <string>

namespace guide {

// An edition described by data rather than code: a JSON file named by the settings file (see
// docs/settings.md, "Editions in files"). For an application identifier the code does not know it
// describes the whole edition; for a built-in edition it adds projects and project types. Every
// project logs in to the content server with an account of its own (its ApiUser) and the edition's
// password from the settings.
class EditionFile {
public:
    enum class Use {
        WholeEdition, // the file's settings, projects and types make the edition
        Additions,    // only its projects and types are read, after the built-in ones
    };

    // Applies the file to the edition. A file that cannot be read, or that holds no JSON object,
    // fails with platform::Failure naming it and changes nothing. A value of the wrong kind is
    // logged with its key (never its value); a project or type that has one is left out, and so is
    // one whose Id is taken.
    static void Apply(const std::filesystem::path& file, const std::string& appId, Use use,
                      AppSettingsBase& edition);
    static void ApplyText(const std::string& text, const std::string& origin, const std::string& appId,
                          Use use, AppSettingsBase& edition);
};

} // namespace guide
