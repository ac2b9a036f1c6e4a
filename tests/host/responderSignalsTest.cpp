/*
 * Checks that a signal sent through a responder manager is recorded together with the export data
 * set on the same boss, and that object creation can be made to fail. Both tests start from the
 * state the shared host fixture sets up.
 */
#include "host/IResponderSignalMgr.h"

#include "HostFixture.h"
#include "host/IExportSignalData.h"
#include "host/PrintStyleList.h"

namespace {

using namespace host;
namespace ht = host::testing;

class ResponderSignalsTest : public HostTest {};

TEST_F(ResponderSignalsTest, TheObjectModelMakesOnlyTheSignalManager) {
    EXPECT_TRUE(CreateObject(kClass::kResponderSignalMgr));
    EXPECT_FALSE(CreateObject(kClass::kPrintStyle));
    // The injected fault turns the creation that just succeeded into a null result.
    ht::faults().cannotCreateObject.insert(kClass::kResponderSignalMgr);
    EXPECT_FALSE(CreateObject(kClass::kResponderSignalMgr));
}

TEST_F(ResponderSignalsTest, SignalsAreRecordedWithTheirData) {
    InterfacePtr<IPMUnknown> boss = CreateObject(kClass::kResponderSignalMgr);
    // Both interfaces come from one boss, which is how the manager finds the data.
    InterfacePtr<IResponderSignalMgr> manager(boss.get());
    InterfacePtr<IExportSignalData> data(boss.get());
    ASSERT_TRUE(manager);
    ASSERT_TRUE(data);
    data->Set(nullptr, IDFile("/tmp/x.pdf"), PMString(u"PDF"), K2::kFullUI);
    manager->SignalResponder(kService::kBeforeExportSignal);
    const auto signals = ht::responderSignals();
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0].service, kService::kBeforeExportSignal);
    EXPECT_TRUE(signals[0].hadData);
    EXPECT_EQ(signals[0].file, "/tmp/x.pdf");
    EXPECT_EQ(signals[0].formatName, u"PDF");
    EXPECT_EQ(signals[0].uiFlags, K2::kFullUI);
}

} // namespace
