#include "pdf/pdfJoin.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "pdf/detail/pdfAlert.h"

#include "qpdfCheck.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

using namespace qv;
namespace fs = std::filesystem;

class AlertCapture {
public:
    AlertCapture()
        : previous_(detail::setPDFAlertSink([this](const std::string& t) { texts.push_back(t); })) {
    }
    ~AlertCapture() { detail::setPDFAlertSink(previous_); }
    std::vector<std::string> texts;

private:
    detail::PDFAlertSink previous_;
};

std::string commandOutput(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        out.append(buffer, n);
    }
    return out;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A page of 200 x 200 points showing its label in Courier in the upper left corner.
std::shared_ptr<MyPDFDictionary> addLabelledPage(MyPDFDoc& doc, const std::string& label) {
    const auto page = doc.addPageWithRect({0, 0, 200, 200});
    std::static_pointer_cast<MyPDFStream>(page->contents())
        ->setData("BT /F1 12 Tf 10 180 Td (" + label + ") Tj ET");
    auto fonts = MyPDFDictionary::create();
    fonts->setObject(MyPDFDictionary::courier(), "F1");
    std::static_pointer_cast<MyPDFDictionary>(page->resources())->setObject(fonts, "Font");
    return page;
}

// A document of pages labelled prefix1, prefix2, ...
std::shared_ptr<MyPDFDoc> labelledDoc(const std::string& prefix, std::size_t pages) {
    auto doc = MyPDFDoc::pdfDoc();
    for (std::size_t i = 1; i <= pages; ++i) {
        addLabelledPage(*doc, prefix + std::to_string(i));
    }
    return doc;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        out.push_back(word);
    }
    return out;
}

std::vector<std::string> textOf(const fs::path& file) {
    return words(commandOutput("pdftotext " + quoted(file) + " -"));
}

struct Pixel {
    int r = -1, g = -1, b = -1;
    bool operator==(const Pixel&) const = default;
};

// The colour at (x, y) pixels from the top left of page 1 rendered at 72 dpi.
Pixel pixelAt(const fs::path& file, int page, int x, int y) {
    const std::string ppm = commandOutput("pdftoppm -r 72 -f " + std::to_string(page) + " -l " +
                                          std::to_string(page) + " " + quoted(file));
    std::istringstream in(ppm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    if (magic != "P6" || x >= width || y >= height) {
        return {};
    }
    const auto start =
        static_cast<std::size_t>(in.tellg()) + static_cast<std::size_t>((y * width + x) * 3);
    if (start + 3 > ppm.size()) {
        return {};
    }
    return {static_cast<unsigned char>(ppm[start]), static_cast<unsigned char>(ppm[start + 1]),
            static_cast<unsigned char>(ppm[start + 2])};
}

const Pixel kWhite{255, 255, 255};
const Pixel kRed{255, 0, 0};
const Pixel kBlue{0, 0, 255};

TEST(PdfJoin, MergeDocsLaysBackgroundPagesUnderInTurn) {
    auto background = MyPDFDoc::pdfDoc();
    for (const char* colour : {"1 0 0", "0 0 1"}) {
        std::static_pointer_cast<MyPDFStream>(
            background->addPageWithRect({0, 0, 200, 200})->contents())
            ->setData(std::string(colour) + " rg 0 0 200 200 re f");
    }
    auto doc = labelledDoc("p", 5);
    const auto file = qvtest::makeTempDir("mergedocs") / "out.pdf";
    mergeDocs(*background, *doc, file.string());
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
    const std::vector<Pixel> expected = {kRed, kBlue, kRed, kBlue, kRed};
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(pixelAt(file, page, 100, 100), expected[static_cast<std::size_t>(page - 1)]);
    }
    EXPECT_EQ(textOf(file), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
    // One form per background page, shared by the pages it lies under.
    auto formOf = [&doc](std::size_t i) {
        const auto res = std::static_pointer_cast<MyPDFDictionary>(doc->pages()[i]->resources());
        return std::static_pointer_cast<MyPDFDictionary>(res->objectForKeyedSubscript("XObject"))
            ->objectForKeyedSubscript("Te1");
    };
    EXPECT_EQ(formOf(0), formOf(2));
    EXPECT_NE(formOf(0), formOf(1));
}

TEST(PdfJoin, MergeDocsWithoutBackgroundPagesChangesNothing) {
    auto background = MyPDFDoc::pdfDoc();
    auto doc = labelledDoc("p", 2);
    const std::string before =
        std::static_pointer_cast<MyPDFStream>(doc->pages()[0]->contents())->data();
    mergeDocs(*background, *doc, std::nullopt);
    EXPECT_EQ(std::static_pointer_cast<MyPDFStream>(doc->pages()[0]->contents())->data(), before);
}

TEST(PdfJoin, MergePagesAppendsWithOwnBoxesAndFlattens) {
    auto docA = labelledDoc("a", 2);
    auto docB = MyPDFDoc::pdfDoc();
    // B's page inherits its MediaBox from its page-tree root.
    const auto inheriting = addLabelledPage(*docB, "b1");
    inheriting->setObject(nullptr, "MediaBox");
    inheriting->setObject(nullptr, "CropBox");
    docB->pagesObj()->setMediaBox({0, 0, 300, 200});
    const auto file = qvtest::makeTempDir("mergepages") / "out.pdf";
    mergePages(*docA, *docB, file.string());
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
    EXPECT_EQ(textOf(file), (std::vector<std::string>{"a1", "a2", "b1"}));
    EXPECT_EQ(docA->numberOfPages(), 3);
    EXPECT_EQ(inheriting->parent(), docA->pagesObj());
    EXPECT_EQ(inheriting->getBoxRect("MediaBox"), (MyPDFRect{0, 0, 300, 200}));
}

} // namespace
