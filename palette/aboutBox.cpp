#include "palette/aboutBox.h"

#include "foundation/alerts.h"

namespace qv {

namespace {

constexpr const char* kVersion = "7.20";
constexpr int kCopyrightYear = 2019;

} // namespace

int doAbout(xtaboutxtrec* rec) {
    setMsg2("copyright", kCopyrightYear);
    msgBox("about", std::string(kProductName), std::string(kVersion));
    if (rec != nullptr) {
        rec->shown = 1;
    }
    return 0;
}

} // namespace qv
