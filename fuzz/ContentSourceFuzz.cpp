// An editor's content.json read into rows, as `guide-content build` and `validate` read it:
// any bytes give rows or findings, never a crash; the read succeeds only without errors.

#include "fuzz/ScratchFiles.h"
#include "platform/core/Log.h"
#include "tools/content/ContentSource.h"
#include "tools/content/Findings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path folder;

// Takes the rows as they stream past and looks at what a writer would use.
class RowsSeen : public guide::ContentRowSink {
public:
    void AddGroup(const guide::Groups& row) override { Seen(row.Language); }
    void AddCategory(const guide::Categories& row) override { Seen(row.Language); }
    void AddPOI(const guide::POIs& row) override { Seen(row.Description); }

private:
    void Seen(const std::string& text) { total_ += text.size(); }
    std::size_t total_ = 0;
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
    auto languages = guide::ReadContentSource(folder, findings, rows);
    if (languages && findings.HasErrors()) {
        std::abort();
    }
    return 0;
}
