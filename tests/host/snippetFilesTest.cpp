/*
 * Exercises snippets as a round trip: page items are exported to a stream, the text is read back
 * as JSON, and the file is imported into another document. The fixture builds the source document
 * and wraps both directions, so a test can alter the JSON in between and see what the import makes
 * of it. Refused imports are compared by a dump of the target taken beforehand. The streams are
 * also tested alone for read limits and for replacing a file only on a successful Close.
 */
#include "host/snippetFiles.h"

#include "HostFixture.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ILanguage.h"
#include "host/ILanguageList.h"
#include "host/ILink.h"
#include "host/IPMStream.h"
#include "host/ISnippetImportTarget.h"
#include "host/ISpread.h"
#include "host/IStyle.h"
#include "host/ITextModel.h"
#include "host/IWorkspace.h"
#include "host/documentDump.h"
#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/faults.h"
#include "support/TestEnvironment.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace {

using namespace host;
namespace ht = host::testing;
namespace fs = std::filesystem;
using json = nlohmann::json;

class SnippetFilesTest : public HostTest {
protected:
    // Two threaded text frames with an inline frame, and a placed image with its link.
    ht::DocBuilder source() {
        // The content covers the links between objects that an export must carry along: a thread
        // over two frames, an inline frame inside the story at index 3, a label, and an image with
        // its link.
        ht::DocBuilder b(false);
        b.pages(1).layer("Art");
        b.textFrame({0, 0, 100, 50}, u"One two three").label("k", u"v");
        b.textFrame({0, 60, 100, 100}).thread();
        b.inlineFrame(3, 10, 10);
        b.graphicFrame({120, 0, 200, 80})
            .image((fs::path(QV_SOURCE_DIR) / "examples/letter/logo.png").string());
        return b;
    }
    // Keeps only items whose parent is the "Art" spread layer, which leaves three: two text frames
    // and the graphic frame. The inline frame hangs in the text, not on the layer, so it is not
    // listed as an item and travels with its story.
    std::string exported(const ht::DocBuilder& b, const fs::path& path) {
        UIDList items(b.db());
        for (UID uid : b.items().uids()) {
            if (b.db()->instantiate(uid)->hierarchy()->GetParentUID() ==
                b.spreadLayer(0, "Art").GetUID()) {
                items.Append(uid);
            }
        }
        auto stream = IPMStream::createWrite(IDFile(path.string()), 10, "IdMs", "InDn");
        EXPECT_NE(stream, nullptr);
        EXPECT_EQ(exportPageItemsToStream(stream.get(), items), kSuccess);
        // The file exists only after Close, so it must not be read earlier.
        EXPECT_EQ(stream->Close(), kSuccess);
        return qvtest::readFile(path);
    }
    // Separates the ways to fail: kFileNotFound when the file cannot be opened, kInvalidItem when
    // the reference is no import target, otherwise the import's own result. On success the new
    // top-level items are reported through made, if given.
    ErrorCode importInto(const UIDRef& target, const fs::path& path, UIDList* made = nullptr,
                         const DocumentFileLimits& limits = {}) {
        auto stream = IPMStream::createRead(IDFile(path.string()), 1, "????", "????");
        if (stream == nullptr) {
            return kFileNotFound;
        }
        auto into = ISnippetImportTarget::query(target);
        return into == nullptr ? kInvalidItem
                               : importStreamIntoTarget(stream.get(), *into, 0, 2, 0, made, limits);
    }
    fs::path dir = qvtest::makeTempDir("snippet");
};

TEST_F(SnippetFilesTest, ExportThenImportCopiesTheItemsUnderNewUIDs) {
    auto b = source();
    const std::string text = exported(b, dir / "s.idms");
    const json j = json::parse(text);
    EXPECT_EQ(j["format"], "qvhost-snippet");
    EXPECT_EQ(j["version"], 1);
    EXPECT_EQ(j["items"].size(), 3u);

    ht::DocBuilder target(false);
    target.pages(1).textFrame({0, 0, 10, 10}, u"already there");
    UIDList made;
    ASSERT_EQ(importInto(target.doc(), dir / "s.idms", &made), kSuccess);
    ASSERT_EQ(made.size(), 3u);
    // The items came from a layer called "Art", yet importing into the document puts them on its
    // "Layer 1".
    const UIDRef layer = target.spreadLayer(0, "Layer 1");
    const auto& kids = target.db()->instantiate(layer.GetUID())->hierarchy()->children();
    ASSERT_EQ(kids.size(), 4u);
    // The one existing frame stays at the bottom, and the three imported items follow it in the
    // order reported: 1 + 3 = 4 children.
    EXPECT_EQ(std::vector<UID>(kids.begin() + 1, kids.end()), made.uids());
    EXPECT_EQ(target.db()->instantiate(made[0])->GetLabel("k"), u"v");
    EXPECT_TRUE(target.db()->IsModified());
    // The link's path is still the image's.
    const auto& links = target.db()->document()->links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(fs::path(target.db()->instantiate<ILink>(links[0])->GetResourcePath()),
              fs::path(QV_SOURCE_DIR) / "examples/letter/logo.png");
}

TEST_F(SnippetFilesTest, TargetsAreSpreadLayersOfItemsAndDocuments) {
    auto b = source();
    EXPECT_NE(ISnippetImportTarget::query(b.doc()), nullptr);
    EXPECT_NE(ISnippetImportTarget::query(b.spreadLayer(0, "Art")), nullptr);
    EXPECT_EQ(ISnippetImportTarget::query(b.items().GetRef(0)), nullptr);
    // Layer 0 is the one that holds the pages. It is a spread layer too, but page items must not
    // be put there.
    const UIDRef pages(b.db(), b.db()
                                   ->instantiate<ISpread>(b.spread(0).GetUID())
                                   ->GetLayerUID(b.db()->document()->layers()[0]));
    EXPECT_EQ(ISnippetImportTarget::query(pages), nullptr);
    EXPECT_EQ(ISnippetImportTarget::query(UIDRef::gNull), nullptr);
}

// Three lists are refused: an empty one, one with a spread in it, and one naming the same item
// twice.
TEST_F(SnippetFilesTest, ExportRefusesWhatIsNoPageItem) {
    auto b = source();
    auto stream = IPMStream::createWrite(IDFile((dir / "x.idms").string()), 10, "IdMs", "InDn");
    EXPECT_EQ(exportPageItemsToStream(stream.get(), UIDList(b.db())), kInvalidItem);
    EXPECT_EQ(exportPageItemsToStream(stream.get(), UIDList(b.spread(0))), kInvalidItem);
    EXPECT_EQ(exportPageItemsToStream(stream.get(), UIDList(b.db(), {b.items()[0], b.items()[0]})),
              kInvalidItem);
    stream.reset(); // never closed: no file
    EXPECT_FALSE(fs::exists(dir / "x.idms"));
    // An abandoned stream must not leave a temporary file behind either.
    EXPECT_TRUE(fs::is_empty(dir));
}

// Each damaged variant of a good snippet is refused whole and changes nothing in the target.
TEST_F(SnippetFilesTest, DamagedSnippetsAreRefusedAndAddNothing) {
    auto b = source();
    const std::string good = exported(b, dir / "good.idms");
    const json base = json::parse(good);
    // Returns a reference into the JSON so that callers can edit the object in place. It throws
    // when the class is absent, since a case that silently changed nothing would be testing the
    // good snippet.
    const auto objectOf = [](json& j, ClassID classID) -> json& {
        for (json& o : j["objects"]) {
            if (o["class"] == classID) {
                return o;
            }
        }
        throw std::runtime_error("no such object");
    };
    // Each variant starts from its own copy of the good snippet, so damage does not add up from
    // case to case.
    const auto edit = [&](const std::function<void(json&)>& change) {
        json j = base;
        change(j);
        return j.dump();
    };
    // The UID used for the dangling story is next - 1. It lies below the file's own counter, so a
    // mere range check against nextUID would let it through.
    const UID next = base["nextUID"].get<UID>();
    std::string deep = "{\"format\":\"qvhost-snippet\",\"version\":1,\"x\":";
    // The brackets balance, so this is well-formed JSON with a correct format and version. What
    // sets it apart is 1000 levels of nesting.
    deep += std::string(1000, '[') + std::string(1000, ']') + "}";
    const std::string document = documentFileText(*b.db());

    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"wrong kind", edit([](json& j) { j["format"] = "qvhost-clip"; })},
        {"a document", document},
        {"a document called a snippet", edit([&](json& j) {
             j = json::parse(document);
             j["format"] = "qvhost-snippet";
             j["items"] = json::array();
         })},
        {"other version", edit([](json& j) { j["version"] = 2; })},
        {"no items list", edit([](json& j) { j.erase("items"); })},
        {"no items", edit([](json& j) { j["items"] = json::array(); })},
        {"an item not on the layer", edit([&](json& j) { j["items"].erase(j["items"].begin()); })},
        {"an item listed twice", edit([&](json& j) { j["items"].push_back(j["items"][0]); })},
        {"a spread as item",
         edit([&](json& j) { j["items"].push_back(objectOf(j, kClass::kSpread)["uid"]); })},
        {"UID cycle", edit([&](json& j) {
             // The group-free frame's text holder lists the frame itself as its child.
             json& holder = objectOf(j, kClass::kMultiColumnItem);
             holder["children"].push_back(objectOf(j, kClass::kSplineItem)["uid"]);
         })},
        {"dangling story",
         edit([&](json& j) { objectOf(j, kClass::kMultiColumnItem)["story"] = next - 1; })},
        {"duplicate UID",
         edit([&](json& j) { j["objects"].push_back(objectOf(j, kClass::kSplineItem)); })},
        {"huge count", edit([&](json& j) {
             // Starts from 3 items and adds 300, giving 303 entries against the limit of 200 set
             // below.
             json& items = j["items"];
             for (int i = 0; i < 300; ++i) {
                 items.push_back(items[0]);
             }
         })},
        {"depth 1000", deep},
        {"link up out of the folder",
         edit([&](json& j) { objectOf(j, kClass::kLink)["path"] = "../photo.png"; })},
        {"link path empty", edit([&](json& j) { objectOf(j, kClass::kLink)["path"] = ""; })},
    };
    ht::DocBuilder target(false);
    target.pages(1).textFrame({0, 0, 10, 10}, u"keep");
    // All cases import into the same target, and each is compared with this one dump. Anything a
    // refused import left behind shows up under the label of the case that caused it.
    const std::string before = dump(target.db());
    DocumentFileLimits limits;
    limits.maxListLength = 200; // "huge count" goes past it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        qvtest::writeFile(dir / "bad.idms", c.text);
        // The same error is expected for broken syntax, a wrong header, inconsistent objects,
        // exceeded limits and bad link paths.
        EXPECT_EQ(importInto(target.doc(), dir / "bad.idms", nullptr, limits), kBadFileFormat);
        EXPECT_EQ(dump(target.db()), before);
    }
}

// A relative link path is resolved against the folder of the file being read, here dir plus
// "images/logo.png". No such image is ever written, so the import also has to succeed without
// finding it.
TEST_F(SnippetFilesTest, RelativeLinksAreFoundBesideTheSnippet) {
    auto b = source();
    json j = json::parse(exported(b, dir / "s.idms"));
    for (json& o : j["objects"]) {
        if (o["class"] == kClass::kLink) {
            o["path"] = "images/logo.png";
        }
    }
    qvtest::writeFile(dir / "rel.idms", j.dump());
    ht::DocBuilder target(false);
    target.pages(1);
    ASSERT_EQ(importInto(target.doc(), dir / "rel.idms"), kSuccess);
    const auto& links = target.db()->document()->links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(target.db()->instantiate<ILink>(links[0])->GetResourcePath(),
              (dir / "images/logo.png").string());
}

TEST_F(SnippetFilesTest, ReadStreamsTakeALimit) {
    qvtest::writeFile(dir / "ten", "0123456789");
    std::string out;
    auto stream = IPMStream::createRead(IDFile((dir / "ten").string()), 1, "????", "????");
    ASSERT_NE(stream, nullptr);
    // The limit is inclusive: ten bytes fail with a limit of 9, and the output stays empty instead
    // of holding a part, while a limit of 10 reads them all.
    EXPECT_EQ(stream->ReadAll(9, out), kBadFileFormat);
    EXPECT_EQ(out, "");
    stream = IPMStream::createRead(IDFile((dir / "ten").string()), 1, "????", "????");
    EXPECT_EQ(stream->ReadAll(10, out), kSuccess);
    EXPECT_EQ(out, "0123456789");
    // Both a missing file and a folder are turned down when the stream is created, not at the
    // first read.
    EXPECT_EQ(IPMStream::createRead(IDFile((dir / "none").string()), 1, "????", "????"), nullptr);
    EXPECT_EQ(IPMStream::createRead(IDFile(dir.string()), 1, "????", "????"), nullptr);
}

TEST_F(SnippetFilesTest, WriteStreamsReplaceTheFileOnlyOnClose) {
    const IDFile file((dir / "out").string());
    qvtest::writeFile(file.path(), "old");
    auto stream = IPMStream::createWrite(file, 10, "IdMs", "InDn");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetFileType(), "IdMs");
    EXPECT_EQ(stream->GetCreator(), "InDn");
    EXPECT_TRUE(stream->Write("new"));
    // Written data must not reach the target before Close, so the old content is still there.
    EXPECT_EQ(qvtest::readFile(file.path()), "old");
    ht::faults().failFileWrite = true;
    // A failing Close reports the error and leaves the old file whole.
    EXPECT_EQ(stream->Close(), kFileWriteErr);
    EXPECT_EQ(qvtest::readFile(file.path()), "old");
    // The fault stays in force until it is cleared, and the second attempt needs a fresh stream.
    ht::faults().failFileWrite = false;
    stream = IPMStream::createWrite(file, 10, "IdMs", "InDn");
    EXPECT_TRUE(stream->Write("new"));
    EXPECT_EQ(stream->Close(), kSuccess);
    EXPECT_EQ(qvtest::readFile(file.path()), "new");
    // Nothing but the file is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(SnippetFilesTest, PreparationCommandChangesNothing) {
    auto b = source();
    const std::string before = dump(b.db());
    // The command succeeds without touching the model, so it must not leave an undo step for the
    // user either. The number of steps is compared as well as the dump.
    const size_t steps = GetApplication().history().steps().size();
    auto cmd = createCommand(kCmd::kPrepareSnippet);
    ASSERT_NE(cmd, nullptr);
    cmd->snippetPrepData()->Set(b.doc(), 1);
    EXPECT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    EXPECT_EQ(dump(b.db()), before);
    EXPECT_EQ(GetApplication().history().steps().size(), steps);
}

} // namespace
