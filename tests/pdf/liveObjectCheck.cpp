// After every test of the suite no object of the PDF model may be alive: a document frees its
// whole graph when it goes, cycles included, so anything left is a leak (or a test holding an
// object past its end, which hides one).

#include "pdf/MyPDFObj.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LiveObjectCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override {
        const std::int64_t alive = qv::MyPDFObj::allocated();
        EXPECT_EQ(alive, 0) << test.test_suite_name() << "." << test.name() << " left " << alive
                            << " PDF objects alive";
    }
};

// Registered before main runs; the listener list owns it.
const bool kRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(
        std::make_unique<LiveObjectCheck>().release());
    return true;
}();

} // namespace
