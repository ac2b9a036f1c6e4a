/*
 * Records a cursor change in the application and the current driver's transcript; the arrow is
 * built once, on first use.
 */
#include "platform/ui/Cursor.h"

#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"

namespace plat {

const Cursor& Cursor::arrowCursor() {
    static const Cursor arrow("arrow");
    return arrow;
}

void Cursor::set() const {
    Application::shared().setCurrentCursorName(name_);
    Driver::current().transcript().recordNote("cursor " + name_);
}

} // namespace plat
