#pragma once

namespace plat {
class Driver;
class ModalSession;
} // namespace plat

namespace plat::detail {

// What someone who answers nothing does in a modal run: a progress window is left to its work
// (false); any other window is cancelled with Escape, and aborted when that did not end it.
bool cancelModalWindow(Driver& driver, ModalSession& session);

} // namespace plat::detail
