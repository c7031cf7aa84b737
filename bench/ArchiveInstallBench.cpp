// Installing a packaged content archive of about 100 MB in a few thousand files, the way the
// first start does it (read the archive into memory, check it against the limits, extract it with
// the stream form into a staging folder, check the content database, move the files into place and
// record the version), beside `unzip -q -o` of the same archive into the same kind of directory, in
// the same run.

#include "app/data/ContentInstall.h"
#include "bench/ChildProcess.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/storage/AssetFile.h"
#include "platform/storage/SqliteDatabase.h"
#include "platform/storage/ZipWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

using bench_support::CacheDir;

// Words drawn at random compress about as well as the guide's HTML texts.
std::vector<std::uint8_t> TextFile(std::mt19937& random, std::size_t size) {
    static const char* const words[] = {"the",    "abbey",   "monastery", "<p>",      "</p>",  "chapel",
                                        "saint",  "century", "built",     "garden",   "stone", "<b>",
                                        "</b>",   "visitor", "tower",     "library",  "and",   "of",
                                        "fresco", "altar",   "bell",      "cloister", "monk",  "1742,"};
    std::vector<std::uint8_t> bytes;
    // The last pass starts at size - 1 bytes at most and adds up to 10 ("monastery" and a
    // separator), so 16 spare bytes avoid a reallocation.
    bytes.reserve(size + 16);
    while (bytes.size() < size) {
        const char* word = words[random() % std::size(words)];
        bytes.insert(bytes.end(), word, word + std::strlen(word));
        bytes.push_back(random() % 11 == 0 ? '\n' : ' ');
    }
    // Cuts off the overrun, in the middle of a word if need be, so the file has exactly the size
    // asked for.
    bytes.resize(size);
    return bytes;
}

// Pictures do not compress: random bytes stand in for them.
std::vector<std::uint8_t> PictureFile(std::mt19937& random, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // Writes whole groups of four only. For a size of 10, bytes 0 to 7 are random and the last two
    // stay zero.
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        std::uint32_t v = random();
        std::memcpy(&bytes[i], &v, 4);
    }
    return bytes;
}

// A content database of about 3 MB: the three content tables with rows, and pages of other data.
std::vector<std::uint8_t> ContentDatabase(std::mt19937& random) {
    fs::path file = CacheDir() / "bench-content.db";
    // A file left by an interrupted run would already hold the tables, and CREATE TABLE would fail
    // on it.
    fs::remove(file);
    {
        // The inner block destroys the statements and then the database object before the file is
        // read back below.
        platform::SqliteDatabase db(file, platform::SqliteOpenMode::ReadWriteCreate);
        // One transaction spans all the inserts up to the COMMIT, which spares a commit for each
        // row. Waiting for the disk is switched off because the file is only temporary.
        db.Exec("PRAGMA synchronous = OFF; BEGIN;"
                "CREATE TABLE Groups (Id integer, Name varchar, Language varchar);"
                "CREATE TABLE Categories (Id integer, Name varchar, GroupId integer, Language varchar);"
                "CREATE TABLE POIs (Id integer, Name varchar, Category integer, Codename varchar, Language "
                "varchar);"
                "CREATE TABLE Texts (Id integer, Body blob);"
                "INSERT INTO Groups VALUES (1, 'Abbey', 'hu');"
                "INSERT INTO Categories VALUES (1, 'Church', 1, 'hu');");
        // ?1 appears twice, so a single bind fills both Id and Codename.
        auto poi = db.Prepare("INSERT INTO POIs VALUES (?1, 'POI', 1, ?1, 'hu')");
        auto text = db.Prepare("INSERT INTO Texts VALUES (?1, ?2)");
        for (int i = 1; i <= 1000; ++i) {
            poi.Bind(1, i).Step();
            // SQLite refuses new values on a statement that has been stepped until it is reset.
            poi.Reset();
            // 1000 bodies of 3000 random bytes make up the 3 MB.
            std::vector<std::uint8_t> body = PictureFile(random, 3000);
            text.Bind(1, i)
                .Bind(2, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))
                .Step();
            text.Reset();
        }
        db.Exec("COMMIT");
    }
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    return bytes;
}

// About 100 MB: 2400 texts of 2 to 20 KB and 720 pictures of 40 to 170 KB in 60 folders.
const fs::path& PackagedArchive() {
    // The lambda runs once per process, on the first call; later calls return the stored path.
    static const fs::path file = [] {
        fs::path f = CacheDir() / "packaged-content-100mb-v3.zip";
        // An archive in the cache is reused if it is larger than 50,000,000 bytes. A change to the
        // generator below therefore takes effect only once that file is deleted or its name is
        // changed.
        if (fs::exists(f) && fs::file_size(f) > 50'000'000) {
            return f;
        }
        // The seed is fixed, so a rebuilt archive gets the same file names, sizes and contents.
        std::mt19937 random(20240601);
        // The archive is written under another name and renamed after Close, so an interrupted run
        // leaves no half-written file under the final name.
        fs::path partial = f;
        partial += ".partial";
        platform::ZipWriter writer(partial);
        for (int i = 0; i < 2400; ++i) {
            // The remainder spreads the files over 30 folders: number 31 becomes
            // text/1/poi31.html.
            std::string name = "text/" + std::to_string(i % 30) + "/poi" + std::to_string(i) + ".html";
            writer.AddFile(name, TextFile(random, 2048 + random() % 18000),
                           platform::ZipCompression::Deflate);
        }
        // Sizes run from 40,000 to 169,999 bytes, about 105,000 on average, so the pictures come
        // to some 76 MB and the texts above to some 26 MB.
        for (int i = 0; i < 720; ++i) {
            std::string name = "media/" + std::to_string(i % 30) + "/picture" + std::to_string(i) + ".jpg";
            writer.AddFile(name, PictureFile(random, 40000 + random() % 130000),
                           platform::ZipCompression::Store);
        }
        writer.AddFile("database.db", ContentDatabase(random), platform::ZipCompression::Deflate);
        writer.Close();
        fs::rename(partial, f);
        return f;
    }();
    return file;
}

// Deletes whatever the previous iteration left, so each install starts in an empty folder.
fs::path FreshDestination(const std::string& name) {
    fs::path dir = CacheDir() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::uintmax_t ExtractedBytes(const fs::path& dir) {
    std::uintmax_t total = 0;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        if (item.is_regular_file()) {
            total += item.file_size();
        }
    }
    return total;
}

void BM_StreamFormInstall(benchmark::State& state) {
    // Fetched before the loop, so that building the archive never counts as install time.
    const fs::path& archive = PackagedArchive();
    platform::Platform::Config config;
    config.Paths.DataDir = CacheDir() / "install-data";
    config.Paths.CacheDir = CacheDir() / "install-data" / "cache";
    config.Paths.AssetsDir = CacheDir();
    config.Paths.CreateWritable();
    config.Device = platform::DeviceInfo::Desktop("hu.tarvesta.velmorinov", "1.0.0");
    platform::Platform platform(std::move(config));
    // Declared outside the loop because the last iteration's folder is measured after it.
    fs::path destination;
    for (auto _ : state) {
        // Deleting the previous tree of a few thousand files is kept out of the measured time.
        state.PauseTiming();
        destination = FreshDestination("install-stream");
        state.ResumeTiming();
        platform::AssetFile read(archive);
        read.WaitFor(std::chrono::seconds(60));
        std::vector<std::uint8_t> bytes = read.TakeBytes();
        guide::ContentInstall install(destination, "VersionCode.velmorinov1");
        install.AddBytes(bytes);
        install.Commit(1, guide::ContentInstall::DatabaseCheck::HoldsContent);
    }
    state.counters["MB"] = static_cast<double>(ExtractedBytes(destination)) / 1e6;
    // The key is the one given to ContentInstall above. The default of -1 differs from the
    // committed version 1, so a missing entry is reported as an error.
    if (platform.Prefs().GetInt("VersionCode.velmorinov1", -1) != 1) {
        state.SkipWithError("the version was not recorded");
    }
}

void BM_UnzipCommand(benchmark::State& state) {
    const fs::path& archive = PackagedArchive();
    fs::path destination;
    for (auto _ : state) {
        state.PauseTiming();
        destination = FreshDestination("install-unzip");
        state.ResumeTiming();
        // The shell and the start of the unzip process are part of the measured time. -o
        // overwrites without asking, so the command cannot stop at a prompt.
        std::string command = "unzip -q -o '" + archive.string() + "' -d '" + destination.string() + "'";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed");
            return;
        }
    }
    state.counters["MB"] = static_cast<double>(ExtractedBytes(destination)) / 1e6;
}

// Wall-clock time is needed for a fair comparison: unzip works in a child process, whose CPU time
// would not be counted for this one.
BENCHMARK(BM_StreamFormInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Prints the console report and then the stream form's time as a share of unzip's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as means, and failed runs, are left out. With repetitions, the last
            // one replaces those before it.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The function name comes without the suffixes that the options add to the full
                // name, so the plain lookups in Finalize match.
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ours = times_.find("BM_StreamFormInstall");
        auto unzip = times_.find("BM_UnzipCommand");
        // A filter on the command line may leave out one of the two, and then no ratio is printed.
        // Both must report in the same unit: 900 ms against 1200 ms prints 0.75.
        if (ours != times_.end() && unzip != times_.end() && unzip->second > 0) {
            std::printf("stream form / unzip -q: %.2f (%.1f ms vs %.1f ms)\n", ours->second / unzip->second,
                        ours->second, unzip->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    platform::Log::SetConsoleMinimum(platform::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    // The first call builds the archive if needed, before any benchmark runs.
    std::printf("archive: %s (%.1f MB)\n", PackagedArchive().c_str(),
                static_cast<double>(fs::file_size(PackagedArchive())) / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The work folders go but the archive stays for the next run. With the error code, a failed
    // removal does not throw.
    for (const char* name : {"install-stream", "install-unzip", "install-data"}) {
        std::error_code ec;
        fs::remove_all(CacheDir() / name, ec);
    }
    return 0;
}
