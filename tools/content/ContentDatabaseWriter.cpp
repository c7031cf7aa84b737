#include "tools/content/ContentDatabaseWriter.h"

#include "platform/storage/SqliteDatabase.h"
#include "tools/content/ContentSchema.h"

namespace guide {

namespace {

std::string InsertSql(const ContentTable& table) {
    std::string sql = "INSERT INTO " + QuoteIdentifier(table.Name) + " VALUES (";
    for (size_t i = 0; i < table.Columns.size(); ++i) {
        sql += i ? ", ?" : "?";
    }
    return sql + ")";
}

} // namespace

void WriteContentDatabase(const std::filesystem::path& file, const ContentRows& rows) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    platform::SqliteDatabase db(file, platform::SqliteOpenMode::ReadWriteCreate);
    platform::SqliteTransaction transaction(db);
    for (const ContentTable& table : ContentTables()) {
        db.Exec(CreateTableSql(table));
    }

    auto groups = db.Prepare(InsertSql(ContentTableNamed("Groups")));
    for (const Groups& row : rows.GroupRows) {
        groups.Reset();
        groups.Bind(1, row.Id).Bind(2, row.Name).Bind(3, row.Language);
        groups.Step();
    }

    auto categories = db.Prepare(InsertSql(ContentTableNamed("Categories")));
    for (const Categories& row : rows.CategoryRows) {
        categories.Reset();
        categories.Bind(1, row.Id).Bind(2, row.Name).Bind(3, row.Alt).Bind(4, row.GroupId).Bind(5, row.Image);
        categories.Bind(6, row.Map1).Bind(7, row.Map1Text).Bind(8, row.Map2).Bind(9, row.Map2Text);
        categories.Bind(10, row.Map3).Bind(11, row.Map3Text).Bind(12, row.Language);
        categories.Step();
    }

    auto pois = db.Prepare(InsertSql(ContentTableNamed("POIs")));
    for (const POIs& row : rows.POIRows) {
        pois.Reset();
        pois.Bind(1, row.Id).Bind(2, row.Name).Bind(3, row.Alt).Bind(4, row.Category).Bind(5, row.Image);
        pois.Bind(6, row.MediaFiles).Bind(7, row.MediaFilesTexts).Bind(8, row.AudioGuideFile);
        pois.Bind(9, static_cast<double>(row.CoordX)).Bind(10, static_cast<double>(row.CoordY));
        pois.Bind(11, row.Description).Bind(12, row.iBeacon).Bind(13, row.Codename).Bind(14, row.Number);
        pois.Bind(15, row.CategoryName).Bind(16, row.Language).Bind(17, row.Parent).Bind(18, row.Sequence);
        pois.Bind(19, row.GroupChilds).Bind(20, row.Action).Bind(21, row.WebsiteLink);
        pois.Bind(22, row.WebsiteLinkText)
            .Bind(23, row.Video)
            .Bind(24, row.MapIndex)
            .Bind(25, row.MapOpenIndex);
        pois.Step();
    }
    for (const ContentIndex& index : ContentIndexes()) {
        db.Exec(CreateIndexSql(index));
    }
    transaction.Commit();
    db.Close();
}

} // namespace guide
