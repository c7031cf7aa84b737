// Feeds arbitrary bytes to ContentDatabase as a project's "database.db". Failures reported as
// platform::Failure or std::exception are expected outcomes; crashes, hangs and trees that
// contain themselves are faults. Seed it with small valid content files (page_size 512).
#include "app/data/ContentDatabase.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "fuzz/ScratchFiles.h"
#include "platform/core/Log.h"
#include "platform/sim/SimPlatform.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unordered_set>

namespace {

struct Harness {
    Harness() {
        platform::Log::SetConsoleEnabled(false);
        guide::AppSettings::Reset();
        guide::SiteSettings::Set(guide::SiteSettings{});
        project = guide::AppSettings::Instance().ListOfProjects->front();
        file = guide::ContentDatabase::GetPath(project);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    }

    platform::SimPlatform sim;
    guide::ProjectData project;
    std::string file;
};

Harness* harness = nullptr;

// Walks the tree as the views do; a level deeper than six or a row met twice is a fault.
void Walk(const guide::POIList& list, int depth, std::unordered_set<const guide::POIDataRow*>& seen) {
    if (!list) {
        return;
    }
    if (depth > 6) {
        std::abort();
    }
    for (const auto& row : *list) {
        if (!row || !seen.insert(row.get()).second) {
            std::abort();
        }
        Walk(row->Childrens, depth + 1, seen);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness = new Harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(harness->file, data, size);
    try {
        guide::ContentDatabase db(harness->project, [](bool, guide::ContentDatabase&) {});
        db.HasAnyValidData();
        for (auto& row : db.GetGroups("hu")) {
            row->ToString();
        }
        db.GetCategories("hu");
        auto pois = db.GetPOIs("hu");
        std::unordered_set<const guide::POIDataRow*> seen;
        Walk(pois, 1, seen);
        guide::ContentDatabase::searchPOI("1", pois);
        guide::ContentDatabase::searchPOI("01", pois);
        guide::ContentDatabase::searchPOIById(1, pois);
        db.Close();
    } catch (const std::exception&) {
        // Unreadable content is reported to the caller; that is the expected outcome here.
    }
    return 0;
}
