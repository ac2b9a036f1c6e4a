// Loads a generated delimited-text file (20 columns, quoted fields with separators, doubled
// quotes and line breaks, umlauts; 200 MB by default) through MyTabData and reads the same file
// with Python's csv module in the same run (the two in turn), printing both throughputs and their
// ratio. Then the heap the loaded table holds, per byte of file, for that long table, for a wide
// one (1,000 columns) and for a table of one 37,000-character column name over 70,000 lines.
// The files are made at run time in a private temporary folder and removed afterwards.
//   bench_tabDataLoad [MEGABYTES]   (default 200)
//
// Profile (perf record, 200 MB): before records shared their column names, each record was a
// map holding its own copy of every name (13x the file in memory, tear-down 28% of the run);
// now a record is one block of its texts over the table's names. Then a memchr per cell for
// doubled quotes, the string's doublings while the file was read and UTF-8 validation of each
// umlaut through the general decoder were a third of the load; they are gone. What remains is
// the tokenizer's byte scans, UTF-8 validation, the line-end pass and the records' allocations.
// Measured (release, loaded machine): 148 MB/s, 3.1x csv.reader, 5.1x csv.DictReader; heap
// 1.8 bytes per byte of file (long), 1.1 (wide).
//
// Then, profiling `qvtool table FILE --count` after each step:
// - cellEnd's byte loop, the line-end pass (a memchr and memmove per LF) and the doubled-quote
//   copy were a third of the run. Now one pass reads the line ends as they are, scans 16 bytes
//   at a time (SSE2) for separator, CR, LF and quote, and copies a cell only when it holds a LF
//   or a quote. isValidUtf8 was then the largest item (17%): skipping ASCII 16 bytes at a time
//   straight to the first high byte, and a range check per sequence instead of the decoder,
//   made it 6%. (A branch-free 16-byte check of blocks of two-byte letters gained nothing here
//   and was dropped.)
// - Two allocations per record (dictionary, block of texts) became none: both are cut from an
//   arena per load (plat::TextArena). Page faults were then a third of the run: the records'
//   memory and the 200 MB file buffer. Huge pages (MADV_HUGEPAGE) gave 0.3 to 1.0 s of system
//   time from run to run (compaction on a busy machine) and MADV_POPULATE_WRITE on the loading
//   thread nothing (the cost is zeroing and charging pages, not the traps): both dropped.
// - The file is read and tokenized in pieces (1 MB, then 256 KB), so it is never held whole:
//   peak RSS of the command 585 MB -> 352 MB.
// - The remaining faults and the reading left the loading thread: the arena's next 2 MB chunk is
//   touched on another thread (textDictionary's faults 20% of the run -> 0.3%), and the next
//   piece of the file is read and checked on another. Best of 8 alternating runs of the command
//   went 1.06 s -> 0.88 s, then the median 0.90 s -> 0.84 s (loaded machine).
// What remains on the loading thread: the tokenizer's work per cell (run 15%, addCell 9%),
// copying the texts into the records (textDictionary 9%), the pieces' copy into the pending
// buffer (5%), tearing records down.
// Measured (release, 5 interleaved runs): quiet machine (load 5 on 15 cores) 603 MB/s, 5.0x
// csv.reader (best and median), 7.7x csv.DictReader; busy (load 13) 290-390 MB/s, 3.3x-3.9x,
// 5.5x: ours uses three threads, Python one, so ours loses more to a busy machine. Heap 1.64
// bytes per byte of file (long), 1.12 (wide).

#include "datasource/MyTabData.h"
#include "platform/core/childProcess.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 20;
constexpr int kRuns = 5;
constexpr int kWideColumns = 1000;

// Bytes of heap in use: what a table holds once loaded, beside what was in use before.
std::size_t heapInUse() {
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// Cells of every kind the reader meets: plain, umlauts, quoted with separators and doubled
// quotes, quoted line breaks, empty. The quoting is such that RFC 4180 readers agree.
std::string cell(int row, int column) {
    switch ((row + column) % 8) {
    case 0:
        return std::to_string(row * 31 + column);
    case 1:
        return "M\xC3\xBCller-L\xC3\xBC"
               "denscheid";
    case 2:
        return "\"Stra\xC3\x9F"
               "e " +
               std::to_string(row % 300) + "; K\xC3\xB6ln\"";
    case 3:
        return "\"Er sagt \"\"gr\xC3\xBC\xC3\x9F Gott\"\" und geht\"";
    case 4:
        return "";
    case 5:
        return "\"Zeile eins\nZeile zwei\"";
    case 6:
        return "Gr\xC3\xB6\xC3\x9F"
               "e " +
               std::to_string(column) + " \xC3\x84rger \xC3\x96l";
    default:
        return "plain text value " + std::to_string(row);
    }
}

std::uint64_t generate(const fs::path& path, std::uint64_t targetBytes, int columns = kColumns) {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int c = 0; c < columns; ++c) {
        if (c > 0) {
            line += ';';
        }
        line += "Spalte";
        line += std::to_string(c + 1);
    }
    line += "\r\n";
    std::uint64_t written = 0;
    for (int row = 0; written < targetBytes; ++row) {
        out << line;
        written += line.size();
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c > 0) {
                line += ';';
            }
            line += cell(row, c);
        }
        line += "\r\n";
    }
    return written;
}

constexpr const char* kPythonReader = R"(
import csv, sys, time
path, mode = sys.argv[1], sys.argv[2]
best = None
for _ in range(int(sys.argv[3])):
    start = time.perf_counter()
    with open(path, encoding='utf-8', newline='') as f:
        reader = csv.DictReader(f, delimiter=';') if mode == 'dict' else csv.reader(f, delimiter=';')
        n = sum(1 for _ in reader)
    t = time.perf_counter() - start
    best = t if best is None or t < best else best
print(best, n)
)";

// A header of one long name without a separator over many one-cell lines.
std::uint64_t generateOneWideName(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    std::string text(37000, 'k');
    for (int i = 0; i < 70000; ++i) {
        text += "\n" + std::to_string(i % 10);
    }
    out << text;
    return text.size();
}

// Heap held by the loaded table per byte of file.
void reportMemory(const char* what, const fs::path& file, std::uint64_t bytes) {
    malloc_trim(0);
    const std::size_t before = heapInUse();
    const auto table = qv::MyTabData::tabDataWithFile(file.string());
    const std::size_t held = heapInUse() - before;
    std::printf("%-34s %8.1f MB file, %9lld records, %8.1f MB heap: %.2f bytes per byte\n", what,
                static_cast<double>(bytes) / (1 << 20),
                static_cast<long long>(table->numberOfRows()),
                static_cast<double>(held) / (1 << 20),
                static_cast<double>(held) / static_cast<double>(bytes));
}

struct PythonRun {
    double seconds = 0;
    bool ok = false;
};

PythonRun runPython(const fs::path& file, const char* mode) {
    const auto python = plat::findExecutable("python3");
    if (!python) {
        return {};
    }
    const auto done = plat::runProcess(*python, {"-c", kPythonReader, file.string(), mode, "1"});
    if (!done || !done->succeeded()) {
        return {};
    }
    PythonRun run;
    const std::string& out = done->standardOutput;
    const auto [end, ec] = std::from_chars(out.data(), out.data() + out.size(), run.seconds);
    run.ok = ec == std::errc() && run.seconds > 0;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t megabytes = 200;
    if (argc > 1) {
        const std::string_view arg(argv[1]);
        if (std::from_chars(arg.data(), arg.data() + arg.size(), megabytes).ec != std::errc() ||
            megabytes == 0) {
            std::fprintf(stderr, "usage: %s [MEGABYTES]\n", argv[0]);
            return 1;
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/qv-bench-tabdata-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder(pattern);
    const fs::path file = folder / "data.csv";
    const std::uint64_t bytes = generate(file, megabytes << 20);
    const double mb = static_cast<double>(bytes) / (1 << 20);

    // Ours and each Python reader in turn, so that a change in the machine's load meets all.
    double best = 0;
    std::int64_t records = 0;
    const char* const modes[] = {"reader", "dict"};
    double bestPython[2] = {0, 0};
    bool pythonOk[2] = {true, true};
    std::vector<double> pairedRatios[2]; // Python's time over ours, run by run
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto table = qv::MyTabData::tabDataWithFile(file.string());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        records = table->numberOfRows();
        if (i == 0 || took.count() < best) {
            best = took.count();
        }
        for (int m = 0; m < 2; ++m) {
            const PythonRun py = pythonOk[m] ? runPython(file, modes[m]) : PythonRun{};
            pythonOk[m] = py.ok;
            if (py.ok && (i == 0 || py.seconds < bestPython[m])) {
                bestPython[m] = py.seconds;
            }
            if (py.ok) {
                pairedRatios[m].push_back(py.seconds / took.count());
            }
        }
    }
    std::printf("file: %.1f MB, %d columns, %lld records (best of %d interleaved runs)\n", mb,
                kColumns, static_cast<long long>(records), kRuns);
    std::printf("MyTabData load:         %8.1f MB/s\n", mb / best);
    for (int m = 0; m < 2; ++m) {
        if (!pythonOk[m]) {
            std::printf("Python csv.%-13s not available\n", modes[m]);
            continue;
        }
        std::vector<double>& ratios = pairedRatios[m];
        std::sort(ratios.begin(), ratios.end());
        std::printf("Python csv.%-12s %8.1f MB/s   ratio MyTabData / Python: %.2f (best), %.2f "
                    "(median of the runs side by side)\n",
                    m == 1 ? "DictReader:" : "reader:", mb / bestPython[m], bestPython[m] / best,
                    ratios[ratios.size() / 2]);
    }

    reportMemory("long table (20 columns):", file, bytes);
    std::error_code ec;
    fs::remove(file, ec);
    const fs::path wide = folder / "wide.csv";
    const std::uint64_t wideBytes =
        generate(wide, std::min<std::uint64_t>(megabytes, 50) << 20, kWideColumns);
    reportMemory("wide table (1,000 columns):", wide, wideBytes);
    const fs::path oneName = folder / "oneName.txt";
    reportMemory("one 37,000-character name:", oneName, generateOneWideName(oneName));
    fs::remove_all(folder, ec);
    return 0;
}
