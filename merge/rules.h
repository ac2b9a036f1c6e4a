#pragma once

#include "host/UIDRef.h"
#include "merge/Rule.h"

#include <memory>
#include <string>
#include <vector>

// The rules of a template, kept in its document's data node under "Rules", one element per rule
// in list order, and their loading into the rule table that placeholder fills read.
namespace qv {

using RuleList = std::vector<std::shared_ptr<Rule>>;

// The document's rules in stored order; an element that cannot be read is left out.
RuleList rulesForDoc(const host::UIDRef& doc);

// What saveRules did. When a rule's name cannot be an element name nothing is stored, the
// document keeps its node as it was, and `invalidName` is the first such name.
struct SaveRulesResult {
    bool saved = false;
    std::string invalidName;
    explicit operator bool() const { return saved; }
};

// Replaces every stored rule by the list (an empty list leaves an empty "Rules") and stores the
// node. Null entries are passed over.
SaveRulesResult saveRules(const RuleList& rules, const host::UIDRef& doc);

// The rule table becomes a new one with an entry per rule; a later rule of a name replaces an
// earlier one.
void setupRules(const RuleList& rules);

} // namespace qv
