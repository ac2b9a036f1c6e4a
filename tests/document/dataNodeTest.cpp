/*
 * Checks the small XML node that a page item or a document carries in its label, one child element
 * for each entry. The functions under test read that node, look up or change a child and store the
 * text again; the tests plant raw label text with setLabel and parse the result with
 * storedEntries. Label writes are counted between writeMark and writesSince, because leaving out
 * needless writes is part of the expected behaviour. Frames and documents differ in places, such
 * as what an absent text reads as and what storing a null node leaves behind.
 */
#include "document/dataNode.h"

#include "DataNodeFixture.h"
#include "host/Application.h"
#include "host/DocumentCommands.h"

#include <cstring>

namespace {

using qv::Text;

TEST_F(DataNodeTest, AFreshItemReadsDefaultsAndStoresNothing) {
    // Taken before the reads, so that a getter which creates or normalises the node would show up
    // as a write.
    const std::size_t mark = writeMark();
    EXPECT_EQ(qv::frameNumberForFrame(item()), 0);
    EXPECT_EQ(qv::omrNumberForFrame(item()), 0);
    EXPECT_FALSE(qv::isOMRFrame(item()));
    EXPECT_EQ(qv::colNameForFrame(item()), "");
    EXPECT_EQ(qv::dataPathForFrame(item()), "");
    EXPECT_EQ(qv::sheetForFrame(item()), "");
    EXPECT_EQ(qv::integerForNode(item(), "frameNum", 9), 9);
    // Without a label the result is still a named root with no children, so callers can look up
    // entries in it without a null check.
    const qv::XmlElement node = qv::nodeForFrame(item());
    EXPECT_EQ(node.name(), "Quorvane");
    EXPECT_TRUE(node.childElements().empty());
    EXPECT_EQ(writesSince(mark), 0u);
}

TEST_F(DataNodeTest, FrameNumberOneOnAFreshItemStoresOneChildAndAgainNothing) {
    std::size_t mark = writeMark();
    qv::setFrameNumberForFrame(item(), 1);
    // The access to the last write needs the list to have one, so a missing store must end the
    // test here.
    ASSERT_EQ(writesSince(mark), 1u);
    const auto& write = host::testing::labelWrites().back();
    EXPECT_EQ(write.uid, item().GetUID());
    EXPECT_EQ(write.key, "Quorvane");
    EXPECT_EQ(qv::nodeWithLabelText(label(item())).name(), "Quorvane");
    EXPECT_EQ(storedEntries(item()), (Entries{{"frameNum", "1"}}));
    EXPECT_EQ(qv::frameNumberForFrame(item()), 1);

    mark = writeMark();
    qv::setFrameNumberForFrame(item(), 1);
    EXPECT_EQ(writesSince(mark), 0u);
    // The other frame and the document are untouched.
    EXPECT_EQ(label(otherItem()), "");
    // Document and frames each have their own label, so a store on one item must not show in
    // another.
    EXPECT_EQ(label(doc()), "");
}

TEST_F(DataNodeTest, LabelTextThatIsNoXMLReadsEmptyAndIsReplacedByTheFirstStore) {
    // None of these is one well-formed element: plain words, a root that is never closed, two
    // roots, and a bare number. The second holds a readable frameNum of 3, which still must not
    // come through as a partial result.
    for (const char* text : {"not xml", "<Quorvane><frameNum>3</frameNum>", "<a/><b/>", "7"}) {
        SCOPED_TRACE(text);
        setLabel(item(), text);
        const std::size_t mark = writeMark();
        EXPECT_EQ(qv::frameNumberForFrame(item()), 0);
        EXPECT_TRUE(qv::nodeForFrame(item()).childElements().empty());
        EXPECT_EQ(label(item()), text); // reading leaves it
        EXPECT_EQ(writesSince(mark), 0u);
        qv::setColNameForFrame(item(), Text("Name"));
        EXPECT_EQ(writesSince(mark), 1u);
        // The broken text is replaced as a whole: only the new entry is there, with nothing
        // salvaged from the old label.
        EXPECT_EQ(storedEntries(item()), (Entries{{"colName", "Name"}}));
    }
}

TEST_F(DataNodeTest, AnyRootNameServesAsTheNode) {
    // Reading doesn't check the root's name, so a node under another name yields its entries as
    // usual.
    setLabel(item(), "<Other><frameNum>4</frameNum></Other>");
    EXPECT_EQ(qv::frameNumberForFrame(item()), 4);
}

TEST_F(DataNodeTest, IntegerEntriesReadTheNumberAtTheStart) {
    const struct {
        const char* label;
        const char* stored;
        std::int64_t expected;
    } cases[] = {
        {"digits then a letter", "<Quorvane><frameNum>7x</frameNum></Quorvane>", 7},
        {"a letter first", "<Quorvane><frameNum>x7</frameNum></Quorvane>", 0},
        {"negative", "<Quorvane><frameNum>-12</frameNum></Quorvane>", -12},
        {"leading blanks", "<Quorvane><frameNum>  5</frameNum></Quorvane>", 5},
        {"empty entry, not the default", "<Quorvane><frameNum/></Quorvane>", 0},
        {"absent entry: the default", "<Quorvane><omr>2</omr></Quorvane>", 9},
        {"saturates", "<Quorvane><frameNum>99999999999999999999</frameNum></Quorvane>", INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setLabel(item(), c.stored);
        // The default 9 differs from the results of the parsed rows, so a 9 can only mean that the
        // entry was not found.
        EXPECT_EQ(qv::integerForNode(item(), "frameNum", 9), c.expected);
    }
}

TEST_F(DataNodeTest, OfTwoSameNamedChildrenTheFirstIsReadAndChanged) {
    setLabel(item(), "<Quorvane><frameNum>3</frameNum><omr>1</omr><frameNum>4</frameNum>"
                     "</Quorvane>");
    EXPECT_EQ(qv::frameNumberForFrame(item()), 3);
    qv::setFrameNumberForFrame(item(), 8);
    // Only the first frameNum goes from 3 to 8; the later duplicate keeps its 4, and the order of
    // the children stays.
    EXPECT_EQ(storedEntries(item()), (Entries{{"frameNum", "8"}, {"omr", "1"}, {"frameNum", "4"}}));
}

TEST_F(DataNodeTest, FrameNumber2MovesTheOMRNumberOfAnOMRFrameOnly) {
    const struct {
        const char* label;
        const char* stored;
        Entries expected;
    } cases[] = {
        {"omr 2",
         "<Quorvane><omr>2</omr><frameNum>1</frameNum></Quorvane>",
         {{"omr", "5"}, {"frameNum", "5"}}},
        {"omr 0", "<Quorvane><omr>0</omr></Quorvane>", {{"omr", "0"}, {"frameNum", "5"}}},
        {"omr negative", "<Quorvane><omr>-1</omr></Quorvane>", {{"omr", "-1"}, {"frameNum", "5"}}},
        {"no omr",
         "<Quorvane><colName>img</colName></Quorvane>",
         {{"colName", "img"}, {"frameNum", "5"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setLabel(item(), c.stored);
        const std::size_t mark = writeMark();
        qv::setFrameNumberForFrame2(item(), 5);
        EXPECT_EQ(writesSince(mark), 1u); // one store for both entries
        EXPECT_EQ(storedEntries(item()), c.expected);
    }
    const std::size_t mark = writeMark();
    // The last row left frameNum at 5 in the label, so the same call again finds nothing to
    // change.
    qv::setFrameNumberForFrame2(item(), 5);
    EXPECT_EQ(writesSince(mark), 0u);
}

TEST_F(DataNodeTest, SetStringForDocStoresOnlyAChange) {
    // The letter e followed by a combining acute accent, which is canonically equivalent to the
    // single precomposed letter but differs from it in bytes.
    const std::string decomposed = "Cafe\xCC\x81";
    const struct {
        const char* label;
        const char* stored; // nullptr: nothing stored
        Text value;
        std::size_t writes;
        Entries expected; // ignored when nothing is written
    } cases[] = {
        {"nil on an absent key", nullptr, std::nullopt, 0, {}},
        {"empty on an absent key", nullptr, Text(""), 1, {{"sheet", ""}}},
        {"decomposed over precomposed",
         "<Quorvane><sheet>Caf\xC3\xA9</sheet></Quorvane>",
         Text(decomposed),
         0,
         {}},
        {"same text", "<Quorvane><sheet>A</sheet></Quorvane>", Text("A"), 0, {}},
        {"new text",
         "<Quorvane><path>p</path><sheet>A</sheet></Quorvane>",
         Text("B"),
         1,
         {{"path", "p"}, {"sheet", "B"}}},
        {"nil over a text empties it",
         "<Quorvane><sheet>A</sheet></Quorvane>",
         std::nullopt,
         1,
         {{"sheet", ""}}},
        {"appended last",
         "<Quorvane><path>p</path></Quorvane>",
         Text("S"),
         1,
         {{"path", "p"}, {"sheet", "S"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty label stands for a document that has nothing stored yet.
        setLabel(doc(), c.stored == nullptr ? "" : c.stored);
        const std::size_t mark = writeMark();
        qv::setStringForDoc(doc(), "sheet", c.value);
        EXPECT_EQ(writesSince(mark), c.writes);
        if (c.writes != 0) {
            EXPECT_EQ(storedEntries(doc()), c.expected);
        }
    }
    // Reads what the last row stored, since the loop leaves that label in place.
    EXPECT_EQ(qv::sheetForDoc(doc()), "S");
}

TEST_F(DataNodeTest, DocumentEntriesReadTheirDefaults) {
    // Absent texts of a document read as no value, unlike those of a frame, which read as empty
    // text. Numbers fall back to 0 or to the default passed in.
    EXPECT_EQ(qv::dataPathForDoc(doc()), std::nullopt);
    EXPECT_EQ(qv::sheetForDoc(doc()), std::nullopt);
    EXPECT_EQ(qv::pdfStyleForDoc(doc()), std::nullopt);
    EXPECT_EQ(qv::modeForDoc(doc()), 0);
    EXPECT_EQ(qv::integerForDoc(doc(), "offset", 1), 1);
    EXPECT_FALSE(qv::docHasData(doc()));

    qv::setDataPathForDoc(doc(), Text("/data/a.txt"));
    qv::setModeForDoc(doc(), 1);
    qv::setPDFStyleForDoc(doc(), Text("[Print]"));
    qv::setIntegerForDoc(doc(), "offset", -3);
    qv::setStringForDoc(doc(), "docName", "Letter");
    EXPECT_TRUE(qv::docHasData(doc()));
    EXPECT_EQ(qv::dataPathForDoc(doc()), "/data/a.txt");
    EXPECT_EQ(qv::modeForDoc(doc()), 1);
    EXPECT_EQ(qv::pdfStyleForDoc(doc()), "[Print]");
    EXPECT_EQ(qv::integerForDoc(doc(), "offset", 1), -3);
    // Entries stand in the order in which they were first set, and numbers are kept as plain
    // decimal text beside the others.
    EXPECT_EQ(storedEntries(doc()), (Entries{{"path", "/data/a.txt"},
                                             {"mode", "1"},
                                             {"pdfStyle", "[Print]"},
                                             {"offset", "-3"},
                                             {"docName", "Letter"}}));
    // Frames keep their own nodes.
    EXPECT_EQ(qv::dataPathForFrame(item()), "");
}

TEST_F(DataNodeTest, StoringNilNodes) {
    // Gives the node an entry first, so that the empty result below shows that the old content was
    // dropped.
    qv::setModeForDoc(doc(), 1);
    std::size_t mark = writeMark();
    // For a document, a null node is stored as an empty root element, so the label still holds XML
    // afterwards.
    qv::setNodeForDoc(doc(), qv::XmlElement());
    EXPECT_EQ(writesSince(mark), 1u);
    EXPECT_EQ(qv::nodeWithLabelText(label(doc())).name(), "Quorvane");
    EXPECT_EQ(storedEntries(doc()), Entries{});
    // The document's node is stored even when it has not changed.
    mark = writeMark();
    qv::setNodeForDoc(doc(), qv::nodeForDoc(doc()));
    EXPECT_EQ(writesSince(mark), 1u);

    qv::setFrameNumberForFrame(item(), 2);
    mark = writeMark();
    // For a frame, a null node empties the label altogether; reading it afterwards gives a fresh
    // root without children.
    qv::setNodeForFrame(item(), qv::XmlElement());
    EXPECT_EQ(writesSince(mark), 1u);
    EXPECT_EQ(label(item()), "");
    EXPECT_TRUE(qv::nodeForFrame(item()).childElements().empty());
    // An empty label reads as nothing stored, which differs even from the empty text.
    mark = writeMark();
    qv::setNodeForFrame(item(), qv::XmlElement());
    EXPECT_EQ(writesSince(mark), 1u);
}

TEST_F(DataNodeTest, AFrameNodeIsStoredOnlyWhenItsTextChanges) {
    qv::setColNameForFrame(item(), Text("img"));
    std::size_t mark = writeMark();
    qv::setNodeForFrame(item(), qv::nodeForFrame(item()));
    qv::setColNameForFrame(item(), Text("img"));
    // The value 0 is also what an absent frameNum reads as, yet the entry is missing from the
    // node, so it is added and written. Repeating the call below finds it and writes nothing.
    qv::setIntegerForNode(item(), "frameNum", 0);
    EXPECT_EQ(writesSince(mark), 1u); // only the new "frameNum" entry
    mark = writeMark();
    qv::setIntegerForNode(item(), "frameNum", 0);
    EXPECT_EQ(writesSince(mark), 0u);
}

TEST_F(DataNodeTest, ReferencesThatNameNothingReadDefaultsAndStoreNothing) {
    const host::UIDRef unknownUID(doc().GetDataBase(), 999999);
    // One reference has no database at all, the other has a real database but a UID that it
    // doesn't know; both must be caught before a label is touched.
    for (const host::UIDRef& ref : {host::UIDRef::gNull, unknownUID}) {
        SCOPED_TRACE(ref.GetUID());
        const std::size_t mark = writeMark();
        qv::setFrameNumberForFrame(ref, 3);
        qv::setStringForDoc(ref, "path", Text("p"));
        qv::setNodeForDoc(ref, qv::XmlElement());
        qv::setNodeForFrame(ref, qv::XmlElement());
        EXPECT_EQ(writesSince(mark), 0u);
        EXPECT_EQ(qv::frameNumberForFrame(ref), 0);
        EXPECT_EQ(qv::dataPathForDoc(ref), std::nullopt);
        // Even here the getter returns a named root and not a null node.
        EXPECT_EQ(qv::nodeForDoc(ref).name(), "Quorvane");
        EXPECT_FALSE(qv::docHasData(ref));
    }
}

TEST_F(DataNodeTest, AClosedDocumentReadsDefaults) {
    qv::setModeForDoc(doc(), 1);
    // Kept from before the close, so it still names the database that is gone afterwards. Getter
    // and setter have to notice this without following the reference.
    const host::UIDRef closed = doc();
    ASSERT_EQ(host::GetApplication().documentCommands().Close(closed), host::kSuccess);
    EXPECT_EQ(qv::modeForDoc(closed), 0);
    qv::setModeForDoc(closed, 1); // must not reach freed memory
    EXPECT_EQ(qv::modeForDoc(closed), 0);
}

TEST_F(DataNodeTest, BlankAndCRTextsSurviveExactly) {
    // XML parsing normally turns a carriage return, alone or before a line feed, into a line feed,
    // and blank text is easily dropped between tags. Such characters, the markup signs and the
    // no-break space must therefore be written so that they come back unchanged.
    const char* texts[] = {" ",      "\t",      "\n",       "\r",     "\r\n",    "a\r\nb",
                           "  lead", "trail  ", "\r\r\n\n", "<&>\"'", "\xC2\xA0"};
    for (const char* text : texts) {
        // Prints control characters as visible escapes; the raw text would leave the trace
        // unreadable.
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        qv::setSheetForDoc(doc(), Text(text));
        qv::setSheetForFrame(item(), Text(text));
        // Another store prints the node again from what was read.
        qv::setIntegerForDoc(doc(), "offset", static_cast<std::int64_t>(std::strlen(text)));
        qv::setFrameNumberForFrame(item(), static_cast<std::int64_t>(std::strlen(text)));
        EXPECT_EQ(qv::sheetForDoc(doc()), text);
        EXPECT_EQ(qv::sheetForFrame(item()), text);
        // Setting the same text again is no change.
        const std::size_t mark = writeMark();
        qv::setSheetForDoc(doc(), Text(text));
        qv::setSheetForFrame(item(), Text(text));
        // A text altered by the round trip, such as "\r" read back as "\n", would differ from the
        // argument and cause a write here.
        EXPECT_EQ(writesSince(mark), 0u);
    }
}

TEST_F(DataNodeTest, LabelTextIsReadWithoutDTDsOrEntities) {
    // The document type declares one entity with a text and one that points to a file. A parser
    // that expanded them would bring foreign content into the entries.
    setLabel(item(), R"(<?xml version="1.0"?>
<!DOCTYPE Quorvane [<!ENTITY boom "BOOM"><!ENTITY file SYSTEM "file:///etc/hostname">]>
<Quorvane><colName>&boom;&file;</colName><path>&amp;&#65;</path></Quorvane>)");
    // References to declared entities stay as literal text, while the predefined &amp; and the
    // character number 65 are decoded, which gives "&A" for the path.
    EXPECT_EQ(qv::colNameForFrame(item()), "&boom;&file;");
    EXPECT_EQ(qv::dataPathForFrame(item()), "&A");
}

TEST_F(DataNodeTest, LabelTextBeyondTheLimitsReadsAsNoNode) {
    // Four levels deep and 25 bytes long. The default limits accept it, but a depth of 2 or a size
    // of 10 refuses it, and then the whole node is null and not cut short.
    const std::string deep = "<a><b><c><d/></c></b></a>";
    EXPECT_FALSE(qv::nodeWithLabelText(deep).isNull());
    qv::DataNodeLimits shallow;
    shallow.xml.maxDepth = 2;
    EXPECT_TRUE(qv::nodeWithLabelText(deep, shallow).isNull());
    qv::DataNodeLimits small;
    small.xml.maxBytes = 10;
    EXPECT_TRUE(qv::nodeWithLabelText(deep, small).isNull());
}

} // namespace
