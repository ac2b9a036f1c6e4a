#pragma once

#include "document/dataNode.h"
#include "host/IDataBase.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "platform/core/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A fresh host for every test, a document with one page and a frame, and the label writes that
// a step made.
class DataNodeTest : public ::testing::Test {
protected:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    void SetUp() override {
        host::testing::resetHost();
        builder_.emplace(false);
        builder_->pages(1).textFrame({0, 0, 100, 100}).graphicFrame({0, 200, 100, 300});
    }
    void TearDown() override {
        builder_.reset();
        host::testing::resetHost();
    }

    host::UIDRef doc() const { return builder_->doc(); }
    host::UIDRef item() const { return builder_->items().GetRef(0); }
    host::UIDRef otherItem() const { return builder_->items().GetRef(1); }

    std::string label(const host::UIDRef& ref) const {
        return plat::toUtf8(
            ref.GetDataBase()->instantiate(ref.GetUID())->GetLabel(qv::kDataNodeKey));
    }
    void setLabel(const host::UIDRef& ref, const std::string& text) const {
        ref.GetDataBase()
            ->instantiate(ref.GetUID())
            ->SetLabel(qv::kDataNodeKey, plat::toUtf16(text));
    }
    // The entries of the stored node, in order, parsed from the label as it is now.
    Entries storedEntries(const host::UIDRef& ref) const {
        Entries out;
        const qv::XmlElement node = qv::nodeWithLabelText(label(ref));
        EXPECT_FALSE(node.isNull()) << label(ref);
        for (const qv::XmlElement& child : node.childElements()) {
            out.emplace_back(child.name(), child.text());
        }
        return out;
    }
    std::size_t writeMark() const { return host::testing::labelWrites().size(); }
    std::size_t writesSince(std::size_t mark) const {
        return host::testing::labelWrites().size() - mark;
    }

private:
    std::optional<host::testing::DocBuilder> builder_;
};
