/*
 * Carries out the guide-content commands: build, validate, inspect, find, unpack and install. The
 * outcome comes back as ExitOk or ExitFindings for the program to exit with. Inspect, find, unpack
 * and install catch exceptions and turn them into an error line through Fail, while build and
 * validate report through a Findings list. Inspect and find start alike: they raise the console's
 * log level, open a ContentReader and stop if it has loaded nothing.
 */
#include "tools/content/Commands.h"

#include "app/data/Archive.h"
#include "app/data/Database.h"
#include "app/data/InstalledVersion.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"
#include "platform/storage/SqliteDatabase.h"
#include "tools/content/ContentArchiveBuilder.h"
#include "tools/content/ContentInspector.h"
#include "tools/content/ContentReader.h"
#include "tools/content/ContentValidator.h"
#include "tools/content/SizeText.h"
#include "tools/content/ToolPlatform.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace guide {

namespace fs = std::filesystem;

namespace {

// Returns the exit code, so a command can print its error and end in one return statement.
int Fail(const std::string& message) {
    std::cerr << "error: " << message << '\n';
    return ExitFindings;
}

// The POI tree as GetPOIs builds it, with only the fields the app's search reads (all in the
// content tool's index, so no row is read): the rows come in the same order, one without a code
// is left out as the app leaves it out, and the app's tree builder places them.
POIList SearchTree(ContentDatabase& database, const std::string& lang) {
    if (!database.conn) {
        throw platform::Failure("the content database is not open");
    }
    // The last column tells a NULL code from an empty one; a row with an empty code stays in the
    // list.
    auto statement =
        database.conn->Prepare("SELECT Id, Parent, MapOpenIndex, GroupChilds, Codename, Codename IS NULL"
                               " FROM POIs WHERE Language = ?1 ORDER BY Sequence");
    statement.Bind(1, lang);
    std::vector<std::shared_ptr<POIDataRow>> rows;
    bool anyParent = false;
    while (statement.Step()) {
        auto row = std::make_shared<POIDataRow>();
        row->Id = statement.GetInt(0);
        row->Parent = statement.GetInt(1);
        row->MapOpenIndex = statement.GetInt(2);
        row->GroupChilds = statement.GetInt(3);
        // Skipped before anyParent is updated, so a row without a code cannot turn a flat list
        // into a tree.
        if (statement.GetInt(5) != 0) {
            continue; // the app leaves a row without a code out of its list
        }
        row->Codename = statement.GetText(4);
        anyParent = anyParent || row->Parent > 0;
        rows.push_back(std::move(row));
    }
    // When no kept row has a positive Parent there is nothing to nest, and the rows go out as one
    // flat list in Sequence order.
    if (rows.empty() || !anyParent) {
        auto flat = MakePOIList();
        *flat = std::move(rows);
        return flat;
    }
    return ContentDatabase::POIRecursionCreator(rows, 0, 0);
}

} // namespace

// The exit code follows the findings, not the file: a forced build can write the archive and still
// return ExitFindings.
int RunBuild(const fs::path& source, const fs::path& archive, bool force, const std::string& appId) {
    BuildSummary summary;
    Findings findings =
        BuildContentArchive(source, archive, force ? BuildMode::Forced : BuildMode::Checked, &summary, appId);
    findings.Print(std::cout);
    if (summary.Written) {
        char size[32];
        // A megabyte is 1024 * 1024 bytes here, so 5,500,000 bytes show as 5.2 MB.
        std::snprintf(size, sizeof(size), "%.1f MB", static_cast<double>(summary.Bytes) / (1024.0 * 1024.0));
        std::cout << "wrote " << summary.Archive.string() << ": " << summary.Entries << " entries, " << size
                  << " (" << summary.Bytes << " bytes)\n";
        if (summary.ThumbnailsMade > 0 || summary.PicturesScaled > 0) {
            std::cout << "  made " << summary.ThumbnailsMade << " list thumbnails from full pictures, scaled "
                      << summary.PicturesScaled << " pictures to the size a phone shows\n";
        }
        for (const auto& [language, counts] : summary.Languages) {
            std::cout << "  " << language << ": " << counts.Groups
                      << (counts.Groups == 1 ? " group, " : " groups, ") << counts.Categories
                      << (counts.Categories == 1 ? " category, " : " categories, ") << counts.POIs
                      << (counts.POIs == 1 ? " POI\n" : " POIs\n");
        }
    } else {
        std::cout << "no archive written\n";
    }
    std::cout << findings.ErrorCount() << " errors, " << findings.WarningCount() << " warnings\n";
    return findings.HasErrors() ? ExitFindings : ExitOk;
}

int RunValidate(const fs::path& path, const std::string& appId, FindingsFormat format) {
    Findings findings = ValidateContent(path, {appId});
    if (format == FindingsFormat::Json) {
        findings.PrintJson(std::cout);
    } else {
        findings.Print(std::cout);
        // The counts go to standard error, so standard output holds the findings alone in both
        // formats.
        std::cerr << findings.ErrorCount() << " errors, " << findings.WarningCount() << " warnings\n";
    }
    return findings.HasErrors() ? ExitFindings : ExitOk;
}

int RunInspect(const fs::path& database, const std::string& lang) {
    // Raised before the database is opened, so that lesser messages from opening it are held back
    // as well.
    platform::Log::SetConsoleMinimum(platform::LogLevel::Warning);
    try {
        ContentReader reader(database);
        if (!reader.Loaded()) {
            return Fail("cannot open " + database.string());
        }
        std::cout << InspectContent(reader.Database(), lang).dump(2) << '\n';
        return ExitOk;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

int RunFind(const fs::path& database, const std::string& lang, const std::optional<std::string>& code,
            const std::optional<int>& id) {
    platform::Log::SetConsoleMinimum(platform::LogLevel::Warning);
    try {
        ContentReader reader(database);
        if (!reader.Loaded()) {
            return Fail("cannot open " + database.string());
        }
        POIList pois = SearchTree(reader.Database(), lang);
        // The code wins when both are given. With neither, *id would read an empty optional, so
        // the caller has to pass at least one.
        std::shared_ptr<POIDataRow> found =
            code ? ContentDatabase::searchPOI(*code, pois) : ContentDatabase::searchPOIById(*id, pois);
        if (!found) {
            // A search without a match is no failure, so it has no "error:" in front, though the
            // exit code is the same.
            std::cerr << "no POI found\n";
            return ExitFindings;
        }
        std::cout << found->Id << '\n';
        return ExitOk;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

int RunUnpack(const fs::path& archive, const fs::path& destination, bool stream) {
    try {
        if (stream) {
            // The in-memory form needs the whole archive in a vector first, so memory use grows
            // with the archive's size.
            std::ifstream in(archive, std::ios::binary);
            if (!in) {
                return Fail("cannot read " + archive.string());
            }
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            Archive::Decompress(&bytes, destination.string());
        } else {
            Archive::Decompress(archive.string(), destination.string());
        }
        return ExitOk;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

int RunInstall(const std::string& appId, const fs::path& dataDir, const fs::path& assets) {
    try {
        ToolPlatform platform(appId, dataDir, assets);
        Database db("chronalis.db");
        ProjectList projects = db.GetProjects();
        if (!projects || projects->empty()) {
            return Fail("the edition " + appId + " has no active project");
        }
        bool allInstalled = true;
        for (const ProjectData& project : *projects) {
            const std::string key = InstalledVersionKey(project);
            int version = InstalledVersion(project);
            std::cout << key << ' ' << version << '\n';
            // With an error_code the file test gives false for a path it cannot look at, where the
            // other form would throw.
            std::error_code ec;
            // Once false, this stays false and the file test is skipped, but the lines of the
            // remaining projects are still printed. A project counts as installed when its version
            // is 0 or more and its database.db is there.
            allInstalled = allInstalled && version >= 0 &&
                           fs::is_regular_file(AppSettings::Path("database.db", &project), ec);
        }
        db.Close();
        return allInstalled ? ExitOk : ExitFindings;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

} // namespace guide
