#pragma once

#include <string>

namespace plat {

// A mouse cursor. There is no screen: setting one records it, in the application (current
// cursor) and in the driver's transcript as a note "cursor <name>".
class Cursor {
public:
    static const Cursor& arrowCursor();

    const std::string& name() const { return name_; }
    void set() const;

private:
    explicit Cursor(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

} // namespace plat
