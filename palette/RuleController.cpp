/*
 * Puts one rule through a modal panel and writes it back only on OK. The run keeps the raw rule
 * pointer, loads the nib, and awakeFromNib copies the rule into the fields; from then on the
 * fields hold the edits. OK checks them, writes them to the rule and stops the run, while Cancel
 * aborts it, and the response code of the run tells the two apart.
 */
#include "palette/RuleController.h"

#include "foundation/MyModalDialogState.h"
#include "foundation/alerts.h"
#include "foundation/interfaceUtils.h"
#include "foundation/localization.h"
#include "merge/Rule.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"

#include <string>

namespace qv {

RuleController::RuleController(PassKey) {
    addOutlet("_panel", _panel);
    addOutlet("_nameField", _nameField);
    addOutlet("_contentOfField", _contentOfField);
    addOutlet("_replacementsField", _replacementsField);
    addAction("doOkBtn:", [this](plat::UiObject& sender) { doOkBtn(sender); });
    addAction("doCancelBtn:", [this](plat::UiObject& sender) { doCancelBtn(sender); });
}

std::shared_ptr<RuleController> RuleController::create() {
    return std::make_shared<RuleController>(PassKey{});
}

bool RuleController::runModal(const std::shared_ptr<Rule>& rule) {
    const MyModalDialogState state;
    // The temporary from create() lives until the end of this statement, so the controller
    // outlasts the whole run.
    return create()->runModal(rule.get());
}

bool RuleController::runModal(Rule* rule) {
    // Set before the nib loads, because awakeFromNib reads rule_ to fill the fields.
    rule_ = rule;
    if (rule_ == nullptr || !loadNib("Rule", *this) || _panel == nullptr) {
        return false;
    }
    // The run closes the panel on every way out.
    return runModalForWindow(_panel.get()) == plat::kModalResponseStop;
}

void RuleController::awakeFromNib() {
    if (_panel != nullptr) {
        localizeWindow(*_panel);
    }
    if (rule_ == nullptr) {
        return;
    }
    if (auto field = _nameField.lock()) {
        field->setStringValue(rule_->name());
    }
    if (auto field = _contentOfField.lock()) {
        field->setStringValue(rule_->contentOf());
    }
    if (auto field = _replacementsField.lock()) {
        field->setStringValue(rule_->replacements());
    }
}

void RuleController::doOkBtn(plat::UiObject&) {
    const auto name = _nameField.lock();
    const auto column = _contentOfField.lock();
    const auto replacements = _replacementsField.lock();
    // The replacements field is not required here; without it the rule gets empty replacements
    // below.
    if (rule_ == nullptr || name == nullptr || column == nullptr) {
        beep();
        return;
    }
    // A name the data node cannot hold would make the document lose every setting at the next
    // store, so it is refused like an empty one.
    plat::TextField* empty = nullptr;
    if (!Rule::isValidName(name->stringValue())) {
        empty = name.get();
    } else if (column->stringValue().empty()) {
        empty = column.get();
    }
    if (empty != nullptr) {
        beep();
        if (_panel != nullptr) {
            _panel->makeFirstResponder(empty);
        }
        return;
    }
    // Every check comes before the first setter, so a refused OK leaves the rule wholly unchanged
    // and never half updated.
    rule_->setName(name->stringValue());
    rule_->setContentOf(column->stringValue());
    rule_->setReplacements(replacements == nullptr ? std::string() : replacements->stringValue());
    plat::Application::shared().stopModal();
}

void RuleController::doCancelBtn(plat::UiObject&) {
    plat::Application::shared().abortModal();
}

bool RuleController::doCommand(plat::TextField& field, std::string_view command) {
    if (command == "insertNewline:") {
        field.setStringValue(field.stringValue() + "\n");
        return true;
    }
    if (command == "insertTab:") {
        field.setStringValue(field.stringValue() + "  ");
        return true;
    }
    // False leaves any other command to the field's own handling.
    return false;
}

} // namespace qv
