/*
 * Checks conversions between the host's types and the program's own: strings, file references,
 * record numbers and rectangles. Most tests convert one way and compare exact results, and the
 * file and rectangle tests also go back. Two rules recur: text leaves the host in precomposed
 * UTF-8, and an absent input becomes an empty or default host value.
 */
#include "foundation/hostConversions.h"

#include "host/IDataBase.h"
#include "host/testing/DocBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

host::PMString host16(std::u16string text) {
    return host::PMString(std::move(text));
}

// Composition is visible in the bytes: "e" plus U+0301 comes back as the single character U+00E9,
// which is C3 A9 in UTF-8.
TEST(HostConversions, TextsComeBackPrecomposedAndNilStaysApartFromEmpty) {
    EXPECT_EQ(qv::stringWithPMString(host16(u"e\u0301")), "\xC3\xA9");
    EXPECT_EQ(qv::stringWithWideString(host16(u"A\u030A")), "\xC3\x85");
    EXPECT_EQ(qv::stringWithPMString(host::PMString()), "");
    // An empty host string is valid text but no valid path, so here the result is absent and not
    // empty.
    EXPECT_EQ(qv::pathWithPMString(host::PMString()), std::nullopt);
    EXPECT_EQ(qv::hfsPathWithPMString(host::PMString()), std::nullopt);
    EXPECT_EQ(qv::pmString(std::nullopt), host::PMString());
    EXPECT_EQ(qv::pmString(std::string("Gr\xC3\xBC\xC3\x9F")).text(), u"Gr\u00FC\u00DF");
    EXPECT_EQ(qv::pmStringWithUTF8String(nullptr), host::PMString());
    EXPECT_EQ(qv::wideString(std::string("x")).text(), u"x");
    // Without a string table a key shows itself.
    EXPECT_EQ(qv::pmString("noDocOpen").text(), u"noDocOpen");
    // The cast selects the overload for C strings.
    EXPECT_EQ(qv::pmString(static_cast<const char*>(nullptr)), host::PMString());
}

// Each input is read as either an HFS or a POSIX path and given back in both forms. The start-up
// volume's name disappears from the POSIX form, while another volume goes under /Volumes:
// "Data:jobs:a.txt" becomes "/Volumes/Data/jobs/a.txt".
TEST(HostConversions, PathsFromTheHost) {
    const struct {
        const char* label;
        std::u16string host;
        std::optional<std::string> path;
        std::optional<std::string> hfs;
    } cases[] = {
        {"HFS on the start-up volume", u"Macintosh HD:Users:ann:list.txt", "/Users/ann/list.txt",
         "Macintosh HD:Users:ann:list.txt"},
        {"HFS on another volume", u"Data:jobs:a.txt", "/Volumes/Data/jobs/a.txt",
         "Data:jobs:a.txt"},
        {"POSIX", u"/Users/ann/list.txt", "/Users/ann/list.txt", "Macintosh HD:Users:ann:list.txt"},
        {"decomposed name", u"/tmp/Cafe\u0301", "/tmp/Caf\xC3\xA9", "Macintosh HD:tmp:Caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::pathWithPMString(host16(c.host)), c.path);
        EXPECT_EQ(qv::hfsPathWithPMString(host16(c.host)), c.hfs);
    }
    EXPECT_EQ(qv::pathWithIDFile(host::IDFile("/a/b c")), "/a/b c");
    EXPECT_EQ(qv::pathWithIDFile(host::IDFile()), std::nullopt);
}

// These names contain characters with a meaning in URLs. They must pass through literally:
// "a%20b.txt" may not turn into "a b.txt", and nothing may be cut off at "#" or "?".
TEST(HostConversions, FileReferenceRoundTripSurvivesAwkwardNames) {
    for (const char* path :
         {"/tmp/plain.txt", "/tmp/with blank/x y.pdf", "/tmp/100%/a%20b.txt", "/tmp/#1/no#2.txt",
          "/tmp/Gr\xC3\xBC\xC3\x9F\xE2\x80\xA6.qvdoc", "/tmp/?&=+;,.txt"}) {
        SCOPED_TRACE(path);
        const host::IDFile file = qv::IDFileWithPath(std::string(path));
        EXPECT_EQ(file.path(), path);
        EXPECT_EQ(qv::pathWithIDFile(file), path);
        EXPECT_EQ(qv::getSysFile(path), file);
    }
    EXPECT_TRUE(qv::IDFileWithPath(std::nullopt).empty());
    EXPECT_TRUE(qv::IDFileWithPath(std::string()).empty());
    EXPECT_TRUE(qv::getSysFile(nullptr).empty());
    const host::IDFile relative = qv::IDFileWithPath(std::string("rel/x.txt"));
    // A relative path is made absolute against the current directory.
    EXPECT_EQ(relative.path(), (std::filesystem::current_path() / "rel/x.txt").string());
}

TEST(HostConversions, RecordNumbers) {
    EXPECT_EQ(qv::numberWithUID(42), plat::Value(std::int64_t{42}));
    // The largest 32-bit number has to stay 4294967295; a detour through a signed 32-bit type
    // would make it -1.
    EXPECT_EQ(qv::numberWithUID(0xFFFFFFFFu), plat::Value(std::int64_t{0xFFFFFFFF}));
    EXPECT_EQ(qv::numberWithUIDRef(host::UIDRef(nullptr, 7)), plat::Value(std::int64_t{7}));
    EXPECT_EQ(qv::numberWithUIDRef(host::UIDRef::gNull), plat::Value(std::int64_t{0}));
    host::testing::DocBuilder builder;
    const host::UIDRef doc = builder.doc();
    const host::Object* root = doc.GetDataBase()->instantiate(doc.GetUID());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(qv::numberWithObj(root), plat::Value(static_cast<std::int64_t>(doc.GetUID())));
    EXPECT_EQ(qv::numberWithObj(nullptr), plat::Value(std::int64_t{0}));
}

TEST(HostConversions, Rectangles) {
    const host::PMRect r{72, 144, 216, 288};
    // The host stores left, top, right and bottom, the other type an origin and a size: 216 - 72 =
    // 144 and 288 - 144 = 144.
    EXPECT_EQ(qv::nsRectWithPMRect(r, false), (plat::Rect{{72, 144}, {144, 144}}));
    const plat::Rect mm = qv::nsRectWithPMRect(r, true);
    EXPECT_FLOAT_EQ(static_cast<float>(mm.origin.x), 25.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(mm.origin.y), 50.8f);
    EXPECT_FLOAT_EQ(static_cast<float>(mm.size.width), 50.8f);
    EXPECT_FLOAT_EQ(static_cast<float>(mm.size.height), 50.8f);
    EXPECT_EQ(qv::valueWithPMRect(r, false), qv::nsRectWithPMRect(r, false));
    EXPECT_EQ(qv::stringWithPMRect(r), "[72 144 144 144]");
    // The text shows origin and size without decimals. The width is 10.6 - 0.4 = 10.2, shown as
    // 10, and -0.4 keeps its sign as "-0".
    EXPECT_EQ(qv::stringWithPMRect({0.4, -0.4, 10.6, 1e6}), "[0 -0 10 1000000]");
    EXPECT_EQ(qv::stringWithRect({{1, 2.5}, {3.14159, 0}}), "[1.0000 2.5000 3.1416 0.0000]");

    const host::PMRect back = qv::pmRectWithNSRect({{0, 0}, {25.4, 50.8}}, true);
    EXPECT_DOUBLE_EQ(back.Width(), 72);
    EXPECT_DOUBLE_EQ(back.Height(), 144);
    // On the way back the size is added to the origin: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(qv::pmRectWithNSRect({{10, 20}, {30, 40}}, false), (host::PMRect{10, 20, 40, 60}));
    EXPECT_EQ(qv::pmRectWithValue(std::nullopt, true), host::PMRect());
    EXPECT_EQ(qv::valueWithPoint(1, 2), (plat::Point{1, 2}));
    EXPECT_EQ(qv::valueWithRange({3, 4}), (plat::Range{3, 4}));
}

// One point is 0.3528 mm and gives 0.4; 100 points are 35.278 mm and give 35.3.
TEST(HostConversions, MillimetresRoundToATenth) {
    const struct {
        double points;
        float mm;
    } cases[] = {{72, 25.4f}, {1, 0.4f}, {0, 0.0f}, {100, 35.3f}, {-72, -25.4f}, {0.1, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_FLOAT_EQ(qv::pts2mmRounded(c.points), c.mm);
    }
}

} // namespace
