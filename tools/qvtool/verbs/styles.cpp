// qvtool styles DOCUMENT [--create-para NAME [--based-on B]] [--language NAME] [-o OUT]: opens
// the document without a window, creates the paragraph style and looks up (copying in) the
// language when asked, and prints one JSON object: those results, the style names by kind, the
// object styles, the document's languages and the stock swatches. -o saves a copy.

#include "Verb.h"

#include "document/MyDoc.h"
#include "document/documents.h"
#include "document/styles.h"
#include "foundation/hostConversions.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ILanguage.h"
#include "host/ILanguageList.h"
#include "host/IStyle.h"
#include "host/ISwatch.h"
#include "host/IWorkspace.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

using json = nlohmann::ordered_json;

// Keeps the order in which the workspace gives its styles. A UID that does not instantiate as a
// style is skipped, so the array can be shorter than the workspace's list.
json styleNames(const host::IDataBase* db, const host::IWorkspace& ws, host::StyleKind kind) {
    json names = json::array();
    for (host::UID uid : ws.styles(kind)) {
        if (const auto* style = db->instantiate<host::IStyle>(uid)) {
            names.push_back(qv::stringWithPMString(style->GetName()));
        }
    }
    return names;
}

json languageNames(const host::IDataBase* db, const host::IWorkspace& ws) {
    json names = json::array();
    const auto* list = db->instantiate<host::ILanguageList>(ws.GetLanguageListUID());
    // A workspace without a language list gives an empty array. The conditional yields a vector
    // that the range-for keeps alive for the whole loop.
    for (host::UID uid : list == nullptr ? std::vector<host::UID>() : list->languages()) {
        if (const auto* language = db->instantiate<host::ILanguage>(uid)) {
            names.push_back(qv::stringWithPMString(language->GetName()));
        }
    }
    return names;
}

int runStyles(std::span<const std::string> args) {
    const char* usage =
        "usage: styles DOCUMENT [--create-para NAME [--based-on B]] [--language NAME] [-o OUT]";
    std::optional<std::string> createPara, basedOn, language, out;
    // Starts at 1 because args[0] is the document. With no arguments at all the loop does not run,
    // and the usage check after it catches the case before args[0] is read.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option takes a value, so this can be tested before the option is recognised. As a
        // result an unknown option in last place is reported as needing a value, not as unknown.
        // When an option is repeated, the last value wins.
        if (i + 1 >= args.size()) {
            throw VerbError{a + " needs a value"};
        }
        if (a == "--create-para") {
            createPara = args[++i];
        } else if (a == "--based-on") {
            basedOn = args[++i];
        } else if (a == "--language") {
            language = args[++i];
        } else if (a == "-o") {
            out = args[++i];
        } else {
            throw VerbError{"unknown option '" + a + "'"};
        }
    }
    // --based-on has a meaning only for a style being created, and this is tested after the loop
    // so that the two options may come in either order.
    if (args.empty() || (basedOn && !createPara)) {
        throw VerbError{usage};
    }
    const host::UIDRef ref = qv::openDoc2(args[0], false);
    if (ref.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0]};
    }
    const qv::MyDoc doc(ref);
    json line;
    // Creation and language lookup come before the lists are built, so that whatever they add to
    // the document shows up in the lists below and in the copy saved by -o. Their keys are present
    // only when the option was given.
    if (createPara) {
        line["createPara"] = qv::createParaStyle(doc.doc(), *createPara, basedOn);
    }
    if (language) {
        line["language"] = doc.getLanguage(*language);
    }
    const host::IDataBase* db = doc.db();
    // A reference into the open document: everything read through it or through db has to be
    // finished before closeDoc2.
    const host::IWorkspace& ws = *doc.doc()->workspace();
    line["paragraphStyles"] = styleNames(db, ws, host::StyleKind::kParagraph);
    line["characterStyles"] = styleNames(db, ws, host::StyleKind::kCharacter);
    line["tableStyles"] = styleNames(db, ws, host::StyleKind::kTable);
    line["cellStyles"] = styleNames(db, ws, host::StyleKind::kCell);
    json objectStyles = json::array();
    for (const std::string& name : qv::objectStyles(doc.doc())) {
        objectStyles.push_back(name);
    }
    line["objectStyles"] = objectStyles;
    line["languages"] = languageNames(db, ws);
    json stock = json::array();
    // Covers the stock numbers 0 to 3. A number whose UID gives no swatch still gets an entry,
    // with an empty name, so the array has four entries in number order.
    for (int which = 0; which < 4; ++which) {
        const host::UID uid = doc.stockColorUID(which);
        const auto* swatch = db->instantiate<host::ISwatch>(uid);
        // A braced list made up of pairs that start with a string becomes a JSON object, so this
        // appends one object with five keys rather than an array of arrays.
        stock.push_back({{"number", which},
                         {"uid", uid},
                         {"name", swatch == nullptr ? std::string()
                                                    : qv::stringWithPMString(swatch->GetName())},
                         {"none", qv::isNoneColor(doc.db(), uid)},
                         {"black", qv::isBlackColor(doc.db(), uid)}});
    }
    line["stockSwatches"] = stock;
    // Without -o the result is set to 0, which the check below takes as success. The copy must be
    // made while the document is still open.
    const int16_t saved = out ? qv::saveCopyAs(ref, *out) : int16_t{0};
    qv::closeDoc2(ref, false);
    const std::string dumped = line.dump() + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    // The JSON is already printed at this point, so a failed save still leaves the results on
    // standard output and is reported in addition to them.
    if (saved != 0) {
        throw VerbError{"cannot save " + *out};
    }
    return 0;
}

const VerbRegistrar kStyles{{"styles",
                             "styles DOCUMENT [--create-para NAME [--based-on B]] "
                             "[--language NAME] [-o OUT]  create a paragraph style or look up a "
                             "language, and print styles, languages and stock swatches",
                             runStyles}};

} // namespace
