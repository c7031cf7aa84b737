// An editor's content.json read into rows, as `guide-content build` and `validate` read it:
// any bytes give rows or findings, never a crash; rows come only without errors.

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetConsoleEnabled(false);
    folder = ScratchDirectory("fuzz-content-source");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(folder / "content.json", data, size);
    guide::Findings findings;
    auto source = guide::ReadContentSource(folder, findings);
    if (source && findings.HasErrors()) {
        std::abort();
    }
    return 0;
}
