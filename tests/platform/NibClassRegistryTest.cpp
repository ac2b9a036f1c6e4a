/*
 * Checks that class names in a nib turn into objects made by registered factories. The fixture
 * registers a panel class and a view class in the shared registry, a nib text names them, and
 * instantiation hands the results to an owner's outlets. Names are looked up when the nib is
 * instantiated, not when it is read, so registration has to be in place by then.
 */
#include "platform/ui/NibClassRegistry.h"

#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Panel.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// These add no behaviour; their distinct types let dynamic_cast tell a factory's object from a
// plain panel or view.
class CustomPanel : public plat::Panel {};
class CustomView : public plat::View {};

// Connects outlet names to typed fields. The fields are constructed before the constructor body
// runs, so addOutlet receives live pointers to fill later.
class Owner : public plat::NibOwner {
public:
    Owner() {
        addOutlet("_panel", panel);
        addOutlet("_window", window);
        addOutlet("_box", box);
    }
    std::shared_ptr<plat::Panel> panel;
    std::shared_ptr<plat::Window> window;
    std::shared_ptr<plat::View> box;
};

constexpr const char* kNib = R"(<nib version="1">
  <panel outlet="_panel" class="CustomPanel" title="P"><view outlet="_box" class="CustomView">
    <button tag="4" title="in"/></view></panel>
  <window outlet="_window" class="CustomPanel" title="W"/>
</nib>)";

// The registry is process-wide: each test leaves it as it found it.
class NibClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration refuses a taken name, so this assertion also catches a class left behind by
        // an earlier test.
        ASSERT_TRUE(registry().registerWindowClass("CustomPanel",
                                                   [] { return std::make_shared<CustomPanel>(); }));
        ASSERT_TRUE(registry().registerViewClass("CustomView",
                                                 [] { return std::make_shared<CustomView>(); }));
    }
    void TearDown() override {
        registry().unregisterClass("CustomPanel");
        registry().unregisterClass("CustomView");
        // One test registers this name; for the others the call meets a name that is not there.
        registry().unregisterClass("PlainWindow");
        plat::Application::shared().resetForTesting();
    }
    static plat::NibClassRegistry& registry() { return plat::NibClassRegistry::shared(); }

    std::shared_ptr<plat::Nib> read(const std::string& xml) {
        std::string error;
        auto nib = plat::Nib::fromText(xml, error);
        EXPECT_TRUE(nib) << error;
        return nib;
    }
};

TEST_F(NibClassRegistryTest, ClassesMakeTheNibsObjects) {
    Owner owner;
    const plat::NibLoadResult result = read(kNib)->instantiate(owner);
    ASSERT_TRUE(result) << result.error;
    EXPECT_NE(dynamic_cast<CustomPanel*>(owner.panel.get()), nullptr);
    // A window element may take a panel class: a panel is a window.
    EXPECT_NE(dynamic_cast<CustomPanel*>(owner.window.get()), nullptr);
    ASSERT_NE(dynamic_cast<CustomView*>(owner.box.get()), nullptr);
    EXPECT_NE(owner.box->viewWithTag(4), nullptr) << "the class's view keeps its subviews";
}

TEST_F(NibClassRegistryTest, ANibNamingAnUnknownOrUnfitClassDoesNotLoad) {
    // This factory is registered properly but makes a plain window, so a panel element finds the
    // class and then rejects the object. That is why its expected message is "no panel" and not
    // "unknown class".
    registry().registerWindowClass("PlainWindow", [] { return std::make_shared<plat::Window>(); });
    const struct {
        const char* label;
        const char* xml;
        const char* error;
    } cases[] = {
        {"unknown panel class", R"(<nib><panel class="Nope"/></nib>)", "unknown class \"Nope\""},
        {"unknown view class", R"(<nib><view class="Nope"/></nib>)", "unknown class \"Nope\""},
        {"a view class on a panel", R"(<nib><panel class="CustomView"/></nib>)",
         "unknown class \"CustomView\""},
        {"a window class on a view", R"(<nib><view class="CustomPanel"/></nib>)",
         "unknown class \"CustomPanel\""},
        {"a window class on a panel", R"(<nib><panel class="PlainWindow"/></nib>)", "no panel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Owner owner;
        const plat::NibLoadResult result = read(c.xml)->instantiate(owner);
        EXPECT_FALSE(result);
        // Matching a part of the message leaves room for other text around it.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

TEST_F(NibClassRegistryTest, AnUnregisteredClassIsGoneButTheNibStillReads) {
    // This nib is read while the class still exists, yet its later instantiation fails: reading
    // does not bind the factory to the nib.
    auto nib = read(kNib);
    registry().unregisterClass("CustomPanel");
    EXPECT_FALSE(registry().isRegistered("CustomPanel"));
    EXPECT_TRUE(read(kNib)) << "reading checks the form, not the classes";
    Owner owner;
    const plat::NibLoadResult result = nib->instantiate(owner);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("unknown class \"CustomPanel\""), std::string::npos);
}

TEST_F(NibClassRegistryTest, ANameIsRegisteredOnce) {
    EXPECT_FALSE(registry().registerWindowClass("CustomPanel",
                                                [] { return std::make_shared<plat::Window>(); }));
    // Windows and views share one set of names, so a name taken by a window class is refused for a
    // view class too.
    EXPECT_FALSE(
        registry().registerViewClass("CustomPanel", [] { return std::make_shared<plat::View>(); }));
    EXPECT_FALSE(registry().registerViewClass("", [] { return std::make_shared<plat::View>(); }));
    EXPECT_FALSE(registry().registerViewClass("Null", nullptr));
    // The refused registration above would have made a plain window; getting a CustomPanel shows
    // the first factory is still in place.
    EXPECT_NE(dynamic_cast<CustomPanel*>(registry().makeWindow("CustomPanel").get()), nullptr);
    // Lookups go by kind: a name registered for windows yields no view.
    EXPECT_EQ(registry().makeView("CustomPanel"), nullptr);
}

} // namespace
