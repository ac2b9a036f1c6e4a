/*
 * Parses JSON by feeding the library's parse events through a builder that counts open containers.
 * Each event is first checked against the limit and then handed to the library's DOM builder, so
 * deep input ends in an exception before its value is stored.
 */
#include "files/jsonRead.h"

namespace host::detail {

void jsonFail(const std::string& what) {
    throw JsonReadError(what);
}

namespace {

using Json = nlohmann::json;

// The DOM builder with a count of the containers open: a value more than maxDepth levels in
// stops the parse there. (The callback parser did the same but rescanned each parent after
// every child, quadratic over long arrays.)
class DepthLimitedBuilder {
public:
    DepthLimitedBuilder(Json& result, int maxDepth) : dom_(result, true), maxDepth_(maxDepth) {}

    bool null() { return check() && dom_.null(); }
    bool boolean(bool v) { return check() && dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return check() && dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return check() && dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) {
        return check() && dom_.number_float(v, s);
    }
    bool string(Json::string_t& v) { return check() && dom_.string(v); }
    bool binary(Json::binary_t& v) { return check() && dom_.binary(v); }
    bool start_object(std::size_t n) { return open() && dom_.start_object(n); }
    bool key(Json::string_t& v) { return check() && dom_.key(v); }
    bool end_object() { return close() && dom_.end_object(); }
    bool start_array(std::size_t n) { return open() && dom_.start_array(n); }
    bool end_array() { return close() && dom_.end_array(); }
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        return dom_.parse_error(position, token, e);
    }

private:
    // Compares the number of containers already open, so a container may itself open at the limit
    // but hold nothing. With maxDepth 2, [[1]] and [[[]]] pass, while the 1 in [[[1]]] arrives at
    // depth 3 and throws.
    bool check() const {
        if (depth_ > maxDepth_) {
            jsonFail("the file nests deeper than " + std::to_string(maxDepth_));
        }
        return true;
    }
    bool open() {
        check();
        ++depth_;
        return true;
    }
    // No check here, or an empty container opened at the limit could not be closed.
    bool close() {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int maxDepth_;
    int depth_ = 0;
};

} // namespace

nlohmann::json parseJsonWithDepthLimit(std::string_view text, int maxDepth) {
    Json result;
    DepthLimitedBuilder builder(result, maxDepth);
    // The return value can be dropped because dom_ was built with exceptions allowed, so malformed
    // text throws from parse_error.
    Json::sax_parse(text.begin(), text.end(), &builder);
    return result;
}

} // namespace host::detail
