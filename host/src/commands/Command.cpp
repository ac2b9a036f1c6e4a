/*
 * Builds a command from its class ID by asking the factory of each topic in turn and returning the
 * first one made.
 */
#include "host/Command.h"

#include "commands/commandFactories.h"
#include "faults.h"

namespace host {

void CopyCmdData::Set(Command* cmd, const UIDList& items, const UIDRef& targetLayer, int32_t opt) {
    if (cmd != nullptr) {
        cmd->SetItemList(items);
    }
    target = targetLayer;
    option = opt;
}

std::unique_ptr<Command> createCommand(ClassID classID) {
    // Tests can make a class look unknown: the caller gets null, as when no factory makes it.
    if (testing::faults().cannotCreateCommand.count(classID) != 0) {
        return nullptr;
    }
    if (auto cmd = detail::makePageItemCommand(classID)) {
        return cmd;
    }
    if (auto cmd = detail::makeSpreadLayerCommand(classID)) {
        return cmd;
    }
    if (auto cmd = detail::makePlaceCommand(classID)) {
        return cmd;
    }
    if (auto cmd = detail::makeExportCommand(classID)) {
        return cmd;
    }
    if (auto cmd = detail::makeStoryCommand(classID)) {
        return cmd;
    }
    if (auto cmd = detail::makeWorkspaceCommand(classID)) {
        return cmd;
    }
    // The last factory's answer is returned untested, so its null becomes the overall result.
    return detail::makeDocumentCommand(classID);
}

} // namespace host
