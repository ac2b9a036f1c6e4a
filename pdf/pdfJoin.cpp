#include "pdf/pdfJoin.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "pdf/PDFError.h"
#include "pdf/detail/JoinWriter.h"
#include "pdf/detail/inheritedEntry.h"
#include "pdf/detail/pdfAlert.h"
#include "pdf/detail/streamData.h"
#include "pdf/pageForms.h"

#include "platform/core/OperationQueue.h"

#include <filesystem>
#include <functional>
#include <optional>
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

namespace {

// The backgrounds of a join, loaded when the first page needs one; each path once.
class JoinBackgrounds {
public:
    explicit JoinBackgrounds(const std::vector<std::string>& paths) : paths_(paths) {}

    // Lays backgrounds[first + i] under pages[i]; throws when there are too few for total.
    void layUnder(const std::vector<std::shared_ptr<MyPDFDictionary>>& pages, std::size_t first,
                  const std::function<std::size_t()>& total) {
        if (paths_.empty()) {
            return;
        }
        if (paths_.size() < first + pages.size()) {
            throw PDFError(std::to_string(paths_.size()) + " backgrounds are too few for " +
                           std::to_string(total()) + " pages.");
        }
        if (!loaded_) {
            for (const auto& path : paths_) {
                if (!forms_.contains(path)) {
                    forms_.emplace(path, backgroundForm(path, sources_));
                }
            }
            loaded_ = true;
        }
        decodeFirstContents(pages);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (const auto& form = forms_.at(paths_[first + i]);
                form && !qv::layUnder(pages[i], form)) {
                ++unnamed_;
            }
        }
    }

    std::size_t unnamed() const { return unnamed_; }

private:
    const std::vector<std::string>& paths_;
    // Declared before the forms, so that the forms go first and the documents' teardown sees
    // only what the pages took.
    std::vector<std::shared_ptr<MyPDFDoc>> sources_;
    std::unordered_map<std::string, std::shared_ptr<MyPDFStream>> forms_;
    bool loaded_ = false;
    std::size_t unnamed_ = 0;
};

PDFJoinResult joinOne(const std::string& path, const std::vector<std::string>& backgrounds,
                      const std::string& outPath) {
    const auto doc = loadChunk(path);
    const std::size_t pageCount = doc->pages().size();
    if (!backgrounds.empty()) {
        if (backgrounds.size() < pageCount) {
            throw PDFError(std::to_string(backgrounds.size()) + " backgrounds are too few for " +
                           std::to_string(pageCount) + " pages.");
        }
        decodeFirstContents(doc->pages());
        if (const std::size_t unnamed = mergeDocWithPaths(*doc, backgrounds); unnamed != 0) {
            throw PDFError("No free resource name is left for the background of " +
                           std::to_string(unnamed) + " pages.");
        }
    }
    std::string writeError;
    if (!doc->writeToFile(outPath, &writeError)) {
        throw PDFError(writeError.empty()
                           ? "The joined PDF file cannot be written to " + outPath + "."
                           : "The joined PDF file cannot be written: " + writeError + ".");
    }
    return {true, {}};
}

// Several chunks, written to the file as each is done and then let go; only the first chunk
// (Info, Catalog, page-tree root) and the pages' object numbers stay until the end. Whether
// the tree is grouped depends on the page count, so chunks wait unwritten while their pages
// would still fit one group.
PDFJoinResult joinSeveral(const std::vector<std::string>& chunkPaths,
                          const std::vector<std::string>& backgrounds, std::size_t groupSize,
                          const std::string& outPath) {
    const auto doc = loadChunk(chunkPaths.front());
    doc->catalog()->setObject(nullptr, "PageLabels");
    for (const auto& page : doc->pages()) {
        makeInheritedOwn(*page);
    }
    JoinBackgrounds laid(backgrounds);
    std::optional<detail::JoinWriter> writer;
    std::vector<std::shared_ptr<MyPDFDoc>> waiting{doc};
    std::size_t seen = doc->pages().size();
    std::size_t done = 0;
    // The next chunk is opened and parsed on a thread of its own while the model of this one
    // is built; each document stays on one thread at a time.
    // The limits outlive the queue, whose operations use them until it is gone.
    const PDFReadLimits limits = chunkLimits();
    MyPDFDoc::OpenedFile next;
    plat::OperationQueue opener(1);
    const auto openNext = [&](std::size_t i) {
        if (i < chunkPaths.size()) {
            opener.addOperation([&next, &limits, &path = chunkPaths[i]] {
                next = MyPDFDoc::openFile(path, limits);
            });
        }
    };
    // Every page counted, for the message on too few backgrounds.
    std::size_t loaded = 1;
    const auto total = [&] {
        std::size_t count = seen;
        opener.waitUntilAllOperationsAreFinished();
        next = {};
        for (std::size_t i = loaded; i < chunkPaths.size(); ++i) {
            count += loadChunk(chunkPaths[i])->pages().size();
        }
        return count;
    };
    const auto writeWaiting = [&](bool grouped) {
        if (!writer) {
            writer.emplace(*doc, grouped ? groupSize : 0);
            writer->open(outPath);
        }
        for (const auto& chunk : waiting) {
            laid.layUnder(chunk->pages(), done, total);
            writer->addPages(chunk->pages());
            done += chunk->pages().size();
        }
        waiting.clear();
    };
    // A flat tree is known at once; a grouped one once the pages outgrow a group.
    const auto grouped = [&] { return groupSize != 0 && seen > groupSize; };
    const auto decided = [&] { return groupSize == 0 || grouped(); };
    if (decided()) {
        writeWaiting(grouped());
    }
    openNext(1);
    for (std::size_t i = 1; i < chunkPaths.size(); ++i) {
        opener.waitUntilAllOperationsAreFinished();
        MyPDFDoc::OpenedFile file = std::move(next);
        next = {};
        openNext(i + 1);
        auto chunk = loadChunk(chunkPaths[i], std::move(file));
        loaded = i + 1;
        for (const auto& page : chunk->pages()) {
            makeInheritedOwn(*page);
        }
        seen += chunk->pages().size();
        waiting.push_back(std::move(chunk));
        if (writer || decided()) {
            writeWaiting(grouped());
        }
    }
    writeWaiting(grouped());
    if (const std::size_t unnamed = laid.unnamed(); unnamed != 0) {
        throw PDFError("No free resource name is left for the background of " +
                       std::to_string(unnamed) + " pages.");
    }
    writer->finish();
    return {true, {}};
}

} // namespace

PDFJoinResult joinPDFFiles(const std::vector<std::string>& chunkPaths,
                           const std::vector<std::string>& backgrounds, std::size_t groupSize,
                           const std::string& outPath) {
    try {
        if (chunkPaths.empty()) {
            throw PDFError("There is no PDF file to join.");
        }
        return chunkPaths.size() > 1 ? joinSeveral(chunkPaths, backgrounds, groupSize, outPath)
                                     : joinOne(chunkPaths.front(), backgrounds, outPath);
    } catch (const std::exception& e) {
        return {false, e.what()};
    } catch (...) {
        return {false, "unknown error"};
    }
}

} // namespace qv
