#pragma once

#include "platform/ui/NibOwner.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>
#include <string_view>

namespace plat {
class Panel;
class TextField;
} // namespace plat

namespace qv {

class Rule;

// The editor of one rule: the owner of the nib "Rule" (name, column and replacement lines) for
// one modal run. It changes the rule only on OK, and refuses a name that cannot be stored. Main
// thread only; UI plug-in only.
class RuleController : public plat::NibOwner, public plat::TextFieldDelegate {
    struct PassKey {};

public:
    explicit RuleController(PassKey);
    static std::shared_ptr<RuleController> create();

    // The class form: a controller for one run inside a modal-dialog state; true only for OK.
    static bool runModal(const std::shared_ptr<Rule>& rule);
    // Loads "Rule" for the rule and runs its panel modally; true when OK ended the run. False
    // for a null rule, a nib that does not load, and Cancel.
    bool runModal(Rule* rule);

    // The rule being edited; the class form's caller keeps it for the run.
    Rule* rule() const { return rule_; }

    // NibOwner: translates the window and fills the three fields from the rule.
    void awakeFromNib() override;

    // OK: an empty name or one a document cannot store (Rule::isValidName), then an empty
    // column, beeps and focuses that field; otherwise the rule takes the three fields as typed
    // and the run stops.
    void doOkBtn(plat::UiObject& sender);
    // Aborts the run; the rule stays as it was.
    void doCancelBtn(plat::UiObject& sender);

    // TextFieldDelegate: Return inserts a line break and Tab two blanks at the end of the text,
    // where typing leaves the insertion point, instead of ending editing or moving on.
    bool doCommand(plat::TextField& field, std::string_view command) override;

private:
    std::shared_ptr<plat::Panel> _panel;
    std::weak_ptr<plat::TextField> _nameField; // the panel's view tree keeps the fields
    std::weak_ptr<plat::TextField> _contentOfField;
    std::weak_ptr<plat::TextField> _replacementsField;
    Rule* rule_ = nullptr; // the caller's, alive for the whole run
};

} // namespace qv
