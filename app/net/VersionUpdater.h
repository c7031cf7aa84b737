#pragma once

#include "app/net/ElementProgressDisplay.h"
#include "app/net/ProgressDisplay.h"
#include "app/net/StepCaller.h"
#include "app/net/VersionUpdateResult.h"
#include "app/settings/ProjectData.h"
#include "platform/core/Sequence.h"
#include "platform/net/WebRequest.h"

#include <memory>
#include <optional>
#include <string>

namespace guide {

class ContentInstall;

// The client of the content server's update interface for one project: version check,
// update list, download and extraction of the listed archives. Every outcome goes to the
// caller's result handler as a list whose first element is the code ("UPDATE_NEEDED", "OK",
// "NO_INTERNET", "NO_CONTENT_TO_DOWNLOAD", "REQUEST_MANUAL_DOWNLOAD_START", "INTERNAL_ERROR",
// "RESTORE_UI"). The steps run on the caller's sequence host; the caller must outlive the updater.
//
// The archives of one list are installed together once the last has arrived (each checked against
// the list's SHA-256 when it gives one), and the installed-version record is written with them; a
// run that fails or is stopped leaves the content and the record as they were.
class VersionUpdater {
public:
    using Result = StepCaller::Result;

    // Second elements of "INTERNAL_ERROR" for a downloaded archive that could not be installed.
    static constexpr const char* NotEnoughSpace = "NOT_ENOUGH_SPACE";
    static constexpr const char* ExtractError = "UPDATE_EXTRACT_ERROR";
    // A download whose SHA-256 differs from the one the update list gives for it.
    static constexpr const char* ChecksumError = "DOWNLOAD_CHECKSUM_ERROR";
    // A version check or list request that has no answer by then ends as an offline device's check
    // does, so a silent server never keeps the visitor waiting.
    static constexpr double FormTimeLimitSeconds = 15;
    // An archive download that receives nothing for this long ends as a failed download
    // ("DOWNLOAD_WWW_ERROR"); one that keeps receiving may take as long as it needs.
    static constexpr double DownloadStallLimitSeconds = 30;

    explicit VersionUpdater(StepCaller& caller);
    ~VersionUpdater();
    VersionUpdater(const VersionUpdater&) = delete;
    VersionUpdater& operator=(const VersionUpdater&) = delete;

    void Setup(const ProjectData& getProject, const std::string& resultHandler);
    void VersionCheck();
    void GetUpdateList();
    // Writes the percentage and the fill into the screen's elements while the archives arrive.
    void DownloadUpdates(platform::WeakRef<platform::Text> progress,
                         platform::WeakRef<platform::Image> progressImage);
    // The same on any display (null for none); it must outlive the download.
    void DownloadUpdates(ProgressDisplay* progress);
    // Abandon the running work. A stopped check or list ends without a result; a stopped
    // download ends with "RESTORE_UI". A later call of VersionCheck, GetUpdateList or
    // DownloadUpdates runs normally again.
    void StopRequest();
    void StopDownloads();

    StepCaller& Caller;
    ProjectData AppProject;
    std::string ProjectDir;
    std::shared_ptr<platform::WebRequest> FormResponse;
    std::shared_ptr<platform::WebRequest> www;
    std::string VersionResultHandler;
    std::optional<VersionUpdateResult> UpdateRequestResult;
    ProgressDisplay* Progress = nullptr;
    float ProgressValue = 0;
    std::shared_ptr<platform::WebRequest> DownloadWWW;
    bool StopCalled = false;
    int NewVersionCode = 0;

    // Where an update-list entry is fetched from: a path is appended to the server address; an
    // absolute "http://" or "https://" address (archives on a static server) is used as it is.
    static std::string ArchiveUrl(const std::string& serverUrl, const std::string& entry);
    // The cache file a downloaded archive is written to before extraction: a plain name made from its
    // address.
    static std::string TemporaryArchiveName(const std::string& url);

    // The version the check and the list send: the installed-version record when there is one
    // (so that content already downloaded is not asked for again), else the project's VersionCode.
    int InstalledVersionCode() const;

private:
    struct Download;

    // Posts the version form and waits for the answer, which it leaves in FormResponse; after a stop
    // it leaves FormResponse and www as they are.
    platform::Sequence SendVersionForm(const char* path, int stops);
    platform::Sequence CheckSequence(int stops);
    platform::Sequence ListSequence(int stops);
    platform::Sequence DownloadSequence(int stops);
    platform::Sequence ProgressSequence(int stops, std::shared_ptr<Download> download);

    bool Stopped(int stops) const { return StopCalled || stops != stopCount_; }
    void Deliver(const Result& result);
    // The result of a check without the server: ("OK", version), or "NO_INTERNET" without a version.
    void DeliverOffline();
    void ShowProgress(const std::string& text, float fill);
    void ResetProgress();
    std::shared_ptr<platform::WebRequest> PostVersionForm(const std::string& path);
    // Writes one archive to the cache and extracts it into the installation's staging folder;
    // the second element of the failure result, if any.
    std::optional<std::string> InstallArchive(const std::string& url, std::string bytes,
                                              ContentInstall& install);
    void StartForm(platform::Sequence sequence);

    std::unique_ptr<ElementProgressDisplay> elementDisplay_;
    int stopCount_ = 0;
    platform::SequenceHandle formSequence_;
    platform::SequenceHandle downloadSequence_;
    platform::SequenceHandle progressSequence_;
};

} // namespace guide
