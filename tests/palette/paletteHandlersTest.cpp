// The start and stop functions of the handlers, with the handlers' components made by the
// UI plug-in's bundle, as the host makes them.
#include "palette/paletteHandlers.h"

#include "host/Application.h"
#include "host/ExecutionContext.h"
#include "host/IEventDispatcher.h"
#include "host/PlugInManager.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/faults.h"
#include "host/testing/hostState.h"

#include <gtest/gtest.h>

namespace {

// Exercises the draw and event handlers through a real load of the UI plug-in's bundle, counting
// what is registered in the host. Each test starts from a reset host with the bundle loaded and a
// one-page document open, because redraws are counted per document. The tests then start and stop
// the handlers, take the dispatchers away, or unload and reload the bundle under them. They share
// one global application, so teardown stops the handlers before the document, the host state and
// the bundle go.
class PaletteHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::resetHost();
        std::string error;
        ASSERT_EQ(manager.LoadBundle(QV_UI_BUNDLE, error), host::kSuccess) << error;
        host::GetApplication().setPlugInManager(&manager);
        builder.emplace(true);
        builder->pages(1);
    }
    void TearDown() override {
        qv::stopEventHandler();
        qv::stopDrawHandler();
        builder.reset();
        host::testing::resetHost();
        manager.UnloadAll();
    }
    int32_t drawRegistrations() const {
        return host::GetExecutionContext().QueryDrawEventDispatcher()->GetRegistrationCount();
    }
    int32_t eventHandlers() const {
        return host::GetApplication().eventDispatcher()->GetHandlerCount();
    }
    int32_t redraws() const { return host::GetApplication().invalidationCount(builder->db()); }

    host::PlugInManager manager{host::GetApplication().plugInList(),
                                host::GetApplication().serviceRegistry(),
                                host::GetApplication().actionManager()};
    // Optional so that it is built only in SetUp, after the host has been reset, and dropped in
    // TearDown before the next reset.
    std::optional<host::testing::DocBuilder> builder;
};

TEST_F(PaletteHandlersTest, StartRegistersStopRemovesAndBothRedraw) {
    const int32_t before = redraws();
    qv::startDrawHandler();
    EXPECT_EQ(qv::startEventHandler(), 0);
    EXPECT_EQ(drawRegistrations(), 3);
    EXPECT_EQ(eventHandlers(), 1);
    // The counts fit one redraw for each draw call and none for the event calls: 1 here, 3 after
    // the restart and the stop, 4 after the second stop, which redraws although nothing is left to
    // remove.
    EXPECT_EQ(redraws(), before + 1);
    EXPECT_EQ(qv::eventStrForMsg(10518), "drawShape");

    qv::startDrawHandler();
    EXPECT_EQ(drawRegistrations(), 3) << "one handler at a time";

    EXPECT_EQ(qv::stopEventHandler(), 0);
    qv::stopDrawHandler();
    EXPECT_EQ(drawRegistrations(), 0);
    EXPECT_EQ(eventHandlers(), 0);
    EXPECT_EQ(redraws(), before + 3);
    EXPECT_EQ(qv::eventStrForMsg(10518), std::nullopt);
    qv::stopEventHandler();
    qv::stopDrawHandler(); // twice is harmless
    EXPECT_EQ(redraws(), before + 4);
}

TEST_F(PaletteHandlersTest, MissingHostServicesMakeTheStartsDoNothing) {
    host::testing::faults().noDrawEventDispatcher = true;
    host::testing::faults().noEventDispatcher = true;
    const int32_t before = redraws();
    qv::startDrawHandler();
    EXPECT_EQ(qv::startEventHandler(), 0);
    EXPECT_EQ(redraws(), before) << "no dispatcher: not even a redraw";
    // Cleared before counting, because the two counting helpers reach through the same dispatchers
    // that the faults take away.
    host::testing::faults() = host::testing::Faults{};
    EXPECT_EQ(drawRegistrations(), 0);
    EXPECT_EQ(eventHandlers(), 0);
}

TEST_F(PaletteHandlersTest, TheHostDropsAPlugInsHandlersBeforeUnloadingIt) {
    qv::startDrawHandler();
    qv::startEventHandler();
    ASSERT_EQ(drawRegistrations(), 3);
    ASSERT_EQ(eventHandlers(), 1);
    // TearDown stops the handlers and unloads once more after this, so those calls must also work
    // with the bundle already gone.
    manager.UnloadAll();
    EXPECT_EQ(drawRegistrations(), 0);
    EXPECT_EQ(eventHandlers(), 0);
    // The execution context lost the plug-in's add-in with it.
    EXPECT_EQ(host::GetExecutionContext().QueryInterface(host::kIID::kEventHandler), nullptr);
}

// The execution context may be asked before the plug-in comes; it takes the add-ins then.
TEST_F(PaletteHandlersTest, APlugInLoadedLaterAddsItsEventHandler) {
    manager.UnloadAll();
    EXPECT_EQ(host::GetExecutionContext().QueryInterface(host::kIID::kEventHandler), nullptr);
    std::string error;
    ASSERT_EQ(manager.LoadBundle(QV_UI_BUNDLE, error), host::kSuccess) << error;
    qv::startEventHandler();
    EXPECT_EQ(eventHandlers(), 1);
    qv::stopEventHandler();
    EXPECT_EQ(eventHandlers(), 0) << "the same handler is found again and removed";
}

} // namespace
