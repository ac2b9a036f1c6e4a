// The UI plug-in's component factories, in its table (gPlugIn). Linked whole into the bundle,
// never pulled into programs without a plug-in object. The key, draw and selection components
// register theirs beside their classes.
#include "palette/componentFactories.h"

#include "host/InterfaceFactory.h"
#include "palette/MyAction.h"
#include "palette/MyScriptProvider.h"
#include "palette/MyServiceProvider.h"
#include "palette/MyStartupShutdown.h"
#include "palette/plugInIDs.h"

namespace qv {

namespace {

host::InterfaceFactory<MyAction> gMyActionFactory(kMyActionImpl);
host::InterfaceFactory<MyStartupShutdown> gMyStartupShutdownFactory(kMyStartupShutdownImpl);
host::InterfaceFactory<MyServiceProvider> gMyServiceProviderFactory(kMyServiceProviderImpl);
host::InterfaceFactory<MyScriptProvider> gMyScriptProviderFactory(kMyScriptProviderImpl);

} // namespace

void DontDeadStrip() {
    static const void* const factories[] = {&gMyActionFactory, &gMyStartupShutdownFactory,
                                            &gMyServiceProviderFactory, &gMyScriptProviderFactory};
    static_cast<void>(factories);
}

} // namespace qv
