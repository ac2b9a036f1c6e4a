// The model plug-in's factory table (gPlugIn) holds one entry: the export provider. Linked
// whole into the bundle, never pulled into programs without a plug-in object.
#include "exporthook/MyPDFExportProvider.h"
#include "host/InterfaceFactory.h"

namespace qv {

namespace {

host::InterfaceFactory<MyPDFExportProvider> gMyPDFExportProviderFactory(kMyPDFExportProviderImpl);

} // namespace

} // namespace qv
