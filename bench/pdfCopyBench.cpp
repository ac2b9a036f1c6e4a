// Reading a 500-page PDF file and writing it back: in process through MyPDFDoc, and as whole
// programs (qvtool pdf-copy beside qpdf in.pdf out.pdf) with their peak memory.

#include "pdf/MyPDFDoc.h"
#include "pdf/flateCompression.h"
#include "tests/support/pdfBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Builds a 500-page PDF once, then times three ways of copying it: in this process, through qvtool
// and through qpdf. The two program benchmarks take a detour: the benchmark starts its own
// executable again with "--qv-measure", that helper starts the program, waits for it and prints
// its peak memory, and the number comes back through a pipe. All of them share one input file in a
// folder named after the process id, both made on first use and removed at the end of main.
// Failure travels as -1 up to the benchmark loop, which then reports an error in place of a time.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Keep this a multiple of 50: the pages are made in whole groups of 50, while the root's /Count
// takes this number as it stands. With 520 there would be 10 groups, so 500 pages under a count of
// 520.
constexpr int kPages = 500;

// Created on the first call and the same path afterwards. An unset or empty TMPDIR falls back to
// /tmp, and the process id keeps runs at the same time apart.
fs::path workDir() {
    static const fs::path dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        fs::path d = fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
                     ("qv-pdf-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Pages with a Flate text stream each, a shared font and Resources, and a small RGB image
// every tenth page, in a two-level page tree.
std::string makeDocument() {
    std::vector<std::string> objects;
    // Returns the 1-based object number used in "n 0 R" references, so object n sits at objects[n
    // - 1].
    const auto add = [&objects](std::string body) {
        objects.push_back(std::move(body));
        return objects.size();
    };
    const auto stream = qvtest::pdfStream;
    add("<</Type /Catalog /Pages 2 0 R>>");
    // Its slot is taken now because the catalog and the group nodes refer to it as object 2, while
    // its /Kids are known only after the loop.
    add(""); // the page-tree root, filled in below
    const std::size_t font = add("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>");
    std::string pixels;
    // Three bytes a pixel, 64 * 64 * 3 = 12288 in all, which must match the width, height and bit
    // depth declared for the image.
    for (int i = 0; i < 64 * 64; ++i) {
        pixels += static_cast<char>(i % 251);
        pixels += static_cast<char>(i % 13);
        pixels += static_cast<char>(i % 7);
    }
    const std::size_t image =
        add(stream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB "
                   "/BitsPerComponent 8 /Filter /FlateDecode",
                   qv::compressedData(pixels).value()));
    const std::size_t resources =
        add("<</Font <</F1 " + std::to_string(font) + " 0 R>> /XObject <</Im1 " +
            std::to_string(image) + " 0 R>>>>");
    std::string rootKids;
    for (int group = 0; group < kPages / 50; ++group) {
        // Reserved before its pages, since each page names it as /Parent and it in turn needs
        // their numbers. The first group gets node 6, its first page contents 7 and page 8; the
        // second group's node is 107.
        const std::size_t node = add("");
        std::string kids;
        for (int p = 0; p < 50; ++p) {
            const int number = group * 50 + p + 1;
            std::string content;
            for (int line = 0; line < 40; ++line) {
                // Baselines run from 780 down to 780 - 39 * 18 = 78, so all 40 lines stay on the
                // 842-point page.
                content += "BT /F1 10 Tf 40 " + std::to_string(780 - line * 18) + " Td (Page " +
                           std::to_string(number) + ", line " + std::to_string(line) +
                           " of the benchmark document) Tj ET\n";
            }
            if (number % 10 == 0) {
                content += "q 100 0 0 100 400 40 cm /Im1 Do Q\n";
            }
            const std::size_t contents =
                add(stream("/Filter /FlateDecode", qv::compressedData(content).value()));
            const std::size_t page =
                add("<</Type /Page /Parent " + std::to_string(node) +
                    " 0 R /MediaBox [0 0 595 842] /Resources " + std::to_string(resources) +
                    " 0 R /Contents " + std::to_string(contents) + " 0 R>>");
            kids += std::to_string(page) + " 0 R ";
        }
        objects[node - 1] = "<</Type /Pages /Parent 2 0 R /Count 50 /Kids [" + kids + "]>>";
        rootKids += std::to_string(node) + " 0 R ";
    }
    objects[1] = "<</Type /Pages /Count " + std::to_string(kPages) + " /Kids [" + rootKids + "]>>";

    return qvtest::buildPdf(objects, "/Root 1 0 R");
}

// Callers ask for the path before their timing loop, so building the document is not part of the
// measured time.
const fs::path& inputFile() {
    static const fs::path path = [] {
        const fs::path p = workDir() / "in.pdf";
        std::ofstream(p, std::ios::binary) << makeDocument();
        return p;
    }();
    return path;
}

// Runs a program to its end with its output discarded; its peak resident memory in
// kilobytes, or -1 when it failed.
long spawnAndWait(const std::vector<std::string>& argv, int stdoutFd) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        // The pointers refer to the strings in argv, which must stay alive and unchanged until the
        // spawn call returns.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Searches PATH when the name has no slash, which is how plain "qpdf" is found. It returns an
    // error number rather than setting errno.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where getrusage for children would give the largest
    // of all those waited for so far.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

// Linux carries a process's peak memory across exec, so a program started straight from this
// (large) process would report our peak. A fresh copy of this program, small, starts it
// instead and prints what it used.
long runMeasured(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    std::vector<std::string> helper{fs::read_symlink("/proc/self/exe").string(), "--qv-measure"};
    helper.insert(helper.end(), argv.begin(), argv.end());
    // Waiting before reading cannot block the helper, as the one number it prints fits easily in
    // the pipe's buffer. The value returned here is the helper's own peak and serves just as a
    // sign of success.
    const long ok = spawnAndWait(helper, fds[1]);
    // Our copy of the write end must be closed before the read, or a helper that printed nothing
    // would leave the read waiting forever instead of seeing end of file.
    close(fds[1]);
    char text[32] = {};
    const ssize_t n = read(fds[0], text, sizeof text - 1);
    close(fds[0]);
    long kb = -1;
    if (ok >= 0 && n > 0) {
        std::from_chars(text, text + n, kb);
    }
    return kb;
}

// Expects qvtool in the same folder as this benchmark's executable.
fs::path qvtoolPath() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "qvtool";
}

void BM_MyPDFDocReadWrite(benchmark::State& state) {
    const std::string in = inputFile().string();
    const std::string out = (workDir() / "out-inprocess.pdf").string();
    for (auto _ : state) {
        // The document is let go at the end of each pass, so its release is timed along with the
        // read and write.
        const auto doc = qv::MyPDFDoc::pdfDocWithPath(in);
        if (doc->pages().size() != kPages || !doc->writeToFile(out)) {
            state.SkipWithError("read or write failed");
            break;
        }
    }
    state.counters["inputKB"] = static_cast<double>(fs::file_size(inputFile())) / 1024.0;
}

// The time covers starting the helper as well as the program, equally for both programs compared.
// The peak reported is the highest of all passes.
void programBenchmark(benchmark::State& state, const std::vector<std::string>& argv) {
    long peak = 0;
    for (auto _ : state) {
        const long kb = runMeasured(argv);
        if (kb < 0) {
            state.SkipWithError(("cannot run " + argv[0]).c_str());
            // SkipWithError does not end the loop by itself, so the break is needed.
            break;
        }
        peak = std::max(peak, kb);
    }
    state.counters["peakRSS_KB"] = static_cast<double>(peak);
}

void BM_QvtoolPdfCopy(benchmark::State& state) {
    programBenchmark(state, {qvtoolPath().string(), "pdf-copy", inputFile().string(),
                             (workDir() / "out-qvtool.pdf").string()});
}

void BM_QpdfCopy(benchmark::State& state) {
    programBenchmark(state, {"qpdf", inputFile().string(), (workDir() / "out-qpdf.pdf").string()});
}

BENCHMARK(BM_MyPDFDocReadWrite)->Unit(benchmark::kMillisecond);
// The work happens in child processes, so this process's CPU time would say little; wall time is
// used for the result and for choosing the number of passes.
BENCHMARK(BM_QvtoolPdfCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QpdfCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments and before anything builds the
    // input, which keeps the helper small. At least a program name must follow the flag.
    if (argc > 2 && std::string(argv[1]) == "--qv-measure") {
        // The -1 discards the program's output, leaving the number below as all that reaches the
        // pipe.
        const long kb = spawnAndWait(std::vector<std::string>(argv + 2, argv + argc), -1);
        std::printf("%ld", kb);
        return kb < 0 ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    // The error_code form does not throw, so a failed cleanup leaves the exit status at 0.
    fs::remove_all(workDir(), error);
    return 0;
}
