#include "pdf/pdfJoin.h"

#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "pdf/PDFError.h"
#include "pdf/detail/inheritedEntry.h"
#include "pdf/detail/pdfAlert.h"
#include "pdf/pageForms.h"

#include <filesystem>
#include <unordered_map>

namespace qv {

namespace {

bool somethingAt(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Frees the documents' graphs (file content can hold cycles) once nothing taken from them is
// used any more.
class DocumentHolder {
public:
    DocumentHolder() = default;
    DocumentHolder(const DocumentHolder&) = delete;
    DocumentHolder& operator=(const DocumentHolder&) = delete;
    ~DocumentHolder() {
        for (const auto& doc : docs_) {
            doc->releaseGraph();
        }
    }
    void hold(std::shared_ptr<MyPDFDoc> doc) { docs_.push_back(std::move(doc)); }

private:
    std::vector<std::shared_ptr<MyPDFDoc>> docs_;
};

// The form of the first page of the file at path, or nothing. The background document is
// dropped; only what the form reaches stays alive.
std::shared_ptr<MyPDFStream> backgroundForm(const std::string& path) {
    if (!somethingAt(path)) {
        return nullptr;
    }
    const auto doc = MyPDFDoc::pdfDocWithPath(path);
    auto form = doc->formForPageNum(0);
    if (form) {
        doc->releaseGraph({form});
    } else {
        doc->releaseGraph();
    }
    return form;
}

// The background forms of one mergeDocWithPaths by path. A form that no page took (a path past
// the last page, no free name) is reachable from nothing else: its graph, which may hold cycles
// (resources that list the form itself), is released when the operation ends, thrown or not.
class UnusedFormRelease {
public:
    UnusedFormRelease() = default;
    UnusedFormRelease(const UnusedFormRelease&) = delete;
    UnusedFormRelease& operator=(const UnusedFormRelease&) = delete;
    ~UnusedFormRelease() {
        for (const auto& [path, entry] : forms_) {
            if (!entry.used) {
                MyPDFObj::releaseGraph(entry.form);
            }
        }
    }
    bool contains(const std::string& path) const { return forms_.contains(path); }
    void add(const std::string& path, std::shared_ptr<MyPDFStream> form) {
        forms_.emplace(path, Entry{std::move(form), false});
    }
    const std::shared_ptr<MyPDFStream>& at(const std::string& path) const {
        return forms_.at(path).form;
    }
    void markUsed(const std::string& path) { forms_.at(path).used = true; }

private:
    struct Entry {
        std::shared_ptr<MyPDFStream> form;
        bool used = false;
    };
    std::unordered_map<std::string, Entry> forms_;
};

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

std::shared_ptr<MyPDFDoc> loadChunk(const std::string& path, DocumentHolder& holder) {
    if (!somethingAt(path)) {
        throw PDFError("The PDF file " + path + " does not exist.");
    }
    auto doc = MyPDFDoc::pdfDocWithPath(path);
    holder.hold(doc);
    if (!doc->catalog() || !doc->pagesObj()) {
        throw PDFError("The PDF file " + path + " cannot be read.");
    }
    return doc;
}

} // namespace

std::size_t mergeDocWithPaths(MyPDFDoc& doc, const std::vector<std::string>& paths) {
    if (paths.empty()) {
        return 0;
    }
    // Each path is loaded once, also when it gives no form.
    UnusedFormRelease forms;
    for (const auto& path : paths) {
        if (!forms.contains(path)) {
            forms.add(path, backgroundForm(path));
        }
    }
    std::size_t unnamed = 0;
    const auto& pages = doc.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i >= paths.size()) {
            throw PDFError("There is no background for page " + std::to_string(i + 1) + " of " +
                           std::to_string(pages.size()) + ".");
        }
        if (const auto& form = forms.at(paths[i]); form) {
            if (layUnder(pages[i], form)) {
                forms.markUsed(paths[i]);
            } else {
                ++unnamed;
            }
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
    DocumentHolder holder;
    const auto docA = MyPDFDoc::pdfDocWithPath(pathA);
    holder.hold(docA);
    const auto docB = MyPDFDoc::pdfDocWithPath(pathB);
    holder.hold(docB);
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
    DocumentHolder holder;
    const auto docA = MyPDFDoc::pdfDocWithPath(pathA);
    holder.hold(docA);
    const auto docB = MyPDFDoc::pdfDocWithPath(pathB);
    holder.hold(docB);
    mergePages(*docA, *docB, outPath);
}

PDFJoinResult joinPDFFiles(const std::vector<std::string>& chunkPaths,
                           const std::vector<std::string>& backgrounds, std::size_t groupSize,
                           const std::string& outPath) {
    PDFJoinResult result;
    DocumentHolder holder;
    try {
        if (chunkPaths.empty()) {
            throw PDFError("There is no PDF file to join.");
        }
        const auto doc = loadChunk(chunkPaths.front(), holder);
        const bool several = chunkPaths.size() > 1;
        if (several) {
            doc->catalog()->setObject(nullptr, "PageLabels");
            for (const auto& page : doc->pages()) {
                makeInheritedOwn(*page);
            }
            for (std::size_t i = 1; i < chunkPaths.size(); ++i) {
                const auto chunk = loadChunk(chunkPaths[i], holder);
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
            if (const std::size_t unnamed = mergeDocWithPaths(*doc, backgrounds); unnamed != 0) {
                throw PDFError("No free resource name is left for the background of " +
                               std::to_string(unnamed) + " pages.");
            }
        }
        if (several) {
            doc->rebuildPageList(groupSize);
        }
        if (!doc->writeToFile(outPath)) {
            throw PDFError("The joined PDF file cannot be written to " + outPath + ".");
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
