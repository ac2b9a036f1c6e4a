#pragma once

#include "host/IPMUnknown.h"

#include <cstddef>
#include <cstdint>

namespace host {

// One interface factory of a plug-in: creates a component for a boss and destroys it again
// with the plug-in's own allocator.
struct InterfaceFactoryEntry {
    ImplementationID implID = 0;
    IPMUnknown* (*create)(IPMUnknown* boss) = nullptr; // null on failure, never throws
    void (*destroy)(IPMUnknown* component) = nullptr;
    std::size_t size = 0;
};

// What a plug-in's entry GetPlugIn answers: its ID and its factory table.
class IPlugIn {
public:
    virtual ~IPlugIn() = default;
    virtual PluginID GetPluginID() const = 0;
    virtual void SetPluginID(PluginID id) = 0;
    virtual std::size_t GetFactoryCount() const = 0;
    virtual const InterfaceFactoryEntry* GetNthFactory(std::size_t n) const = 0;
    // True when a static initialiser could not register its factory (table full, duplicate).
    virtual bool HasRegistrationError() const = 0;
};

// The name of the entry that every plug-in library exports, and nothing else.
constexpr const char* kPlugInEntryName = "GetPlugIn";
using GetPlugInFunc = IPlugIn* (*)();

} // namespace host
