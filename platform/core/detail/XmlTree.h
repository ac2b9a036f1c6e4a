#pragma once

#include <pugixml.hpp>

namespace plat::detail {

// One pugixml document shared by every handle into it. Removed nodes are moved into the
// graveyard, a hidden top-level element, instead of being freed: a handle to a removed node
// stays readable. Everything that walks the document passes the graveyard over.
struct XmlTree {
    pugi::xml_document doc;
    // A tree made for one free-standing element: its top-level nodes have no parent.
    bool fragment = false;

    pugi::xml_node graveyard();
    bool isGraveyard(const pugi::xml_node& node) const;
    // True when the node lies in the document proper (not in the graveyard).
    bool isLive(pugi::xml_node node) const;

private:
    pugi::xml_node graveyard_;
};

} // namespace plat::detail
