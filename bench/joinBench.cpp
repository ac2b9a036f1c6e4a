// Whole-run timing of joining chunk files: our join (through qvtool pdf-join) beside
// "qpdf --empty --pages ... --" and pdfunite on the same files, each in a child process so that
// its own peak memory is measured.
//   bench_joinBench [CHUNKS [PAGES]]     default 200 chunks of 50 pages
// Build it without sanitizers (the release preset) for figures worth comparing.

#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

std::size_t argument(int argc, char** argv, int index, std::size_t fallback) {
    if (argc <= index) {
        return fallback;
    }
    std::size_t value = 0;
    const std::string text = argv[index];
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && value > 0 ? value : fallback;
}

// A chunk like an export's: A4 pages with a few lines of text in a shared font.
void writeChunk(const fs::path& file, std::size_t chunk, std::size_t pages) {
    auto doc = qv::MyPDFDoc::pdfDoc();
    auto fonts = qv::MyPDFDictionary::create();
    fonts->setObject(qv::MyPDFDictionary::courier(), "F1");
    for (std::size_t i = 0; i < pages; ++i) {
        const auto page = doc->addPageWithRect({0, 0, 595.276, 841.89});
        std::string content = "BT /F1 11 Tf 56 780 Td 14 TL\n";
        for (int line = 0; line < 30; ++line) {
            content += "(Chunk " + std::to_string(chunk) + " page " + std::to_string(i + 1) +
                       " line " + std::to_string(line) + ": Dear customer, ...) '\n";
        }
        content += "ET\n0.2 0.4 0.8 rg 56 56 483 40 re f\n";
        std::static_pointer_cast<qv::MyPDFStream>(page->contents())->setData(content);
        std::static_pointer_cast<qv::MyPDFDictionary>(page->resources())->setObject(fonts, "Font");
    }
    doc->writeToFile(file.string());
}

struct Run {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

// Measuring mode: a fresh small process forks and runs the program, so the child's peak memory
// is its own and not that of the process that generated the chunks. Writes
// "status seconds peakKiB" to the result file.
int measure(const std::string& resultFile, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        return 1;
    }
    if (pid == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    FILE* out = std::fopen(resultFile.c_str(), "w");
    if (out == nullptr) {
        return 1;
    }
    std::fprintf(out, "%d %f %ld\n", code, seconds, usage.ru_maxrss);
    std::fclose(out);
    return 0;
}

Run run(const fs::path& self, const fs::path& resultFile, const std::vector<std::string>& argv) {
    std::vector<std::string> all{self.string(), "--measure", resultFile.string()};
    all.insert(all.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const auto& a : all) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    Run result;
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return result;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return result;
    }
    FILE* in = std::fopen(resultFile.c_str(), "r");
    if (in == nullptr) {
        return result;
    }
    int code = -1;
    if (std::fscanf(in, "%d %lf %ld", &code, &result.seconds, &result.peakKiB) == 3) {
        result.ok = code == 0;
    }
    std::fclose(in);
    return result;
}

void report(const char* name, const Run& r, const fs::path& out) {
    std::error_code error;
    const auto size = fs::file_size(out, error);
    if (!r.ok) {
        std::printf("%-10s failed\n", name);
        return;
    }
    if (error) {
        std::printf("%-10s %8.3f s %10.1f MiB peak (the measuring floor)\n", name, r.seconds,
                    static_cast<double>(r.peakKiB) / 1024.0);
        return;
    }
    std::printf("%-10s %8.3f s %10.1f MiB peak %10.1f MiB written\n", name, r.seconds,
                static_cast<double>(r.peakKiB) / 1024.0,
                error ? 0.0 : static_cast<double>(size) / (1024.0 * 1024.0));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--measure") {
        return measure(argv[2], argv + 3);
    }
    const std::size_t chunks = argument(argc, argv, 1, 200);
    const std::size_t pages = argument(argc, argv, 2, 50);
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path qvtool = self.parent_path() / "qvtool";
    const fs::path dir = fs::temp_directory_path() / ("qv-joinbench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    std::vector<std::string> files;
    for (std::size_t c = 0; c < chunks; ++c) {
        const fs::path file = dir / ("quorvane_" + std::to_string(c) + ".pdf");
        writeChunk(file, c, pages);
        files.push_back(file.string());
    }
    std::printf("join %zu chunks of %zu pages (%zu pages)\n", chunks, pages, chunks * pages);

    report("floor", run(self, dir / "result", {"true"}), dir / "none");

    std::vector<std::string> ours{qvtool.string(), "pdf-join", (dir / "ours.pdf").string()};
    ours.insert(ours.end(), files.begin(), files.end());
    ours.insert(ours.end(), {"--group", std::to_string(pages)});
    report("qvtool", run(self, dir / "result", ours), dir / "ours.pdf");

    std::vector<std::string> qpdf{"qpdf", "--empty", "--pages"};
    qpdf.insert(qpdf.end(), files.begin(), files.end());
    qpdf.insert(qpdf.end(), {"--", (dir / "qpdf.pdf").string()});
    report("qpdf", run(self, dir / "result", qpdf), dir / "qpdf.pdf");

    std::vector<std::string> unite{"pdfunite"};
    unite.insert(unite.end(), files.begin(), files.end());
    unite.push_back((dir / "pdfunite.pdf").string());
    report("pdfunite", run(self, dir / "result", unite), dir / "pdfunite.pdf");

    fs::remove_all(dir);
    return 0;
}
