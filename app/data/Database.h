#pragma once

#include "app/data/Favorites.h"
#include "app/data/Stat.h"
#include "app/data/Watched.h"
#include "app/settings/AppSettingsBase.h"
#include "app/settings/ProjectData.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SqliteDatabase;
}

namespace guide {

// The application's own database ("chronalis.db" in the data directory): favourite and visited
// marks and viewing statistics. It is also the access point to the edition's projects and the
// selected language. Several objects may be open on the same file at once.
class Database {
public:
    using MarkCallback = std::function<void(bool marked)>;

    // Connects (creating the file and tables when missing) and recreates the file once after a
    // change of the application version. A failure to connect goes on to the caller.
    explicit Database(const std::string& databaseName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void ConnectToTheDatabase(const std::string& databaseName);
    // With fullRecreate, drops and creates the three tables; otherwise does nothing.
    void DatabaseInitializer(bool fullRecreate);
    // Closes the connection; failures are ignored.
    void Close();
    bool IsConnected() const { return conn != nullptr; }

    // The edition's project list with the inactive projects removed from it in place; installs
    // the packaged content of each active project first.
    ProjectList GetProjects();
    int GetProjectCount();
    // The edition's project list as it stands, without filtering or installation.
    ProjectList GetAllProject();
    // The active project with this id; when there is none, logs, asks to quit and gives none.
    std::optional<ProjectData> GetProject(int id);
    // The active project with this id, or none; nothing is logged and nothing quits.
    std::optional<ProjectData> FindProject(int id);
    // The edition's project types with the inactive ones removed in place.
    ProjectTypeList GetProjectTypes();

    // Installs the packaged content archive of a project when its data directory is missing or
    // the declared version is newer than the installed one.
    void DoContentUpdate(const std::string& appID, int projectID, int projectVersion);
    // Where a project's packaged content archive lies in the packaged assets: project 1 uses the
    // edition's "update_full.zip", every other project of the edition one in a folder named by its Id.
    static std::string PackagedArchivePath(int projectID);

    std::string GetLanguage();
    std::string SetProjectLanguage(const ProjectData& proj, const std::string& lngCode);
    // Needs no connection: the name comes from the project record and the stored language.
    static std::string GetProjectName(const ProjectData& proj, const std::string& lngCode);

    // All favourites in ascending Text.
    std::vector<Favorites> GetFavorites();
    std::optional<Favorites> GetFavorite(const std::string& module, int id);
    bool VisitorFavoritedThis(const std::string& module, int id);
    // Toggle the mark in a transaction; callback receives the new state (false after a failure,
    // which then goes on to the caller).
    void FavoriteHandler(const std::string& module, int id, const std::string& text,
                         const MarkCallback& callback);
    void WatchedHandler(const std::string& module, int id, const std::string& text,
                        const MarkCallback& callback);
    std::optional<Watched> GetWatched(const std::string& module, int id);
    bool VisitorSawThis(const std::string& module, int viewedid);

    std::vector<Stat> GetStats();
    // Fails when there is no row with this id.
    Stat GetStat(int id);
    std::optional<Stat> GetStat(const std::string& module, int viewedid);
    // The rows not yet accepted by the server (Uploaded 0), in Id order.
    std::vector<Stat> GetUnsentStats();
    // Writes every field of the row back to the row with its Id.
    void UpdateStat(const Stat& stat);

    // Opens a viewing row and returns its id; -1 (nothing written) when statistics are off.
    int StartStat(const std::string& module, int viewedid, int projectid, int projectversion, int qr, int num,
                  int beacon);
    // Closes a viewing row that is still open; always returns 0. mbh, the calling component, is unused.
    int EndStat(int statID, const void* mbh = nullptr);

    // MD5 of the UTF-8 bytes as 32 lowercase hexadecimal digits.
    static std::string Md5Sum(const std::string& strToEncrypt);
    // Appends where e arose and its message (when e is a failure that knows its place), then logs.
    static void Log(const std::string& msg, const std::exception* e, bool logAsError);
    // Whole seconds since the epoch, rounded to the nearest second with halves to even.
    static std::int64_t UnixSeconds(std::chrono::system_clock::time_point time);
    // The moment of a mark as stored in Date: UTC, "yyyy-MM-dd HH:mm:ss".
    static std::string MarkDate(std::chrono::system_clock::time_point time);

    std::unique_ptr<platform::SqliteDatabase> conn;
    bool DBInitNeeded = false;
    std::string DBPath;
    ProjectList AvailableProjects;

private:
    std::string DeviceLanguage() const;
    platform::SqliteDatabase& Connection(const char* operation);
    bool ToggleMark(const char* table, const std::string& module, int id, const std::string& text);
    void MarkHandler(const char* table, const std::string& module, int id, const std::string& text,
                     const MarkCallback& callback);
};

} // namespace guide
