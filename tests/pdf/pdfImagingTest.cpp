/*
 * Checks the conversions between PDF pages, PDF image streams, PostScript, bitmaps and JPEG data,
 * and the ink masks computed for pages. Input comes from the ink fixture on disk, from streams put
 * together in memory, and from PDF or PostScript text written out in the test. Results are
 * compared with fixed numbers or with what pdfimages and pdftotext make of the same file, so those
 * tools must be on the command path. Input that cannot be converted is expected to give an empty
 * result or a zero mask rather than an exception.
 */
#include "pdf/pdfImaging.h"

#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "platform/core/Exception.h"
#include "platform/pdf/Document.h"
#include "platform/ui/imageEncoding.h"

#include "commandOutput.h"
#include "qpdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qv;

const std::string kInk = std::string(QV_FIXTURE_DIR) + "/ink.pdf";

// Builds an unfiltered image stream whose entries may contradict its data, which is what the
// refusal cases need. The colour space is passed with its leading slash, and setName takes the
// value before the key.
std::shared_ptr<MyPDFStream> imageStream(const std::string& space, long width, long height,
                                         long bits, std::string data) {
    auto stream = MyPDFStream::stream();
    stream->setSubtype("/Image");
    stream->setName(space, "ColorSpace");
    stream->setWidth(width);
    stream->setHeight(height);
    stream->setBitsPerComponent(bits);
    stream->setData(std::move(data));
    return stream;
}

TEST(PdfImaging, CmykStringAndIsPDFFile) {
    // One bit per ink, in the order C = 1, M = 2, Y = 4, K = 8. So 5 = 1 + 4 reads "CY", and no
    // bits give an empty string.
    const std::pair<std::uint32_t, const char*> letters[] = {
        {0, ""}, {5, "CY"}, {15, "CMYK"}, {8, "K"}};
    for (const auto& [mask, text] : letters) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(cmykString(mask), text);
    }
    // Case is ignored and just the last extension counts.
    EXPECT_TRUE(isPDFFile("/a/b.PDF"));
    EXPECT_FALSE(isPDFFile("/a/b.pdf.txt"));
}

TEST(PdfImaging, InkMaskAndJpegOfTheInkFixture) {
    // 14 = 2 + 4 + 8, so the page uses M, Y and K but no C. Pages are counted from 1 here, and a
    // page past the end or an absent file gives the same 0 as a page without ink.
    EXPECT_EQ(cmykColorsForPDFPath(kInk), 14u);
    EXPECT_EQ(cmykColorsForPDFPage(kInk, 1), 14u);
    EXPECT_EQ(cmykColorsForPDFPage(kInk, 2), 0u);
    EXPECT_EQ(cmykColorsForPDFPath("/no/such/file.pdf"), 0u);
    plat::Size size;
    const auto jpeg = jpegDataWithPDFPage(kInk, 0, &size);
    ASSERT_TRUE(jpeg);
    EXPECT_NEAR(size.width, 100.7, 1e-9);
    EXPECT_NEAR(size.height, 50.2, 1e-9);
    const auto image = plat::Image::fromData(*jpeg);
    ASSERT_TRUE(image);
    // The raster drops the fraction of a point: 100.7 x 50.2 gives 100 x 50 pixels, while the
    // reported size keeps it.
    EXPECT_EQ(image->bitmap()->pixelsWide(), 100);
    EXPECT_EQ(image->bitmap()->pixelsHigh(), 50);
    // Unpainted areas are white, not the raster's transparent black.
    EXPECT_GT(image->bitmap()->data()[0], 240);
    // Page numbers 0 and 1 both mean the first page for this function, and the size pointer may be
    // null. Number 2 is already past the end of the one-page fixture.
    EXPECT_EQ(jpegDataWithPDFPage(kInk, 1, nullptr), jpeg);
    EXPECT_FALSE(jpegDataWithPDFPage(kInk, 2, nullptr));
    EXPECT_FALSE(jpegDataWithPDFPage("/no/such/file.pdf", 1, nullptr));
}

TEST(PdfImaging, ImageOfAPageAndOfAPathIndex) {
    plat::Size size;
    const auto image = imageWithPDFPage(kInk, 0, &size);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitmap()->pixelsWide(), 100);
    EXPECT_EQ(image->bitmap()->hasAlpha(), true);
    // Premultiplied, unpainted pixels all 0.
    EXPECT_EQ(image->bitmap()->data()[0] + image->bitmap()->data()[3], 0);
    // Unlike the JPEG function, this one counts from 0, so 1 is past the end.
    EXPECT_FALSE(imageWithPDFPage(kInk, 1, nullptr));
    const auto doc = plat::pdf::Document::open(kInk);
    ASSERT_TRUE(doc);
    plat::Rect trim;
    EXPECT_TRUE(imageWithPDFPage(*doc->page(0), &trim));
    EXPECT_NEAR(trim.size.width, 100.7, 1e-9);
}

TEST(PdfImaging, ImageStreamsTakeWholeByteRowsAndRefuseWhatTheyCannotBe) {
    const auto oneBit =
        imageWithPDFStream(*imageStream("/DeviceGray", 10, 2, 1, std::string("\xff\xc0\0\0", 4)));
    ASSERT_TRUE(oneBit);
    EXPECT_EQ(oneBit->bitmap()->bytesPerRow(), 2);
    // Each row breaks one condition. A 4 x 4 RGB image at 8 bits needs 4 * 4 * 3 = 48 bytes, so 47
    // is one short, and 2^20 x 2^20 asks for 2^40 pixels against 64 bytes of data.
    struct Row {
        const char* label;
        std::shared_ptr<MyPDFStream> stream;
    } refused[] = {
        {"short data", imageStream("/DeviceRGB", 4, 4, 8, std::string(47, 'x'))},
        {"no width", imageStream("/DeviceRGB", 0, 4, 8, std::string(48, 'x'))},
        {"three bits", imageStream("/DeviceGray", 4, 4, 3, std::string(48, 'x'))},
        {"unknown colour space", imageStream("/Indexed", 4, 4, 8, std::string(48, 'x'))},
        {"no data", imageStream("/DeviceRGB", 4, 4, 8, "")},
        {"too many pixels", imageStream("/DeviceGray", 1 << 20, 1 << 20, 1, std::string(64, 'x'))},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.label);
        EXPECT_FALSE(imageWithPDFStream(*row.stream));
    }
    // The data opens like a JPEG but holds no image, so the decoder has to fail and that failure
    // has to reach the caller as an empty result.
    auto jpeg = imageStream("/DeviceRGB", 8, 8, 8, "\xff\xd8\xff\xe0 broken jpeg");
    jpeg->setFilter("DCTDecode");
    EXPECT_FALSE(imageWithPDFStream(*jpeg));
}

TEST(PdfImaging, DctStreamsAreDecodedAsJpeg) {
    auto bitmap = plat::Bitmap::create(6, 4, 8, plat::Bitmap::ColorSpace::kRGB, false);
    ASSERT_TRUE(bitmap);
    // Steps over three-byte pixels and sets the first byte of each. Green and blue keep the value
    // the new bitmap came with, which the last check expects to be near 0.
    for (std::size_t i = 0; i < bitmap->data().size(); i += 3) {
        bitmap->data()[i] = 255; // red
    }
    const auto jpeg = plat::jpegDataWithBitmap(*bitmap, 100);
    ASSERT_TRUE(jpeg);
    // The colour space and size entries are not needed: the JPEG data has its own.
    auto stream = MyPDFStream::stream();
    stream->setFilter("DCTDecode");
    stream->setDataFormat(MyPDFStream::kJPEG);
    stream->setData(std::string(jpeg->begin(), jpeg->end()));
    const auto image = imageWithPDFStream(*stream);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (plat::Size{6, 4}));
    // JPEG is lossy even at quality 100, so the channels are checked against limits and not for
    // equality.
    EXPECT_GT(image->bitmap()->data()[0], 240);
    EXPECT_LT(image->bitmap()->data()[1], 16);
}

TEST(PdfImaging, EightBitImagesEqualPdfimagesPixels) {
    std::string rgb;
    std::string gray;
    for (int i = 0; i < 5 * 3; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Gives neighbouring pixels and channels different values, so swapped channels or
            // shifted rows would show. The mask wraps the sum into a byte: i = 3, c = 2 gives 111
            // + 182 = 293, stored as 37.
            rgb += static_cast<char>((i * 37 + c * 91) & 0xff);
        }
        gray += static_cast<char>((i * 53) & 0xff);
    }
    const std::string bytes = qvtest::buildPdf(
        {"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
         "<</Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] /Contents 4 0 R /Resources "
         "<</XObject <</A 5 0 R /B 6 0 R>>>>>>",
         qvtest::pdfStream("", "q 10 0 0 10 0 0 cm /A Do Q q 10 0 0 10 20 0 cm /B Do Q"),
         qvtest::pdfStream("/Type /XObject /Subtype /Image /Width 5 /Height 3 /ColorSpace "
                           "/DeviceRGB /BitsPerComponent 8",
                           rgb),
         qvtest::pdfStream("/Type /XObject /Subtype /Image /Width 5 /Height 3 /ColorSpace "
                           "/DeviceGray /BitsPerComponent 8",
                           gray)},
        "/Root 1 0 R");
    const auto dir = qvtest::makeTempDir("images");
    qvtest::writeFile(dir / "in.pdf", bytes);
    // pdfimages numbers its files in the order it meets the images, so /A becomes img-000 and /B
    // img-001. The rows below rely on that order.
    ASSERT_EQ(std::system(
                  ("pdfimages '" + (dir / "in.pdf").string() + "' '" + (dir / "img").string() + "'")
                      .c_str()),
              0);
    auto doc = MyPDFDoc::pdfDocWithPath((dir / "in.pdf").string());
    ASSERT_EQ(doc->pages().size(), 1u);
    const auto xobjects = std::dynamic_pointer_cast<MyPDFDictionary>(
        std::dynamic_pointer_cast<MyPDFDictionary>(doc->pages()[0]->resources())
            ->objectForKeyedSubscript("XObject"));
    struct Row {
        const char* key;
        const char* file;
        bool gray; // pdfimages writes gray as RGB
    } rows[] = {{"A", "img-000.ppm", false}, {"B", "img-001.ppm", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const auto stream =
            std::dynamic_pointer_cast<MyPDFStream>(xobjects->objectForKeyedSubscript(row.key));
        ASSERT_TRUE(stream);
        const auto image = imageWithPDFStream(*stream);
        ASSERT_TRUE(image);
        const std::string pnm = qvtest::readFile(dir / row.file);
        std::string data;
        for (const std::uint8_t sample : image->bitmap()->data()) {
            // A gray sample is repeated three times to match the RGB triples in the reference
            // file; an RGB sample is added once.
            data.append(row.gray ? 3 : 1, static_cast<char>(sample));
        }
        EXPECT_EQ(image->bitmap()->colorSpace(),
                  row.gray ? plat::Bitmap::ColorSpace::kGray : plat::Bitmap::ColorSpace::kRGB);
        // Must hold before the subtraction below, which would wrap around on a shorter file.
        // Comparing just the tail skips the PNM header: 5 * 3 * 3 = 45 bytes of pixels at the end.
        ASSERT_GE(pnm.size(), data.size());
        EXPECT_EQ(pnm.substr(pnm.size() - data.size()), data);
    }
}

TEST(PdfImaging, PostScriptComesBackAsPdfOnlyWhenItRanCleanly) {
    const auto dir = qvtest::makeTempDir("ps");
    // The program also prints to the interpreter's standard output. That text must not get into
    // the PDF bytes, which the qpdf check and the extracted text confirm.
    const auto pdf = pdfDataWithPSData("%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 "
                                       "moveto (Hello there) show (noise) print showpage\n");
    ASSERT_TRUE(pdf);
    qvtest::writeFile(dir / "out.pdf", *pdf);
    EXPECT_EQ(qvtest::qpdfCheck(dir / "out.pdf"), 0);
    EXPECT_NE(qvtest::commandOutput("pdftotext '" + (dir / "out.pdf").string() + "' -")
                  .find("Hello there"),
              std::string::npos);
    // Opening a file from within the program must give no PDF, even though a page is shown
    // afterwards.
    EXPECT_FALSE(pdfDataWithPSData("%!PS\n(/etc/passwd) (r) file 100 string readstring pop "
                                   "print showpage\n"));
    EXPECT_FALSE(pdfDataWithPSData("%!PS\nthis is no postscript\n"));
}

TEST(PdfImaging, FilesWhoseNamesLookLikeSwitchesRender) {
    const auto dir = qvtest::makeTempDir("names");
    const std::string bytes = qvtest::readFile(kInk);
    for (const char* name : {"-x.pdf", "@x.pdf"}) {
        SCOPED_TRACE(name);
        qvtest::writeFile(dir / name, bytes);
        const auto cwd = std::filesystem::current_path();
        // The name has to be relative, since a folder in front would hide the leading "-" or "@"
        // from the command that receives it. The working directory belongs to the whole process,
        // so it is put back before the result is checked.
        std::filesystem::current_path(dir);
        const std::uint32_t mask = cmykColorsForPDFPath(name);
        std::filesystem::current_path(cwd);
        EXPECT_EQ(mask, 14u);
    }
}

TEST(PdfImaging, RaiseErrorAndFinished) {
    try {
        raiseError();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.reason(), "error");
    }
    try {
        raiseFinished();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.reason(), "finished");
    }
}

} // namespace
