#pragma once

#include "host/InterfacePtr.h"

namespace host::detail {

// The host's provider of the import service (kService::kImportProvider) with its
// IImportProvider.
InterfacePtr<IPMUnknown> makeImportProvider();

} // namespace host::detail
