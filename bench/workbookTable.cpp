// Reads a generated workbook of 100,000 records and 10 columns with `qvtool table`, and loads the
// same workbook with python3-openpyxl (read-only, every row) in the same run, printing both
// times, both peak memories and their ratios. The workbook is built at run time in a private
// temporary folder and removed afterwards.
//   bench_workbookTable [RECORDS]   (default 100000)

#include "platform/core/childProcess.h"
#include "tests/support/WorkbookBuilder.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 10;

// One letter per column, so 0 gives "A" and 9 gives "J"; past 26 columns the result would no
// longer be a valid cell reference.
std::string columnName(int c) {
    return std::string(1, static_cast<char>('A' + c));
}

// Texts, shared strings, numbers under formats, dates: what a staff list holds.
void build(const fs::path& path, int records) {
    // Cells of type "s" hold an index into this list, so its order matters: 0 to 9 are the
    // headings, 10 to 209 the towns.
    std::vector<std::string> strings;
    for (int c = 0; c < kColumns; ++c) {
        strings.push_back("Column " + std::to_string(c + 1));
    }
    for (int i = 0; i < 200; ++i) {
        strings.push_back("Town " + std::to_string(i));
    }
    std::string data = "<row r=\"1\">";
    for (int c = 0; c < kColumns; ++c) {
        data += "<c r=\"" + columnName(c) + "1\" t=\"s\"><v>" + std::to_string(c) + "</v></c>";
    }
    data += "</row>";
    // Sheet rows count from 1 and row 1 holds the headings, so the records take rows 2 to records
    // + 1.
    for (int r = 2; r <= records + 1; ++r) {
        const std::string n = std::to_string(r);
        data += "<row r=\"" + n + "\">";
        for (int c = 0; c < kColumns; ++c) {
            const std::string ref = columnName(c) + n;
            // With ten columns, each of the five kinds of cell occurs twice in a row: A and F are
            // inline texts, B and G shared strings, and so on.
            switch (c % 5) {
            case 0:
                data += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Person " + n + "</t></is></c>";
                break;
            case 1:
                // Skips the headings and stays within the 200 towns: row 2 gives index 12, "Town
                // 2", and row 200 gives index 10, "Town 0". The 200 must match the loop that adds
                // the towns.
                data += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(kColumns + r % 200) +
                        "</v></c>";
                break;
            case 2:
                // The s attribute is a position in the cellXfs list below: 1 picks the entry with
                // the custom format 164, 2 the one with the built-in date format 14. Reordering
                // that list would change what these cells are.
                data +=
                    "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(r * 12.345) + "</v></c>";
                break;
            case 3:
                // Date serials from 30000 to 49999, however many records are asked for; row 2
                // holds 30002.
                data += "<c r=\"" + ref + "\" s=\"2\"><v>" + std::to_string(30000 + r % 20000) +
                        "</v></c>";
                break;
            default:
                data += "<c r=\"" + ref + "\"><v>" + std::to_string(r) + "</v></c>";
            }
        }
        data += "</row>";
    }
    qvtest::WorkbookBuilder()
        .sharedStrings(std::move(strings))
        .styles("<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/>"
                "</numFmts>",
                "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
                "</cellXfs>")
        .sheet("Data", data)
        .write(path);
}

// Runs the command under a fresh Python process that reports its child's time and peak
// resident size, so each program is measured alone.
constexpr const char* kMeasure = R"(
import resource, subprocess, sys, time
start = time.perf_counter()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
took = time.perf_counter() - start
print(took, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
)";

// The sheet name must be the one build() writes. A read-only workbook yields its rows lazily, so
// the sum is what forces every row to be read.
constexpr const char* kOpenpyxl = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
rows = sum(1 for _ in book['Data'].iter_rows(values_only=True))
print(rows)
)";

// The numbers count only when ok is true; a failed run leaves them at zero, and main() prints no
// ratio then.
struct Measure {
    double seconds = 0;
    double megabytes = 0;
    bool ok = false;
};

// Everything after the script text reaches it as sys.argv[1:], which is the command to time. A
// command that fails makes check=True raise, so the wrapper itself fails and the result stays not
// ok.
Measure measure(const std::string& python, std::vector<std::string> command) {
    std::vector<std::string> args{"-c", kMeasure};
    args.insert(args.end(), command.begin(), command.end());
    const auto done = plat::runProcess(python, args);
    if (!done || !done->succeeded()) {
        return {};
    }
    Measure m;
    const std::string& out = done->standardOutput;
    const char* end = out.data() + out.size();
    // The script prints two numbers with a space between. The first parse stops at that space and
    // next + 1 steps over it: "1.25 204800" gives 1.25 s and 204800 KB, which is 200 MB.
    auto [next, ec] = std::from_chars(out.data(), end, m.seconds);
    long kilobytes = 0;
    if (ec == std::errc() && next < end) {
        ec = std::from_chars(next + 1, end, kilobytes).ec;
    }
    m.megabytes = static_cast<double>(kilobytes) / 1024;
    m.ok = ec == std::errc();
    return m;
}

} // namespace

int main(int argc, char** argv) {
    int records = 100000;
    if (argc > 1) {
        const std::string_view arg(argv[1]);
        if (std::from_chars(arg.data(), arg.data() + arg.size(), records).ec != std::errc() ||
            records <= 0) {
            std::fprintf(stderr, "usage: %s [RECORDS]\n", argv[0]);
            return 1;
        }
    }
    // Debian's interpreter carries python3-openpyxl; another one on PATH may not.
    const std::string python = fs::exists("/usr/bin/python3")
                                   ? "/usr/bin/python3"
                                   : plat::findExecutable("python3").value_or("");
    if (python.empty()) {
        std::fprintf(stderr, "python3 is needed to measure\n");
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/qv-bench-workbook-XXXXXX";
    // mkdtemp replaces the X's in place, so the string must be writable and holds the folder's
    // real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder(pattern);
    const fs::path book = folder / "data.xlsx";
    build(book, records);
    std::error_code ec;
    // Looks for qvtool in the folder of this running executable, so the two must be built side by
    // side.
    const fs::path tool = fs::read_symlink("/proc/self/exe", ec).parent_path() / "qvtool";

    std::printf("workbook: %d records x %d columns, %.1f MB\n", records, kColumns,
                static_cast<double>(fs::file_size(book)) / (1 << 20));
    const Measure ours = measure(python, {tool.string(), "table", book.string()});
    const Measure theirs = measure(python, {python, "-c", kOpenpyxl, book.string()});
    if (ours.ok) {
        std::printf("qvtool table:            %8.2f s  %8.1f MB peak\n", ours.seconds,
                    ours.megabytes);
    } else {
        std::printf("qvtool table:            failed\n");
    }
    if (theirs.ok) {
        std::printf("openpyxl read-only load: %8.2f s  %8.1f MB peak\n", theirs.seconds,
                    theirs.megabytes);
    } else {
        std::printf("openpyxl read-only load: not available\n");
    }
    // A ratio below 1 means that qvtool took less time or memory.
    if (ours.ok && theirs.ok) {
        std::printf("ratio qvtool / openpyxl: time %.2f, memory %.2f\n",
                    ours.seconds / theirs.seconds, ours.megabytes / theirs.megabytes);
    }
    fs::remove_all(folder, ec);
    return 0;
}
