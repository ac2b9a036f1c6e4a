#pragma once

#include "platform/pdf/Object.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>

namespace plat::pdf::detail {

// What an Object handle holds: qpdf's handle and a weak link to the parsed file, so that a
// handle outliving its document reads as null instead of reaching freed memory.
struct ObjectState {
    ObjectState(QPDFObjectHandle h, std::weak_ptr<QPDF> d)
        : handle(std::move(h)), qpdf(std::move(d)) {}

    static Object wrap(QPDFObjectHandle handle, const std::weak_ptr<QPDF>& qpdf) {
        return Object(std::make_shared<const ObjectState>(std::move(handle), qpdf));
    }

    // qpdf's accessors are not const.
    mutable QPDFObjectHandle handle;
    std::weak_ptr<QPDF> qpdf;
};

} // namespace plat::pdf::detail
