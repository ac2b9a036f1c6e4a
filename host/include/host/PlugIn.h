#pragma once

#include "host/IPlugIn.h"

#include <array>

namespace host {

// The plug-in object of one plug-in library. Every library holds its own `gPlugIn`, filled by
// the static initialisers of its factories, so it is constant-initialised: it exists before
// any of them runs, whatever the order of the library's translation units.
class PlugIn final : public IPlugIn {
public:
    static constexpr std::size_t kMaxFactories = 64;

    constexpr PlugIn() = default;

    PluginID GetPluginID() const override;
    void SetPluginID(PluginID id) override;
    std::size_t GetFactoryCount() const override;
    const InterfaceFactoryEntry* GetNthFactory(std::size_t n) const override;
    bool HasRegistrationError() const override;

    // Called by static initialisers; false when the table is full or the ID is taken.
    bool RegisterFactory(const InterfaceFactoryEntry& entry);

private:
    PluginID id_ = 0;
    std::array<InterfaceFactoryEntry, kMaxFactories> factories_{};
    std::size_t count_ = 0;
    bool registrationError_ = false;
};

// Defined once in each plug-in library (host/plugin/PlugInMain.cpp, compiled into every bundle).
extern PlugIn gPlugIn;

} // namespace host

// The plug-in entry; the only symbol a plug-in library exports.
extern "C" host::IPlugIn* GetPlugIn();
