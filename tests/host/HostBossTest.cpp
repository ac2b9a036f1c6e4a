/*
 * Checks how a HostBoss and its component interfaces share one reference count, and how
 * InterfacePtr takes, moves and gives up references. Two small components, a counter and a name,
 * are attached together with functions that destroy them. Those functions log to gDestroyed, from
 * which the tests read when and in which order components die.
 */
#include "host/HostBoss.h"

#include "host/CPMUnknown.h"
#include "host/InterfacePtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace host;

constexpr PMIID kIIDCounter = 0x5001;
constexpr PMIID kIIDName = 0x5002;

class ICounter : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIIDCounter;
    virtual int next() = 0;
};
class IName : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIIDName;
    virtual const char* name() const = 0;
};

// Shared by the tests, so each one that reads it clears it first.
std::vector<const char*> gDestroyed;

class Counter : public CPMUnknown<ICounter> {
public:
    using CPMUnknown::CPMUnknown;
    int next() override { return ++n_; }

private:
    // Keeps state so that a test can tell the same component from a fresh one: a second query that
    // continues at 2 reached the first object.
    int n_ = 0;
};
class Name : public CPMUnknown<IName> {
public:
    using CPMUnknown::CPMUnknown;
    const char* name() const override { return "name"; }
};

void destroyCounter(IPMUnknown* p) {
    gDestroyed.push_back("counter");
    // Takes back the ownership released in makeBoss and deletes the component at the end of the
    // function. The cast must name the class that was created.
    std::unique_ptr<Counter> owned(static_cast<Counter*>(p));
}
void destroyName(IPMUnknown* p) {
    gDestroyed.push_back("name");
    std::unique_ptr<Name> owned(static_cast<Name*>(p));
}

InterfacePtr<IPMUnknown> makeBoss() {
    InterfacePtr<IPMUnknown> boss = HostBoss::create(0x77);
    auto* b = static_cast<HostBoss*>(boss.get());
    // The component needs the boss pointer when it is built. release() then hands it over, and
    // from there the destroy function is responsible for deleting it.
    b->addImplementation(kIIDCounter, std::make_unique<Counter>(b).release(), destroyCounter);
    b->addImplementation(kIIDName, std::make_unique<Name>(b).release(), destroyName);
    return boss;
}

TEST(HostBoss, InterfacesOfOneBossShareItsCount) {
    gDestroyed.clear();
    InterfacePtr<IPMUnknown> boss = makeBoss();
    auto* b = static_cast<HostBoss*>(boss.get());
    {
        InterfacePtr<ICounter> counter(boss.get());
        ASSERT_TRUE(counter);
        EXPECT_EQ(counter->next(), 1);
        EXPECT_EQ(b->refCountForTesting(), 2);
        // Asking one interface for another reaches the same boss and component.
        InterfacePtr<IName> name(counter.get());
        ASSERT_TRUE(name);
        EXPECT_STREQ(name->name(), "name");
        InterfacePtr<ICounter> again(name.get());
        EXPECT_EQ(again->next(), 2);
        // One reference each for boss, counter, name and again. All of them land on the boss's
        // single count.
        EXPECT_EQ(b->refCountForTesting(), 4);
        InterfacePtr<IPMUnknown> unknown(counter.get(), kIID::kUnknown);
        EXPECT_EQ(unknown.get(), boss.get());
    }
    EXPECT_EQ(b->refCountForTesting(), 1);
    // Asking for an interface the boss does not have gives null and must not leave a reference
    // behind.
    EXPECT_EQ(InterfacePtr<ICounter>(boss.get(), 0x9999).get(), nullptr);
    EXPECT_EQ(b->refCountForTesting(), 1);
    EXPECT_TRUE(gDestroyed.empty());
}

TEST(HostBoss, LastReleaseDestroysComponentsInReverseOrder) {
    gDestroyed.clear();
    InterfacePtr<ICounter> counter;
    {
        InterfacePtr<IPMUnknown> boss = makeBoss();
        // The boss pointer goes out of scope next, leaving this one reference to hold everything.
        counter = InterfacePtr<ICounter>(boss.get());
    }
    // The component's reference keeps the whole boss alive.
    EXPECT_TRUE(gDestroyed.empty());
    EXPECT_EQ(counter->next(), 1);
    counter.reset();
    // The counter was added first and the name second, so the name is destroyed first.
    EXPECT_EQ(gDestroyed, (std::vector<const char*>{"name", "counter"}));
}

TEST(HostBoss, RefusesARepeatedInterfaceAndDestroysTheExtraComponent) {
    gDestroyed.clear();
    InterfacePtr<IPMUnknown> boss = makeBoss();
    auto* b = static_cast<HostBoss*>(boss.get());
    // Ownership passes even when the call is refused: the boss runs the destroy function on the
    // extra component, so the caller must not delete it.
    EXPECT_FALSE(b->addImplementation(kIIDName, std::make_unique<Name>(b).release(), destroyName));
    EXPECT_FALSE(
        b->addImplementation(kIID::kUnknown, std::make_unique<Name>(b).release(), destroyName));
    EXPECT_EQ(gDestroyed, (std::vector<const char*>{"name", "name"}));
    EXPECT_FALSE(b->addImplementation(0x5003, nullptr, destroyName));
}

TEST(HostBoss, KeepAliveIsReleasedAfterTheComponent) {
    gDestroyed.clear();
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    {
        InterfacePtr<IPMUnknown> boss = HostBoss::create(0x78);
        auto* b = static_cast<HostBoss*>(boss.get());
        // The token is moved in, leaving the boss with the only strong reference; the weak pointer
        // then shows when it lets go.
        b->addImplementation(kIIDCounter, std::make_unique<Counter>(b).release(), destroyCounter,
                             std::move(token));
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(gDestroyed, (std::vector<const char*>{"counter"}));
}

TEST(InterfacePtr, CopyMoveAndForgetCountCorrectly) {
    InterfacePtr<IPMUnknown> boss = makeBoss();
    auto* b = static_cast<HostBoss*>(boss.get());
    InterfacePtr<ICounter> a(boss.get());
    InterfacePtr<ICounter> copy = a;
    // Held by boss, a and copy. Moving from copy passes its reference on, so the count stays at 3.
    EXPECT_EQ(b->refCountForTesting(), 3);
    InterfacePtr<ICounter> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(b->refCountForTesting(), 3);
    moved = a; // assignment over a held reference releases the old one
    EXPECT_EQ(b->refCountForTesting(), 3);
    // forget() gives the reference to the raw pointer without releasing it. The count stays at 3,
    // and someone has to take that reference over.
    ICounter* raw = moved.forget();
    EXPECT_EQ(b->refCountForTesting(), 3);
    // Built from a pointer of its own interface type, InterfacePtr adopts the existing reference
    // and adds none. Built from an IPMUnknown pointer, as for a above, it queries and adds one.
    InterfacePtr<ICounter> adopted(raw);
    EXPECT_EQ(b->refCountForTesting(), 3);
    EXPECT_FALSE(InterfacePtr<ICounter>(static_cast<IPMUnknown*>(nullptr)));
}

} // namespace
