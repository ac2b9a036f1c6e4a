/*
 * Builds small spreadsheet archives for tests. The chained setters only collect sheets, strings,
 * styles, pictures and extra entries; write() turns them into XML parts and stores them with
 * libzip. Parts refer to each other through relationship files, so entry names, ids and targets
 * have to agree throughout write(). Extra members and links go in after the generated parts and
 * can replace them by name. Sheet and style content is inserted as raw XML, which lets a test
 * supply unusual markup.
 */
#include "WorkbookBuilder.h"

#include "platform/core/xml.h"

#include <zip.h>

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace qvtest {

namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves both as the namespace of the r: prefix and as the start of each relationship type, such
// as kRel + "/worksheet".
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";

// Stores one entry in the archive and replaces an existing one of the same name. For a link the
// bytes are the path it points to.
void add(zip_t* archive, const std::string& name, const std::string& bytes, bool isLink) {
    // libzip takes the bytes when the archive is written: keep them alive until then.
    auto* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
    bytes.copy(copy, bytes.size());
    // The final 1 hands the buffer to libzip, which releases it with free(); that is why it comes
    // from malloc and not from new.
    zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
    const zip_int64_t index =
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    // The archive takes over the source only on success. On failure it has to be freed here, and
    // the buffer goes with it.
    if (index < 0) {
        zip_source_free(source);
        throw std::runtime_error("cannot add " + name);
    }
    if (isLink) {
        // Unix keeps the file mode in the upper 16 bits of the attributes: S_IFLNK | 0777 is
        // 0xA1FF, stored as 0xA1FF0000. Without it the entry would be an ordinary file containing
        // a path.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
}

} // namespace

// Sheets are numbered from 1 in the order of these calls. The name is escaped when written;
// sheetData goes inside the sheetData element and extra directly behind it, both unescaped.
WorkbookBuilder& WorkbookBuilder::sheet(std::string name, std::string sheetData,
                                        std::string extra) {
    sheets_.push_back({std::move(name), std::move(sheetData), std::move(extra)});
    return *this;
}

// Replaces any earlier list. The flag makes even an empty list produce a string table.
WorkbookBuilder& WorkbookBuilder::sharedStrings(std::vector<std::string> strings) {
    strings_ = std::move(strings);
    haveStrings_ = true;
    return *this;
}

// Both arguments are XML fragments, written one after the other in this order into the style
// sheet.
WorkbookBuilder& WorkbookBuilder::styles(std::string numFmts, std::string cellXfs) {
    numFmts_ = std::move(numFmts);
    cellXfs_ = std::move(cellXfs);
    haveStyles_ = true;
    return *this;
}

WorkbookBuilder& WorkbookBuilder::date1904() {
    date1904_ = true;
    return *this;
}

// Adds any entry by its full name in the archive. Using the name of a generated part, such as
// "xl/styles.xml", replaces that part.
WorkbookBuilder& WorkbookBuilder::member(std::string name, std::string bytes) {
    members_.emplace_back(std::move(name), std::move(bytes));
    return *this;
}

WorkbookBuilder& WorkbookBuilder::link(std::string name, std::string target) {
    links_.emplace_back(std::move(name), std::move(target));
    return *this;
}

// sheetIndex counts from 1, while column and row are written unchanged into the anchor, where the
// format counts from 0. media is a file name below xl/media; write() only refers to it, so the
// image itself has to be added with member().
WorkbookBuilder& WorkbookBuilder::picture(int sheetIndex, int column, int row, std::string media) {
    anchors_.push_back({sheetIndex, column, row, std::move(media)});
    return *this;
}

std::string WorkbookBuilder::pngBytes() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
        0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The length is passed because the data contains zero bytes.
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

// Leaves the builder unchanged, so the same content can be written to several paths. Throws if the
// archive cannot be created, filled or saved.
void WorkbookBuilder::write(const std::filesystem::path& path) const {
    // A path that does not exist yet is no error here.
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    // Content types as a spreadsheet application writes them, so other readers open the
    // archive too.
    const std::string sml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    // Default entries go by file extension and Override entries by part name, which starts with a
    // slash here but not in the archive.
    std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Default Extension=\"rels\" ContentType=\"application/"
                        "vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                        sml + "sheet.main+xml\"/>";
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        // This name has to match the one under which the sheet is added below.
        types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
                 ".xml\" ContentType=\"" + sml + "worksheet+xml\"/>";
    }
    if (haveStrings_) {
        types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + sml +
                 "sharedStrings+xml\"/>";
    }
    if (haveStyles_) {
        types += "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + sml + "styles+xml\"/>";
    }
    types += "</Types>";
    add(archive, "[Content_Types].xml", types, false);
    // The entry point of the package: a reader finds the workbook through this relationship.
    add(archive, "_rels/.rels",
        std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"") + kPackageRel +
            "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
        false);
    std::string book = std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMain +
                       "\" xmlns:r=\"" + kRel + "\">";
    // The format expects workbookPr before the list of sheets.
    if (date1904_) {
        book += "<workbookPr date1904=\"1\"/>";
    }
    book += "<sheets>";
    std::string rels =
        std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"") + kPackageRel + "\">";
    // One number ties the pieces together: the second sheet has sheetId 2 and rId2, which leads to
    // worksheets/sheet2.xml.
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        book += "<sheet name=\"" + plat::escapeXml(sheets_[i].name) + "\" sheetId=\"" + n +
                "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel +
                "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    book += "</sheets></workbook>";
    rels += std::string("<Relationship Id=\"rIdS\" Type=\"") + kRel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += std::string("<Relationship Id=\"rIdT\" Type=\"") + kRel +
            "/styles\" Target=\"styles.xml\"/></Relationships>";
    add(archive, "xl/workbook.xml", book, false);
    add(archive, "xl/_rels/workbook.xml.rels", rels, false);
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const int index = static_cast<int>(i + 1);
        bool drawing = false;
        std::string anchors;
        std::string drawingRels =
            std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"") + kPackageRel + "\">";
        int pic = 0;
        // Collects this sheet's pictures. Anchors that name a sheet that was never added match
        // nowhere and are left out.
        for (const Anchor& a : anchors_) {
            if (a.sheet != index) {
                continue;
            }
            drawing = true;
            // Ids restart for each sheet, because each drawing has a relationship file of its own.
            const std::string id = "rIdP" + std::to_string(++pic);
            anchors += "<xdr:twoCellAnchor><xdr:from><xdr:col>" + std::to_string(a.column) +
                       "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(a.row) +
                       "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:pic><xdr:blipFill>"
                       "<a:blip r:embed=\"" +
                       id + "\"/></xdr:blipFill></xdr:pic></xdr:twoCellAnchor>";
            // The target is relative to xl/drawings, so "../media/a.png" means xl/media/a.png.
            drawingRels += "<Relationship Id=\"" + id + "\" Type=\"" + kRel +
                           "/image\" Target=\"../media/" + a.media + "\"/>";
        }
        std::string sheetXml = std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain +
                               "\" xmlns:r=\"" + kRel + "\"><sheetData>" + sheets_[i].data +
                               "</sheetData>" + sheets_[i].extra;
        // A picture is reached in steps: rIdD in the sheet leads through the sheet's relationships
        // to its drawing, and rIdP1 there leads through the drawing's relationships to the image.
        // Sheets without pictures get none of these parts.
        if (drawing) {
            const std::string n = std::to_string(index);
            sheetXml += "<drawing r:id=\"rIdD\"/>";
            add(archive, "xl/worksheets/_rels/sheet" + n + ".xml.rels",
                std::string("<?xml version=\"1.0\"?><Relationships xmlns=\"") + kPackageRel +
                    "\"><Relationship Id=\"rIdD\" Type=\"" + kRel +
                    "/drawing\" Target=\"../drawings/drawing" + n + ".xml\"/></Relationships>",
                false);
            add(archive, "xl/drawings/drawing" + n + ".xml",
                "<?xml version=\"1.0\"?><xdr:wsDr "
                "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
                "spreadsheetDrawing\" "
                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
                    std::string(kRel) + "\">" + anchors + "</xdr:wsDr>",
                false);
            add(archive, "xl/drawings/_rels/drawing" + n + ".xml.rels",
                drawingRels + "</Relationships>", false);
        }
        sheetXml += "</worksheet>";
        add(archive, "xl/worksheets/sheet" + std::to_string(index) + ".xml", sheetXml, false);
    }
    if (haveStrings_) {
        std::string sst = std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMain + "\">";
        for (const auto& s : strings_) {
            // Cells refer to a string by its position, counted from 0, so the order must be kept.
            // The space attribute preserves blanks at the start and end of a string.
            sst += "<si><t xml:space=\"preserve\">" + plat::escapeXml(s) + "</t></si>";
        }
        add(archive, "xl/sharedStrings.xml", sst + "</sst>", false);
    }
    if (haveStyles_) {
        add(archive, "xl/styles.xml",
            std::string("<?xml version=\"1.0\"?><styleSheet xmlns=\"") + kMain + "\">" + numFmts_ +
                cellXfs_ + "</styleSheet>",
            false);
    }
    // Added after the generated parts, so that a member of the same name overwrites one.
    for (const auto& [name, bytes] : members_) {
        add(archive, name, bytes, false);
    }
    for (const auto& [name, target] : links_) {
        add(archive, name, target, true);
    }
    // libzip writes the file only now and reads the buffers given to add(). If that fails the
    // archive stays open, and zip_discard releases it without writing.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace qvtest
