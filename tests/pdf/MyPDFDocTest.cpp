/*
 * Checks how a document is numbered, written, copied and torn down, largely by comparing exact
 * bytes. Tests build an object graph by hand or with helpers such as addPage, take the bytes from
 * pdfData or the file from writeToFile, and then inspect object numbers, cross-reference offsets
 * and the result on disk. Where a write must fail over an existing file, the old content has to
 * survive with no temporary file beside it. The lifetime tests compare MyPDFObj::allocated before
 * and after a block, so the documents they examine must be created and dropped inside that block.
 */
#include "pdf/MyPDFDoc.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFStream.h"
#include "pdf/MyPDFString.h"
#include "pdf/PDFError.h"
#include "pdf/flateCompression.h"

#include "alertCapture.h"
#include "qpdfCheck.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qv;

// This header takes 19 bytes: 9 for the version line, then a percent sign, eight high bytes and a
// newline. The first object therefore starts at offset 19, and a change here shifts the offsets
// and sizes expected below.
const std::string kCodeHeader = "%PDF-1.3\n%\xC3\xA2\xC3\xA3\xC3\x8F\xC3\x93\n";

// The four objects take 21, 49, 55 and 18 bytes. After a 19-byte header this gives the offsets 19,
// 40, 89 and 144, and the table starts at 162.
const std::string kNewDocumentBody =
    "1 0 obj\n<<\n>>\nendobj\n"
    "2 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n>>\nendobj\n"
    "3 0 obj\n<<\n/Type /Pages\n/Kids 4 0 R\n/Count 0\n>>\nendobj\n"
    "4 0 obj\n[]\nendobj\n";

// Builds the expected tail independently of the writer. Entry 0 is the head of the free list, so
// four offsets give "0 5" and /Size 5.
std::string xrefAndTrailer(const std::vector<int>& offsets, int xref) {
    std::string out = "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets) {
        // An entry is ten digits plus ten more characters, 20 bytes in all, and fits here with its
        // terminator. The blank before the newline is part of that fixed width.
        char line[32];
        std::snprintf(line, sizeof line, "%010d 00000 n \n", offset);
        out += line;
    }
    return out + "trailer\n<</Size " + std::to_string(offsets.size() + 1) +
           " /Info 1 0 R /Root 2 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// One page with a content stream, a shared font resource and a Parent link.
std::shared_ptr<MyPDFDictionary>
addPage(MyPDFDoc& doc, const std::shared_ptr<MyPDFDictionary>& resources, const std::string& text) {
    auto page = MyPDFDictionary::create();
    page->setType("Page");
    page->setMediaBox({0, 0, 595.2755905511812, 841.8897637795276});
    auto content = MyPDFStream::stream();
    // The text goes into a PDF literal string unescaped, so parentheses in it have to balance, as
    // in "two (2)".
    content->setData("BT /F1 12 Tf 72 720 Td (" + text + ") Tj ET");
    page->setContents(content);
    page->setResources(resources);
    page->setParent(doc.pagesObj());
    // A page is entered in three places that must agree: the Kids array and Count, which end up in
    // the file, and the pages list held in memory.
    std::static_pointer_cast<MyPDFArray>(doc.pagesObj()->kids())->addObject(page);
    doc.pagesObj()->setCount(doc.pagesObj()->count() + 1);
    doc.pages().push_back(page);
    return page;
}

// Sharing rests on pointer identity: pages share these resources when they are given the same
// returned pointer, while a second call makes separate objects with numbers of their own.
std::shared_ptr<MyPDFDictionary> fontResources() {
    auto fonts = MyPDFDictionary::create();
    fonts->setObject(MyPDFDictionary::courier(), "F1");
    auto resources = MyPDFDictionary::create();
    resources->setObject(fonts, "Font");
    return resources;
}

TEST(MyPDFDoc, NewDocumentIsExactlyTheFourObjectFile) {
    auto doc = MyPDFDoc::pdfDoc();
    const std::string expected =
        kCodeHeader + kNewDocumentBody + xrefAndTrailer({19, 40, 89, 144}, 162);
    const std::string bytes = doc->pdfData();
    // 335 is 162 bytes up to the table, 109 for the table with its five entries and 64 for the
    // trailer.
    EXPECT_EQ(bytes.size(), 335u);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(doc->pdfData(), bytes);
    ASSERT_EQ(doc->pdfObjs().size(), 4u);
    EXPECT_EQ(doc->info()->objNum(), 1);
    EXPECT_EQ(doc->catalog()->objNum(), 2);
    EXPECT_EQ(doc->pagesObj()->objNum(), 3);

    const auto file = qvtest::makeTempDir("new") / "new.pdf";
    ASSERT_TRUE(doc->writeToFile(file.string()));
    EXPECT_EQ(qvtest::readFile(file), expected);
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
}

TEST(MyPDFDoc, NothingAtThePathGivesANewDocumentWithTheOtherHeader) {
    const auto dir = qvtest::makeTempDir("path");
    const auto file = dir / "missing.pdf";
    auto doc = MyPDFDoc::pdfDocWithPath(file.string());
    EXPECT_EQ(doc->path(), file.string());
    EXPECT_EQ(doc->name(), "missing.pdf");
    // Eleven high bytes stand here where the other header has eight, so this one is 22 bytes long
    // and the offsets below are 3 higher.
    EXPECT_EQ(doc->pdfHeader(), "%PDF-1.3\n%\xE2\x80\x9A\xE2\x80\x9E\xC5\x93\xE2\x80\x9D\n");
    EXPECT_TRUE(doc->pages().empty());
    // These comparisons are of pointers: the root dictionary must hold the very objects the
    // accessors return, not equal copies.
    EXPECT_EQ(doc->root()->objectForKeyedSubscript("Info"), doc->info());
    EXPECT_EQ(doc->root()->objectForKeyedSubscript("Catalog"), doc->catalog());
    EXPECT_EQ(doc->catalog()->objectForKeyedSubscript("Pages"), doc->pagesObj());
    EXPECT_EQ(doc->xObjs(), std::nullopt);
    ASSERT_TRUE(doc->writeToFile(file.string()));
    EXPECT_EQ(qvtest::readFile(file),
              doc->pdfHeader() + kNewDocumentBody + xrefAndTrailer({22, 43, 92, 147}, 165));
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
}

TEST(MyPDFDoc, PagesWithSharedResourcesAreWrittenOnceInWalkOrder) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto resources = fontResources();
    const auto first = addPage(*doc, resources, "one");
    const auto second = addPage(*doc, resources, "two (2)");
    const std::string bytes = doc->pdfData();

    // Info, Catalog, Pages, Kids, page 1, its MediaBox, content, resources, fonts, font,
    // page 2, its MediaBox, content.
    ASSERT_EQ(doc->pdfObjs().size(), 13u);
    // The list index is the object number minus one, so index 4 is object 5 and index 10 is object
    // 11.
    EXPECT_EQ(doc->pdfObjs()[4], first);
    EXPECT_EQ(doc->pdfObjs()[10], second);
    // Resources, fonts and font take 8, 9 and 10 while page 1 is walked. Page 2 refers back to 8
    // and adds just 11, 12 and 13.
    EXPECT_EQ(resources->objNum(), 8);
    EXPECT_NE(bytes.find("5 0 obj\n<<\n/Type /Page\n/MediaBox 6 0 R\n/Contents 7 0 R\n"
                         "/Resources 8 0 R\n/Parent 3 0 R\n>>\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("/Resources 8 0 R\n/Parent 3 0 R\n>>\nendobj\n12 0 obj"),
              std::string::npos);
    // Corners are cut after three decimals: 595.2755905511812 becomes 595.275 and
    // 841.8897637795276 becomes 841.889, where rounding would give 595.276 and 841.89.
    EXPECT_NE(bytes.find("6 0 obj\n[0 0 595.275 841.889 ]\nendobj\n"), std::string::npos);

    // Offsets in the table point at the obj lines; startxref at "xref".
    const auto xref = bytes.rfind("endobj\nxref\n") + 7;
    // The 10 skips "startxref" and its newline, as the 7 above skips "endobj" and its newline.
    EXPECT_EQ(bytes.substr(bytes.rfind("startxref\n") + 10), std::to_string(xref) + "\n%%EOF\n");
    const auto freeEntry = bytes.find("0000000000 65535 f \n", xref);
    EXPECT_EQ(bytes.substr(xref, freeEntry - xref), "xref\n0 14\n");
    for (std::size_t i = 1; i <= 13; ++i) {
        // Entries are 20 bytes wide, so entry i lies 20 * i past the free entry. Its first ten
        // digits are the offset, and the 7 below is the length of " 0 obj" with its newline.
        const std::string line = bytes.substr(freeEntry + 20 * i, 20);
        const auto offset = std::stoul(line.substr(0, 10));
        EXPECT_EQ(bytes.substr(offset, std::to_string(i).size() + 7),
                  std::to_string(i) + " 0 obj\n");
    }

    const auto file = qvtest::makeTempDir("pages") / "two.pdf";
    ASSERT_TRUE(doc->writeToFile(file.string()));
    EXPECT_EQ(qvtest::readFile(file), doc->pdfData());
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
}

TEST(MyPDFDoc, ContainersHeldOnlyByInfoAreNumberedToo) {
    auto doc = MyPDFDoc::pdfDoc();
    auto extra = MyPDFArray::array();
    extra->addObject(MyPDFString::stringWithString("x"));
    // Info is object 1, but what it holds is numbered after what the Catalog reaches. Pages, Kids
    // and Back take 3, 4 and 5, which leaves 6 for this array.
    doc->info()->setObject(extra, "Extra");
    doc->info()->setTitle("Odd key test");
    doc->info()->setInteger(1, "A B#(c)");
    auto catalogBack = MyPDFArray::array();
    // This link makes the walk meet the Catalog again. The total of six objects shows that it is
    // not listed twice, and that the string in the other array gets no number.
    catalogBack->addObject(doc->catalog());
    doc->catalog()->setObject(catalogBack, "Back");
    const std::string bytes = doc->pdfData();
    EXPECT_EQ(extra->objNum(), 6);
    EXPECT_NE(bytes.find("/Extra 6 0 R\n"), std::string::npos);
    EXPECT_EQ(doc->pdfObjs().size(), 6u);
    // Blanks, number signs and parentheses cannot stand in a name as they are, so they become a
    // number sign with two hex digits: 20, 23, 28 and 29.
    EXPECT_NE(bytes.find("/A#20B#23#28c#29 1\n"), std::string::npos);

    const auto file = qvtest::makeTempDir("info") / "info.pdf";
    ASSERT_TRUE(doc->writeToFile(file.string()));
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
}

TEST(MyPDFDoc, UnopenedDocumentWritesNothingAndSaysSo) {
    const auto dir = qvtest::makeTempDir("unopened");
    // The path names an existing folder, which cannot be read as a PDF. Unlike a missing file, it
    // gives a document without Info, Catalog or header.
    auto doc = MyPDFDoc::pdfDocWithPath(dir.string());
    EXPECT_EQ(doc->info(), nullptr);
    EXPECT_EQ(doc->catalog(), nullptr);
    EXPECT_EQ(doc->pdfHeader(), "");
    const auto file = dir / "keep.pdf";
    qvtest::writeFile(file, "old");
    // Has to be in place before the two failing calls, as each of them raises one alert.
    AlertCapture alerts;
    EXPECT_EQ(doc->pdfData(), "");
    EXPECT_FALSE(doc->writeToFile(file.string()));
    EXPECT_EQ(qvtest::readFile(file), "old");
    EXPECT_EQ(alerts.texts().size(), 2u);
}

// A dictionary whose bytes cannot be made.
class FailingDictionary : public MyPDFDictionary {
public:
    // Public because std::make_shared constructs the object from outside the class; the Token is
    // handed on to the base constructor.
    explicit FailingDictionary(Token token) : MyPDFDictionary(token) {}
    static std::shared_ptr<FailingDictionary> make() {
        return std::make_shared<FailingDictionary>(Token{});
    }
    std::string pdfData() override { throw PDFError("no bytes for this one"); }
};

TEST(MyPDFDoc, AnObjectThatFailsStopsTheWriteAndKeepsTheOldFile) {
    auto doc = MyPDFDoc::pdfDoc();
    // The order of these calls fixes the numbers: after Info, Catalog, Pages and Kids, the failing
    // dictionary is object 5 and the array is object 6.
    doc->catalog()->setObject(FailingDictionary::make(), "Broken");
    doc->catalog()->setObject(MyPDFArray::array(), "After");
    const auto file = qvtest::makeTempDir("failing") / "out.pdf";
    qvtest::writeFile(file, "previous");
    AlertCapture alerts;
    // The exception does not leave pdfData. Its message becomes an alert, and the caller still
    // gets a string with a table and trailer, so a non-empty result does not prove a complete
    // document.
    const std::string partial = doc->pdfData();
    ASSERT_EQ(alerts.texts(), std::vector<std::string>{"no bytes for this one"});
    // The objects after the failing one are missing and their offsets are 0.
    EXPECT_EQ(partial.find("6 0 obj"), std::string::npos);
    EXPECT_NE(partial.find("0000000000 00000 n \ntrailer"), std::string::npos);
    EXPECT_FALSE(doc->writeToFile(file.string()));
    EXPECT_EQ(qvtest::readFile(file), "previous");
    // One entry means that out.pdf is alone in its folder, with no temporary file left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(MyPDFDoc, WriteFailuresAreReportedAndLeaveNothingBehind) {
    const auto dir = qvtest::makeTempDir("nowhere");
    auto doc = MyPDFDoc::pdfDoc();
    // Three targets that cannot be written: a path in a missing folder, a path taken by a folder,
    // and an empty path. The single entry counted at the end is the folder created in between.
    EXPECT_FALSE(doc->writeToFile((dir / "no-such-folder" / "x.pdf").string()));
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(doc->writeToFile((dir / "folder").string()));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_FALSE(doc->writeToFile(""));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
}

// Streams the writer cannot shrink, so that the file is written in several pieces.
std::shared_ptr<MyPDFDoc> documentOfSeveralMegabytes() {
    auto doc = MyPDFDoc::pdfDoc();
    // The fixed seed gives the same noise on each call, so a failure can be repeated.
    std::uint32_t state = 12345;
    for (int i = 0; i < 3; ++i) {
        std::string noise(std::size_t{1} << 20, '\0');
        for (char& c : noise) {
            // Unsigned arithmetic wraps modulo 2^32 here. The next line takes the top eight bits
            // because the low bits of such a generator repeat after short periods, which would let
            // the data shrink.
            state = state * 1664525u + 1013904223u;
            c = static_cast<char>(state >> 24);
        }
        auto stream = MyPDFStream::stream();
        stream->setData(std::move(noise));
        doc->catalog()->setObject(stream, "Noise" + std::to_string(i));
    }
    return doc;
}

TEST(MyPDFDoc, AFileWrittenInPiecesHoldsTheBytesOfTheDocument) {
    const auto doc = documentOfSeveralMegabytes();
    const auto file = qvtest::makeTempDir("pieces") / "out.pdf";
    ASSERT_TRUE(doc->writeToFile(file.string()));
    const std::string written = qvtest::readFile(file);
    // Three streams of 1 MiB must stay above 3 MiB in total. A smaller file would mean that the
    // noise was compressed after all.
    EXPECT_GT(written.size(), std::size_t{3} << 20);
    // Writing again without changes gives the same bytes, in memory as in the file.
    EXPECT_EQ(doc->pdfData(), written);
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
}

TEST(MyPDFDoc, AWriteThatFailsPartWayKeepsTheOldFileAndSaysWhy) {
    const auto dir = qvtest::makeTempDir("partway");
    const auto file = dir / "out.pdf";
    qvtest::writeFile(file, "previous");
    // In a child whose files may not grow past 2 MiB: the third of the 1 MiB pieces fails.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Growing a file past the limit raises SIGXFSZ, which by default ends the process. With
        // the signal ignored the write call fails with EFBIG instead, and writeToFile gets to
        // handle it.
        std::signal(SIGXFSZ, SIG_IGN);
        // Set in the child because an unprivileged process cannot raise a lowered hard limit
        // again, and the later tests need to write larger files.
        const rlimit limit{rlim_t{2} << 20, rlim_t{2} << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        // The child answers through its exit status, 0 when the write failed and the message holds
        // the system's text for EFBIG. Leaving by _exit skips the exit handlers and stream buffers
        // inherited from the parent.
        const bool written = documentOfSeveralMegabytes()->writeToFile(file.string(), &error);
        ::_exit(!written && error.find("File too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status, so this must hold before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failed and said why";
    EXPECT_EQ(qvtest::readFile(file), "previous");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(MyPDFDoc, WriteReplacesAnExistingFile) {
    const auto file = qvtest::makeTempDir("replace") / "out.pdf";
    qvtest::writeFile(file, "an older and much longer file than the new one would be ...");
    ASSERT_TRUE(MyPDFDoc::pdfDoc()->writeToFile(file.string()));
    // This is the size of the bare new document, so the old text was replaced rather than added
    // to.
    EXPECT_EQ(qvtest::readFile(file).size(), 335u);
}

TEST(MyPDFDoc, WrittenFilesHaveNormalPermissions) {
    const auto dir = qvtest::makeTempDir("permissions");
    // The umask belongs to the whole process, so the old one is kept and put back before the
    // checks. A new file gets 0644 under 022 and 0640 under 027.
    const mode_t previous = ::umask(022);
    const auto fresh = dir / "new.pdf";
    ASSERT_TRUE(MyPDFDoc::pdfDoc()->writeToFile(fresh.string()));
    ::umask(027);
    const auto other = dir / "other.pdf";
    ASSERT_TRUE(MyPDFDoc::pdfDoc()->writeToFile(other.string()));
    const auto kept = dir / "kept.pdf";
    qvtest::writeFile(kept, "old");
    // Under umask 027 a new file would get 0640, and 0604 with the mask applied would be 0600.
    // Finding 0604 afterwards tells a kept mode from both.
    std::filesystem::permissions(kept, std::filesystem::perms(0604));
    ASSERT_TRUE(MyPDFDoc::pdfDoc()->writeToFile(kept.string()));
    ::umask(previous);
    const auto mode = [](const std::filesystem::path& file) {
        return static_cast<unsigned>(std::filesystem::status(file).permissions());
    };
    EXPECT_EQ(mode(fresh), 0644u) << "a new file gets 0666 less the umask, not a private 0600";
    EXPECT_EQ(mode(other), 0640u);
    EXPECT_EQ(mode(kept), 0604u) << "a replaced file keeps its permissions";
}

// A decoded stream is recompressed on writing; the parameters of its old filters must go before
// the objects are numbered, or they stay behind as an object nothing refers to.
TEST(MyPDFDoc, OldFilterParametersOfADecodedStreamAreNotWritten) {
    const struct {
        const char* label;
        std::int32_t format;
        bool parametersWritten;
    } cases[] = {
        {"decoded: recompressed without them", MyPDFStream::kDecoded, false},
        {"still filtered: kept as they are", MyPDFStream::kFiltered, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto doc = MyPDFDoc::pdfDoc();
        auto stream = MyPDFStream::create();
        stream->setData(std::string(64, 'x'));
        stream->setDataFormat(c.format);
        if (c.format == MyPDFStream::kFiltered) {
            stream->setFilter("LZWDecode");
        }
        // A dictionary held by a stream is a container and takes a number of its own when written:
        // 6, after the stream's 5.
        auto parameters = MyPDFDictionary::create();
        parameters->setInteger(12, "Predictor");
        parameters->setInteger(4, "Columns");
        stream->setObject(parameters, "DecodeParms");
        stream->setInteger(64, "DL");
        doc->catalog()->setObject(stream, "Sample");
        const std::string bytes = doc->pdfData();
        EXPECT_EQ(bytes.find("/Predictor") != std::string::npos, c.parametersWritten);
        EXPECT_EQ(bytes.find("/DL") != std::string::npos, c.parametersWritten);
        // Every object is referred to: Info, Catalog, Pages, Kids, the stream (and its
        // parameters).
        const std::size_t objects = c.parametersWritten ? 6 : 5;
        // With 5 objects there must be an object 5, no object 6, and a Size of 6, which counts
        // entry 0 as well.
        EXPECT_EQ(bytes.find(std::to_string(objects + 1) + " 0 obj"), std::string::npos);
        EXPECT_NE(bytes.find(std::to_string(objects) + " 0 obj"), std::string::npos);
        EXPECT_NE(bytes.find("<</Size " + std::to_string(objects + 1) + " "), std::string::npos);
        const auto file = qvtest::makeTempDir("parameters") / "out.pdf";
        ASSERT_TRUE(doc->writeToFile(file.string()));
        EXPECT_EQ(qvtest::readFile(file), bytes);
    }
}

TEST(MyPDFDoc, CrossReferenceOffsetsAreSixtyFourBitAndBounded) {
    std::string bytes;
    // 5,000,000,000 is beyond 2^32 but still fits the ten digits of an entry. 10,000,000,000 needs
    // eleven, which would break the fixed width, so it has to throw.
    MyPDFDoc::writeXRef(bytes, {19, 5'000'000'000}, 2);
    EXPECT_NE(bytes.find("5000000000 00000 n \n"), std::string::npos);
    EXPECT_THROW(MyPDFDoc::writeXRef(bytes, {10'000'000'000}, 1), PDFError);
    bytes.clear();
    // 3,000,000,000 is beyond the largest signed 32-bit value, 2,147,483,647. Three objects give
    // Size 4 because of entry 0.
    MyPDFDoc::writeTrailer(bytes, 3, 3'000'000'000);
    EXPECT_EQ(bytes,
              "trailer\n<</Size 4 /Info 1 0 R /Root 2 0 R>>\nstartxref\n3000000000\n%%EOF\n");
}

TEST(MyPDFDoc, CopyOfASourceDocument) {
    auto source = MyPDFDoc::pdfDoc();
    source->setPdfHeader("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    auto intents = MyPDFArray::array();
    source->catalog()->setObject(intents, "OutputIntents");
    source->info()->setString("PDF/X-3:2002", "GTS_PDFXVersion");
    auto copy = MyPDFDoc::pdfDoc(*source);
    EXPECT_EQ(copy->pdfHeader(), source->pdfHeader());
    // Equal pointers mean that the copy shares the array with its source, so a change made through
    // one document shows in the other.
    EXPECT_EQ(copy->catalog()->objectForKeyedSubscript("OutputIntents"), intents);
    EXPECT_EQ(copy->info()->stringForKey("GTS_PDFXVersion"), "PDF/X-3:2002");
    EXPECT_EQ(copy->info()->stringForKey("Producer"), "Quorvane 7.20");
    EXPECT_TRUE(copy->info()->objectForKeyedSubscript("Creator")->isString());
    const auto file = qvtest::makeTempDir("copy") / "copy.pdf";
    ASSERT_TRUE(copy->writeToFile(file.string()));
    // The source header is 15 bytes long: 9 for the version line, a percent sign, four high bytes
    // and a newline.
    EXPECT_EQ(qvtest::readFile(file).substr(0, 15), source->pdfHeader());
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
}

TEST(MyPDFDoc, WriteToTmpFolderUsesTheDocumentsSubfolder) {
    const auto documents = std::filesystem::path(std::getenv("HOME")) / "Documents" / "Quorvane";
    auto doc = MyPDFDoc::pdfDocWithPath((qvtest::makeTempDir("tmp") / "chunk.pdf").string());
    // The path comes back although the folder is missing and nothing was written, so a caller
    // cannot take the returned string as proof of a file.
    const auto missingFolder = doc->writeToTmpFolder();
    EXPECT_EQ(missingFolder, (documents / "chunk.pdf").string());
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
    std::filesystem::create_directories(documents);
    EXPECT_EQ(doc->writeToTmpFolder(), missingFolder);
    EXPECT_EQ(qvtest::qpdfCheck(missingFolder), 0);
}

TEST(MyPDFDoc, DoMyPDFWritesANewFileWhereNothingWas) {
    const auto file = qvtest::makeTempDir("domy") / "fresh.pdf";
    EXPECT_EQ(MyPDFDoc::doMyPDF(file.string(), true), file.string());
    // Three bytes more than the 335 of a document from pdfDoc, because a document made for a path
    // has the 22-byte header.
    EXPECT_EQ(qvtest::readFile(file).size(), 338u);
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
}

// One page whose annotation points back at it: a cycle only the document's teardown frees.
std::shared_ptr<MyPDFDoc> docWithAnnotationCycle() {
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = addPage(*doc, fontResources(), "cycle");
    auto annot = MyPDFDictionary::create();
    // The page owns the array, the array owns the annotation and the annotation owns the page, so
    // reference counts alone do not reach zero.
    annot->setObject(page, "P");
    auto annots = MyPDFArray::array();
    annots->addObject(annot);
    page->setObject(annots, "Annots");
    return doc;
}

TEST(MyPDFDoc, DoMyPDFFreesTheCyclesOfTheFileItRewrites) {
    const auto file = qvtest::makeTempDir("domy-cycle") / "cycle.pdf";
    {
        // This document must be gone before the count is taken, so that the count covers just what
        // doMyPDF creates.
        const auto doc = docWithAnnotationCycle();
        ASSERT_TRUE(doc->writeToFile(file.string()));
    }
    const auto start = MyPDFObj::allocated();
    EXPECT_EQ(MyPDFDoc::doMyPDF(file.string(), false), file.string());
    EXPECT_EQ(MyPDFObj::allocated(), start);
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
}

TEST(MyPDFDoc, DroppingADocumentAfterAWriteFreesEverything) {
    const auto start = MyPDFObj::allocated();
    {
        const auto doc = docWithAnnotationCycle();
        const auto file = qvtest::makeTempDir("release") / "cycle.pdf";
        ASSERT_TRUE(doc->writeToFile(file.string()));
        EXPECT_EQ(qvtest::qpdfCheck(file), 0);
        // The write's object list holds the whole graph too; without Info and Catalog the
        // document cannot be written again.
        doc->setInfo(nullptr);
        doc->setCatalog(nullptr);
        AlertCapture alerts;
        EXPECT_FALSE(doc->writeToFile(file.string()));
    }
    // The Catalog was cleared before the document was dropped, so teardown cannot depend on it to
    // find the cycle.
    EXPECT_EQ(MyPDFObj::allocated(), start);
}

TEST(MyPDFDoc, StreamsCompressedTogetherAreWhatEachAloneWouldBe) {
    // Enough streams for several batches on the queue, of different sizes.
    const auto build = [] {
        auto doc = MyPDFDoc::pdfDoc();
        for (int i = 0; i < 150; ++i) {
            const auto page = doc->addPageWithRect({0, 0, 100, 100});
            // Contents run from the single byte "0" on page 0 to 5516 bytes on page 149, which is
            // 149 * 37 = 5513 plus three digits. The index at the end makes them all different, so
            // a result stored with the wrong stream is noticed.
            std::static_pointer_cast<MyPDFStream>(page->contents())
                ->setData(std::string(static_cast<std::size_t>(i * 37), 'x') + std::to_string(i));
        }
        return doc;
    };
    const auto doc = build();
    const std::string first = doc->pdfData();
    // A document built afresh must give the same bytes, so the order in which batches finish may
    // not show in the file.
    EXPECT_EQ(build()->pdfData(), first);
    for (std::size_t i = 0; i < doc->pages().size(); ++i) {
        SCOPED_TRACE(i);
        const auto stream = std::static_pointer_cast<MyPDFStream>(doc->pages()[i]->contents());
        // Writing leaves the compressed bytes in the stream and marks it with this format. The
        // last check of the test would fail if a second write compressed them again.
        EXPECT_EQ(stream->dataFormat(), MyPDFStream::kFlateWritten);
        const std::string content = std::string(i * 37, 'x') + std::to_string(i);
        EXPECT_EQ(stream->data(), compressedData(content).value());
    }
    EXPECT_EQ(doc->pdfData(), first);
}

TEST(MyPDFDoc, FixedTexts) {
    auto doc = MyPDFDoc::pdfDoc();
    EXPECT_EQ(doc->description(), "\n----------------------------\n");
    EXPECT_EQ(doc->vMinor(), 0);
    EXPECT_EQ(doc->name(), "");
}

} // namespace
