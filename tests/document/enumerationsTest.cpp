/*
 * Checks the qv::Enum walks over page items, stories, styles, fonts, libraries and links: which
 * items the callback gets, in what order, and what the walk returns. The callback gets an untyped
 * context pointer, through which the tests collect what was visited; returning false from it asks
 * for a stop. The WalkTest cases share a document of twelve frames built in SetUp and compare
 * visits with the UIDs noted there. The later tests set up their own state and start and finish
 * with resetHost, since documents, libraries and injected faults belong to one shared host.
 */
#include "document/enumerations.h"
#include "document/MyCommandSequence.h"
#include "document/MyDoc.h"
#include "document/documents.h"
#include "document/pagesAndSpreads.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IFont.h"
#include "host/IHierarchy.h"
#include "host/ILibrary.h"
#include "host/IPage.h"
#include "host/ISpread.h"
#include "host/ITextModel.h"
#include "host/IUsedFontList.h"
#include "host/InterfacePtr.h"
#include "host/ServiceRegistry.h"
#include "host/UndoHistory.h"
#include "host/documentFile.h"
#include "host/pageItemUtils.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::UID;
using host::UIDRef;
namespace ht = host::testing;

// Passed to the walks as the callback context. The UIDs stand in call order, so their count is
// also the number of calls. deleteNext reads stopAfter as a UID instead of a call number.
struct Visits {
    std::vector<UID> uids;
    int stopAfter = -1; // stop on this call (1-based); -1 never
};

// The item is stored before the stop test, so the item that ends the walk is counted too: with
// stopAfter 1 the first call makes the size 1 and returns false. With -1 no size can match.
bool record(const UIDRef& item, void* context) {
    auto* v = static_cast<Visits*>(context);
    v->uids.push_back(item.GetUID());
    return static_cast<int>(v->uids.size()) != v->stopAfter;
}

// Two spreads, layers A (index 1) and B (index 2), three frames per layer and spread, made
// bottom to top: a1 < a2 < a3.
class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ht::resetHost();
        // The document has to be the front one, because Results walks it through an empty
        // reference.
        b.emplace(true);
        b->pages(2);
        auto* doc = b->db()->document();
        // Index 0 is the pages layer, so index 1 is the first ordinary layer; renamed, it serves
        // as A, and B follows at index 2, where the tests look for it.
        b->db()->instantiate<host::IDocumentLayer>(doc->layers()[1])->SetName(host::PMString(u"A"));
        for (int s = 0; s < 2; ++s) {
            b->onSpread(s);
            for (const char* layer : {"A", "B"}) {
                b->layer(layer);
                std::vector<UID>& frames = layer[0] == 'A' ? a[s] : bb[s];
                for (int i = 0; i < 3; ++i) {
                    b->textFrame({10.0 * i, 10, 10.0 * i + 5, 20});
                    frames.push_back(b->last().GetUID());
                }
            }
        }
    }
    void TearDown() override {
        b.reset();
        ht::resetHost();
    }
    // Topmost first.
    std::vector<UID> expected(int s) const {
        // Layers come in index order, A before B, and within a layer the frames come in reverse
        // order of making: a3, a2, a1, b3, b2, b1.
        return {a[s][2], a[s][1], a[s][0], bb[s][2], bb[s][1], bb[s][0]};
    }
    host::ISpread* spread(int s) const {
        // s counts from 0 here, while the spread number passed to EnumBoxes counts from 1.
        return b->db()->instantiate<host::ISpread>(b->spread(s).GetUID());
    }

    // Optional so that SetUp can build it after the host reset and TearDown can destroy it before
    // the next one.
    std::optional<ht::DocBuilder> b;
    std::vector<UID> a[2];
    std::vector<UID> bb[2];
};

TEST_F(WalkTest, OrdersOfThePageItemWalks) {
    std::vector<UID> all = expected(0);
    const auto second = expected(1);
    all.insert(all.end(), second.begin(), second.end());

    Visits boxes;
    EXPECT_TRUE(qv::EnumBoxes(b->doc(), record, &boxes));
    EXPECT_EQ(boxes.uids, all);

    Visits one;
    EXPECT_TRUE(qv::EnumBoxes(b->doc(), 2, record, &one));
    EXPECT_EQ(one.uids, second);

    // Layer B does not print.
    auto* doc = b->db()->document();
    b->db()->instantiate<host::IDocumentLayer>(doc->layers()[2])->SetPrintable(false);
    Visits printable;
    EXPECT_TRUE(qv::EnumSpreadPrintable(spread(0), record, &printable));
    EXPECT_EQ(printable.uids, (std::vector<UID>{a[0][2], a[0][1], a[0][0]}));

    const qv::MyDoc myDoc(b->doc());
    Visits named;
    // This walk differs from the others: it goes bottom to top, passes each frame's first child
    // instead of the frame, and covers the first spread alone. Layer A holds six frames over both
    // spreads, yet three calls are expected.
    EXPECT_TRUE(myDoc.enumDocLayer(std::string("A"), record, &named));
    ASSERT_EQ(named.uids.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto* frame = b->db()->instantiate(a[0][i]);
        EXPECT_EQ(named.uids[i], frame->hierarchy()->GetChildUID(0));
    }
}

TEST_F(WalkTest, AGroupIsOneItemAndEnumSpread2OpensIt) {
    b->onSpread(0).layer("A");
    b->graphicFrame({0, 50, 5, 55});
    const UID m1 = b->last().GetUID();
    b->graphicFrame({10, 50, 15, 55});
    const UID m2 = b->last().GetUID();
    // Takes the two frames just made, m1 and m2. Being the newest item on layer A, the group comes
    // first in a topmost-first walk.
    b->group(2);
    const UID group = b->last().GetUID();

    Visits boxes;
    qv::EnumBoxes(b->doc(), 1, record, &boxes);
    EXPECT_EQ(boxes.uids.front(), group);

    Visits opened;
    EXPECT_TRUE(qv::EnumSpread2(spread(0), record, &opened));
    ASSERT_GE(opened.uids.size(), 2u);
    EXPECT_EQ(opened.uids[0], m2);
    EXPECT_EQ(opened.uids[1], m1);

    // The forms by hierarchy interface walk the layer as the forms by reference do.
    const UIDRef layerA = b->spreadLayer(0, "A");
    host::IHierarchy* node = b->db()->instantiate(layerA.GetUID())->hierarchy();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetRef(), layerA);
    Visits byNode, byRef, openedByNode, openedByRef;
    EXPECT_TRUE(qv::EnumHierarchy(node, record, &byNode));
    EXPECT_TRUE(qv::EnumHierarchy(b->db(), layerA.GetUID(), record, &byRef));
    EXPECT_EQ(byNode.uids, byRef.uids);
    EXPECT_EQ(byNode.uids.front(), group);
    EXPECT_TRUE(qv::EnumHierarchy2(node, record, &openedByNode));
    EXPECT_TRUE(qv::EnumHierarchy2(b->db(), layerA.GetUID(), record, &openedByRef));
    EXPECT_EQ(openedByNode.uids, openedByRef.uids);
    EXPECT_EQ(openedByNode.uids.front(), m2);
}

TEST_F(WalkTest, Results) {
    struct Row {
        const char* label;
        std::function<bool(Visits&)> walk;
        bool result;
        size_t calls;
    };
    const UIDRef doc = b->doc();
    // In these rows false means that the callback stopped the walk or that its starting object was
    // null or of the wrong kind. A spread number outside 1 to 2 counts as an empty walk, true with
    // no calls. The empty reference gives 2 spreads x 2 layers x 3 frames = 12 calls.
    const std::vector<Row> rows = {
        {"stop at once",
         [&](Visits& v) {
             v.stopAfter = 1;
             return qv::EnumBoxes(doc, record, &v);
         },
         false, 1},
        {"spread 0", [&](Visits& v) { return qv::EnumBoxes(doc, 0, record, &v); }, true, 0},
        {"spread 3 of 2", [&](Visits& v) { return qv::EnumBoxes(doc, 3, record, &v); }, true, 0},
        {"null hierarchy",
         [&](Visits& v) {
             // The cast picks the overload; a bare nullptr would fit both pointer types.
             return qv::EnumHierarchy(static_cast<host::Object*>(nullptr), record, &v);
         },
         false, 0},
        {"null hierarchy interface",
         [&](Visits& v) {
             return qv::EnumHierarchy(static_cast<host::IHierarchy*>(nullptr), record, &v);
         },
         false, 0},
        {"null hierarchy interface, groups opened",
         [&](Visits& v) {
             return qv::EnumHierarchy2(static_cast<host::IHierarchy*>(nullptr), record, &v);
         },
         false, 0},
        {"empty reference walks the front document",
         [&](Visits& v) { return qv::EnumBoxes(UIDRef::gNull, record, &v); }, true, 12},
        {"spread reference that is no spread",
         [&](Visits& v) { return qv::EnumSpread(doc, record, &v); }, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Visits v;
        EXPECT_EQ(row.walk(v), row.result);
        EXPECT_EQ(v.uids.size(), row.calls);
    }
}

TEST_F(WalkTest, AMissingSpreadLayerStopsAfterTheEarlierLayers) {
    auto* s = spread(0);
    auto* doc = b->db()->document();
    const UID layerB = s->GetLayerUID(doc->layers()[2], false);
    s->hierarchy()->removeChild(layerB);
    b->db()->remove(layerB);
    Visits v;
    // Layer A at index 1 is walked before the walk reaches B, so its three calls have happened by
    // the time the result turns out false.
    EXPECT_FALSE(qv::EnumSpread(s, record, &v));
    EXPECT_EQ(v.uids, (std::vector<UID>{a[0][2], a[0][1], a[0][0]}));
}

// Deletes another item from inside the walk, on the first call only. stopAfter carries the UID to
// delete, and no stop is ever asked for.
bool deleteNext(const UIDRef& item, void* context) {
    auto* v = static_cast<Visits*>(context);
    v->uids.push_back(item.GetUID());
    if (v->uids.size() == 1) {
        item.GetDataBase()->remove(static_cast<UID>(v->stopAfter));
    }
    return true;
}

// Closes the document that is being walked. It still returns true, so what ends the walk is the
// closing and not the callback's answer.
bool closeDocument(const UIDRef& item, void* context) {
    static_cast<Visits*>(context)->uids.push_back(item.GetUID());
    host::GetApplication().documentCommands().Close(
        UIDRef(item.GetDataBase(), item.GetDataBase()->GetRootUID()));
    return true;
}

TEST_F(WalkTest, CallbacksThatDeleteOrCloseEndCleanly) {
    Visits del;
    del.stopAfter = static_cast<int>(a[0][1]); // the item after a3
    EXPECT_TRUE(qv::EnumBoxes(b->doc(), deleteNext, &del));
    // Twelve frames less the deleted a2 leave eleven calls, so the walk must notice that an item
    // it was about to visit is gone.
    EXPECT_EQ(del.uids.size(), 11u);
    EXPECT_EQ(std::count(del.uids.begin(), del.uids.end(), a[0][1]), 0);

    Visits closed;
    EXPECT_TRUE(qv::EnumBoxes(b->doc(), closeDocument, &closed));
    EXPECT_EQ(closed.uids.size(), 1u);
    EXPECT_EQ(qv::getNumberOfDocs(), 0);
}

TEST(WalkResults, WithoutDocumentsAndLists) {
    ht::resetHost();
    Visits v;
    // With no document open the empty reference has no front document to stand for, which counts
    // as an empty walk.
    EXPECT_TRUE(qv::EnumBoxes(UIDRef::gNull, record, &v));
    EXPECT_TRUE(v.uids.empty());
    {
        ht::DocBuilder b(true); // only "Layer 1" besides the pages layer
        auto* doc = b.db()->document();
        doc->layers().resize(1);
        EXPECT_TRUE(qv::EnumBoxes(b.doc(), record, &v));
        EXPECT_TRUE(v.uids.empty());
        int stories = 0;
        EXPECT_TRUE(qv::EnumStories(
            UIDRef::gNull, [](host::ITextModel*, void* c) { return ++*static_cast<int*>(c), true; },
            &stories));
        EXPECT_EQ(stories, 0);
    }
    std::vector<std::string> names;
    EXPECT_TRUE(qv::EnumPrintStyles(
        [](const qv::Text& name, void* c) {
            static_cast<std::vector<std::string>*>(c)->push_back(name.value_or(""));
            return true;
        },
        &names));
    EXPECT_EQ(names, (std::vector<std::string>{"kPrSt_DefaultName"}));
    ht::faults().noExecutionContextSession = true;
    EXPECT_FALSE(qv::EnumPrintStyles([](const qv::Text&, void*) { return true; }, nullptr));
    ht::faults().noExecutionContextSession = false;
    ht::faults().noPresetList = true;
    EXPECT_FALSE(qv::EnumPDFStyles([](const qv::Text&, void*) { return true; }, nullptr));
    ht::faults().noPrintStyleList = true;
    EXPECT_FALSE(qv::EnumPrintStyles([](const qv::Text&, void*) { return true; }, nullptr));
    ht::resetHost();
}

TEST(WalkResults, AnchoredItemsComeWithTheirOwnIndexes) {
    ht::resetHost();
    ht::DocBuilder b(true);
    b.pages(1).textFrame({0, 0, 200, 200}, u"ab cd ef");
    b.inlineFrame(1, 10, 10);
    const UID first = b.last().GetUID();
    b.inlineFrame(5, 10, 10);
    const UID second = b.last().GetUID();
    struct Seen {
        std::vector<std::pair<UID, int32_t>> calls;
    } seen;
    EXPECT_TRUE(qv::EnumAnchoredBoxes(
        b.currentStory(),
        [](const UIDRef& box, const UIDRef&, int32_t index, void* c) {
            static_cast<Seen*>(c)->calls.emplace_back(box.GetUID(), index);
            return true;
        },
        &seen));
    auto* model = b.db()->instantiate<host::ITextModel>(b.currentStory().GetUID());
    ASSERT_EQ(seen.calls.size(), 2u);
    EXPECT_EQ(seen.calls[0].first, first);
    // Compared with the model's own record, not with the 1 and 5 given above, so the test does not
    // depend on how an insertion shifts the text.
    EXPECT_EQ(seen.calls[0].second, model->ownedItems()[0].index);
    EXPECT_EQ(seen.calls[1].first, second);
    EXPECT_EQ(seen.calls[1].second, model->ownedItems()[1].index);
    ht::resetHost();
}

} // namespace

namespace {

bool countFont(host::IDataBase*, host::IUsedFontList* list, UID uid, void* context) {
    auto* seen = static_cast<std::vector<std::string>*>(context);
    const host::IFont* f = list->GetFont(uid);
    // Gives for example "DejaVu Sans/Bold". The UID is looked up in the list passed along with it.
    seen->push_back(f->GetFamily() + "/" + f->GetStyle());
    return true;
}

bool libraryName(host::ILibrary*, const qv::Text& name, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(name.value_or("?"));
    return true;
}

TEST(WalkResults, UsedFontsAreSavedAndOlderFilesGetThemAtRead) {
    ht::resetHost();
    const auto dir = qvtest::makeTempDir("fonts");
    const std::string path = (dir / "fonts.qvdoc").string();
    {
        ht::DocBuilder b(false);
        host::StyleAttributes bold;
        bold.fontFamily = "DejaVu Sans";
        bold.fontStyle = "Bold";
        b.pages(1).paraStyle("Head", bold).charStyle("Strong", bold);
        std::vector<std::string> seen;
        EXPECT_TRUE(qv::EnumFonts(b.db()->document(), countFont, &seen));
        // Head and Strong ask for the same font, which is listed once; Book is there although
        // neither style names it.
        EXPECT_EQ(seen, (std::vector<std::string>{"DejaVu Sans/Book", "DejaVu Sans/Bold"}));
        ASSERT_EQ(host::writeDocumentFile(*b.db(), path), host::kSuccess);
    }
    // The same file without its list, as written before there was one.
    std::string text;
    {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto json = nlohmann::json::parse(text);
    for (auto& o : json["objects"]) {
        // Erasing a missing key does nothing, so the loop need not know which object holds the
        // list.
        o.erase("usedFonts");
    }
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is opened below.
    std::ofstream(path) << json.dump();
    const UIDRef opened = qv::openDoc2(path, false);
    ASSERT_NE(opened, UIDRef::gNull);
    std::vector<std::string> seen;
    EXPECT_TRUE(qv::EnumFonts(opened.GetDataBase()->document(), countFont, &seen));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(qv::EnumFonts(nullptr, countFont, &seen));
    ht::resetHost();
}

TEST(WalkResults, LibrariesAndLinks) {
    ht::resetHost();
    const auto dir = qvtest::makeTempDir("libs");
    const std::string lib = (dir / "Parts.qvlib").string();
    // An empty file is enough to be opened as a library.
    std::ofstream(lib) << "";
    const host::InterfacePtr<host::IPMUnknown> provider(
        host::GetApplication().serviceRegistry().QueryNthServiceProvider(host::kService::kLibrary,
                                                                         0));
    ASSERT_TRUE(provider);
    const host::InterfacePtr<host::ILibraryService> service(provider.get(),
                                                            host::kIID::kLibraryService);
    ASSERT_TRUE(service);
    host::ILibrary* opened = nullptr;
    ASSERT_EQ(service->OpenLibrary(lib, &opened), host::kSuccess);
    // The out pointer may be null. The failed open adds no library, as the single name below
    // shows.
    EXPECT_EQ(service->OpenLibrary((dir / "missing.qvlib").string(), nullptr), host::kFileNotFound);
    std::vector<std::string> names;
    EXPECT_TRUE(qv::EnumLibraries(libraryName, &names));
    EXPECT_EQ(names, (std::vector<std::string>{"Parts"}));
    EXPECT_EQ(service->CloseLibrary(opened), host::kSuccess);
    names.clear();
    EXPECT_TRUE(qv::EnumLibraries(libraryName, &names));
    EXPECT_TRUE(names.empty());

    ht::DocBuilder b(false);
    b.pages(1);
    Visits links;
    EXPECT_FALSE(qv::EnumLinks(static_cast<host::IDocument*>(nullptr), record, &links));
    // A null document or empty reference fails here, while EnumBoxes takes the empty reference as
    // the front document.
    EXPECT_FALSE(qv::EnumLinks(UIDRef::gNull, record, &links));
    EXPECT_TRUE(qv::EnumLinks(b.doc(), record, &links));
    ht::faults().noLinkManager = true;
    // Without a link manager there is simply nothing to walk: the result is true, with no calls.
    EXPECT_TRUE(qv::EnumLinks(b.db(), record, &links));
    EXPECT_TRUE(links.uids.empty());
    ht::resetHost();
}

} // namespace
