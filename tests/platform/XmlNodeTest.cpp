/*
 * Exercises the XML parser and the XmlNode tree: XPath selection, refusal of bad input, editing,
 * copying, comparing and printing. An XmlNode is a handle to a node, so handles to the same tree
 * see each other's changes, while deepCopy and appending from another tree make separate nodes.
 * Failure is reported as a null node or an empty result, with the reason in an error string where
 * one is passed.
 */
#include "platform/core/XmlNode.h"

#include "platform/core/xml.h"

#include <gtest/gtest.h>

namespace {

using plat::XmlNode;

// For input that must be well formed. A refusal is reported with the parser's reason, but the null
// node is still returned and the test goes on.
XmlNode parse(std::string_view text) {
    std::string error;
    XmlNode doc = plat::parseXmlText(text, &error);
    EXPECT_FALSE(doc.isNull()) << error;
    return doc;
}

std::vector<std::string> texts(const std::vector<XmlNode>& nodes) {
    std::vector<std::string> out;
    for (const XmlNode& n : nodes) {
        out.push_back(n.text());
    }
    return out;
}

constexpr std::string_view kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
          xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
  <sheets><sheet name="Adressen" sheetId="1" r:id="rId1"/><sheet name="Zweite" sheetId="2" r:id="rId2"/></sheets>
</workbook>)";

TEST(Xml, XPathFindsDefaultNamespaceElementsByUnprefixedNames) {
    XmlNode doc = parse(kWorkbook);
    // The elements are in the default namespace, for which plain XPath 1.0 would need a prefix.
    // Here unprefixed names must match them.
    auto names = doc.rootElement().select("sheets/sheet/@name");
    ASSERT_TRUE(names);
    EXPECT_EQ(texts(*names), (std::vector<std::string>{"Adressen", "Zweite"}));
    // Selecting from the document allows an absolute path, and the prefix r is known from the
    // declaration in the text.
    auto fromDoc = doc.select("/workbook/sheets/sheet[@sheetId='2']/@r:id");
    ASSERT_TRUE(fromDoc);
    EXPECT_EQ(texts(*fromDoc), std::vector<std::string>{"rId2"});
    EXPECT_EQ((*names)[0].kind(), XmlNode::Kind::kAttribute);
    EXPECT_EQ((*names)[0].name(), "name");
}

TEST(Xml, XPathOverSheetData) {
    XmlNode doc = parse(R"(<worksheet xmlns="urn:x"><sheetData>
        <row r="1"><c r="A1"><v>7</v></c><c r="B1"><v>8</v></c></row>
        <row r="2"><c r="A2"><v>9</v></c></row></sheetData></worksheet>)");
    auto rows = doc.rootElement().select("sheetData/row");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    // The path is relative to the first row, so the row itself is the context and not the
    // document. The text of the cell is that of its v child.
    auto a1 = (*rows)[0].select("c[@r='A1']");
    ASSERT_TRUE(a1);
    EXPECT_EQ(texts(*a1), std::vector<std::string>{"7"});
    std::string error;
    // A malformed expression gives no result at all, unlike a valid one that matches nothing.
    EXPECT_FALSE(doc.select("sheetData/[", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(doc.select("count(//row)", &error)); // a number, not nodes
}

TEST(Xml, DtdEntitiesAreNotExpanded) {
    XmlNode doc = parse(R"(<?xml version="1.0"?>
<!DOCTYPE r [<!ENTITY boom "BOOM"><!ENTITY lol "&boom;&boom;&boom;">]>
<r>&lol;-&amp;-&#65;</r>)");
    // References to entities declared in the DTD stay as written, so nested ones cannot multiply.
    // The predefined &amp; and the character reference &#65; are still resolved, to & and A.
    EXPECT_EQ(doc.rootElement().text(), "&lol;-&-A");
}

TEST(Xml, BadInputIsRefusedWithAReason) {
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"unclosed", "<a><b></a>"},
        {"empty", ""},
        {"no root", "<!-- only a comment -->"},
        {"too deep", std::string(600, '<').insert(0, "") /* replaced below */},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = c.text;
        // The table entry is only a placeholder. The text built here has 600 balanced pairs of
        // tags, so the depth is the only ground for refusing it.
        if (std::string_view(c.label) == "too deep") {
            text.clear();
            for (int i = 0; i < 600; ++i) {
                text += "<a>";
            }
            for (int i = 0; i < 600; ++i) {
                text += "</a>";
            }
        }
        std::string error;
        EXPECT_TRUE(plat::parseXmlText(text, &error).isNull());
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_TRUE(plat::parseXmlFile("/nonexistent/x.xml", &error).isNull());
    EXPECT_FALSE(error.empty());
}

TEST(Xml, TextJoinsDescendantsAndSetTextReplacesChildren) {
    XmlNode doc = parse("<r><a>x<b>y</b><![CDATA[<z>]]></a></r>");
    XmlNode a = doc.rootElement().firstChildElement("a");
    // The text of a node joins its own text, that of its descendants and CDATA content in document
    // order: "x", "y" and "<z>".
    EXPECT_EQ(a.text(), "xy<z>");
    // Taken before setText, which removes this element from the tree.
    XmlNode b = a.firstChildElement("b");
    a.setText("new");
    EXPECT_EQ(a.text(), "new");
    EXPECT_EQ(doc.toString(), "<r><a>new</a></r>");
    // The removed child is still readable through its handle, but gone from the tree.
    EXPECT_EQ(b.text(), "y");
    EXPECT_TRUE(b.parent().isNull());
    EXPECT_EQ(doc.rootElement().text(), "new");
    auto all = doc.select("//*");
    ASSERT_TRUE(all);
    // Only r and a are left; b would have made it three.
    EXPECT_EQ(all->size(), 2u);
}

TEST(Xml, PrintingEscapesAndIsStable) {
    XmlNode e = XmlNode::makeElement("d");
    e.setAttribute("q", "a\"<&");
    e.appendElement("a").setText("x < y & z");
    e.appendElement("empty");
    // The compact form writes an empty element as <empty/>, while the pretty form below has a
    // space before the slash, indents by four spaces and ends with a line break.
    EXPECT_EQ(e.toString(), R"(<d q="a&quot;&lt;&amp;"><a>x &lt; y &amp; z</a><empty/></d>)");
    EXPECT_EQ(e.toString(XmlNode::PrintStyle::kPretty),
              "<d q=\"a&quot;&lt;&amp;\">\n    <a>x &lt; y &amp; z</a>\n    <empty />\n</d>\n");
    // Reading the output back must give an equal tree and the same text again, which shows that
    // escaping loses nothing.
    XmlNode reread = parse(e.toString()).rootElement();
    EXPECT_TRUE(reread.deepEquals(e));
    EXPECT_EQ(reread.toString(), e.toString());
    EXPECT_EQ(plat::escapeXml("<'&\">"), "&lt;&apos;&amp;&quot;&gt;");
}

TEST(Xml, DeepCopyAndDeepEquality) {
    XmlNode doc = parse(R"(<r k="1"><a>x</a><b/><!--c--></r>)");
    XmlNode copy = doc.rootElement().deepCopy();
    EXPECT_TRUE(copy.deepEquals(doc.rootElement()));
    EXPECT_TRUE(copy.parent().isNull());
    // Equality with == asks whether both handles mean the same node, so an equal copy is still
    // different.
    EXPECT_FALSE(copy == doc.rootElement());
    copy.firstChildElement("a").setText("changed");
    EXPECT_FALSE(copy.deepEquals(doc.rootElement()));
    EXPECT_EQ(doc.rootElement().firstChildElement("a").text(), "x");

    const struct {
        const char* label;
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"same", "<r><a/></r>", "<r><a/></r>", true},
        {"attribute order matters", R"(<r x="1" y="2"/>)", R"(<r y="2" x="1"/>)", false},
        {"extra child", "<r><a/></r>", "<r><a/><a/></r>", false},
        {"child versus sibling", "<r><a><b/></a></r>", "<r><a/><b/></r>", false},
        {"text differs", "<r>1</r>", "<r>2</r>", false},
    };
    // In the nesting case both sides have the elements r, a and b in the same document order, so a
    // comparison that ignored depth would wrongly call them equal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(parse(c.a).rootElement().deepEquals(parse(c.b).rootElement()), c.equal);
    }
}

TEST(Xml, AppendChildCopiesAcrossTreesAndRefusesCycles) {
    XmlNode target = XmlNode::makeElement("t");
    XmlNode other = parse("<o><x>1</x></o>").rootElement();
    // The node belongs to another tree, so it is copied: the source keeps its child, and the
    // returned handle refers to the copy inside target.
    XmlNode added = target.appendChild(other.firstChildElement("x"));
    EXPECT_EQ(target.toString(), "<t><x>1</x></t>");
    EXPECT_EQ(other.toString(), "<o><x>1</x></o>");
    EXPECT_EQ(added.parent(), target);
    XmlNode inner = added.appendElement("y");
    // The tree is now t, x, y. Putting t or y itself below y would close a cycle, so both calls
    // return a null node and change nothing.
    EXPECT_TRUE(inner.appendChild(target).isNull());
    EXPECT_TRUE(inner.appendChild(inner).isNull());
}

TEST(Xml, BytesWithOtherEncodings) {
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE4</r>";
    XmlNode doc = plat::parseXmlBytes(latin1);
    ASSERT_FALSE(doc.isNull());
    // Byte E4 in ISO-8859-1 is U+00E4, which is C3 A4 in UTF-8. Text is handed out as UTF-8
    // whatever the input encoding was.
    EXPECT_EQ(doc.rootElement().text(), "\xC3\xA4");
}

TEST(Xml, ExactTextKeepsLineEndsAndBlankTexts) {
    XmlNode e = XmlNode::makeElement("r");
    e.appendElement("crlf").setText("a\r\nb\r");
    e.appendElement("blank").setText(" \t ");
    // Standard XML parsing turns a raw tab or line end in an attribute value into a space. This
    // value must survive printing and reading unchanged in both modes.
    e.appendElement("at").setAttribute("v", "p\tq\r\n");
    const std::string printed = e.toString();
    const struct {
        const char* label;
        plat::XmlText mode;
        std::string crlf;
        std::string blank;
    } cases[] = {
        {"normalised", plat::XmlText::kNormalised, "a\nb\n", ""},
        {"exact", plat::XmlText::kExact, "a\r\nb\r", " \t "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        // Both modes read the same printed text. The normalised one turns CR LF and a lone CR into
        // LF and drops text that is only white space; the exact one keeps both.
        const XmlNode doc = plat::parseXmlText(printed, &error, {}, c.mode);
        ASSERT_FALSE(doc.isNull()) << error;
        const XmlNode root = doc.rootElement();
        EXPECT_EQ(root.firstChildElement("crlf").text(), c.crlf);
        EXPECT_EQ(root.firstChildElement("blank").text(), c.blank);
        EXPECT_EQ(root.firstChildElement("at").attribute("v"), "p\tq\r\n");
    }
}

} // namespace
