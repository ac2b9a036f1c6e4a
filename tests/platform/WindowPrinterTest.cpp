/*
 * Builds a panel and a window from nib text, puts both on screen and compares the complete text
 * WindowPrinter gives for them. Owner receives the two through its outlets and is also the data
 * source of the table, so the printed rows come from its strings. The order of the orderFront
 * calls decides the order in the output.
 */
#include "platform/ui/WindowPrinter.h"

#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Owner : public plat::NibOwner, public plat::TableDataSource {
public:
    Owner() {
        addOutlet("_panel", panel);
        addOutlet("_window", window);
    }
    long numberOfRows(plat::TableView&) override { return static_cast<long>(rows.size()); }
    // The mark on column b makes the two columns differ, so row 0 prints as "one | one!".
    std::string objectValue(plat::TableView&, const plat::TableColumn& column, long row) override {
        return rows[static_cast<size_t>(row)] + (column.identifier() == "b" ? "!" : "");
    }
    std::shared_ptr<plat::Panel> panel;
    std::shared_ptr<plat::Window> window;
    std::vector<std::string> rows{"one", "t\"wo"};
};

class WindowPrinterTest : public ::testing::Test {
protected:
    // The application object is shared, so its state is reset before another test can see it.
    void TearDown() override { plat::Application::shared().resetForTesting(); }
};

TEST_F(WindowPrinterTest, WindowsOnScreenFrontFirstWithTheirTaggedControls) {
    std::string error;
    auto nib = plat::Nib::fromText(R"(<nib version="1">
  <panel outlet="_panel" title="Pal" frame="400 300 100 100">
    <popUpButton identifier="mode" selected="1"><item title="a"/><item title="b"/></popUpButton>
    <textField text="no tag, not printed"/>
    <view hidden="true"><button tag="7" identifier="go" title="Go" enabled="false"/></view>
    <scrollView><tableView identifier="cols" dataSource="owner">
      <column identifier="a"/><column identifier="b"/></tableView></scrollView>
    <button identifier="preview" kind="switch" state="1"/>
  </panel>
  <window outlet="_window" title="Back" frame="0 0 10 10"><textField tag="3" text="x"/></window>
</nib>)",
                                   error);
    ASSERT_TRUE(nib) << error;
    Owner owner;
    ASSERT_TRUE(nib->instantiate(owner));
    owner.window->orderFront();
    owner.panel->orderFront();
    // The panel was ordered front last and so comes first. The text field without tag or
    // identifier is left out, and the button counts as hidden because the view around it is.
    EXPECT_EQ(plat::WindowPrinter::printScreen(),
              "panel \"Pal\" origin {400, 300}\n"
              "  popUpButton #mode value=\"b\" enabled items=[\"a\", \"b\"]\n"
              "  button 7 #go value=\"\" disabled hidden\n"
              "  tableView #cols value=\"\" enabled rows=[\"one | one!\", \"t\\\"wo | t\\\"wo!\"]\n"
              "  button #preview value=\"1\" enabled\n"
              "window \"Back\" origin {0, 0}\n"
              "  textField 3 value=\"x\" enabled\n");
    // Once the window is closed, the screen text must equal the text of the panel alone.
    owner.window->close();
    EXPECT_EQ(plat::WindowPrinter::printScreen(), plat::WindowPrinter::print(*owner.panel));
}

} // namespace
