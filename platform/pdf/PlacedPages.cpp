/*
 * Turns pages of other PDF files into form XObjects and puts them into a drawn PDF in place of
 * marker images. The work has two halves joined by an id, which is an index into forms_: add()
 * parses a source file, reads and checks one page and stores it as a form; finish() parses the
 * drawn file, recognises markers by their pixels and swaps in the forms. Between the two, the
 * caller paints marker(id) into its drawing, so add() must have returned the id first. The parsed
 * sources stay in sources_ until the object goes, because copied streams are still read from them
 * while finish() writes.
 */
#include "platform/pdf/PlacedPages.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <sys/mman.h>
#include <sys/stat.h>

namespace plat::pdf {

namespace detail {

// One placed file, open for the life of the export: copies of its objects read from it when
// the finished file is written.
struct PlacedSource {
    std::string memory; // processMemoryFile reads from here; goes after the parser
    std::shared_ptr<QPDF> qpdf;
    std::string name; // for messages
    // Empty while the file is usable. Once set it stays, so every later request for the same file
    // gets the same reason without another read.
    std::string failure;
    // Unset until the first page is asked for, which tells "not read yet" from a file whose page
    // list is empty.
    std::optional<std::vector<QPDFObjectHandle>> pages;
    // Holds only pages that passed all checks; a page that failed is read again when it is asked
    // for again.
    std::map<std::size_t, std::uint32_t> forms; // page number -> form id
};

// One page as a form: its decoded content and, in its source file, what the form dictionary
// refers to.
struct PlacedForm {
    PlacedSource* source = nullptr;
    // All content streams of the page joined, each followed by a newline.
    std::string content;
    std::array<double, 4> bbox{};
    // Maps bbox to the unit square, see unitMatrix.
    std::array<double, 6> matrix{};
    QPDFObjectHandle resources; // indirect in the source, or null
    QPDFObjectHandle group;     // indirect in the source, or null
};

} // namespace detail

namespace {

using detail::PlacedForm;
using detail::PlacedSource;

// Opens every marker. finish() compares these bytes before it reads an id out of the pixels.
constexpr std::array<std::uint8_t, 15> kSignature = {0x51, 0x56, 0x21, 0x9E, 0x03, 0x7D, 0x2B, 0xC4,
                                                     0xE8, 0x77, 0x10, 0xA6, 0xD2, 0x6F, 0x35};
// Bounds the climb through /Parent and the descent through /Kids. The sets of seen objects stop
// loops only among indirect objects, since a direct one has no number to remember.
constexpr int kMaxInheritance = 256;

// Each parser gets a logger of its own, because changing qpdf's default logger would silence every
// other user of it in the process. qpdf still repairs what it can, just without a message.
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

// A type of its own lets add() report a page over a limit as "cannot be used" rather than as
// damage. Its handler has to stand before the one for std::exception, which would catch it too.
struct LimitExceeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whole megabytes, rounded down, from 1 MB up: 67108864 gives "64 MB". Below that it counts bytes,
// since the cap can be a small rest of the total budget and would read as "0 MB".
std::string sizeText(std::size_t bytes) {
    return bytes >= (std::size_t{1} << 20) ? std::to_string(bytes >> 20) + " MB"
                                           : std::to_string(bytes) + " bytes";
}

// Collects decoded stream bytes up to a cap.
class CappedSink final : public Pipeline {
public:
    CappedSink(std::string& out, std::size_t cap)
        : Pipeline("capped", nullptr), out_(out), cap_(cap) {}
    void write(unsigned char const* data, size_t len) override {
        // out_ never grows past cap_, so the subtraction cannot wrap as long as the string starts
        // within the cap. With a cap of 256 and 250 bytes held, 6 more fit and 7 throw, and
        // nothing of the refused piece is kept.
        if (len > cap_ - out_.size()) {
            overflowed = true;
            throw LimitExceeded("its content is larger than " + std::to_string(cap_ >> 20) + " MB");
        }
        out_.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    // pipeStreamData can answer an exception from the sink with a plain false. This flag survives
    // that and lets add() tell content that is too large from content that cannot be decoded.
    bool overflowed = false;

private:
    std::string& out_;
    std::size_t cap_;
};

// Hands the written file on in pieces of kPiece bytes; a refused write ends the writing. The
// writer hands over a few bytes at a time (a token, a line), and passing each on cost a system
// call per token.
class WriteSink final : public Pipeline {
public:
    // Only a reference is kept, so the function must outlive the sink.
    explicit WriteSink(const std::function<bool(std::string_view)>& write)
        : Pipeline("export", nullptr), write_(write) {
        buffer_.reserve(kPiece);
    }
    void write(unsigned char const* data, size_t len) override {
        buffer_.append(reinterpret_cast<const char*>(data), len);
        // The whole buffer goes out, not a slice of it, so a piece may be longer than kPiece:
        // 1,048,000 bytes held plus 4,000 new ones leave as one piece of 1,052,000.
        if (buffer_.size() >= kPiece) {
            flush();
        }
    }
    // The writer finishes its pipeline where nothing may throw: the rest goes out with flush,
    // after the writing.
    void finish() override {}
    // Must be called once more after the writer is done, or the last piece, shorter than kPiece,
    // is lost. An empty buffer makes no call. The exception on a refusal travels through the
    // writer and ends in finish() as false.
    void flush() {
        if (!buffer_.empty() && !write_(buffer_)) {
            throw std::runtime_error("the file could not be written");
        }
        buffer_.clear();
    }

private:
    static constexpr std::size_t kPiece = std::size_t{1} << 20;

    const std::function<bool(std::string_view)>& write_;
    std::string buffer_;
};

// The drawn file mapped into memory for qpdf: read through the stream, qpdf seeks and reads
// again for every token it parses, a system call or two each. Empty when it cannot be mapped.
class MappedFile {
public:
    // Sees the file as the system has it: bytes still in the stdio buffer of `file` are not in the
    // mapping, so the caller has to have flushed them.
    explicit MappedFile(std::FILE* file) {
        struct stat st {};
        const int fd = ::fileno(file);
        // mmap refuses a length of 0, and a stream that is no regular file may report that size.
        // data_ then stays null, and finish() reads through the stream instead.
        if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0) {
            return;
        }
        void* at =
            ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (at != MAP_FAILED) {
            data_ = static_cast<const char*>(at);
            size_ = static_cast<std::size_t>(st.st_size);
        }
    }
    ~MappedFile() {
        if (data_ != nullptr) {
            ::munmap(const_cast<char*>(data_), size_);
        }
    }
    // A copy would unmap the same range a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Placed files up to this size are read whole and parsed from memory, for the same reason.
constexpr std::uintmax_t kReadWhole = std::uintmax_t{4} << 20;

// The key on the page or, for inheritable keys, the nearest ancestor's; null when none.
QPDFObjectHandle inherited(QPDFObjectHandle page, const char* key) {
    // Stops a /Parent chain that leads back to a node already visited; the search then ends as if
    // no ancestor had the key.
    std::set<QPDFObjGen> seen;
    for (int depth = 0; depth < kMaxInheritance && page.isDictionary(); ++depth) {
        if (page.isIndirect() && !seen.insert(page.getObjGen()).second) {
            break;
        }
        QPDFObjectHandle value = page.getKey(key);
        if (!value.isNull()) {
            return value;
        }
        page = page.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

// Any two opposite corners are accepted and put in order: [612 792 0 0] becomes {0, 0, 612, 792}.
// Anything but four finite numbers gives nothing, and the caller falls back to another box.
std::optional<std::array<double, 4>> rectOf(QPDFObjectHandle box) {
    if (!box.isArray() || box.getArrayNItems() != 4) {
        return std::nullopt;
    }
    std::array<double, 4> v{};
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle n = box.getArrayItem(i);
        if (!n.isNumber() || !std::isfinite(n.getNumericValue())) {
            return std::nullopt;
        }
        v[static_cast<std::size_t>(i)] = n.getNumericValue();
    }
    return std::array<double, 4>{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]),
                                 std::max(v[1], v[3])};
}

// Page space to the unit square the marker image fills, the page shown upright (its /Rotate
// applied, clockwise as viewers do).
std::array<double, 6> unitMatrix(const std::array<double, 4>& b, long rotate) {
    const double x0 = b[0];
    const double y0 = b[1];
    const double w = b[2] - b[0];
    const double h = b[3] - b[1];
    std::array<double, 6> m{};
    double shownW = w;
    double shownH = h;
    switch (rotate) {
    case 90:
        m = {0, -1, 1, 0, -y0, w + x0};
        shownW = h;
        shownH = w;
        break;
    case 180:
        m = {-1, 0, 0, -1, w + x0, h + y0};
        break;
    case 270:
        m = {0, 1, -1, 0, h + y0, -x0};
        shownW = h;
        shownH = w;
        break;
    default:
        m = {1, 0, 0, 1, -x0, -y0};
        break;
    }
    // Entries 0, 2 and 4 make up x' and entries 1, 3 and 5 make up y', so each group is divided by
    // its own side. At 90 and 270 the sides have changed places.
    m[0] /= shownW;
    m[2] /= shownW;
    m[4] /= shownW;
    m[1] /= shownH;
    m[3] /= shownH;
    m[5] /= shownH;
    return m;
}

QPDFObjectHandle numbers(const double* v, std::size_t n) {
    QPDFObjectHandle a = QPDFObjectHandle::newArray();
    for (std::size_t i = 0; i < n; ++i) {
        // Negating a box edge at 0 gives -0.0, and adding 0.0 turns that into plain 0.
        a.appendItem(QPDFObjectHandle::newReal(v[i] + 0.0, 6, true)); // never "-0"
    }
    return a;
}

// Everything the page's resources reach is read once here, so the finished file is never the
// first to meet a damaged stream, and the limits hold for what the page pulls in.
void checkReachable(QPDFObjectHandle root, const PlacedPageLimits& limits,
                    std::chrono::steady_clock::time_point deadline) {
    // A stack on the heap instead of recursion, so deeply nested objects cannot exhaust the call
    // stack.
    std::vector<QPDFObjectHandle> todo{std::move(root)};
    std::set<QPDFObjGen> seen;
    std::size_t objects = 0;
    std::uint64_t streamBytes = 0;
    while (!todo.empty()) {
        QPDFObjectHandle o = todo.back();
        todo.pop_back();
        // Only indirect objects are remembered and counted, since only they can be reached twice
        // or form a loop. Direct ones lie within their parent and are simply walked through.
        if (o.isIndirect()) {
            if (!seen.insert(o.getObjGen()).second) {
                continue;
            }
            if (++objects > limits.maxObjects) {
                throw LimitExceeded("it uses more than " + std::to_string(limits.maxObjects) +
                                    " objects");
            }
            // The clock is read at every 256th object, as asking for each one would add cost for
            // little gain.
            if ((objects & 255) == 0 && std::chrono::steady_clock::now() > deadline) {
                throw LimitExceeded("reading it took too long");
            }
        }
        if (o.isPageObject()) {
            continue; // copies do not cross into other pages
        }
        if (o.isStream()) {
            // Fetching the raw data is what brings a damaged stream to light: the exception leaves
            // this function and add() refuses the page. The sum is of raw bytes, before any filter
            // is undone.
            streamBytes += o.getRawStreamData()->getSize();
            if (streamBytes > limits.maxStreamBytes) {
                throw LimitExceeded("its streams are too large");
            }
            todo.push_back(o.getDict());
        } else if (o.isDictionary()) {
            for (auto& item : o.ditems()) {
                todo.push_back(item.second);
            }
        } else if (o.isArray()) {
            for (auto& item : o.aitems()) {
                todo.push_back(item);
            }
        }
    }
}

// The pages in order when qpdf refuses the tree (a loop): every node once, the loop cut where
// it closes, as a viewer shows such a file.
std::vector<QPDFObjectHandle> pagesCuttingLoops(QPDFObjectHandle root) {
    std::vector<QPDFObjectHandle> pages;
    std::set<QPDFObjGen> seen;
    std::vector<std::pair<QPDFObjectHandle, int>> todo{{std::move(root), 0}};
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        // A node met a second time is skipped, so a page listed twice appears once here. Depth
        // catches chains of direct nodes, which `seen` cannot.
        if (!node.isDictionary() || depth > kMaxInheritance ||
            (node.isIndirect() && !seen.insert(node.getObjGen()).second)) {
            continue;
        }
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray()) {
            // A node without a /Kids array counts as a page, except the root, which would
            // otherwise turn a broken tree into one page.
            if (depth > 0) {
                pages.push_back(node);
            }
            continue;
        }
        const int n = kids.getArrayNItems();
        // Pushed last to first because the stack hands back the newest entry: kids A, B, C go in
        // as C, B, A and come out in document order, each with its subtree before the next.
        for (int i = n; i-- > 0;) {
            todo.emplace_back(kids.getArrayItem(i), depth + 1);
        }
    }
    return pages;
}

std::string damaged(const std::string& what) {
    return "the file is damaged beyond repair (" + what + ")";
}

} // namespace

PlacedPages::PlacedPages(PlacedPageLimits limits) : limits_(limits) {}

// Defined here, where PlacedSource and PlacedForm are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
PlacedPages::~PlacedPages() = default;

// The layout must match how finish() reads it: 15 signature bytes, the id's high half at 15 and
// 16, its low half at 18 and 19, fixed bytes in the rest. For id 0x00010203 those four are 00, 01,
// 02, 03.
PlacedPages::Marker PlacedPages::marker(std::uint32_t id) {
    Marker m{};
    std::memcpy(m.data(), kSignature.data(), kSignature.size());
    m[15] = static_cast<std::uint8_t>(id >> 24);
    m[16] = static_cast<std::uint8_t>(id >> 16);
    m[17] = 0x5A;
    m[18] = static_cast<std::uint8_t>(id >> 8);
    m[19] = static_cast<std::uint8_t>(id);
    m[20] = 0xA5;
    m[21] = 0x3C;
    m[22] = 0xC3;
    m[23] = 0x99;
    return m;
}

PlacedSource* PlacedPages::source(const std::string& path, const std::string* bytes,
                                  std::string& whyNot) {
    // An embedded copy is known by the address of its string, so the same string object finds the
    // file already parsed, while an equal copy elsewhere is parsed anew. The leading zero byte
    // keeps such a key apart from every real path; the length 10 is given because a C string would
    // end at that byte.
    const std::string key = bytes != nullptr
                                ? std::string("\0embedded:", 10) +
                                      std::to_string(reinterpret_cast<std::uintptr_t>(bytes))
                                : path;
    // The slot is filled on the first request whether parsing works or not. Each source sits
    // behind a unique_ptr, so pointers to it and into its memory stay valid as the map grows.
    auto& slot = sources_[key];
    if (!slot) {
        slot = std::make_unique<PlacedSource>();
        PlacedSource& s = *slot;
        s.name = path;
        s.qpdf = quietParser();
        try {
            if (bytes != nullptr) {
                if (bytes->size() > limits_.maxFileBytes) {
                    s.failure = "the file is too large";
                } else {
                    // qpdf keeps pointing into this buffer and reads objects from it on demand, up
                    // to the writing in finish(), so it must not change after this.
                    s.memory = *bytes;
                    s.qpdf->processMemoryFile(path.c_str(), s.memory.data(), s.memory.size());
                }
            } else {
                std::error_code ec;
                const auto status = std::filesystem::status(path, ec);
                if (!std::filesystem::exists(status)) {
                    s.failure = "the file is missing";
                } else if (!std::filesystem::is_regular_file(status)) {
                    s.failure = "it is no regular file";
                } else if (std::filesystem::file_size(path, ec) > limits_.maxFileBytes) {
                    // `in` stays in scope for the branches below, which is how the next one reads
                    // from the stream opened here.
                    s.failure = "the file is too large";
                } else if (std::ifstream in(path, std::ios::binary); !in.good()) {
                    s.failure = "the file cannot be read";
                } else if (std::filesystem::file_size(path, ec) <= kReadWhole && !ec) {
                    s.memory.assign(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
                    s.qpdf->processMemoryFile(path.c_str(), s.memory.data(), s.memory.size());
                } else {
                    // Larger files are not held in memory; qpdf reads them from disk as objects
                    // are needed, so the file must stay in place and unchanged until finish() is
                    // done.
                    s.qpdf->processFile(path.c_str());
                }
            }
            // getRoot() throws when the trailer has no /Root: that file is damaged too.
            if (s.failure.empty() && !s.qpdf->getRoot().isDictionary()) {
                s.failure = damaged("no Catalog");
            }
        } catch (const QPDFExc& e) {
            // A password is no damage, so it gets its own message. This handler comes first
            // because QPDFExc is itself a std::exception.
            s.failure = e.getErrorCode() == qpdf_e_password ? "it is locked with a password"
                                                            : damaged(e.getMessageDetail());
        } catch (const std::exception& e) {
            s.failure = damaged(e.what());
        }
    }
    if (!slot->failure.empty()) {
        whyNot = slot->name + ": " + slot->failure;
        return nullptr;
    }
    return slot.get();
}

std::optional<std::uint32_t> PlacedPages::add(const std::string& path, const std::string* bytes,
                                              std::size_t number, std::string& whyNot) {
    PlacedSource* s = source(path, bytes, whyNot);
    if (s == nullptr) {
        return std::nullopt;
    }
    // The same page of the same source keeps its id, so it costs its content budget once however
    // often it is placed.
    if (const auto it = s->forms.find(number); it != s->forms.end()) {
        return it->second;
    }
    const std::string page = s->name + ": page " + std::to_string(number);
    const auto deadline = std::chrono::steady_clock::now() + limits_.timeLimit;
    auto form = std::make_unique<PlacedForm>();
    try {
        if (!s->pages) {
            try {
                s->pages = s->qpdf->getAllPages();
            } catch (const std::exception&) {
                // Any failure of getAllPages leads here, and the list found this way is kept for
                // the later pages of this file.
                s->pages = pagesCuttingLoops(s->qpdf->getRoot().getKey("/Pages"));
            }
        }
        if (number < 1 || number > s->pages->size()) {
            whyNot = s->name + ": the file has no page " + std::to_string(number);
            return std::nullopt;
        }
        QPDFObjectHandle p = (*s->pages)[number - 1];
        auto box = rectOf(inherited(p, "/CropBox"));
        const auto media = rectOf(inherited(p, "/MediaBox"));
        if (!box) {
            // Without any usable box the page counts as US Letter, 612 x 792 points.
            box = media ? *media : std::array<double, 4>{0, 0, 612, 792};
        }
        const double w = (*box)[2] - (*box)[0];
        const double h = (*box)[3] - (*box)[1];
        // Written as a negation so that an empty side fails; past this point unitMatrix can
        // divide.
        if (!(w > 0 && h > 0) || w > limits_.maxSide || h > limits_.maxSide) {
            whyNot = page + " has a size out of range";
            return std::nullopt;
        }
        QPDFObjectHandle rotate = inherited(p, "/Rotate");
        // The remainder keeps the sign, so -90 stays -90 here and becomes 270 in the next step;
        // 450 becomes 90. A turn that is no multiple of 90, such as 45, is later taken as 0.
        long turn = rotate.isInteger() ? static_cast<long>(rotate.getIntValue() % 360) : 0;
        turn = turn < 0 ? turn + 360 : turn;
        form->bbox = *box;
        form->matrix = unitMatrix(*box, turn % 90 == 0 ? turn : 0);

        // The page may use its own limit or what is left of the total, whichever is less. As
        // contentBytes_ grows only by content that passed this cap, the difference cannot go below
        // zero.
        const std::size_t cap =
            std::min(limits_.maxContentBytes, limits_.maxTotalContentBytes - contentBytes_);
        CappedSink sink(form->content, cap);
        QPDFObjectHandle contents = p.getKey("/Contents");
        std::vector<QPDFObjectHandle> streams;
        if (contents.isStream()) {
            streams.push_back(contents);
        } else if (contents.isArray()) {
            // Array entries that are no streams are passed over, so one bad reference does not
            // cost the whole page. A page without content becomes an empty form.
            for (auto& item : contents.aitems()) {
                if (item.isStream()) {
                    streams.push_back(item);
                }
            }
        }
        for (auto& stream : streams) {
            bool filtered = false;
            const bool piped =
                stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_generalized, true);
            // A filter qpdf does not know leaves the bytes encoded: no content either.
            QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
            // Unfiltered bytes are fine when the stream names no filter or an empty list of them;
            // otherwise they are still encoded and would be nonsense as content.
            const bool encoded = !filtered && !filter.isNull() &&
                                 !(filter.isArray() && filter.getArrayNItems() == 0);
            if (!piped || encoded) {
                if (sink.overflowed) {
                    throw LimitExceeded("its content is larger than " + sizeText(cap));
                }
                whyNot = page + ": its content cannot be read";
                return std::nullopt;
            }
            // Content streams split anywhere between tokens.
            sink.write(reinterpret_cast<const unsigned char*>("\n"), 1);
            // Time is checked between streams; within one, the sink's cap bounds the work.
            if (std::chrono::steady_clock::now() > deadline) {
                throw LimitExceeded("reading it took too long");
            }
        }

        QPDFObjectHandle resources = inherited(p, "/Resources");
        if (resources.isDictionary()) {
            checkReachable(resources, limits_, deadline);
            // copyForeignObject in finish() takes only indirect objects, so a direct dictionary is
            // copied into a new object of the parsed source. The file on disk is not touched.
            // Without a dictionary the handle stays uninitialized, and finish() leaves the key
            // out.
            form->resources = resources.isIndirect()
                                  ? resources
                                  : s->qpdf->makeIndirectObject(resources.shallowCopy());
        }
        // Read from the page itself, as /Group is not an inheritable key.
        QPDFObjectHandle group = p.getKey("/Group");
        if (group.isDictionary()) {
            checkReachable(group, limits_, deadline);
            form->group =
                group.isIndirect() ? group : s->qpdf->makeIndirectObject(group.shallowCopy());
        }
    } catch (const LimitExceeded& e) {
        whyNot = page + " cannot be used: " + e.what();
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        whyNot = page + " cannot be used: out of memory";
        return std::nullopt;
    } catch (const QPDFExc& e) {
        whyNot = s->name + ": " + damaged(e.getMessageDetail());
        return std::nullopt;
    } catch (const std::exception& e) {
        whyNot = s->name + ": " + damaged(e.what());
        return std::nullopt;
    }
    // Reached only when the page passed everything, so a refused page uses up neither an id nor
    // any of the content budget.
    contentBytes_ += form->content.size();
    form->source = s;
    const auto id = static_cast<std::uint32_t>(forms_.size());
    forms_.push_back(std::move(form));
    s->forms[number] = id;
    return id;
}

bool PlacedPages::finish(std::FILE* drawn, const std::function<bool(std::string_view)>& write,
                         std::string& whyNot) {
    try {
        // Declared before the parser, which reads from it until it is gone.
        const MappedFile mapped(drawn);
        auto out = quietParser();
        if (mapped.data() != nullptr) {
            out->processMemoryFile("drawn PDF", mapped.data(), mapped.size());
        } else {
            out->processFile("drawn PDF", drawn, false);
        }
        // Marker images, by object, and what refers to them.
        std::map<QPDFObjGen, std::uint32_t> markers;
        // Taken before any form is added, so the search and the rewriting below touch the
        // drawing's own objects and never those of placed pages.
        const std::vector<QPDFObjectHandle> all = out->getAllObjects();
        for (QPDFObjectHandle o : all) {
            if (!o.isStream()) {
                continue;
            }
            QPDFObjectHandle d = o.getDict();
            // The cheap test on the dictionary comes first, so that of all images only those of 8
            // x 1 pixels are decoded.
            if (!d.getKey("/Subtype").isNameAndEquals("/Image") ||
                !d.getKey("/Width").isInteger() ||
                d.getKey("/Width").getIntValue() != kMarkerWidth ||
                !d.getKey("/Height").isInteger() || d.getKey("/Height").getIntValue() != 1) {
                continue;
            }
            std::string data;
            // A marker decodes to 24 bytes. The small cap ends the decoding early when an image
            // claims 8 x 1 pixels but holds far more.
            CappedSink sink(data, 256);
            if (!o.pipeStreamData(&sink, nullptr, 0, qpdf_dl_generalized, true) ||
                data.size() != sizeof(Marker) ||
                std::memcmp(data.data(), kSignature.data(), kSignature.size()) != 0) {
                continue;
            }
            const auto* b = reinterpret_cast<const std::uint8_t*>(data.data());
            const std::uint32_t id = (std::uint32_t{b[15]} << 24) | (std::uint32_t{b[16]} << 16) |
                                     (std::uint32_t{b[18]} << 8) | std::uint32_t{b[19]};
            // The id is checked against forms_ before it is used as an index. Comparing with a
            // freshly built marker then covers the fixed bytes between and after the id, which the
            // signature test leaves out.
            if (id < forms_.size() && std::memcmp(b, marker(id).data(), sizeof(Marker)) == 0) {
                markers[o.getObjGen()] = id;
            }
        }
        std::unordered_map<std::uint32_t, QPDFObjectHandle> local;
        // Builds the form for an id on first use and returns the same stream afterwards, so a page
        // painted ten times is stored once. A default-made handle is uninitialized, which marks a
        // slot not built yet.
        const auto formFor = [&](std::uint32_t id) {
            auto& slot = local[id];
            if (slot.isInitialized()) {
                return slot;
            }
            const PlacedForm& f = *forms_[id];
            QPDFObjectHandle stream = out->newStream(f.content);
            QPDFObjectHandle dict = stream.getDict();
            dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            dict.replaceKey("/BBox", numbers(f.bbox.data(), f.bbox.size()));
            dict.replaceKey("/Matrix", numbers(f.matrix.data(), f.matrix.size()));
            if (f.resources.isInitialized()) {
                // qpdf remembers what it has copied from each source, so a font shared by two
                // placed pages of one file arrives once. Stream data is fetched only at writing,
                // which is why the source has to be alive until then.
                dict.replaceKey("/Resources", out->copyForeignObject(f.resources));
            }
            if (f.group.isInitialized()) {
                dict.replaceKey("/Group", out->copyForeignObject(f.group));
            }
            slot = stream;
            return slot;
        };
        // Replaces the value under the same resource name, so the drawing's content needs no edit:
        // the operator that painted the marker now paints the form. getKeys returns a set of its
        // own, so replacing entries while going through it is fine.
        const auto rewrite = [&](QPDFObjectHandle xobjects) {
            if (!xobjects.isDictionary()) {
                return;
            }
            for (const std::string& key : xobjects.getKeys()) {
                QPDFObjectHandle v = xobjects.getKey(key);
                if (!v.isIndirect()) {
                    continue;
                }
                if (const auto it = markers.find(v.getObjGen()); it != markers.end()) {
                    xobjects.replaceKey(key, formFor(it->second));
                }
            }
        };
        if (!markers.empty()) {
            // An object may be a resource dictionary itself or a page or form that holds one. An
            // indirect /Resources is in `all` and gets its own turn, so only a direct one is
            // opened from its owner. Meeting the same dictionary twice does no harm, since a form
            // is not in `markers`.
            for (QPDFObjectHandle o : all) {
                QPDFObjectHandle d = o.isStream() ? o.getDict() : o;
                if (!d.isDictionary()) {
                    continue;
                }
                rewrite(d.getKey("/XObject"));
                QPDFObjectHandle resources = d.getKey("/Resources");
                if (resources.isDictionary() && !resources.isIndirect()) {
                    rewrite(resources.getKey("/XObject"));
                }
            }
        }
        WriteSink sink(write);
        QPDFWriter writer(*out);
        writer.setOutputPipeline(&sink);
        // The drawing's and the placed files' streams go out as they are; only the new forms
        // are compressed.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(true);
        // Only objects reachable from the trailer are written, so marker images that nothing
        // refers to any more drop out here.
        writer.write();
        sink.flush();
        return true;
    } catch (const std::bad_alloc&) {
        whyNot = "out of memory";
    } catch (const std::exception& e) {
        whyNot = e.what();
    }
    // Pieces may already have gone to `write` by the time of a failure, so after false the caller
    // has to discard what it received.
    return false;
}

} // namespace plat::pdf
