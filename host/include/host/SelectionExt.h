#pragma once

#include "host/CPMUnknown.h"
#include "host/ISelectionExtension.h"
#include "host/InterfacePtr.h"

namespace host {

// The standard selection-extension adapter: forwards the host's extension calls to the suite
// implementation T on the same boss (found by T::kDefaultIID; the suite must be a T).
template <typename T>
class SelectionExt : public CPMUnknown<ISelectionExtension> {
public:
    explicit SelectionExt(IPMUnknown* boss) : CPMUnknown<ISelectionExtension>(boss) {}

    void Startup() override {
        call([](T& t) { t.Startup(); });
    }
    void Shutdown() override {
        call([](T& t) { t.Shutdown(); });
    }
    void SelectionChanged() override {
        call([](T& t) { t.SelectionChanged(); });
    }
    void SelectionAttributeChanged() override {
        call([](T& t) { t.SelectionAttributeChanged(); });
    }
    void HandleIntegratorSuiteMessage() override {
        call([](T& t) { t.HandleIntegratorSuiteMessage(); });
    }
    std::unique_ptr<ProtocolCollection> CreateObserverProtocolCollection() override {
        std::unique_ptr<ProtocolCollection> made;
        call([&](T& t) { made = t.CreateObserverProtocolCollection(); });
        return made;
    }

private:
    template <typename F>
    void call(F f) {
        // The boss answers the IPMUnknown base of the component it made, which is a T.
        InterfacePtr<IPMUnknown> suite(boss(), T::kDefaultIID);
        if (suite) {
            f(*static_cast<T*>(suite.get()));
        }
    }
};

} // namespace host
