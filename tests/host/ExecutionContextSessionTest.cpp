/*
 * Checks that the execution context session hands out a cursor tracking interface that can be
 * released and asked for again. Suspend and resume calls are tallied in the host's test state,
 * outside the interface, so the totals can be read after it is gone.
 */
#include "host/ExecutionContextSession.h"

#include "HostFixture.h"
#include "host/ICursorTracking.h"
#include "host/InterfacePtr.h"

namespace {

using ExecutionContextSession = HostTest;

TEST_F(ExecutionContextSession, CursorTrackingCountsAndReleasesWhatItHandsOut) {
    host::IPMUnknown* session = host::GetExecutionContextSession();
    ASSERT_NE(session, nullptr);
    {
        host::InterfacePtr<host::ICursorTracking> tracking(session);
        ASSERT_TRUE(tracking);
        tracking->SuspendTracking();
        tracking->SuspendTracking();
        tracking->ResumeTracking();
    }
    // The tallies count calls and do not cancel out: two suspends and one resume stay 2 and 1.
    EXPECT_EQ(host::testing::cursorTrackingSuspends(), 2);
    EXPECT_EQ(host::testing::cursorTrackingResumes(), 1);
    // The session lives on after the interface went: it answers again.
    host::InterfacePtr<host::ICursorTracking> again(host::GetExecutionContextSession());
    EXPECT_TRUE(again);
    host::testing::resetHost();
    EXPECT_EQ(host::testing::cursorTrackingSuspends(), 0);
}

TEST_F(ExecutionContextSession, FaultSwitchRemovesTheSession) {
    host::testing::faults().noExecutionContextSession = true;
    EXPECT_EQ(host::GetExecutionContextSession(), nullptr);
}

} // namespace
