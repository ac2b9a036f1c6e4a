/*
 * Looks a view up by tag if one is set, otherwise by identifier, testing the root itself before
 * its search.
 */
#include "platform/ui/ControlRef.h"

#include "platform/ui/View.h"

namespace plat {

View* ControlRef::find(View& root) const {
    if (tag) {
        return root.viewWithTag(*tag);
    }
    if (root.identifier() == identifier) {
        return &root;
    }
    return root.viewWithIdentifier(identifier);
}

std::string ControlRef::describe() const {
    return tag ? "tag " + std::to_string(*tag) : "#" + identifier;
}

} // namespace plat
