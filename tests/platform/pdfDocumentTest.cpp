/*
 * Tests the read side of PDF documents and the object handles they give out. The builders produce
 * small files covering the object kinds, and tests walk them from the catalog through dictionary
 * entries and array elements, with references resolved on the way. Handles depend on their
 * document: they turn null once it is gone and read as empty once their object is forgotten. The
 * tests for locked and encrypted files call the qpdf command to prepare their input, so it has to
 * be installed where the shell can find it.
 */
#include "platform/pdf/Document.h"

#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using plat::pdf::Document;
using plat::pdf::Object;
using plat::pdf::ObjectId;
using plat::pdf::ObjectKind;

// Runs a shell command with its output discarded and returns its exit status, or -1 if it did not
// end by a normal exit, for example through a signal. Callers quote any paths themselves.
int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every kind once: the Catalog's /Kinds array, a shared dictionary reached twice, a reference to
// an object the file does not have, and a stream kept filtered.
std::string kindsPdf() {
    // The trailer names object 5 as Info, but only four objects are built, so that reference leads
    // nowhere.
    return qvtest::buildPdf(
        {"<</Type /Catalog /Pages 2 0 R /Kinds [null true 42 -0.5 /A#20B (x\\051y) <414243> "
         "[1] <</K 1>> 4 0 R 99 0 R] /Shared 3 0 R /Again 3 0 R>>",
         "<</Type /Pages /Kids [] /Count 0>>", "<</Name (shared)>>",
         qvtest::pdfStream("/Filter /ASCIIHexDecode", "48656C6C6F>")},
        "/Root 1 0 R /Info 5 0 R");
}

// Same as kindsPdf plus a fifth object, which makes the trailer's Info reference resolve.
std::string kindsPdfWithInfo() {
    return qvtest::buildPdf(
        {"<</Type /Catalog /Pages 2 0 R /Kinds [null true 42 -0.5 /A#20B (x\\051y) <414243> "
         "[1] <</K 1>> 4 0 R 99 0 R] /Shared 3 0 R /Again 3 0 R>>",
         "<</Type /Pages /Kids [] /Count 0>>", "<</Name (shared)>>",
         qvtest::pdfStream("/Filter /ASCIIHexDecode", "48656C6C6F>"), "<</Title (T)>>"},
        "/Root 1 0 R /Info 5 0 R");
}

TEST(PdfDocument, ReadsEveryKindWithReferencesResolved) {
    std::string why;
    auto doc = Document::openData(kindsPdfWithInfo(), &why);
    ASSERT_TRUE(doc) << why;
    const Object catalog = doc->catalog();
    EXPECT_EQ(catalog.kind(), ObjectKind::kDictionary);
    EXPECT_EQ(catalog.id().number, 1);
    EXPECT_EQ(doc->info().entry("Title").stringBytes(), "T");

    const std::vector<Object> kinds = catalog.entry("Kinds").elements();
    // The reference to the absent object 99 keeps its place as a null element instead of being
    // dropped, so the later indexes hold.
    ASSERT_EQ(kinds.size(), 11u);
    const ObjectKind expected[] = {
        ObjectKind::kNull,       ObjectKind::kBoolean, ObjectKind::kInteger, ObjectKind::kReal,
        ObjectKind::kName,       ObjectKind::kString,  ObjectKind::kString,  ObjectKind::kArray,
        ObjectKind::kDictionary, ObjectKind::kStream,  ObjectKind::kNull};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kinds[i].kind(), expected[i]);
    }
    EXPECT_TRUE(kinds[1].booleanValue());
    EXPECT_EQ(kinds[2].integerValue(), 42);
    EXPECT_DOUBLE_EQ(kinds[3].realValue(), -0.5);
    // Names and strings arrive with their escapes undone: "#20" is a space, octal 051 is ")", and
    // the hex string 414243 is "ABC".
    EXPECT_EQ(kinds[4].name(), "A B");
    EXPECT_EQ(kinds[5].stringBytes(), "x)y");
    EXPECT_EQ(kinds[6].stringBytes(), "ABC");
    EXPECT_EQ(kinds[7].element(0).integerValue(), 1);
    // An index past the end gives a null object, so callers can probe an array without checking
    // its size first.
    EXPECT_TRUE(kinds[7].element(5).isNull());
    EXPECT_EQ(kinds[8].entry("K").integerValue(), 1);
    // Readers of another kind answer the empty value.
    EXPECT_EQ(kinds[4].integerValue(), 0);
    EXPECT_EQ(kinds[2].name(), "");
    EXPECT_TRUE(kinds[2].entries().empty());

    const Object stream = kinds[9];
    EXPECT_EQ(stream.streamDictionary().entry("Filter").name(), "ASCIIHexDecode");
    const auto raw = stream.rawStreamData();
    ASSERT_TRUE(raw);
    // Raw data is what the file stores before its filter is undone: still the hex digits and the
    // closing ">", not the text they encode.
    EXPECT_EQ(std::string(raw->begin(), raw->end()), "48656C6C6F>");
}

TEST(PdfDocument, OneIdentityPerIndirectObject) {
    auto doc = Document::openData(kindsPdf());
    ASSERT_TRUE(doc);
    const Object catalog = doc->catalog();
    const Object a = catalog.entry("Shared");
    const Object b = catalog.entry("Again");
    EXPECT_TRUE(a.id().isIndirect());
    EXPECT_EQ(a.id(), b.id());
    // Both entries refer to object 3, so handles fetched separately count as the same object.
    EXPECT_TRUE(a.sameObject(b));
    // Direct objects have no identity of their own.
    EXPECT_FALSE(catalog.entry("Kinds").element(8).id().isIndirect());
    // Entries come in key order, without the "/".
    std::vector<std::string> keys;
    for (const auto& [key, value] : catalog.entries()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Again", "Kinds", "Pages", "Shared", "Type"}));
    // No Info dictionary in the trailer's reference: it names an object the file lacks.
    EXPECT_TRUE(doc->info().isNull());
}

TEST(PdfDocument, HandlesReadAsNullOnceTheDocumentIsGone) {
    auto doc = Document::openData(kindsPdf());
    ASSERT_TRUE(doc);
    const Object shared = doc->catalog().entry("Shared");
    EXPECT_EQ(shared.kind(), ObjectKind::kDictionary);
    // The handle does not keep the document alive. After the reset it must answer with empty
    // values instead of reaching into freed data.
    doc.reset();
    EXPECT_EQ(shared.kind(), ObjectKind::kNull);
    EXPECT_TRUE(shared.entries().empty());
    EXPECT_FALSE(shared.rawStreamData());
}

// A forgotten container reads as an empty one of its kind wherever it is referred to, so the
// entries naming it stay; what it held goes, and everything else is as it was.
TEST(PdfDocument, ForgottenObjectsReadEmptyAndKeepTheirReferences) {
    auto doc = Document::openData(qvtest::buildPdf(
        {"<</Type /Catalog /Pages 2 0 R /Array 3 0 R /Again 3 0 R /Dict 4 0 R /Stream 5 0 R "
         "/Direct [1 2] /Number 6 0 R>>",
         "<</Type /Pages /Kids [] /Count 0>>", "[1 2 3]", "<</K 1>>",
         qvtest::pdfStream("/Filter /ASCIIHexDecode", "48656C6C6F>"), "7"},
        "/Root 1 0 R"));
    ASSERT_TRUE(doc);
    const Object catalog = doc->catalog();
    struct Row {
        const char* key;
        ObjectKind before;
        ObjectKind after;
    };
    // A forgotten stream turns into an empty dictionary rather than an empty stream, so its kind
    // changes; arrays and dictionaries keep theirs.
    const Row rows[] = {
        {"Array", ObjectKind::kArray, ObjectKind::kArray},
        {"Dict", ObjectKind::kDictionary, ObjectKind::kDictionary},
        {"Stream", ObjectKind::kStream, ObjectKind::kDictionary},
        // Not a container: left alone.
        {"Number", ObjectKind::kInteger, ObjectKind::kInteger},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // This handle is taken before the object is forgotten and checked again afterwards, next
        // to a freshly fetched one, so old and new handles must agree.
        const Object object = catalog.entry(row.key);
        const ObjectId id = object.id();
        ASSERT_TRUE(id.isIndirect());
        EXPECT_EQ(object.kind(), row.before);
        doc->forgetObject(object);
        EXPECT_EQ(object.kind(), row.after);
        EXPECT_EQ(catalog.entry(row.key).kind(), row.after);
        // The identity survives, which is what lets other entries go on naming the emptied object.
        EXPECT_EQ(object.id(), id);
        EXPECT_TRUE(object.entries().empty());
        EXPECT_EQ(object.count(), 0u);
        EXPECT_FALSE(object.rawStreamData());
    }
    EXPECT_EQ(catalog.entry("Number").integerValue(), 7);
    // The references survive: both entries still name the one (now empty) array.
    EXPECT_TRUE(catalog.entry("Array").sameObject(catalog.entry("Again")));
    // All eight catalog entries are still there, since forgetting empties an object but does not
    // remove the keys that lead to it.
    EXPECT_EQ(catalog.entries().size(), 8u);
    // A direct object is part of its holder: left alone, and the rest reads as before.
    doc->forgetObject(catalog.entry("Direct"));
    EXPECT_EQ(catalog.entry("Direct").count(), 2u);
    EXPECT_EQ(catalog.entry("Pages").entry("Type").name(), "Pages");
}

TEST(PdfDocument, FailsOnWhatIsNoReadablePdf) {
    const auto dir = qvtest::makeTempDir("pdfopen");
    const auto plain = dir / "plain.pdf";
    qvtest::writeFile(plain, kindsPdf());
    qvtest::writeFile(dir / "text.pdf", "just some text\n");
    qvtest::writeFile(dir / "empty.pdf", "");
    // The Root reference names object 5 in a file with a single object, so the structure can be
    // parsed but no catalog is found.
    qvtest::writeFile(dir / "noroot.pdf", qvtest::buildPdf({"<</A 1>>"}, "/Root 5 0 R"));
    // Encrypts with a user password that is not empty, so opening without one has to fail. The
    // single quotes keep the shell from splitting the paths.
    ASSERT_EQ(run("qpdf --encrypt user owner 256 -- '" + plain.string() + "' '" +
                  (dir / "locked.pdf").string() + "'"),
              0);
    std::filesystem::create_directory(dir / "folder.pdf");
    struct Row {
        const char* label;
        std::string name;
    } rows[] = {{"text", "text.pdf"},     {"empty", "empty.pdf"},   {"no catalog", "noroot.pdf"},
                {"locked", "locked.pdf"}, {"folder", "folder.pdf"}, {"missing", "missing.pdf"}};
    // Every kind of bad input has to give both an empty result and a reason, whether the trouble
    // lies in the path or in the content.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string why;
        EXPECT_FALSE(Document::open((dir / row.name).string(), &why));
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    // Opened again for the exact wording, since these two reasons tell a user what to do and are
    // more than a general read error.
    Document::open((dir / "locked.pdf").string(), &why);
    EXPECT_EQ(why, "the file is locked with a password");
    Document::open((dir / "folder.pdf").string(), &why);
    EXPECT_EQ(why, "the path is a folder");
}

TEST(PdfDocument, DecryptsWithTheEmptyUserPassword) {
    const auto dir = qvtest::makeTempDir("pdfcrypt");
    const auto plain = dir / "plain.pdf";
    const auto locked = dir / "open.pdf";
    qvtest::writeFile(plain, kindsPdf());
    // The user password is empty and only the owner password is set, so the file opens without
    // asking. Preserving stream data stops qpdf from recoding the hex stream, whose stored bytes
    // are compared below.
    ASSERT_EQ(run("qpdf --stream-data=preserve --encrypt '' owner 128 --use-aes=y -- '" +
                  plain.string() + "' '" + locked.string() + "'"),
              0);
    auto doc = Document::open(locked.string());
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->isEncrypted());
    const std::vector<Object> kinds = doc->catalog().entry("Kinds").elements();
    ASSERT_EQ(kinds.size(), 11u);
    // Strings are encrypted one by one in such a file, so reading this one correctly shows that
    // decryption reaches values and not just streams.
    EXPECT_EQ(kinds[5].stringBytes(), "x)y");
    const auto raw = kinds[9].rawStreamData();
    ASSERT_TRUE(raw);
    // Raw here means decrypted but still filtered: the encryption is undone and the hex text
    // stays.
    EXPECT_EQ(std::string(raw->begin(), raw->end()), "48656C6C6F>");
}

} // namespace
