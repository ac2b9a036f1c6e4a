/*
 * Writes documents out, reads them back and compares, then feeds the reader altered copies of good
 * text. Some tests go through the application with SaveAs, Close and Open; others call
 * documentFileText() and parseDocumentFileText() directly, with no file on disk. Two databases are
 * compared through their text dumps. The damage tests parse good text once, change a copy and
 * expect kBadFileFormat with nothing opened. Their edits look up objects made by richDocument()
 * and storyDocument(), so a change to those builders has to keep what the edits look for.
 */
#include "host/documentFile.h"

#include "HostFixture.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IGraphicItem.h"
#include "host/ILanguage.h"
#include "host/ILanguageList.h"
#include "host/ILink.h"
#include "host/ISplineItem.h"
#include "host/IStyle.h"
#include "host/IWorkspace.h"
#include "host/documentDump.h"
#include "host/pageItemUtils.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "support/TestEnvironment.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using namespace host;
namespace ht = host::testing;
using json = nlohmann::json;

class DocumentFileTest : public HostTest {
protected:
    // Replaces the first match. If there is none, the test fails and the text comes back
    // unchanged, so a case cannot quietly run on an undamaged file.
    static std::string replaced(std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    }

    // A document that uses every kind of object the format holds.
    static ht::DocBuilder richDocument() {
        ht::DocBuilder b;
        b.pages(2, 500, 700).layer("Text");
        b.textFrame({36, 36, 300, 200}, u"Dear <<First>>\u00E4\U0001F600")
            .label("Quorvane", u"<Quorvane><frameNum>1</frameNum></Quorvane>");
        // 220.001 has no exact double, so the writer must print enough digits for the same value
        // to come back.
        b.layer("Images").onSpread(1).graphicFrame({10.25, 20.5, 110, 1e-3 + 220});
        IDataBase* db = b.db();
        const UID frame = b.last().GetUID();
        auto* image = db->create<IGraphicItem>(kClass::kImageItem);
        image->SetNativeBounds({0, 0, 400, 300});
        image->SetContentTransform({0.5, 0, 0, 0.5, 3, 4});
        // The link is made by hand in both directions: the image names its frame as parent here,
        // and the frame lists the image as child on the next line.
        image->hierarchy()->setParentUID(frame);
        db->instantiate(frame)->hierarchy()->insertChild(image->GetUID());
        auto* link = db->create<ILink>();
        // The quotes in the path must be escaped in the JSON text.
        link->SetResourcePath("/abs/photo \"1\".jpg");
        link->SetItemUID(image->GetUID());
        link->SetImportTime(1735190000);
        image->SetLinkUID(link->GetUID());
        // Three references belong together: the link names its image, the image names its link,
        // and the document lists the link.
        db->document()->links().push_back(link->GetUID());
        b.graphicFrame({0, 0, 5, 5}).emptyFrame({6, 6, 9, 9});
        auto group = createCommand(kCmd::kGroup);
        // Items 0 and 1 are the text frame and the graphic frame. Items 2 and 3, the two small
        // frames just made, go into the group.
        group->SetItemList(UIDList(db, {b.items()[2], b.items()[3]}));
        EXPECT_EQ(CmdUtils::ProcessCommand(group.get()), kSuccess);
        IWorkspace* ws = db->document()->workspace();
        auto* bold = db->create<IStyle>(StyleKind::kCharacter);
        bold->SetName(PMString(u"Bold"));
        bold->SetBasedOn(ws->styles(StyleKind::kCharacter)[0]);
        bold->attributes().fontFamily = "DejaVu Sans";
        bold->attributes().fontStyle = "Bold";
        bold->attributes().color = ws->GetStockSwatch(2);
        ws->styles(StyleKind::kCharacter).push_back(bold->GetUID());
        auto* styleGroup = db->create<IStyle>(StyleKind::kObject);
        styleGroup->SetName(PMString(u"Frames"));
        styleGroup->setGroup(true);
        auto* framed = db->create<IStyle>(StyleKind::kObject);
        framed->SetName(PMString(u"Framed"));
        styleGroup->members().push_back(framed->GetUID());
        // Only the group is listed in the workspace. "Framed" is reached through the group's
        // members, so reading and name lookup have to go into groups.
        ws->styles(StyleKind::kObject).push_back(styleGroup->GetUID());
        // The label goes on the root object. Its line break and tab are control characters, which
        // JSON text cannot hold unescaped.
        db->document()
            ->GetRef()
            .GetDataBase()
            ->instantiate(db->GetRootUID())
            ->SetLabel("Quorvane", u"<Quorvane><mode>0</mode>\n\t</Quorvane>");
        graphicAttributes(b.items().GetRef(0))->nonPrinting = true;
        return b;
    }

    // Saves under a new path and returns the bytes found on disk. SaveAs() hands back no result
    // here, so success is read from the global error code.
    static std::string saveAs(const ht::DocBuilder& b, const std::filesystem::path& path) {
        const IDFile file(path.string());
        GetApplication().docFileHandler(b.doc())->SaveAs(b.doc(), &file, K2::kFullUI);
        EXPECT_EQ(GetGlobalErrorCode(), kSuccess);
        return qvtest::readFile(path);
    }
};

TEST_F(DocumentFileTest, SaveCloseOpenGivesTheSameDump) {
    const auto path = qvtest::makeTempDir("rt") / "Letter.qvd";
    auto b = richDocument();
    saveAs(b, path);
    // Both the dump and the UID are taken before Close(), since the database goes away with the
    // document.
    const std::string before = host::dump(b.db());
    const UID frame = b.items()[0];
    ASSERT_EQ(GetApplication().documentCommands().Close(b.doc()), kSuccess);

    UIDRef opened;
    ASSERT_EQ(GetApplication().documentCommands().Open(opened, IDFile(path.string())), kSuccess);
    EXPECT_EQ(host::dump(opened.GetDataBase()), before);
    // The old UID finds the frame in the new database, so UIDs are stored in the file and not
    // given out again on reading.
    EXPECT_EQ(opened.GetDataBase()->instantiate(frame)->GetLabel("Quorvane"),
              u"<Quorvane><frameNum>1</frameNum></Quorvane>");
    // Building the objects while reading must not count as an edit.
    EXPECT_FALSE(opened.GetDataBase()->IsModified());
    EXPECT_EQ(GetApplication().frontDocRef(), opened);

    // A save of the reopened document writes the same bytes.
    const std::string first = qvtest::readFile(path);
    GetApplication().docFileHandler(opened)->Save(opened, K2::kFullUI);
    ASSERT_EQ(GetGlobalErrorCode(), kSuccess);
    EXPECT_EQ(qvtest::readFile(path), first);
}

TEST_F(DocumentFileTest, FailedWriteKeepsTheOldFile) {
    const auto path = qvtest::makeTempDir("atomic") / "doc.qvd";
    auto b = richDocument();
    const std::string saved = saveAs(b, path);
    // Changes the document after the save, so a write that got through in spite of the fault would
    // give other bytes.
    b.graphicFrame({1, 1, 2, 2});
    ht::faults().failFileWrite = true;
    GetApplication().docFileHandler(b.doc())->Save(b.doc(), K2::kFullUI);
    EXPECT_EQ(GetGlobalErrorCode(), kFileWriteErr);
    EXPECT_EQ(qvtest::readFile(path), saved);
    // A failed write must also leave no temporary file beside the document.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

// Damaged variants of a good file: each must be refused whole.
TEST_F(DocumentFileTest, DamagedFilesAreRefusedAndOpenNothing) {
    const auto dir = qvtest::makeTempDir("bad");
    auto b = richDocument();
    const std::string good = saveAs(b, dir / "good.qvd");
    const json base = json::parse(good);
    // Returns the first object of a class by reference, so callers change the copy in place. It
    // throws if there is none, which keeps a case from passing on a file it did not alter.
    const auto objectOf = [](json& j, ClassID classID) -> json& {
        for (json& o : j["objects"]) {
            if (o["class"] == classID) {
                return o;
            }
        }
        throw std::runtime_error("no such object");
    };
    // Each case starts from its own copy of the parsed good file, so damage does not add up from
    // case to case.
    const auto edit = [&](const std::function<void(json&)>& change) {
        json j = base;
        change(j);
        return j.dump();
    };
    // The first UID not given out yet: from here on no object has the number.
    const UID next = base["nextUID"].get<UID>();
    std::string deep = "{\"format\":\"qvhost-document\",\"x\":";
    // A hundred thousand nested arrays: a reader that recursed into them without a limit could run
    // out of stack before it refused the file.
    deep += std::string(100000, '[') + std::string(100000, ']') + "}";

    // Each case differs from the good text in one respect, and most stay valid JSON, so the reader
    // has to check types, references and structure itself. The last case is made by text
    // replacement: nlohmann::json writes an infinity as null, so 12345.5 is stored first and then
    // swapped for 1e999, which is beyond the range of a double.
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"truncated JSON", good.substr(0, good.size() / 2)},
        {"not JSON", "Dear <<First>>"},
        {"a JSON array", "[1,2,3]"},
        {"invalid UTF-8", replaced(good, "\"Dear", "\"\xC3(")},
        {"deep nesting", deep},
        {"other format", edit([](json& j) { j["format"] = "qvhost-snippet"; })},
        {"other version", edit([](json& j) { j["version"] = 2; })},
        {"nextUID as text",
         edit([](json& j) { j["nextUID"] = std::to_string(j["nextUID"].get<int>()); })},
        {"offset as text", edit([&](json& j) { objectOf(j, kClass::kSpread)["offset"] = "0,0"; })},
        {"label as number",
         edit([&](json& j) { objectOf(j, kClass::kDocument)["labels"]["Quorvane"] = 5; })},
        {"children not a list",
         edit([&](json& j) { objectOf(j, kClass::kSpread)["children"] = 3; })},
        {"bounds of three", edit([&](json& j) {
             objectOf(j, kClass::kSplineItem)["bounds"] = {1, 2, 3};
         })},
        {"missing field", edit([&](json& j) { objectOf(j, kClass::kSplineItem).erase("fill"); })},
        {"unknown class",
         edit([&](json& j) { objectOf(j, kClass::kSplineItem)["class"] = 0x7777; })},
        {"dangling spread",
         edit([&](json& j) { objectOf(j, kClass::kDocument)["spreads"].push_back(next - 1); })},
        {"UID beyond nextUID",
         edit([&](json& j) { objectOf(j, kClass::kSpread)["children"].push_back(next + 5); })},
        {"dangling child", edit([&](json& j) {
             // A UID below nextUID that no object has.
             j["nextUID"] = next + 10;
             // nextUID was raised first, so this UID is within the allowed range and the missing
             // object is what is wrong.
             objectOf(j, kClass::kGroup)["children"].push_back(next + 3);
         })},
        {"dangling swatch", edit([&](json& j) { objectOf(j, kClass::kSplineItem)["fill"] = 2; })},
        {"dangling story",
         edit([&](json& j) { objectOf(j, kClass::kMultiColumnItem)["story"] = 1; })},
        {"dangling link", edit([&](json& j) { objectOf(j, kClass::kImageItem)["link"] = 3; })},
        {"embedded bytes not base64",
         edit([&](json& j) { objectOf(j, kClass::kLink)["embedded"] = "not base64!"; })},
        {"embedded bytes as a number",
         edit([&](json& j) { objectOf(j, kClass::kLink)["embedded"] = 12; })},
        {"duplicate UID",
         edit([&](json& j) { j["objects"].push_back(objectOf(j, kClass::kSplineItem)); })},
        {"child listed twice", edit([&](json& j) {
             json& group = objectOf(j, kClass::kGroup);
             group["children"].push_back(group["children"][0]);
         })},
        {"UID cycle in the hierarchy", edit([&](json& j) {
             // Two copies of the group hold each other, and no other object lists them. A walk
             // from the root would not meet this cycle, so objects outside the tree have to be
             // checked too.
             json a = objectOf(j, kClass::kGroup);
             json c = a;
             a["uid"] = next;
             c["uid"] = next + 1;
             a["children"] = {next + 1};
             c["children"] = {next};
             j["objects"].push_back(a);
             j["objects"].push_back(c);
             j["nextUID"] = next + 2;
         })},
        {"item parented to itself", edit([&](json& j) {
             json& group = objectOf(j, kClass::kGroup);
             group["children"].push_back(group["uid"]);
         })},
        {"page under an item layer", edit([&](json& j) {
             json& group = objectOf(j, kClass::kGroup);
             // The UID exists and belongs to a page, so the reference resolves; what is wrong is
             // the kind of child.
             group["children"].push_back(objectOf(j, kClass::kPage)["uid"]);
         })},
        {"huge column count",
         edit([&](json& j) { objectOf(j, kClass::kMultiColumnItem)["columns"] = 1000000000; })},
        {"huge nextUID", edit([](json& j) { j["nextUID"] = 1ull << 40; })},
        {"negative nextUID", edit([](json& j) { j["nextUID"] = -5; })},
        {"story without final return",
         edit([&](json& j) { objectOf(j, kClass::kStory)["text"] = "abc"; })},
        {"no pages layer first", edit([&](json& j) {
             json& layers = objectOf(j, kClass::kDocument)["layers"];
             // Both layers are still there and valid. Only their order is wrong, as the pages
             // layer has to be at index 0.
             std::swap(layers[0], layers[1]);
         })},
        {"no spreads",
         edit([&](json& j) { objectOf(j, kClass::kDocument)["spreads"] = json::array(); })},
        {"no base character style",
         edit([&](json& j) { objectOf(j, kClass::kCharStyle)["name"] = "Renamed"; })},
        {"root is no document",
         edit([&](json& j) { j["root"] = objectOf(j, kClass::kSpread)["uid"]; })},
        {"infinite number",
         replaced(edit([&](json& j) { objectOf(j, kClass::kSplineItem)["weight"] = 12345.5; }),
                  "12345.5", "1e999")},
    };
    // Taken before the loop: a refused file must change neither the list of open documents nor
    // which one is in front.
    const auto docsBefore = GetApplication().documents();
    const UIDRef frontBefore = GetApplication().frontDocRef();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = dir / ("bad" + std::to_string(n++) + ".qvd");
        qvtest::writeFile(path, c.text);
        UIDRef out;
        EXPECT_EQ(GetApplication().documentCommands().Open(out, IDFile(path.string())),
                  kBadFileFormat);
        EXPECT_EQ(out, UIDRef::gNull);
        EXPECT_EQ(GetApplication().documents(), docsBefore);
        EXPECT_EQ(GetApplication().frontDocRef(), frontBefore);
    }
    // The good file itself reads.
    std::unique_ptr<IDataBase> read;
    // The control: the unedited text is accepted, so the refusals above come from the edits.
    EXPECT_EQ(parseDocumentFileText(good, DocumentFileLimits{}, read), kSuccess);
}

TEST_F(DocumentFileTest, LimitsAreThoseOfTheCaller) {
    auto b = richDocument();
    const std::string text = documentFileText(*b.db());
    std::unique_ptr<IDataBase> read;
    DocumentFileLimits small;
    // The document has more than ten objects, so the count alone gets it refused.
    small.maxObjects = 10;
    EXPECT_EQ(parseDocumentFileText(text, small, read), kBadFileFormat);
    EXPECT_EQ(read, nullptr);
    DocumentFileLimits shortText;
    // The text is one byte over this limit, the smallest excess there is.
    shortText.maxFileBytes = text.size() - 1;
    EXPECT_EQ(parseDocumentFileText(text, shortText, read), kBadFileFormat);
    ASSERT_EQ(parseDocumentFileText(text, DocumentFileLimits{}, read), kSuccess);
    // Writing what was just read gives the same text, so nothing depends on the order in which the
    // reader made the objects.
    EXPECT_EQ(documentFileText(*read), text);
}

// Stories with runs, anchored frames, a thread over two frames and a frameless story.
ht::DocBuilder storyDocument() {
    ht::DocBuilder b;
    StyleAttributes bold;
    bold.fontStyle = "Bold";
    StyleAttributes big;
    big.fontSize = 20;
    // Both styles have to exist before the text below applies them by name.
    b.charStyle("Bold", bold).paraStyle("Big", big);
    b.textFrame({0, 0, 200, 100}, u"Dear <<First>>\rSee \U0001F600 ").columns(2, 6);
    b.applyCharStyle("Bold", 5, 9).applyParaStyle("Big", 0, 1);
    b.inset({1, 2, 3, 4}).verticalJustification(Text::kVJCenter);
    b.inlineFrame(20, 30, 20).label("Quorvane", u"<frameNum>2</frameNum>");
    // Makes a second frame and threads it, so one story lists two frames; the damage cases below
    // need both.
    b.textFrame({0, 300, 200, 400}).thread();
    // A story that no frame shows still has to be written and read, along with its anchor
    // characters.
    b.story(u"backup\r\uFFFC");
    b.inlineFrame(0, 5, 5);
    return b;
}

TEST_F(DocumentFileTest, StoriesRoundTrip) {
    const auto path = qvtest::makeTempDir("stories") / "s.qvd";
    auto b = storyDocument();
    saveAs(b, path);
    const std::string before = host::dump(b.db());
    // Makes sure that the dump lists anchors; otherwise two equal dumps would say nothing about
    // them.
    EXPECT_NE(before.find("anchors=[20:"), std::string::npos);
    ASSERT_EQ(GetApplication().documentCommands().Close(b.doc()), kSuccess);
    UIDRef opened;
    ASSERT_EQ(GetApplication().documentCommands().Open(opened, IDFile(path.string())), kSuccess);
    EXPECT_EQ(host::dump(opened.GetDataBase()), before);
}

TEST_F(DocumentFileTest, DamagedStoriesAreRefused) {
    auto b = storyDocument();
    const json base = json::parse(documentFileText(*b.db()));
    // Gives the positions of a class in the objects array, in file order. They hold for the edited
    // copies too, as the edits change fields and lists inside the objects but do not add, remove
    // or move objects.
    const auto objects = [&base](ClassID classID) {
        std::vector<size_t> at;
        for (size_t i = 0; i < base["objects"].size(); ++i) {
            if (base["objects"][i]["class"] == classID) {
                at.push_back(i);
            }
        }
        return at;
    };
    // Index 0 is the story threaded through two frames, and index 1 the one without a frame. at()
    // throws if the builder no longer makes them.
    const size_t story = objects(kClass::kStory).at(0);
    const size_t backup = objects(kClass::kStory).at(1);
    const size_t wrapper = objects(kClass::kInlineWrapper).at(0);
    const size_t holder = objects(kClass::kMultiColumnItem).at(0);
    // Unlike the helper of the test before, this one hands over just the objects array, so that
    // the positions above can be used directly.
    const auto edit = [&](const std::function<void(json&)>& change) {
        json j = base;
        change(j["objects"]);
        return j.dump();
    };
    const UID charStyle =
        b.db()->document()->workspace()->FindStyleByName(StyleKind::kCharacter, u"Bold");
    // In a run, entry 1 is the length and entry 2 the style. The cases keep the JSON well formed
    // and mostly use UIDs that exist, so what is tested is whether stories, anchors, wrappers and
    // frames agree with each other from both sides.
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"runs short of the text", edit([&](json& o) { o[story]["charRuns"].erase(0); })},
        {"a run of length 0", edit([&](json& o) { o[story]["paraRuns"][0][1] = 0; })},
        {"a run with a style of the other kind",
         edit([&](json& o) { o[story]["paraRuns"][0][2] = charStyle; })},
        {"an anchor on another character",
         edit([&](json& o) { o[story]["anchors"][0]["index"] = 0; })},
        {"an anchor on the final return", edit([&](json& o) {
             o[story]["anchors"][0]["index"] = o[story]["text"].get<std::string>().size();
         })},
        {"a wrapper anchored twice", edit([&](json& o) {
             // The anchor is copied and the first story keeps its own, so two stories claim the
             // same wrapper.
             o[backup]["anchors"] = o[story]["anchors"];
             o[backup]["anchors"][0]["index"] = 7;
         })},
        {"an orphan wrapper", edit([&](json& o) { o[story]["anchors"] = json::array(); })},
        {"a wrapper naming another story",
         edit([&](json& o) { o[wrapper]["story"] = o[backup]["uid"]; })},
        {"a wrapper with two children",
         edit([&](json& o) { o[wrapper]["children"].push_back(o[holder]["children"][0]); })},
        {"a frame missing from its thread", edit([&](json& o) { o[story]["frames"].erase(1); })},
        {"a frame threaded twice",
         edit([&](json& o) { o[story]["frames"].push_back(o[story]["frames"][0]); })},
        {"a frame threaded into another story",
         edit([&](json& o) { o[backup]["frames"] = o[story]["frames"]; })},
        {"an inline frame showing its own story", edit([&](json& o) {
             // The first text frame and the inline frame change places.
             const auto parentOf = [&o](const json& uid) -> json& {
                 for (json& object : o) {
                     // value() returns a copy, which this reference keeps alive for the loop body;
                     // objects without children get an empty array.
                     const json& kids = object.value("children", json::array());
                     if (std::find(kids.begin(), kids.end(), uid) != kids.end()) {
                         return object;
                     }
                 }
                 throw std::runtime_error("no parent");
             };
             // Climbs from the column item to its frame and then to the layer holding that frame.
             // Both UIDs are copied before the child lists change, because each one is overwritten
             // in its old place.
             const json frame = parentOf(o[holder]["uid"])["uid"];
             json& layer = parentOf(frame);
             const json inlineFrame = o[wrapper]["children"][0];
             for (json& k : layer["children"]) {
                 if (k == frame) {
                     k = inlineFrame;
                 }
             }
             // The frame that shows the story now sits inside a wrapper anchored in that same
             // story. Each child still has one parent and each reference resolves, so only a check
             // for a story containing its own frame can refuse this.
             o[wrapper]["children"] = json::array({frame});
         })},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<IDataBase> read;
        EXPECT_EQ(parseDocumentFileText(c.text, DocumentFileLimits{}, read), kBadFileFormat) << n++;
        EXPECT_EQ(read, nullptr);
    }
    std::unique_ptr<IDataBase> read;
    // The control: the text is accepted when nothing has been edited.
    EXPECT_EQ(parseDocumentFileText(base.dump(), DocumentFileLimits{}, read), kSuccess);
}

// Object-style groups whose members are shared form a graph of many paths: the reader and the
// name lookup must visit each style once (40 levels of two paths each used to take 2^40 steps),
// and still refuse cycles and nesting past the limit.
TEST_F(DocumentFileTest, StyleGroupsSharingMembersAreCheckedOnce) {
    auto b = richDocument();
    const json base = json::parse(documentFileText(*b.db()));
    // Styles S0..S(levels-1) from UID first on; Si is a group holding S(i+1) twice.
    const auto chain = [&base](int32_t levels, bool closeCycle) {
        json j = base;
        const UID first = j["nextUID"].get<UID>();
        for (auto& o : j["objects"]) {
            if (o["class"] == kClass::kWorkspace) {
                for (int32_t i = 0; i < levels; ++i) {
                    // The workspace lists each style directly as well, so each can be a starting
                    // point and not only S0.
                    o["objectStyles"].push_back(first + static_cast<UID>(i));
                }
            }
        }
        for (int32_t i = 0; i < levels; ++i) {
            const UID uid = first + static_cast<UID>(i);
            json style = {{"uid", uid},
                          {"class", kClass::kObjectStyle},
                          {"name", "S" + std::to_string(i)},
                          {"basedOn", 0},
                          {"attributes", json::object()}};
            // The last style has no successor and stays a plain style, unless the cycle is to be
            // closed, in which case it holds the first. With three levels, S0 holds S1 twice, S1
            // holds S2 twice, and S2 holds nothing or S0.
            const UID next = i + 1 < levels ? uid + 1 : (closeCycle ? first : kInvalidUID);
            if (next != kInvalidUID) {
                style["group"] = true;
                // Naming the same member twice doubles the number of paths at each level, while
                // the number of styles grows by one.
                style["members"] = json::array({next, next});
            }
            j["objects"].push_back(style);
        }
        // Moved past the new styles; otherwise their UIDs would lie outside the allowed range and
        // the file would be refused for that reason.
        j["nextUID"] = first + static_cast<UID>(levels);
        return j.dump();
    };
    DocumentFileLimits limits;
    // Lies between the 40 levels that must be read and the 52 that must be refused.
    limits.maxHierarchyDepth = 50;
    std::unique_ptr<IDataBase> read;
    ASSERT_EQ(parseDocumentFileText(chain(40, false), limits, read), kSuccess);
    const IWorkspace* ws = read->document()->workspace();
    EXPECT_NE(ws->FindStyleByName(StyleKind::kObject, u"S39"), kInvalidUID);
    // A missing name is the hardest lookup: no match ends it early, so it has to go through all
    // the groups.
    EXPECT_EQ(ws->FindStyleByName(StyleKind::kObject, u"no such style"), kInvalidUID);

    // The cycle has 40 styles, as many as the chain accepted above, so the closing link alone gets
    // it refused.
    const struct {
        const char* label;
        std::string text;
    } refused[] = {
        {"a cycle of groups", chain(40, true)},
        {"groups nested past the limit", chain(52, false)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(parseDocumentFileText(c.text, limits, read), kBadFileFormat);
        EXPECT_EQ(read, nullptr);
    }
}

} // namespace

namespace {

TEST_F(DocumentFileTest, EmbeddedBytesAndObjectStyleFrameAttributesRoundTrip) {
    const auto path = qvtest::makeTempDir("embed") / "doc.qvd";
    auto b = richDocument();
    IDataBase* db = b.db();
    const UID linkUID = db->document()->links().at(0);
    std::string bytes;
    // 769 bytes leave a remainder of 1 when divided by 3, so the base64 text ends in padding. Zero
    // bytes are among them and must not cut the string short.
    for (int i = 0; i < 256 * 3 + 1; ++i) {
        bytes += static_cast<char>(i % 256); // every byte value, and a length 3 does not divide
    }
    db->instantiate<ILink>(linkUID)->SetEmbeddedBytes(bytes);
    IWorkspace* ws = db->document()->workspace();
    // Found through the group "Frames", as the workspace does not list this style itself.
    const UID framed = ws->FindStyleByName(StyleKind::kObject, u"Framed");
    StyleAttributes& a = db->instantiate<IStyle>(framed)->attributes();
    a.frameFill = ws->GetStockSwatch(2);
    a.frameStrokeWeight = 2.5;
    const StyleAttributes written = a; // the database goes with the close
    saveAs(b, path);
    ASSERT_EQ(GetApplication().documentCommands().Close(b.doc()), kSuccess);

    UIDRef opened;
    ASSERT_EQ(GetApplication().documentCommands().Open(opened, IDFile(path.string())), kSuccess);
    const auto* link = opened.GetDataBase()->instantiate<ILink>(linkUID);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->GetEmbeddedBytes(), nullptr);
    EXPECT_EQ(*link->GetEmbeddedBytes(), bytes);
    // The link counts as available because of its embedded bytes; the path given in richDocument()
    // need not lead to a file.
    EXPECT_EQ(link->GetResourceState(), ILink::kAvailable);
    const StyleAttributes& read = opened.GetDataBase()->instantiate<IStyle>(framed)->attributes();
    EXPECT_EQ(read.frameFill, written.frameFill);
    // frameStroke was not set before the save. It has to come back unset, not as a default value,
    // so that unset and set attributes stay distinct.
    EXPECT_EQ(read.frameStroke, std::nullopt);
    EXPECT_EQ(read.frameStrokeWeight, 2.5);
}

TEST_F(DocumentFileTest, LanguagesNamedAsTextsBecomeObjects) {
    auto b = richDocument();
    json j = json::parse(documentFileText(*b.db()));
    // The older form: the workspace names its languages, and there are no language objects.
    std::set<UID> languageObjects;
    for (const json& o : j["objects"]) {
        if (o["class"] == kClass::kLanguage || o["class"] == kClass::kLanguageList) {
            languageObjects.insert(o["uid"].get<UID>());
        }
    }
    // Checks the starting point: if the builder made no such objects, taking them out below would
    // prove nothing.
    ASSERT_EQ(languageObjects.size(), 2u);
    json& objects = j["objects"];
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const json& o) {
                                     return languageObjects.count(o["uid"].get<UID>()) != 0;
                                 }),
                  objects.end());
    for (json& o : objects) {
        if (o["class"] == kClass::kWorkspace) {
            o.erase("languageList");
            // Both parts of the older form are needed: the reference to the list goes, since its
            // object is gone, and the names take its place.
            o["languages"] = {"Neutral", "Deutsch"};
        }
    }
    std::unique_ptr<IDataBase> read;
    ASSERT_EQ(parseDocumentFileText(j.dump(), {}, read), kSuccess);
    const auto* list =
        read->instantiate<ILanguageList>(read->document()->workspace()->GetLanguageListUID());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->languages().size(), 2u);
    EXPECT_NE(list->FindLanguage(u"Deutsch"), kInvalidUID);
    // The order of the names is kept, so the first object is "Neutral".
    EXPECT_EQ(read->instantiate<ILanguage>(list->languages()[0])->GetName().text(), u"Neutral");
    // Written again, they stay objects and read back the same.
    std::unique_ptr<IDataBase> again;
    ASSERT_EQ(parseDocumentFileText(documentFileText(*read), {}, again), kSuccess);
    EXPECT_EQ(dump(again.get()), dump(read.get()));

    // In the new form the list must name language objects, each once.
    for (json& o : objects) {
        if (o["class"] == kClass::kWorkspace) {
            o.erase("languages");
            // The UID exists but belongs to a swatch, so it is the class of the object that must
            // be refused. The names were removed first, which leaves this reference as the one
            // source of languages.
            o["languageList"] = o["swatches"][0];
        }
    }
    EXPECT_EQ(parseDocumentFileText(j.dump(), {}, read), kBadFileFormat);
}

TEST_F(DocumentFileTest, CreateParaStyleAndAddLanguageCommands) {
    ht::DocBuilder b(false);
    b.pages(1);
    IWorkspace* ws = b.db()->document()->workspace();
    const UID base = ws->GetDefaultParaStyle();
    auto cmd = createCommand(kCmd::kCreateParaStyle);
    ASSERT_NE(cmd, nullptr);
    // The command takes the workspace as its item and, once it has run, its item list holds the
    // new style. For that reason the list is set again before each further run.
    cmd->SetItemList(UIDList(ws->GetRef()));
    cmd->styleData()->Set(PMString(u"Quote"), base, 1, 0);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    const UID quote = cmd->GetItemList()[0];
    EXPECT_EQ(ws->FindStyleByName(StyleKind::kParagraph, u"Quote"), quote);
    EXPECT_EQ(b.db()->instantiate<IStyle>(quote)->GetBasedOn(), base);
    // The same name again, or a base that is no paragraph style: refused, nothing made.
    cmd->SetItemList(UIDList(ws->GetRef()));
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd.get()), kNotAllowed);
    cmd->SetItemList(UIDList(ws->GetRef()));
    // The name is free this time and the base is a swatch, so the base alone causes the refusal,
    // with a code of its own.
    cmd->styleData()->Set(PMString(u"Other"), ws->GetStockSwatch(2), 1, 0);
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd.get()), kInvalidItem);
    // A refused command must leave no half-made style behind.
    EXPECT_EQ(ws->FindStyleByName(StyleKind::kParagraph, u"Other"), kInvalidUID);

    const UIDRef appList = GetApplication().appLanguageList();
    const auto* app = appList.GetDataBase()->instantiate<ILanguageList>(appList.GetUID());
    auto add = createCommand(kCmd::kAddLanguage);
    const UIDRef docList(b.db(), ws->GetLanguageListUID());
    // The second round asks for a language the document already has. It succeeds without adding
    // another, so the list ends with two languages and not three.
    for (int i = 0; i < 2; ++i) {
        add->SetItemList(UIDList(docList));
        // The source language lives in the application's database, so it is passed as a UIDRef; a
        // bare UID would not say which database it belongs to.
        add->languageData()->Set(UIDRef(appList.GetDataBase(), app->FindLanguage(u"Deutsch")));
        EXPECT_EQ(CmdUtils::ProcessCommand(add.get()), kSuccess);
    }
    const auto* list = b.db()->instantiate<ILanguageList>(docList.GetUID());
    EXPECT_EQ(list->languages().size(), 2u);
    // After the repeat, the item list names the language already in the document, so a caller gets
    // a usable UID either way.
    EXPECT_EQ(add->GetItemList()[0], list->FindLanguage(u"Deutsch"));
}

} // namespace
