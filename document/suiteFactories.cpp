// The selection components' factories, in the UI plug-in's table (gPlugIn); linked whole into
// the bundle, never pulled into programs without a plug-in object.
#include "document/MySuiteASB.h"
#include "document/MySuiteLayoutCSB.h"
#include "host/InterfaceFactory.h"
#include "host/SelectionExt.h"

namespace qv {

namespace {

host::InterfaceFactory<MySuiteASB> gMySuiteASBFactory(kMySuiteASBImpl);
host::InterfaceFactory<MySuiteLayoutCSB> gMySuiteLayoutCSBFactory(kMySuiteLayoutCSBImpl);
host::InterfaceFactory<host::SelectionExt<MySuiteLayoutCSB>>
    gMySuiteLayoutSelectionExtFactory(kMySuiteLayoutSelectionExtImpl);

} // namespace

} // namespace qv
