// An editor's content.json read into rows, as `guide-content build` and `validate` read it:
// any bytes give rows or findings, never a crash, and no row of an item with a faulty id.

#include "fuzz/ScratchFiles.h"
#include "platform/core/Log.h"
#include "tools/content/ContentSource.h"
#include "tools/content/Findings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>

namespace {

std::filesystem::path folder;

// Takes the rows as they stream past. Items with errors are left out of the rows: every row
// passed has a non-zero id, once per language.
class RowsSeen : public guide::ContentRowSink {
public:
    void AddGroup(const guide::Groups& row) override { Seen(0, row.Id, row.Language); }
    void AddCategory(const guide::Categories& row) override { Seen(1, row.Id, row.Language); }
    void AddPOI(const guide::POIs& row) override { Seen(2, row.Id, row.Language); }

private:
    void Seen(int table, int id, const std::string& language) {
        if (id == 0 || !seen_.emplace(table, id, language).second) {
            std::abort();
        }
    }
    std::set<std::tuple<int, int, std::string>> seen_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetConsoleEnabled(false);
    folder = ScratchDirectory("fuzz-content-source");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(folder / "content.json", data, size);
    guide::Findings findings;
    RowsSeen rows;
    guide::ReadContentSource(folder, findings, rows);
    return 0;
}
