#pragma once

#include "host/Object.h"
#include "host/PMString.h"

#include <vector>

namespace host {

class IWorkspace;

// The root object of a document's database: its name and the lists of its spreads, layers,
// stories and links.
class IDocument : public Object {
public:
    IDocument() : Object(kClass::kDocument) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<IDocument>(*this); }

    const PMString& GetName() const { return name_; }
    void SetName(PMString name) { name_ = std::move(name); }

    // Spread list in document order.
    std::vector<UID>& spreads() { return spreads_; }
    const std::vector<UID>& spreads() const { return spreads_; }
    // Layer list; index 0 is the pages layer.
    std::vector<UID>& layers() { return layers_; }
    const std::vector<UID>& layers() const { return layers_; }
    // Every story in creation order, frameless ones included.
    std::vector<UID>& stories() { return stories_; }
    const std::vector<UID>& stories() const { return stories_; }
    // Links in creation order.
    std::vector<UID>& links() { return links_; }
    const std::vector<UID>& links() const { return links_; }
    // Pages in document order: spread by spread, left to right.
    std::vector<UID> pages() const;

    UID GetActiveLayer() const { return activeLayer_; }
    void SetActiveLayer(UID layer) { activeLayer_ = layer; }
    UID GetWorkspaceUID() const { return workspace_; }
    void SetWorkspaceUID(UID workspace) { workspace_ = workspace; }
    IWorkspace* workspace() const;

private:
    PMString name_;
    std::vector<UID> spreads_;
    std::vector<UID> layers_;
    std::vector<UID> stories_;
    std::vector<UID> links_;
    UID activeLayer_ = kInvalidUID;
    UID workspace_ = kInvalidUID;
};

} // namespace host
