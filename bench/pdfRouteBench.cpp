// Whole-run timing of the merge run into one PDF (`qvtool pdf-route`: the host's export in
// chunks through the model plug-in, then the join) beside the floor program (bench_floorLetters
// --bars: cairo + pango writing the same pages directly, the barcode's bars as rectangles).
// The template is a one-page letter like examples/letter with a text frame, the logo, a photo
// and an EAN-13 frame filled per record; it and the CSV of N records are made here. Each run is
// a child of a small process of its own, so its peak memory is its own; pdfinfo checks that
// both files have N pages. The route's own figures give the join's share of its time.
//   bench_pdfRouteBench [N]     default 10000
// Build it without sanitizers (the release preset) for figures worth comparing.
//
// What the profiles found (perf record --call-graph dwarf on qvtool pdf-route, release build
// with frame pointers and -g; figures are ours / the floor on one shared machine, wall time):
//   start   1,000 records 14.8 s / 1.53 s = 9.6x (about 13 ms a record; export 14.3 s, join
//           0.35 s); 10,000 records 145.5 s / 8.5 s (an earlier run on main). Linear: the
//           cost is per record. Of all samples: the barcode program 21% (most of it the
//           dynamic loader relocating the shared libstdc++), frame processing 40% of which
//           placing 21% (poppler's global parameters built and dropped for every placed
//           barcode PDF 12.5%, the photo decoded again on every import 3%), writing the
//           barcode page 6.5% (two fsyncs, linkat, rename), composing the letter 7.7% (once
//           per record, as the floor lays it out too), drawing 10%, making each chunk from the
//           drawn file 6% (qpdf reading the file token by token: 550 lseek/read calls a
//           record, and one write call per token).
//   1. barcode linked statically (outside the sanitizer builds): 14.8 s -> 10.6 s.
//   2. one small poppler document stays open, so the global parameters are read once:
//      10.6 s -> 9.6 s.
//   3. no fsync for scratch files in the private temporary folder (barcode pages, chunks):
//      9.6 s -> 8.7-9.2 s (the two fsyncs took 1.7 ms a page, off the CPU).
//   4. qpdf parses the drawn chunk from a mapping and small files (placed pages, page
//      counts, chunks under 4 MB) from memory; the chunk goes out in 1 MiB writes: lseek
//      calls 165,000 -> 900 for 300 records; 8.0-8.4 s.
//   5. the import remembers what an unchanged image file was read as (path, device, inode,
//      size, modification time): 6.7-7.0 s.
//   6. a new file's mode comes from the system's umask at creation instead of parsing
//      /proc/self/status per file (a third of writing a barcode page): 6.9-7.5 s, noise.
//   7. the plug-ins folder of the loaded library is found once, not per filled copy (dladdr
//      and a canonical path, 2% of qvtool): within the noise. The model plug-in takes the
//      merge dictionary (all records) from the pasteboard with one deep copy, not two, per
//      chunk: not measurable here.
//   now     the machine was quieter for these (the floor 0.76-0.96 s instead of 1.4-2.0 s, so
//           compare ratios): 1,000 records 4.0-4.5 s / 0.76-0.96 s = 4.6-5.3x (start 9.6x),
//           53 MB / 13 MB; 10,000 records 46.1 s (export 43.5 s, join 2.6 s) / 7.6 s = 6.1x
//           (start 145.5 s / 8.5 s = 17x), 87 MB / 13 MB. Of qvtool's samples (the barcode
//           program is 14% of all): filling the story and composing it 20% (once per record,
//           as the floor lays it out too), drawing 21% (cairo's page output 10%, the placed
//           barcode page 5%), placing the photo and the barcode page 12% (poppler reading the
//           barcode page 5%), making and writing the barcode page 9% (starting the program 5%;
//           it must run per record and its exec is at the floor of any static program,
//           1.4-1.5 ms), chunk files from the drawing 5%, the join 6%. A record costs about
//           4.3 ms; what is left is spread thin: the barcode page is still parsed three times
//           (its page count, the import, the placing), each by a different layer.

#include "letterPages.h"
#include "measuredRun.h"

#include "document/dataNode.h"
#include "host/IDataBase.h"
#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

using bench::Run;

int measure(const std::string& resultFile, const std::string& outFile, char** argv) {
    return bench::measureChild(resultFile, outFile, true, argv);
}

Run run(const fs::path& self, const fs::path& dir, const std::vector<std::string>& argv) {
    return bench::runMeasured(self, {(dir / "result").string(), (dir / "stdout").string()}, argv);
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pages of the PDF as pdfinfo counts them; -1 when it cannot.
long pdfPages(const fs::path& pdf) {
    const std::string command = "pdfinfo '" + pdf.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        text += buffer;
    }
    pclose(pipe);
    const auto at = text.find("Pages:");
    if (at == std::string::npos) {
        return -1;
    }
    std::istringstream rest(text.substr(at + 6));
    long pages = -1;
    rest >> pages;
    return pages;
}

// The letter's text with the record's name in front.
std::u16string templateText() {
    return std::u16string(u"<<Anrede>> <<Vorname>> <<Nachname>>\r") + qvbench::kLetterText;
}

void writeTemplate(const fs::path& file, const fs::path& logo) {
    host::testing::resetHost();
    {
        host::testing::DocBuilder b(false);
        b.pages(1, qvbench::kPageWidth, qvbench::kPageHeight);
        const double* t = qvbench::kTextFrame;
        const double* l = qvbench::kLogoFrame;
        const double* p = qvbench::kPhotoFrame;
        const double* c = qvbench::kBarcodeFrame;
        b.textFrame({t[0], t[1], t[2], t[3]}, templateText());
        qv::setFrameNumberForFrame(b.last(), 1);
        b.graphicFrame({l[0], l[1], l[2], l[3]}).image(logo.string());
        b.graphicFrame({p[0], p[1], p[2], p[3]});
        qv::setFrameNumberForFrame(b.last(), 1);
        qv::setColNameForFrame(b.last(), qv::Text("Foto"));
        b.graphicFrame({c[0], c[1], c[2], c[3]});
        qv::setFrameNumberForFrame(b.last(), 1);
        qv::setColNameForFrame(b.last(), qv::Text("EAN"));
        if (host::writeDocumentFile(*b.db(), file.string()) != host::kSuccess) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
        }
    }
    host::testing::resetHost();
}

// An EAN-13 code with its check digit, from a 12-digit number.
std::string ean13(long long base) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%012lld", base % 1000000000000LL);
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return std::string(digits) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

void writeRecords(const fs::path& file, long records, const fs::path& photos) {
    std::ofstream out(file, std::ios::binary);
    out << "Anrede;Vorname;Nachname;Foto;EAN\n";
    for (long i = 0; i < records; ++i) {
        out << (i % 2 == 0 ? "Frau" : "Herr") << ";Vorname" << i << ";Nachname" << i << ";"
            << (photos / ("photo" + std::to_string(i % 4 + 1) + ".jpg")).string() << ";"
            << ean13(400638133393LL + i) << "\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 4 && std::string(argv[1]) == "--measure") {
        return measure(argv[2], argv[3], argv + 4);
    }
    long records = 10000;
    if (argc > 1) {
        const std::string text = argv[1];
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), records);
        if (ec != std::errc() || ptr != text.data() + text.size() || records < 1) {
            std::fprintf(stderr, "usage: bench_pdfRouteBench [N]\n");
            return 2;
        }
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path bin = self.parent_path();
    const fs::path examples = fs::path(QV_SOURCE_DIR) / "examples" / "letter";
    const fs::path logo = examples / "logo.png";
    const fs::path dir =
        fs::temp_directory_path() / ("qv-pdfroutebench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path doc = dir / "letter.qvdoc";
    const fs::path data = dir / "records.csv";
    writeTemplate(doc, logo);
    writeRecords(data, records, examples);

    const fs::path ours = dir / "ours.pdf";
    const fs::path floor = dir / "floor.pdf";
    const Run route = run(self, dir,
                          {(bin / "qvtool").string(), "pdf-route", doc.string(), data.string(),
                           "--preset", "[Print]", "-o", ours.string()});
    double exportSeconds = 0;
    double joinSeconds = 0;
    long chunks = 0;
    if (route.ok) {
        const auto out = nlohmann::json::parse(slurp(dir / "stdout"), nullptr, false);
        if (out.is_object()) {
            exportSeconds = out.value("exportSeconds", 0.0);
            joinSeconds = out.value("joinSeconds", 0.0);
            chunks = out.value("chunks", 0L);
        }
    }
    const Run direct = run(self, dir,
                           {(bin / "bench_floorLetters").string(), std::to_string(records),
                            floor.string(), logo.string(), "--bars"});

    const auto mib = [](const Run& r) { return static_cast<double>(r.peakKiB) / 1024.0; };
    std::printf("%ld records, one page each\n", records);
    if (!route.ok || !direct.ok) {
        std::printf("  pdf-route %s   floor %s\n", route.ok ? "ok" : "failed",
                    direct.ok ? "ok" : "failed");
        fs::remove_all(dir);
        return 1;
    }
    std::printf(
        "  pdf-route %8.3f s %8.1f MiB  (%ld chunks; export %.3f s, join %.3f s = %.1f%%)\n",
        route.seconds, mib(route), chunks, exportSeconds, joinSeconds,
        route.seconds > 0 ? 100.0 * joinSeconds / route.seconds : 0.0);
    std::printf("  floor     %8.3f s %8.1f MiB\n", direct.seconds, mib(direct));
    std::printf("  ratio     %5.2fx time, %5.2fx memory\n", route.seconds / direct.seconds,
                mib(route) / mib(direct));
    const long oursPages = pdfPages(ours);
    const long floorPages = pdfPages(floor);
    std::printf("  pdfinfo   pdf-route %ld pages, floor %ld pages (%s)\n", oursPages, floorPages,
                oursPages == records && floorPages == records ? "ok" : "MISMATCH");
    fs::remove_all(dir);
    return oursPages == records && floorPages == records ? 0 : 1;
}
