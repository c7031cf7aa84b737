// Extracts the input bytes with the stream form into a fresh directory and checks that nothing
// appeared beside it: whatever the archive holds, the extractor writes only inside.

#include "app/data/Archive.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A sandbox of its own: <temp>/guide-fuzz-archive-<pid>/{outside/inside}. Climbing entries
// land in "outside" (or higher), which must stay as it was.
struct Sandbox {
    fs::path Root;
    fs::path Outside;
    fs::path Inside;

    Sandbox() {
        Root = fs::temp_directory_path() / ("guide-fuzz-archive-" + std::to_string(::getpid()));
        Outside = Root / "outside";
        Inside = Outside / "inside";
        fs::remove_all(Root);
        fs::create_directories(Outside);
    }
    ~Sandbox() {
        std::error_code ec;
        fs::remove_all(Root, ec);
    }
};

std::set<std::string> Listing(const fs::path& dir, bool recursive) {
    std::set<std::string> names;
    std::error_code ec;
    if (recursive) {
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            names.insert(it->path().string());
        }
    } else {
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            names.insert(it->path().string());
        }
    }
    return names;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

[[noreturn]] void Escaped(const std::string& name) {
    std::fprintf(stderr, "written outside the destination: %s\n", name.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Sandbox sandbox;
    fs::remove_all(sandbox.Inside);
    fs::create_directories(sandbox.Inside);
    // The folders above the sandbox are shared with other programs: a new entry there counts
    // only when its name comes from the input.
    std::vector<std::pair<fs::path, std::set<std::string>>> above;
    for (fs::path dir = sandbox.Root.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        above.emplace_back(dir, Listing(dir, false));
        if (dir == dir.root_path()) {
            break;
        }
    }

    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        guide::Archive::Decompress(&bytes, sandbox.Inside.string());
    } catch (const platform::Failure&) {
    }

    const std::string insidePrefix = sandbox.Inside.string() + "/";
    for (const std::string& name : Listing(sandbox.Root, true)) {
        if (name != sandbox.Outside.string() && name != sandbox.Inside.string() &&
            !StartsWith(name, insidePrefix)) {
            Escaped(name);
        }
        if (fs::is_symlink(name)) {
            std::fprintf(stderr, "a link was made: %s\n", name.c_str());
            std::abort();
        }
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const auto& [dir, before] : above) {
        for (const std::string& name : Listing(dir, false)) {
            if (!before.contains(name) &&
                input.find(fs::path(name).filename().string()) != std::string_view::npos) {
                Escaped(name);
            }
        }
    }
    return 0;
}
