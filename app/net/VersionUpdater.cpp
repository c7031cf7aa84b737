/*
 * Carries out a content update in three steps, each started by its own call: a version check, the
 * request for the update list, and the download of the listed archives. Setup comes first, as it
 * sets the project, its directory and the handler that Deliver reports to. Each step is a sequence
 * on the caller's host. The list step leaves UpdateRequestResult and NewVersionCode for the
 * download step. Stopping raises stopCount_, and a sequence passes the count it was started with
 * to Stopped after its waits to learn whether it should go on.
 */
#include "app/net/VersionUpdater.h"

#include "app/data/ContentDatabase.h"
#include "app/data/ContentInstall.h"
#include "app/data/Database.h"
#include "app/data/InstalledVersion.h"
#include "app/net/CryptService.h"
#include "app/net/LoginToken.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/net/Network.h"
#include "platform/net/RequestWait.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace guide {

namespace fs = std::filesystem;
using platform::Log;

// One archive's request, shared by DownloadSequence and ProgressSequence. Either may notice a
// failure first; the one that does sets ErrorDelivered, so the handler hears of it once.
struct VersionUpdater::Download {
    std::shared_ptr<platform::WebRequest> Request;
    bool ErrorDelivered = false;
};

namespace {

bool Online() {
    return platform::Network::HasCurrent() && platform::Network::Current().IsOnline();
}

// An exception brings only its text, not the errno, so a full disk is recognised by the system's
// wording for ENOSPC within the message.
bool IsNoSpace(const std::string& message) {
    return message.find(std::strerror(ENOSPC)) != std::string::npos;
}

// Writes the bytes to a new file; 0 or the errno of the failure.
int WriteWhole(const fs::path& file, const std::string& bytes) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        // The result must not be 0 on failure, so EIO stands in when errno was not set.
        return errno ? errno : EIO;
    }
    // Cleared so that a value left by an earlier call is not reported as the reason for a short
    // write.
    errno = 0;
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), out);
    int error = written == bytes.size() ? 0 : (errno ? errno : EIO);
    // fwrite may only have filled the buffer, so a full disk can first show at the flush or the
    // close. The first error found is the one returned, and the file is closed in either case.
    if (std::fflush(out) != 0 && error == 0) {
        error = errno ? errno : EIO;
    }
    if (std::fclose(out) != 0 && error == 0) {
        error = errno ? errno : EIO;
    }
    return error;
}

} // namespace

// The caller is held by reference and used again in the destructor, so it must outlive the
// updater.
VersionUpdater::VersionUpdater(StepCaller& caller) : Caller(caller) {}

// The sequences work on this object's members, so they have to end before it goes.
VersionUpdater::~VersionUpdater() {
    Caller.Steps().Stop(formSequence_);
    Caller.Steps().Stop(downloadSequence_);
    Caller.Steps().Stop(progressSequence_);
}

void VersionUpdater::Setup(const ProjectData& getProject, const std::string& resultHandler) {
    AppProject = getProject;
    // Set before the check of the id, so that NO_PROJECT_ID already reaches the new handler.
    VersionResultHandler = resultHandler;
    if (AppProject.Id == 0) {
        ProjectDir.clear();
        Deliver({"INTERNAL_ERROR", "NO_PROJECT_ID"});
        return;
    }
    ProjectDir = AppSettings::Path("", &AppProject);
}

void VersionUpdater::Deliver(const Result& result) {
    Caller.CallResultHandler(VersionResultHandler, result);
}

// Being offline is an error only when nothing is installed: version 5 gives "OK" with "5", version
// 0 gives "NO_INTERNET". Request timeouts end here as well.
void VersionUpdater::DeliverOffline() {
    const int versionCode = InstalledVersionCode();
    if (versionCode <= 0) {
        Log::Error("VersionUpdater error: no internet #" + std::to_string(AppProject.Id));
        Deliver({"NO_INTERNET"});
    } else {
        Deliver({"OK", std::to_string(versionCode)});
    }
}

// Does nothing without a display. The fill is clamped because the bytes received can exceed the
// total the list gives.
void VersionUpdater::ShowProgress(const std::string& text, float fill) {
    if (Progress) {
        Progress->SetText(text);
        Progress->SetFill(std::clamp(fill, 0.0f, 1.0f));
    }
}

void VersionUpdater::ResetProgress() {
    ProgressValue = 0;
    ShowProgress("", 0);
}

// Returns null when there is no network service; the sequences treat that as a request that
// failed.
std::shared_ptr<platform::WebRequest> VersionUpdater::PostVersionForm(const std::string& path) {
    if (!platform::Network::HasCurrent()) {
        return nullptr;
    }
    return platform::Network::Current().PostForm(
        AppSettings::Instance().ServerUrl + path, {{"version", std::to_string(InstalledVersionCode())}},
        {{"LoginToken", LoginToken(AppProject)}}, FormTimeLimitSeconds);
}

void VersionUpdater::StartForm(platform::Sequence sequence) {
    // One form request at a time: a new check or list replaces the running one.
    Caller.Steps().Stop(formSequence_);
    // The old sequence has been stopped by now, so it cannot take this abort for a failed request
    // and deliver an error.
    if (www) {
        www->Abort();
        www.reset();
    }
    StopCalled = false;
    formSequence_ = Caller.Steps().Start(std::move(sequence));
}

void VersionUpdater::VersionCheck() {
    StartForm(CheckSequence(stopCount_));
}

void VersionUpdater::GetUpdateList() {
    StartForm(ListSequence(stopCount_));
}

// Wraps the elements in a display that the updater owns, then goes on with the overload for any
// display.
void VersionUpdater::DownloadUpdates(platform::WeakRef<platform::Text> progress,
                                     platform::WeakRef<platform::Image> progressImage) {
    auto display = std::make_unique<ElementProgressDisplay>(std::move(progress), std::move(progressImage));
    DownloadUpdates(display.get());
    // Kept after the start, so that a download still running from before never sees it go.
    elementDisplay_ = std::move(display);
}

// The display is kept as a plain pointer and may be null. It must stay valid after the download
// too, because StopRequest and StopDownloads still write to it.
void VersionUpdater::DownloadUpdates(ProgressDisplay* progress) {
    // Both old sequences end before Progress changes, so neither can write to the new display or
    // report the abort below.
    Caller.Steps().Stop(downloadSequence_);
    Caller.Steps().Stop(progressSequence_);
    if (DownloadWWW) {
        DownloadWWW->Abort();
        DownloadWWW.reset();
    }
    Progress = progress;
    StopCalled = false;
    downloadSequence_ = Caller.Steps().Start(DownloadSequence(stopCount_));
}

void VersionUpdater::StopRequest() {
    ResetProgress();
    StopCalled = true;
    ++stopCount_;
    // Caught here so that a failing abort of the form request does not keep the downloads from
    // being stopped.
    try {
        if (www) {
            www->Abort();
        }
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("VersionUpdater - Stop request failed: ", e));
    }
    StopDownloads();
}

void VersionUpdater::StopDownloads() {
    ResetProgress();
    StopCalled = true;
    // Raised before the abort, so that a sequence woken by it sees the stop and not a network
    // error.
    ++stopCount_;
    try {
        if (DownloadWWW) {
            DownloadWWW->Abort();
        }
        // Only the progress loop is ended. The download sequence is left to wake from the aborted
        // request, leave its loop and deliver "RESTORE_UI".
        Caller.Steps().Stop(progressSequence_);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("VersionUpdater - Stop download failed: ", e));
    }
}

// Posts the form and leaves the finished request in FormResponse, or null if none could be made.
// While it runs, www holds it so that StopRequest can abort it.
platform::Sequence VersionUpdater::SendVersionForm(const char* path, int stops) {
    auto request = PostVersionForm(path);
    www = request;
    if (request) {
        co_await platform::UntilDone(request);
    }
    // After a stop FormResponse keeps its former value, so callers must test Stopped before they
    // read it.
    if (Stopped(stops)) {
        co_return;
    }
    FormResponse = request;
    www.reset();
}

// The version recorded by the installation wins, even when it is 0; the project's own VersionCode
// counts only when the record gives a negative number or there is no project id.
int VersionUpdater::InstalledVersionCode() const {
    int installed = AppProject.Id == 0 ? -1 : InstalledVersion(AppProject);
    return installed >= 0 ? installed : AppProject.VersionCode;
}

// Delivers one result, or none after a stop. The cheap local tests come first, and the server is
// asked only when there is a connection and a database to compare.
platform::Sequence VersionUpdater::CheckSequence(int stops) {
    const int versionCode = InstalledVersionCode();
    const std::string version = std::to_string(versionCode);
    if (!Online()) {
        DeliverOffline();
        co_return;
    }
    std::error_code ec;
    std::string databasePath = ContentDatabase::GetPath(AppProject);
    // Without a database the content is needed whatever its version says. The overload with ec
    // does not throw, and an error counts as a missing file.
    if (databasePath.empty() || !fs::exists(databasePath, ec)) {
        Log::Info("VersionUpdater database not exists - update needed!");
        Deliver({"UPDATE_NEEDED"});
        co_return;
    }
    co_await SendVersionForm("/api/checkversion", stops);
    if (Stopped(stops)) {
        co_return;
    }
    auto request = FormResponse;
    if (request && !request->HasError()) {
        // Only the exact answer "1" asks for an update; any other successful answer lets the
        // installed version go on.
        if (request->Text() == "1") {
            Deliver({"UPDATE_NEEDED"});
        } else {
            Deliver({"OK", version});
        }
        co_return;
    }
    std::string error = request ? request->Error() : "no web request service";
    Log::Error("VersionUpdater error: version check failed from v" + version + " with message: " + error);
    if (request && request->TimedOut()) {
        DeliverOffline();
        co_return;
    }
    // A failed check does not hold up a visitor who has content: version 5 still gives "OK", and
    // only version 0 or less gives the error.
    if (versionCode <= 0) {
        Deliver({"INTERNAL_ERROR", "API_VERSION_CHECK_WWW_ERROR"});
    } else {
        Deliver({"OK", version});
    }
}

platform::Sequence VersionUpdater::ListSequence(int stops) {
    // Dropped before the request, so that a failure cannot leave an earlier list for the download
    // to use.
    UpdateRequestResult.reset();
    co_await SendVersionForm("/api/getupdate", stops);
    if (Stopped(stops)) {
        co_return;
    }
    auto request = FormResponse;
    if (request && request->TimedOut()) {
        Log::Error("VersionUpdater error: the update list request failed: " + request->Error());
        DeliverOffline();
        co_return;
    }
    // The error state is not looked at otherwise: a failed request has no list to decode.
    std::string text =
        CryptService::DecryptFromNum(CryptService::UpdateListSecret, request ? request->Text() : "");
    // An empty array means there is nothing to download. It must be caught before FromJson, which
    // refuses arrays and would turn it into an internal error.
    if (platform::Trim(text) == "[]") {
        Deliver({"NO_CONTENT_TO_DOWNLOAD", "NO_CONTENT_TO_DOWNLOAD"});
        co_return;
    }
    std::optional<VersionUpdateResult> parsed;
    try {
        parsed = VersionUpdateResult::FromJson(text);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("VersionUdater - UpdateListRequester failed: ", e));
        UpdateRequestResult.reset();
        Deliver({"INTERNAL_ERROR", "UPDATE_RESULT_IS_NULL"});
        co_return;
    }
    // A list without the member newVersion keeps the default 0 and is refused like JSON null.
    if (!parsed || parsed->newVersion == 0) {
        Deliver({"INTERNAL_ERROR", "UPDATE_RESULT_IS_NULL"});
        co_return;
    }
    UpdateRequestResult = parsed;
    // The download step commits the installation under this number and delivers it with "OK".
    NewVersionCode = parsed->newVersion;
    Log::Info("VersionUpdater - update list: " + parsed->ToString());
    Deliver({"REQUEST_MANUAL_DOWNLOAD_START", Database::GetProjectName(AppProject, ""),
             UpdateSizeText(parsed->totalSize)});
}

platform::Sequence VersionUpdater::DownloadSequence(int stops) {
    ResetProgress();
    // A copy: a list request started meanwhile replaces UpdateRequestResult.
    const VersionUpdateResult list = UpdateRequestResult ? *UpdateRequestResult : VersionUpdateResult{};
    const std::vector<std::string>& files = list.fileList;
    if (files.empty()) {
        // DownloadUpdates has just cleared the stop, so an empty list always completes.
        Deliver({"OK", std::to_string(NewVersionCode)});
        co_return;
    }
    // Every archive of the list goes into one installation, committed after the last: a run
    // that fails or is stopped halfway leaves the content and its version as they were.
    std::optional<ContentInstall> install;
    try {
        install.emplace(ProjectDir, InstalledVersionKey(AppProject));
    } catch (const std::exception& e) {
        Log::Error(platform::FailureLine(
            "VersionUpdater - preparing the installation into " + ProjectDir + " failed: ", e));
        Deliver({"INTERNAL_ERROR", ExtractError});
        co_return;
    }
    const std::string base = AppSettings::Instance().ServerUrl;
    for (std::size_t index = 0; index < files.size(); ++index) {
        // Leaves the loop instead of returning, so that a stop still reaches the "RESTORE_UI"
        // below.
        if (Stopped(stops)) {
            break;
        }
        const std::string url = ArchiveUrl(base, files[index]);
        std::shared_ptr<platform::WebRequest> request;
        if (platform::Network::HasCurrent()) {
            platform::WebRequestOptions options;
            options.Url = url;
            options.StallLimitSeconds = DownloadStallLimitSeconds;
            request = platform::Network::Current().Send(std::move(options));
        }
        DownloadWWW = request;
        // A request that fails at once gets its own code, apart from a download that breaks off
        // later.
        if (!request || (request->IsDone() && request->HasError())) {
            Log::Error("VersionUpdater - download of " + url +
                       " could not start: " + (request ? request->Error() : "no web request service"));
            Deliver({"INTERNAL_ERROR", "DOWNLOAD_UPDATES_WWW_ERROR"});
            co_return;
        }
        auto download = std::make_shared<Download>();
        download->Request = request;
        // Each archive has its own progress loop; the previous one ends first, so two never write
        // to the display.
        Caller.Steps().Stop(progressSequence_);
        progressSequence_ = Caller.Steps().Start(ProgressSequence(stops, download));
        co_await platform::UntilDone(request);
        if (Stopped(stops)) {
            break;
        }
        if (request->HasError()) {
            if (!download->ErrorDelivered) {
                download->ErrorDelivered = true;
                Log::Error("VersionUpdater - download of " + url + " failed: " + request->Error());
                Deliver({"INTERNAL_ERROR", "DOWNLOAD_WWW_ERROR"});
            }
            co_return;
        }
        // Counts finished archives only; ProgressSequence adds the bytes of the running request
        // itself.
        ProgressValue += static_cast<float>(request->BytesReceived());
        std::string bytes = request->TakeBody();
        // Compared before InstallArchive, so a body that differs from its listed hash does not
        // reach the installation. An archive without a listed hash skips the comparison.
        if (auto expected = list.Sha256Of(index)) {
            std::string actual = platform::Sha256Hex(bytes);
            if (actual != *expected) {
                Log::Error("VersionUpdater - the download of " + url + " has the SHA-256 " + actual +
                           ", the update list gives " + *expected + "; nothing is installed");
                Deliver({"INTERNAL_ERROR", ChecksumError});
                co_return;
            }
        }
        if (auto failure = InstallArchive(url, std::move(bytes), *install)) {
            Deliver({"INTERNAL_ERROR", *failure});
            co_return;
        }
    }
    if (Stopped(stops)) {
        Log::Info("VersionUpdater - DownloadUpdatesRequester STOPPED #1");
        Deliver({"RESTORE_UI"});
        co_return;
    }
    try {
        install->Commit(NewVersionCode, ContentInstall::DatabaseCheck::Opens);
    } catch (const std::exception& e) {
        Log::Error(platform::FailureLine(
            "VersionUpdater - installing the update into " + ProjectDir + " failed: ", e));
        // The disk can also fill up during the commit, so the same two codes are told apart here.
        Deliver({"INTERNAL_ERROR", IsNoSpace(e.what()) ? NotEnoughSpace : ExtractError});
        co_return;
    }
    // Destroys the installation object before the wait, so it no longer exists when the handler
    // receives "OK".
    install.reset();
    ShowProgress("100%", 1);
    // Changed only after the commit, so the version in memory does not run ahead of the installed
    // content.
    AppProject.VersionCode = NewVersionCode;
    // The project record is shared with the edition's list, as the screens that keep an updater expect.
    if (auto projects = AppSettings::Instance().ListOfProjects) {
        for (auto& project : *projects) {
            if (project.Id == AppProject.Id) {
                project.VersionCode = NewVersionCode;
            }
        }
    }
    // Leaves "100%" on the display briefly. A stop during this wait no longer changes the result,
    // as the content is already in place.
    co_await platform::WaitSeconds(0.3);
    Deliver({"OK", std::to_string(NewVersionCode)});
}

// Refreshes the display until its archive is done, a stop comes or DownloadWWW moves on to another
// request. The shared Download keeps the request alive meanwhile.
platform::Sequence VersionUpdater::ProgressSequence(int stops, std::shared_ptr<Download> download) {
    while (!Stopped(stops) && DownloadWWW == download->Request) {
        const platform::WebRequest& request = *download->Request;
        if (request.IsDone()) {
            if (request.HasError() && !download->ErrorDelivered) {
                download->ErrorDelivered = true;
                Log::Error("VersionUpdater - download of " + request.Url() + " failed: " + request.Error());
                Deliver({"INTERNAL_ERROR", "DOWNLOAD_WWW_ERROR"});
            }
            co_return;
        }
        // With no list or a total of 0 the display stays at 0%, which avoids a division by zero.
        double total = UpdateRequestResult ? UpdateRequestResult->totalSize : 0;
        double done = static_cast<double>(ProgressValue) + static_cast<double>(request.BytesReceived());
        // With a total of 4000, 1000 bytes finished and 500 received, 37.5 rounds to 38: the text
        // is "38%" and the fill 0.38.
        double percent = total > 0 ? std::nearbyint(done / total * 100) : 0;
        ShowProgress(std::to_string(static_cast<long long>(percent)) + "%",
                     static_cast<float>(percent / 100));
        co_await platform::WaitSeconds(0.05);
    }
}

// An entry with a scheme, in upper or lower case, is used as it stands. Any other is appended
// directly, so the slash between must come from one of the two parts.
std::string VersionUpdater::ArchiveUrl(const std::string& serverUrl, const std::string& entry) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (entry.size() > scheme.size() &&
            platform::EqualsIgnoreCase(entry.substr(0, scheme.size()), scheme)) {
            return entry;
        }
    }
    return serverUrl + entry;
}

// Makes one plain file name out of a URL. Slashes and other special characters become "_", and a
// dot stays only after a character that is not a dot, so "a..b" gives "a._b".
std::string VersionUpdater::TemporaryArchiveName(const std::string& url) {
    std::string name;
    for (char c : url) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_';
        name += plain || (c == '.' && !name.empty() && name.back() != '.') ? c : '_';
    }
    // The end is kept because it holds the archive's own name; with the prefix the result has at
    // most 127 characters.
    if (name.size() > 120) {
        name = name.substr(name.size() - 120);
    }
    return "update_" + name;
}

// Writes the archive to the cache and adds it to the open installation. Returns the error code to
// deliver, or nothing on success; the commit is left to the caller.
std::optional<std::string> VersionUpdater::InstallArchive(const std::string& url, std::string bytes,
                                                          ContentInstall& install) {
    const fs::path cacheDir = platform::Platform::Current().GetPaths().CacheDir;
    const fs::path temporary = cacheDir / TemporaryArchiveName(url);
    std::error_code ec;
    // Removes the temporary file on every way out, including after a write that failed halfway.
    struct Remover {
        const fs::path& File;
        ~Remover() {
            std::error_code ignored;
            fs::remove(File, ignored);
        }
    } remover{temporary};

    // The error is not looked at here: if the directory is missing, the write below fails and
    // reports it.
    fs::create_directories(cacheDir, ec);
    if (int error = WriteWhole(temporary, bytes)) {
        Log::Error("VersionUpdater - writing " + temporary.string() + " failed: " + std::strerror(error));
        // An exceeded disk quota is reported to the visitor like a full disk.
        return error == ENOSPC || error == EDQUOT ? NotEnoughSpace : ExtractError;
    }
    // Releases the archive's memory before the extraction; clear() would usually keep the buffer.
    bytes = std::string();
    try {
        install.AddFile(temporary.string());
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureLine("VersionUpdater - extracting " + url + " failed: ", e));
        return IsNoSpace(e.what()) ? NotEnoughSpace : ExtractError;
    }
    return std::nullopt;
}

} // namespace guide
