/*
 * Checks how names are escaped for the file, how the factories place the leading slash, and how
 * raw bytes become display text.
 */
#include "pdf/MyPDFName.h"

#include <gtest/gtest.h>

namespace {

using qv::MyPDFName;

// Hyphen and dot are escaped too, and hex digits are lower case. The first slash stays as the
// name's marker, while a later one becomes #2f.
TEST(MyPDFName, EscapesBytesOutsideTheRegularSet) {
    const struct {
        const char* label;
        std::string data;
        const char* bytes;
    } cases[] = {
        {"plain", "/F1", "/F1"},
        {"plus kept", "/ABCDEF+Arial", "/ABCDEF+Arial"},
        {"hyphen", "/Helvetica-Bold", "/Helvetica#2dBold"},
        {"blank", "/A B", "/A#20B"},
        {"dot", "/a.b", "/a#2eb"},
        {"bracket", "/a[b", "/a#5bb"},
        {"number sign", "/a#b", "/a#23b"},
        {"slash after the first", "/a/b", "/a#2fb"},
        {"high byte", "/\xE4", "/#e4"},
        {"slash alone", "/", "/"},
        {"plus alone", "/A+B", "/A+B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto name = MyPDFName::create();
        name->setData(c.data);
        EXPECT_EQ(name->pdfData(), c.bytes);
    }
}

TEST(MyPDFName, FactoriesPutOneSlashInFront) {
    EXPECT_EQ(MyPDFName::nameWithString("Page")->data(), "/Page");
    EXPECT_EQ(MyPDFName::nameWithString("/Page")->data(), "/Page");
    EXPECT_EQ(MyPDFName::nameWithCString("")->data(), "/");
    // The explicit length 3 gets the zero byte into the string; the factory cuts the name there.
    EXPECT_EQ(MyPDFName::nameWithString(std::string("A\0B", 3))->data(), "/A");
    EXPECT_EQ(MyPDFName::name()->data(), "");
}

TEST(MyPDFName, DisplayTextIsUtf8ElseWindows1252) {
    auto name = MyPDFName::create();
    name->setData("/\xC3\xA4");
    EXPECT_EQ(name->pdfString(), "/\xC3\xA4");
    // 0x80 alone is not valid UTF-8, so it is read as Windows-1252, where it is the euro sign.
    name->setData("/\x80");
    EXPECT_EQ(name->pdfString(), "/\xE2\x82\xAC");
}

} // namespace
