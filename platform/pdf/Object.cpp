/*
 * Reads PDF objects through qpdf handles and gives them back as plain values or further handles.
 * Almost every reader goes through one helper that locks the document, runs a small function on
 * the handle and answers a fallback if the document is gone or qpdf throws. Each function checks
 * the object's type first, so a wrong kind gives the empty value and not a conversion. Child
 * objects are wrapped with the same weak pointer to the document, so holding them does not keep it
 * open.
 */
#include "platform/pdf/Object.h"

#include "platform/pdf/detail/ObjectState.h"

#include <charconv>
#include <limits>
#include <qpdf/Buffer.hh>

namespace plat::pdf {

namespace {

// Runs fn on the handle while the document lives; the fallback when it is gone or qpdf throws
// (it does for damaged objects it cannot repair).
template <typename Fn, typename R>
R withHandle(const std::shared_ptr<const detail::ObjectState>& state, R fallback, Fn&& fn) {
    if (!state) {
        return fallback;
    }
    // Held until fn returns, so the parser cannot be destroyed in the middle of a read. The
    // fallback also fixes the result type R, which is why callers spell out types such as
    // std::int64_t{0}.
    const std::shared_ptr<QPDF> keepAlive = state->qpdf.lock();
    if (!keepAlive) {
        return fallback;
    }
    try {
        return fn(state->handle, state->qpdf);
    } catch (...) {
        return fallback;
    }
}

ObjectKind kindOf(QPDFObjectHandle& h) {
    switch (h.getTypeCode()) {
    case ::ot_boolean:
        return ObjectKind::kBoolean;
    case ::ot_integer:
        return ObjectKind::kInteger;
    case ::ot_real:
        return ObjectKind::kReal;
    case ::ot_name:
        return ObjectKind::kName;
    case ::ot_string:
        return ObjectKind::kString;
    case ::ot_array:
        return ObjectKind::kArray;
    case ::ot_dictionary:
        return ObjectKind::kDictionary;
    case ::ot_stream:
        return ObjectKind::kStream;
    // Takes in the null type and qpdf's codes that are not document objects, such as operators and
    // inline images.
    default:
        return ObjectKind::kNull;
    }
}

// A dictionary itself, or the dictionary of a stream.
QPDFObjectHandle dictionaryOf(QPDFObjectHandle& h) {
    // Lets entry and entries treat a stream like a dictionary; other kinds pass through unchanged,
    // so callers must still test the result.
    if (h.isStream()) {
        return h.getDict();
    }
    return h;
}

} // namespace

ObjectKind Object::kind() const {
    return withHandle(state_, ObjectKind::kNull,
                      [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>&) { return kindOf(h); });
}

ObjectId Object::id() const {
    return withHandle(state_, ObjectId{}, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>&) {
        const QPDFObjGen og = h.getObjGen();
        return ObjectId{og.getObj(), og.getGen()};
    });
}

bool Object::booleanValue() const {
    return withHandle(state_, false, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>&) {
        return h.isBool() && h.getBoolValue();
    });
}

std::int64_t Object::integerValue() const {
    return withHandle(state_, std::int64_t{0}, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>&) {
        // A real is not truncated to an integer: 2.5 gives 0, so callers tell the two apart by
        // kind first.
        return h.isInteger() ? static_cast<std::int64_t>(h.getIntValue()) : std::int64_t{0};
    });
}

double Object::realValue() const {
    return withHandle(state_, 0.0, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>&) {
        // Integers are not widened: an object written as 3 gives 0.0 here and must be read with
        // integerValue.
        if (!h.isReal()) {
            return 0.0;
        }
        std::string text = h.getRealValue();
        std::string_view digits(text);
        // PDF allows a leading plus but std::from_chars does not: "+.5" is parsed as ".5" and
        // gives 0.5, where the unstripped text would give 0.0.
        if (!digits.empty() && digits.front() == '+') {
            digits.remove_prefix(1);
        }
        double value = 0.0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Text that is no number, or a value out of range for a double, reads as zero.
        if (error != std::errc{}) {
            return 0.0;
        }
        (void)end;
        return value;
    });
}

std::string Object::name() const {
    return withHandle(state_, std::string{}, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>&) {
        if (!h.isName()) {
            return std::string{};
        }
        std::string n = h.getName();
        // qpdf keeps the slash in names, so "/Type" comes back as "Type"; entry adds it again for
        // lookups.
        return n.empty() || n.front() != '/' ? n : n.substr(1);
    });
}

std::string Object::stringBytes() const {
    return withHandle(state_, std::string{}, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>&) {
        return h.isString() ? h.getStringValue() : std::string{};
    });
}

std::size_t Object::count() const {
    return withHandle(state_, std::size_t{0}, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>&) {
        if (!h.isArray()) {
            return std::size_t{0};
        }
        const int n = h.getArrayNItems();
        return n > 0 ? static_cast<std::size_t>(n) : std::size_t{0};
    });
}

Object Object::element(std::size_t index) const {
    return withHandle(
        state_, Object{}, [index](QPDFObjectHandle& h, const std::weak_ptr<QPDF>& qpdf) {
            // The range is tested before the cast to int. Otherwise an index of 4294967296 could
            // narrow to 0 and return the first element.
            if (!h.isArray() ||
                index >= static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
                static_cast<int>(index) >= h.getArrayNItems()) {
                return Object{};
            }
            return detail::ObjectState::wrap(h.getArrayItem(static_cast<int>(index)), qpdf);
        });
}

std::vector<Object> Object::elements() const {
    return withHandle(state_, std::vector<Object>{},
                      [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>& qpdf) {
                          std::vector<Object> out;
                          if (!h.isArray()) {
                              return out;
                          }
                          const int n = h.getArrayNItems();
                          // The guard keeps a negative count from turning into a huge reservation.
                          out.reserve(n > 0 ? static_cast<std::size_t>(n) : 0u);
                          for (int i = 0; i < n; ++i) {
                              out.push_back(detail::ObjectState::wrap(h.getArrayItem(i), qpdf));
                          }
                          return out;
                      });
}

std::vector<std::pair<std::string, Object>> Object::entries() const {
    using Entries = std::vector<std::pair<std::string, Object>>;
    return withHandle(state_, Entries{}, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>& qpdf) {
        Entries out;
        QPDFObjectHandle dict = dictionaryOf(h);
        if (!dict.isDictionary()) {
            return out;
        }
        // The map is sorted by key, which gives the entries their order.
        for (auto& [key, value] : dict.getDictAsMap()) {
            // PDF treats a null value as a missing key, so it is left out, as it is in entry,
            // where qpdf's hasKey is false for it.
            if (value.isNull()) {
                continue;
            }
            out.emplace_back(key.empty() || key.front() != '/' ? key : key.substr(1),
                             detail::ObjectState::wrap(value, qpdf));
        }
        return out;
    });
}

Object Object::entry(std::string_view key) const {
    return withHandle(state_, Object{},
                      [key](QPDFObjectHandle& h, const std::weak_ptr<QPDF>& qpdf) {
                          QPDFObjectHandle dict = dictionaryOf(h);
                          const std::string name = "/" + std::string(key);
                          if (!dict.isDictionary() || !dict.hasKey(name)) {
                              return Object{};
                          }
                          return detail::ObjectState::wrap(dict.getKey(name), qpdf);
                      });
}

Object Object::streamDictionary() const {
    return withHandle(state_, Object{}, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>& qpdf) {
        return h.isStream() ? detail::ObjectState::wrap(h.getDict(), qpdf) : Object{};
    });
}

std::optional<std::vector<std::uint8_t>> Object::rawStreamData() const {
    using Data = std::optional<std::vector<std::uint8_t>>;
    return withHandle(state_, Data{}, [](QPDFObjectHandle& h, const std::weak_ptr<QPDF>&) {
        if (!h.isStream()) {
            return Data{};
        }
        // Raw means still filtered; qpdf removes the encryption on the way.
        const std::shared_ptr<Buffer> buffer = h.getRawStreamData();
        if (!buffer) {
            return Data{};
        }
        const std::uint8_t* bytes = buffer->getBuffer();
        // Copies the bytes, so the result outlives qpdf's buffer. An empty stream gives an empty
        // vector, which differs from the nothing returned on failure.
        return Data{std::in_place, bytes, bytes + buffer->getSize()};
    });
}

bool Object::sameObject(const Object& other) const {
    if (!state_ || !other.state_) {
        // An object without state matches only another one without state.
        return !state_ && !other.state_;
    }
    const ObjectId a = id();
    // Number and generation do not say which document they belong to, so the answer is meaningful
    // for two handles of one document. Direct objects all share the zero identity and need the
    // handle comparison below.
    if (a.isIndirect()) {
        return a == other.id();
    }
    return state_->handle.isSameObjectAs(other.state_->handle);
}

} // namespace plat::pdf
