// Whole-run timing of joining chunk files: our join (through qvtool pdf-join) beside
// "qpdf --empty --pages ... --" and pdfunite on the same files, each in a child process so that
// its own peak memory is measured; then reading the last page of each join (pdftotext -f N),
// copying our join (qvtool pdf-copy beside qpdf), and checking that our join holds what qpdf's
// holds: page count, text per page, image list, qpdf --check clean.
//   bench_joinBench                   the 200 x 50 and 1,000 x 50 sets
//   bench_joinBench CHUNKS [PAGES]    one set
//   bench_joinBench --large           50,000 and 100,000 pages (1,000 and 2,000 x 50), time
//                                     and peak memory of the join only
//   bench_joinBench --copy [CHUNKS [PAGES]]  only the copy of our join (200 x 50 by default)
//                                     beside qpdf, five rounds interleaved, medians
//   QV_JOIN_BEFORE=/path/to/qvtool    with --copy: also copies with that and compares the
//                                     bytes of both copies
//   QV_BENCH_KEEP=1                   with --copy: keeps the files and says where
//   QV_JOIN_BEFORE=/path/to/qvtool    also joins with that (an earlier build) and checks that
//                                     both joins hold the same
// Build it without sanitizers (the release preset) for figures worth comparing; the checks
// need qpdf, pdfunite, pdftotext and pdfimages.
//
// What the profiles showed (perf record --call-graph dwarf, 200 x 50), step by step:
// - Before: 60% loading (45% turning qpdf objects into the model, much of it decoding every
//   stream), 24% writing (13-15% deflate on one thread), 7% releasing the graph; every stream
//   decoded and compressed again. 3.1 s, 107 MiB; 1,000 x 50: 22.5 s, 448 MiB.
// - Chunks loaded with their streams undecoded (a page's first content stream is decoded only
//   when a background goes under it, those in parallel): decoding and deflate left the
//   profile. Then 67% loading, of it 12% seeks: qpdf reads each object with a seek of its
//   own, a system call each from a file.
// - Chunks parsed from memory: the seeks went, 2.1 s to 1.5 s on a quiet machine. What
//   remains is qpdf resolving objects and the walk that builds the model (57%, a quarter of
//   the run in malloc), the chunks' teardown (20%: the cycle collector and qpdf's own), the
//   write (15%).
// - Decoded streams that must be written (new pages, prefixed content) are compressed on the
//   operation queue in batches before the serial write, each as the writer alone would
//   compress it, so the bytes do not depend on the threads. The file's buffer is sized once.
// - Dictionaries without a hash index below 16 entries: most of a page's allocations went
//   (peak 71 to 62 MiB at 10,000 pages, 515 to 420 MiB at 100,000).
// - The next chunk opened, parsed and resolved on a thread of its own while this one's model
//   is built: 1.3 s to 0.8 s on a quiet machine, beside pdfunite's 0.8 s.
// - Then the model held every joined page until the write and the file was built in one
//   buffer, so peak memory grew with the output (about 5 KiB a page, 40 KiB before).
// - Each chunk written to the file as soon as it is done (plat::AtomicFileWriter, 1 MiB
//   writes) and let go; only the first chunk (Info, Catalog, the tree's root), a number per
//   page and an offset per object stay, and the page tree follows at the end. Peak memory
//   now is the largest chunks plus about 0.3 KiB a page: 10,000 pages 72 to 30 MiB (pdfunite
//   37 MiB), 50,000 258 to 40 MiB, 100,000 494 to 53 MiB; the time fell a little (no second
//   copy of the file, a smaller heap). The objects are numbered in a different order than a
//   whole write gives, so the bytes differ from the earlier join's; pages, text per page and
//   images are the same, qpdf --check clean.
// - Reading the last page (pdftotext -f N, poppler): all of the difference to qpdf's join is
//   the page tree's Kids arrays. Poppler looks up the parent's Kids again for every page it
//   walks; in place in the Pages dictionary that is a copy, as an object of its own it is
//   parsed again each time. Our 10,000-page join with each Kids moved into its Pages
//   dictionary and nothing else changed read in 0.24-0.27 s, qpdf's in 0.23-0.27 s, ours as
//   written 0.33-0.47 s; grouped by 16 like by 50, by 8 slower (0.6-1.2 s: each level is read
//   again), flat (--group 0) 29-37 s. The writer makes every container an object of its own,
//   for every file the system writes, so the Kids arrays stay objects. The PDF route groups
//   by its chunk size (500 pages at 10,000 records): that file's last page took 1.2-2.0 s
//   beside 0.15-0.29 s for qpdf's join of the same chunks.
// - Quiet machine, all steps (the copy's below too): 200 x 50 ours 0.75 s 29 MiB, pdfunite
//   0.84 s 37 MiB (0.89x, 0.77x), qpdf 2.64 s 173 MiB; 1,000 x 50 ours 4.53 s 40 MiB,
//   pdfunite 3.15 s 151 MiB (1.44x, 0.26x) in that run, medians of five interleaved runs
//   4.03 s beside 4.51 s (0.89x) on another 50,000-page set; ours uses about twice
//   pdfunite's processor time (a second thread parses the next chunk), so a busy machine
//   moves the ratio most; --large 5.75 s 40 MiB and 10.96 s 54 MiB (1.91x).
//
// The copy (qvtool pdf-copy of our 10,000-page join, --copy), step by step:
// - Before: 1.74 s 145 MiB beside qpdf's 1.92 s 90 MiB (0.91x, 1.60x; 1,000 x 50 earlier:
//   1.44x, 1.50x). The peak came at the end of the load, with qpdf's parsed objects (56 MiB), the
//   model (35 MiB), the file's bytes (7 MiB) and qpdf's xref table (3 MiB) all alive; 57% of
//   the time loading (a fifth of the run in qpdf's parsing behind Object::entries), 22%
//   writing (18% of it the walk that lists the objects), 15% the model's teardown, 7% qpdf's.
// - The loader lets qpdf drop each indirect array and dictionary as soon as its walk is done
//   (plat::pdf::Document::forgetObject: an empty one of its kind in its place, so references
//   to it stay): 145 to 108 MiB.
// - The write goes to the file in 1 MiB pieces through the join's writer
//   (detail::PDFFileWriter), objects serialised in place: no copy of the file in memory at
//   the write; the peak (at the load) stayed.
// - Streams loaded on demand take their bytes when their walk ends, so qpdf drops them too:
//   108 to 98 MiB. What is left at the peak: the model, the file's bytes, qpdf's shells of
//   the 51,000 objects and its xref table, and the process itself: 24 MiB of RSS are the
//   pages of the 95 shared libraries qvtool links (qpdf's own program: 8 MiB).
// - The model's objects made smaller: a one-byte lock for the atomic fields instead of a
//   40-byte std::mutex in each of the 160,000 objects, a dictionary's hash index and its
//   matrix behind pointers: 98 to 90 MiB.
//   200 x 50:    copy 1.09 s 88 MiB, qpdf 1.42 s 90 MiB (0.76x time, 0.98x memory); the
//                earlier build 1.28 s 145 MiB in the same run.
//   1,000 x 50:  copy 4.10 s 350 MiB, qpdf 5.84 s 419 MiB (0.70x, 0.84x); the earlier build
//                5.20 s 632 MiB.
//   Our copy byte for byte the earlier build's (also of the file with object streams,
//   encrypted, linearized and in QDF form, and of the test fixtures), qpdf --check clean.
//   Left in the profile: the load (56%, a quarter of it qpdf resolving objects behind
//   Object::entries, 13% making model objects), the teardown's cycle collector (13%), the
//   walk that lists the objects for the write (11%).
// - Dropping the parser's objects one by one cost the join's main thread about as much as
//   qpdf's teardown had: now a load starts dropping them only past 4,096 walked containers
//   (PDFReadLimits::maxParsedKept), so a chunk goes with its parser in one piece.
// - Each container reserves room for its entries before the loader adds them: 90.6 to
//   89.5 MiB for the copy.
// - The join beside pdfunite (full runs on the shared machine, same build): 200 x 50 ours
//   1.36 s 30 MiB, pdfunite 1.36 s 37 MiB (1.00x time, 0.81x memory), the earlier build
//   1.42 s; 1,000 x 50 ours 6.05 s 41 MiB, pdfunite 3.95 s 151 MiB (1.53x, 0.27x), the
//   earlier build 5.89 s. Quieter interleaved runs of 200 x 50: ours 0.69 to 1.32 s,
//   pdfunite 0.69 to 1.06 s (medians 1.03 s and 0.74 s). By CPU time the join's main thread
//   (building and writing each chunk's model) sets the pace; the thread that parses the next
//   chunk ahead is shorter, and a second one ahead gained nothing. No single cost of ours
//   stands out there: qpdf's handles read through plat::pdf::Object (a map copy and a
//   handle object per entry), the model objects' allocations, the write.
//   The copy in the same full runs: 200 x 50 1.56 s 88 MiB beside qpdf's 2.39 s 90 MiB
//   (0.65x, 0.97x); 1,000 x 50 7.59 s 345 MiB beside 9.99 s 419 MiB (0.76x, 0.82x).
// - The key each object was attached under is one shared text per key and load, not a text
//   per object (40 bytes in each of 160,000 objects, under a few dozen keys): 89.6 to
//   86.3 MiB for the copy.
//   --copy, last runs (load average 8 to 15):
//   200 x 50:    copy 0.96 s 84 MiB, qpdf 1.17 s 90 MiB (0.82x time, 0.93x memory); the
//                earlier build 1.44 s 145 MiB (ours 0.67x, 0.58x of it).
//   1,000 x 50:  copy 6.84 s 331 MiB, qpdf 6.61 s 419 MiB (1.04x, 0.79x), and in the next
//                run 6.34 s beside 6.93 s (0.91x); earlier runs of this step 0.70x to 0.76x.
//                The earlier build 7.09 s 632 MiB. Times move by a third between runs here.
//   Every copy byte for byte the earlier build's, qpdf --check clean.
//
// Measured here (release build on a machine shared with other builds, so times move by a
// factor of two between runs; the ratios come from one run):
//   200 x 50:    ours 1.51 s 70 MiB; pdfunite 1.14 s 37 MiB (1.33x time, 1.89x memory); qpdf
//                4.05 s 173 MiB (0.37x, 0.41x); pdftotext of the last page 0.45 s, of qpdf's
//                join 0.25 s (1.83x); copy 1.55 s 145 MiB, qpdf 1.56 s 90 MiB (0.99x, 1.61x);
//                the earlier build 7.66 s 106 MiB in the same run (0.20x, 0.66x).
//   1,000 x 50:  ours 7.1 s 258 MiB; pdfunite 3.8 s 152 MiB (1.88x, 1.70x); qpdf 43.1 s
//                823 MiB (0.17x, 0.31x); last page 2.24x qpdf's; copy 1.44x, 1.50x qpdf; the
//                earlier build 54.3 s 448 MiB (0.13x, 0.58x).
//   --large:     50,000 pages 9.3 s 258 MiB; 100,000 pages 20.2 s 494 MiB (2.17x time).
//   Chunks written as they are done (the same machine, busy with other builds):
//   200 x 50:    ours 1.75 s 30 MiB; pdfunite 1.05 s 37 MiB (1.68x, 0.81x); qpdf 4.28 s
//                172 MiB (0.41x, 0.17x); the earlier build 2.05 s 72 MiB (0.86x, 0.41x).
//   --large:     50,000 pages 5.5 s 40 MiB; 100,000 pages 9.5 s 53 MiB (1.74x time, 1.35x
//                memory).
//   Every join qpdf --check clean, with qpdf's page count, text per page and image list,
//   and the same as the earlier build's.

#include "measuredRun.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"

#include <algorithm>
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

// A chunk like an export's: A4 pages with a few lines of text in a shared font and a logo
// image shared by the chunk's pages.
void writeChunk(const fs::path& file, std::size_t chunk, std::size_t pages) {
    auto doc = qv::MyPDFDoc::pdfDoc();
    auto fonts = qv::MyPDFDictionary::create();
    fonts->setObject(qv::MyPDFDictionary::courier(), "F1");
    auto logo = qv::MyPDFStream::stream();
    logo->setName("/XObject", "Type");
    logo->setName("/Image", "Subtype");
    logo->setInteger(32, "Width");
    logo->setInteger(32, "Height");
    logo->setName("/DeviceRGB", "ColorSpace");
    logo->setInteger(8, "BitsPerComponent");
    std::string pixels;
    for (int i = 0; i < 32 * 32; ++i) {
        pixels += static_cast<char>(i % 32 * 8);
        pixels += static_cast<char>(i / 32 * 8);
        pixels += static_cast<char>(chunk % 256);
    }
    logo->setData(pixels);
    auto images = qv::MyPDFDictionary::create();
    images->setObject(logo, "Logo");
    for (std::size_t i = 0; i < pages; ++i) {
        const auto page = doc->addPageWithRect({0, 0, 595.276, 841.89});
        std::string content = "BT /F1 11 Tf 56 780 Td 14 TL\n";
        for (int line = 0; line < 30; ++line) {
            content += "(Chunk " + std::to_string(chunk) + " page " + std::to_string(i + 1) +
                       " line " + std::to_string(line) + ": Dear customer, ...) '\n";
        }
        content += "ET\n0.2 0.4 0.8 rg 56 56 483 40 re f\nq 40 0 0 40 500 760 cm /Logo Do Q\n";
        std::static_pointer_cast<qv::MyPDFStream>(page->contents())->setData(content);
        const auto resources = std::static_pointer_cast<qv::MyPDFDictionary>(page->resources());
        resources->setObject(fonts, "Font");
        resources->setObject(images, "XObject");
    }
    doc->writeToFile(file.string());
}

using bench::Run;

int measure(const std::string& resultFile, char** argv) {
    return bench::measureChild(resultFile, "", false, argv);
}

Run run(const fs::path& self, const fs::path& resultFile, const std::vector<std::string>& argv) {
    return bench::runMeasured(self, {resultFile.string()}, argv);
}

void report(const char* name, const Run& r, const fs::path& out) {
    std::error_code error;
    const auto size = fs::file_size(out, error);
    if (!r.ok) {
        std::printf("  %-18s failed\n", name);
        return;
    }
    if (error) {
        std::printf("  %-18s %8.3f s %9.1f MiB peak\n", name, r.seconds,
                    static_cast<double>(r.peakKiB) / 1024.0);
        return;
    }
    std::printf("  %-18s %8.3f s %9.1f MiB peak %9.1f MiB written\n", name, r.seconds,
                static_cast<double>(r.peakKiB) / 1024.0,
                static_cast<double>(size) / (1024.0 * 1024.0));
}

// Ours over the peer's, time and memory.
void ratio(const char* what, const Run& ours, const Run& peer) {
    if (!ours.ok || !peer.ok || peer.seconds <= 0 || peer.peakKiB <= 0) {
        std::printf("  %-30s -\n", what);
        return;
    }
    std::printf("  %-30s %6.2fx time %6.2fx memory\n", what, ours.seconds / peer.seconds,
                static_cast<double>(ours.peakKiB) / static_cast<double>(peer.peakKiB));
}

// A command's standard output (popen: the benchmark's own paths only).
std::string output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

std::string q(const fs::path& path) {
    return "'" + path.string() + "'";
}

// pdfimages -list without its object numbers, which differ between writers.
std::string imageList(const fs::path& file) {
    return output("pdfimages -list " + q(file) +
                  " | awk 'NR > 2 {print $1, $3, $4, $5, $6, $7, $8, $9}'");
}

// Our join against qpdf's of the same chunks.
void check(const fs::path& ours, const fs::path& peer, std::size_t pages) {
    const bool clean = std::system(("qpdf --check " + q(ours) + " >/dev/null 2>&1").c_str()) == 0;
    const std::string count = output("pdfinfo " + q(ours) + " | awk '/^Pages:/ {print $2}'");
    const bool text =
        output("pdftotext " + q(ours) + " -") == output("pdftotext " + q(peer) + " -");
    const bool images = imageList(ours) == imageList(peer);
    std::printf("  check: qpdf --check %s, %s pages (of %zu), text per page %s, images %s\n",
                clean ? "clean" : "FAILED",
                count.empty() ? "?" : count.substr(0, count.size() - 1).c_str(), pages,
                text ? "equal" : "DIFFER", images ? "equal" : "DIFFER");
}

struct Set {
    Run ours;
    Run qpdf;
    Run unite;
};

Set joinSet(const fs::path& self, const fs::path& qvtool, const fs::path& dir, std::size_t chunks,
            std::size_t pages, bool large) {
    std::vector<std::string> files;
    for (std::size_t c = 0; c < chunks; ++c) {
        const fs::path file = dir / ("quorvane_" + std::to_string(c) + ".pdf");
        writeChunk(file, c, pages);
        files.push_back(file.string());
    }
    const std::size_t total = chunks * pages;
    std::printf("join %zu chunks of %zu pages (%zu pages)\n", chunks, pages, total);
    Set set;
    std::vector<std::string> ours{qvtool.string(), "pdf-join", (dir / "ours.pdf").string()};
    ours.insert(ours.end(), files.begin(), files.end());
    ours.insert(ours.end(), {"--group", std::to_string(pages)});
    set.ours = run(self, dir / "result", ours);
    report("qvtool pdf-join", set.ours, dir / "ours.pdf");
    if (large) {
        return set;
    }

    std::vector<std::string> qpdf{"qpdf", "--empty", "--pages"};
    qpdf.insert(qpdf.end(), files.begin(), files.end());
    qpdf.insert(qpdf.end(), {"--", (dir / "qpdf.pdf").string()});
    set.qpdf = run(self, dir / "result", qpdf);
    report("qpdf", set.qpdf, dir / "qpdf.pdf");

    std::vector<std::string> unite{"pdfunite"};
    unite.insert(unite.end(), files.begin(), files.end());
    unite.push_back((dir / "pdfunite.pdf").string());
    set.unite = run(self, dir / "result", unite);
    report("pdfunite", set.unite, dir / "pdfunite.pdf");
    ratio("join, ours / pdfunite", set.ours, set.unite);
    ratio("join, ours / qpdf", set.ours, set.qpdf);

    // Reading the last page: a flat tree makes readers walk it from the start.
    const std::string last = std::to_string(total);
    const auto lastPage = [&](const fs::path& file) {
        return run(
            self, dir / "result",
            {"pdftotext", "-f", last, "-l", last, file.string(), (dir / "last.txt").string()});
    };
    const Run oursLast = lastPage(dir / "ours.pdf");
    const Run qpdfLast = lastPage(dir / "qpdf.pdf");
    report("pdftotext -f N ours", oursLast, dir / "none");
    report("pdftotext -f N qpdf", qpdfLast, dir / "none");
    ratio("last page, ours / qpdf's", oursLast, qpdfLast);

    // Copying the joined file.
    const Run copy = run(
        self, dir / "result",
        {qvtool.string(), "pdf-copy", (dir / "ours.pdf").string(), (dir / "copy.pdf").string()});
    const Run qpdfCopy =
        run(self, dir / "result",
            {"qpdf", (dir / "ours.pdf").string(), (dir / "copy-qpdf.pdf").string()});
    report("qvtool pdf-copy", copy, dir / "copy.pdf");
    report("qpdf copy", qpdfCopy, dir / "copy-qpdf.pdf");
    ratio("copy, ours / qpdf", copy, qpdfCopy);

    check(dir / "ours.pdf", dir / "qpdf.pdf", total);

    if (const char* before = std::getenv("QV_JOIN_BEFORE"); before != nullptr && *before != 0) {
        std::vector<std::string> old{before, "pdf-join", (dir / "before.pdf").string()};
        old.insert(old.end(), files.begin(), files.end());
        old.insert(old.end(), {"--group", std::to_string(pages)});
        const Run earlier = run(self, dir / "result", old);
        report("earlier pdf-join", earlier, dir / "before.pdf");
        ratio("join, ours / earlier build", set.ours, earlier);
        std::printf("  against the earlier build's join:\n");
        check(dir / "ours.pdf", dir / "before.pdf", total);
    }
    return set;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The median time and the median peak of rounds of one program (ok only when every round was).
Run medianRun(const std::vector<Run>& rounds) {
    Run out;
    out.ok = !rounds.empty();
    std::vector<double> seconds;
    std::vector<double> peaks;
    for (const Run& r : rounds) {
        out.ok = out.ok && r.ok;
        seconds.push_back(r.seconds);
        peaks.push_back(static_cast<double>(r.peakKiB));
    }
    out.seconds = median(seconds);
    out.peakKiB = static_cast<long>(median(peaks));
    return out;
}

// The copy of our join alone, beside qpdf's copy of the same file, in interleaved rounds.
void copySet(const fs::path& self, const fs::path& qvtool, const fs::path& dir, std::size_t chunks,
             std::size_t pages) {
    std::vector<std::string> files;
    for (std::size_t c = 0; c < chunks; ++c) {
        const fs::path file = dir / ("quorvane_" + std::to_string(c) + ".pdf");
        writeChunk(file, c, pages);
        files.push_back(file.string());
    }
    std::vector<std::string> join{qvtool.string(), "pdf-join", (dir / "ours.pdf").string()};
    join.insert(join.end(), files.begin(), files.end());
    join.insert(join.end(), {"--group", std::to_string(pages)});
    report("qvtool pdf-join", run(self, dir / "result", join), dir / "ours.pdf");
    const char* before = std::getenv("QV_JOIN_BEFORE");
    const bool withBefore = before != nullptr && *before != 0;
    constexpr int kRounds = 5;
    std::vector<Run> ours;
    std::vector<Run> peer;
    std::vector<Run> earlier;
    const std::string in = (dir / "ours.pdf").string();
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(run(self, dir / "result",
                           {qvtool.string(), "pdf-copy", in, (dir / "copy.pdf").string()}));
        peer.push_back(run(self, dir / "result", {"qpdf", in, (dir / "copy-qpdf.pdf").string()}));
        if (withBefore) {
            earlier.push_back(
                run(self, dir / "result", {before, "pdf-copy", in, (dir / "before.pdf").string()}));
        }
    }
    std::printf("copy of %zu pages, medians of %d rounds\n", chunks * pages, kRounds);
    const Run oursRun = medianRun(ours);
    const Run peerRun = medianRun(peer);
    report("qvtool pdf-copy", oursRun, dir / "copy.pdf");
    report("qpdf copy", peerRun, dir / "copy-qpdf.pdf");
    ratio("copy, ours / qpdf", oursRun, peerRun);
    const bool clean =
        std::system(("qpdf --check " + q(dir / "copy.pdf") + " >/dev/null 2>&1").c_str()) == 0;
    std::printf("  check: qpdf --check of our copy %s\n", clean ? "clean" : "FAILED");
    if (withBefore) {
        const Run earlierRun = medianRun(earlier);
        report("earlier pdf-copy", earlierRun, dir / "before.pdf");
        ratio("copy, ours / earlier build", oursRun, earlierRun);
        const bool same =
            std::system(("cmp -s " + q(dir / "copy.pdf") + " " + q(dir / "before.pdf")).c_str()) ==
            0;
        std::printf("  check: the earlier build's copy %s\n",
                    same ? "byte for byte the same" : "DIFFERS");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--measure") {
        return measure(argv[2], argv + 3);
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path qvtool = self.parent_path() / "qvtool";
    const fs::path dir = fs::temp_directory_path() / ("qv-joinbench-" + std::to_string(getpid()));
    if (argc > 1 && std::string(argv[1]) == "--copy") {
        fs::create_directories(dir);
        copySet(self, qvtool, dir, argument(argc, argv, 2, 200), argument(argc, argv, 3, 50));
        if (std::getenv("QV_BENCH_KEEP") == nullptr) {
            fs::remove_all(dir);
        } else {
            std::printf("  files kept in %s\n", dir.c_str());
        }
        return 0;
    }
    const bool large = argc > 1 && std::string(argv[1]) == "--large";
    std::vector<std::pair<std::size_t, std::size_t>> sets;
    if (large) {
        sets = {{1000, 50}, {2000, 50}};
    } else if (argc > 1) {
        sets = {{argument(argc, argv, 1, 200), argument(argc, argv, 2, 50)}};
    } else {
        sets = {{200, 50}, {1000, 50}};
    }

    fs::create_directories(dir);
    report("floor (true)", run(self, dir / "result", {"true"}), dir / "none");
    std::vector<Set> results;
    for (const auto& [chunks, pages] : sets) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        results.push_back(joinSet(self, qvtool, dir, chunks, pages, large));
    }
    if (large && results.size() == 2) {
        ratio("100,000 over 50,000 pages", results[1].ours, results[0].ours);
    }
    fs::remove_all(dir);
    return 0;
}
