/*
 * Checks that the application offers its print styles as objects of its own database, made from
 * the names in the workspace preferences. The tests change the names or switch on a fault, then
 * fetch the list again and look at the result.
 */
#include "host/PrintStyleList.h"

#include "HostFixture.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/PrintStyle.h"

namespace {

using namespace host;
namespace ht = host::testing;

class PrintStyleListTest : public HostTest {};

TEST_F(PrintStyleListTest, EntriesAreObjectsOfTheApplicationDatabase) {
    Application& app = GetApplication();
    app.workspacePrefs()->printStyles = {u"B", u"kPrSt_DefaultName", u"A"};
    const PrintStyleList* list = app.printStyleList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNumStyles(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const UIDRef ref = list->GetNthStyleRef(i);
        EXPECT_EQ(ref.GetDataBase(), app.appDataBase());
        EXPECT_NE(ref.GetDataBase()->instantiate<PrintStyle>(ref.GetUID()), nullptr);
    }
    EXPECT_EQ(list->GetNthStyleName(1), PMString(u"kPrSt_DefaultName"));
    EXPECT_EQ(list->FindByName(PMString(u"A")), 2);
    // Names are matched by case: "A" is found at 2, "a" gives -1.
    EXPECT_EQ(list->FindByName(PMString(u"a")), -1);
    EXPECT_EQ(list->GetNthStyleRef(3), UIDRef::gNull);
    EXPECT_EQ(list->GetNthStyleRef(-1), UIDRef::gNull);
    EXPECT_TRUE(list->GetNthStyleName(3).empty());

    // The objects stay while the names do; new names make new objects and the old ones go.
    const UIDRef a = list->GetNthStyleRef(2);
    EXPECT_EQ(app.printStyleList()->GetNthStyleRef(2), a);
    app.workspacePrefs()->printStyles = {u"A"};
    list = app.printStyleList();
    ASSERT_EQ(list->GetNumStyles(), 1);
    // The name "A" is kept, yet its object is a new one, so a reference must not be held across a
    // change of names.
    EXPECT_NE(list->GetNthStyleRef(0), a);
    EXPECT_FALSE(a.ExistsInDB());
}

TEST_F(PrintStyleListTest, WithheldBySwitches) {
    ht::faults().noPrintStyleList = true;
    EXPECT_EQ(GetApplication().printStyleList(), nullptr);
    // Clears the first fault, so the second null comes from the missing preferences alone.
    ht::faults() = {};
    ht::faults().noWorkspacePrefs = true;
    EXPECT_EQ(GetApplication().printStyleList(), nullptr);
}

} // namespace
