/*
 * Checks how a stream object is written: which bytes pdfData() gives and what state it leaves
 * behind. The tests set data, format and filter on a new stream, write it, then read back data,
 * format, length and entries, because writing decoded data also replaces the stream's own data
 * with the packed form. The JPEG formats are the exception and go out untouched.
 */
#include "pdf/MyPDFStream.h"

#include "pdf/MyPDFName.h"
#include "pdf/MyPDFNumber.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using namespace qv;

std::string inflate(const std::string& packed, std::size_t size) {
    // zlib takes length as the room in the buffer and sets it to the number of bytes unpacked, so
    // size must be at least the unpacked size or the call fails.
    std::string out(size, '\0');
    uLongf length = size;
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK);
    out.resize(length);
    return out;
}

TEST(MyPDFStream, EmptyStreamCompressesToTheEightByteZlibStream) {
    auto stream = MyPDFStream::stream();
    const std::string bytes = stream->pdfData();
    // The count 8 is needed because the literal holds zero bytes: built without it, the string
    // would end after three.
    const std::string empty("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
    EXPECT_EQ(bytes, "<<\n/Filter /FlateDecode\n/Length 8\n>>\nstream\n" + empty + "\nendstream\n");
    EXPECT_EQ(stream->dataFormat(), MyPDFStream::kFlateWritten);
    EXPECT_EQ(stream->length(), 8);
}

TEST(MyPDFStream, DecodedDataIsCompressedOnceAndWrittenTheSameTwice) {
    auto stream = MyPDFStream::stream();
    const std::string content = "BT /F1 12 Tf 72 720 Td (Hello) Tj ET";
    stream->setData(content);
    const std::string first = stream->pdfData();
    const std::string packed = stream->data();
    EXPECT_EQ(inflate(packed, content.size()), content);
    // By now data() is the packed form. Packing it a second time would change both the bytes and
    // the Length entry.
    EXPECT_EQ(stream->pdfData(), first);
    EXPECT_EQ(stream->data(), packed);
    EXPECT_EQ(stream->length(), static_cast<std::int64_t>(packed.size()));
}

TEST(MyPDFStream, JpegDataAndItsFilterStayAsTheyAre) {
    for (const std::int32_t format : {MyPDFStream::kJPEG, MyPDFStream::kJPEG2000}) {
        SCOPED_TRACE(format);
        auto stream = MyPDFStream::stream();
        const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
        stream->setData(jpeg);
        stream->setDataFormat(format);
        stream->setFilter("DCTDecode");
        EXPECT_EQ(stream->pdfData(),
                  "<<\n/Filter /DCTDecode\n/Length 10\n>>\nstream\n" + jpeg + "\nendstream\n");
        EXPECT_EQ(stream->data(), jpeg);
    }
}

TEST(MyPDFStream, RecompressingDropsTheOldFiltersParameters) {
    auto stream = MyPDFStream::stream();
    stream->setFilter("LZWDecode");
    auto parms = MyPDFNumber::number(std::int64_t{12});
    stream->setObject(parms, "DecodeParms");
    stream->setInteger(99, "DL");
    stream->setName("XObject", "Type");
    stream->setData("pixels");
    // The 43 characters compared below are 3 for the opening line, 21 for Filter, 15 for Type and
    // 4 of the Length key.
    const std::string bytes = stream->pdfData();
    EXPECT_EQ(stream->objectForKeyedSubscript("DecodeParms"), nullptr);
    EXPECT_EQ(stream->objectForKeyedSubscript("DL"), nullptr);
    // The replaced filter keeps its place.
    EXPECT_EQ(bytes.substr(0, 43), "<<\n/Filter /FlateDecode\n/Type /XObject\n/Len");
}

TEST(MyPDFStream, IsAContainerAndADictionary) {
    auto stream = MyPDFStream::stream();
    EXPECT_TRUE(stream->isStream());
    EXPECT_TRUE(stream->isContainer());
    EXPECT_TRUE(stream->isDictionary());
    EXPECT_FALSE(stream->isArray());
}

} // namespace
