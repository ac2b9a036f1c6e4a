#pragma once

#include "host/Command.h"

#include <memory>

// The command classes by topic; each answers null for classes it does not make.
namespace host::detail {

std::unique_ptr<Command> makePageItemCommand(ClassID classID);
std::unique_ptr<Command> makeSpreadLayerCommand(ClassID classID);
std::unique_ptr<Command> makeDocumentCommand(ClassID classID);
std::unique_ptr<Command> makePlaceCommand(ClassID classID);
std::unique_ptr<Command> makeExportCommand(ClassID classID);
std::unique_ptr<Command> makeStoryCommand(ClassID classID);
std::unique_ptr<Command> makeWorkspaceCommand(ClassID classID);

} // namespace host::detail
