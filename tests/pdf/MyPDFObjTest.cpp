/*
 * Checks the walk over containers and the freeing of object graphs. The walk tests go through the
 * helper walk, which records what enumChildren reports. The lifetime tests compare
 * MyPDFObj::allocated before and after a block, so their handles must go out of scope before the
 * second reading.
 */
#include "pdf/MyPDFObj.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFBoolean.h"
#include "pdf/MyPDFDictionary.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFName.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFStream.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;

// Returns the containers in the order reported and stores the walk's own result through the
// pointer. The callback says stop once stopAfter entries are recorded, so 1 ends the walk at the
// first container and 100 lets these small graphs finish.
std::vector<const MyPDFObj*> walk(const std::shared_ptr<MyPDFObj>& root, std::size_t stopAfter,
                                  bool* result) {
    std::vector<const MyPDFObj*> met;
    *result = MyPDFObj::enumChildren(
        root,
        [&met, stopAfter](const std::shared_ptr<MyPDFObj>& container, void* userData) {
            // The user pointer has to reach the callback unchanged.
            EXPECT_EQ(userData, &met);
            met.push_back(container.get());
            return met.size() < stopAfter;
        },
        &met);
    return met;
}

TEST(MyPDFObj, WalkIsDepthFirstPreOrderAndReportsSharedContainersOnce) {
    // root { A: dict{ X: array, Y: shared }, B: shared, C: 5 }
    auto root = MyPDFDictionary::create();
    auto a = MyPDFDictionary::create();
    auto x = MyPDFArray::array();
    auto shared = MyPDFStream::stream();
    a->setObject(x, "X");
    a->setObject(shared, "Y");
    root->setObject(a, "A");
    root->setObject(shared, "B");
    root->setInteger(5, "C");
    bool result = false;
    const auto met = walk(root, 100, &result);
    EXPECT_TRUE(result);
    // The root itself is not reported, nor is the number under C. The shared stream appears where
    // it is first met, under A, and not again under B.
    EXPECT_EQ(met, (std::vector<const MyPDFObj*>{a.get(), x.get(), shared.get()}));
}

TEST(MyPDFObj, WalkStopsWhenTheProcedureSaysSo) {
    auto root = MyPDFArray::array();
    root->addObject(MyPDFArray::array());
    root->addObject(MyPDFArray::array());
    // Starts as the opposite of the expected result, so the check fails if the walk leaves it
    // unset.
    bool result = true;
    EXPECT_EQ(walk(root, 1, &result).size(), 1u);
    EXPECT_FALSE(result);
}

TEST(MyPDFObj, WalkOfAScalarCallsNothing) {
    bool result = true;
    EXPECT_TRUE(walk(MyPDFName::nameWithString("N"), 100, &result).empty());
    EXPECT_FALSE(result);
}

TEST(MyPDFObj, WalkReportsTheRootOnceWhenSomethingRefersBack) {
    // Under a document, whose teardown frees the cycle.
    const auto doc = MyPDFDoc::pdfDoc();
    auto root = MyPDFArray::array();
    auto child = MyPDFArray::array();
    root->addObject(child);
    child->addObject(root);
    doc->catalog()->setObject(root, "Cycle");
    bool result = false;
    // The root shows up here because the child refers to it. It is reported once and not entered
    // again, or the walk would not end.
    EXPECT_EQ(walk(root, 100, &result), (std::vector<const MyPDFObj*>{child.get(), root.get()}));
    EXPECT_TRUE(result);
}

TEST(MyPDFObj, ADroppedDocumentFreesReferenceCycles) {
    const auto start = MyPDFObj::allocated();
    {
        auto doc = MyPDFDoc::pdfDoc();
        const auto withDoc = MyPDFObj::allocated();
        std::weak_ptr<MyPDFDictionary> watched;
        {
            auto page = MyPDFDictionary::create();
            auto annots = MyPDFArray::array();
            auto annot = MyPDFDictionary::create();
            annot->setObject(page, "P");
            annots->addObject(annot);
            page->setObject(annots, "Annots");
            page->setObject(MyPDFBoolean::boolean(true), "Flag");
            // The four are the page, the array, the annotation and the boolean, so scalars count
            // as well.
            EXPECT_EQ(MyPDFObj::allocated(), withDoc + 4);
            doc->catalog()->setObject(page, "Cycle");
            // A weak pointer does not keep the page alive. Once the inner block ends, the page is
            // held by the Catalog and by its own cycle.
            watched = page;
        }
        doc.reset();
        // A page a caller still held would stay whole; this one nothing holds.
        EXPECT_TRUE(watched.expired());
    }
    EXPECT_EQ(MyPDFObj::allocated(), start);
}

TEST(MyPDFObj, ParentLinksMakeNoCycle) {
    const auto start = MyPDFObj::allocated();
    {
        auto node = MyPDFDictionary::pages();
        auto page = MyPDFDictionary::create();
        // No document is there to break cycles, so this link must not own the node; the Kids array
        // already owns the page.
        page->setParent(node);
        std::static_pointer_cast<MyPDFArray>(node->kids())->addObject(page);
    }
    EXPECT_EQ(MyPDFObj::allocated(), start);
}

TEST(MyPDFObj, ALongChainOfNestedContainersIsDestroyedWithoutDeepRecursion) {
    const auto start = MyPDFObj::allocated();
    {
        auto head = MyPDFArray::array();
        auto tail = head;
        // Each round adds two containers, giving a chain of 400,000 below the head. Destroying it
        // by nested destructor calls would exhaust the stack.
        for (int i = 0; i < 200000; ++i) {
            auto next = MyPDFDictionary::create();
            tail->addObject(next);
            auto inner = MyPDFArray::array();
            next->setObject(inner, "Next");
            tail = inner;
        }
    }
    EXPECT_EQ(MyPDFObj::allocated(), start);
}

TEST(MyPDFObj, KeyAndDefaults) {
    auto number = MyPDFNumber::create();
    // The key is absent until setKey is called, which differs from an empty key.
    EXPECT_EQ(number->key(), std::nullopt);
    EXPECT_EQ(number->objNum(), 0);
    EXPECT_EQ(number->boxString(), std::nullopt);
    number->setKey("Count");
    EXPECT_EQ(number->key(), "Count");
    EXPECT_FALSE(number->isIndirect());
    EXPECT_FALSE(number->isContainer());
    EXPECT_EQ(MyPDFBoolean::boolean()->pdfData(), "false");
    EXPECT_EQ(MyPDFBoolean::boolean(true)->pdfData(), "true");
}

} // namespace
