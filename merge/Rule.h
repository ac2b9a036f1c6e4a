#pragma once

#include "foundation/xmlRecords.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>
#include <string_view>

namespace qv {

// A named value mapping that a template uses like a column: a placeholder named after the rule
// takes the value of the rule's source column, translated through the replacement list (one
// "value=text" line per entry). Stored as an element named after the rule, its source column in
// the attribute "contentOf" and the list as its text.
class Rule {
    struct PassKey {};

public:
    explicit Rule(PassKey) {}

    // An empty rule: name, source column and list all empty.
    static std::shared_ptr<Rule> create();
    // From a stored element: its name, its "contentOf" (empty when absent), its whole text.
    // Null for a node that is no element.
    static std::shared_ptr<Rule> ruleWithNode(const XmlElement& element);
    // From a dictionary {"contentOf": text or number, "replacements": {value: text}}; the key "#"
    // stands for the empty value. Null when the name cannot be an element name.
    static std::shared_ptr<Rule> ruleWithName(const std::string& name, const plat::Value& dict);

    // A rule's name becomes an element name in the document's data node. A name that XML
    // cannot read back (empty, a blank, a leading digit, ":" or "<") would make the whole node
    // unreadable, so it is refused.
    static bool isValidName(std::string_view name);

    const std::string& name() const { return name_; }
    // False, and the name unchanged, when the name is not valid.
    bool setName(std::string name);
    const std::string& contentOf() const { return contentOf_; }
    void setContentOf(std::string column) { contentOf_ = std::move(column); }
    const std::string& replacements() const { return replacements_; }
    void setReplacements(std::string list) { replacements_ = std::move(list); }

    // The stored form; null while the name is not valid (a new rule, or one read under a name
    // that only a lenient reader took).
    XmlElement node() const;
    // The list parsed: lines split at LF; a line with "=" maps the text before its first "=" to
    // the rest; other lines are ignored; nothing is trimmed (a CR of CR LF stays in the value);
    // a later line wins.
    plat::Value replacementsDict() const;

private:
    std::string name_;
    std::string contentOf_;
    std::string replacements_;
};

} // namespace qv
