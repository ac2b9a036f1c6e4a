#pragma once

#include "platform/ui/Observable.h"

#include <string_view>

namespace plat {

class TextField;

// Told about editing in a text field. doCommand gets the editing command of a special key
// ("insertNewline:", "cancelOperation:", "insertTab:", "insertNewlineIgnoringFieldEditor:");
// returning true means the delegate handled it and the field does nothing more.
class TextFieldDelegate : public Observable {
public:
    virtual bool doCommand(TextField& field, std::string_view command);
    virtual void textDidChange(TextField& field);
    virtual void textDidEndEditing(TextField& field);
};

} // namespace plat
