/*
 * Exercises the MyFrame wrapper around page items: construction, labels, tags, geometry, fills,
 * placed images and removal. Each test lays out items through the fixture's builder b, wraps them
 * in MyFrame by reference and reads back through getters what the setters stored. The builder must
 * lay the items out first, because a wrapper names an existing item by database and UID. Outcomes
 * that no return value shows are looked up in logged_, which gathers the log's text over the whole
 * test.
 */
#include "document/MyFrame.h"

#include "PageItemFixture.h"
#include "document/frameLibrary.h"
#include "foundation/log.h"
#include "host/IDataBase.h"
#include "host/ISplineItem.h"
#include "host/IWorkspace.h"
#include "platform/core/utf.h"

#include <string>

namespace {

using host::PMRect;
using host::UIDList;
using host::UIDRef;
using qv::MyFrame;
using qv::Text;

// The log is on for each test here, though just the tests on kinds, fill colours and log() look
// into logged_.
class MyFrameTest : public LoggedPageItemTest {};

TEST_F(MyFrameTest, StringForKeyCutsLongTextsOnWholeCharacters) {
    b->pages(1).graphicFrame({0, 0, 10, 10});
    MyFrame frame(b->last());
    struct Row {
        const char* label;
        std::string text;
        std::size_t kept;
    };
    // At most 2047 bytes come back, and a UTF-8 character that would cross that limit is dropped
    // whole. With 2046 letters and a two-byte letter the total is 2048, so the cut falls back to
    // 2046; with 2045 letters the same sign ends exactly at 2047 and stays.
    const Row rows[] = {
        {"2047 ASCII bytes", std::string(2047, 'a'), 2047},
        {"2048 ASCII bytes", std::string(2048, 'a'), 2047},
        {"2046 and a two-byte letter", std::string(2046, 'a') + "\xC3\xA9", 2046},
        {"2045 and a three-byte sign", std::string(2045, 'a') + "\xE2\x82\xAC", 2045},
        {"2044 and an emoji", std::string(2044, 'a') + "\xF0\x9F\x98\x80", 2044},
        {"2045 and a two-byte letter", std::string(2045, 'a') + "\xC3\xA9", 2047},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        frame.setStringForKey("k", row.text.c_str());
        const char* got = frame.stringForKey("k");
        // Building a std::string from a null pointer is undefined, so a missing text has to end
        // the test here.
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(std::string(got), row.text.substr(0, row.kept));
    }
    // An absent key and a frame that names nothing both give a null pointer, which callers must
    // tell apart from an empty text.
    EXPECT_EQ(frame.stringForKey("none"), nullptr);
    EXPECT_EQ(MyFrame().stringForKey("k"), nullptr);
}

TEST_F(MyFrameTest, ConstructorsNameTheItemOrNothing) {
    b->pages(1)
        .graphicFrame({0, 0, 10, 10})
        .graphicFrame({0, 0, 10, 10})
        .graphicFrame({0, 0, 10, 10});
    const UIDList& items = b->items();
    struct Row {
        const char* label;
        MyFrame frame;
        UIDRef expected;
    };
    // List indexes count from zero, and one outside the list, 5 of 3 or -1, makes an empty frame
    // instead of failing. The cast on the last row gives the null pointer the type that the object
    // constructor takes.
    const Row rows[] = {
        {"reference", MyFrame(items.GetRef(1)), items.GetRef(1)},
        {"list index 2", MyFrame(items, 2), items.GetRef(2)},
        {"list index 5 of 3", MyFrame(items, 5), UIDRef()},
        {"list index -1", MyFrame(items, -1), UIDRef()},
        {"database and UID", MyFrame(b->db(), items[0]), items.GetRef(0)},
        {"object", MyFrame(b->db()->instantiate(items[0])), items.GetRef(0)},
        {"null object", MyFrame(static_cast<const host::Object*>(nullptr)), UIDRef()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.frame.ref(), row.expected);
        EXPECT_EQ(row.frame.isEmpty(), row.expected == UIDRef());
        EXPECT_EQ(row.frame.isGraphicFrame(), row.expected != UIDRef());
    }
}

TEST_F(MyFrameTest, KindsChildrenAndBounds) {
    b->pages(1)
        .textFrame({0, 0, 100, 50}, u"text\r")
        .graphicFrame({0, 100, 72, 244})
        .image(pngCopy());
    // The image is no item of its own in the builder's list order used here: index 1 is the frame
    // that holds it.
    MyFrame text(b->items().GetRef(0));
    MyFrame graphic(b->items().GetRef(1));
    EXPECT_TRUE(text.isTextFrame());
    EXPECT_FALSE(text.isGraphicFrame());
    EXPECT_TRUE(graphic.isGraphicFrame());
    EXPECT_NE(text.storyRef(), UIDRef::gNull);
    EXPECT_EQ(graphic.storyRef(), UIDRef::gNull);
    EXPECT_EQ(graphic.children().size(), 1u);
    EXPECT_EQ(graphic.children().GetRef(0), graphic.getChild());
    EXPECT_EQ(MyFrame(graphic.getChild()).getParent(), graphic.uid());
    EXPECT_EQ(graphic.getRect(), (PMRect{0, 100, 72, 244}));
    // Passing true asks for millimetres: 244 points times 25.4 / 72 is about 86.08.
    EXPECT_NEAR(graphic.bounds(true).bottom, 244 * 25.4 / 72, 1e-9);
    graphic.setRect({10, 10, 20, 20});
    EXPECT_EQ(graphic.getRect(), (PMRect{10, 10, 20, 20}));
    PMRect mm{0, 0, 25.4, 25.4};
    // The rectangle is converted in place, so after the call mm holds points: 25.4 millimetres
    // have become 72.
    EXPECT_EQ(graphic.setBounds(mm, true), host::kSuccess);
    EXPECT_NEAR(mm.right, 72, 1e-9);
    EXPECT_EQ(text.numberOfColumns(), 1);
    text.setNumberOfColumns(3);
    EXPECT_EQ(text.numberOfColumns(), 3);
    // A frame without text reports 0 columns, while a text frame starts at 1.
    EXPECT_EQ(graphic.numberOfColumns(), 0);
    EXPECT_EQ(graphic.fitFrameToContent(), host::kSuccess);
    EXPECT_EQ(graphic.fitContentToFrame(), host::kSuccess);
    // A text frame has no placed content to fit, so the call returns an error and also leaves a
    // log line with its name and a number.
    EXPECT_EQ(text.fitContentToFrame(), host::kInvalidItem);
    EXPECT_NE(logged_.find("\t####\tfitContentToFrame: 4\n"), std::string::npos);
}

TEST_F(MyFrameTest, TagsAndNumbers) {
    b->pages(1).graphicFrame({0, 0, 10, 10});
    MyFrame frame(b->last());
    EXPECT_EQ(frame.getTag("t"), std::nullopt);
    frame.setTag("t", Text("value"));
    frame.setTag(Text("u"), Text("other"));
    // Numbers share the tags' storage as decimal text, which is why getTag reads "-12" below. An
    // absent number reads as 0, so getInt alone can't tell it from a stored 0.
    frame.setInt("n", -12);
    EXPECT_EQ(frame.getTag("t"), "value");
    EXPECT_EQ(frame.getTag("u"), "other");
    EXPECT_EQ(frame.getTag("n"), "-12");
    EXPECT_EQ(frame.getInt("n"), -12);
    EXPECT_EQ(frame.getInt("none"), 0);
    MyFrame().setTag("t", Text("x")); // names nothing: no effect, no crash
}

TEST_F(MyFrameTest, FillColourNamesAndPathsAndRemoval) {
    b->pages(1).graphicFrame({0, 0, 50, 50}).image(pngCopy()).graphicFrame({0, 60, 50, 110});
    MyFrame framed(b->items().GetRef(0));
    MyFrame plain(b->items().GetRef(1));
    const host::UID none = qv::getColorUID(b->db(), Text("None"));
    const host::UID black = qv::getColorUID(b->db(), Text("Black"));
    plain.setFillColor(none);
    EXPECT_EQ(plain.fillColor(), none);
    // For the colour None the method gives no name although fillColor returns a real UID; the free
    // function on the next line does give "None".
    EXPECT_EQ(plain.fillColorName(), std::nullopt);
    EXPECT_EQ(qv::fillColorNameForFrame(plain.ref()), "None");
    plain.setFillColor(black);
    EXPECT_EQ(plain.fillColorName(), "Black");

    const std::string original = (dir / "logo.png").string();
    // With true the frame answers for the image inside it, while the image itself answers with
    // false. A frame without an image has no path, and relinking it fails.
    EXPECT_EQ(framed.getPath(true), original);
    EXPECT_EQ(MyFrame(framed.getChild()).getPath(false), original);
    EXPECT_EQ(plain.getPath(true), std::nullopt);
    const std::string other = pngCopy("other.png");
    EXPECT_EQ(framed.relink(Text(other)), host::kSuccess);
    EXPECT_EQ(framed.getPath(true), other);
    EXPECT_EQ(plain.relink(Text(other)), host::kFailure);

    framed.removeChild();
    // Removing the child leaves the frame in place, whereas remove() takes the item itself out of
    // the database. The wrapper still returns the old UID afterwards.
    EXPECT_EQ(framed.getChild(), UIDRef::gNull);
    plain.remove();
    EXPECT_EQ(b->db()->instantiate(plain.uid()), nullptr);
    // Checked last so that it covers the calls above, including the relink that failed.
    EXPECT_EQ(logged_.find("beep"), std::string::npos);
}

TEST_F(MyFrameTest, LogNamesDatabaseAndUID) {
    b->pages(1).graphicFrame({0, 0, 10, 10});
    MyFrame(b->last()).log();
    // The line break after the number makes the match exact: a UID of 12 isn't found in a line
    // that ends in 123.
    EXPECT_NE(logged_.find(", uid: " + std::to_string(b->last().GetUID()) + "\n"),
              std::string::npos);
    EXPECT_NE(logged_.find("Quorvane::db: "), std::string::npos);
}

} // namespace
