#pragma once

#include "host/Types.h"

#include <cstdint>

namespace host {

// The base of every component interface. QueryInterface answers a counted reference (or null);
// AddRef and Release count references of the whole boss that aggregates the component.
class IPMUnknown {
public:
    virtual IPMUnknown* QueryInterface(PMIID interfaceID) const = 0;
    virtual void AddRef() const = 0;
    virtual void Release() const = 0;

    // Components are destroyed by their boss through their factory.
    virtual ~IPMUnknown() = default;
};

// Interface IDs that the host's own services answer to.
namespace kIID {
constexpr PMIID kUnknown = 0x1;
constexpr PMIID kEventHandler = 0x108;
constexpr PMIID kEventDispatcher = 0x10A;
constexpr PMIID kPlugInList = 0x10E;
constexpr PMIID kServiceRegistry = 0x120;
constexpr PMIID kStartupShutdown = 0x121;
constexpr PMIID kActionComponent = 0x122;
constexpr PMIID kK2ServiceProvider = 0x123;
constexpr PMIID kScriptProvider = 0x124;
constexpr PMIID kDrwEvtHandler = 0x161E;
constexpr PMIID kPDFExportSetupProvider = 0x1BF951;
constexpr PMIID kPDFExportPrefs = 0x2507;
constexpr PMIID kExportProvider = 0x16317;
} // namespace kIID

// Services that plug-ins declare in their host resources.
namespace kService {
constexpr ServiceID kStartupShutdown = 0x16300;
constexpr ServiceID kPDFExportSetup = 0x16301;
constexpr ServiceID kNamedServiceProvider = 0x16302;
constexpr ServiceID kExportProvider = 0x16303;
constexpr ServiceID kScriptProvider = 0x16304;
constexpr ServiceID kBeforeExportSignal = 0x16305;
constexpr ServiceID kAfterExportSignal = 0x16306;
constexpr ServiceID kImportProvider = 0x7301;
constexpr ServiceID kLibrary = 0x9801;
} // namespace kService

} // namespace host
