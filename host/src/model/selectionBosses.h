#pragma once

#include "host/InterfacePtr.h"

namespace host {

class ISelectionManager;

// The bosses behind one window's selection: the concrete selection (with the host's targets and
// the plug-ins' add-ins) and the integrator selection (with the plug-ins' abstract suites).
class SelectionBosses {
public:
    // Makes both bosses and calls Startup on the concrete selection's extensions.
    explicit SelectionBosses(const ISelectionManager& source);
    // Calls Shutdown, then detaches the bosses from the selection, so a boss that a plug-in
    // still holds answers no targets instead of reading a gone selection.
    ~SelectionBosses();
    SelectionBosses(const SelectionBosses&) = delete;
    SelectionBosses& operator=(const SelectionBosses&) = delete;

    IPMUnknown* integrator() const { return integrator_.get(); }
    IPMUnknown* concrete() const { return concrete_.get(); }
    // SelectionChanged on the concrete selection's extensions.
    void changed() const;

private:
    InterfacePtr<IPMUnknown> concrete_;
    InterfacePtr<IPMUnknown> integrator_;
};

} // namespace host
