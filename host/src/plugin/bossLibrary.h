#pragma once

namespace host {
class IPMUnknown;
}

namespace host::detail {

// True when the component's boss holds a component that runs code of the library.
bool componentUsesLibrary(const IPMUnknown* component, const void* library);

} // namespace host::detail
