/*
 * Checks how pages of other PDFs are placed into a drawn page by way of marker images. A test
 * builds small PDFs in memory, registers a page with add, which returns an id, and draws that id's
 * marker image into a temporary PDF. finish then takes that drawing and hands the bytes of the
 * result to a callback, with form objects in place of the markers. add has to come first, because
 * its ids select the markers that are drawn. A failure is a false result plus a text in why.
 */
#include "platform/pdf/PlacedPages.h"

#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using plat::pdf::PlacedPageLimits;
using plat::pdf::PlacedPages;
namespace fs = std::filesystem;

// Objects are numbered from 1 by their place in the vector. The first four are fixed, so the first
// entry of more becomes object 5 and pageExtra can refer to it as 5 0 R.
std::string pagePdf(const std::string& pageExtra, const std::string& content,
                    const std::vector<std::string>& more = {}) {
    std::vector<std::string> objects = {
        "<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
        "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R " + pageExtra + ">>",
        qvtest::pdfStream("", content)};
    objects.insert(objects.end(), more.begin(), more.end());
    return qvtest::buildPdf(objects, "/Root 1 0 R");
}

// unique_ptr skips its deleter for a null pointer, so fclose is not called without a file. Closing
// a file from tmpfile also deletes it.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A drawn page as the export makes one: each id's marker image painted into a rectangle, the
// first id painted twice through one image object.
std::unique_ptr<std::FILE, FileCloser> drawMarkers(const std::vector<std::uint32_t>& ids) {
    std::string content;
    std::string names;
    // Objects 3 and 4, the page and its content stream, stay blank until the loop has collected
    // the names and operators that go into them.
    std::vector<std::string> objects = {"<</Type /Catalog /Pages 2 0 R>>",
                                        "<</Type /Pages /Kids [3 0 R] /Count 1>>", "", ""};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto m = PlacedPages::marker(ids[i]);
        // The dictionary promises 8 x 1 pixels of three 8-bit components, so the marker data has
        // to fill 24 bytes.
        objects.push_back(qvtest::pdfStream(
            "/Type /XObject /Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceRGB "
            "/BitsPerComponent 8",
            std::string(reinterpret_cast<const char*>(m.data()), m.size())));
        // After push_back the vector's size is the new image's object number: the first image
        // gives /M0 5 0 R.
        names += "/M" + std::to_string(i) + " " + std::to_string(objects.size()) + " 0 R ";
        content += "q 100 0 0 50 " + std::to_string(10 + 120 * i) + " 10 cm /M" +
                   std::to_string(i) + " Do Q\n";
    }
    // This needs at least one id, as M0 would otherwise name no image.
    content += "q 100 0 0 50 10 200 cm /M0 Do Q\n";
    objects[2] = "<</Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
                 "/Resources <</XObject <<" +
                 names + ">>>>>>";
    objects[3] = qvtest::pdfStream("", content);
    const std::string pdf = qvtest::buildPdf(objects, "/Root 1 0 R");
    std::unique_ptr<std::FILE, FileCloser> f(std::tmpfile());
    std::fwrite(pdf.data(), 1, pdf.size(), f.get());
    // Without the flush, bytes could still sit in the stream's buffer when the file is read by
    // other means. The position stays at the end of the file.
    std::fflush(f.get());
    return f;
}

class PlacedPagesTest : public ::testing::Test {
protected:
    // The temporary stream closes at the end of its statement, so the file is complete when the
    // path is returned. A file of the same name is overwritten.
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir = qvtest::makeTempDir("placedpages");
};

TEST_F(PlacedPagesTest, LimitsAndUnusablePagesGiveMessagesNamingTheFile) {
    const std::string text = "BT /F1 12 Tf 20 50 Td (HELLO) Tj ET";
    struct Case {
        const char* label;
        std::string bytes;
        std::size_t page;
        PlacedPageLimits limits;
        const char* why;
    };
    // Each limit is broken by one trait of the sample while the others keep their defaults: the
    // content has 35 bytes against 10 allowed, the page is 200 wide against 150.
    PlacedPageLimits tinyContent;
    tinyContent.maxContentBytes = 10;
    PlacedPageLimits fewObjects;
    fewObjects.maxObjects = 3;
    PlacedPageLimits smallFiles;
    smallFiles.maxFileBytes = 100;
    PlacedPageLimits narrow;
    narrow.maxSide = 150;
    // Objects 5 to 9 each lead to the next, so the count passes three only when references are
    // followed beyond the page's own resources.
    const std::string chain = "/Resources 5 0 R";
    const std::vector<std::string> chained = {"<</XObject <</A 6 0 R>>>>", "<</B 7 0 R>>",
                                              "<</C 8 0 R>>", "<</D 9 0 R>>", "<<>>"};
    const std::vector<Case> cases = {
        {"content over the cap", pagePdf("", text), 1, tinyContent, "larger than"},
        {"too many objects", pagePdf(chain, text, chained), 1, fewObjects, "more than 3 objects"},
        {"file over the cap", pagePdf("", text), 1, smallFiles, "too large"},
        {"page too wide", pagePdf("", text), 1, narrow, "size out of range"},
        {"no such page", pagePdf("", text), 2, {}, "has no page 2"},
        {"page zero", pagePdf("", text), 0, {}, "has no page 0"},
        // The trailer's /Root points at no dictionary: qpdf throws when asked for it.
        {"no catalog",
         qvtest::buildPdf({"(not a dictionary)"}, "/Root 1 0 R"),
         1,
         {},
         "damaged beyond repair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path file = write("in.pdf", c.bytes);
        // A new object for each case, so empty() below shows that the failed add registered
        // nothing.
        PlacedPages placed(c.limits);
        std::string why;
        EXPECT_FALSE(placed.add(file.string(), nullptr, c.page, why));
        EXPECT_NE(why.find(file.string()), std::string::npos) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_TRUE(placed.empty());
    }
}

TEST_F(PlacedPagesTest, MarkersBecomeTheirFormsAndTheSamePageIsOneForm) {
    const fs::path a = write("a.pdf", pagePdf("/Rotate 90", "BT /F1 12 Tf 20 50 Td (AAA) Tj ET"));
    const std::string embedded = pagePdf("", "BT /F1 12 Tf 20 50 Td (BBB) Tj ET");
    PlacedPages placed;
    std::string why;
    const auto first = placed.add(a.string(), nullptr, 1, why);
    ASSERT_TRUE(first) << why;
    EXPECT_EQ(placed.add(a.string(), nullptr, 1, why), first);
    // With a pointer to bytes, add reads those. The first argument is then a name for messages and
    // need not be a path.
    const auto second = placed.add("embedded copy", &embedded, 1, why);
    ASSERT_TRUE(second) << why;
    EXPECT_NE(*second, *first);

    auto drawn = drawMarkers({*first, *second});
    std::string out;
    // finish only borrows the file; drawn still owns it and closes it at the end of the test.
    ASSERT_TRUE(placed.finish(
        drawn.get(),
        [&out](std::string_view bytes) {
            out.append(bytes);
            return true;
        },
        why))
        << why;
    const fs::path result = write("out.pdf", out);
    // qpdf exits with a nonzero code for warnings too, so this accepts no damage that qpdf had to
    // repair.
    EXPECT_EQ(std::system(("qpdf --check '" + result.string() + "' >/dev/null").c_str()), 0);
    const fs::path qdf = dir / "out.qdf";
    // The qdf form decompresses the streams, and without object streams each dictionary is written
    // out as text, so plain searches can find both.
    ASSERT_EQ(std::system(("qpdf --qdf --object-streams=disable '" + result.string() + "' '" +
                           qdf.string() + "'")
                              .c_str()),
              0);
    std::ifstream in(qdf, std::ios::binary);
    std::string text;
    // Whitespace runs as one space: qdf puts array items on lines of their own.
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        const bool space = *it == ' ' || *it == '\n' || *it == '\r';
        if (!space || (!text.empty() && text.back() != ' ')) {
            text += space ? ' ' : *it;
        }
    }
    // Three painted markers and three add calls still make two forms, one for each distinct page.
    std::size_t forms = 0;
    for (auto at = text.find("/Subtype /Form"); at != std::string::npos;
         at = text.find("/Subtype /Form", at + 1)) {
        ++forms;
    }
    EXPECT_EQ(forms, 2u);
    EXPECT_EQ(text.find("/Subtype /Image"), std::string::npos);
    EXPECT_NE(text.find("(AAA) Tj"), std::string::npos);
    EXPECT_NE(text.find("(BBB) Tj"), std::string::npos);
    // The turned page: its 200 x 100 box shown 100 wide and 200 high, mapped onto the unit
    // square the marker filled.
    EXPECT_NE(text.find("/Matrix [ 0 -0.005 0.01 0 0 1 ]"), std::string::npos) << text;
    // The unturned page is only scaled, by 1/200 across and 1/100 up.
    EXPECT_NE(text.find("/Matrix [ 0.005 0 0 0.01 0 0 ]"), std::string::npos) << text;
}

TEST_F(PlacedPagesTest, ARefusedWriteIsAFailureWithAReason) {
    const fs::path a = write("a.pdf", pagePdf("", "BT (X) Tj ET"));
    PlacedPages placed;
    std::string why;
    const auto id = placed.add(a.string(), nullptr, 1, why);
    ASSERT_TRUE(id) << why;
    auto drawn = drawMarkers({*id});
    // The callback returns false to say that it could not store the bytes, and finish has to pass
    // that on.
    EXPECT_FALSE(placed.finish(
        drawn.get(), [](std::string_view) { return false; }, why));
    EXPECT_NE(why.find("could not be written"), std::string::npos) << why;
}

} // namespace
