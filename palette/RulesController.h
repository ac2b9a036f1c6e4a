#pragma once

#include "merge/rules.h"
#include "platform/ui/NibOwner.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <string>
#include <utility>

namespace host {
class UIDRef;
}
namespace plat {
class Button;
class Panel;
class TableColumn;
class TableView;
class TextField;
} // namespace plat

namespace qv {

// The rules list of one document: the owner, data source and delegate of the nib "Rules" for
// one modal run. It edits a copy of the document's rules, sorted by name, and stores the whole
// list only when the run ends with OK. Main thread only; UI plug-in only.
class RulesController : public plat::NibOwner,
                        public plat::TableDataSource,
                        public plat::TableViewDelegate {
    struct PassKey {};

public:
    explicit RulesController(PassKey);
    static std::shared_ptr<RulesController> create();

    // The class form: a controller for one run inside a modal-dialog state. True when the list
    // was closed with OK and stored.
    static bool runModal(const host::UIDRef& doc);
    // Reads the document's rules, loads "Rules" and runs its panel modally; OK stores the list
    // into the document. False (nothing stored) for a null document, a nib that does not load,
    // Cancel, and a store the document refused.
    bool runModal(host::UIDRef* doc);

    // The rules being edited.
    const RuleList& rules() const { return rules_; }
    void setRules(RuleList rules) { rules_ = std::move(rules); }

    // NibOwner: translates the window and makes editRule: the table's double action.
    void awakeFromNib() override;

    // TableDataSource: a row per rule, its name in the one column.
    long numberOfRows(plat::TableView& table) override;
    std::string objectValue(plat::TableView& table, const plat::TableColumn& column,
                            long row) override;
    // TableViewDelegate: the selected rule's column and replacement lines in the two fields and
    // Remove enabled; without a selection both fields empty and Remove disabled.
    void selectionDidChange(plat::TableView& table) override;

    // A new rule through the editor; OK appends it and sorts the list.
    void doAddBtn(plat::UiObject& sender);
    // The selected rule through the editor; OK sorts the list and selects the rule again.
    // Nothing without a selection.
    void editRule(plat::UiObject& sender);
    // Removes every selected rule and sorts the list.
    void doRmvBtn(plat::UiObject& sender);
    // Shows the preferences file.
    void doPrefBtn(plat::UiObject& sender);
    // Stops the run, unless a rule (one read from the document) has a name the document
    // cannot store: then it beeps and selects that rule, since storing would fail.
    void doOkBtn(plat::UiObject& sender);
    // Aborts the run: every change is dropped.
    void doCancelBtn(plat::UiObject& sender);

    // Sorts by name (case-sensitive, by character value; equal names keep their order),
    // deselects every row and reloads the table.
    void setupColNames();
    // Selects the row of the first rule whose name equals the rule's; none equal: no change.
    void selectRule(const Rule& rule);

private:
    void showSelection();

    std::shared_ptr<plat::Panel> _panel;
    std::weak_ptr<plat::TableView> _colNamesView; // the panel's view tree keeps the views
    std::weak_ptr<plat::TextField> _contentOfField;
    std::weak_ptr<plat::TextField> _replacementsField;
    std::weak_ptr<plat::Button> _rmvButton;
    RuleList rules_;
};

} // namespace qv
