// Whole-run timing of `quorvane export` of a letter document beside the floor program
// (bench_floorLetters: cairo + pango drawing the same pages directly), and of `quorvane open`
// of the same document beside Python's json.load of the file. Each run is a child of a fresh
// small process, so its peak memory is its own; medians of five interleaved runs.
//   bench_exportBench [PAGES...]     default 1000 10000
// Build it without sanitizers (the release preset) for figures worth comparing.
//
// What the profile showed (perf record --call-graph dwarf, 3,000 pages): the export spent 64%
// in IDocument::pages(), because the run asked for the whole page list before every page; and
// opening spent most of its time in nlohmann's callback parser, which rescans the parent
// container after every value it keeps (quadratic over the objects array). The export now takes
// the page list once (again only after a provider processed a command or removed an object),
// and the reader counts the depth in a SAX handler around the DOM builder.
//
// Measured after that (release build, shared 15-core machine, medians of five):
//   1,000 pages:  export 0.99 s, 97 MiB   floor 0.95 s, 13 MiB   1.04x time, 7.5x memory
//                 open   0.19 s, 41 MiB   json.load 0.41 s       0.45x time
//   10,000 pages: export 11.8 s, 722 MiB  floor 6.1 s, 13 MiB    1.93x time, 55x memory
//                 open   1.65 s, 227 MiB  json.load 1.31 s       1.26x time
// A flat profile of the 10,000-page export (perf record -F 500) had no hot spot of ours left:
// harfbuzz 23%, pango 15%, cairo 12% (the text drawing), libc 17% (mostly malloc and free of
// the composition), libqvhost 10%, the kernel 7% (page faults). The memory was the
// compositions, which every story kept until the export's copy was closed. A story one frame
// shows whole now drops its composition once drawn; after that:
//   1,000 pages:  export 1.09 s, 46 MiB   floor 0.71 s, 13 MiB   1.54x time, 3.5x memory
//   10,000 pages: export 8.94 s, 227 MiB  floor 6.30 s, 13 MiB   1.42x time, 17x memory
//                 open   2.02 s, 227 MiB  json.load 1.31 s       1.54x time
// 10,000 pages take 8.2x the time of 1,000, and the export's peak is the open document's own
// (the snapshot fits in what the JSON text and tree of the open gave back). Figures move by
// about 30% between runs on the shared machine; compare ratios of one run.

#include "letterPages.h"
#include "measuredRun.h"

#include "host/IDataBase.h"
#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

using bench::Run;

int measure(const std::string& resultFile, char** argv) {
    return bench::measureChild(resultFile, "", false, argv);
}

Run run(const fs::path& self, const fs::path& resultFile, const std::vector<std::string>& argv) {
    return bench::runMeasured(self, {resultFile.string()}, argv);
}

// The letter on every page: its text and the logo.
void writeLetters(const fs::path& file, int32_t pages, const fs::path& logo) {
    host::testing::resetHost();
    {
        host::testing::DocBuilder b(false);
        b.pages(pages, qvbench::kPageWidth, qvbench::kPageHeight);
        const double* t = qvbench::kTextFrame;
        const double* l = qvbench::kLogoFrame;
        for (int32_t i = 0; i < pages; ++i) {
            b.onSpread(i)
                .textFrame({t[0], t[1], t[2], t[3]}, qvbench::kLetterText)
                .graphicFrame({l[0], l[1], l[2], l[3]})
                .image(logo.string());
        }
        if (host::writeDocumentFile(*b.db(), file.string()) != host::kSuccess) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
        }
    }
    host::testing::resetHost();
}

struct Series {
    const char* name;
    std::vector<std::string> argv;
    std::vector<Run> runs;
    Run median() const {
        std::vector<Run> ok;
        for (const Run& r : runs) {
            if (!r.ok) {
                return {};
            }
            ok.push_back(r);
        }
        if (ok.empty()) {
            return {};
        }
        std::sort(ok.begin(), ok.end(),
                  [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
        Run m = ok[ok.size() / 2];
        std::sort(ok.begin(), ok.end(),
                  [](const Run& a, const Run& b) { return a.peakKiB < b.peakKiB; });
        m.peakKiB = ok[ok.size() / 2].peakKiB;
        return m;
    }
};

void compare(const Series& ours, const Series& peer) {
    const Run a = ours.median();
    const Run b = peer.median();
    const auto mib = [](const Run& r) { return static_cast<double>(r.peakKiB) / 1024.0; };
    if (!a.ok || !b.ok) {
        std::printf("  %-8s %s    %-8s %s\n", ours.name, a.ok ? "ok" : "failed", peer.name,
                    b.ok ? "ok" : "failed");
        return;
    }
    std::printf("  %-8s %8.3f s %8.1f MiB   %-8s %8.3f s %8.1f MiB   ratio %5.2fx time, %5.2fx "
                "memory\n",
                ours.name, a.seconds, mib(a), peer.name, b.seconds, mib(b), a.seconds / b.seconds,
                mib(a) / mib(b));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--measure") {
        return measure(argv[2], argv + 3);
    }
    std::vector<int32_t> sizes;
    for (int i = 1; i < argc; ++i) {
        int32_t n = 0;
        const std::string text = argv[i];
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc() && ptr == text.data() + text.size() && n > 0) {
            sizes.push_back(n);
        }
    }
    if (sizes.empty()) {
        sizes = {1000, 10000};
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path bin = self.parent_path();
    const fs::path logo = fs::path(QV_SOURCE_DIR) / "examples" / "letter" / "logo.png";
    const fs::path dir = fs::temp_directory_path() / ("qv-exportbench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path result = dir / "result";
    for (int32_t pages : sizes) {
        const fs::path doc = dir / ("letters" + std::to_string(pages) + ".qvdoc");
        writeLetters(doc, pages, logo);
        Series exportRun{"export",
                         {(bin / "quorvane").string(), "export", doc.string(), "--preset",
                          "[Print]", "-o", (dir / "ours.pdf").string()},
                         {}};
        Series floor{"floor",
                     {(bin / "bench_floorLetters").string(), std::to_string(pages),
                      (dir / "floor.pdf").string(), logo.string()},
                     {}};
        Series openRun{"open", {(bin / "quorvane").string(), "open", doc.string()}, {}};
        Series json{
            "json.load",
            {"python3", "-c", "import json,sys; json.load(open(sys.argv[1]))", doc.string()},
            {}};
        for (int i = 0; i < 5; ++i) {
            for (Series* s : {&exportRun, &floor, &openRun, &json}) {
                s->runs.push_back(run(self, result, s->argv));
            }
        }
        std::printf("%d pages (document %.1f MiB)\n", pages,
                    static_cast<double>(fs::file_size(doc)) / (1024.0 * 1024.0));
        compare(exportRun, floor);
        compare(openRun, json);
    }
    fs::remove_all(dir);
    return 0;
}
