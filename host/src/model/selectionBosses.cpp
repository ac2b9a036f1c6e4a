/*
 * Builds two reference-counted bosses for a selection and gives each a host component that reads
 * the selection through a plain pointer, plus whatever add-ins the plug-in manager supplies.
 * Queries on a component go to its boss, while questions about targets, items and text focus go to
 * the selection at the moment of the call. Extensions get Startup once both bosses are complete,
 * SelectionChanged on each changed() call and Shutdown before the pointers are cut. The selection
 * must outlive the SelectionBosses object, since nothing here keeps it alive.
 */
#include "model/selectionBosses.h"

#include "host/Application.h"
#include "host/HostBoss.h"
#include "host/IConcreteSelection.h"
#include "host/IIntegratorTarget.h"
#include "host/ISelectionExtension.h"
#include "host/ISelectionManager.h"
#include "host/PlugInManager.h"

#include <memory>

namespace host {

namespace {

// Casts back to the concrete type so that the right destructor runs; Impl must be the type that
// was registered with this function.
template <typename Impl>
void destroyComponent(IPMUnknown* component) {
    std::unique_ptr<Impl> owned(static_cast<Impl*>(component));
}

// The targets read the selection live; a detached one (null source) has none.
class ConcreteSelection final : public IConcreteSelection,
                                public ILayoutTarget,
                                public ITextTarget {
public:
    ConcreteSelection(IPMUnknown* boss, const ISelectionManager* source)
        : boss_(boss), source_(source) {}

    IPMUnknown* QueryInterface(PMIID iid) const override { return boss_->QueryInterface(iid); }
    // The component has no count of its own: a reference to it is a reference to the whole boss.
    void AddRef() const override { boss_->AddRef(); }
    void Release() const override { boss_->Release(); }

    const ILayoutTarget* QueryLayoutTarget() const override {
        // The layout and text targets exclude each other: text focus decides which one answers,
        // and the other is nullptr.
        return source_ != nullptr && !source_->hasTextFocus() ? this : nullptr;
    }
    const ITextTarget* QueryTextTarget() const override {
        return source_ != nullptr && source_->hasTextFocus() ? this : nullptr;
    }
    UIDList GetUIDList() const override {
        return source_ != nullptr ? source_->layoutSelection() : UIDList();
    }
    std::optional<TextFocus> QueryTextFocus() const override {
        if (source_ == nullptr || !source_->hasTextFocus()) {
            return std::nullopt;
        }
        return TextFocus{source_->focusStory(), source_->focusStart(), source_->focusEnd()};
    }

    // Later calls on a component that a plug-in still holds then return empty results and do not
    // touch the selection.
    void detach() { source_ = nullptr; }

private:
    // Held without a reference, because a counted pointer back to the owner would form a cycle and
    // neither would be freed.
    IPMUnknown* boss_; // owns this component
    const ISelectionManager* source_;
};

class IntegratorTarget final : public IIntegratorTarget {
public:
    IntegratorTarget(IPMUnknown* boss, const ISelectionManager* source)
        : boss_(boss), source_(source) {}

    IPMUnknown* QueryInterface(PMIID iid) const override { return boss_->QueryInterface(iid); }
    void AddRef() const override { boss_->AddRef(); }
    void Release() const override { boss_->Release(); }

    std::vector<IPMUnknown*> concreteSelections() const override {
        return source_ != nullptr ? source_->concreteSelections() : std::vector<IPMUnknown*>{};
    }
    void detach() { source_ = nullptr; }

private:
    IPMUnknown* boss_; // owns this component
    const ISelectionManager* source_;
};

void addAddIns(HostBoss& boss) {
    if (PlugInManager* plugIns = GetApplication().plugInManager()) {
        // A plug-in whose add-in cannot be made leaves the boss with the host's own components.
        plugIns->AddAddIns(boss);
    }
}

// Does nothing when the boss has no extension, so callers need not know whether a plug-in added
// one.
template <typename F>
void forExtension(IPMUnknown* boss, F f) {
    InterfacePtr<ISelectionExtension> extension(boss, ISelectionExtension::kDefaultIID);
    if (extension) {
        f(*extension);
    }
}

} // namespace

SelectionBosses::SelectionBosses(const ISelectionManager& source) {
    concrete_ = HostBoss::create(kLayoutConcreteSelectionBoss);
    auto& concrete = static_cast<HostBoss&>(*concrete_);
    concrete.addImplementation(IConcreteSelection::kDefaultIID,
                               std::make_unique<ConcreteSelection>(&concrete, &source).release(),
                               &destroyComponent<ConcreteSelection>);
    // Add-ins come after the host's component, so they join a boss that already answers
    // IConcreteSelection.
    addAddIns(concrete);

    integrator_ = HostBoss::create(kIntegratorSelectionBoss);
    auto& integrator = static_cast<HostBoss&>(*integrator_);
    integrator.addImplementation(IIntegratorTarget::kDefaultIID,
                                 std::make_unique<IntegratorTarget>(&integrator, &source).release(),
                                 &destroyComponent<IntegratorTarget>);
    addAddIns(integrator);

    // Comes last, so an extension that looks at the selection during Startup finds both bosses
    // filled.
    forExtension(concrete_.get(), [](ISelectionExtension& e) { e.Startup(); });
}

SelectionBosses::~SelectionBosses() {
    // Shutdown must precede the detach calls: extensions can still read the live selection here,
    // and afterwards they would find it empty.
    forExtension(concrete_.get(), [](ISelectionExtension& e) { e.Shutdown(); });
    if (InterfacePtr<IConcreteSelection> c(concrete_.get(), IConcreteSelection::kDefaultIID); c) {
        // The cast relies on the constructor having registered a ConcreteSelection under this
        // interface ID.
        static_cast<ConcreteSelection*>(c.get())->detach();
    }
    if (InterfacePtr<IIntegratorTarget> t(integrator_.get(), IIntegratorTarget::kDefaultIID); t) {
        static_cast<IntegratorTarget*>(t.get())->detach();
    }
}

void SelectionBosses::changed() const {
    // No data is passed, as extensions can query the boss, whose components read the current
    // selection.
    forExtension(concrete_.get(), [](ISelectionExtension& e) { e.SelectionChanged(); });
}

} // namespace host
