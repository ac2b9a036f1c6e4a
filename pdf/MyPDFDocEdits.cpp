// The whole-document edits of MyPDFDoc.

#include "pdf/MyPDFDoc.h"

#include "foundation/log.h"
#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFName.h"
#include "pdf/MyPDFStream.h"
#include "pdf/detail/pdfAlert.h"
#include "pdf/documentEdits.h"

#include <cstdio>
#include <unordered_set>

namespace qv {

namespace {

// Kids of the page-tree root become the pages in the given order, one flat level.
template <typename Range>
void setFlatKids(const std::shared_ptr<MyPDFDictionary>& root, const Range& pages) {
    // Each page is pointed back at root as its parent while the list is gathered, so the links
    // down and up agree whatever tree stood there before. Intermediate nodes are not carried over:
    // root gets a new array that holds the pages directly.
    auto kids = MyPDFArray::array();
    std::vector<std::shared_ptr<MyPDFObj>> children;
    for (const auto& page : pages) {
        page->setParent(root);
        children.push_back(page);
    }
    // Taken before the move below, after which the size of children can no longer be relied on.
    const auto count = static_cast<std::int64_t>(children.size());
    kids->setChildren(std::move(children));
    root->setKids(kids);
    root->setCount(count);
}

} // namespace

void MyPDFDoc::deleteLastPage() {
    // The last remaining page is never removed: with one page, or no page-tree root, the call does
    // nothing.
    if (pages_.size() < 2 || !pagesObj_) {
        return;
    }
    pages_.pop_back();
    // The tree is rebuilt from pages_, so the pop has to come first. The object list is only
    // flagged as out of date here, whereas revertPages rebuilds it at once.
    setFlatKids(pagesObj_, pages_);
    rebuildPDFObjs_ = true;
}

void MyPDFDoc::revertPages() {
    if (pages_.size() < 2 || !pagesObj_) {
        return;
    }
    // Pages 1, 2, 3 are hung under the root as 3, 2, 1. Only this local copy is reversed; pages_
    // itself is not reordered by this method.
    const std::vector<std::shared_ptr<MyPDFDictionary>> reversed(pages_.rbegin(), pages_.rend());
    setFlatKids(pagesObj_, reversed);
    // The root already has its reversed kids at this point. An exception from the rebuild ends
    // here as an alert and does not undo them.
    try {
        rebuildObjectsList();
    } catch (...) {
        detail::showCurrentExceptionAlert();
    }
}

void MyPDFDoc::scalePage(const std::shared_ptr<MyPDFDictionary>& page, double byX, double byY) {
    if (!page) {
        return;
    }
    // The parts of a content array are read as one continuous stream, so a matrix placed at the
    // start of the first part also governs the later ones. A page with no content, or with an
    // empty array, skips the stream step and still has its boxes scaled.
    std::shared_ptr<MyPDFObj> target = page->contents();
    if (const auto* array = dynamic_cast<const MyPDFArray*>(target.get())) {
        const auto parts = array->children();
        target = parts.empty() ? nullptr : parts.front();
    }
    if (target) {
        auto* stream = dynamic_cast<MyPDFStream*>(target.get());
        // An operator can only be put in front of plain content bytes, not encoded ones. Returning
        // before the boxes are touched keeps them in step with the unscaled content.
        if (stream == nullptr || stream->dataFormat() != MyPDFStream::kDecoded) {
            writeLog("\t####\tscalePage: the page's content is not decoded; page left unscaled\n");
            return;
        }
        char prefix[128];
        std::snprintf(prefix, sizeof prefix, "%f 0 0 %f 0 0 cm\n", byX, byY);
        // The matrix goes before the existing operators because it affects only what is drawn
        // after it. Factors 2 and 0.5 give "2.000000 0 0 0.500000 0 0 cm".
        stream->setData(prefix + stream->data());
    }
    for (const char* key : {"ArtBox", "BleedBox", "TrimBox", "CropBox", "MediaBox"}) {
        scaleBoxRect(*page, key, byX, byY);
    }
}

void MyPDFDoc::scaleDocByX(double byX, double byY) {
    // The loop runs over a copy of the list, so its iterators do not depend on pages_ staying
    // unchanged during the calls.
    for (const auto& page : std::vector(pages_)) {
        scalePage(page, byX, byY);
    }
}

void MyPDFDoc::scaleDocToSize(const plat::Size& size) {
    for (const auto& page : std::vector(pages_)) {
        const MyPDFRect trim = page->trimBox();
        // A zero side would make the division below meaningless, so such a page keeps its size.
        if (trim.width == 0 || trim.height == 0) {
            continue;
        }
        // The two factors are independent, so proportions may change: a 200 by 400 trim box
        // brought to 100 by 100 gives 0.5 and 0.25. The other boxes are scaled by the same factors
        // and keep their relation to the trim box.
        scalePage(page, size.width / trim.width, size.height / trim.height);
    }
}

void MyPDFDoc::cropDocToTrimBox() {
    for (const auto& page : pages_) {
        const MyPDFRect trim = page->trimBox();
        if (page->cropBox() != trim) {
            page->setCropBox(trim);
            page->setMediaBox(trim);
        }
    }
}

void MyPDFDoc::addEmptyPages(std::int64_t count, std::int64_t pos) {
    // The new pages take the first page's media box, copied before the loop because an insertion
    // at the front changes which page is first.
    const MyPDFRect rect = pages_.empty() ? MyPDFRect{} : pages_.front()->mediaBox();
    const std::size_t at = pos < 0 ? kAtEnd : static_cast<std::size_t>(pos);
    for (std::int64_t i = 0; i < count; ++i) {
        // Failure means there is no page-tree root, so further attempts would fail as well. A
        // count of zero or less adds nothing.
        if (!addPageWithRect(rect, at)) {
            return;
        }
    }
}

std::shared_ptr<MyPDFDictionary> MyPDFDoc::addFont(const std::string& font,
                                                   const std::string& pdfName) {
    // The dictionary is only built and returned; nothing here attaches it to a page or to the
    // document. Both names may be passed with or without their slash, since nameWithString adds a
    // missing one.
    auto dict = MyPDFDictionary::create();
    dict->setType("/Font");
    dict->setSubtype("/Type1");
    dict->setObject(MyPDFName::nameWithString(pdfName), "Name");
    dict->setObject(MyPDFName::nameWithString(font), "BaseFont");
    dict->setObject(MyPDFName::nameWithString("MacRomanEncoding"), "Encoding");
    return dict;
}

std::optional<std::vector<std::shared_ptr<MyPDFObj>>>
MyPDFDoc::colorSpacesForPageRange(std::int64_t location, std::int64_t length) const {
    const auto pageCount = static_cast<std::int64_t>(pages_.size());
    // An empty document has no valid location, so it gives no result at all, as opposed to an
    // empty list for pages without colour spaces.
    if (location < 0 || location >= pageCount) {
        return std::nullopt;
    }
    std::int64_t end = pageCount;
    // Length 0 means up to the last page. Comparing with the pages left avoids a sum that could
    // overflow: of 10 pages from location 7, length 2 ends at 9, while length 5 exceeds the 3 left
    // and ends at 10.
    if (length != 0 && length < pageCount - location) {
        end = location + length;
    }
    std::vector<std::shared_ptr<MyPDFObj>> found;
    // Each page is walked with a fresh visited set, so a colour space shared by several pages is
    // met again on each. This set spans the pages and keeps the first meeting only.
    std::unordered_set<const MyPDFObj*> seen;
    const MyPDFEnumProc collect = [&found, &seen](const std::shared_ptr<MyPDFObj>& container,
                                                  void*) {
        if (container->isColorSpace() && seen.insert(container.get()).second) {
            found.push_back(container);
        }
        return true;
    };
    for (std::int64_t i = location; i < end; ++i) {
        MyPDFObj::enumChildren(pages_[static_cast<std::size_t>(i)], collect, nullptr);
    }
    return found;
}

} // namespace qv
