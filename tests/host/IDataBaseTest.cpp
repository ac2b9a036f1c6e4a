/*
 * Exercises a document database from creation to close: what a new document holds, how labels are
 * stored, which answers a closed database gives, how UIDs are handed out and what a snapshot
 * shares with its source. Most tests build a document with DocBuilder, reach objects through
 * instantiate() with a UID, then change the database and ask again. The fixture resets the host
 * around each test, so exact counts of label writes, history steps and open documents can be
 * compared.
 */
#include "host/IDataBase.h"

#include "HostFixture.h"
#include "host/Application.h"
#include "host/IDocument.h"
#include "host/ISplineItem.h"
#include "host/documentDump.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"

namespace {

using namespace host;
namespace ht = host::testing;

class IDataBaseTest : public HostTest {};

TEST_F(IDataBaseTest, NewDocumentHasOneSpreadOnePageTwoLayers) {
    UIDRef doc;
    ASSERT_EQ(GetApplication().documentCommands().New(doc), kSuccess);
    const IDocument* d = doc.GetDataBase()->document();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->spreads().size(), 1u);
    EXPECT_EQ(d->pages().size(), 1u);
    ASSERT_EQ(d->layers().size(), 2u);
    EXPECT_EQ(d->GetName().utf8(), "Untitled-1");
    EXPECT_TRUE(d->GetRef().ExistsInDB());
    EXPECT_FALSE(doc.GetDataBase()->IsModified());
    EXPECT_TRUE(doc.GetDataBase()->GetSysFile().empty());
    EXPECT_TRUE(doc.GetDataBase()->GetOriginalSysFile().empty());
}

// The value ends in a character that takes two UTF-16 units, so a label cut or converted by unit
// would not compare equal. An absent key reads as empty text.
TEST_F(IDataBaseTest, LabelRoundTripsAndMakesNoHistoryStep) {
    ht::DocBuilder b;
    b.textFrame({36, 36, 300, 200});
    Object* frame = b.db()->instantiate(b.last().GetUID());
    const std::u16string value = u"<Quorvane><frameNum>1</frameNum></Quorvane>\U0001F600";
    frame->SetLabel("Quorvane", value);
    EXPECT_EQ(frame->GetLabel("Quorvane"), value);
    EXPECT_EQ(frame->GetLabel("missing"), u"");
    EXPECT_TRUE(GetApplication().history().steps().empty());
    ASSERT_EQ(ht::labelWrites().size(), 1u);
    EXPECT_EQ(ht::labelWrites()[0].uid, frame->GetUID());
    EXPECT_EQ(ht::labelWrites()[0].key, "Quorvane");
    EXPECT_EQ(ht::labelWrites()[0].text, value);
}

// The IDataBase pointer is still queried after Close(), so closing must leave the object itself
// alive and only make its lookups fail. The handle is taken beforehand and must no longer resolve
// afterwards.
TEST_F(IDataBaseTest, ClosedDatabaseAnswersInvalidAndStaleUIDsAreNull) {
    ht::DocBuilder b;
    b.graphicFrame({0, 0, 10, 10});
    IDataBase* db = b.db();
    const UID frame = b.last().GetUID();
    const uintptr_t handle = db->handle();
    ASSERT_EQ(databaseFromHandle(handle), db);
    ASSERT_EQ(GetApplication().documentCommands().Close(b.doc()), kSuccess);
    EXPECT_FALSE(db->IsValid());
    EXPECT_EQ(db->instantiate(frame), nullptr);
    EXPECT_EQ(db->instantiate(db->GetRootUID()), nullptr);
    EXPECT_EQ(db->GetClass(frame), 0u);
    EXPECT_FALSE(UIDRef(db, frame).ExistsInDB());
    EXPECT_EQ(databaseFromHandle(handle), nullptr);
    EXPECT_EQ(databaseFromHandle(0x1234), nullptr);
    EXPECT_TRUE(GetApplication().documents().empty());
}

TEST_F(IDataBaseTest, UIDsAreNeverReused) {
    ht::DocBuilder b;
    b.graphicFrame({0, 0, 10, 10});
    const UID first = b.last().GetUID();
    // Read before the removal: if first is 20 and this gives 21, the new frame must get 21 and not
    // the freed 20.
    const UID next = b.db()->GetNextUID();
    b.db()->remove(first);
    b.graphicFrame({0, 0, 10, 10});
    EXPECT_EQ(b.last().GetUID(), next);
    EXPECT_GT(b.last().GetUID(), first);
}

TEST_F(IDataBaseTest, SnapshotIsADeepCopyThatLaterChangesDoNotTouch) {
    ht::DocBuilder b;
    b.graphicFrame({0, 0, 10, 10}).label("k", u"v");
    IDataBase* snap = b.db()->Snapshot();
    const std::string before = host::dump(snap);
    EXPECT_EQ(before, host::dump(b.db()));
    // One edit changes geometry and the other a label, so a snapshot that shared either with its
    // source would give a different dump.
    b.db()->instantiate<ISplineItem>(b.last().GetUID())->SetPathBounds({5, 5, 6, 6});
    b.db()->instantiate(b.last().GetUID())->SetLabel("k", u"changed");
    EXPECT_EQ(host::dump(snap), before);
    EXPECT_EQ(snap->instantiate(b.last().GetUID())->GetDataBase(), snap);
    EXPECT_EQ(databaseFromHandle(snap->handle()), snap);
    snap->close();
}

} // namespace
