#include "platform/pdf/Document.h"

#include "platform/pdf/detail/ObjectState.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

namespace plat::pdf {

namespace detail {

struct DocumentState {
    // processMemoryFile reads from here for the life of the document: declared before the
    // parser, so that it goes after it.
    std::string memory;
    std::shared_ptr<QPDF> qpdf;
    // Absolute path of an opened file; empty for memory.
    std::string path;
    std::optional<std::vector<QPDFObjectHandle>> pages;
};

} // namespace detail

namespace {

// Files up to this size are parsed from memory.
constexpr std::uintmax_t kReadWhole = std::uintmax_t{4} << 20;

void tell(std::string* whyNot, std::string text) {
    if (whyNot != nullptr) {
        *whyNot = std::move(text);
    }
}

// A parser that keeps quiet: warnings stay in the object, nothing reaches the console.
std::shared_ptr<QPDF> quietParser() {
    auto qpdf = std::make_shared<QPDF>();
    auto logger = QPDFLogger::create();
    logger->setInfo(logger->discard());
    logger->setWarn(logger->discard());
    logger->setError(logger->discard());
    qpdf->setLogger(logger);
    qpdf->setSuppressWarnings(true);
    return qpdf;
}

// A file is usable only when its Catalog is a dictionary: everything else hangs from it.
bool hasCatalog(QPDF& qpdf, std::string* whyNot) {
    QPDFObjectHandle root = qpdf.getRoot();
    if (!root.isDictionary()) {
        tell(whyNot, "the file has no Catalog dictionary");
        return false;
    }
    return true;
}

// Page-tree chains longer than this are damage, not structure.
constexpr int kMaxInheritanceDepth = 256;

std::optional<Rect> rectOf(QPDFObjectHandle box) {
    if (!box.isArray() || box.getArrayNItems() != 4) {
        return std::nullopt;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle n = box.getArrayItem(i);
        if (!n.isNumber()) {
            return std::nullopt;
        }
        v[i] = n.getNumericValue();
    }
    const double x0 = std::min(v[0], v[2]);
    const double y0 = std::min(v[1], v[3]);
    return Rect{{x0, y0}, {std::max(v[0], v[2]) - x0, std::max(v[1], v[3]) - y0}};
}

// The key's box on the page or, for inheritable keys, the nearest ancestor's.
std::optional<Rect> boxOf(QPDFObjectHandle page, const char* key, bool inheritable) {
    std::set<QPDFObjGen> seen;
    for (int depth = 0; page.isDictionary() && depth < kMaxInheritanceDepth; ++depth) {
        if (page.isIndirect() && !seen.insert(page.getObjGen()).second) {
            break;
        }
        if (auto rect = rectOf(page.getKey(key))) {
            return rect;
        }
        if (!inheritable) {
            break;
        }
        page = page.getKey("/Parent");
    }
    return std::nullopt;
}

} // namespace

Document::Document(Token, std::shared_ptr<detail::DocumentState> state)
    : state_(std::move(state)) {}

Document::~Document() = default;

template <typename Process>
std::unique_ptr<Document> Document::parse(std::shared_ptr<detail::DocumentState> state,
                                          Process&& process, std::string* whyNot) {
    state->qpdf = quietParser();
    try {
        process(*state);
        if (!hasCatalog(*state->qpdf, whyNot)) {
            return nullptr;
        }
    } catch (const QPDFExc& e) {
        tell(whyNot, e.getErrorCode() == qpdf_e_password ? std::string(kPasswordNeeded) : e.what());
        return nullptr;
    } catch (const std::exception& e) {
        tell(whyNot, e.what());
        return nullptr;
    }
    return std::make_unique<Document>(Token{}, std::move(state));
}

std::unique_ptr<Document> Document::open(const std::string& path, std::string* whyNot) {
    std::error_code error;
    // Only regular files: a folder cannot be read and a pipe could block the caller for ever.
    if (!std::filesystem::is_regular_file(path, error)) {
        tell(whyNot, std::filesystem::is_directory(path, error) ? "the path is a folder"
                                                                : "the path is no regular file");
        return nullptr;
    }
    // The empty password opens files that are encrypted without a user password.
    return parse(
        std::make_shared<detail::DocumentState>(),
        [&path](detail::DocumentState& s) {
            // Read through a file, qpdf seeks and reads again for every token: a small file is
            // read whole and parsed from memory, with the same name in messages.
            std::error_code sizeError;
            std::ifstream in;
            if (std::filesystem::file_size(path, sizeError) <= kReadWhole && !sizeError) {
                in.open(path, std::ios::binary);
            }
            if (in.is_open()) {
                s.memory.assign(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
            }
            if (in.is_open() && !in.bad()) {
                s.qpdf->processMemoryFile(path.c_str(), s.memory.data(), s.memory.size(), "");
            } else {
                s.memory.clear();
                s.qpdf->processFile(path.c_str(), "");
            }
            std::error_code ignored;
            s.path = std::filesystem::absolute(path, ignored).lexically_normal().string();
        },
        whyNot);
}

std::unique_ptr<Document> Document::openData(std::string bytes, std::string* whyNot) {
    auto state = std::make_shared<detail::DocumentState>();
    state->memory = std::move(bytes);
    return parse(
        std::move(state),
        [](detail::DocumentState& s) {
            s.qpdf->processMemoryFile("memory", s.memory.data(), s.memory.size(), "");
        },
        whyNot);
}

Object Document::catalog() const {
    try {
        return detail::ObjectState::wrap(state_->qpdf->getRoot(), state_->qpdf);
    } catch (...) {
        return Object{};
    }
}

Object Document::info() const {
    try {
        QPDFObjectHandle info = state_->qpdf->getTrailer().getKey("/Info");
        if (!info.isDictionary()) {
            return Object{};
        }
        return detail::ObjectState::wrap(info, state_->qpdf);
    } catch (...) {
        return Object{};
    }
}

void Document::forgetObject(const Object& object) {
    if (!object.state_ || object.state_->qpdf.lock() != state_->qpdf) {
        return;
    }
    try {
        QPDFObjectHandle& handle = object.state_->handle;
        if (!handle.isIndirect()) {
            return;
        }
        // An empty container in the cache's place frees the parsed value (and the direct
        // objects inside it) once no handle holds them; not null, which would make the entries
        // referring to it vanish. A stream can only be replaced by a direct object.
        if (handle.isArray()) {
            state_->qpdf->replaceObject(handle.getObjGen(), QPDFObjectHandle::newArray());
        } else if (handle.isDictionary() || handle.isStream()) {
            state_->qpdf->replaceObject(handle.getObjGen(), QPDFObjectHandle::newDictionary());
        }
    } catch (...) {
        // Kept as it is: only memory is at stake.
    }
}

bool Document::isEncrypted() const {
    return state_->qpdf->isEncrypted();
}

std::string Document::version() const {
    try {
        return state_->qpdf->getPDFVersion();
    } catch (...) {
        return {};
    }
}

std::size_t Document::pageCount() const {
    if (!state_->pages) {
        try {
            state_->pages = state_->qpdf->getAllPages();
        } catch (...) {
            state_->pages.emplace();
        }
    }
    return state_->pages->size();
}

std::optional<Page> Document::page(std::size_t index) const {
    if (index >= pageCount()) {
        return std::nullopt;
    }
    try {
        const QPDFObjectHandle& node = state_->pages->at(index);
        const Rect media = boxOf(node, "/MediaBox", true).value_or(Rect{{0, 0}, {612, 792}});
        const Rect crop = boxOf(node, "/CropBox", true).value_or(media);
        const Rect trim = boxOf(node, "/TrimBox", false).value_or(crop);
        return Page(state_->path, index + 1, media, crop, trim);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace plat::pdf
