#pragma once

#include "app/data/POIs.h"
#include "platform/storage/SqliteDatabase.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// Writes a content database with the three content tables, the way the server makes them:
// columns in an order of their own and one column the application does not know.
class ContentFile {
public:
    explicit ContentFile(const std::filesystem::path& file)
        : db_(WithDirectory(file), platform::SqliteOpenMode::ReadWriteCreate) {
        // Test files need no durability; syncing each statement costs more than the test.
        db_.Exec("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY");
        db_.Exec("CREATE TABLE Groups (Language varchar, Id integer, Name varchar, ServerOnly varchar)");
        db_.Exec(
            "CREATE TABLE Categories (Language varchar, Id integer, Name varchar, Alt varchar, GroupId "
            "integer,"
            " Image varchar, Map1 varchar, Map1Text varchar, Map2 varchar, Map2Text varchar, Map3 varchar,"
            " Map3Text varchar, ServerOnly integer)");
        db_.Exec(
            "CREATE TABLE POIs (Sequence integer, Language varchar, Id integer, Name varchar, Alt varchar,"
            " Category integer, Image varchar, MediaFiles varchar, MediaFilesTexts varchar,"
            " AudioGuideFile varchar, CoordX real, CoordY real, Description varchar, iBeacon varchar,"
            " Codename varchar, Number varchar, CategoryName varchar, Parent integer, GroupChilds integer,"
            " Action varchar, WebsiteLink varchar, WebsiteLinkText varchar, Video varchar, MapIndex integer,"
            " MapOpenIndex integer, ServerOnly blob)");
    }

    void AddGroup(int id, const std::string& name, const std::string& language) {
        db_.Prepare("INSERT INTO Groups (Language, Id, Name, ServerOnly) VALUES (?1, ?2, ?3, 'x')")
            .Bind(1, language)
            .Bind(2, id)
            .Bind(3, name)
            .Step();
    }

    void AddCategory(int id, const std::string& name, int groupId, const std::string& language) {
        auto s = db_.Prepare(
            "INSERT INTO Categories VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 9)");
        s.Bind(1, language).Bind(2, id).Bind(3, name).Bind(4, name + " alt").Bind(5, groupId);
        s.Bind(6, "cat" + std::to_string(id) + ".jpg").Bind(7, "map1.png").Bind(8, "Ground floor");
        s.Bind(9, "map2.png").Bind(10, "First floor").Bind(11, "").Bind(12, "");
        s.Step();
    }

    void AddPOI(const guide::POIs& p) {
        auto s = db_.Prepare(
            "INSERT INTO POIs VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14,"
            " ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, x'00ff')");
        s.Bind(1, p.Sequence).Bind(2, p.Language).Bind(3, p.Id).Bind(4, p.Name).Bind(5, p.Alt);
        s.Bind(6, p.Category).Bind(7, p.Image).Bind(8, p.MediaFiles).Bind(9, p.MediaFilesTexts);
        s.Bind(10, p.AudioGuideFile)
            .Bind(11, double(p.CoordX))
            .Bind(12, double(p.CoordY))
            .Bind(13, p.Description);
        s.Bind(14, p.iBeacon)
            .Bind(15, p.Codename)
            .Bind(16, p.Number)
            .Bind(17, p.CategoryName)
            .Bind(18, p.Parent);
        s.Bind(19, p.GroupChilds).Bind(20, p.Action).Bind(21, p.WebsiteLink).Bind(22, p.WebsiteLinkText);
        s.Bind(23, p.Video).Bind(24, p.MapIndex).Bind(25, p.MapOpenIndex);
        s.Step();
    }

    // A POI with only the fields that shape the tree set.
    void AddPOI(int id, int parent, int sequence, const std::string& language = "hu") {
        guide::POIs p;
        p.Id = id;
        p.Parent = parent;
        p.Sequence = sequence;
        p.Language = language;
        p.Name = "POI " + std::to_string(id);
        p.Codename = std::to_string(id);
        AddPOI(p);
    }

    platform::SqliteDatabase& Db() { return db_; }

private:
    static const std::filesystem::path& WithDirectory(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        return file;
    }

    platform::SqliteDatabase db_;
};

// The bytes of a small content database (one group, category and POI) whose group is named
// tag, so that tests can tell installed versions apart.
inline std::string ContentDatabaseBytes(const std::string& tag) {
    TempDir dir;
    {
        ContentFile file(dir / "database.db");
        file.AddGroup(1, tag, "hu");
        file.AddCategory(1, "Category", 1, "hu");
        file.AddPOI(1, 0, 10);
    }
    std::ifstream in(dir / "database.db", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The group name of a content database made by ContentDatabaseBytes; empty when the file is
// missing or is no such database.
inline std::string ContentTag(const std::filesystem::path& file) {
    try {
        platform::SqliteDatabase db(file, platform::SqliteOpenMode::ReadOnly);
        auto s = db.Prepare("SELECT Name FROM Groups LIMIT 1");
        return s.Step() ? s.GetText(0) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace testing_support
