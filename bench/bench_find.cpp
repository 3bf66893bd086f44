// Times the table's find over one date of a synthetic log against a plain read-and-memchr
// of the same bytes in the same run, for texts found nowhere, in one row, in every row,
// and a single letter that stands in every row's date as well; and the same find as a
// browser asks it of a page, with the memory that page holds before and after.
//
//   bench_find [size in MB [text]]      (default: 200, and four texts)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "SyntheticLog.h"
#include "app/App.h"
#include "app/Session.h"
#include "logview/LineScan.h"
#include "logview/pgLog.h"
#include "platform/runtime/ByteSource.h"
#include "platform/runtime/FolderItem.h"
#include "platform/runtime/TextFind.h"
#include "platform/testing/TestHarness.h"

namespace {

using namespace bench;

template <class F>
double Best(int times, F&& f) {
    double best = 1e9;
    for (int i = 0; i < times; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t megabytes = argc > 1 ? std::stoull(argv[1]) : 200;
    const fs::path folder = fs::temp_directory_path() / ("brix-bench-find-" + std::to_string(::getpid()));
    fs::create_directories(folder / "mnt" / "pen");
    const fs::path log = folder / "mnt" / "pen" / "userdata.csv";
    const std::uint64_t bytes = WriteLog(log, megabytes << 20, "\n", true);
    std::printf("one date of %.0f MB (%llu lines); best of 5, warm cache\n", static_cast<double>(bytes) / 1e6,
                static_cast<unsigned long long>(ReadAndCount(log)));

    const double reference = Best(5, [&] { ReadAndCount(log); });
    std::printf("%-22s %10s %10s %12s %8s\n", "text", "rows", "find s", "reference s", "ratio");
    platform::FileByteSource source(log.string());
    std::vector<std::string> texts = {"not in the log", "5123,B000", "J. ORTIZ", "2"};
    if (argc > 2) texts = {argv[2]};
    for (const std::string& text : texts) {
        std::uint64_t rows = 0;
        const double seconds = Best(5, [&] {
            rows = 0;
            ScanLines(source, 0, source.Size(), platform::TextFinder(text), [&](const LineMatch&) {
                ++rows;
                return true;
            });
        });
        std::printf("%-22s %10llu %10.3f %12.3f %8.2f\n", ('"' + text + '"').c_str(),
                    static_cast<unsigned long long>(rows), seconds, reference, seconds / reference);
    }

    // As a browser asks it: the page open on that date, a find with no match in it.
    platform::SetFileSystemRoot(folder.string());
    App app;
    platform::testing::TestHarness harness(app);
    auto session = harness.NewSession();
    auto channel = harness.Connect(*session);
    const double before = RssMiB();
    const double page = Best(5, [&] {
        channel->TakeMessages();
        harness.Raise(*session, "lbData", "Find", R"({"text":"not in the log","back":false})");
    });
    std::printf("%-22s %10s %10.3f %12.3f %8.2f   resident %.1f MiB before, %.1f after\n", "through the page", "-",
                page, reference, page / reference, before, RssMiB());
    fs::remove_all(folder);
    return 0;
}
