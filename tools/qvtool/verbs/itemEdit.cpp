// qvtool item-edit DOCUMENT OUT OP ARGS...: one page-item change, made as the system makes it;
// the changed document is saved as a copy to OUT (DOCUMENT stays as it is) and the verb prints
// {"result":code,"made":[uids]}: the host's code (0 for changes that give none) and the items
// the change made.

#include "Verb.h"

#include "document/MyFrame.h"
#include "document/frameLibrary.h"
#include "document/pageItems.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/ISelectionManager.h"
#include "host/documentFile.h"

#include <cstdio>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using host::UIDList;
using host::UIDRef;

// Runs inside an operation, so the document is already open when this throws; the catch in
// runItemEdit closes it.
double number(const std::string& text) {
    if (const auto value = numberArgument<double>(text)) {
        return *value;
    }
    throw VerbError{"a number was expected, not '" + text + "'"};
}

// Refuses 0 as well as text that is no number, so item() and items() never hold UID 0. Whether the
// document has an item with that UID is not checked here.
host::UID uidOf(const std::string& text) {
    if (const auto value = numberArgument<host::UID>(text); value && *value != 0) {
        return *value;
    }
    throw VerbError{"a UID was expected, not '" + text + "'"};
}

// The state one operation works on: runItemEdit fills in the database and arguments, the operation
// writes result and made, and runItemEdit prints those two. An operation that gets no code from
// the host leaves result at kSuccess.
struct Edit {
    // Belongs to the open document and is not owned here, so it must not be used once the document
    // is closed.
    host::IDataBase* db;
    // Since OP is cut off, args[0] is the first UID: "move 12 5 0" leaves {"12", "5", "0"}.
    std::vector<std::string> args; // after OP
    host::ErrorCode result = host::kSuccess;
    UIDList made;

    // Wants the exact count. Operations that take a varying number of arguments test that
    // themselves and call this only with a count that cannot match, to raise the usage error.
    void need(std::size_t count, const char* usage) const {
        if (args.size() != count) {
            throw VerbError{std::string("usage: item-edit DOCUMENT OUT ") + usage};
        }
    }
    // Call need() first: at() answers a missing argument with std::out_of_range, which carries no
    // usage text.
    UIDRef item(std::size_t index) const { return UIDRef(db, uidOf(args.at(index))); }
    // Takes each argument from the given index to the last as a UID, in command-line order. One
    // bad UID throws before the operation has changed anything.
    UIDList items(std::size_t from) const {
        UIDList list(db);
        for (std::size_t i = from; i < args.size(); ++i) {
            list.Append(uidOf(args[i]));
        }
        return list;
    }
};

using Operation = std::function<void(Edit&)>;

// The map is built on the first call and kept for the life of the process. The lambdas capture
// nothing: all they need comes in through Edit, so a new operation is one more entry here, plus
// its name in the help text at the end.
const std::map<std::string, Operation, std::less<>>& operations() {
    static const std::map<std::string, Operation, std::less<>> ops = {
        {"bounds",
         [](Edit& e) {
             // The flag counts only as the last argument, and it is taken off before need() so
             // that the count stays 5: "12 0 0 100 50 --mm" has six words and leaves five.
             const bool mm = !e.args.empty() && e.args.back() == "--mm";
             if (mm) {
                 e.args.pop_back();
             }
             e.need(5, "bounds UID L T R B [--mm]");
             host::PMRect r{number(e.args[1]), number(e.args[2]), number(e.args[3]),
                            number(e.args[4])};
             e.result = qv::setBoundsForFrame(e.item(0), r, mm);
         }},
        {"move",
         [](Edit& e) {
             e.need(3, "move UID DX DY");
             e.result = qv::moveFramesBy(UIDList(e.item(0)), number(e.args[1]), number(e.args[2]));
         }},
        {"move-to",
         [](Edit& e) {
             e.need(3, "move-to UID X Y");
             // Nothing is taken back from this call, so the verb prints result 0 for it. The same
             // goes for fill, stroke, stroke-width, ungroup, columns and inset.
             qv::moveFrameTo(e.item(0), number(e.args[1]), number(e.args[2]));
         }},
        {"fill",
         [](Edit& e) {
             e.need(2, "fill UID SWATCH");
             qv::setFillColor(e.item(0), qv::Text(e.args[1]));
         }},
        {"stroke",
         [](Edit& e) {
             e.need(2, "stroke UID SWATCH");
             qv::setStrokeColor(e.item(0), qv::Text(e.args[1]));
         }},
        {"stroke-width",
         [](Edit& e) {
             e.need(2, "stroke-width UID WEIGHT");
             qv::setStrokeWidth2(e.item(0), static_cast<float>(number(e.args[1])));
         }},
        {"printing",
         [](Edit& e) {
             e.need(2, "printing UID 0|1");
             // Compared as text, so forms such as "01" or "true" are refused too.
             if (e.args[1] != "0" && e.args[1] != "1") {
                 throw VerbError{"printing takes 0 or 1"};
             }
             e.result = qv::setFramePrinting(e.item(0), e.args[1] == "1");
         }},
        {"delete",
         [](Edit& e) {
             if (e.args.empty()) {
                 // With no arguments the count is 0 and never 1, so this call throws and the empty
                 // list does not reach deleteFrames.
                 e.need(1, "delete UID...");
             }
             e.result = qv::deleteFrames(e.items(0));
         }},
        {"group",
         [](Edit& e) {
             // Only an empty list is stopped here. For anything else the outcome is read from what
             // groupFrames gives back.
             if (e.args.empty()) {
                 e.need(2, "group UID UID...");
             }
             const UIDRef group = qv::groupFrames(e.items(0));
             // groupFrames gives a reference and no code, so a null reference is turned into
             // kFailure. The UID of a new group goes into made.
             e.result = group == UIDRef::gNull ? host::kFailure : host::kSuccess;
             if (group != UIDRef::gNull) {
                 e.made.Append(group.GetUID());
             }
         }},
        {"ungroup",
         [](Edit& e) {
             e.need(1, "ungroup UID");
             qv::ungroupFrame(e.item(0));
         }},
        {"fit",
         [](Edit& e) {
             e.need(2, "fit UID content|frame|proportional|fill|center");
             // The five functions share one signature, so the word on the command line only picks
             // a pointer, and the call and its result are handled once below.
             const std::map<std::string, host::ErrorCode (*)(const UIDRef&), std::less<>> kinds = {
                 {"content", qv::fitContentToFrame},
                 {"frame", qv::fitFrameToContent},
                 {"proportional", qv::fitContentProp},
                 {"fill", qv::fillContentProp},
                 {"center", qv::centerContent}};
             const auto kind = kinds.find(e.args[1]);
             if (kind == kinds.end()) {
                 throw VerbError{"fit takes content, frame, proportional, fill or center"};
             }
             e.result = kind->second(e.item(0));
         }},
        {"relink",
         [](Edit& e) {
             e.need(2, "relink UID FILE");
             qv::MyFrame frame(e.item(0));
             e.result = frame.relink(qv::Text(e.args[1]));
         }},
        {"embed",
         [](Edit& e) {
             e.need(1, "embed UID");
             UIDRef frame = e.item(0);
             // The link is looked up before embedding, since the embedding call yields no code
             // that is used here. The result therefore tells whether the frame had a link at the
             // start, not how the embedding went.
             const UIDRef link = qv::linkForFrame(frame);
             e.result = link == UIDRef::gNull ? host::kFailure : host::kSuccess;
             qv::embedLinkForFrame(frame);
         }},
        {"object-style",
         [](Edit& e) {
             e.need(2, "object-style UID NAME");
             e.result = qv::applyObjectStyle(e.item(0), qv::Text(e.args[1]));
         }},
        {"columns",
         [](Edit& e) {
             // Two or three arguments are valid. Any other number, such as one or four, goes to
             // need(2), which then throws.
             if (e.args.size() != 3) {
                 e.need(2, "columns UID COUNT [GUTTER]");
             }
             const double count = number(e.args[1]);
             // The last test refuses fractions: 2.5 is cast to 2, which differs from 2.5. A count
             // of 41 is already stopped by the range test.
             if (count < 1 || count > 40 || count != static_cast<int>(count)) {
                 throw VerbError{"columns takes a count from 1 to 40"};
             }
             qv::setNumberOfColumnsForFrame(
                 e.item(0), static_cast<int>(count),
                 e.args.size() == 3 ? static_cast<float>(number(e.args[2])) : 0.0f);
         }},
        {"inset",
         [](Edit& e) {
             e.need(2, "inset UID POINTS");
             qv::setTextInsetForFrame(e.item(0), static_cast<float>(number(e.args[1])));
         }},
        {"thread",
         [](Edit& e) {
             // Threading needs at least two frames. Zero or one argument makes need(2) throw;
             // longer lists go on in the order given.
             if (e.args.size() < 2) {
                 e.need(2, "thread UID UID...");
             }
             e.result = qv::linkTextFrames(e.items(0));
         }},
        {"rectangle",
         [](Edit& e) {
             e.need(5, "rectangle LAYERUID L T R B");
             const UIDRef made = qv::createRectangle(
                 e.item(0),
                 {number(e.args[1]), number(e.args[2]), number(e.args[3]), number(e.args[4])},
                 host::INewPageItemCmdData::kDefaultGraphicAttributes);
             e.result = made == UIDRef::gNull ? host::kFailure : host::kSuccess;
             if (made != UIDRef::gNull) {
                 e.made.Append(made.GetUID());
             }
         }},
        {"cut-paste",
         [](Edit& e) {
             e.need(1, "cut-paste UID");
             // The paste runs only after a successful cut; otherwise it could bring in whatever
             // the clipboard held before. If the cut fails, its own code stays as the result.
             e.result = qv::cutFrame(e.item(0));
             if (e.result == host::kSuccess) {
                 e.result = qv::pasteFrame();
             }
             // pasteFrame gives only a code, so the items are read from the layout selection
             // afterwards. This is why the document has to be opened with a window.
             if (const host::ISelectionManager* selection = host::activeSelection()) {
                 for (host::UID uid : selection->layoutSelection().uids()) {
                     e.made.Append(uid);
                 }
             }
         }},
    };
    return ops;
}

int runItemEdit(std::span<const std::string> args) {
    if (args.size() < 3) {
        throw VerbError{"usage: item-edit DOCUMENT OUT OP ARGS..."};
    }
    // The operation is looked up before the document is opened, so an unknown name costs nothing.
    // Its arguments are checked later, by the operation itself.
    const auto op = operations().find(args[2]);
    if (op == operations().end()) {
        throw VerbError{"unknown operation '" + args[2] + "'"};
    }
    host::UIDRef doc;
    // With a window: the selection and the clipboard belong to the front window.
    const host::ErrorCode opened = host::GetApplication().documentCommands().Open(
        doc, host::IDFile(args[0]), host::K2::kSuppressUI, 0, 0, true);
    if (opened != host::kSuccess || doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0] + " (error " + std::to_string(opened) +
                        ")"};
    }
    // The values follow the order of the members in Edit: database, arguments after OP, result 0,
    // empty list. Changing the member order means changing this line.
    Edit edit{doc.GetDataBase(), std::vector<std::string>(args.begin() + 3, args.end()), 0,
              UIDList(doc.GetDataBase())};
    // Bad arguments surface only in here, with the document open. Whatever is thrown, the document
    // is closed first and the error then goes on to the caller.
    try {
        op->second(edit);
    } catch (...) {
        host::GetApplication().documentCommands().Close(doc);
        throw;
    }
    // The copy is written whatever edit.result says: a code from the host is printed as data, and
    // only a failed write makes the verb throw.
    const host::ErrorCode saved = host::writeDocumentFile(*doc.GetDataBase(), args[1]);
    // Closed before the write is judged, so the document is closed on both paths. From here on
    // only the code and the UIDs in edit are used, not its database.
    host::GetApplication().documentCommands().Close(doc);
    if (saved != host::kSuccess) {
        throw VerbError{"cannot write " + args[1] + " (error " + std::to_string(saved) + ")"};
    }
    nlohmann::ordered_json out;
    out["result"] = edit.result;
    out["made"] = edit.made.uids();
    const std::string text = out.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// The operation names in this text are kept by hand and have to follow the keys of the map in
// operations().
const VerbRegistrar kItemEdit{
    {"item-edit",
     "item-edit DOCUMENT OUT OP ARGS...  make one page-item change (bounds, move, move-to, fill, "
     "stroke, stroke-width, printing, delete, group, ungroup, fit, relink, embed, object-style, "
     "columns, inset, thread, rectangle, cut-paste; bounds ... [--mm]), save a copy to OUT and "
     "print the result",
     runItemEdit}};

} // namespace
