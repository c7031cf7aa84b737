/*
 * Carries a source folder or a finished archive through validation and on to the server as a new
 * version. The requests depend on each other: the status answer supplies the latest version, the
 * start answer supplies the upload id, and the parts and the finish request both name that id. All
 * of them carry the same login token, built once from the user and password. Failures travel as
 * exceptions up to RunPublish, which turns them into a message and an exit code.
 */
#include "tools/content/PublishCommand.h"

#include "app/settings/AppIDHandler.h"
#include "platform/core/Failure.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "tools/content/Commands.h"
#include "tools/content/ContentArchiveBuilder.h"
#include "tools/content/ContentValidator.h"
#include "tools/content/HttpClient.h"
#include "tools/content/SizeText.h"
#include "tools/content/TempDirectory.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace guide {

namespace fs = std::filesystem;

namespace {

// A refusal by the server, with its status.
struct ServerRefusal : platform::Failure {
    ServerRefusal(int status, const std::string& message) : platform::Failure(message), Status(status) {}
    int Status;
};

// The server's JSON answer; a refusal is raised with the server's reason.
nlohmann::json Answer(const HttpClient::Response& response, const std::string& user) {
    // Tested before the body is parsed, so that a wrong login is reported with the account's name
    // whatever the server wrote in its answer.
    if (response.Status == 401) {
        throw ServerRefusal(401, "the server refused the account \"" + user + "\": wrong name or password");
    }
    // With exceptions turned off, text that is not JSON gives a discarded value instead of a
    // throw. That value is not an object, so a refusal then shows the raw body as its reason, and
    // a 200 answer ends in the last check.
    nlohmann::json body = nlohmann::json::parse(response.Body, nullptr, false);
    if (response.Status != 200) {
        std::string reason = body.is_object() && body.contains("error") && body["error"].is_string()
                                 ? body["error"].get<std::string>()
                                 : response.Body;
        throw platform::Failure("the server refused (HTTP " + std::to_string(response.Status) +
                                "): " + reason);
    }
    if (!body.is_object()) {
        throw platform::Failure("the server's answer is not the JSON of a publishing server: " +
                                response.Body);
    }
    return body;
}

std::string ReadPassword(std::istream& in) {
    // A variable that is set but empty counts as not set, and the password is then read from the
    // stream.
    if (const char* fromEnvironment = std::getenv("GUIDE_PUBLISH_PASSWORD");
        fromEnvironment && *fromEnvironment) {
        return fromEnvironment;
    }
    std::string password;
    std::getline(in, password);
    // getline removes only the line feed, so a line ended in the Windows way would leave a
    // carriage return in the password and change the token.
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    return password;
}

} // namespace

int RunPublish(const PublishOptions& options, std::istream& passwordIn, std::ostream& out) {
    // The edition's settings need no server password here; their notes about it are not for editors.
    platform::Log::SetConsoleMinimum(platform::LogLevel::Error);
    try {
        auto edition = AppIDHandler::GetSettingsByProjectID(options.AppId);
        // This check must come before front() below, which needs a list with at least one project.
        if (!edition || !edition->ListOfProjects || edition->ListOfProjects->empty()) {
            throw platform::Failure("the edition " + options.AppId + " has no project");
        }
        const int packaged = edition->ListOfProjects->front().VersionCode;
        HttpClient client(options.Server);

        TempDirectory temp;
        fs::path archive = options.Input;
        std::error_code ec;
        const bool fromSource = fs::is_directory(options.Input, ec);
        // The archive path is reassigned inside the call's arguments, and only when the input is a
        // folder. After this statement it names the file to upload in both cases: the freshly
        // built zip, or the input itself.
        Findings findings =
            fromSource ? BuildContentArchive(options.Input, archive = temp.Path() / "update_full.zip",
                                             BuildMode::Checked, nullptr, options.AppId)
                       : ValidateContent(options.Input, {options.AppId});
        findings.Print(out);
        // Findings with errors end the run before the password is read and before the server is
        // asked anything.
        if (findings.HasErrors()) {
            out << "nothing published: " << findings.ErrorCount() << " errors\n";
            return ExitFindings;
        }
        const std::uintmax_t size = fs::file_size(archive);

        const std::string password = ReadPassword(passwordIn);
        const std::vector<std::pair<std::string, std::string>> token = {
            {"LoginToken", "Basic " + platform::Base64Encode(options.User + ":" + password)}};
        // Going through Answer means that the caller gets a JSON object or an exception, with no
        // status left to check. The default type suits the form bodies; the archive parts do not
        // use this helper, because they must see status 409 themselves.
        auto post = [&](const std::string& path, const std::string& body,
                        const std::string& type = "application/x-www-form-urlencoded") {
            return Answer(client.Post(path, type, body, token), options.User);
        };

        // The form values below are digits and hexadecimal digits, which need no escaping.
        nlohmann::json status = post("/api/publish/status", "");
        // A status answer without this key counts as version 0, so the new version then follows
        // from the packaged one alone.
        const int latest = status.value("latestVersion", 0);
        const std::string project = status.value("project", std::string("(the account's project)"));
        // The new number must lie above both versions, or devices that hold the packaged content
        // would not see it as newer. With latest 7 and packaged 9 it is 10; with latest 12 and
        // packaged 9 it is 13.
        const int version = std::max(latest, packaged) + 1;
        out << "archive: " << (fromSource ? "built from " + options.Input.string() : archive.string()) << ", "
            << MegabytesText(static_cast<double>(size)) << "\n";
        out << "server " << options.Server << ", project " << project << ": latest version " << latest
            << "; the edition's packaged content: version " << packaged << "\n";
        // The dry run ends here, after the validation, the login and the status request, and
        // before the start request opens an upload.
        if (options.DryRun) {
            out << "dry run: would publish version " << version << "; nothing was sent\n";
            return ExitOk;
        }

        // Size and hash describe the whole archive, so the file must not change between here and
        // the last part.
        const std::string sha256 = platform::Sha256HexOfFile(archive);
        nlohmann::json started =
            post("/api/publish/start", "size=" + std::to_string(size) + "&sha256=" + sha256);
        const std::string upload = started.value("upload", std::string());
        // The id is put unescaped into the query string and the form below. Limiting it to
        // lower-case hexadecimal digits keeps characters such as "&" from altering those requests.
        if (upload.empty() || upload.find_first_not_of("0123456789abcdef") != std::string::npos) {
            throw platform::Failure("the server gave no upload id");
        }
        // Parts start at 1 MiB (the server's request deadline must hold on a slow line) and halve
        // after a part that did not get through, which is then sent again from where it began.
        std::uint64_t partBytes =
            std::min<std::uint64_t>(started.value("partBytes", std::uint64_t{1} << 20), 1u << 20);
        std::ifstream in(archive, std::ios::binary);
        int failures = 0;
        // The loop has no step of its own: offset moves only to the count the server reports as
        // received. If each part is confirmed in full, an archive of 2.5 MiB with parts of 1 MiB
        // is sent from offsets 0, 1048576 and 2097152, the last piece being 524288 bytes.
        for (std::uint64_t offset = 0; offset < size;) {
            std::string piece(static_cast<size_t>(std::min(partBytes, size - offset)), '\0');
            // The position is set anew for each piece, since offset may have stayed where it was
            // after a failed part or moved to another place after a 409.
            in.seekg(static_cast<std::streamoff>(offset));
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            // A short read of the local file is raised outside the inner try, so it is not sent
            // again but ends the publishing.
            if (static_cast<std::uint64_t>(in.gcount()) != piece.size()) {
                throw platform::Failure("cannot read " + archive.string());
            }
            try {
                const HttpClient::Response answer =
                    client.Post("/api/publish/part?upload=" + upload + "&offset=" + std::to_string(offset),
                                "application/octet-stream", piece, token);
                // 409: the server has the bytes up to another place (an answer got lost); go on from there.
                nlohmann::json received = answer.Status == 409
                                              ? nlohmann::json::parse(answer.Body, nullptr, false)
                                              : Answer(answer, options.User);
                // The unsigned test keeps out a missing, negative or textual count before it
                // becomes the next file offset. A 409 body that is not JSON was parsed to a
                // discarded value and is caught here as well.
                if (!received.is_object() || !received.contains("received") ||
                    !received["received"].is_number_unsigned()) {
                    throw platform::Failure("the server's answer to a part is not JSON: " + answer.Body);
                }
                // Assigned last in the try block, so an exception on the way leaves the old offset
                // and the next round reads from the same place.
                offset = received["received"].get<std::uint64_t>();
            } catch (const std::exception& e) {
                // A lost connection, a part not complete within the server's deadline (408) or a
                // passing server fault is tried again; any other refusal is final.
                const auto* refusal = dynamic_cast<const ServerRefusal*>(&e);
                const bool passing = !refusal || refusal->Status == 408 || refusal->Status >= 500;
                if (!passing || ++failures > 5 || partBytes <= 64u << 10) {
                    throw;
                }
                // The smaller size stays for the rest of the upload; it does not grow again after
                // a part succeeds.
                partBytes /= 2;
                out << "a part did not get through (" << e.what() << "); sending it again in smaller parts\n";
            }
        }
        nlohmann::json finished =
            post("/api/publish/finish", "upload=" + upload + "&version=" + std::to_string(version));
        // The server's number is the one reported; the requested version stands in when the answer
        // does not name one.
        const int published = finished.value("version", version);
        out << "published version " << published << " of project " << project << " ("
            << MegabytesText(static_cast<double>(size)) << ")\n";
        out << "devices of " << options.AppId << " get version " << published
            << " at their next update check, from any version below it (the app ships version " << packaged
            << ")\n";
        return ExitOk;
    } catch (const std::exception& e) {
        out << "nothing published: " << e.what() << "\n";
        return ExitFindings;
    }
}

} // namespace guide
