#include "pdf/pdfJoin.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "pdf/PDFError.h"
#include "pdf/detail/inheritedEntry.h"
#include "pdf/detail/pdfAlert.h"
#include "pdf/detail/streamData.h"
#include "pdf/pageForms.h"

#include "platform/core/OperationQueue.h"

#include <filesystem>
#include <unordered_map>

namespace qv {

namespace {

bool somethingAt(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The form of the first page of the file at path, or nothing. The form draws with the
// background page's own resources, a graph that may hold cycles (resources that list the form
// itself): the background document goes into sources and lives until the operation ends, so
// that its teardown frees a form no page took and keeps what the pages took.
std::shared_ptr<MyPDFStream> backgroundForm(const std::string& path,
                                            std::vector<std::shared_ptr<MyPDFDoc>>& sources) {
    if (!somethingAt(path)) {
        return nullptr;
    }
    auto doc = MyPDFDoc::pdfDocWithPath(path);
    auto form = doc->formForPageNum(0);
    if (form) {
        sources.push_back(std::move(doc));
    }
    return form;
}

// Laying forms under pages: returns whether the page got a name for it.
bool layUnder(const std::shared_ptr<MyPDFDictionary>& page,
              const std::shared_ptr<MyPDFStream>& form) {
    const auto name = addFormToPageResource(page, form);
    if (!name) {
        return false;
    }
    addFormToPageContent(page, form, *name);
    return true;
}

// A page that moves to another page tree loses what it inherited from its old one: without
// this, a page could end up without MediaBox or fonts.
void makeInheritedOwn(MyPDFDictionary& page) {
    for (const char* key : {"Resources", "Rotate"}) {
        if (!page.objectForKeyedSubscript(key)) {
            if (auto value = detail::inheritedEntry(page, key)) {
                page.setObject(std::move(value), key);
            }
        }
    }
    page.setBoxRectsForPage();
}

// The streams that take a background's drawing prefix, decoded together on the operation
// queue rather than one by one as each page is reached.
void decodeFirstContents(const std::vector<std::shared_ptr<MyPDFDictionary>>& pages) {
    std::vector<std::shared_ptr<MyPDFStream>> streams;
    streams.reserve(pages.size());
    for (const auto& page : pages) {
        auto contents = page->contents();
        if (const auto array = std::dynamic_pointer_cast<MyPDFArray>(contents)) {
            contents = array->numberOfChildren() > 0 ? array->objectAtIndexedSubscript(0) : nullptr;
        }
        if (auto stream = std::dynamic_pointer_cast<MyPDFStream>(contents)) {
            streams.push_back(std::move(stream));
        }
    }
    detail::decodeStreams(streams);
}

// Most streams of a chunk are only passed through: they keep the file's bytes.
PDFReadLimits chunkLimits() {
    PDFReadLimits limits;
    limits.decodeOnDemand = true;
    return limits;
}

// The chunk at path from what openFile gave for it (nothing: opened here).
std::shared_ptr<MyPDFDoc> loadChunk(const std::string& path, MyPDFDoc::OpenedFile file = {}) {
    if (!somethingAt(path)) {
        throw PDFError("The PDF file " + path + " does not exist.");
    }
    const PDFReadLimits limits = chunkLimits();
    if (!file.exists) {
        file = MyPDFDoc::openFile(path, limits);
    }
    auto doc = MyPDFDoc::pdfDocWithOpenedFile(path, std::move(file), limits);
    if (!doc->catalog()) {
        throw PDFError("The PDF file " + path + " cannot be read: " + doc->openError() + ".");
    }
    if (!doc->pagesObj()) {
        throw PDFError("The PDF file " + path + " cannot be read: it has no page tree.");
    }
    return doc;
}

} // namespace

std::size_t mergeDocWithPaths(MyPDFDoc& doc, const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return 0;
    }
    // Declared before the forms, so that the forms go first and the documents' teardown sees
    // only what the pages took.
    std::vector<std::shared_ptr<MyPDFDoc>> sources;
    // Each path is loaded once, also when it gives no form.
    std::unordered_map<std::string, std::shared_ptr<MyPDFStream>> forms;
    for (const auto& path : paths) {
        if (!forms.contains(path)) {
            forms.emplace(path, backgroundForm(path, sources));
        }
    }
    std::size_t unnamed = 0;
    const auto& pages = doc.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i >= paths.size()) {
            throw PDFError("There is no background for page " + std::to_string(i + 1) + " of " +
                           std::to_string(pages.size()) + ".");
        }
        if (const auto& form = forms.at(paths[i]); form && !layUnder(pages[i], form)) {
            ++unnamed;
        }
    }
    return unnamed;
}

std::shared_ptr<MyPDFDoc> mergeDocWithPaths(const std::string& path,
                                            const std::vector<std::string>& paths) {
    auto doc = MyPDFDoc::pdfDocWithPath(path);
    try {
        mergeDocWithPaths(*doc, paths);
    } catch (...) {
        detail::showCurrentExceptionAlert();
    }
    return doc;
}

void mergeDocs(const MyPDFDoc& background, MyPDFDoc& doc, const std::optional<std::string>& path) {
    try {
        const std::size_t n = background.pages().size();
        std::vector<std::shared_ptr<MyPDFStream>> forms;
        forms.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            forms.push_back(background.formForPageNum(i));
        }
        const auto& pages = doc.pages();
        for (std::size_t k = 0; n != 0 && k < pages.size(); ++k) {
            if (const auto& form = forms[k % n]) {
                layUnder(pages[k], form);
            }
        }
    } catch (...) {
        detail::showCurrentExceptionAlert();
    }
    if (path) {
        doc.writeToFile(*path);
    }
}

std::string mergeDocs(const std::string& pathA, const std::string& pathB,
                      const std::optional<std::string>& outPath) {
    const auto docA = MyPDFDoc::pdfDocWithPath(pathA);
    const auto docB = MyPDFDoc::pdfDocWithPath(pathB);
    const bool aReceives = docA->pages().size() >= docB->pages().size();
    MyPDFDoc& receiver = aReceives ? *docA : *docB;
    const MyPDFDoc& background = aReceives ? *docB : *docA;
    std::string target = outPath ? *outPath : receiver.path();
    mergeDocs(background, receiver, target);
    return target;
}

void mergePages(MyPDFDoc& docA, MyPDFDoc& docB, const std::string& outPath) {
    auto& pages = docA.pages();
    // A copy: when B is A, appending to the list being walked would invalidate the walk.
    const auto added = docB.pages();
    for (const auto& page : added) {
        page->setBoxRectsForPage();
        pages.push_back(page);
    }
    docA.rebuildPageList(0);
    docA.writeToFile(outPath);
}

void mergePages(const std::string& pathA, const std::string& pathB, const std::string& outPath) {
    const auto docA = MyPDFDoc::pdfDocWithPath(pathA);
    const auto docB = MyPDFDoc::pdfDocWithPath(pathB);
    mergePages(*docA, *docB, outPath);
}

PDFJoinResult joinPDFFiles(const std::vector<std::string>& chunkPaths,
                           const std::vector<std::string>& backgrounds, std::size_t groupSize,
                           const std::string& outPath) {
    PDFJoinResult result;
    try {
        if (chunkPaths.empty()) {
            throw PDFError("There is no PDF file to join.");
        }
        const auto doc = loadChunk(chunkPaths.front());
        const bool several = chunkPaths.size() > 1;
        if (several) {
            doc->catalog()->setObject(nullptr, "PageLabels");
            for (const auto& page : doc->pages()) {
                makeInheritedOwn(*page);
            }
            // The next chunk is opened and parsed on a thread of its own while the model of
            // this one is built; each document stays on one thread at a time.
            MyPDFDoc::OpenedFile next;
            plat::OperationQueue opener(1);
            const PDFReadLimits limits = chunkLimits();
            const auto openNext = [&](std::size_t i) {
                if (i < chunkPaths.size()) {
                    opener.addOperation([&next, &limits, &path = chunkPaths[i]] {
                        next = MyPDFDoc::openFile(path, limits);
                    });
                }
            };
            openNext(1);
            for (std::size_t i = 1; i < chunkPaths.size(); ++i) {
                opener.waitUntilAllOperationsAreFinished();
                MyPDFDoc::OpenedFile file = std::move(next);
                next = {};
                openNext(i + 1);
                // The chunk goes after its pages are taken; they are doc's from here on.
                const auto chunk = loadChunk(chunkPaths[i], std::move(file));
                for (const auto& page : chunk->pages()) {
                    makeInheritedOwn(*page);
                    doc->pages().push_back(page);
                }
            }
        }
        const std::size_t pageCount = doc->pages().size();
        if (!backgrounds.empty()) {
            if (backgrounds.size() < pageCount) {
                throw PDFError(std::to_string(backgrounds.size()) +
                               " backgrounds are too few for " + std::to_string(pageCount) +
                               " pages.");
            }
            decodeFirstContents(doc->pages());
            if (const std::size_t unnamed = mergeDocWithPaths(*doc, backgrounds); unnamed != 0) {
                throw PDFError("No free resource name is left for the background of " +
                               std::to_string(unnamed) + " pages.");
            }
        }
        if (several) {
            doc->rebuildPageList(groupSize);
        }
        std::string writeError;
        if (!doc->writeToFile(outPath, &writeError)) {
            throw PDFError(writeError.empty()
                               ? "The joined PDF file cannot be written to " + outPath + "."
                               : "The joined PDF file cannot be written: " + writeError + ".");
        }
        result.written = true;
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        result.error = "unknown error";
    }
    return result;
}

} // namespace qv
