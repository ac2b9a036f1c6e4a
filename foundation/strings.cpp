/*
 * Finds the bundle, loads a table of texts from its XML resources and answers look-ups by key. The
 * bundle must be set before the strings are loaded, since without one no resource path is found
 * and the table stays as it was. Loading first tries a table for one language and then, if there
 * is still no table, a combined one from which the user's language is picked. Both loaders build a
 * complete dictionary before they assign it to the shared table, and the look-ups read that table.
 */
#include "foundation/strings.h"

#include "foundation/alerts.h"
#include "foundation/dictRecords.h"
#include "platform/core/xml.h"

#include <array>
#include <cstdlib>
#include <fstream>

namespace qv {

std::shared_ptr<plat::Bundle> gBundle;
plat::Value gStrings;

namespace {

// The key of an entry: its element name, or for a key that is no XML name (blanks, "%@") the
// attribute "key" of an element "entry".
std::string keyOf(const plat::XmlNode& entry) {
    // An "entry" element without a "key" attribute falls through and is stored under its own name,
    // "entry".
    if (entry.name() == "entry") {
        if (auto key = entry.attribute("key")) {
            return *key;
        }
    }
    return entry.name();
}

// Entries of one section: every child element is a key, its text the text; later wins.
plat::Value entriesOf(const plat::XmlNode& section) {
    plat::Value table = plat::Value::dictionary();
    for (const plat::XmlNode& e : section.childElements()) {
        table.set(keyOf(e), plat::Value(e.text()));
    }
    return table;
}

// Parses a table resource; the null node when it is missing (silently) or does not parse
// (the parser's description shown as it is).
plat::XmlNode readTable(std::string_view name) {
    const std::optional<std::string> path = pathForResource(name, "xml");
    if (!path) {
        return {};
    }
    std::string error;
    plat::XmlNode doc = plat::parseXmlFile(*path, &error);
    if (doc.isNull()) {
        detail::showVerbatim(error);
    }
    return doc;
}

// With no language known this gives the null node, the same answer as for a missing child, so
// callers need just one test before their fallback.
plat::XmlNode firstChildNamed(const plat::XmlNode& e, const std::optional<std::string>& name) {
    return name ? e.firstChildElement(*name) : plat::XmlNode();
}

} // namespace

// Replaces a bundle that is already set, unlike setupBundle, which leaves it in place.
void setupCocoa(std::shared_ptr<plat::Bundle> hostBundle) {
    if (hostBundle) {
        gBundle = std::move(hostBundle);
    }
}

void setupCocoa(std::string_view bundleIdentifier) {
    setupBundle(bundleIdentifier);
}

void setupBundle(std::string_view bundleIdentifier) {
    if (!bundleIdentifier.empty() && !gBundle) {
        gBundle = plat::Bundle::withIdentifier(bundleIdentifier);
    }
}

void setupStrings(long language) {
    if (language == -1) {
        // A missing preferred language compares unequal to "de" and so gives 0. With LANG set to
        // "de_AT.UTF-8" the result is 3 and "MyStrings_D" is read.
        language = preferredLanguage() == "de" ? 3 : 0;
    }
    setupStrings1(language == 1 ? "MyStrings_F" : language == 3 ? "MyStrings_D" : "MyStrings_E");
    // Tests the table itself, not the last load: if an earlier call filled it and this load fails,
    // the old table stays and the combined one is not tried.
    if (gStrings.isNil()) {
        setupStrings2("MyStrings");
    }
    if (gStrings.isNil()) {
        msgBox("\t%s: gStrings = NULL!", kProductName);
    }
}

// The root's name is not checked. When the file is missing or does not parse, the previous table
// is kept and returned.
plat::Value setupStrings1(std::string_view name) {
    const plat::XmlNode doc = readTable(name);
    if (!doc.isNull()) {
        gStrings = entriesOf(doc.rootElement());
    }
    return gStrings;
}

plat::Value setupStrings2(std::string_view name) {
    const plat::XmlNode doc = readTable(name);
    if (doc.isNull()) {
        return gStrings;
    }
    const plat::XmlNode root = doc.rootElement();
    const std::optional<std::string> language = preferredLanguage();
    if (root.name() == "strings") {
        plat::XmlNode section = firstChildNamed(root, language);
        // The preferred section wins, then "en", then "de". For a user with "fr" and a file that
        // holds only "de", the German texts are taken.
        for (const char* fallback : {"en", "de"}) {
            if (section.isNull()) {
                section = root.firstChildElement(fallback);
            }
        }
        // With no section found, the root's own children are read as entries, so a flat file under
        // "strings" also works.
        gStrings = entriesOf(section.isNull() ? root : section);
    } else if (root.name() == "strings2") {
        plat::Value table = plat::Value::dictionary();
        for (const plat::XmlNode& e : root.childElements()) {
            plat::XmlNode text = firstChildNamed(e, language);
            if (text.isNull()) {
                text = e.firstChildElement("en");
            }
            // A key with neither the preferred language nor "en" is left out of the table, so
            // looking it up gives the caller's default.
            if (!text.isNull()) {
                table.set(keyOf(e), plat::Value(text.text()));
            }
        }
        gStrings = table;
    }
    return gStrings;
}

std::optional<std::string> preferredLanguage() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* raw = std::getenv(variable);
        std::string_view value = raw != nullptr ? raw : "";
        // Without a colon find gives npos and substr keeps the whole value. "fr:en" becomes "fr";
        // a value that starts with a colon becomes empty and the next variable is tried.
        value = value.substr(0, value.find(':')); // LANGUAGE lists several
        // "C" and "POSIX" name no language; look further.
        if (value.empty() || value == "C" || value == "POSIX" || value.starts_with("C.")) {
            continue;
        }
        return std::string(value.substr(0, 2));
    }
    return std::nullopt;
}

std::optional<std::string> pathForResource(std::string_view name, std::string_view type) {
    if (!gBundle) {
        return std::nullopt;
    }
    return gBundle->pathForResource(name, type);
}

std::optional<std::string> imageWithPath(const std::optional<std::string>& path) {
    if (!path) {
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    std::array<char, 8> head{};
    // Fails for a file that cannot be opened and for one shorter than 8 bytes, so neither counts
    // as an image.
    if (!in.read(head.data(), head.size())) {
        return std::nullopt;
    }
    const std::string_view h(head.data(), head.size());
    // The leading bytes decide, not the file name's extension. The last signature needs its
    // explicit length of 4, since it holds a NUL byte and would otherwise be cut to "MM", which
    // ordinary text can start with.
    const bool image = h.starts_with("\x89PNG\r\n\x1a\n") || h.starts_with("\xFF\xD8\xFF") ||
                       h.starts_with("GIF8") || h.starts_with("II*") ||
                       h.starts_with(std::string_view("MM\0*", 4));
    return image ? path : std::nullopt;
}

std::optional<std::string> stringForKey(std::string_view key, std::optional<std::string> def) {
    return stringForKey(gStrings, key, std::move(def));
}

std::string stringForKey(std::string_view key) {
    // The key goes in as the default, so there is a text to dereference even when the table has
    // none.
    return *stringForKey(key, std::string(key));
}

std::string stringWithFormat(std::string_view format, std::span<const plat::FormatArg> args) {
    return plat::formatWithArgs(format, args);
}

std::string stringWithFormat(std::string_view format, const host::PMRect& rect) {
    return plat::formatString(format, rect.left, rect.top, rect.Width(), rect.Height());
}

} // namespace qv
