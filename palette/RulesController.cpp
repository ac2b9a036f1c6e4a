/*
 * Lets the user edit a list of rules in a modal panel and hands the list to saveRules after OK.
 * The vector rules_ is the single source for the table: row numbers are its indexes, so each
 * handler that changes or reorders it goes through setupColNames, which sorts, reloads and
 * refreshes the detail fields. Adding and editing run a nested RuleController on one rule. The
 * detail fields and the Remove button follow the table's selection through showSelection.
 */
#include "palette/RulesController.h"

#include "foundation/CPrefs.h"
#include "foundation/MyModalDialogState.h"
#include "foundation/alerts.h"
#include "foundation/interfaceUtils.h"
#include "foundation/localization.h"
#include "host/UIDRef.h"
#include "merge/Rule.h"
#include "palette/RuleController.h"
#include "platform/core/unicodeText.h"
#include "platform/core/utf.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace qv {

namespace {

// The platform's plain comparison: by UTF-16 unit, a precomposed letter equal to its
// decomposed form.
std::u16string comparable(const std::string& name) {
    // Order follows the UTF-16 units, so "B" (0x42) comes before "a" (0x61). An "e" followed by
    // U+0301 is first composed to U+00E9 and then matches the single letter.
    return plat::toUtf16(plat::toNFC(name));
}

} // namespace

RulesController::RulesController(PassKey) {
    addOutlet("_panel", _panel);
    addOutlet("_colNamesView", _colNamesView);
    addOutlet("_contentOfField", _contentOfField);
    addOutlet("_replacementsField", _replacementsField);
    addOutlet("_rmvButton", _rmvButton);
    addAction("doAddBtn:", [this](plat::UiObject& sender) { doAddBtn(sender); });
    addAction("editRule:", [this](plat::UiObject& sender) { editRule(sender); });
    addAction("doRmvBtn:", [this](plat::UiObject& sender) { doRmvBtn(sender); });
    addAction("doPrefBtn:", [this](plat::UiObject& sender) { doPrefBtn(sender); });
    addAction("doOkBtn:", [this](plat::UiObject& sender) { doOkBtn(sender); });
    addAction("doCancelBtn:", [this](plat::UiObject& sender) { doCancelBtn(sender); });
}

std::shared_ptr<RulesController> RulesController::create() {
    return std::make_shared<RulesController>(PassKey{});
}

bool RulesController::runModal(const host::UIDRef& doc) {
    const MyModalDialogState state;
    // The instance form takes a mutable pointer, so it gets a local copy and the caller's
    // reference stays untouched.
    host::UIDRef target = doc;
    return create()->runModal(&target);
}

bool RulesController::runModal(host::UIDRef* doc) {
    if (doc == nullptr) {
        return false;
    }
    // Read before the nib loads, because awakeFromNib already fills the table from rules_.
    rules_ = rulesForDoc(*doc);
    if (!loadNib("Rules", *this) || _panel == nullptr) {
        return false;
    }
    // The run closes the panel on every way out.
    if (runModalForWindow(_panel.get()) != plat::kModalResponseStop) {
        return false;
    }
    return static_cast<bool>(saveRules(rules_, *doc));
}

void RulesController::awakeFromNib() {
    if (_panel != nullptr) {
        localizeWindow(*_panel);
    }
    if (auto table = _colNamesView.lock()) {
        table->setDoubleAction("editRule:");
        table->setTarget(this);
        table->reloadData();
    }
    // Brings the fields and the Remove button in line with the table before the user sees them.
    showSelection();
}

long RulesController::numberOfRows(plat::TableView&) {
    return static_cast<long>(rules_.size());
}

std::string RulesController::objectValue(plat::TableView&, const plat::TableColumn&, long row) {
    // The sign is tested first, and cmp_greater_equal compares signed with unsigned by value, so
    // no row is converted into a wrong index. A null entry shows as an empty name.
    if (row < 0 || std::cmp_greater_equal(row, rules_.size()) ||
        rules_[static_cast<std::size_t>(row)] == nullptr) {
        return {};
    }
    return rules_[static_cast<std::size_t>(row)]->name();
}

void RulesController::selectionDidChange(plat::TableView&) {
    showSelection();
}

// A missing table counts as row -1, and a null entry is treated like no selection, so both clear
// the fields and disable Remove.
void RulesController::showSelection() {
    const auto table = _colNamesView.lock();
    const long row = table == nullptr ? -1 : table->selectedRow();
    const Rule* rule = row >= 0 && std::cmp_less(row, rules_.size())
                           ? rules_[static_cast<std::size_t>(row)].get()
                           : nullptr;
    if (auto field = _contentOfField.lock()) {
        field->setStringValue(rule == nullptr ? std::string() : rule->contentOf());
    }
    if (auto field = _replacementsField.lock()) {
        field->setStringValue(rule == nullptr ? std::string() : rule->replacements());
    }
    if (auto button = _rmvButton.lock()) {
        button->setEnabled(rule != nullptr);
    }
}

void RulesController::doAddBtn(plat::UiObject&) {
    const std::shared_ptr<Rule> rule = Rule::create();
    if (RuleController::runModal(rule)) {
        // The rule joins the list only after OK, so a cancelled editor leaves no blank row behind.
        rules_.push_back(rule);
        setupColNames();
    }
}

void RulesController::editRule(plat::UiObject&) {
    const auto table = _colNamesView.lock();
    const long row = table == nullptr ? -1 : table->selectedRow();
    if (row < 0 || std::cmp_greater_equal(row, rules_.size())) {
        return;
    }
    showSelection();
    // This shared pointer keeps the rule alive while the editor holds only a raw one.
    const std::shared_ptr<Rule> rule = rules_[static_cast<std::size_t>(row)];
    if (rule != nullptr && RuleController::runModal(rule)) {
        setupColNames();
        // The sort may have moved the rule, so the old row number is no longer valid and the rule
        // is looked up by name.
        selectRule(*rule);
    }
}

void RulesController::doRmvBtn(plat::UiObject&) {
    const auto table = _colNamesView.lock();
    if (table == nullptr) {
        return;
    }
    const std::set<long> selected = table->selectedRowIndexes();
    // Survivors go into a new list, so the selected indexes stay valid throughout the loop. With
    // five rules and rows 1 and 3 selected, the old rows 0, 2 and 4 remain.
    RuleList kept;
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        if (selected.count(static_cast<long>(i)) == 0) {
            kept.push_back(rules_[i]);
        }
    }
    rules_ = std::move(kept);
    setupColNames();
}

void RulesController::doPrefBtn(plat::UiObject&) {
    if (gPrefs != nullptr) {
        gPrefs->open();
    }
}

void RulesController::doOkBtn(plat::UiObject&) {
    // saveRules stores nothing while one name cannot be an element name; the user sees which.
    const auto invalid = std::find_if(rules_.begin(), rules_.end(), [](const auto& rule) {
        return rule != nullptr && !Rule::isValidName(rule->name());
    });
    if (invalid != rules_.end()) {
        beep();
        if (auto table = _colNamesView.lock()) {
            // Rows match positions in rules_, so the distance from the start is the row to select.
            // Only the first invalid rule is shown; the next one turns up at the next OK.
            table->selectRowIndexes({static_cast<long>(std::distance(rules_.begin(), invalid))},
                                    false);
        }
        return;
    }
    plat::Application::shared().stopModal();
}

void RulesController::doCancelBtn(plat::UiObject&) {
    plat::Application::shared().abortModal();
}

void RulesController::setupColNames() {
    std::stable_sort(rules_.begin(), rules_.end(), [](const auto& a, const auto& b) {
        if (a == nullptr || b == nullptr) {
            // Null entries sort last. Two nulls compare as equal, which keeps this the strict
            // ordering that stable_sort requires.
            return a != nullptr && b == nullptr;
        }
        return comparable(a->name()) < comparable(b->name());
    });
    if (auto table = _colNamesView.lock()) {
        // Selected row numbers date from before the sort and could now point at other rules, so
        // they are dropped before the reload.
        table->deselectAll();
        table->reloadData();
    }
    showSelection();
}

void RulesController::selectRule(const Rule& rule) {
    // Compared in the same form as the sort uses, so names that sort as equal also match here.
    const std::u16string name = comparable(rule.name());
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        if (rules_[i] != nullptr && comparable(rules_[i]->name()) == name) {
            if (auto table = _colNamesView.lock()) {
                table->selectRowIndexes({static_cast<long>(i)}, false);
            }
            return;
        }
    }
}

} // namespace qv
