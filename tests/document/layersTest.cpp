/*
 * Finds, creates, replaces, removes, locks, duplicates and activates document layers, through free
 * functions and qv::MyDoc methods. The document has two text frames on layer A and none on layer
 * B, so item counts show what happens to a layer's content. A layer that cannot be found or made
 * comes back as kInvalidUID, and the log text gathered by the base fixture shows which failures
 * were reported.
 */
#include "document/layers.h"

#include "PageItemFixture.h"
#include "document/MyDoc.h"
#include "document/enumerations.h"
#include "foundation/hostConversions.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/UndoHistory.h"

namespace {

using host::UIDRef;
namespace ht = host::testing;

class LayersTest : public LoggedPageItemTest {
protected:
    void SetUp() override {
        LoggedPageItemTest::SetUp();
        b->pages(1);
        b->layer("A").textFrame({0, 0, 100, 100}, u"a1").textFrame({0, 200, 100, 300}, u"a2");
        b->layer("B");
    }
    host::IDocument* doc() const { return qv::MyDoc(b->doc()).doc(); }
    qv::MyDoc my() const { return qv::MyDoc(b->doc()); }
    host::IDocumentLayer* layer(host::UID uid) const {
        return doc()->GetDataBase()->instantiate<host::IDocumentLayer>(uid);
    }
    // Page items are looked up on the spread layer; the document layer of the same name carries
    // the flags.
    size_t itemsOn(const std::string& name) const {
        return qv::getPageItems(my().getSpreadLayer(name))->size();
    }
};

TEST_F(LayersTest, ByNameFindsOrCreatesOnce) {
    const host::UID a = qv::docLayerByName(doc(), "A", false);
    ASSERT_NE(a, host::kInvalidUID);
    const auto before = qv::layerNames(b->doc());
    // Asking to create a name that exists gives the same UID and adds no second layer.
    EXPECT_EQ(qv::docLayerByName(doc(), "A", true), a);
    EXPECT_EQ(qv::layerNames(b->doc()), before);
    EXPECT_EQ(qv::docLayerByName(doc(), "C", false), host::kInvalidUID);
    const host::UID c = my().docLayerByName("C", true);
    ASSERT_NE(c, host::kInvalidUID);
    EXPECT_EQ(qv::stringWithPMString(layer(c)->GetName()), "C");
    EXPECT_TRUE(layer(c)->IsVisible());
    EXPECT_TRUE(layer(c)->IsPrintable());
    EXPECT_FALSE(layer(c)->IsLocked());
    EXPECT_EQ(my().getLayer("C"), UIDRef(doc()->GetDataBase(), c));
    EXPECT_EQ(qv::docLayerByName(nullptr, "A", true), host::kInvalidUID);
}

TEST_F(LayersTest, CreateReplacesAnExistingLayerAndItsItems) {
    ASSERT_EQ(itemsOn("A"), 2u);
    const host::UID old = qv::docLayerByName(doc(), "A", false);
    // Unlike docLayerByName, this does not reuse the layer: the old one goes with its two frames,
    // and the count falls from 2 to 0.
    const host::UID made = qv::createDocLayer(doc(), "A", false, false, true);
    ASSERT_NE(made, host::kInvalidUID);
    EXPECT_NE(made, old);
    EXPECT_EQ(itemsOn("A"), 0u);
    // Flags in order: a visible, b printable, c locked.
    EXPECT_FALSE(layer(made)->IsVisible());
    EXPECT_FALSE(layer(made)->IsPrintable());
    EXPECT_TRUE(layer(made)->IsLocked());
}

TEST_F(LayersTest, CreateOfTheLastUserLayerNameMakesNoTwin) {
    qv::removeLayer(doc(), "B");
    qv::removeLayer(doc(), "Layer 1");
    const auto names = qv::layerNames(b->doc());
    ASSERT_EQ(names, std::vector<std::string>{"A"});
    // A is the only layer name left, and it cannot be replaced: the call fails and keeps A.
    EXPECT_EQ(qv::createDocLayer(doc(), "A", true, true, false), host::kInvalidUID);
    EXPECT_EQ(qv::layerNames(b->doc()), names);
}

TEST_F(LayersTest, RemoveLayersStopsAtTheFirstFailure) {
    logged_.clear();
    qv::removeLayers(host::UIDList(doc()->GetDataBase()));
    EXPECT_EQ(logged_, "");
    host::UIDList list(doc()->GetDataBase());
    list.Append(qv::docLayerByName(doc(), "A", false));
    list.Append(doc()->layers().front()); // the pages layer
    // Removal is not rolled back: A is gone by the time the pages layer fails.
    qv::removeLayers(list);
    EXPECT_EQ(qv::docLayerByName(doc(), "A", false), host::kInvalidUID);
    EXPECT_NE(logged_.find("\t####\tremoveLayers failed (1/2!"), std::string::npos) << logged_;
}

TEST_F(LayersTest, LockMakesNoHistoryStep) {
    // Emptied first, so that a step found below could only come from the lock.
    host::GetApplication().history().clear();
    const host::UID a = qv::docLayerByName(doc(), "A", false);
    qv::setLayerLocked(doc(), a);
    EXPECT_TRUE(layer(a)->IsLocked());
    EXPECT_TRUE(host::GetApplication().history().steps().empty());
    qv::setLayerLocked(doc(), doc()->GetRef().GetUID()); // no layer: nothing
}

TEST_F(LayersTest, DuplicateCopiesItemsAndRefusesMissingLayers) {
    logged_.clear();
    EXPECT_EQ(my().duplicateLayer("X", "B"), -1);
    size_t count = 0;
    // The first search asks for X, the later ones for any layer name, so a count of 1 also rules
    // out a later complaint about B.
    for (size_t at = logged_.find("\tInvalid spreadLayer: X"); at != std::string::npos;
         at = logged_.find("\tInvalid spreadLayer:", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 1u) << logged_;
    EXPECT_EQ(my().duplicateLayer("A", "Y"), -1);
    // The frames are copied and not moved, so both layers end with two.
    EXPECT_EQ(my().duplicateLayer("A", "B"), host::kSuccess);
    EXPECT_EQ(itemsOn("A"), 2u);
    EXPECT_EQ(itemsOn("B"), 2u);
    EXPECT_EQ(qv::getPageItems(UIDRef::gNull)->size(), 0u);
}

TEST_F(LayersTest, ActivateShowsAHiddenLayer) {
    const host::UID a = qv::docLayerByName(doc(), "A", false);
    layer(a)->SetVisible(false);
    my().activateLayer("A");
    EXPECT_TRUE(layer(a)->IsVisible());
    EXPECT_EQ(doc()->GetActiveLayer(), a);
    // An unknown name leaves the active layer as it was.
    my().activateLayer("nothing");
    EXPECT_EQ(doc()->GetActiveLayer(), a);
}

} // namespace
