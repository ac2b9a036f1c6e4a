/*
 * Tests reading PDF files into the object model and writing them back. Most tests build a small
 * file in memory, save it in the fixture's directory, load it through MyPDFDoc::pdfDocWithPath and
 * look at pages, shared objects, stream data and alerts. Many then write the document and let qpdf
 * or pdftotext judge the result from outside. Damaged input, the limits in PDFReadLimits, decoding
 * on demand and the release of all model objects each have their own tests. The qpdf and pdftotext
 * programs must be on the path.
 */
#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFStream.h"
#include "pdf/MyPDFString.h"
#include "pdf/flateCompression.h"

#include "alertCapture.h"
#include "qpdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using namespace qv;
using qvtest::buildPdf;
using qvtest::pdfStream;

// Runs a shell command with its output thrown away and returns the exit code, or -1 if the command
// did not exit normally, for instance after a signal. A missing program also gives a nonzero code
// from the shell, so callers need only compare with 0.
int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps spaces in a path from splitting it into several shell arguments; the row labels used as
// file names below, such as "one page", contain them. The path itself must hold no single quote.
std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// Writes the text beside the PDF, replacing the result of an earlier call for the same file. A
// failed run returns a marker instead of throwing, so the failure shows up in the message of the
// comparison that uses it.
std::string pdftotext(const std::filesystem::path& pdf) {
    const auto txt = pdf.string() + ".txt";
    if (run("pdftotext " + quoted(pdf) + " '" + txt + "'") != 0) {
        return "(pdftotext failed)";
    }
    return qvtest::readFile(txt);
}

// Packs test data with the library's own compressor. value() throws if there is no result, so a
// test cannot go on with empty data by mistake.
std::string flate(const std::string& data) {
    return compressedData(data).value();
}

// Gives null both for a null pointer and for an object of another type, so one check on the result
// covers a missing entry and a wrong one.
std::shared_ptr<MyPDFDictionary> asDict(const std::shared_ptr<MyPDFObj>& o) {
    return std::dynamic_pointer_cast<MyPDFDictionary>(o);
}

// The text goes into the content string unescaped, so its parentheses must balance: "Hello
// (world)" works because PDF allows balanced pairs inside a string. The page needs a font named F1
// in its Resources.
std::string textContent(const std::string& text) {
    return "BT /F1 12 Tf 20 100 Td (" + text + ") Tj ET";
}

// A small document with the parts the reader treats specially: Info, a nested page tree, a
// Resources dictionary shared by two pages, a structure tree, a real, Flate content.
std::string sampleDocument() {
    // Objects are numbered from 1 in list order. The root node 2 holds page 3, the inner node 4
    // and page 5; node 4 holds page 8, so reading order is 3, 8, 5 and N counts 1, 2, 3 along it.
    // Pages 3 and 5 share the Resources in 6, contents are 7, 9 and 10, the font is 11. Inserting
    // an object in the middle shifts the numbers in the references.
    return buildPdf(
        {"<</Type /Catalog /Pages 2 0 R /StructTreeRoot 12 0 R /MarkInfo <</Marked true>>>>",
         "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 200]>>",
         "<</Type /Page /Parent 2 0 R /N 1 /Contents 7 0 R /Resources 6 0 R>>",
         "<</Type /Pages /Parent 2 0 R /Kids [8 0 R] /Count 1>>",
         "<</Type /Page /Parent 2 0 R /N 3 /Contents 10 0 R /Resources 6 0 R /UserUnit 0.1>>",
         "<</Font <</F1 11 0 R>>>>", pdfStream("/Filter /FlateDecode", flate(textContent("One"))),
         "<</Type /Page /Parent 4 0 R /N 2 /Contents 9 0 R /Resources <</Font <</F1 11 0 R>>>>>>",
         pdfStream("", textContent("Two")), pdfStream("", textContent("Three")),
         "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>", "<</Type /StructTreeRoot /K []>>",
         "<</Title (Sample) /Producer (test)>>"},
        "/Root 1 0 R /Info 13 0 R");
}

// googletest builds a new fixture for each test, so dir_ is set up again every time and a file
// name has to be unique only within its own test.
class PDFLoaderTest : public ::testing::Test {
protected:
    // Returns the path so that a call can stand directly in the argument of a load. Calling it
    // again with the same name replaces the file, which the table tests rely on.
    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto path = dir_ / name;
        qvtest::writeFile(path, bytes);
        return path;
    }
    std::filesystem::path dir_ = qvtest::makeTempDir("pdfload");
};

TEST_F(PDFLoaderTest, ClassicObjectStreamAndEncryptedFormsLoadAlike) {
    const auto classic = write("classic.pdf", sampleDocument());
    const auto objstm = dir_ / "objstm.pdf";
    const auto crypt = dir_ / "crypt.pdf";
    // Stream data is preserved so that qpdf changes how the objects are stored and leaves the
    // bytes inside the streams alone. Repacked streams would be a second difference between the
    // files.
    ASSERT_EQ(run("qpdf --stream-data=preserve --object-streams=generate " + quoted(classic) + " " +
                  quoted(objstm)),
              0);
    // The user password is empty, so the file is encrypted and yet opens without asking. The test
    // for a file that does not open uses a real user password instead.
    ASSERT_EQ(run("qpdf --stream-data=preserve --encrypt '' owner 128 --use-aes=y -- " +
                  quoted(classic) + " " + quoted(crypt)),
              0);
    // Proves that the copy really uses object streams. Without this, the comparison could pass by
    // loading two classic files.
    ASSERT_NE(qvtest::readFile(objstm).find("/ObjStm"), std::string::npos);

    const auto reference = MyPDFDoc::pdfDocWithPath(classic.string());
    ASSERT_EQ(reference->pages().size(), 3u);
    // Written bytes hold the whole model: equal bytes, equal models.
    const std::string expected = reference->pdfData();
    for (const auto& path : {objstm, crypt}) {
        SCOPED_TRACE(path.filename().string());
        // Must exist before the load, since it is the load that could raise alerts.
        AlertCapture alerts;
        const auto doc = MyPDFDoc::pdfDocWithPath(path.string());
        EXPECT_TRUE(alerts.texts().empty());
        ASSERT_EQ(doc->pages().size(), 3u);
        std::string bytes = doc->pdfData();
        // Only the version line may differ (qpdf raises it for the new forms).
        EXPECT_EQ(bytes.substr(8), expected.substr(8));
    }
}

TEST_F(PDFLoaderTest, BuildsTheModelOfTheSampleDocument) {
    const auto path = write("sample.pdf", sampleDocument());
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string());
    ASSERT_TRUE(doc->catalog());

    // Nested /Pages give the leaf pages in order.
    ASSERT_EQ(doc->pages().size(), 3u);
    // N was numbered in reading order, so index 0 must give 1. The page at index 1 sits one level
    // deeper than its neighbours, which shows that the inner node is expanded in its place and not
    // put at the end.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc->pages()[i]->integerForKey("N"), static_cast<std::int64_t>(i + 1));
        EXPECT_TRUE(doc->pages()[i]->isPage());
    }
    // Compares pointers: the root of the page tree and the Catalog's Pages entry must be one
    // object, or a change to one would be missed by the other.
    EXPECT_EQ(doc->pagesObj(), asDict(doc->catalog()->objectForKeyedSubscript("Pages")));

    // "Parent" is the link, never an entry; the nested page's parent is the inner node.
    const auto& second = doc->pages()[1];
    EXPECT_FALSE(second->objectForKeyedSubscript("Parent"));
    ASSERT_TRUE(second->parent());
    EXPECT_EQ(second->parent()->parent(), doc->pagesObj());
    // Neither the page nor the inner node has a MediaBox. The width 200 comes from the root node,
    // two parent links up, so this also tests inheritance through the links.
    EXPECT_EQ(second->mediaBox().width, 200);

    // One shared Resources object.
    EXPECT_EQ(doc->pages()[0]->resources(), doc->pages()[2]->resources());
    // An object reached from two pages still has one key, the name of the entry it stands under.
    EXPECT_EQ(doc->pages()[0]->resources()->key(), "Resources");

    // The structure tree is gone; the rest of the Catalog stays.
    EXPECT_FALSE(doc->catalog()->objectForKeyedSubscript("StructTreeRoot"));
    EXPECT_TRUE(doc->catalog()->objectForKeyedSubscript("MarkInfo"));

    // Info keeps its entries and gets the stamp.
    EXPECT_EQ(doc->info()->stringForKey("Quorvane"), "7.20");
    EXPECT_EQ(doc->info()->stringForKey("Title"), "Sample");
    EXPECT_EQ(doc->root()->objectForKeyedSubscript("Info"), doc->info());
    // In the model's root the Catalog stands under "Catalog", although the file's trailer calls
    // that entry Root.
    EXPECT_EQ(doc->root()->objectForKeyedSubscript("Catalog"), doc->catalog());

    // The header keeps the file's first 8 bytes.
    EXPECT_EQ(doc->pdfHeader(), "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");

    // Streams are decoded.
    const auto contents = std::dynamic_pointer_cast<MyPDFStream>(doc->pages()[0]->contents());
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->data(), textContent("One"));
    EXPECT_EQ(contents->dataFormat(), MyPDFStream::kDecoded);
    // Data that was decoded at load no longer needs a reference back into the source.
    EXPECT_EQ(contents->streamRef(), nullptr);

    // A real becomes single precision and is written as it was.
    const auto unit = std::dynamic_pointer_cast<MyPDFNumber>(
        doc->pages()[2]->objectForKeyedSubscript("UserUnit"));
    // Two steps can fail here: the cast, if the entry is another kind of object, and number(), if
    // it holds no value. Both must be checked before the dereferences below.
    ASSERT_TRUE(unit && unit->number());
    EXPECT_TRUE(std::holds_alternative<float>(*unit->number()));
    // The exact comparison is right because both sides are the same text rounded to single
    // precision. Against the double 0.1 it would fail.
    EXPECT_EQ(std::get<float>(*unit->number()), 0.1f);

    const auto out = dir_ / "sample-out.pdf";
    ASSERT_TRUE(doc->writeToFile(out.string()));
    const std::string written = qvtest::readFile(out);
    // 15 is 9 characters for the version line and 6 for the line of high bytes.
    EXPECT_EQ(written.substr(0, 15), "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    EXPECT_EQ(written.find("StructTreeRoot"), std::string::npos);
    // The line end belongs to the pattern: it rules out a longer expansion of the float, such as
    // 0.100000001.
    EXPECT_NE(written.find("/UserUnit 0.1\n"), std::string::npos);
    // The shared Resources dictionary is one object: its font dictionary is written twice
    // only because the nested page has its own.
    std::size_t fonts = 0;
    // The content streams contain "/F1 " as well, but they are written compressed, so what is
    // found here are the dictionary entries: one in the shared Resources and one in the nested
    // page's own. A copy of Resources per page would give 3.
    for (std::size_t at = written.find("/F1 "); at != std::string::npos;
         at = written.find("/F1 ", at + 1)) {
        ++fonts;
    }
    EXPECT_EQ(fonts, 2u);
}

TEST_F(PDFLoaderTest, PathsThatGiveNoLoadedDocument) {
    std::filesystem::create_directory(dir_ / "folder.pdf");
    // A failed load still returns a document, not null. It is an empty one that has no Catalog and
    // refuses to be written.
    const auto folder = MyPDFDoc::pdfDocWithPath((dir_ / "folder.pdf").string());
    EXPECT_FALSE(folder->info());
    EXPECT_FALSE(folder->catalog());
    EXPECT_FALSE(folder->pagesObj());
    EXPECT_TRUE(folder->pdfHeader().empty());
    EXPECT_FALSE(folder->writeToFile((dir_ / "out.pdf").string()));

    const auto text = MyPDFDoc::pdfDocWithPath(write("text.pdf", "no pdf here").string());
    EXPECT_FALSE(text->catalog());

    // A path where nothing exists is no failure: it gives a new document with a Catalog and an
    // empty page list.
    const auto fresh = MyPDFDoc::pdfDocWithPath((dir_ / "missing.pdf").string());
    ASSERT_TRUE(fresh->catalog());
    EXPECT_TRUE(fresh->pages().empty());
    EXPECT_EQ(fresh->pdfHeader().size(), 22u);
    // pages() hands out the document's own list, so the push is seen by the next call. With a copy
    // the size would stay 0.
    fresh->pages().push_back(MyPDFDictionary::create());
    EXPECT_EQ(fresh->pages().size(), 1u);
}

TEST_F(PDFLoaderTest, DecodesAFlateImageWithThePngPredictor) {
    // 2 x 2 RGB; row 1 with the Sub filter, row 2 with Up.
    const std::string rows = std::string("\x01\x0A\x14\x1E\x05\x05\x05", 7) +
                             std::string("\x02\x01\x02\x03\x04\x05\x06", 7);
    const std::string image = pdfStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 "
                                        "/ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                        "/Filter /FlateDecode /DecodeParms <</Predictor 15 "
                                        "/Colors 3 /Columns 2>>",
                                        flate(rows));
    const auto path =
        write("image.pdf", buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                                     "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                                     "<</Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources "
                                     "<</XObject <</Im1 4 0 R>>>> /Contents 5 0 R>>",
                                     image, pdfStream("", "q 10 0 0 10 0 0 cm /Im1 Do Q")},
                                    "/Root 1 0 R"));
    // The second argument asks for the lists of XObjects, colour spaces and fonts; without it
    // xObjs() is null and the next line would crash.
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), true);
    ASSERT_EQ(doc->xObjs()->size(), 1u);
    // The list holds weak references, so an entry must be locked before use, and it gives an
    // object only while something else still owns it.
    const auto stream = std::dynamic_pointer_cast<MyPDFStream>(doc->xObjs()->front().lock());
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->dataFormat(), MyPDFStream::kDecoded);
    // Sub adds the pixel to the left: 05+0A, 05+14, 05+1E give 0F 19 23. Up adds the decoded row
    // above: 01+0A is 0B, and at the end 06+23 is 29. The two filter bytes go, so 14 bytes become
    // 12.
    EXPECT_EQ(stream->data(), std::string("\x0A\x14\x1E\x0F\x19\x23"
                                          "\x0B\x16\x21\x13\x1E\x29",
                                          12));
    // Written back without the predictor, the image still checks out.
    const auto out = dir_ / "image-out.pdf";
    ASSERT_TRUE(doc->writeToFile(out.string()));
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    // The parameters describe rows with filter bytes, which the decoded data no longer has.
    // Keeping the entry would make a reader undo a predictor that was not applied.
    EXPECT_EQ(qvtest::readFile(out).find("/DecodeParms"), std::string::npos);
}

TEST_F(PDFLoaderTest, StreamsItCannotDecodeAreKeptAsTheyAre) {
    const std::string fax = "\x26\xA0\x00\x10"; // any bytes: never decoded
    const std::string jpeg = "\xFF\xD8\xFF\xE0 not really a JPEG \xFF\xD9";
    // Ten bytes are the start of a valid Flate stream, so the damage shows up only while
    // unpacking, not at the header.
    const std::string truncated = flate(textContent("cut")).substr(0, 10);
    // The streams hang on an extra Catalog entry, so the loader reaches them without any page.
    // Objects 3 to 6 become indices 0 to 3 of that array: an unsupported filter, a Flate layer
    // around a JPEG, cut data, and a chain with short filter names whose second step fails.
    const auto path = write(
        "kept.pdf",
        buildPdf(
            {"<</Type /Catalog /Pages 2 0 R /Extra [3 0 R 4 0 R 5 0 R 6 0 R]>>",
             "<</Type /Pages /Kids [] /Count 0>>",
             pdfStream("/Filter /CCITTFaxDecode /DecodeParms <</K -1 /Columns 8>>", fax),
             pdfStream("/Filter [/FlateDecode /DCTDecode] /DecodeParms [null null]", flate(jpeg)),
             pdfStream("/Filter /FlateDecode", truncated),
             pdfStream("/Filter [/AHx /Fl] /DecodeParms [null <</Predictor 12 /Columns 3>>]",
                       "414243>")},
            "/Root 1 0 R"));
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string());
    const auto extra =
        std::dynamic_pointer_cast<MyPDFArray>(doc->catalog()->objectForKeyedSubscript("Extra"));
    ASSERT_TRUE(extra);
    const auto streams = extra->children();
    ASSERT_EQ(streams.size(), 4u);
    const auto stream = [&](std::size_t i) {
        return std::dynamic_pointer_cast<MyPDFStream>(streams[i]);
    };

    EXPECT_EQ(stream(0)->data(), fax);
    EXPECT_EQ(stream(0)->dataFormat(), MyPDFStream::kFiltered);
    EXPECT_EQ(stream(1)->data(), jpeg);
    EXPECT_EQ(stream(1)->dataFormat(), MyPDFStream::kJPEG);
    // Only the outer Flate layer was taken off, so the array of two filters shrinks to the single
    // name that still applies to the data. The two null parameters have nothing left to describe
    // and go too.
    EXPECT_EQ(stream(1)->objectForKeyedSubscript("Filter")->pdfString(), "/DCTDecode");
    EXPECT_FALSE(stream(1)->objectForKeyedSubscript("DecodeParms"));
    // Data that contradicts its filter is not emptied either.
    EXPECT_EQ(stream(2)->data(), truncated);
    EXPECT_EQ(stream(2)->dataFormat(), MyPDFStream::kFiltered);
    // Parameters match their filters by position: hex gives "ABC", which is no PNG row.
    EXPECT_EQ(stream(3)->dataFormat(), MyPDFStream::kFiltered);

    const std::string written = doc->pdfData();
    EXPECT_NE(written.find("/Filter /CCITTFaxDecode"), std::string::npos);
    EXPECT_NE(written.find("/K -1"), std::string::npos);
    // The line breaks around the data are part of the pattern, so it also shows that nothing was
    // added before or after the kept bytes.
    EXPECT_NE(written.find("stream\n" + fax + "\nendstream"), std::string::npos);
    EXPECT_NE(written.find("/Filter /DCTDecode"), std::string::npos);
    EXPECT_NE(written.find("stream\n" + jpeg + "\nendstream"), std::string::npos);
}

TEST_F(PDFLoaderTest, ReferencesToMissingObjectsReadAsNull) {
    const auto path = write("missing.pdf", buildPdf({"<</Type /Catalog /Pages 2 0 R /A [7 0 R 1]>>",
                                                     "<</Type /Pages /Kids [] /Count 0>>"},
                                                    "/Root 1 0 R"));
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string());
    const auto a =
        std::dynamic_pointer_cast<MyPDFArray>(doc->catalog()->objectForKeyedSubscript("A"));
    ASSERT_TRUE(a);
    // The missing object 7 keeps its place as a null. Dropping it would shorten the array and move
    // the 1 to index 0, which changes the meaning of arrays read by position.
    ASSERT_EQ(a->children().size(), 2u);
    EXPECT_EQ(a->children()[0]->pdfString(), "null");
    EXPECT_EQ(a->children()[1]->pdfString(), "1");
}

TEST_F(PDFLoaderTest, APageTreeThatRefersBackEndsTheWalkWithAnAlert) {
    // Kids cycle between two /Pages nodes, and Parent links in a cycle too.
    const auto path =
        write("cycle.pdf", buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                                     "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Parent 4 0 R>>",
                                     "<</Type /Page /Parent 4 0 R /N 1>>",
                                     "<</Type /Pages /Kids [2 0 R 5 0 R] /Count 1 /Parent 2 0 R>>",
                                     "<</Type /Page /Parent 4 0 R /N 2>>"},
                                    "/Root 1 0 R"));
    AlertCapture alerts;
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string());
    // The walk takes page 3 with N 1, enters node 4 and meets node 2, which it is still inside. It
    // ends there, so page 5 with N 2, listed after the bad entry, is not reached.
    ASSERT_EQ(doc->pages().size(), 1u);
    EXPECT_EQ(doc->pages()[0]->integerForKey("N"), 1);
    ASSERT_EQ(alerts.texts().size(), 1u);
    EXPECT_NE(alerts.texts()[0].find("refers back to itself"), std::string::npos);
    // Box lookups through the looping parents end too.
    EXPECT_EQ(doc->pages()[0]->cropBox().width, 0);
    const auto out = dir_ / "cycle-out.pdf";
    // The writer follows the same links, so it too has to end on the cycle.
    EXPECT_TRUE(doc->writeToFile(out.string()));
}

TEST_F(PDFLoaderTest, PageTreesDeeperThanTheLimitLoseThePagesBelowWithAnAlert) {
    // Three levels of /Pages nodes, a page on each.
    const auto path =
        write("levels.pdf", buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                                      "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 3>>",
                                      "<</Type /Page /Parent 2 0 R /N 1>>",
                                      "<</Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2>>",
                                      "<</Type /Page /Parent 4 0 R /N 2>>",
                                      "<</Type /Pages /Parent 4 0 R /Kids [7 0 R] /Count 1>>",
                                      "<</Type /Page /Parent 6 0 R /N 3>>"},
                                     "/Root 1 0 R"));
    // The root node counts as level 1. Page 1 is its direct kid, page 2 belongs to node 4 on level
    // 2 and page 3 to node 6 on level 3, so a limit of 2 keeps pages 1 and 2.
    struct Row {
        const char* label;
        std::size_t maxPageTreeDepth;
        std::vector<std::int64_t> pages;
        const char* alertPart; // nothing: no alert
    };
    // The first row reads the default from the struct instead of repeating a number, so it follows
    // a changed default and merely asks that three levels fit.
    const std::vector<Row> rows = {
        {"the default", PDFReadLimits{}.maxPageTreeDepth, {1, 2, 3}, nullptr},
        {"room for all three levels", 3, {1, 2, 3}, nullptr},
        {"two levels", 2, {1, 2}, "more than 2 levels deep"},
        {"the root only", 1, {1}, "more than 1 levels deep"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        PDFReadLimits limits;
        limits.maxPageTreeDepth = row.maxPageTreeDepth;
        AlertCapture alerts;
        const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), false, limits);
        std::vector<std::int64_t> found;
        for (const auto& page : doc->pages()) {
            found.push_back(page->integerForKey("N"));
        }
        // Comparing the whole list checks the order and rules out duplicates, not just the count.
        EXPECT_EQ(found, row.pages);
        if (row.alertPart == nullptr) {
            EXPECT_TRUE(alerts.texts().empty());
        } else {
            ASSERT_EQ(alerts.texts().size(), 1u);
            EXPECT_NE(alerts.texts()[0].find(row.alertPart), std::string::npos)
                << alerts.texts()[0];
        }
    }
}

TEST_F(PDFLoaderTest, DeepGraphsStopAtTheLimitAndLoadWithoutRecursion) {
    // A chain of dictionaries, each one level below the one before.
    const auto chain = [](std::size_t length) {
        std::vector<std::string> objects{"<</Type /Catalog /Pages 2 0 R /Next 3 0 R>>",
                                         "<</Type /Pages /Kids [] /Count 0>>"};
        for (std::size_t i = 0; i < length; ++i) {
            objects.push_back("<</Next " + std::to_string(i + 4) + " 0 R>>");
        }
        objects.push_back("<</End true>>");
        return buildPdf(objects, "/Root 1 0 R");
    };
    const auto deep = write("deep.pdf", chain(5'000));
    {
        AlertCapture alerts;
        const auto doc = MyPDFDoc::pdfDocWithPath(deep.string());
        EXPECT_TRUE(alerts.texts().empty());
        // 5'001 is the 5'000 links and the closing dictionary; the 4 are the objects around the
        // chain.
        EXPECT_EQ(doc->pdfObjs().size(), 4u + 5'001u);
    }
    PDFReadLimits limits;
    limits.maxDepth = 50;
    AlertCapture alerts;
    const auto doc = MyPDFDoc::pdfDocWithPath(deep.string(), false, limits);
    // Going over the depth limit raises one alert for the load, not one per object left out. What
    // was read up to there stays usable, including Info with its stamp and the first link of the
    // chain.
    ASSERT_EQ(alerts.texts().size(), 1u);
    EXPECT_NE(alerts.texts()[0].find("more than 50 levels"), std::string::npos);
    EXPECT_EQ(doc->info()->stringForKey("Quorvane"), "7.20");
    EXPECT_TRUE(doc->catalog()->objectForKeyedSubscript("Next"));
}

TEST_F(PDFLoaderTest, DecodingIsCappedPerStreamAndInTotal) {
    // About a kilobyte of nested Flate that would expand to 64 MB.
    const std::string bomb = flate(flate(std::string(std::size_t{64} << 20, '\0')));
    ASSERT_LT(bomb.size(), 1200u);
    const std::string small = std::string(1000, 'a');
    const auto path =
        write("bomb.pdf", buildPdf({"<</Type /Catalog /Pages 2 0 R /Extra [3 0 R 4 0 R 5 0 R]>>",
                                    "<</Type /Pages /Kids [] /Count 0>>",
                                    pdfStream("/Filter [/FlateDecode /FlateDecode]", bomb),
                                    pdfStream("/Filter /FlateDecode", flate(small)),
                                    pdfStream("/Filter /FlateDecode", flate(small))},
                                   "/Root 1 0 R"));
    PDFReadLimits limits;
    // The first small stream takes 1000 of the 1500 bytes, and the second would bring the total to
    // 2000.
    limits.maxTotalDecodedBytes = 1500; // room for one of the two small streams
    AlertCapture alerts;
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), false, limits);
    const auto extra =
        std::dynamic_pointer_cast<MyPDFArray>(doc->catalog()->objectForKeyedSubscript("Extra"));
    ASSERT_TRUE(extra);
    const auto data = [&](std::size_t i) {
        return std::dynamic_pointer_cast<MyPDFStream>(extra->children()[i])->data();
    };
    // A stream over a limit is emptied. That differs from a stream whose data contradicts its
    // filter, which keeps its raw bytes.
    EXPECT_TRUE(data(0).empty());
    // Which of the two small streams gets the room is left open when decoding at load. The sum of
    // the two truth values says that exactly one is empty, and the joined data below equals the
    // text whichever one it is.
    EXPECT_EQ(data(1).empty() + data(2).empty(), 1);
    EXPECT_EQ(data(1) + data(2), small);
    // One alert sums up the whole load: the 2 streams are the nested one and the small one that
    // found no room.
    ASSERT_EQ(alerts.texts().size(), 1u);
    EXPECT_NE(alerts.texts()[0].find("2 streams"), std::string::npos);
}

TEST_F(PDFLoaderTest, AFailingDecodeTaskEmptiesOnlyItsStream) {
    const auto path = write("sample.pdf", sampleDocument());
    PDFReadLimits limits;
    // The hook gets the number of the decode task and throws in the first, standing in for a
    // decoder that fails in a way no input file could bring about reliably.
    limits.decodeHookForTesting = [](std::size_t index) {
        if (index == 0) {
            throw std::runtime_error("decoder failed");
        }
    };
    AlertCapture alerts;
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), false, limits);
    std::size_t empty = 0;
    std::size_t full = 0;
    for (const auto& object : doc->pdfObjs()) {
        if (const auto stream = std::dynamic_pointer_cast<MyPDFStream>(object)) {
            // The conditional yields one of the two counters itself, not a copy, so the increment
            // lands in the right one. The sample has three streams, hence 1 empty and 2 full.
            ++(stream->data().empty() ? empty : full);
        }
    }
    EXPECT_EQ(empty, 1u);
    EXPECT_EQ(full, 2u);
    ASSERT_EQ(alerts.texts().size(), 1u);
    EXPECT_NE(alerts.texts()[0].find("could not be decoded"), std::string::npos);
    // The exception stays inside its task: the pages were still built, including the one whose
    // content is now empty.
    EXPECT_EQ(doc->pages().size(), 3u);
}

TEST_F(PDFLoaderTest, CustomObjectListsGatherXObjectsColourSpacesAndFonts) {
    const auto path = write(
        "custom.pdf",
        buildPdf({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                  "<</Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources <</Font <</F1 4 "
                  "0 R>> /ColorSpace <</CS1 [/ICCBased 5 0 R] /CS2 /DeviceGray>> /XObject "
                  "<</Fm 6 0 R>>>>>>",
                  "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>", pdfStream("/N 1", "icc"),
                  pdfStream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "")},
                 "/Root 1 0 R"));
    // Without the flag the lists are null rather than empty, so callers must test the pointer
    // before asking for a size.
    const auto plain = MyPDFDoc::pdfDocWithPath(path.string());
    EXPECT_FALSE(plain->xObjs());
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), true);
    ASSERT_TRUE(doc->xObjs() && doc->colorSpaces() && doc->fonts());
    EXPECT_EQ(doc->xObjs()->size(), 1u);
    ASSERT_EQ(doc->fonts()->size(), 1u);
    // The written form of a font in this list is its base font name, not a dictionary.
    EXPECT_EQ(doc->fonts()->front().lock()->pdfString(), "/Helvetica");
    // The dictionary's values: the ICC array and the name.
    ASSERT_EQ(doc->colorSpaces()->size(), 2u);
    EXPECT_TRUE(doc->colorSpaces()->at(0).lock()->isArray());
}

// Read then write of every fixture: the output checks out and reads as the same text.
TEST_F(PDFLoaderTest, WrittenCopiesCheckAndReadAsTheOriginals) {
    struct Row {
        const char* label;
        std::string bytes;
    } rows[] = {
        {"sample", sampleDocument()},
        {"one page", qvtest::onePagePdf(textContent("Hello (world)"))},
        {"flate page",
         buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                   "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2>>",
                   "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents "
                   "[5 0 R 6 0 R] /Resources <</Font <</F1 7 0 R>>>>>>",
                   "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents "
                   "6 0 R /Resources <</Font <</F1 7 0 R>>>>>>",
                   pdfStream("/Filter /FlateDecode", flate("BT /F1 9 Tf 10 50 Td ")),
                   pdfStream("/Filter /ASCIIHexDecode", "28 53 70 6C 69 74 29 20 54 6A 20 45 54>"),
                   "<</Type /Font /Subtype /Type1 /BaseFont /Courier>>"},
                  "/Root 1 0 R")},
    };
    // In the third row the first page's content is split over two streams with different filters,
    // and the second page uses the latter of them alone. So joining contents, both decoders and a
    // shared stream are covered at once.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const auto in = write(std::string(row.label) + ".pdf", row.bytes);
        const auto encrypted = dir_ / (std::string(row.label) + "-crypt.pdf");
        ASSERT_EQ(run("qpdf --encrypt '' owner 128 --use-aes=y -- " + quoted(in) + " " +
                      quoted(encrypted)),
                  0);
        for (const auto& source : {in, encrypted}) {
            // The stem keeps the results apart: "sample" gives sample-copy.pdf and its encrypted
            // form gives sample-crypt-copy.pdf.
            const auto out = dir_ / (source.stem().string() + "-copy.pdf");
            const auto doc = MyPDFDoc::pdfDocWithPath(source.string());
            ASSERT_TRUE(doc->writeToFile(out.string()));
            EXPECT_EQ(qvtest::qpdfCheck(out), 0);
            const std::string text = pdftotext(out);
            // The copy of the encrypted file is compared with the plain original as well, so
            // decryption must not change the text.
            EXPECT_EQ(text, pdftotext(in));
            // Two blank results would also be equal. This makes sure that the comparison was about
            // some text.
            EXPECT_NE(text.find_first_not_of(" \n\f"), std::string::npos);
        }
    }
}

TEST_F(PDFLoaderTest, LoadingAndDroppingFreesEverything) {
    const auto path = write("sample.pdf", sampleDocument());
    // The count is taken before the load and compared with afterwards, so objects that exist for
    // other reasons do not matter.
    const std::int64_t before = MyPDFObj::allocated();
    {
        // Asks for the object lists too, to show that their weak references keep nothing alive
        // once the document is gone.
        const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), true);
        EXPECT_GT(MyPDFObj::allocated(), before);
    }
    EXPECT_EQ(MyPDFObj::allocated(), before);
}

TEST_F(PDFLoaderTest, AnOldPageTreeReachedOnlyThroughParentIsFreedToo) {
    // Page 3's Parent is a node left over from an earlier revision, outside the tree the Catalog
    // names; its own page and that page's annotation point at each other.
    const auto path =
        write("orphan.pdf", buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                                      "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                                      "<</Type /Page /Parent 4 0 R /MediaBox [0 0 100 100]>>",
                                      "<</Type /Pages /Kids [5 0 R] /Count 1>>",
                                      "<</Type /Page /Parent 4 0 R /Annots [6 0 R]>>",
                                      "<</Type /Annot /Subtype /Text /P 5 0 R>>"},
                                     "/Root 1 0 R"));
    const std::int64_t before = MyPDFObj::allocated();
    {
        const auto doc = MyPDFDoc::pdfDocWithPath(path.string());
        // Page 5 does not count: it belongs to a node that is reached through Parent, not by
        // walking down from the Catalog.
        ASSERT_EQ(doc->pages().size(), 1u);
        EXPECT_EQ(doc->pages()[0]->mediaBox(), (MyPDFRect{0, 0, 100, 100}));
        EXPECT_TRUE(doc->writeToFile((dir_ / "orphan-out.pdf").string()));
    }
    EXPECT_EQ(MyPDFObj::allocated(), before);
    // The model is gone by now, so the check sees the finished file and nothing depends on the
    // document still being open.
    EXPECT_EQ(qvtest::qpdfCheck(dir_ / "orphan-out.pdf"), 0);
}

TEST_F(PDFLoaderTest, PageTreeLeavesThatReadersShowArePagesAndWriteClean) {
    const std::string content = pdfStream("", textContent("Leaf"));
    // Shared by all rows; the content must therefore be object 4 in each list. The font is written
    // in place, which keeps the numbering free of it.
    const std::string leaf = "/MediaBox [0 0 100 100] /Contents 4 0 R /Resources <</Font <</F1 "
                             "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>>>>>";
    // In the last row the Catalog skips this node and names page 3 directly. The node stays in the
    // list so that the page remains object 3.
    const std::string tree = "<</Type /Pages /Kids [3 0 R] /Count 1>>";
    const struct {
        const char* label;
        std::vector<std::string> objects;
    } rows[] = {
        {"page without Type",
         {"<</Type /Catalog /Pages 2 0 R>>", tree, "<</Parent 2 0 R " + leaf + ">>", content}},
        {"misspelt Type",
         {"<</Type /Catalog /Pages 2 0 R>>", tree, "<</Type /page /Parent 2 0 R " + leaf + ">>",
          content}},
        {"Kids a lone dictionary",
         {"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids 3 0 R /Count 1>>",
          "<</Type /Page /Parent 2 0 R " + leaf + ">>", content}},
        {"Catalog naming the page",
         {"<</Type /Catalog /Pages 3 0 R>>", tree, "<</Type /Page " + leaf + ">>", content}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto path = write("leaf.pdf", buildPdf(row.objects, "/Root 1 0 R"));
        // Such files are repaired quietly: the page is accepted without an alert, unlike the
        // looping or too deep trees above.
        AlertCapture alerts;
        const auto doc = MyPDFDoc::pdfDocWithPath(path.string());
        ASSERT_EQ(doc->pages().size(), 1u);
        // The model holds the proper type even where the file has none or writes it in lower case,
        // so later code can rely on it.
        EXPECT_EQ(doc->pages()[0]->type(), "/Page");
        EXPECT_TRUE(alerts.texts().empty());
        const auto out = dir_ / "leaf-out.pdf";
        ASSERT_TRUE(doc->writeToFile(out.string()));
        EXPECT_EQ(qvtest::qpdfCheck(out), 0);
        // pdftotext ends a page with a form feed, so this exact text also says that there is one
        // page and no more.
        EXPECT_EQ(pdftotext(out), "Leaf\n\n\f");
    }
}

TEST_F(PDFLoaderTest, ACatalogWithoutAPageTreeIsWrittenWithAnEmptyOne) {
    const auto path =
        write("nopages.pdf", buildPdf({"<</Type /Catalog /Lang (de)>>"}, "/Root 1 0 R"));
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string());
    // Must be checked before the write, because it is writeToFile that gives the document its page
    // tree.
    EXPECT_FALSE(doc->pagesObj());
    const auto out = dir_ / "nopages-out.pdf";
    ASSERT_TRUE(doc->writeToFile(out.string()));
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    EXPECT_EQ(doc->numberOfPages(), 0);
    // The new tree is part of the model, not just of the file: the Catalog's entry and pagesObj()
    // have to be the same object after the write.
    EXPECT_EQ(doc->catalog()->objectForKeyedSubscript("Pages"), doc->pagesObj());
}

TEST_F(PDFLoaderTest, BytesBeforeTheHeaderStayOutOfTheWrittenHeader) {
    const std::string pdf = qvtest::onePagePdf(textContent("Junk"));
    // The prefix is 33 bytes long, so offsets counted from the start of the PDF itself are 33 too
    // small in this file. The reader has to cope with that before it can find any object.
    const auto path = write("junk.pdf", "Content-Type: application/pdf\r\n\r\n" + pdf);
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string());
    ASSERT_EQ(doc->pages().size(), 1u);
    EXPECT_EQ(doc->pdfHeader(), "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    const auto out = dir_ / "junk-out.pdf";
    ASSERT_TRUE(doc->writeToFile(out.string()));
    EXPECT_EQ(qvtest::readFile(out).substr(0, 9), "%PDF-1.7\n");
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
}

TEST_F(PDFLoaderTest, AFileThatDoesNotOpenSaysWhy) {
    const auto plain = write("plain.pdf", qvtest::onePagePdf(textContent("Secret")));
    const auto locked = dir_ / "locked.pdf";
    // Here the user password is not empty, so the file cannot be read without it.
    ASSERT_EQ(run("qpdf --encrypt user owner 256 -- " + quoted(plain) + " " + quoted(locked)), 0);
    // The three rows fail at different stages: the file is a PDF but locked, it has no PDF header,
    // or it has a header and nothing after it. The texts are compared whole, so a changed wording
    // must be changed here too.
    const struct {
        const char* label;
        std::filesystem::path path;
        const char* why;
    } rows[] = {
        {"user password", locked, "encrypted: a password is needed"},
        {"no PDF", write("text.pdf", "just some text\n"), "not a PDF file"},
        {"nothing after the header", write("broken.pdf", "%PDF-1.4\n%%EOF\n"),
         "damaged beyond repair"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto doc = MyPDFDoc::pdfDocWithPath(row.path.string());
        EXPECT_FALSE(doc->catalog());
        EXPECT_EQ(doc->openError(), row.why);
    }
    // After a successful load the reason is empty, which lets a caller tell the two outcomes
    // apart.
    EXPECT_EQ(MyPDFDoc::pdfDocWithPath(plain.string())->openError(), "");
}

TEST_F(PDFLoaderTest, StreamsLoadedOnDemandKeepTheirBytesUntilAskedFor) {
    const std::string image(64, '\x7f');
    // One row of 9 bytes: the filter byte for Up and 8 data bytes, matching Columns 8. There is no
    // row above, so Up adds zero and decoding gives the 8 bytes as they are.
    const std::string predicted = std::string("\x02") + std::string(8, '\x01');
    const auto path =
        write("raw.pdf",
              buildPdf({"<</Type /Catalog /Pages 2 0 R /Extra [4 0 R 5 0 R 6 0 R]>>",
                        "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                        "<</Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R>>",
                        pdfStream("/Filter /FlateDecode", flate(textContent("Raw"))),
                        pdfStream("/Filter /FlateDecode /DecodeParms <</Predictor 12 /Columns 8>>",
                                  flate(predicted)),
                        pdfStream("/Filter /CCITTFaxDecode", "fax bytes")},
                       "/Root 1 0 R"));
    PDFReadLimits onDemand;
    onDemand.decodeOnDemand = true;
    const auto eager = MyPDFDoc::pdfDocWithPath(path.string());
    const auto lazy = MyPDFDoc::pdfDocWithPath(path.string(), false, onDemand);
    // Fetches the streams through the Catalog's Extra entry, in file order, so the same index
    // means the same stream in both documents.
    const auto streamsOf = [](const MyPDFDoc& doc) {
        std::vector<std::shared_ptr<MyPDFStream>> out;
        for (const auto& object :
             asDict(doc.catalog())->objectForKeyedSubscript("Extra")->childObjects()) {
            out.push_back(std::dynamic_pointer_cast<MyPDFStream>(object));
        }
        return out;
    };
    // Written as they came: same filters, same bytes.
    const auto out = dir_ / "raw-out.pdf";
    // The write has to come before any call that asks for data. It shows that writing passes the
    // stored bytes on without decoding them.
    ASSERT_TRUE(lazy->writeToFile(out.string()));
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    const std::string written = qvtest::readFile(out);
    // Packing the same data again gives the same bytes, so the result can be searched for in the
    // file.
    EXPECT_NE(written.find(flate(predicted)), std::string::npos);
    EXPECT_NE(written.find("/Predictor 12"), std::string::npos);
    EXPECT_NE(written.find("fax bytes"), std::string::npos);
    const auto lazyStreams = streamsOf(*lazy);
    for (const auto& stream : lazyStreams) {
        // Checked after the write: the streams must still be waiting, so writing did not decode
        // them behind the caller's back.
        EXPECT_TRUE(stream->isUndecoded());
    }
    // Asked for, the data and format are what an eager load gives.
    const auto eagerStreams = streamsOf(*eager);
    ASSERT_EQ(lazyStreams.size(), eagerStreams.size());
    for (std::size_t i = 0; i < lazyStreams.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lazyStreams[i]->dataFormat(), eagerStreams[i]->dataFormat());
        EXPECT_EQ(lazyStreams[i]->data(), eagerStreams[i]->data());
        // This holds for the fax stream as well. Its data cannot be decoded, but once asked for,
        // it is settled as filtered data and no longer counts as waiting.
        EXPECT_FALSE(lazyStreams[i]->isUndecoded());
    }
    // Written again once decoded, the file reads the same.
    const auto again = dir_ / "raw-again.pdf";
    // This time the output is made from the decoded data, not from the source bytes, so the
    // streams are packed anew and the file is compared by its text.
    ASSERT_TRUE(lazy->writeToFile(again.string()));
    EXPECT_EQ(qvtest::qpdfCheck(again), 0);
    EXPECT_EQ(pdftotext(again), pdftotext(path));
}

// The loader lets the parser drop each object once its walk is done: what is met again
// afterwards (a shared Resources, a stream referred to from a page and from the Catalog, a
// dictionary Info names too, a page's Parent) must still be the whole object, in both modes.
TEST_F(PDFLoaderTest, ObjectsMetAgainAfterTheirWalkAreWholeAndShared) {
    // Pages 3 and 4 share Resources 5 and content 6. Array 7 names the Resources and the page tree
    // root again, and dictionary 8 is named by Extra, by Named and by Info, which is object 9.
    const auto path =
        write("again.pdf",
              buildPdf({"<</Type /Catalog /Pages 2 0 R /Extra [7 0 R 6 0 R 8 0 R] /Named 8 0 R>>",
                        "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200]>>",
                        "<</Type /Page /Parent 2 0 R /Resources 5 0 R /Contents 6 0 R>>",
                        "<</Type /Page /Parent 2 0 R /Resources 5 0 R /Contents 6 0 R>>",
                        "<</Font <</F1 <</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>>>>>",
                        pdfStream("/Filter /FlateDecode", flate(textContent("Shared"))),
                        "[5 0 R 2 0 R]", "<</Title (named) /Kids [1 2]>>", "<</Shared 8 0 R>>"},
                       "/Root 1 0 R /Info 9 0 R"));
    // The parser drops each container from the first on, or (a file this small) keeps all.
    PDFReadLimits dropping;
    // With 0, the parser may keep nothing it has handed over, so even this small file goes through
    // the dropping that large files meet. The next limits copy this setting.
    dropping.maxParsedKept = 0;
    PDFReadLimits onDemand = dropping;
    onDemand.decodeOnDemand = true;
    PDFReadLimits onDemandKept;
    onDemandKept.decodeOnDemand = true;
    struct Row {
        const char* label;
        PDFReadLimits limits;
    };
    const Row rows[] = {{"decoded at load", dropping},
                        {"decoded on demand", onDemand},
                        {"decoded on demand, parser kept whole", onDemandKept}};
    std::vector<std::string> written;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        AlertCapture alerts;
        const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), false, row.limits);
        EXPECT_TRUE(alerts.texts().empty());
        ASSERT_EQ(doc->pages().size(), 2u);
        const auto& pages = doc->pages();
        EXPECT_EQ(pages[0]->resources(), pages[1]->resources());
        EXPECT_EQ(pages[0]->contents(), pages[1]->contents());
        EXPECT_EQ(pages[1]->parent(), doc->pagesObj());
        const auto resources = asDict(pages[1]->resources());
        ASSERT_TRUE(resources);
        const auto fonts = asDict(resources->objectForKeyedSubscript("Font"));
        ASSERT_TRUE(fonts);
        const auto font = asDict(fonts->objectForKeyedSubscript("F1"));
        ASSERT_TRUE(font);
        // A name comes back with its slash, while a string such as Title below comes back without
        // its parentheses.
        EXPECT_EQ(font->stringForKey("BaseFont"), "/Helvetica");
        const auto extraArray = asDict(doc->catalog())->objectForKeyedSubscript("Extra");
        ASSERT_TRUE(extraArray);
        const auto extra = extraArray->childObjects();
        ASSERT_EQ(extra.size(), 3u);
        // The array met after both pages still holds the shared Resources and the tree's root.
        const auto early = extra[0]->childObjects();
        ASSERT_EQ(early.size(), 2u);
        EXPECT_EQ(early[0], pages[0]->resources());
        EXPECT_EQ(early[1], doc->pagesObj());
        EXPECT_EQ(extra[1], pages[0]->contents());
        // In the on-demand rows this call is what decodes the stream, the only one in the file.
        EXPECT_EQ(std::dynamic_pointer_cast<MyPDFStream>(extra[1])->data(), textContent("Shared"));
        // Named by Info and by the Catalog twice: one object, with all it holds.
        const auto named = asDict(extra[2]);
        EXPECT_EQ(named, asDict(doc->catalog())->objectForKeyedSubscript("Named"));
        EXPECT_EQ(named, doc->info()->objectForKeyedSubscript("Shared"));
        EXPECT_EQ(named, doc->info()->objectForKeyedSubscript("Shared"));
        EXPECT_EQ(named->stringForKey("Title"), "named");
        ASSERT_TRUE(named->objectForKeyedSubscript("Kids"));
        EXPECT_EQ(named->objectForKeyedSubscript("Kids")->numberOfChildren(), 2u);
        // Must come after the data was asked for above. Written while still waiting, the stream
        // would go out with its source bytes, and the outputs of the three rows need not be equal.
        written.push_back(doc->pdfData());
    }
    // The same file every way once the streams are decoded.
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(written[0], written[2]);
}

// A load stopped by an error keeps no stream data, even of the streams it had walked.
TEST_F(PDFLoaderTest, AStoppedOnDemandLoadKeepsNoStreamData) {
    const auto path =
        write("stopped.pdf",
              buildPdf({"<</Type /Catalog /Pages 2 0 R /A 3 0 R /B [4 0 R 5 0 R 6 0 R 7 0 R]>>",
                        "<</Type /Pages /Kids [] /Count 0>>", pdfStream("", "first stream"),
                        "<</N 1>>", "<</N 2>>", "<</N 3>>", "<</N 4>>"},
                       "/Root 1 0 R"));
    PDFReadLimits limits;
    limits.decodeOnDemand = true;
    // Low enough to stop the load part way, yet the stream under A has been taken by then, as the
    // checks below need it to be.
    limits.maxObjects = 8;
    AlertCapture alerts;
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), false, limits);
    ASSERT_EQ(alerts.texts().size(), 1u);
    const auto stream = std::dynamic_pointer_cast<MyPDFStream>(
        asDict(doc->catalog())->objectForKeyedSubscript("A"));
    ASSERT_TRUE(stream);
    // The stream counts as settled with empty data. If it were still waiting, a later request
    // would turn to a source that the stopped load has given up.
    EXPECT_FALSE(stream->isUndecoded());
    EXPECT_TRUE(stream->data().empty());
}

// A stream's filters are read from the parser after its dictionary's entries were walked, so
// an indirect "Filter" or "DecodeParms" (or a parameter dictionary inside one) must still be
// there when the parser drops what the model has taken; two streams may share one.
TEST_F(PDFLoaderTest, IndirectFiltersOfAStreamSurviveTheParserDroppingObjects) {
    // PNG "None" rows of four bytes: the predictor takes the leading zero of each row off.
    const std::string predicted = flate(std::string("\0BT (\0One)\0 Tj \0ET  ", 20));
    const std::string plain = "BT (One) Tj ET  ";
    struct Row {
        const char* label;
        std::vector<std::string> streams; // dictionaries' entries of objects 4 and 5
        std::string shared;               // object 6
    };
    const Row rows[] = {
        {"an indirect Filter array", {"/Filter 6 0 R"}, "[/FlateDecode]"},
        {"an indirect DecodeParms dictionary",
         {"/Filter /FlateDecode /DecodeParms 6 0 R"},
         "<</Predictor 12 /Columns 4>>"},
        {"an indirect dictionary in a DecodeParms array",
         {"/Filter [/FlateDecode] /DecodeParms [6 0 R]"},
         "<</Predictor 12 /Columns 4>>"},
        {"parameters shared by two streams",
         {"/Filter /FlateDecode /DecodeParms 6 0 R", "/Filter /FlateDecode /DecodeParms 6 0 R"},
         "<</Predictor 12 /Columns 4>>"},
    };
    PDFReadLimits atLoad;
    atLoad.maxParsedKept = 0;
    PDFReadLimits onDemand = atLoad;
    onDemand.decodeOnDemand = true;
    for (const Row& row : rows) {
        // Decides how the stream data is prepared: rows with leading zeros if the shared object
        // holds a predictor, otherwise the plain text packed.
        const bool withPredictor = row.shared.find("Predictor") != std::string::npos;
        std::vector<std::string> objects = {"<</Type /Catalog /Pages 2 0 R>>",
                                            "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                                            "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
                                            "/Contents [4 0 R 5 0 R]>>"};
        // Both streams are made in every row, so the shared object is number 6 each time. A row
        // with one entry leaves object 5 as an unfiltered stream with the same text.
        for (std::size_t i = 0; i < 2; ++i) {
            const std::string entries = i < row.streams.size() ? row.streams[i] : "";
            objects.push_back(entries.empty()
                                  ? pdfStream("", plain)
                                  : pdfStream(entries, withPredictor ? predicted : flate(plain)));
        }
        objects.push_back(row.shared);
        const auto path = write("filters.pdf", buildPdf(objects, "/Root 1 0 R"));
        for (const auto& [mode, limits] : {std::pair{"at load", atLoad}, {"on demand", onDemand}}) {
            SCOPED_TRACE(std::string(row.label) + ", decoded " + mode);
            AlertCapture alerts;
            const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), false, limits);
            ASSERT_EQ(doc->pages().size(), 1u);
            const auto contents =
                std::dynamic_pointer_cast<MyPDFArray>(doc->pages()[0]->contents());
            ASSERT_TRUE(contents);
            for (std::size_t i = 0; i < 2; ++i) {
                const auto stream =
                    std::dynamic_pointer_cast<MyPDFStream>(contents->objectAtIndexedSubscript(i));
                ASSERT_TRUE(stream);
                // Data whose filter or parameters were lost could not match: it would still be
                // packed, or still have the zero in front of each row.
                EXPECT_EQ(stream->data(), plain) << "stream " << i;
            }
        }
    }
}

TEST_F(PDFLoaderTest, DecodingOnDemandKeepsTheLimits) {
    const std::string bomb = flate(flate(std::string(std::size_t{64} << 20, '\0')));
    const std::string small = std::string(1000, 'a');
    const auto path =
        write("bomb.pdf", buildPdf({"<</Type /Catalog /Pages 2 0 R /Extra [3 0 R 4 0 R 5 0 R]>>",
                                    "<</Type /Pages /Kids [] /Count 0>>",
                                    pdfStream("/Filter [/FlateDecode /FlateDecode]", bomb),
                                    pdfStream("/Filter /FlateDecode", flate(small)),
                                    pdfStream("/Filter /FlateDecode", flate(small))},
                                   "/Root 1 0 R"));
    PDFReadLimits limits;
    limits.decodeOnDemand = true;
    // As in the test that decodes at load, there is room for one small stream. The refused nested
    // stream must not use up any of it, or the first small one would fail too.
    limits.maxTotalDecodedBytes = 1500;
    const auto doc = MyPDFDoc::pdfDocWithPath(path.string(), false, limits);
    const auto extra = asDict(doc->catalog())->objectForKeyedSubscript("Extra")->childObjects();
    // Starts after the load on purpose, since the alerts counted here come from the requests for
    // data.
    AlertCapture alerts;
    const auto data = [&](std::size_t i) {
        return std::dynamic_pointer_cast<MyPDFStream>(extra[i])->data();
    };
    EXPECT_TRUE(data(0).empty());
    // Unlike at load, the order is fixed by the calls: the first small stream asked for gets the
    // room and the second would need 2000 bytes.
    EXPECT_EQ(data(1), small);
    EXPECT_TRUE(data(2).empty());
    // Each refused request raises its own alert, one for the nested stream and one for the last;
    // there is no summary as there is at load.
    EXPECT_EQ(alerts.texts().size(), 2u);
}

} // namespace
