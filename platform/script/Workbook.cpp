/*
 * Reads a spreadsheet workbook from its zip archive and answers questions with the texts its cells
 * display. Opening reads the sheet list, the shared strings and the styles; a worksheet and its
 * drawing are read when first asked for and then kept. Cells copy their shared strings as the
 * sheet loads, while number formats are applied at each answer, so strings and styles have to be
 * in place before a sheet is used. Rows and the cells in them are kept sorted, which the binary
 * searches rely on. Reads of members draw on one budget of inflated bytes, and failures leave as
 * std::runtime_error.
 */
#include "platform/script/Workbook.h"

#include "platform/script/CellFormatter.h"
#include "platform/script/ZipArchive.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace plat {

namespace {

// Also the largest value of three-letter columns that parseRef accepts: X=24, F=6, D=4 gives
// 24*676 + 6*26 + 4 = 16384.
constexpr std::uint32_t kMaxColumn = 16384; // XFD
constexpr std::uint32_t kMaxRow = 1048576;

// Marked noreturn, so code after a check may use the checked value without an else branch.
[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

// Names compare without their namespace prefix: workbook parts come with and without one.
std::string_view localName(const char* name) {
    const std::string_view text(name);
    const std::size_t colon = text.rfind(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

bool named(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && localName(node.name()) == name;
}

// The first match, or a null node. pugixml lets a null node be asked for children, attributes and
// text and gives empty ones, so calls can be chained without testing each step.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (named(c, name)) {
            return c;
        }
    }
    return {};
}

// An absent attribute and an empty one both give an empty string. Since the prefix is dropped,
// "id" finds "r:id" but not "sheetId".
std::string attribute(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (localName(a.name()) == name) {
            return a.value();
        }
    }
    return {};
}

// The whole text has to be the number: "12a", " 12" and an empty text give nothing, and so does a
// value too large for T. from_chars ignores the process locale, so the decimal separator is the
// "." that the file format uses.
template <class T>
std::optional<T> parseNumber(std::string_view text) {
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "B12" -> column 2, row 12; a part may be missing ("B", "12").
struct CellRef {
    std::uint32_t column = 0;
    std::uint32_t row = 0;
};

// Letters count in base 26 with A as 1, so "AB" is 1*26 + 2 = 28. A missing part is left at 0,
// which callers must test for; needRow refuses a missing row but not a missing column. Lower-case
// letters and "$" are not accepted.
std::optional<CellRef> parseRef(std::string_view text, bool needRow) {
    CellRef ref;
    std::size_t i = 0;
    // Three letters at most keep the sum far from overflow; a fourth letter is refused below.
    while (i < text.size() && i < 3 && text[i] >= 'A' && text[i] <= 'Z') {
        ref.column = ref.column * 26 + static_cast<std::uint32_t>(text[i] - 'A' + 1);
        ++i;
    }
    if (i < text.size() && text[i] >= 'A' && text[i] <= 'Z') {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(i);
    if (!digits.empty()) {
        const auto row = parseNumber<std::uint32_t>(digits);
        if (!row) {
            return std::nullopt;
        }
        ref.row = *row;
    } else if (needRow) {
        return std::nullopt;
    }
    if (ref.column > kMaxColumn || ref.row > kMaxRow) {
        return std::nullopt;
    }
    return ref;
}

// The text of an "si" or "is" element: its own "t" or its runs' "t"; phonetic runs are hints,
// not text.
std::string richText(const pugi::xml_node& node) {
    std::string out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (named(c, "t")) {
            out += c.text().get();
        } else if (named(c, "r")) {
            out += child(c, "t").text().get();
        }
    }
    return out;
}

// A target relative to the part's folder, ".." resolved; nothing above the archive's root.
std::string resolveTarget(const std::string& partFolder, const std::string& target) {
    // A leading slash means the archive's root, so the part's folder is left out. Otherwise
    // "xl/worksheets/" with "../drawings/drawing1.xml" gives "xl/drawings/drawing1.xml".
    std::string joined = target.starts_with('/') ? target.substr(1) : partFolder + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        // With no further slash the part runs to the end of the text; start then becomes size + 1,
        // which ends the loop.
        const std::size_t slash = std::min(joined.find('/', start), joined.size());
        const std::string part = joined.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const auto& part : parts) {
        out += out.empty() ? part : "/" + part;
    }
    return out;
}

// Keeps the trailing slash, so a name can be appended directly; a member at the root gives an
// empty folder.
std::string folderOf(const std::string& member) {
    const std::size_t slash = member.rfind('/');
    return slash == std::string::npos ? std::string() : member.substr(0, slash + 1);
}

// Relationships of a part lie in a "_rels" folder beside it: "xl/workbook.xml" has
// "xl/_rels/workbook.xml.rels".
std::string relsOf(const std::string& member) {
    const std::size_t slash = member.rfind('/');
    const std::string name = slash == std::string::npos ? member : member.substr(slash + 1);
    return folderOf(member) + "_rels/" + name + ".rels";
}

struct Relationship {
    std::string type;
    std::string target;
};

// Parsed in the member's own buffer, which the document then owns: a worksheet is the largest
// thing a workbook holds, and a copy of it would double the peak. A text of blanks alone is
// kept where it is an element's only content ("<t> </t>").
pugi::xml_document parse(const std::string& member, std::string bytes) {
    pugi::xml_document doc;
    // The document frees this buffer itself, so it must come from pugixml's own allocator and not
    // from new. The extra byte keeps the request above zero for an empty member.
    void* buffer = pugi::get_memory_allocation_function()(bytes.size() + 1);
    if (buffer == nullptr) {
        fail(member + ": out of memory");
    }
    bytes.copy(static_cast<char*>(buffer), bytes.size());
    const std::size_t size = bytes.size();
    // Releases the string before parsing starts, so it does not take up memory beside the node
    // tree. The size has to be saved first.
    bytes = std::string();
    const pugi::xml_parse_result result = doc.load_buffer_inplace_own(
        buffer, size, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) {
        fail(member + ": " + result.description());
    }
    return doc;
}

} // namespace

Workbook::Workbook(Key, std::unique_ptr<ZipArchive> archive, const WorkbookLimits& limits)
    : archive_(std::move(archive)), limits_(limits) {}

Workbook::~Workbook() = default;

// Gives a workbook whose sheet list, strings and styles are read, or throws. When reading fails,
// the unique_ptr destroys the half-read workbook and the caller never sees it.
std::unique_ptr<Workbook> Workbook::open(const std::string& path, const WorkbookLimits& limits) {
    std::string error;
    auto archive = ZipArchive::open(path, limits, &error);
    if (!archive) {
        fail(error);
    }
    auto book = std::make_unique<Workbook>(Key(), std::move(archive), limits);
    book->readWorkbook();
    return book;
}

std::string Workbook::readMember(const std::string& member) {
    auto bytes = readOptionalMember(member);
    if (!bytes) {
        fail(member + ": no such member");
    }
    return std::move(*bytes);
}

// Gives nothing for a member the archive does not hold, which callers treat as an optional part
// left out. A member that is there but cannot be read within the limits throws.
std::optional<std::string> Workbook::readOptionalMember(const std::string& member) {
    if (!archive_->contains(member)) {
        return std::nullopt;
    }
    // What remains of the total budget, with min keeping the unsigned subtraction from wrapping.
    // With maxOpenBytes 100, 90 already inflated and maxMemberBytes 30, this read may give 10
    // bytes.
    const std::uint64_t left = limits_.maxOpenBytes - std::min(inflated_, limits_.maxOpenBytes);
    std::string error;
    auto bytes = archive_->read(member, std::min(limits_.maxMemberBytes, left), &error);
    if (!bytes) {
        // The message follows the tighter limit: the total when it left less than one member may
        // take, else the archive's own error.
        fail(left < limits_.maxMemberBytes ? member + ": the workbook inflates to more than " +
                                                 std::to_string(limits_.maxOpenBytes) + " bytes"
                                           : error);
    }
    // Nothing is cached here, so reading a member again is charged again.
    inflated_ += bytes->size();
    return bytes;
}

// Finds the workbook part through the root relationships, or at its usual path when they do not
// name one. Then it fills the sheet list in document order and loads strings and styles. Only the
// workbook part itself must exist.
void Workbook::readWorkbook() {
    std::string workbookMember = "xl/workbook.xml";
    if (const auto rootRels = readOptionalMember("_rels/.rels")) {
        const pugi::xml_document doc = parse("_rels/.rels", *rootRels);
        for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
            if (named(r, "Relationship") && attribute(r, "Type").ends_with("/officeDocument")) {
                workbookMember = resolveTarget("", attribute(r, "Target"));
                break;
            }
        }
    }
    const pugi::xml_document doc = parse(workbookMember, readMember(workbookMember));
    const pugi::xml_node root = doc.document_element();

    std::map<std::string, Relationship> rels;
    const std::string folder = folderOf(workbookMember);
    if (const auto bytes = readOptionalMember(relsOf(workbookMember))) {
        const pugi::xml_document relDoc = parse(relsOf(workbookMember), *bytes);
        for (pugi::xml_node r = relDoc.document_element().first_child(); r; r = r.next_sibling()) {
            // An external target is an address outside the archive, not a member name, so it must
            // not be resolved as one.
            if (named(r, "Relationship") && attribute(r, "TargetMode") != "External") {
                rels[attribute(r, "Id")] = {attribute(r, "Type"),
                                            resolveTarget(folder, attribute(r, "Target"))};
            }
        }
    }
    const std::string pr = attribute(child(root, "workbookPr"), "date1904");
    date1904_ = pr == "1" || pr == "true";

    std::size_t position = 0;
    for (pugi::xml_node s = child(root, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!named(s, "sheet")) {
            continue;
        }
        // Counts sheet elements from 1 for the fallback name: the second sheet without a
        // relationship is looked for as "worksheets/sheet2.xml" in the workbook's folder.
        ++position;
        Sheet sheet;
        const auto rel = rels.find(attribute(s, "id"));
        sheet.member = rel != rels.end()
                           ? rel->second.target
                           : folder + "worksheets/sheet" + std::to_string(position) + ".xml";
        // sheetNames_ and sheets_ grow together, so an index from sheetIndex is valid for both.
        sheetNames_.push_back(attribute(s, "name"));
        sheets_.push_back(std::move(sheet));
    }
    // Default names, which hold unless a relationship of the matching type gives another target.
    std::string strings = folder + "sharedStrings.xml";
    std::string styles = folder + "styles.xml";
    for (const auto& [id, rel] : rels) {
        if (rel.type.ends_with("/sharedStrings")) {
            strings = rel.target;
        } else if (rel.type.ends_with("/styles")) {
            styles = rel.target;
        }
    }
    readSharedStrings(strings);
    readStyles(styles);
}

void Workbook::readSharedStrings(const std::string& member) {
    const auto bytes = readOptionalMember(member);
    if (!bytes) {
        return;
    }
    const pugi::xml_document doc = parse(member, *bytes);
    for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling()) {
        if (!named(si, "si")) {
            continue;
        }
        // Tested before the append, so exactly maxSharedStrings strings are allowed.
        if (sharedStrings_.size() >= limits_.maxSharedStrings) {
            fail(member + ": more than " + std::to_string(limits_.maxSharedStrings) +
                 " shared strings");
        }
        // Cells refer to strings by position, so an si with no text still takes its place in the
        // list.
        sharedStrings_.push_back(richText(si));
    }
}

// Joins two tables: customFormats_ maps a format id to its code, styleFormats_ maps a cell's style
// number to a format id. displayed follows them in turn.
void Workbook::readStyles(const std::string& member) {
    const auto bytes = readOptionalMember(member);
    if (!bytes) {
        return;
    }
    const pugi::xml_document doc = parse(member, *bytes);
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node f = child(root, "numFmts").first_child(); f; f = f.next_sibling()) {
        if (named(f, "numFmt")) {
            if (const auto id = parseNumber<int>(attribute(f, "numFmtId"))) {
                customFormats_[*id] = attribute(f, "formatCode");
            }
        }
    }
    for (pugi::xml_node xf = child(root, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
        if (named(xf, "xf")) {
            // A missing or malformed id counts as format 0. Skipping the entry instead would shift
            // the style numbers of those after it.
            styleFormats_.push_back(parseNumber<int>(attribute(xf, "numFmtId")).value_or(0));
        }
    }
}

// No name means the first sheet. Names must match exactly, including case; of two equal names the
// first is taken. Gives nothing for an unknown name or a workbook without sheets.
std::optional<std::size_t> Workbook::sheetIndex(const std::optional<std::string>& name) const {
    if (sheetNames_.empty()) {
        return std::nullopt;
    }
    if (!name) {
        return 0;
    }
    const auto it = std::find(sheetNames_.begin(), sheetNames_.end(), *name);
    if (it == sheetNames_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - sheetNames_.begin());
}

// Loads the sheet on first use. loaded is set after readSheet returns, so a sheet whose reading
// threw is not taken for a loaded one. An index out of range throws from at.
Workbook::Sheet& Workbook::sheet(std::size_t index) {
    Sheet& s = sheets_.at(index);
    if (!s.loaded) {
        readSheet(s);
        s.loaded = true;
    }
    return s;
}

void Workbook::readSheet(Sheet& sheet) {
    const pugi::xml_document doc = parse(sheet.member, readMember(sheet.member));
    const pugi::xml_node root = doc.document_element();
    std::uint64_t cellCount = 0;
    std::uint32_t rowNumber = 0;
    for (pugi::xml_node r = child(root, "sheetData").first_child(); r; r = r.next_sibling()) {
        if (!named(r, "row")) {
            continue;
        }
        const auto number = parseNumber<std::uint32_t>(attribute(r, "r"));
        // A row with a missing or unusable number follows the one before it: after row 7 comes 8.
        // Numbers read from the file are already in range, so the test below can fail only through
        // this counting.
        rowNumber = number && *number >= 1 && *number <= kMaxRow ? *number : rowNumber + 1;
        if (rowNumber > kMaxRow) {
            fail(sheet.member + ": a row beyond " + std::to_string(kMaxRow));
        }
        Row row;
        row.row = rowNumber;
        std::uint32_t column = 0;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!named(c, "c")) {
                continue;
            }
            const auto ref = parseRef(attribute(c, "r"), false);
            // Only the column of the reference counts; the row comes from the enclosing element. A
            // cell without a usable reference takes the next column, so after C comes D.
            column = ref && ref->column >= 1 ? ref->column : column + 1;
            if (column > kMaxColumn) {
                fail(sheet.member + ": a column beyond XFD");
            }
            // Counted before the value is looked at, so cells that hold only a style use up the
            // limit too.
            if (++cellCount > limits_.maxAnswerCells) {
                fail(sheet.member + ": more than " + std::to_string(limits_.maxAnswerCells) +
                     " cells");
            }
            Cell cell;
            cell.column = column;
            cell.style = parseNumber<std::uint32_t>(attribute(c, "s")).value_or(0);
            const std::string type = attribute(c, "t");
            const std::string value = child(c, "v").text().get();
            if (type == "s") {
                const auto index = parseNumber<std::size_t>(value);
                cell.kind = Cell::Kind::kText;
                // An index that is malformed or past the end leaves a text cell with empty text
                // and does not fail the sheet.
                if (index && *index < sharedStrings_.size()) {
                    cell.text = sharedStrings_[*index];
                }
            } else if (type == "inlineStr") {
                cell.kind = Cell::Kind::kText;
                cell.text = richText(child(c, "is"));
            } else if (type == "str" || type == "d") {
                cell.kind = Cell::Kind::kText;
                cell.text = value;
            } else if (type == "b") {
                cell.kind = Cell::Kind::kBool;
                cell.number = value == "1" ? 1 : 0;
            } else if (type == "e") {
                cell.kind = Cell::Kind::kError;
                cell.text = value;
            } else {
                // Reached for the numeric type and for a missing or unknown one.
                const auto numeric = parseNumber<double>(value);
                if (!numeric) {
                    continue; // a cell without a cached value shows nothing
                }
                cell.number = *numeric;
            }
            row.cells.push_back(std::move(cell));
        }
        // The file's order is not relied on: find needs ascending columns. Stable sorting keeps
        // cells with the same column in file order.
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const Cell& a, const Cell& b) { return a.column < b.column; });
        sheet.rows.push_back(std::move(row));
    }
    std::stable_sort(sheet.rows.begin(), sheet.rows.end(),
                     [](const Row& a, const Row& b) { return a.row < b.row; });

    // The drawing element holds just a relationship id. Without the id, the sheet's relationships
    // or a match in them, the sheet simply has no pictures.
    const std::string drawingId = attribute(child(root, "drawing"), "id");
    if (drawingId.empty()) {
        return;
    }
    const auto rels = readOptionalMember(relsOf(sheet.member));
    if (!rels) {
        return;
    }
    const pugi::xml_document relDoc = parse(relsOf(sheet.member), *rels);
    for (pugi::xml_node r = relDoc.document_element().first_child(); r; r = r.next_sibling()) {
        if (named(r, "Relationship") && attribute(r, "Id") == drawingId) {
            readDrawing(sheet, resolveTarget(folderOf(sheet.member), attribute(r, "Target")));
            break;
        }
    }
}

// Collects the pictures anchored on the sheet. Each goes from the anchor's embed id through the
// drawing's own relationships to a media member, whose file name gives the picture number. Anchors
// that lack a position or a known target are passed over.
void Workbook::readDrawing(Sheet& sheet, const std::string& member) {
    const auto bytes = readOptionalMember(member);
    if (!bytes) {
        return;
    }
    const pugi::xml_document doc = parse(member, *bytes);
    std::map<std::string, std::string> media;
    if (const auto rels = readOptionalMember(relsOf(member))) {
        const pugi::xml_document relDoc = parse(relsOf(member), *rels);
        for (pugi::xml_node r = relDoc.document_element().first_child(); r; r = r.next_sibling()) {
            if (named(r, "Relationship")) {
                media[attribute(r, "Id")] = resolveTarget(folderOf(member), attribute(r, "Target"));
            }
        }
    }
    for (pugi::xml_node a = doc.document_element().first_child(); a; a = a.next_sibling()) {
        if (!named(a, "twoCellAnchor") && !named(a, "oneCellAnchor")) {
            continue;
        }
        const pugi::xml_node from = child(a, "from");
        // Anchors count columns and rows from 0, unlike cells; pictureCells adds 1 to both.
        const auto column = parseNumber<std::uint32_t>(child(from, "col").text().get());
        const auto row = parseNumber<std::uint32_t>(child(from, "row").text().get());
        const pugi::xml_node blip = child(child(child(a, "pic"), "blipFill"), "blip");
        const auto target = media.find(attribute(blip, "embed"));
        if (!column || !row || target == media.end()) {
            continue;
        }
        // "xl/media/image12.png" is picture 12.
        const std::string& path = target->second;
        const std::string name = path.substr(path.rfind('/') + 1);
        if (!name.starts_with("image")) {
            continue;
        }
        // Takes the digits after "image", which is five characters long: in "image12.png" they end
        // at 7, so two are read. "image.png" has none and is passed over.
        const std::size_t digitsEnd = name.find_first_not_of("0123456789", 5);
        const auto number = parseNumber<std::uint32_t>(std::string_view(name).substr(
            5, (digitsEnd == std::string::npos ? name.size() : digitsEnd) - 5));
        // pictureCells builds one pair for each number up to the highest, so this bound also
        // limits the size of its answer.
        if (!number || *number == 0 || *number > limits_.maxEntries) {
            continue;
        }
        sheet.pictures.push_back({*number, *column, *row});
    }
}

// Two binary searches, row then column, both counted from 1. Null when the sheet stores no such
// cell.
const Workbook::Cell* Workbook::find(const Sheet& sheet, std::uint32_t row,
                                     std::uint32_t column) const {
    const auto r = std::lower_bound(sheet.rows.begin(), sheet.rows.end(), row,
                                    [](const Row& a, std::uint32_t n) { return a.row < n; });
    if (r == sheet.rows.end() || r->row != row) {
        return nullptr;
    }
    const auto c = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                                    [](const Cell& a, std::uint32_t n) { return a.column < n; });
    return c == r->cells.end() || c->column != column ? nullptr : &*c;
}

// Gives the text a cell shows. Its style leads to a format id, where the workbook's own code goes
// before the built-in one; a style number outside the table leaves no code. Truth values and
// errors ignore the format.
std::string Workbook::displayed(const Cell& cell, const CellFormatter& format) const {
    std::optional<std::string> code;
    if (cell.style < styleFormats_.size()) {
        const int id = styleFormats_[cell.style];
        const auto custom = customFormats_.find(id);
        code =
            custom != customFormats_.end() ? std::optional(custom->second) : format.builtInCode(id);
    }
    switch (cell.kind) {
    case Cell::Kind::kText:
        return code ? format.text(cell.text, *code) : cell.text;
    case Cell::Kind::kBool:
        return cell.number != 0 ? "TRUE" : "FALSE";
    case Cell::Kind::kError:
        return cell.text;
    case Cell::Kind::kNumber:
        break;
    }
    // "@" is the text format and has no number pattern to apply, so the number is shown as with no
    // code at all.
    if (!code || *code == "@") {
        return format.general(cell.number);
    }
    return format.number(cell.number, *code);
}

// Gives a list of rows, each a list of texts as wide as the range. Works in three steps: settle
// the end of the range, find the last row that shows anything, then fill the rows. Throws for a
// malformed range or too large an answer; a range that shows nothing gives an empty list.
Value Workbook::displayedText(std::size_t index, const std::string& range,
                              const CellFormatter& format) {
    const std::size_t colon = range.find(':');
    if (colon == std::string::npos) {
        fail("invalid range \"" + range + "\"");
    }
    const auto start = parseRef(std::string_view(range).substr(0, colon), true);
    const std::string_view endText = std::string_view(range).substr(colon + 1);
    Sheet& s = sheet(index);
    // parseRef lets a start without letters through with column 0, and "A0" with row 0. Both are
    // refused here, as the subtractions below count from a start of at least 1.
    if (!start || start->column == 0 || start->row == 0) {
        fail("invalid range \"" + range + "\"");
    }
    CellRef end{};
    if (endText.empty()) {
        for (const Row& row : s.rows) {
            for (const Cell& cell : row.cells) {
                // A cell counts as used by what it shows, so one with empty text does not widen
                // the range. Column and row grow separately: B2 and D1 together give the end D2.
                if (!displayed(cell, format).empty()) {
                    end.column = std::max(end.column, cell.column);
                    end.row = std::max(end.row, row.row);
                }
            }
        }
    } else if (endText.starts_with('@')) {
        end = {0, 0}; // column 0: nothing to read
    } else {
        const auto parsed = parseRef(endText, true);
        if (!parsed) {
            fail("invalid range \"" + range + "\"");
        }
        end = *parsed;
    }
    Value rows = Value::array();
    if (end.column < start->column || end.row < start->row) {
        return rows;
    }
    // Rows after the last one with a value in the range's columns are not part of the answer.
    std::uint32_t last = 0;
    for (const Row& row : s.rows) {
        if (row.row < start->row || row.row > end.row) {
            continue;
        }
        for (const Cell& cell : row.cells) {
            if (cell.column >= start->column && cell.column <= end.column &&
                !displayed(cell, format).empty()) {
                // Rows ascend, so the last assignment is the highest row. One visible cell settles
                // a row. Rows start at 1, which leaves 0 free to mean none.
                last = row.row;
                break;
            }
        }
    }
    if (last == 0) {
        return rows;
    }
    // The product needs 64 bits: a full sheet is 16384 * 1048576 = 17179869184 cells. It is
    // checked before any row is built.
    const std::uint64_t width = end.column - start->column + 1;
    const std::uint64_t height = last - start->row + 1;
    if (width * height > limits_.maxAnswerCells) {
        fail("the range holds " + std::to_string(width * height) + " cells, more than " +
             std::to_string(limits_.maxAnswerCells));
    }
    auto rowIt = std::lower_bound(s.rows.begin(), s.rows.end(), start->row,
                                  [](const Row& a, std::uint32_t n) { return a.row < n; });
    for (std::uint32_t r = start->row; r <= last; ++r) {
        // Starts with a blank text for each column, so gaps between stored cells keep their place.
        // With only row 3 filled, "A1:C10" gives three rows of three texts, the first two rows
        // blank.
        Value::ArrayItems texts(width, Value(std::string()));
        // Stored rows can have gaps; rowIt waits until r reaches its row, and the rows between
        // stay blank.
        if (rowIt != s.rows.end() && rowIt->row == r) {
            for (const Cell& cell : rowIt->cells) {
                if (cell.column >= start->column && cell.column <= end.column) {
                    texts[cell.column - start->column] = Value(displayed(cell, format));
                }
            }
            ++rowIt;
        }
        rows.append(Value::array(std::move(texts)));
    }
    return rows;
}

// Gives a pair for each picture number from 1 to the highest placed: the text of the first row's
// cell in the picture's column, and the picture's row number as text.
Value Workbook::pictureCells(std::size_t index, const CellFormatter& format) {
    Sheet& s = sheet(index);
    std::uint32_t count = 0;
    for (const Picture& p : s.pictures) {
        count = std::max(count, p.media);
    }
    Value pairs = Value::array();
    for (std::uint32_t n = 1; n <= count; ++n) {
        // A picture placed twice counts at its first anchor.
        const auto it = std::find_if(s.pictures.begin(), s.pictures.end(),
                                     [n](const Picture& p) { return p.media == n; });
        Value pair = Value::array();
        // A number with no anchor still gets a pair of empty texts, so pair n belongs to picture
        // n. Pictures 1 and 3 alone give three pairs.
        if (it == s.pictures.end()) {
            pair.append(Value(std::string()));
            pair.append(Value(std::string()));
        } else {
            const Cell* header = find(s, 1, it->column + 1);
            pair.append(Value(header != nullptr ? displayed(*header, format) : std::string()));
            // The row goes from counting at 0 to counting at 1, so anchor row 4 gives "5".
            // Widening before the addition keeps the largest 32-bit value from wrapping to 0.
            pair.append(Value(std::to_string(std::uint64_t{it->row} + 1)));
        }
        pairs.append(std::move(pair));
    }
    return pairs;
}

} // namespace plat
