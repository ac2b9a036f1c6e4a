/*
 * Implements node handles over pugixml: a shared pointer to the tree plus raw pointers to a node
 * and, for an attribute, to its entry in that node. Taking a node out moves it under a hidden
 * top-level element, the graveyard, instead of freeing it, because other handles may still hold
 * its address. Code that goes through a document's children therefore has to step over the
 * graveyard, and select() filters its matches with isLive(). A tree marked as a fragment holds a
 * detached node, and parent() hides the document above it. Nothing here locks, so threads that
 * share a tree and change it must take turns.
 */
#include "platform/core/XmlNode.h"

#include "platform/core/detail/XmlTree.h"

namespace plat {

namespace detail {

namespace {
// No XML name can hold a control character, so no query or caller can name the graveyard.
constexpr const char* kGraveyardName = "\x01removed";
} // namespace

// Made on first use, so a tree that never loses a node carries no extra element. It has to be an
// element, since a text or comment node could not hold the nodes moved into it.
pugi::xml_node XmlTree::graveyard() {
    if (!graveyard_) {
        graveyard_ = doc.append_child(kGraveyardName);
    }
    return graveyard_;
}

bool XmlTree::isGraveyard(const pugi::xml_node& node) const {
    // Until the first removal graveyard_ is null, and without the first test a null node would
    // compare equal to it.
    return graveyard_ && node == graveyard_;
}

// Climbs to the ancestor directly below the document and compares that with the graveyard, so a
// node counts as removed however deep it lies in a removed subtree. For the document itself the
// climb stops at once and the answer is true.
bool XmlTree::isLive(pugi::xml_node node) const {
    if (!graveyard_) {
        return true;
    }
    while (node && node.parent() && node.parent() != doc) {
        node = node.parent();
    }
    return node != graveyard_;
}

} // namespace detail

namespace {

using detail::XmlTree;

bool isTextLike(pugi::xml_node_type t) {
    return t == pugi::node_pcdata || t == pugi::node_cdata;
}

bool canHoldChildren(pugi::xml_node_type t) {
    return t == pugi::node_element || t == pugi::node_document;
}

// The node after `node`'s subtree in document order below `root`, or null at the end.
// Iterative, so deep trees cannot exhaust the stack.
pugi::xml_node nextAfter(pugi::xml_node node, const pugi::xml_node& root) {
    // Testing against root before looking at siblings keeps the walk inside the subtree: when root
    // a holds only b, the step after b climbs to a and ends there, even if a has a sibling.
    while (node && node != root) {
        if (node.next_sibling()) {
            return node.next_sibling();
        }
        node = node.parent();
    }
    return {};
}

// One step of a preorder walk: down to the first child if there is one, otherwise past the
// subtree. For a childless root it gives null at once.
pugi::xml_node nextInOrder(const pugi::xml_node& node, const pugi::xml_node& root) {
    return node.first_child() ? node.first_child() : nextAfter(node, root);
}

// pugixml may hand over one printout in several chunks, so each is appended.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Compares the two lists pair by pair, so order counts: x then y differs from y then x. The
// string_view on the left makes this a comparison of characters, not of pointers.
bool sameAttributes(const pugi::xml_node& a, const pugi::xml_node& b) {
    auto ia = a.attributes_begin();
    auto ib = b.attributes_begin();
    for (; ia != a.attributes_end() && ib != b.attributes_end(); ++ia, ++ib) {
        if (std::string_view(ia->name()) != ib->name() ||
            std::string_view(ia->value()) != ib->value()) {
            return false;
        }
    }
    // The loop also stops when just one list runs out; equal lists end together.
    return ia == a.attributes_end() && ib == b.attributes_end();
}

bool sameNode(const pugi::xml_node& a, const pugi::xml_node& b) {
    return a.type() == b.type() && std::string_view(a.name()) == b.name() &&
           std::string_view(a.value()) == b.value() && sameAttributes(a, b);
}

} // namespace

// A null node drops the tree and the attribute too, so a null handle keeps no tree alive. Callers
// can thus pass on whatever pugixml returned, including the null node of a refused append.
XmlNode::XmlNode(std::shared_ptr<detail::XmlTree> tree, pugi::xml_node_struct* node,
                 pugi::xml_attribute_struct* attribute)
    : tree_(node != nullptr ? std::move(tree) : nullptr), node_(node),
      attribute_(node != nullptr ? attribute : nullptr) {}

XmlNode XmlNode::documentOf(std::shared_ptr<detail::XmlTree> tree) {
    // Read before the move: the order in which arguments are evaluated is not fixed, and a
    // moved-from tree pointer is null.
    auto* root = tree->doc.internal_object();
    return XmlNode(std::move(tree), root);
}

XmlNode XmlNode::makeElement(std::string_view name) {
    auto tree = std::make_shared<XmlTree>();
    // Makes parent() return null for the new element, although pugixml keeps it below a document.
    tree->fragment = true;
    pugi::xml_node e = tree->doc.append_child(std::string(name).c_str());
    return XmlNode(std::move(tree), e.internal_object());
}

XmlNode XmlNode::makeDocument() {
    return documentOf(std::make_shared<XmlTree>());
}

XmlNode::Kind XmlNode::kind() const {
    if (node_ == nullptr) {
        return Kind::kNull;
    }
    // An attribute handle also carries its element in node_, so this test must come before the
    // node type is looked at.
    if (attribute_ != nullptr) {
        return Kind::kAttribute;
    }
    switch (pugi::xml_node(node_).type()) {
    case pugi::node_document:
        return Kind::kDocument;
    case pugi::node_element:
        return Kind::kElement;
    case pugi::node_pcdata:
        return Kind::kText;
    case pugi::node_cdata:
        return Kind::kCData;
    case pugi::node_comment:
        return Kind::kComment;
    case pugi::node_pi:
        return Kind::kProcessingInstruction;
    case pugi::node_declaration:
        return Kind::kDeclaration;
    case pugi::node_doctype:
        return Kind::kDoctype;
    case pugi::node_null:
        break;
    }
    return Kind::kNull;
}

std::string XmlNode::name() const {
    if (attribute_ != nullptr) {
        return pugi::xml_attribute(attribute_).name();
    }
    // A null node_ has the type node_null and so ends at the empty name. pugixml names a
    // declaration as well, but that name is not passed on.
    const pugi::xml_node n(node_);
    if (n.type() == pugi::node_element || n.type() == pugi::node_pi) {
        return n.name();
    }
    return {};
}

std::string XmlNode::text() const {
    if (node_ == nullptr) {
        return {};
    }
    if (attribute_ != nullptr) {
        return pugi::xml_attribute(attribute_).value();
    }
    const pugi::xml_node root(node_);
    if (!canHoldChildren(root.type())) {
        return root.value();
    }
    std::string out;
    pugi::xml_node n = nextInOrder(root, root);
    // An element that holds "x", a child element with "y" and then "z" gives "xyz".
    while (n) {
        // The graveyard is passed over with everything below it, or removed text would show up
        // again in the text of the document.
        if (tree_->isGraveyard(n)) {
            n = nextAfter(n, root);
            continue;
        }
        if (isTextLike(n.type())) {
            out += n.value();
        }
        n = nextInOrder(n, root);
    }
    return out;
}

void XmlNode::setText(std::string_view text) const {
    if (node_ == nullptr) {
        return;
    }
    // pugixml wants a null-terminated string, which a string_view need not be.
    const std::string value(text);
    if (attribute_ != nullptr) {
        pugi::xml_attribute(attribute_).set_value(value.c_str());
        return;
    }
    pugi::xml_node n(node_);
    if (n.type() != pugi::node_element) {
        if (n.type() != pugi::node_document) {
            n.set_value(value.c_str());
        }
        return;
    }
    // The common case (one text child) changes in place and leaves nothing behind.
    if (n.first_child() && n.first_child() == n.last_child() &&
        n.first_child().type() == pugi::node_pcdata && !value.empty()) {
        // Handles to the text child stay in the tree and see the new value. On the path below,
        // handles to the old children keep their old text and lose their parent.
        n.first_child().set_value(value.c_str());
        return;
    }
    removeChildren();
    if (!value.empty()) {
        n.append_child(pugi::node_pcdata).set_value(value.c_str());
    }
}

XmlNode XmlNode::parent() const {
    if (node_ == nullptr) {
        return {};
    }
    if (attribute_ != nullptr) {
        return XmlNode(tree_, node_);
    }
    pugi::xml_node p = pugi::xml_node(node_).parent();
    // Two parents are hidden: the graveyard, so that a removed node reads as having none, and the
    // document of a fragment. Nodes deeper inside a removed subtree still report their parents as
    // before.
    if (!p || tree_->isGraveyard(p) || (tree_->fragment && p == tree_->doc)) {
        return {};
    }
    return XmlNode(tree_, p.internal_object());
}

// The list is a snapshot that later appends and removals do not alter; removeChildren() relies on
// this.
std::vector<XmlNode> XmlNode::children() const {
    std::vector<XmlNode> out;
    if (node_ == nullptr || attribute_ != nullptr) {
        return out;
    }
    for (pugi::xml_node c : pugi::xml_node(node_).children()) {
        if (!tree_->isGraveyard(c)) {
            out.push_back(XmlNode(tree_, c.internal_object()));
        }
    }
    return out;
}

std::vector<XmlNode> XmlNode::childElements() const {
    std::vector<XmlNode> out;
    for (XmlNode& c : children()) {
        if (c.isElement()) {
            // The list from children() is a temporary of this loop, so its handles can be moved
            // out.
            out.push_back(std::move(c));
        }
    }
    return out;
}

// Searches pugixml's own list and stops at the first match, without building a handle for every
// child.
XmlNode XmlNode::firstChildElement(std::string_view name) const {
    if (node_ == nullptr || attribute_ != nullptr) {
        return {};
    }
    for (pugi::xml_node c : pugi::xml_node(node_).children()) {
        if (c.type() == pugi::node_element && name == c.name() && !tree_->isGraveyard(c)) {
            return XmlNode(tree_, c.internal_object());
        }
    }
    return {};
}

std::size_t XmlNode::childCount() const {
    // Builds the full list to count it, which leaves out the graveyard but costs time linear in
    // the number of children.
    return children().size();
}

XmlNode XmlNode::rootElement() const {
    if (kind() != Kind::kDocument) {
        return {};
    }
    for (pugi::xml_node c : pugi::xml_node(node_).children()) {
        // The graveyard is itself an element, so without this test a document whose root was
        // removed would report the graveyard as its root.
        if (c.type() == pugi::node_element && !tree_->isGraveyard(c)) {
            return XmlNode(tree_, c.internal_object());
        }
    }
    return {};
}

std::optional<std::string> XmlNode::attribute(std::string_view name) const {
    if (!isElement()) {
        return std::nullopt;
    }
    // A missing attribute gives nullopt, while one with an empty value gives an empty string.
    for (pugi::xml_attribute a : pugi::xml_node(node_).attributes()) {
        if (name == a.name()) {
            return std::string(a.value());
        }
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> XmlNode::attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (isElement()) {
        for (pugi::xml_attribute a : pugi::xml_node(node_).attributes()) {
            out.emplace_back(a.name(), a.value());
        }
    }
    return out;
}

void XmlNode::setAttribute(std::string_view name, std::string_view value) const {
    if (!isElement() || name.empty()) {
        return;
    }
    const std::string key(name);
    pugi::xml_node n(node_);
    // Looking the name up first avoids duplicates: setting id to 1 and then to 2 leaves one id
    // with the value 2.
    pugi::xml_attribute a = n.attribute(key.c_str());
    if (!a) {
        a = n.append_attribute(key.c_str());
    }
    a.set_value(std::string(value).c_str());
}

// A document accepts more than one element this way; rootElement() then reports the first that was
// not removed.
XmlNode XmlNode::appendElement(std::string_view name) const {
    if (node_ == nullptr || attribute_ != nullptr ||
        !canHoldChildren(pugi::xml_node(node_).type())) {
        return {};
    }
    pugi::xml_node c = pugi::xml_node(node_).append_child(std::string(name).c_str());
    return XmlNode(tree_, c.internal_object());
}

// The type comes as an int because the header only forward-declares two pugixml structs and cannot
// name the enum.
XmlNode XmlNode::appendValued(int pugiType, std::string_view text) const {
    if (node_ == nullptr || attribute_ != nullptr ||
        !canHoldChildren(pugi::xml_node(node_).type())) {
        return {};
    }
    pugi::xml_node c =
        pugi::xml_node(node_).append_child(static_cast<pugi::xml_node_type>(pugiType));
    if (!c) {
        return {};
    }
    c.set_value(std::string(text).c_str());
    return XmlNode(tree_, c.internal_object());
}

XmlNode XmlNode::appendText(std::string_view text) const {
    return appendValued(pugi::node_pcdata, text);
}

XmlNode XmlNode::appendCData(std::string_view text) const {
    return appendValued(pugi::node_cdata, text);
}

XmlNode XmlNode::appendComment(std::string_view text) const {
    return appendValued(pugi::node_comment, text);
}

// Within one tree the node itself is moved, so its existing handles follow it; this also brings a
// removed node back out of the graveyard. From another tree the source stays where it is and the
// result names the copy. Where pugixml refuses the placement, such as a declaration inside an
// element, the result is null.
XmlNode XmlNode::appendChild(const XmlNode& node) const {
    if (node_ == nullptr || attribute_ != nullptr || node.node_ == nullptr ||
        node.attribute_ != nullptr || !canHoldChildren(pugi::xml_node(node_).type())) {
        return {};
    }
    pugi::xml_node parent(node_);
    const pugi::xml_node source(node.node_);
    if (source.type() == pugi::node_document) {
        return {};
    }
    if (node.tree_ == tree_) {
        // The climb starts at the target itself, so appending a node to itself is refused too.
        for (pugi::xml_node a = parent; a; a = a.parent()) {
            if (a == source) {
                return {}; // would make the node its own ancestor
            }
        }
        pugi::xml_node moved = parent.append_move(source);
        return XmlNode(tree_, moved.internal_object());
    }
    pugi::xml_node copied = parent.append_copy(source);
    return XmlNode(tree_, copied.internal_object());
}

void XmlNode::removeChild(const XmlNode& child) const {
    if (node_ == nullptr || attribute_ != nullptr || child.tree_ != tree_ ||
        child.attribute_ != nullptr || child.node_ == nullptr) {
        return;
    }
    pugi::xml_node c(child.node_);
    // Only direct children qualify. A node removed earlier has the graveyard as its parent, so
    // removing it a second time does nothing.
    if (c.parent() != pugi::xml_node(node_) || tree_->isGraveyard(c)) {
        return;
    }
    if (c.type() == pugi::node_declaration || c.type() == pugi::node_doctype) {
        return; // only a document holds these, and the graveyard cannot
    }
    // The move leaves the node at its address, which keeps the raw pointers in other handles
    // valid. In return, removed nodes take up memory until the whole tree is freed.
    tree_->graveyard().append_move(c);
}

void XmlNode::removeChildren() const {
    // Works from the snapshot because a moved node's next sibling is looked up in the graveyard,
    // so a walk along the live list would go astray after one step.
    for (const XmlNode& c : children()) {
        removeChild(c);
    }
}

XmlNode XmlNode::deepCopy() const {
    if (node_ == nullptr || attribute_ != nullptr) {
        return {};
    }
    const pugi::xml_node source(node_);
    auto tree = std::make_shared<XmlTree>();
    if (source.type() == pugi::node_document) {
        // Copied child by child so that the graveyard does not come along; the copy starts with no
        // removed nodes.
        for (pugi::xml_node c : source.children()) {
            if (!tree_->isGraveyard(c)) {
                tree->doc.append_copy(c);
            }
        }
        return documentOf(std::move(tree));
    }
    // The copy has no parent, just like an element from makeElement().
    tree->fragment = true;
    pugi::xml_node copied = tree->doc.append_copy(source);
    return XmlNode(std::move(tree), copied.internal_object());
}

bool XmlNode::deepEquals(const XmlNode& other) const {
    // With the kinds equal, the null and attribute cases below need to look at this side only.
    if (kind() != other.kind()) {
        return false;
    }
    if (node_ == nullptr) {
        return true;
    }
    if (attribute_ != nullptr) {
        return name() == other.name() && text() == other.text();
    }
    // Walk both trees in step, in document order, without recursion.
    const pugi::xml_node rootA(node_);
    const pugi::xml_node rootB(other.node_);
    // The graveyard can sit between live children of a document once something is appended after
    // it, so siblings need this step as well as first children.
    auto skip = [](const XmlTree& t, pugi::xml_node n) {
        while (n && t.isGraveyard(n)) {
            n = n.next_sibling();
        }
        return n;
    };
    pugi::xml_node a = rootA;
    pugi::xml_node b = rootB;
    while (a && b) {
        if (!sameNode(a, b)) {
            return false;
        }
        pugi::xml_node ca = skip(*tree_, a.first_child());
        pugi::xml_node cb = skip(*other.tree_, b.first_child());
        // Go down when both sides have a live child; a child on one side only settles the matter.
        if (ca || cb) {
            if (!ca || !cb) {
                return false;
            }
            a = ca;
            b = cb;
            continue;
        }
        // Climb until a next sibling exists; both sides must agree at every level.
        for (;;) {
            // Both sides go down and up together, so they arrive at their roots in the same round.
            // Stopping here also keeps the siblings of the roots out of the comparison.
            if (a == rootA || b == rootB) {
                return a == rootA && b == rootB;
            }
            pugi::xml_node na = skip(*tree_, a.next_sibling());
            pugi::xml_node nb = skip(*other.tree_, b.next_sibling());
            // With children b on the left and b, c on the right, the left has nothing after b
            // while the right has c, so the trees differ.
            if (na || nb) {
                if (!na || !nb) {
                    return false;
                }
                a = na;
                b = nb;
                break;
            }
            a = a.parent();
            b = b.parent();
        }
    }
    return !a && !b;
}

bool XmlNode::operator==(const XmlNode& other) const {
    // Addresses are enough without comparing trees: each handle keeps its tree alive, so nodes of
    // two trees cannot share one. Two null handles are equal.
    return node_ == other.node_ && attribute_ == other.attribute_;
}

std::string XmlNode::toString(PrintStyle style) const {
    if (node_ == nullptr) {
        return {};
    }
    if (attribute_ != nullptr) {
        const pugi::xml_attribute a(attribute_);
        // Print through a scratch element so the value is escaped the one way.
        pugi::xml_document scratch;
        pugi::xml_node e = scratch.append_child("a");
        e.append_attribute(a.name()).set_value(a.value());
        StringWriter w;
        e.print(w, "", pugi::format_raw);
        // "<a name=\"value\" />" -> "name=\"value\""
        const std::string& s = w.out;
        const auto begin = s.find(' ') + 1;
        const auto end = s.rfind(' ');
        return s.substr(begin, end - begin);
    }
    const unsigned flags = style == PrintStyle::kPretty ? pugi::format_indent : pugi::format_raw;
    const pugi::xml_node n(node_);
    StringWriter w;
    if (n.type() == pugi::node_document) {
        // Printing the document in one go would print the graveyard too.
        for (pugi::xml_node c : n.children()) {
            if (!tree_->isGraveyard(c)) {
                c.print(w, "    ", flags);
            }
        }
    } else {
        n.print(w, "    ", flags);
    }
    return w.out;
}

std::optional<std::vector<XmlNode>> XmlNode::select(std::string_view xpath,
                                                    std::string* error) const {
    // The reason is stored only if the caller asked for it; on success `error` is left untouched.
    auto fail = [&](std::string why) -> std::optional<std::vector<XmlNode>> {
        if (error != nullptr) {
            *error = std::move(why);
        }
        return std::nullopt;
    };
    if (node_ == nullptr) {
        return fail("no node to query");
    }
    try {
        const pugi::xpath_query query(std::string(xpath).c_str());
        // Checked before evaluation: count(//a), for example, compiles but yields a number.
        if (query.return_type() != pugi::xpath_type_node_set) {
            return fail("XPath does not select nodes: " + std::string(xpath));
        }
        // A pugixml attribute does not know its element, so an attribute context has to supply
        // both.
        const pugi::xpath_node context =
            attribute_ != nullptr
                ? pugi::xpath_node(pugi::xml_attribute(attribute_), pugi::xml_node(node_))
                : pugi::xpath_node(pugi::xml_node(node_));
        pugi::xpath_node_set found = query.evaluate_node_set(context);
        // Evaluation alone does not promise document order.
        found.sort();
        std::vector<XmlNode> out;
        out.reserve(found.size());
        for (const pugi::xpath_node& x : found) {
            // pugixml searches the graveyard like any other element, so matches in it are dropped
            // here. An attribute is judged by the element that holds it. If nothing is left, the
            // result is an empty list, not nullopt.
            if (!tree_->isLive(x.attribute() ? x.parent() : x.node())) {
                continue;
            }
            if (x.attribute()) {
                out.push_back(
                    XmlNode(tree_, x.parent().internal_object(), x.attribute().internal_object()));
            } else {
                out.push_back(XmlNode(tree_, x.node().internal_object()));
            }
        }
        return out;
    } catch (const pugi::xpath_exception& e) {
        // An expression that does not compile throws from the xpath_query constructor and ends up
        // here.
        return fail(e.what());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

} // namespace plat
