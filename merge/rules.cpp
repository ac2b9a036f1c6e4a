/*
 * Moves rules between the XML node of a document, a list of Rule objects and the shared table.
 * Saving checks the names, rebuilds the "Rules" element and then stores the whole node. Filling
 * the table is a separate call, so saving alone leaves gRules as it was.
 */
#include "merge/rules.h"

#include "document/dataNode.h"
#include "merge/ruleTable.h"

#include <exception>

namespace qv {

namespace {

constexpr char kRules[] = "Rules";

} // namespace

RuleList rulesForDoc(const host::UIDRef& doc) {
    RuleList rules;
    const XmlElement list = nodeForKey(nodeForDoc(doc), kRules);
    for (const XmlElement& child : list.childElements()) {
        // One damaged element must not hide the rules after it.
        try {
            if (auto rule = Rule::ruleWithNode(child)) {
                rules.push_back(std::move(rule));
            }
        } catch (const std::exception&) {
            continue;
        }
    }
    return rules;
}

SaveRulesResult saveRules(const RuleList& rules, const host::UIDRef& doc) {
    // The names are checked in a pass of their own, before removeChildren, so a refusal comes
    // while the old rules are still in place.
    for (const auto& rule : rules) {
        if (rule && !Rule::isValidName(rule->name())) {
            return {.saved = false, .invalidName = rule->name()};
        }
    }
    const XmlElement node = nodeForDoc(doc);
    const XmlElement list = nodeForKey(node, kRules);
    list.removeChildren();
    for (const auto& rule : rules) {
        if (rule) {
            list.appendChild(rule->node());
        }
    }
    setNodeForDoc(doc, node);
    return {.saved = true, .invalidName = {}};
}

void setupRules(const RuleList& rules) {
    plat::Value table = plat::Value::dictionary();
    for (const auto& rule : rules) {
        if (!rule) {
            continue;
        }
        table.set(rule->name(),
                  plat::Value::dictionary({{"contentOf", plat::Value(rule->contentOf())},
                                           {"replacements", rule->replacementsDict()}}));
    }
    // The table is built aside and moved in last, so an exception during the loop leaves the old
    // one in force.
    gRules = std::move(table);
}

} // namespace qv
