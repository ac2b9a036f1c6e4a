#pragma once

#include "host/InterfacePtr.h"

namespace host::detail {

// The host's PDF export provider boss (class kCmd::kPDFExportProvider) with its
// IPDFExportProvider.
InterfacePtr<IPMUnknown> makePDFExportProvider();

} // namespace host::detail
