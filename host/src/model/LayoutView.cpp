/*
 * Brings the view's window forward by passing it to the application.
 */
#include "host/LayoutView.h"

#include "host/Application.h"

namespace host {

void LayoutView::BringToFront() {
    GetApplication().bringToFront(window_);
}

} // namespace host
