#pragma once

#include "host/testing/hostState.h"

#include <gtest/gtest.h>

// Every host test starts and ends with no documents, no faults and empty counters.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override { host::testing::resetHost(); }
    void TearDown() override { host::testing::resetHost(); }
};
