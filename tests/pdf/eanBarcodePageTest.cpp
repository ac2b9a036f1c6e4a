/*
 * Runs the barcode program through pdfDocWithEANCode and checks the one-page document that comes
 * back. The tests follow the program's output from the page's content stream in memory, through
 * the written file, to a rendered image that a barcode reader decodes. Small shell scripts take
 * the program's place where a test needs a certain exit status or has to see the arguments. The
 * last test changes the global bundle, so it clears it before and after use.
 */
#include "pdf/eanBarcodePage.h"

#include "foundation/strings.h"
#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"

#include "commandOutput.h"
#include "qpdfCheck.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using namespace qv;
using qvtest::commandOutput;

const std::string kProgram = std::string(QV_BIN_DIR) + "/barcode";

// A stand-in program: a shell script made executable.
std::string script(const std::string& name, const std::string& body) {
    // Each call makes its own directory, so scripts of different tests do not share a path.
    const auto path = qvtest::makeTempDir("prog") / name;
    qvtest::writeFile(path, "#!/bin/sh\n" + body);
    // The file needs its execute bit, or it could not be started as a program by its path.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
}

// Works only for a page whose contents are a single stream: the cast is unchecked, and at(0)
// throws if the document has no page.
std::string contentOf(const MyPDFDoc& doc) {
    return std::static_pointer_cast<MyPDFStream>(doc.pages().at(0)->contents())->data();
}

TEST(EanBarcodePage, PageHoldsTheProgramOutputAndCourier) {
    // Twelve digits are passed without the check digit; the program works out the thirteenth
    // itself.
    const auto doc = pdfDocWithEANCode(kProgram, "ean13", "400638133393", 100, 60);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pages().size(), 1u);
    const auto& page = doc->pages()[0];
    EXPECT_EQ(page->objectForKeyedSubscript("MediaBox")->pdfString(), "[0 0 100 60]");
    EXPECT_EQ(page->objectForKeyedSubscript("CropBox")->pdfString(), "[0 0 100 60]");
    // The same program is run directly with the same arguments, so the expected content follows
    // whatever the installed program writes instead of a fixed text.
    const std::string direct = commandOutput("'" + kProgram + "' -e ean13 -b 400638133393 -D");
    // Without this check, two empty outputs would compare equal and the test would pass without
    // proving anything.
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(contentOf(*doc), direct);

    const auto resources = std::static_pointer_cast<MyPDFDictionary>(page->resources());
    EXPECT_EQ(resources->numberOfChildren(), 1u);
    const auto fonts =
        std::dynamic_pointer_cast<MyPDFDictionary>(resources->objectForKeyedSubscript("Font"));
    ASSERT_TRUE(fonts);
    ASSERT_EQ(fonts->numberOfChildren(), 1u);
    const auto courier =
        std::dynamic_pointer_cast<MyPDFDictionary>(fonts->objectForKeyedSubscript("Courier"));
    ASSERT_TRUE(courier);
    EXPECT_EQ(courier->stringForKey("BaseFont"), "/Courier");
    EXPECT_EQ(courier->stringForKey("Subtype"), "/Type1");
}

TEST(EanBarcodePage, WrittenFileHasTheElevenObjectsInOrder) {
    const auto doc = pdfDocWithEANCode(kProgram, "ean13", "400638133393", 106, 74);
    ASSERT_TRUE(doc);
    const auto dir = qvtest::makeTempDir("ean");
    const auto file = dir / "4006381333931.pdf";
    ASSERT_TRUE(doc->writeToFile(file.string()));
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);

    // The order matters here: object i of the list must carry number i + 1, so Info is 1, the page
    // is 5 and Courier is 11.
    const auto& objects = doc->pdfObjs();
    ASSERT_EQ(objects.size(), 11u);
    const auto& page = doc->pages()[0];
    const auto resources = std::static_pointer_cast<MyPDFDictionary>(page->resources());
    const auto fonts =
        std::static_pointer_cast<MyPDFDictionary>(resources->objectForKeyedSubscript("Font"));
    const std::vector<std::pair<const char*, std::shared_ptr<MyPDFObj>>> expected = {
        {"Info", doc->info()},
        {"Catalog", doc->catalog()},
        {"page-tree root", doc->pagesObj()},
        {"Kids", doc->pagesObj()->kids()},
        {"page", page},
        {"MediaBox", page->objectForKeyedSubscript("MediaBox")},
        {"CropBox", page->objectForKeyedSubscript("CropBox")},
        {"content", page->contents()},
        {"Resources", resources},
        {"Font", fonts},
        {"Courier", fonts->objectForKeyedSubscript("Courier")},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        // Compares pointers, so the list must hold the very objects the document hands out, not
        // equal copies.
        EXPECT_EQ(objects[i], expected[i].second);
        EXPECT_EQ(objects[i]->objNum(), static_cast<std::int64_t>(i + 1));
    }
    const std::string bytes = qvtest::readFile(file);
    // The 19 bytes are the nine of the version line, a percent sign, eight bytes above 127 that
    // mark the file as binary, and a newline.
    EXPECT_EQ(bytes.substr(0, 19), "%PDF-1.3\n%\xC3\xA2\xC3\xA3\xC3\x8F\xC3\x93\n");
    // The content is written compressed.
    EXPECT_NE(bytes.find("/FlateDecode"), std::string::npos);
}

TEST(EanBarcodePage, RenderedPageDecodesAsTheCodeWithItsCheckDigit) {
    const auto doc = pdfDocWithEANCode(kProgram, "ean13", "400638133393", 106, 74);
    ASSERT_TRUE(doc);
    const auto dir = qvtest::makeTempDir("ean-render");
    const auto file = dir / "code.pdf";
    ASSERT_TRUE(doc->writeToFile(file.string()));
    // With -singlefile the image is named code.png, without a page number, which is the name
    // zbarimg then reads. Because of the && a failed rendering leaves the output empty, and the
    // comparison below fails.
    const std::string decoded = commandOutput(
        "pdftoppm -r 300 -png -singlefile '" + file.string() + "' '" + (dir / "code").string() +
        "' && zbarimg --quiet --raw '" + (dir / "code.png").string() + "'");
    // The check digit of 400638133393 is 1: the digits in odd places add up to 20, those in even
    // places to 23, and 20 + 3 * 23 = 89 needs 1 to reach 90.
    EXPECT_EQ(decoded, "4006381333931\n");
}

TEST(EanBarcodePage, NoDocumentWithoutUsableOutput) {
    struct Row {
        const char* label;
        std::optional<std::string> program;
    };
    // The rows cover a program that cannot be started, one that rejects its input, and one that
    // runs but gives nothing usable. In the last row valid drawing operators are written before
    // exit status 3, so output alone is not enough for a document.
    const std::vector<Row> rows = {
        {"no program path", std::nullopt},
        {"program missing", (qvtest::makeTempDir("none") / "barcode").string()},
        {"wrong check digit", kProgram},
        {"writes nothing", script("silent", "exit 0\n")},
        {"output then a failure", script("fails", "echo '0 0 1 1 re f'\nexit 3\n")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The code ends in 2 where 1 is correct, which matters only to the real program; the
        // scripts ignore their arguments.
        EXPECT_FALSE(pdfDocWithEANCode(row.program, "ean13", "4006381333932", 100, 60));
    }
}

TEST(EanBarcodePage, CodeReachesTheProgramAsOneArgument) {
    // Writes its argument count and each argument on a line of its own.
    const auto echo = script("echo", "echo \"$#\"\nfor a in \"$@\"; do echo \"[$a]\"; done\n");
    // These codes hold spaces, a semicolon, command substitutions and both kinds of quotes, which
    // a shell would split or run if the code were pasted into a command line.
    for (const std::string code : {"4006 3813 3393", "400638;rm -rf x", "$(id) `id` 'a' \"b\""}) {
        SCOPED_TRACE(code);
        const auto doc = pdfDocWithEANCode(echo, "ean13", code, 100, 60);
        ASSERT_TRUE(doc);
        // The leading 5 is the argument count, and the brackets show where each argument begins
        // and ends.
        EXPECT_EQ(contentOf(*doc), "5\n[-e]\n[ean13]\n[-b]\n[" + code + "]\n[-D]\n");
    }
}

TEST(EanBarcodePage, TakesTheBundleResourceByDefault) {
    qv::gBundle.reset();
    // This overload takes no program path, so with no bundle set there is nothing to run and no
    // document.
    EXPECT_FALSE(pdfDocWithEANCode("ean13", "400638133393", 100, 60));

    const auto bundle = qvtest::makeTempDir("bundle");
    // copy_file does not create missing directories, so Resources must exist first.
    std::filesystem::create_directories(bundle / "Resources");
    std::filesystem::copy_file(kProgram, bundle / "Resources" / "barcode");
    qv::setupCocoa(plat::Bundle::atPath(bundle));
    const auto doc = pdfDocWithEANCode("ean13", "400638133393", 100, 60);
    // Reset before the assertions, because a failing ASSERT leaves the test at once and would keep
    // the bundle set for later tests.
    qv::gBundle.reset();
    ASSERT_TRUE(doc);
    // The bounding box is the program's own 106 by 74, not the 100 by 60 asked for the page.
    EXPECT_EQ(contentOf(*doc).substr(0, 25), "%%BoundingBox: 0 0 106 74");
}

} // namespace
