/*
 * Follows PDF pages from their boxes to rendered pixels. Small PDFs are put together as text and
 * opened either from memory, which is enough for box values, or from a file, which rendering
 * needs. The raster test then reads single pixels to confirm size, orientation and colour, and
 * checks that limits and a vanished file give a null bitmap. A last table covers the row layout of
 * packed bitmaps without any PDF.
 */
#include "platform/pdf/PageRaster.h"

#include "platform/pdf/Document.h"
#include "platform/ui/Bitmap.h"

#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

namespace {

using plat::Rect;
using plat::pdf::Document;
using plat::pdf::PageRaster;

// Page 1 inherits the media box and has its own trim box; page 2 has its own crop box; the root
// of the second tree has no boxes at all.
std::string boxesPdf() {
    // Objects are numbered by their place in the list, starting at 1, so "3 0 R" means the third
    // string. The third page is listed under object 2 but names object 6 as its parent.
    return qvtest::buildPdf(
        {"<</Type /Catalog /Pages 2 0 R>>",
         "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 300 200] /TrimBox [1 "
         "1 2 2]>>",
         "<</Type /Page /Parent 2 0 R /TrimBox [10 10 110 60]>>",
         "<</Type /Page /Parent 2 0 R /CropBox [50 20 0 120]>>", "<</Type /Page /Parent 6 0 R>>",
         "<</Type /Pages /Kids [5 0 R] /Count 1>>"},
        "/Root 1 0 R");
}

TEST(PdfPageList, BoxesInheritAndTakeTheirDefaults) {
    auto doc = Document::openData(boxesPdf());
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 3u);
    // PDF boxes give two corners, while Rect holds an origin and a size: [10 10 110 60] becomes
    // {10, 10} with 100 by 50. The reversed [50 20 0 120] becomes {0, 20} with 50 by 100. A page
    // without its own crop box uses the media box, and one without its own trim box uses the crop
    // box.
    struct Row {
        const char* label;
        std::size_t index;
        Rect media;
        Rect crop;
        Rect trim;
    } rows[] = {
        {"own trim box", 0, {{0, 0}, {300, 200}}, {{0, 0}, {300, 200}}, {{10, 10}, {100, 50}}},
        // The trim box is not inherited; a reversed crop box is normalised.
        {"own crop box", 1, {{0, 0}, {300, 200}}, {{0, 20}, {50, 100}}, {{0, 20}, {50, 100}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const auto page = doc->page(row.index);
        ASSERT_TRUE(page);
        // Pages are looked up from 0 but numbered from 1.
        EXPECT_EQ(page->number(), row.index + 1);
        EXPECT_EQ(page->mediaBox(), row.media);
        EXPECT_EQ(page->cropBox(), row.crop);
        EXPECT_EQ(page->trimBox(), row.trim);
        // A document from memory has no file to render.
        EXPECT_EQ(page->documentPath(), "");
        EXPECT_EQ(PageRaster::rgba(*page), nullptr);
    }
    // With three pages, index 3 is just past the end and gives an empty result.
    EXPECT_FALSE(doc->page(3));
}

TEST(PageRaster, RendersAtOnePixelPerPointWithinItsLimits) {
    const auto dir = qvtest::makeTempDir("raster");
    const auto file = dir / "page.pdf";
    // The page measures 40.9 by 20.5 points and paints one blue 10 by 10 square at its origin,
    // which in PDF is the bottom left corner.
    qvtest::writeFile(file, qvtest::buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                                              "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                                              "<</Type /Page /Parent 2 0 R /MediaBox [0 0 40.9 "
                                              "20.5] /Contents 4 0 R>>",
                                              qvtest::pdfStream("", "0 0 1 rg 0 0 10 10 re f")},
                                             "/Root 1 0 R"));
    auto doc = Document::open(file.string());
    ASSERT_TRUE(doc);
    const auto page = doc->page(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->documentPath(), file.string());

    const auto rgba = PageRaster::rgba(*page);
    ASSERT_TRUE(rgba);
    // Fractions of a point are cut off, not rounded up: 40.9 gives 40 pixels and 20.5 gives 20.
    EXPECT_EQ(rgba->pixelsWide(), 40);
    EXPECT_EQ(rgba->pixelsHigh(), 20);
    // Rows are found through bytesPerRow, since a row may be longer than its pixels. y counts from
    // the top, the opposite of PDF coordinates.
    const auto pixel = [&](long x, long y) {
        const auto* p = rgba->data().data() + y * rgba->bytesPerRow() + x * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(30, 5), (std::vector<int>{0, 0, 0, 0}));     // unpainted
    // Row 17 of 20 from the top lies about two points above the bottom edge, inside the square.
    EXPECT_EQ(pixel(2, 17), (std::vector<int>{0, 0, 255, 255})); // the blue square, bottom left

    const auto cmyk = PageRaster::cmyk(*page);
    ASSERT_TRUE(cmyk);
    EXPECT_EQ(cmyk->colorSpace(), plat::Bitmap::ColorSpace::kCMYK);
    // The first byte is the cyan of the top left pixel, where nothing was painted.
    EXPECT_EQ(cmyk->data()[0], 0);

    plat::pdf::RasterLimits tight;
    // The page needs 40 * 20 = 800 pixels, one more than allowed, so this tests the exact edge of
    // the limit.
    tight.maxPixels = 799;
    EXPECT_EQ(PageRaster::rgba(*page, tight), nullptr);
    EXPECT_EQ(PageRaster::cmyk(*page, tight), nullptr);
    // A page whose file is gone.
    std::filesystem::remove(file);
    // The page object is still valid, but rendering goes back to the file it came from and returns
    // null without it.
    EXPECT_EQ(PageRaster::rgba(*page), nullptr);
}

TEST(PageRaster, PackedBitmapsEndEachRowOnAByte) {
    // A row takes width * bits * channels, rounded up to whole bytes. Three RGB pixels at 4 bits
    // make 36 bits, hence 5 bytes; five CMYK pixels at 2 bits make exactly 40, also 5 bytes with
    // no padding.
    struct Row {
        long width;
        long bits;
        plat::Bitmap::ColorSpace space;
        long rowBytes;
    } rows[] = {
        {10, 1, plat::Bitmap::ColorSpace::kGray, 2},
        {3, 4, plat::Bitmap::ColorSpace::kRGB, 5},
        {5, 2, plat::Bitmap::ColorSpace::kCMYK, 5},
        {3, 16, plat::Bitmap::ColorSpace::kRGB, 18},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bits);
        const auto bitmap = plat::Bitmap::create(row.width, 2, row.bits, row.space, false);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->bytesPerRow(), row.rowBytes);
        EXPECT_EQ(bitmap->data().size(), static_cast<std::size_t>(row.rowBytes * 2));
    }
    // Three bits per sample is not a supported depth, so no bitmap is made.
    EXPECT_EQ(plat::Bitmap::create(4, 4, 3, plat::Bitmap::ColorSpace::kGray, false), nullptr);
}

} // namespace
