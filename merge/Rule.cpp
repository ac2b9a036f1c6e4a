/*
 * Moves a rule between its stored element, a dictionary and the three strings it keeps. The
 * replacement list stays one text inside the object and is split into pairs only when
 * replacementsDict is called, so text read from an element goes back out through node unchanged.
 * Names given to ruleWithName or setName are checked before they are kept, while a name read from
 * an element is first checked when node writes it.
 */
#include "merge/Rule.h"

#include "foundation/dictRecords.h"
#include "platform/core/format.h"
#include "platform/core/utf.h"

namespace qv {

namespace {

constexpr char kContentOf[] = "contentOf";
constexpr char kReplacements[] = "replacements";

// XML 1.0 name characters, without ":" (names with a prefix need a namespace declaration).
bool isNameStartChar(char32_t c) {
    // The gaps at 0xD7, 0xF7 and 0x37E leave out the multiplication sign, the division sign and
    // the Greek question mark.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, "-" and "." pass here but not at the start: "a1" is a name, "1a" is not.
bool isNameChar(char32_t c) {
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

std::shared_ptr<Rule> Rule::create() {
    return std::make_shared<Rule>(PassKey{});
}

std::shared_ptr<Rule> Rule::ruleWithNode(const XmlElement& element) {
    if (!element.isElement()) {
        return nullptr;
    }
    auto rule = create();
    // Taken as read: the element came back from XML, so its name needs no second check here.
    rule->name_ = element.name();
    rule->contentOf_ = element.attribute(kContentOf).value_or(std::string());
    rule->replacements_ = element.text();
    return rule;
}

std::shared_ptr<Rule> Rule::ruleWithName(const std::string& name, const plat::Value& dict) {
    auto rule = create();
    if (!rule->setName(name)) {
        return nullptr;
    }
    rule->contentOf_ = stringForKey(dict, kContentOf, std::string()).value_or(std::string());
    // Without a dictionary here the list stays empty and the rule is still returned.
    const plat::Value list = dict.get(kReplacements);
    if (list.isDictionary()) {
        std::string lines;
        for (const auto& [key, value] : list.entries()) {
            if (!lines.empty()) {
                lines += '\n';
            }
            // The key "#" with the text "none" gives the line "=none", which replacementsDict
            // reads back under the empty key, not under "#".
            lines += plat::formatString("%@=%@", key == "#" ? std::string() : key, value);
        }
        rule->replacements_ = std::move(lines);
    }
    return rule;
}

bool Rule::isValidName(std::string_view name) {
    if (name.empty() || !plat::isValidUtf8(name)) {
        return false;
    }
    const std::u16string units = plat::toUtf16(name);
    bool first = true;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // Valid UTF-8 gives whole surrogate pairs.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) {
            const char32_t low = units[++i];
            // The pair D801 DC00 gives 0x10000 + (1 << 10) + 0 = 0x10400. The ++i above has
            // consumed the low half, so it is not tested on its own.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        // A flag is needed because i is already 1 here when the name starts with a surrogate pair.
        if (!(first ? isNameStartChar(c) : isNameChar(c))) {
            return false;
        }
        first = false;
    }
    return true;
}

bool Rule::setName(std::string name) {
    if (!isValidName(name)) {
        return false;
    }
    name_ = std::move(name);
    return true;
}

XmlElement Rule::node() const {
    if (!isValidName(name_)) {
        return XmlElement();
    }
    XmlElement element = XmlElement::makeElement(name_);
    element.setAttribute(kContentOf, contentOf_);
    element.setText(replacements_);
    return element;
}

plat::Value Rule::replacementsDict() const {
    plat::Value dict = plat::Value::dictionary();
    std::string_view rest = replacements_;
    while (true) {
        const std::size_t end = rest.find('\n');
        // Without a further LF, end is npos and the line is all that is left, so the last line
        // needs no LF of its own.
        const std::string_view line = rest.substr(0, end);
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos) {
            // "a=b=c" maps "a" to "b=c", and "a=" maps "a" to the empty text.
            dict.set(line.substr(0, eq), plat::Value(line.substr(eq + 1)));
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return dict;
}

} // namespace qv
