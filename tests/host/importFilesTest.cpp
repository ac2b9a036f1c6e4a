/*
 * Checks the readers that recognise, measure and load PNG, JPEG and PDF files for import. Good
 * files are written by cairo and libjpeg into a temporary directory, and bad ones are made by
 * cutting, overwriting or hand-building their bytes. The small PNG helpers build on one another: a
 * chunk needs big-endian numbers and a checksum, and the 300 dpi image needs a chunk. Besides the
 * error codes, the tests hold the readers to leaving the caller's result untouched when a read
 * fails.
 */
#include "host/importFiles.h"

#include "helpers/testFiles.h"
#include "support/TestEnvironment.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;
using namespace host;

// Computes the CRC-32 that PNG chunks carry, bit by bit and without a table. The register starts
// as all ones and is inverted at the end.
uint32_t crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended and flip the upper 24 bits as well.
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k) {
            // The mask 0 - (crc & 1) is all ones when the low bit is set and zero when it is
            // clear, so the polynomial is mixed in for set bits without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// PNG stores its numbers with the high byte first. For example 11811, which is 0x2E23, becomes the
// bytes 00 00 2E 23.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers the type and the data. A chunk with
// no data therefore has length 0 but still a checksum over its four type letters.
std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

using hosttest::writeJPEG;
using hosttest::writePDF;
using hosttest::writePNG;

// The same PNG with a pHYs chunk of 300 dpi (11811 pixels per metre) after its header.
fs::path writePNGAt300dpi(const fs::path& dir) {
    std::string png = qvtest::readFile(writePNG(dir));
    // The last byte, 1, says that the unit is the metre. 11811 pixels per metre times 0.0254 gives
    // 299.9994 dpi, which is why the test compares with a tolerance.
    std::string phys = chunk("pHYs", be32(11811) + be32(11811) + std::string(1, '\1'));
    // The signature takes 8 bytes and the header chunk 25: 4 for the length, 4 for the type, 13 of
    // data and 4 for the checksum. The new chunk thus lands before the image data, where PNG
    // requires it.
    png.insert(8 + 25, phys);
    fs::path path = dir / "image300.png";
    qvtest::writeFile(path, png);
    return path;
}

// Rows are found by the stride, which may be larger than width * 4. The copy avoids reading
// through a misaligned pointer. Nothing checks x and y, so they must lie inside the image.
uint32_t pixel(const RasterImage& image, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, image.pixels.data() + y * image.stride + x * 4, 4);
    return v;
}

TEST(ImportFiles, SniffsByContentNotName) {
    struct Row {
        const char* label;
        std::string lead;
        ImportFileKind kind;
    };
    // The PDF marker may follow some leading bytes: 100 spaces before it are accepted and 2000 are
    // not. A PNG needs its whole 8-byte signature, so the first four bytes alone do not count.
    const Row rows[] = {
        {"png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", ImportFileKind::kPNG},
        {"jpeg", "\xFF\xD8\xFF\xE0", ImportFileKind::kJPEG},
        {"pdf", "%PDF-1.7\n", ImportFileKind::kPDF},
        {"pdf after junk", std::string(100, ' ') + "%PDF-1.4", ImportFileKind::kPDF},
        {"pdf too late", std::string(2000, ' ') + "%PDF-1.4", ImportFileKind::kUnknown},
        {"short png", "\x89PNG", ImportFileKind::kUnknown},
        {"empty", "", ImportFileKind::kUnknown},
        {"text", "hello", ImportFileKind::kUnknown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(sniffFileKind(row.lead), row.kind);
    }
    fs::path dir = qvtest::makeTempDir("sniff");
    fs::path misnamed = dir / "picture.pdf";
    // The file holds PNG bytes under a .pdf name, so a reader going by the extension would give
    // the wrong kind.
    fs::copy_file(writePNG(dir), misnamed);
    ImportFileKind kind = ImportFileKind::kUnknown;
    std::string why;
    EXPECT_EQ(sniffFile(misnamed, kind, why), kSuccess);
    EXPECT_EQ(kind, ImportFileKind::kPNG);
    EXPECT_EQ(sniffFile(dir / "none", kind, why), kFileNotFound);
}

TEST(ImportFiles, ReadsPNGSizeResolutionAndPixels) {
    fs::path dir = qvtest::makeTempDir("png");
    RasterImage image;
    std::string why;
    ASSERT_EQ(readRasterImage(writePNG(dir), image, why), kSuccess) << why;
    EXPECT_EQ(image.kind, ImportFileKind::kPNG);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 3);
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(image.nativeBounds(), (PMRect{0, 0, 4, 3}));
    // Pixels are 32-bit values with alpha in the top byte, then red, green and blue. Column 0 lies
    // in the red half, and column 3 in the half that was not painted.
    EXPECT_EQ(pixel(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(image, 3, 2), 0x00000000u);
    EXPECT_TRUE(image.jpegStream.empty());

    ASSERT_EQ(readRasterImage(writePNGAt300dpi(dir), image, why), kSuccess) << why;
    EXPECT_NEAR(image.xDPI, 300, 0.01);
    // Native bounds are in points, so the resolution shrinks them: 4 pixels at 300 dpi are 4 * 72
    // / 300 = 0.96 points wide.
    EXPECT_NEAR(image.nativeBounds().Width(), 4 * 72.0 / 300, 1e-3);
}

TEST(ImportFiles, ReadsJPEGSizePixelsAndKeepsTheStream) {
    fs::path dir = qvtest::makeTempDir("jpeg");
    fs::path path = writeJPEG(dir, 16, 8);
    RasterImage image;
    std::string why;
    ASSERT_EQ(readRasterImage(path, image, why), kSuccess) << why;
    EXPECT_EQ(image.kind, ImportFileKind::kJPEG);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 8);
    EXPECT_FALSE(image.hasAlpha);
    EXPECT_EQ(image.xDPI, 144);
    // At 144 dpi two pixels make one point, so 16 x 8 pixels become 8 x 4 points.
    EXPECT_EQ(image.nativeBounds(), (PMRect{0, 0, 8, 4}));
    uint32_t p = pixel(image, 5, 5);
    EXPECT_EQ(p >> 24, 0xFFu);
    // JPEG is lossy, so red and blue may be off by a few levels. Alpha is not stored in the file
    // and must be exactly opaque.
    EXPECT_LT((p >> 16) & 0xFF, 8u);
    EXPECT_GT(p & 0xFF, 247u);
    // The kept stream is the whole file, byte for byte, and not a new encoding of the pixels.
    EXPECT_EQ(image.jpegStream, qvtest::readFile(path));
}

TEST(ImportFiles, ReadsPDFPageCountAndCropBoxes) {
    fs::path dir = qvtest::makeTempDir("pdf");
    PDFFileInfo info;
    std::string why;
    ASSERT_EQ(readPDFFile(writePDF(dir), info, why), kSuccess) << why;
    ASSERT_EQ(info.pageCount, 3);
    ASSERT_EQ(info.pages.size(), 3u);
    EXPECT_EQ(info.pages[0].width, 200);
    EXPECT_EQ(info.pages[0].height, 100);
    EXPECT_EQ(info.pages[1].width, 300);
    EXPECT_EQ(info.pages[1].height, 400);
    EXPECT_EQ(info.pages[1].cropBox, (PMRect{0, 0, 300, 400}));
    EXPECT_EQ(info.pages[2].height, 792);

    ImportLimits limits;
    // One page fewer than the file has, so the limit is the reason for the refusal. The info from
    // the successful read above is passed in again to show that a failure does not overwrite it.
    limits.maxPDFPages = 2;
    EXPECT_EQ(readPDFFile(dir / "three.pdf", info, why, limits), kBadFileFormat);
    EXPECT_EQ(info.pageCount, 3); // untouched
}

TEST(ImportFiles, BadFilesGiveAnErrorCode) {
    fs::path dir = qvtest::makeTempDir("bad");
    std::string png = qvtest::readFile(writePNG(dir));
    std::string jpeg = qvtest::readFile(writeJPEG(dir, 16, 8));
    std::string sig("\x89PNG\r\n\x1a\n", 8);
    std::string damagedIDAT = png;
    // Adding 4 skips the type name. Four bytes are replaced by four, so the chunk lengths still
    // add up and the damage shows up just in the data and its checksum.
    damagedIDAT.replace(damagedIDAT.find("IDAT") + 4, 4, "xxxx"); // the zlib header and more
    auto ihdr = [](uint32_t w, uint32_t h) {
        // The five bytes are 8 bits per channel, colour type 6 (RGB with alpha), and zeros for
        // compression, filter and interlace. The explicit length is needed because the zeros would
        // otherwise end the string.
        return chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5));
    };
    // A JPEG whose frame header claims 30000 x 30000 pixels.
    std::string hugeJpeg = std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x75\x30\x75\x30\x03", 12) +
                           std::string(9, '\x11') + "\xFF\xD9";
    struct Row {
        const char* label;
        std::string bytes;
        const char* message;
    };
    // The message column tells the reasons apart, since the error code is the same for the whole
    // table. The chunk cut at 12 bytes keeps its length, its type and 4 of its 13 data bytes. An
    // image of 40000 x 1 has few pixels, so its side alone must get it refused, whereas 20000 x
    // 20000 comes to 400 million pixels.
    const Row rows[] = {
        {"empty", "", "no PNG or JPEG"},
        {"text", "just text", "no PNG or JPEG"},
        {"a PDF", "%PDF-1.4\n", "no PNG or JPEG"},
        {"png signature only", sig, "ends inside a chunk"},
        {"png without header", sig + chunk("IDAT", "x"), "does not begin with its header"},
        {"png chunk past the end", sig + ihdr(4, 3).substr(0, 12), "ends inside a chunk"},
        {"png of no pixels", sig + ihdr(0, 3), "has no pixels"},
        {"png too wide", sig + ihdr(40000, 1), "too large"},
        {"png too many pixels", sig + ihdr(20000, 20000), "too large"},
        {"png cut in its data", png.substr(0, png.size() - 20), "damaged"},
        {"png with damaged image data", damagedIDAT, "damaged"},
        {"jpeg marker only", "\xFF\xD8\xFF", "no frame header"},
        {"jpeg too large", hugeJpeg, "too large"},
        {"jpeg cut in its header", jpeg.substr(0, 30), "ends inside a segment"},
        {"jpeg with scrambled tables",
         jpeg.substr(0, 25) + std::string(200, '\x7f') + jpeg.substr(225), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::path path = dir / "bad.bin";
        qvtest::writeFile(path, row.bytes);
        RasterImage image;
        // A value none of the files could produce. It must still be there after the failed read.
        image.width = 77;
        std::string why;
        EXPECT_EQ(readRasterImage(path, image, why), kBadFileFormat);
        EXPECT_NE(why.find(row.message), std::string::npos) << why;
        EXPECT_EQ(image.width, 77);
    }
    RasterImage image;
    std::string why;
    EXPECT_EQ(readRasterImage(dir / "missing.png", image, why), kFileNotFound);
    // A directory exists but cannot be read as an image, so it counts as a bad file and not as a
    // missing one.
    EXPECT_EQ(readRasterImage(dir, image, why), kBadFileFormat);
    ImportLimits limits;
    limits.maxFileBytes = 10;
    // This PNG is the valid one written at the start of the test, which leaves the 10-byte limit
    // as the cause of the failure.
    EXPECT_EQ(readRasterImage(dir / "image.png", image, why, limits), kBadFileFormat);
}

TEST(ImportFiles, BadPDFsGiveAnErrorCode) {
    fs::path dir = qvtest::makeTempDir("badpdf");
    std::string pdf = qvtest::readFile(writePDF(dir));
    struct Row {
        const char* label;
        std::string bytes;
        ErrorCode code;
    };
    // The second and third rows begin with a proper PDF marker, so recognising the kind is not
    // enough: the reader has to fail on the body.
    const Row rows[] = {
        {"not a PDF", "hello", kBadFileFormat},
        {"header only", "%PDF-1.4\n", kBadFileFormat},
        {"garbage body", "%PDF-1.4\n" + std::string(500, '{'), kBadFileFormat},
        {"a PNG", qvtest::readFile(writePNG(dir)), kBadFileFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        fs::path path = dir / "bad.pdf";
        qvtest::writeFile(path, row.bytes);
        PDFFileInfo info;
        std::string why;
        EXPECT_EQ(readPDFFile(path, info, why), row.code);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(info.pageCount, 0);
    }
    // A cut file may be repaired by the reader or refused, but never crashes it.
    fs::path cut = dir / "cut.pdf";
    // A PDF keeps its cross-reference data and trailer at the end, so the first half lacks what a
    // reader starts from.
    qvtest::writeFile(cut, pdf.substr(0, pdf.size() / 2));
    PDFFileInfo info;
    std::string why;
    ErrorCode code = readPDFFile(cut, info, why);
    EXPECT_TRUE(code == kSuccess || code == kBadFileFormat);
    EXPECT_EQ(readPDFFile(dir / "none.pdf", info, why), kFileNotFound);
}

} // namespace
