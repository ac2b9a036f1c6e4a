/*
 * Changes PDF files and page dictionaries through the MyPDFDoc object model. deleteLastPage and
 * makePDFDoc run the whole way from loading or building a document to writing it, while
 * scaleBoxRect changes a dictionary in memory and leaves the writing to its caller. The functions
 * share no state.
 */
#include "pdf/documentEdits.h"

#include "foundation/log.h"
#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFStream.h"
#include "pdf/detail/pdfAlert.h"

#include <filesystem>

namespace qv {

void deleteLastPage(const std::string& path) {
    // With an error_code, a path whose status cannot be read counts as not being a file, where the
    // other overload would throw.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return;
    }
    const auto doc = MyPDFDoc::pdfDocWithPath(path);
    // A file that did not load whole would be written back with what was missing lost.
    if (!doc->loadedCleanly() || doc->pages().size() < 2) {
        return;
    }
    doc->deleteLastPage();
    doc->writeToFile(path);
}

void scaleBoxRect(MyPDFDictionary& dictionary, std::string_view key, double sx, double sy) {
    const auto box = dictionary.getBoxRectObj(key);
    if (!box) {
        return;
    }
    // Scaled as a copy: a box inherited from the page-tree root or shared with another page
    // would otherwise be scaled once for every page that reaches it.
    std::vector<std::shared_ptr<MyPDFObj>> elements = box->children();
    // i counts elements of every type, so one that is not a number does not shift the axes of
    // those after it. With sx 2 and sy 0.5, [0 0 300 500] becomes [0 0 600 250].
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (const auto* number = dynamic_cast<const MyPDFNumber*>(elements[i].get())) {
            // The copied vector still points to the number objects of the original array, so a
            // scaled value needs a new object; setting the old one would change the original box.
            auto scaled = MyPDFNumber::number(std::nullopt);
            scaled->setFloatValue(number->floatValue() * (i % 2 == 0 ? sx : sy));
            elements[i] = scaled;
        }
    }
    auto copy = MyPDFArray::array();
    copy->setChildren(std::move(elements));
    copy->setKey(std::string(key));
    dictionary.setObject(copy, key);
}

std::string makePDFDoc() {
    // An exception ends in an alert and the empty text; a missing folder or page-tree root gives
    // the empty text without an alert.
    try {
        const auto folder = documentsFolder(std::nullopt);
        if (!folder) {
            return {};
        }
        const auto doc = MyPDFDoc::pdfDocWithPath({});
        const auto& root = doc->pagesObj();
        if (!root) {
            return {};
        }
        auto kids = MyPDFArray::array();
        root->setKids(kids);
        // Must equal the number of pages the loop below adds.
        root->setCount(100);
        root->setMediaBox({0, 0, 300, 500});
        const auto resources = MyPDFDictionary::resources({"PDF", "Text"});
        for (int i = 0; i < 100; ++i) {
            auto page = MyPDFDictionary::create();
            page->setType("/Page");
            // The pages have no media box of their own and find the root's through this link.
            page->setParent(root);
            auto content = MyPDFStream::stream();
            content->setData("100 100 m 100 200 l 200 200 l 200 100 l f");
            page->setContents(content);
            page->setResources(resources);
            kids->addObject(page);
        }
        const std::string path = (std::filesystem::path(*folder) / "a1.pdf").string();
        return doc->writeToFile(path) ? path : std::string();
    } catch (...) {
        detail::showCurrentExceptionAlert();
        return {};
    }
}

} // namespace qv
