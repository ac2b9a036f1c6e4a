/*
 * Helpers for nibs, modal windows, modifier keys, menus, views, images and timers. Nib loading
 * starts in findNib: loadNib fills a caller's owner and alerts on failure, while viewWithNibName
 * uses a temporary owner, stays silent and returns a localized view, which setAccessoryView puts
 * into a panel. Menu titles given to the item functions are localized first. Functions that name
 * no bundle use gBundle. A timer from setupTimer runs until stopTimer is called or its target is
 * gone.
 */
#include "foundation/interfaceUtils.h"

#include "foundation/alerts.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/NibOwner.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <fstream>
#include <unistd.h>

namespace qv {

namespace {

struct NibLookup {
    std::shared_ptr<plat::Nib> nib;
    // Separates a nib file that does not exist from one that exists but could not be read; only
    // the second has a reason in error.
    bool found = false;
    std::string error; // why a found nib did not read
};

NibLookup findNib(std::string_view name, const plat::Bundle* bundle) {
    NibLookup lookup;
    if (bundle == nullptr) {
        return lookup;
    }
    const auto path = plat::Nib::pathForName(bundle->resourcesPath(), name);
    if (!path) {
        return lookup;
    }
    lookup.found = true;
    lookup.nib = plat::Nib::fromFile(*path, lookup.error);
    return lookup;
}

// The owner of a nib loaded for its view, as a view controller would be.
class ViewOwner : public plat::NibOwner {
public:
    // The constructor body runs after view has been constructed, so the outlet can be bound to it
    // here. Instantiating the nib then fills it.
    ViewOwner() { addOutlet("view", view); }
    std::shared_ptr<plat::View> view;
};

// What a timer's action names as its sender.
class TimerSender : public plat::UiObject {
public:
    std::string kindName() const override { return "timer"; }
};

bool hasModifier(plat::ModifierFlags flag) {
    return plat::hasModifier(plat::Application::shared().currentModifierFlags(), flag);
}

std::shared_ptr<plat::MenuItem> newItem(const std::string& title, plat::ActionTarget* target,
                                        const std::string& action, std::any representedObject) {
    auto item = std::make_shared<plat::MenuItem>(localizeString(title), action, "");
    item->setTarget(target);
    item->setRepresentedObject(std::move(representedObject));
    return item;
}

} // namespace

std::shared_ptr<plat::Nib> nibWithName(std::string_view name, const plat::Bundle* bundle) {
    return findNib(name, bundle).nib;
}

bool loadNib(const plat::Bundle* bundle, std::string_view nibName, plat::NibOwner& owner) {
    const NibLookup lookup = findNib(nibName, bundle);
    if (!lookup.nib) {
        // With no nib file there is no reason to pass on, so only the general message appears.
        // When there is one, it goes to setMsg2 before msgBox is called, and that order must stay.
        if (lookup.found) {
            setMsg2(std::optional<std::string>(lookup.error));
        }
        msgBox("Error loading nib: %@", std::string(nibName));
        return false;
    }
    const plat::NibLoadResult result = lookup.nib->instantiate(owner);
    if (!result) {
        setMsg2(std::optional<std::string>(result.error));
        msgBox("Error loading nib: %@", std::string(nibName));
        return false;
    }
    return true;
}

bool loadNib2(const plat::Bundle* bundle, std::string_view nibName, plat::NibOwner& owner) {
    return loadNib(bundle, nibName, owner);
}

// A null gBundle is handled in findNib, so it ends in the same alert and false as a missing nib.
bool loadNib(std::string_view nibName, plat::NibOwner& owner) {
    return loadNib(gBundle.get(), nibName, owner);
}

long runModalForWindow(plat::Window* window) {
    if (window == nullptr) {
        MyLog("####\trunModalForWindow: NULL");
        return plat::kModalResponseAbort;
    }
    // The window closes on every way out of the run.
    struct CloseAtEnd {
        // The destructor runs after the modal result has been obtained, and also when an exception
        // leaves the run. It holds only a reference, so the caller must keep the window alive
        // until this function returns.
        plat::Window& window;
        ~CloseAtEnd() { window.close(); }
    } closer{*window};
    return plat::Application::shared().runModalForWindow(*window);
}

bool isOptionKeyPressed() {
    return hasModifier(plat::ModifierFlags::kOption);
}

bool isShiftKeyPressed() {
    return hasModifier(plat::ModifierFlags::kShift);
}

bool isCmdKeyPressed() {
    return hasModifier(plat::ModifierFlags::kCommand);
}

bool ptIsVisible(plat::Point point) {
    // The exact origin counts as "no position" and is refused even if a screen contains it.
    if (point.x == 0 && point.y == 0) {
        return false;
    }
    for (const plat::Screen& screen : plat::Screen::screens()) {
        if (screen.visibleFrame().contains(point)) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<plat::Menu> menuWithTitle(const std::string& title) {
    return std::make_shared<plat::Menu>(title);
}

std::shared_ptr<plat::Menu> menuWithDelegate(plat::MenuDelegate* delegate, const std::string& title,
                                             double fontSize) {
    auto menu = std::make_shared<plat::Menu>(title);
    menu->setDelegate(delegate);
    // Zero, negative and NaN sizes all fail the comparison and are passed on as 0.
    menu->setFontSize(fontSize > 0 ? fontSize : 0);
    return menu;
}

std::shared_ptr<plat::MenuItem> addMenuItem(plat::Menu& menu, const std::string& title,
                                            plat::ActionTarget* target, const std::string& action,
                                            std::any representedObject) {
    auto item = newItem(title, target, action, std::move(representedObject));
    menu.addItem(item);
    return item;
}

// The item gets no target and an empty action; the tag is what tells it apart.
std::shared_ptr<plat::MenuItem> addMenuItem(plat::Menu& menu, const std::string& title, long tag) {
    auto item = std::make_shared<plat::MenuItem>(localizeString(title), "", "");
    item->setTag(tag);
    menu.addItem(item);
    return item;
}

std::shared_ptr<plat::MenuItem> menuItemWithTitle(const std::string& title,
                                                  plat::ActionTarget* target,
                                                  const std::string& action,
                                                  std::any representedObject) {
    return newItem(title, target, action, std::move(representedObject));
}

// Searches depth first: each subview is tested before its own children, and its whole branch
// before the next sibling. The starting view itself is not tested. The pointer returned does not
// own the view, so it is good only while something else keeps that view alive.
plat::View* viewWithIdentifier(plat::View& view, std::string_view identifier) {
    for (const auto& sub : view.subviews()) {
        if (sub->identifier() == identifier) {
            return sub.get();
        }
        if (plat::View* found = viewWithIdentifier(*sub, identifier)) {
            return found;
        }
    }
    return nullptr;
}

plat::View* viewWithTag(plat::View& view, long tag) {
    return view.viewWithTag(tag);
}

std::shared_ptr<plat::View> viewWithNibName(std::string_view nibName, const plat::Bundle* bundle) {
    const auto nib = nibWithName(nibName, bundle);
    if (!nib) {
        return nullptr;
    }
    ViewOwner owner;
    const plat::NibLoadResult result = nib->instantiate(owner);
    if (!result) {
        return nullptr;
    }
    // The outlet takes precedence; without it, the first top-level object that is a view is used.
    // Copying the shared pointer keeps the view alive after the local owner is destroyed.
    std::shared_ptr<plat::View> view = owner.view;
    for (const auto& object : result.topLevelObjects) {
        if (view) {
            break;
        }
        view = std::dynamic_pointer_cast<plat::View>(object);
    }
    if (view) {
        localizeView(*view);
    }
    return view;
}

std::shared_ptr<plat::View> setAccessoryView(plat::OpenPanel& panel, std::string_view nibName) {
    // The cast selects the SavePanel overload. Without it the call would resolve to this same
    // function and recurse without end.
    auto view = setAccessoryView(static_cast<plat::SavePanel&>(panel), nibName);
    if (view) {
        panel.setAccessoryViewDisclosed(true);
    }
    return view;
}

std::shared_ptr<plat::View> setAccessoryView(plat::SavePanel& panel, std::string_view nibName) {
    auto view = viewWithNibName(nibName, gBundle.get());
    // When the nib gives no view, the panel keeps whatever accessory view it had.
    if (view) {
        panel.setAccessoryView(view);
    }
    return view;
}

std::shared_ptr<plat::Image> imageWithSize(plat::Size size) {
    return plat::Image::withSize(size);
}

std::shared_ptr<plat::Image> imageWithSize(long n) {
    const auto side = static_cast<double>(n);
    return plat::Image::withSize({side, side});
}

std::shared_ptr<plat::Image> imageWithData(const std::vector<std::uint8_t>* data) {
    return data == nullptr ? nullptr : plat::Image::fromData(*data);
}

std::shared_ptr<plat::Image> imageWithBitmap(const plat::Bitmap* bitmap) {
    return bitmap == nullptr ? nullptr : plat::Image::fromBitmap(*bitmap);
}

void drawInRect(const plat::Image* image, const plat::Rect& rect) {
    // Drawing needs a current graphics context; outside of one the call does nothing.
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (image != nullptr && context != nullptr) {
        context->drawImage(*image, rect);
    }
}

std::shared_ptr<plat::Timer> setupTimer(plat::ActionTarget& target, double interval,
                                        const std::string& action) {
    // The timer's block holds the target through an observing pointer, not an owning one, so a
    // running timer does not prolong the target's life. After the target is gone, the next firing
    // invalidates the timer.
    plat::ObservedPtr<plat::ActionTarget> observed(&target);
    // The block owns the sender, so it lives as long as the block. The action receives this
    // object, not the timer, as its sender.
    auto sender = std::make_shared<TimerSender>();
    auto timer = plat::Timer::create(interval, true, [observed, sender, action](plat::Timer& t) {
        plat::ActionTarget* to = observed.get();
        if (to == nullptr) {
            t.invalidate(); // nobody left to tell
            return;
        }
        to->performAction(action, *sender);
    });
    plat::RunLoop::main().addTimer(timer, plat::RunLoop::kCommonModes);
    return timer;
}

// The null result lets a caller stop the timer and clear its own pointer in one assignment. A null
// timer is accepted, so stopping twice does no harm.
std::shared_ptr<plat::Timer> stopTimer(const std::shared_ptr<plat::Timer>& timer) {
    if (timer) {
        timer->invalidate();
    }
    return nullptr;
}

plat::Exception exceptionWithReason(const std::string& reason) {
    return plat::Exception(kProductName, reason);
}

float getUsedMemory() {
    std::ifstream statm("/proc/self/statm");
    long long sizePages = 0;
    long long residentPages = 0;
    // The first two numbers in statm are total and resident size, in pages; the total is read only
    // to reach the second. If either cannot be read, the result is 0.
    if (!(statm >> sizePages >> residentPages)) {
        return 0.0f;
    }
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const double bytes = static_cast<double>(residentPages) * static_cast<double>(pageSize);
    // Dividing by 1048576 gives mebibytes: 25600 resident pages of 4096 bytes are 104857600 bytes,
    // which returns 100.
    return static_cast<float>(bytes / 1048576.0);
}

void dumpPasteboard(const plat::Pasteboard&) {}

} // namespace qv
