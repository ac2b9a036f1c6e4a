/*
 * Turns XML text into a tree of plain nodes, and builds windows, views and menus from that tree
 * for an owner. Reading converts the XML under limits and then runs a Builder without an owner, so
 * mistakes in elements and attributes surface before anything is instantiated. Each instantiation
 * runs a new Builder over the same unchanged tree and makes fresh objects. The Builder first makes
 * the whole tree, gathering outlets, connections and first responders on the way, then applies
 * them in that order and wakes the objects. Mistakes travel as NibError and reach the caller as an
 * error text.
 */
#include "platform/ui/Nib.h"

#include "platform/core/fileSystem.h"
#include "platform/ui/Application.h"
#include "platform/ui/Box.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/NibClassRegistry.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <pugixml.hpp>

#include <algorithm>

#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace plat {

// One XML element, copied into strings of its own, so the tree does not depend on the parser's
// document, which is gone once fromText() returns. The transparent comparator lets attribute()
// search with a string_view without building a string.
struct Nib::Node {
    std::string kind;
    std::map<std::string, std::string, std::less<>> attributes;
    std::vector<std::unique_ptr<Node>> children;
    std::ptrdiff_t offset = 0; // in the file, for messages
};

namespace {

// Stands for a mistake in the nib or a mismatch with its owner. fromText() and instantiate() catch
// this type alone; other exceptions, such as a failed allocation, pass through to the caller.
class NibError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// checkAttributes() rejects a name that is in none of the sets it is given, so a new attribute has
// to be listed in one of these tables as well as read in the Builder.
const std::set<std::string, std::less<>> kViewAttributes = {
    "tag", "identifier", "frame", "hidden", "outlet", "firstResponder"};
const std::set<std::string, std::less<>> kControlAttributes = {"enabled", "action", "target"};

// The attributes each element takes beyond those of views and controls.
const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> kElements = {
    {"view", {"class"}},
    {"textField", {"text", "editable", "multiLine", "placeholder", "delegate"}},
    {"button", {"kind", "title", "state", "keyEquivalent", "modifiers", "default"}},
    {"popUpButton", {"selected"}},
    {"tableView", {"multipleSelection", "dataSource", "delegate", "doubleAction"}},
    {"progressIndicator", {"min", "max", "value", "indeterminate"}},
    {"tabView", {"selected"}},
    {"box", {"title"}},
    {"scrollView", {}},
    {"textView", {"text", "editable"}},
};
// The kinds that may also carry kControlAttributes. view() reads those attributes only after a
// cast to Control succeeds, so a kind listed here must be made as a Control, or its attributes
// would be accepted and then ignored.
const std::set<std::string, std::less<>> kControls = {"textField", "button", "popUpButton",
                                                      "tableView"};
// Shared by windows and panels. The two panel attributes pass this table for a plain window too;
// window() then refuses them with a message of its own.
const std::set<std::string, std::less<>> kWindowAttributes = {
    "title", "identifier", "frame",          "outlet", "delegate",
    "level", "floating",   "worksWhenModal", "class"};
const std::set<std::string, std::less<>> kMenuAttributes = {"title", "outlet"};
const std::set<std::string, std::less<>> kItemAttributes = {
    "title",   "tag",   "action",    "target", "keyEquivalent", "modifiers",
    "enabled", "state", "separator", "outlet", "hidden"};
const std::set<std::string, std::less<>> kColumnAttributes = {"identifier", "title", "width",
                                                              "editable"};
const std::set<std::string, std::less<>> kTabAttributes = {"identifier", "label"};

std::string where(const Nib::Node& node) {
    return "<" + node.kind + "> at offset " + std::to_string(node.offset);
}

// Null means the attribute is absent, which callers tell apart from one that is present but empty.
// The pointer leads into the node and stays good while the tree lives unchanged.
const std::string* attribute(const Nib::Node& node, std::string_view name) {
    auto it = node.attributes.find(name);
    return it == node.attributes.end() ? nullptr : &it->second;
}

// The fallback replaces only an absent attribute; an empty one is returned as the empty string.
std::string text(const Nib::Node& node, std::string_view name, std::string fallback = {}) {
    const std::string* v = attribute(node, name);
    return v ? *v : fallback;
}

// The words are matched exactly, so "True" or an empty value is an error and does not turn into
// the fallback.
bool flag(const Nib::Node& node, std::string_view name, bool fallback) {
    const std::string* v = attribute(node, name);
    if (v == nullptr) {
        return fallback;
    }
    if (*v == "true" || *v == "yes" || *v == "1") {
        return true;
    }
    if (*v == "false" || *v == "no" || *v == "0") {
        return false;
    }
    throw NibError(where(node) + ": " + std::string(name) + " must be true or false, not \"" + *v +
                   "\"");
}

long integer(const Nib::Node& node, std::string_view name, long fallback) {
    const std::string* v = attribute(node, name);
    if (v == nullptr) {
        return fallback;
    }
    long out = 0;
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    // The whole value must be used up: "12px" parses as 12 but stops at the "p", so it is refused.
    // Leading blanks, a plus sign and values beyond the range of long fail as well.
    if (ec != std::errc() || end != v->data() + v->size()) {
        throw NibError(where(node) + ": " + std::string(name) + " is no integer: \"" + *v + "\"");
    }
    return out;
}

double number(const Nib::Node& node, std::string_view name, double fallback) {
    const std::string* v = attribute(node, name);
    if (v == nullptr) {
        return fallback;
    }
    double out = 0;
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    // from_chars also accepts "inf" and "nan", so the finite check is needed to keep them out of
    // sizes and ranges.
    if (ec != std::errc() || end != v->data() + v->size() || !std::isfinite(out)) {
        throw NibError(where(node) + ": " + std::string(name) + " is no number: \"" + *v + "\"");
    }
    return out;
}

// Reads origin and then size: "10 20 300 40" gives the origin (10, 20) and the size 300 by 40.
// Without the attribute the result is empty, and the callers leave the object's frame as it is.
std::optional<Rect> frame(const Nib::Node& node) {
    const std::string* v = attribute(node, "frame");
    if (v == nullptr) {
        return std::nullopt;
    }
    double n[4] = {};
    const char* p = v->data();
    const char* end = v->data() + v->size();
    for (double& value : n) {
        while (p < end && *p == ' ') {
            ++p;
        }
        auto [next, ec] = std::from_chars(p, end, value);
        // At the end of the text there is nothing to parse and from_chars reports an error, so
        // three numbers fail here just as a comma or a word does.
        if (ec != std::errc() || next == p || !std::isfinite(value)) {
            throw NibError(where(node) + ": frame must be four numbers \"x y width height\"");
        }
        p = next;
    }
    while (p < end && *p == ' ') {
        ++p;
    }
    // Only blanks may follow the fourth number; a fifth one ends up here.
    if (p != end) {
        throw NibError(where(node) + ": frame must be four numbers \"x y width height\"");
    }
    return Rect{{n[0], n[1]}, {n[2], n[3]}};
}

// "return", "escape", "tab" or a literal text.
std::string keyEquivalent(const Nib::Node& node) {
    // Other texts pass through unchanged, so "Return" with a capital is taken as literal text and
    // not as the key.
    std::string v = text(node, "keyEquivalent");
    if (v == "return") {
        return std::string(kReturnKey);
    }
    if (v == "escape") {
        return std::string(kEscapeKey);
    }
    if (v == "tab") {
        return std::string(kTabKey);
    }
    return v;
}

// Combines comma-separated words into flags: "command,shift" gives kCommand | kShift. Words are
// not trimmed, so "command, shift" fails on " shift". An absent or empty attribute gives kNone,
// and empty words between commas are skipped.
ModifierFlags modifiers(const Nib::Node& node) {
    std::string v = text(node, "modifiers");
    ModifierFlags out = ModifierFlags::kNone;
    std::istringstream words(v);
    for (std::string word; std::getline(words, word, ',');) {
        if (word == "command") {
            out = out | ModifierFlags::kCommand;
        } else if (word == "shift") {
            out = out | ModifierFlags::kShift;
        } else if (word == "option") {
            out = out | ModifierFlags::kOption;
        } else if (word == "control") {
            out = out | ModifierFlags::kControl;
        } else if (!word.empty()) {
            throw NibError(where(node) + ": unknown modifier \"" + word + "\"");
        }
    }
    return out;
}

// Builds objects from checked nodes. Without an owner it only checks (the read's dry run).
class Builder {
public:
    // One builder serves one run: the collections it fills are not cleared afterwards.
    explicit Builder(NibOwner* owner) : owner_(owner) {}

    // Builds the whole tree before touching the owner's outlets, so a mistake in an element throws
    // while those are still as they were. The result's topLevelObjects keep the order of the
    // root's children.
    NibLoadResult run(const Nib::Node& root) {
        NibLoadResult result;
        for (const auto& child : root.children) {
            result.topLevelObjects.push_back(topLevel(*child));
        }
        // The dry run has done its work once the tree is built without a throw. Its objects are
        // dropped with the result and the builder, and none of them wakes.
        if (owner_ == nullptr) {
            result.ok = true;
            return result;
        }
        // The map hands out the outlets sorted by name, not in the order of the nib, so an owner
        // must not rely on document order in setOutlet().
        for (const auto& [name, object] : outlets_) {
            switch (owner_->setOutlet(name, object)) {
            case NibOwner::OutletResult::kBound:
                break;
            // An outlet the owner does not have is reported and the load goes on, while an object
            // of the wrong kind ends it.
            case NibOwner::OutletResult::kAbsent:
                result.ignoredOutlets.push_back(name);
                break;
            case NibOwner::OutletResult::kWrongKind:
                throw NibError("outlet \"" + name + "\" of the owner cannot hold a " +
                               object->kindName());
            }
        }
        // Delegates and data sources are set after the outlets, so an owner that is called back
        // from a setter already has its outlets bound.
        for (auto& connect : connections_) {
            connect(result);
        }
        // When several views of one window ask for this, the one built last is also the last to be
        // made first responder.
        for (auto& [window, view] : firstResponders_) {
            window->makeFirstResponder(view);
        }
        // Every object is whole and connected before any of them wakes.
        for (const auto& object : made_) {
            // The order is that of made_: nested views come before the view that contains them,
            // whereas windows, menus and menu items come before their contents.
            object->awakeFromNib();
        }
        result.ok = true;
        return result;
    }

private:
    std::shared_ptr<UiObject> topLevel(const Nib::Node& node) {
        if (node.kind == "window" || node.kind == "panel") {
            return window(node);
        }
        if (node.kind == "menu") {
            return menu(node);
        }
        if (kElements.count(node.kind) != 0) {
            // A view at the top has no window, so a first responder or a default button inside it
            // is refused.
            return view(node, nullptr);
        }
        throw NibError(where(node) + " cannot stand at the top of a nib");
    }

    void outlet(const Nib::Node& node, const std::shared_ptr<UiObject>& object) {
        const std::string* names = attribute(node, "outlet");
        if (names == nullptr) {
            return;
        }
        // Blank-separated names connect one object to several outlets, so one nib serves
        // owners that name it differently.
        std::size_t start = 0;
        while (start < names->size()) {
            // find() gives npos after the last blank, and min() turns that into the length. For
            // "save ok" the first round takes 0 to 4, "save", and the second takes 5 to 7, "ok";
            // start then becomes 8 and the loop ends.
            const std::size_t end = std::min(names->find(' ', start), names->size());
            const std::string name = names->substr(start, end - start);
            start = end + 1;
            // Two blanks in a row, or a leading one, give an empty piece.
            if (name.empty()) {
                continue;
            }
            // An outlet name may occur once in the whole nib. The dry run fills this map too, so a
            // repeated name already fails the read.
            if (!outlets_.emplace(name, object).second) {
                throw NibError(where(node) + ": outlet \"" + name + "\" is connected twice");
            }
        }
    }

    // Delegates and data sources name "owner": the owner must implement the interface.
    template <typename Interface, typename Object>
    void ownerConnection(const Nib::Node& node, std::string_view attr, Object* object,
                         void (Object::*setter)(Interface*)) {
        const std::string* v = attribute(node, attr);
        if (v == nullptr) {
            return;
        }
        if (*v != "owner") {
            throw NibError(where(node) + ": " + std::string(attr) + " can only be \"owner\"");
        }
        // The attribute's value is checked by now, which is all the dry run can do without an
        // owner to cast.
        if (owner_ == nullptr) {
            return;
        }
        std::string label = std::string(attr) + " of " + node.kind;
        // Deferred because the result to report into belongs to run(). The raw object pointer
        // stays valid, as made_ holds the object until the builder is gone.
        connections_.push_back([this, object, setter, label](NibLoadResult& result) {
            // Casts across from the owner to an interface it may implement beside NibOwner. If it
            // does not, a label such as "delegate of tableView" is reported and the load
            // continues.
            if (auto* typed = dynamic_cast<Interface*>(owner_)) {
                (object->*setter)(typed);
            } else {
                result.ignoredOutlets.push_back(label);
            }
        });
    }

    // Target and action of a control or menu item.
    template <typename Object>
    void action(const Nib::Node& node, Object* object) {
        const std::string* name = attribute(node, "action");
        // An action without a target goes to the owner. Without an action the fallback is empty,
        // so that the checks below can tell that nothing was asked for.
        std::string target = text(node, "target", name ? "owner" : "");
        if (!target.empty() && target != "owner" && target != "application") {
            throw NibError(where(node) + ": target must be \"owner\" or \"application\"");
        }
        if (name == nullptr) {
            if (attribute(node, "target") != nullptr) {
                throw NibError(where(node) + ": a target needs an action");
            }
            return;
        }
        object->setAction(*name);
        // The dry run stops before it reaches the shared application or the owner.
        if (owner_ == nullptr) {
            return;
        }
        if (target == "application") {
            object->setTarget(&Application::shared());
            return;
        }
        object->setTarget(owner_);
        // An action unknown to the owner does not stop the load: the target is set all the same
        // and the name is reported. Actions sent to the application are not checked in this way.
        if (!owner_->hasAction(*name)) {
            connections_.push_back(
                [n = *name](NibLoadResult& result) { result.missingActions.push_back(n); });
        }
    }

    void checkAttributes(const Nib::Node& node,
                         std::initializer_list<const std::set<std::string, std::less<>>*> sets) {
        for (const auto& [name, value] : node.attributes) {
            bool known = false;
            // A name is accepted when at least one of the sets has it.
            for (const auto* s : sets) {
                known = known || s->count(name) != 0;
            }
            if (!known) {
                throw NibError(where(node) + ": unknown attribute \"" + name + "\"");
            }
        }
    }

    void noChildren(const Nib::Node& node) {
        if (!node.children.empty()) {
            throw NibError(where(node) + " takes no children");
        }
    }

    std::shared_ptr<Window> window(const Nib::Node& node) {
        checkAttributes(node, {&kWindowAttributes});
        std::shared_ptr<Window> w = madeWindow(node);
        made_.push_back(w);
        if (node.kind == "panel") {
            // A registered class named on a panel element may turn out to be a plain window, which
            // has no panel properties to set. The dry run makes a Panel here, so this can fail
            // only when instantiating.
            auto p = std::dynamic_pointer_cast<Panel>(w);
            if (!p) {
                throw NibError(where(node) + ": class \"" + text(node, "class") + "\" is no panel");
            }
            p->setFloatingPanel(flag(node, "floating", false));
            p->setWorksWhenModal(flag(node, "worksWhenModal", false));
        } else if (attribute(node, "floating") || attribute(node, "worksWhenModal")) {
            throw NibError(where(node) + ": only a panel floats or works when modal");
        }
        w->setTitle(text(node, "title"));
        w->setIdentifier(text(node, "identifier"));
        if (auto f = frame(node)) {
            w->setFrame(*f);
            // The content view takes the window's size but starts at zero, since its origin lies
            // inside the window: "100 200 400 300" puts the window at (100, 200) and gives the
            // content 400 by 300 at (0, 0). It has this size before the children are added.
            w->contentView()->setFrame({{0, 0}, f->size});
        }
        if (const std::string* level = attribute(node, "level")) {
            if (*level == "normal") {
                w->setLevel(Window::Level::kNormal);
            } else if (*level == "floating") {
                w->setLevel(Window::Level::kFloating);
            } else if (*level == "modalPanel") {
                w->setLevel(Window::Level::kModalPanel);
            } else {
                throw NibError(where(node) + ": unknown level \"" + *level + "\"");
            }
        }
        ownerConnection<WindowDelegate>(node, "delegate", w.get(), &Window::setDelegate);
        outlet(node, w);
        for (const auto& child : node.children) {
            // The window is passed down through all nested views, so that a button or first
            // responder at any depth can reach it.
            w->contentView()->addSubview(view(*child, w.get()));
        }
        return w;
    }

    // The element's class from the registry; the plain kind without one. The dry run of a
    // read makes plain objects, so a nib reads before its classes are registered.
    std::shared_ptr<Window> madeWindow(const Nib::Node& node) {
        const std::string* name = attribute(node, "class");
        if (name == nullptr || owner_ == nullptr) {
            if (node.kind == "panel") {
                return std::make_shared<Panel>();
            }
            return std::make_shared<Window>();
        }
        auto made = NibClassRegistry::shared().makeWindow(*name);
        // Class names are looked up only with an owner present, so an unknown one fails
        // instantiate() and not the read.
        if (!made) {
            throw NibError(where(node) + ": unknown class \"" + *name + "\"");
        }
        return made;
    }

    // Makes a view with everything below it, then sets what all views share. Containers call back
    // into this method for their children, and the depth of that recursion is bounded by the limit
    // convert() applied to the tree.
    std::shared_ptr<View> view(const Nib::Node& node, Window* window) {
        auto allowed = kElements.find(node.kind);
        if (allowed == kElements.end()) {
            throw NibError(where(node) + " is not a view");
        }
        if (kControls.count(node.kind) != 0) {
            checkAttributes(node, {&kViewAttributes, &kControlAttributes, &allowed->second});
        } else {
            checkAttributes(node, {&kViewAttributes, &allowed->second});
        }
        std::shared_ptr<View> v = make(node, window);
        // Entered after make() has finished the children, which is why those wake first.
        made_.push_back(v);
        v->setTag(integer(node, "tag", 0));
        v->setIdentifier(text(node, "identifier"));
        if (auto f = frame(node)) {
            v->setFrame(*f);
        }
        v->setHidden(flag(node, "hidden", false));
        if (auto* control = dynamic_cast<Control*>(v.get())) {
            control->setEnabled(flag(node, "enabled", true));
            action(node, control);
            // A double action goes to the owner as well, with or without a single action.
            auto* table = dynamic_cast<TableView*>(control);
            // make() has already stored the double action, and action() has set the target if
            // there is a single action. A table with only a double action still has no target, so
            // it gets the owner here. A table aimed at the application keeps that target, and the
            // owner is not asked about its double action.
            if (table != nullptr && !table->doubleAction().empty() && owner_ != nullptr) {
                if (table->target() == nullptr && attribute(node, "target") == nullptr) {
                    table->setTarget(owner_);
                }
                if (table->target() == owner_ && !owner_->hasAction(table->doubleAction())) {
                    connections_.push_back([n = table->doubleAction()](NibLoadResult& result) {
                        result.missingActions.push_back(n);
                    });
                }
            }
        }
        if (flag(node, "firstResponder", false)) {
            if (window == nullptr) {
                throw NibError(where(node) + ": only a view in a window can be first responder");
            }
            if (owner_ != nullptr) {
                // Only noted for later: this view joins its parent after the method returns, so it
                // is not inside the window yet.
                firstResponders_.emplace_back(window, v.get());
            }
        }
        outlet(node, v);
        return v;
    }

    // Creates the object for an element and sets what is special to its kind; tag, frame,
    // visibility, control attributes and outlets are left to view(). The checks that throw here
    // also run in the dry run, apart from the lookup of a registered class.
    std::shared_ptr<View> make(const Nib::Node& node, Window* window) {
        const std::string& k = node.kind;
        if (k == "textField") {
            noChildren(node);
            auto f = std::make_shared<TextField>();
            f->setStringValue(text(node, "text"));
            f->setEditable(flag(node, "editable", true));
            f->setMultiLine(flag(node, "multiLine", false));
            f->setPlaceholder(text(node, "placeholder"));
            ownerConnection<TextFieldDelegate>(node, "delegate", f.get(), &TextField::setDelegate);
            return f;
        }
        if (k == "button") {
            noChildren(node);
            auto b = std::make_shared<Button>();
            std::string kind = text(node, "kind", "push");
            if (kind == "push") {
                b->setButtonType(ButtonType::kPush);
            } else if (kind == "switch") {
                b->setButtonType(ButtonType::kSwitch);
            } else if (kind == "radio") {
                b->setButtonType(ButtonType::kRadio);
            } else {
                throw NibError(where(node) + ": unknown button kind \"" + kind + "\"");
            }
            b->setTitle(text(node, "title"));
            b->setState(integer(node, "state", 0));
            b->setKeyEquivalent(keyEquivalent(node));
            b->setKeyEquivalentModifierMask(modifiers(node));
            if (flag(node, "default", false)) {
                // Checked in the dry run as well, since window() passes a window there too.
                if (window == nullptr) {
                    throw NibError(where(node) + ": only a button in a window can be default");
                }
                window->setDefaultButton(b.get());
            }
            return b;
        }
        if (k == "popUpButton") {
            auto p = std::make_shared<PopUpButton>();
            for (const auto& child : node.children) {
                if (child->kind != "item") {
                    throw NibError(where(*child) + " cannot be in a pop-up button");
                }
                // Added through the button's menu, which keeps items with equal titles; the
                // button's own adding would drop repeats.
                p->menu()->addItem(item(*child));
            }
            // Has to follow the items, because the default depends on them: the first one if there
            // are any, otherwise -1 for no selection.
            p->selectItemAtIndex(integer(node, "selected", p->numberOfItems() > 0 ? 0 : -1));
            return p;
        }
        if (k == "tableView") {
            auto t = std::make_shared<TableView>();
            for (const auto& child : node.children) {
                if (child->kind != "column") {
                    throw NibError(where(*child) + " cannot be in a table view");
                }
                // Columns are values moved into the table, not objects of the nib: they take no
                // outlet and do not wake.
                checkAttributes(*child, {&kColumnAttributes});
                noChildren(*child);
                TableColumn column(text(*child, "identifier"));
                column.setHeaderTitle(text(*child, "title"));
                column.setWidth(number(*child, "width", 100));
                column.setEditable(flag(*child, "editable", false));
                t->addTableColumn(std::move(column));
            }
            t->setAllowsMultipleSelection(flag(node, "multipleSelection", false));
            ownerConnection<TableDataSource>(node, "dataSource", t.get(),
                                             &TableView::setDataSource);
            ownerConnection<TableViewDelegate>(node, "delegate", t.get(), &TableView::setDelegate);
            if (const std::string* a = attribute(node, "doubleAction")) {
                t->setDoubleAction(*a);
            }
            return t;
        }
        if (k == "progressIndicator") {
            noChildren(node);
            auto p = std::make_shared<ProgressIndicator>();
            p->setMinValue(number(node, "min", 0));
            p->setMaxValue(number(node, "max", 100));
            // The default is the minimum read back from the indicator, so the range must be set
            // before the value. With min="20" and no value, the indicator starts at the 20 it was
            // just given.
            p->setDoubleValue(number(node, "value", p->minValue()));
            p->setIndeterminate(flag(node, "indeterminate", false));
            return p;
        }
        if (k == "tabView") {
            auto t = std::make_shared<TabView>();
            for (const auto& child : node.children) {
                if (child->kind != "tab") {
                    throw NibError(where(*child) + " cannot be in a tab view");
                }
                checkAttributes(*child, {&kTabAttributes});
                // A holder for the tab's children that has no element of its own, so it gets no
                // outlet and is not woken, while the children are.
                auto content = std::make_shared<View>();
                content->setFrame({{0, 0}, {0, 0}});
                for (const auto& grandchild : child->children) {
                    content->addSubview(view(*grandchild, window));
                }
                t->addTabViewItem(
                    TabViewItem(text(*child, "identifier"), text(*child, "label"), content));
            }
            // Without the attribute, the tab view's own choice stands. The index is checked after
            // all tabs are added: with three tabs, 0 to 2 are allowed.
            if (attribute(node, "selected") != nullptr) {
                const long selected = integer(node, "selected", 0);
                if (selected < 0 || selected >= t->numberOfTabViewItems()) {
                    throw NibError(where(node) + ": selected names no tab");
                }
                t->selectTabViewItemAtIndex(selected);
            }
            return t;
        }
        if (k == "box") {
            auto b = std::make_shared<Box>();
            b->setTitle(text(node, "title"));
            addChildren(*b, node, window);
            return b;
        }
        if (k == "scrollView") {
            auto s = std::make_shared<ScrollView>();
            if (node.children.size() > 1) {
                throw NibError(where(node) + " holds one document view");
            }
            // An empty scroll view is allowed and keeps its document view unset by the nib.
            if (!node.children.empty()) {
                s->setDocumentView(view(*node.children.front(), window));
            }
            return s;
        }
        if (k == "textView") {
            noChildren(node);
            auto t = std::make_shared<TextView>();
            t->setString(text(node, "text"));
            t->setEditable(flag(node, "editable", true));
            return t;
        }
        // The other kinds in kElements have returned above, so this is the "view" element. A kind
        // added to that table without a branch here would silently become a plain view.
        std::shared_ptr<View> v;
        const std::string* name = attribute(node, "class");
        if (name != nullptr && owner_ != nullptr) {
            v = NibClassRegistry::shared().makeView(*name);
            if (!v) {
                throw NibError(where(node) + ": unknown class \"" + *name + "\"");
            }
        } else {
            v = std::make_shared<View>();
        }
        addChildren(*v, node, window);
        return v;
    }

    void addChildren(View& parent, const Nib::Node& node, Window* window) {
        for (const auto& child : node.children) {
            parent.addSubview(view(*child, window));
        }
    }

    std::shared_ptr<MenuItem> item(const Nib::Node& node) {
        checkAttributes(node, {&kItemAttributes});
        // separator="false" is allowed and leads to an ordinary item.
        if (flag(node, "separator", false)) {
            noChildren(node);
            // The one attribute permitted is "separator" itself, which is present whenever this
            // point is reached. Separators skip made_, so they do not wake.
            if (node.attributes.size() > 1) {
                throw NibError(where(node) + ": a separator has nothing else");
            }
            return MenuItem::separatorItem();
        }
        // The action starts out empty because action() below sets it together with its target.
        auto i =
            std::make_shared<MenuItem>(text(node, "title"), std::string(), keyEquivalent(node));
        made_.push_back(i);
        i->setTag(integer(node, "tag", 0));
        i->setKeyEquivalentModifierMask(modifiers(node));
        i->setEnabled(flag(node, "enabled", true));
        i->setHidden(flag(node, "hidden", false));
        i->setState(integer(node, "state", 0));
        action(node, i.get());
        outlet(node, i);
        // Tested before the submenu is built, so a wrong child is reported against the item that
        // holds it.
        if (node.children.size() > 1 ||
            (!node.children.empty() && node.children[0]->kind != "menu")) {
            throw NibError(where(node) + " holds at most one submenu");
        }
        if (!node.children.empty()) {
            i->setSubmenu(menu(*node.children[0]));
        }
        return i;
    }

    std::shared_ptr<Menu> menu(const Nib::Node& node) {
        checkAttributes(node, {&kMenuAttributes});
        auto m = std::make_shared<Menu>(text(node, "title"));
        made_.push_back(m);
        for (const auto& child : node.children) {
            if (child->kind != "item") {
                throw NibError(where(*child) + " cannot be in a menu");
            }
            // Items and submenus call each other's builders in turn, so menus nest as deep as the
            // tree does.
            m->addItem(item(*child));
        }
        outlet(node, m);
        return m;
    }

    // Null in the dry run. Otherwise the caller's object, which must live at least as long as the
    // run.
    NibOwner* owner_;
    std::map<std::string, std::shared_ptr<UiObject>> outlets_;
    // Work put off until the tree is complete and the outlets are bound.
    std::vector<std::function<void(NibLoadResult&)>> connections_;
    std::vector<std::pair<Window*, View*>> firstResponders_;
    // This shared ownership also keeps the raw pointers in connections_ and firstResponders_ valid
    // until they are used.
    std::vector<std::shared_ptr<UiObject>> made_; // in the order made
};

// Copies an element and its descendants. The count is shared by the whole recursion and includes
// the root, while the depth starts at 0 there: a maxDepth of 2 admits the root, its children and
// its grandchildren. Both limits are tested before the node is made, and reaching one exactly is
// still allowed.
std::unique_ptr<Nib::Node> convert(const pugi::xml_node& element, size_t depth, size_t& count,
                                   const NibLimits& limits) {
    if (depth > limits.maxDepth) {
        throw NibError("nesting deeper than " + std::to_string(limits.maxDepth));
    }
    if (++count > limits.maxObjects) {
        throw NibError("more than " + std::to_string(limits.maxObjects) + " elements");
    }
    auto node = std::make_unique<Nib::Node>();
    node->kind = element.name();
    node->offset = element.offset_debug();
    for (const auto& a : element.attributes()) {
        // pugixml keeps repeated attributes without complaint, so they are caught while filling
        // the map.
        if (!node->attributes.emplace(a.name(), a.value()).second) {
            throw NibError(where(*node) + ": attribute \"" + a.name() + "\" given twice");
        }
    }
    for (const auto& child : element.children()) {
        // With the default parse options pugixml drops comments and text made only of whitespace,
        // so indentation between elements does not count as text; other text is refused.
        if (child.type() == pugi::node_element) {
            node->children.push_back(convert(child, depth + 1, count, limits));
        } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            throw NibError(where(*node) + ": texts go into attributes");
        }
    }
    return node;
}

// Accepts a single path component. The test for a leading dot covers "." and ".." as well as
// hidden names, and the loop refuses separators such as the one in "a/b". A NUL is refused because
// system calls would end the path there.
bool plainName(std::string_view name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') {
            return false;
        }
    }
    return true;
}

} // namespace

Nib::Nib(std::unique_ptr<Node> root) : root_(std::move(root)) {}

// Defined where Node is complete, which unique_ptr needs in order to delete the tree.
Nib::~Nib() = default;

std::shared_ptr<Nib> Nib::fromText(std::string_view xml, std::string& error,
                                   const NibLimits& limits) {
    // Leaves the text empty on success, whatever the caller passed in.
    error.clear();
    // The size is checked before the parser does any work.
    if (xml.size() > limits.maxFileBytes) {
        error = "nib larger than " + std::to_string(limits.maxFileBytes) + " bytes";
        return nullptr;
    }
    pugi::xml_document doc;
    // No DOCTYPE processing beyond skipping it: pugixml expands no external entities.
    const auto parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("not well-formed XML: ") + parsed.description() + " at offset " +
                std::to_string(parsed.offset);
        return nullptr;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "nib") {
        error = "the root element must be <nib>";
        return nullptr;
    }
    try {
        size_t count = 0;
        auto tree = convert(root, 0, count, limits);
        // The root may carry a version and nothing else; without one it counts as 1.
        if (!tree->attributes.empty() &&
            !(tree->attributes.size() == 1 && tree->attributes.count("version") != 0)) {
            throw NibError("<nib> takes only a version");
        }
        if (integer(*tree, "version", 1) != 1) {
            throw NibError("unknown nib version " + text(*tree, "version"));
        }
        Builder(nullptr).run(*tree); // checks every element and attribute
        return std::make_shared<Nib>(std::move(tree));
    } catch (const NibError& e) {
        error = e.what();
        return nullptr;
    }
}

std::shared_ptr<Nib> Nib::fromFile(const std::filesystem::path& path, std::string& error,
                                   const NibLimits& limits) {
    std::string why;
    auto bytes = readFile(path.string(), &why, limits.maxFileBytes);
    if (!bytes) {
        error = "cannot read nib " + path.string() + ": " + why;
        return nullptr;
    }
    auto nib = fromText(*bytes, error, limits);
    if (!nib) {
        // Adds the bare file name in front of the parser's or checker's message.
        error = path.filename().string() + ": " + error;
        return nib;
    }
    // "Main.nib" gives the name "Main", which instantiate() lends to windows. A nib read from text
    // alone has no name, and its windows are left without one.
    nib->name_ = path.stem().string();
    return nib;
}

// Appends the extension itself, so "Main" looks for Main.nib in the folder, and "Main.nib" would
// look for Main.nib.nib.
std::optional<std::filesystem::path> Nib::pathForName(const std::filesystem::path& folder,
                                                      std::string_view name) {
    if (!plainName(name)) {
        return std::nullopt;
    }
    auto path = folder / (std::string(name) + ".nib");
    std::error_code ec;
    // The form with an error code returns false for a path that cannot be examined, so such a path
    // also gives an empty result and no exception.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    return path;
}

NibLoadResult Nib::instantiate(NibOwner& owner) const {
    try {
        NibLoadResult result = Builder(&owner).run(*root_);
        // A window without identifier is known by its nib, whatever its title says in the
        // user's language.
        for (const auto& object : result.topLevelObjects) {
            auto* window = dynamic_cast<Window*>(object.get());
            // An identifier given in the nib wins. The window's own awakeFromNib() has already run
            // by now, so it does not see the lent name.
            if (window != nullptr && window->identifier().empty() && !name_.empty()) {
                window->setIdentifier(name_);
            }
        }
        // The owner wakes last, after the objects and their connections are ready; it is not woken
        // when the build throws.
        owner.awakeFromNib();
        return result;
    } catch (const NibError& e) {
        // A fresh result is returned, so objects and reports gathered before the failure do not
        // reach the caller.
        NibLoadResult failed;
        failed.error = e.what();
        return failed;
    }
}

// Reads and checks the file on every call; to make the objects several times from one read, keep
// the Nib and call instantiate() on it.
NibLoadResult loadNibFile(const std::filesystem::path& path, NibOwner& owner,
                          const NibLimits& limits) {
    std::string error;
    auto nib = Nib::fromFile(path, error, limits);
    if (!nib) {
        NibLoadResult failed;
        failed.error = error;
        return failed;
    }
    return nib->instantiate(owner);
}

} // namespace plat
