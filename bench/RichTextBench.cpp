// Cutting a 5,000-word POI description with 20 pictures as ParseHTML does (RE2), beside the same
// pattern and the same item building on a second, independent engine (PCRE2, interpreted and
// JIT) in the same run; and the whole layout of that description into elements, whose time is
// mostly the 20 pictures read and decoded one after another.
#include "app/media/DescriptionItems.h"
#include "app/media/ParseHTML.h"
#include "app/media/RichTextTag.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/gfx/PictureEncoder.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/scene/testing/SceneHarness.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "tests/support/DescriptionCorpus.h"
#include "tests/support/PcreRichTextTags.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string& Description() {
    static const std::string text = guide::testing::LongDescription(5000, 20, 0);
    return text;
}

struct Project {
    Project() {
        platform::Log::SetConsoleEnabled(false);
        guide::AppSettings::Reset();
        data.Id = 7;
    }
    platform::SimPlatform sim;
    guide::ProjectData data;
};

void ReportText(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Description().size()));
}

void BM_Re2Tags(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(guide::FindRichTextTags(Description()));
    }
    ReportText(state);
}

void BM_Pcre2Tags(benchmark::State& state) {
    const guide::testing::PcreRichTextTags pcre(state.range(0)
                                                    ? guide::testing::PcreRichTextTags::Mode::Jit
                                                    : guide::testing::PcreRichTextTags::Mode::Interpreted);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pcre.Find(Description()));
    }
    ReportText(state);
}

// What ParseHTML.run does before laying out: the tags, the items, broken pieces and long blocks.
void BM_ParseHTMLCut(benchmark::State& state) {
    Project project;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            guide::DescriptionItems(Description(), guide::FindRichTextTags(Description()), &project.data, 1));
    }
    ReportText(state);
}

void BM_Pcre2Cut(benchmark::State& state) {
    Project project;
    const guide::testing::PcreRichTextTags pcre(state.range(0)
                                                    ? guide::testing::PcreRichTextTags::Mode::Jit
                                                    : guide::testing::PcreRichTextTags::Mode::Interpreted);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            guide::DescriptionItems(Description(), pcre.Find(Description()), &project.data, 1));
    }
    ReportText(state);
}

// A malformed line as a broken export may leave it: picture tags whose quotes never close and
// no ">" on the line. A backtracking engine tries every way to split it.
std::string MalformedLine(int64_t tags) {
    std::string line;
    for (int64_t i = 0; i < tags; ++i) {
        line += "<img src='a ";
    }
    return line + "\n>";
}

void BM_Re2Malformed(benchmark::State& state) {
    const std::string text = MalformedLine(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(guide::FindRichTextTags(text));
    }
}

void BM_Pcre2Malformed(benchmark::State& state) {
    const std::string text = MalformedLine(state.range(0));
    const guide::testing::PcreRichTextTags pcre(state.range(1)
                                                    ? guide::testing::PcreRichTextTags::Mode::Jit
                                                    : guide::testing::PcreRichTextTags::Mode::Interpreted);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(pcre.Find(text));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

class Host : public platform::Component {};

// The whole layout: every text measured and set, every picture read, decoded on a worker and
// placed, frame by frame as on a phone, until the finish callback.
void BM_ParseHTMLLayout(benchmark::State& state) {
    platform::Log::SetConsoleEnabled(false);
    platform::SceneHarness h;
    platform::Network network(h.GetPlatform(), std::make_unique<platform::SimReachability>());
    guide::AppSettings::Reset();
    guide::ProjectData project;
    project.Id = 7;
    const fs::path folder = guide::AppSettings::Path("", &project);
    for (int i = 0; i < 20; ++i) {
        platform::Picture picture(1024, 768);
        picture.Fill({120, 90, 60, 255});
        const fs::path path = folder / ("media/pois/detail_" + std::to_string(i) + ".jpg");
        fs::create_directories(path.parent_path());
        platform::PictureEncoder::Save(picture, path, platform::PictureFormat::Jpeg);
    }
    platform::Element* page = h.GetCanvas().Root().AddChild("Page");
    page->SetSize({360, 640});
    auto* host = page->AddComponent<Host>();
    platform::Element* container = page->AddChild("Scroll")->AddChild("Body")->AddChild("Container");
    auto* stack = container->AddComponent<platform::VerticalLayoutGroup>();
    stack->SetChildControlSize(platform::Axes::None);
    container->AddComponent<platform::ContentSizeFitter>()->SetVerticalFit(platform::FitMode::PreferredSize);
    double runSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        container->DestroyChildren();
        h.RunFrames(1);
        platform::Element* reference = platform::Templates::Instantiate("DetailsViewRichText", *container);
        state.ResumeTiming();
        auto layout = std::make_shared<guide::ParseHTML>(*host);
        layout->setMaxImageWidth(300);
        layout->setProject(project);
        layout->setup(reference, Description());
        const auto start = std::chrono::steady_clock::now();
        layout->run();
        runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        while (!layout->Finished()) {
            h.RunFrames(1);
            std::this_thread::yield();
        }
    }
    // The part in the frame of the tap: the cut and the texts before the first picture.
    state.counters["run_ms"] = benchmark::Counter(runSeconds * 1000 / double(state.iterations()));
}

BENCHMARK(BM_ParseHTMLCut)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pcre2Cut)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Re2Tags)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pcre2Tags)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Re2Malformed)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pcre2Malformed)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseHTMLLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
