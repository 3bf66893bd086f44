#include "platform/http/CookieText.h"

#include <boost/url/encode.hpp>
#include <boost/url/grammar/lut_chars.hpp>
#include <boost/url/pct_string_view.hpp>

namespace platform::http {
namespace {

namespace urls = boost::urls;

// A cookie name is an HTTP token; a value is a run of cookie-octets. '%' is left out of
// both, as it starts our escapes.
constexpr urls::grammar::lut_chars kNameChars =
    "!#$&'*+-.^_`|~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr urls::grammar::lut_chars kValueChars =
    "!#$&'()*+-./0123456789:<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~";
constexpr urls::grammar::lut_chars kPathChars =
    "!$&'()*+,=:@-._~/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

urls::string_view View(std::string_view text) { return urls::string_view(text.data(), text.size()); }

}  // namespace

std::string EncodeCookieName(std::string_view name) { return urls::encode(View(name), kNameChars); }
std::string EncodeCookieValue(std::string_view value) { return urls::encode(View(value), kValueChars); }
std::string EncodeCookiePath(std::string_view path) { return urls::encode(View(path), kPathChars); }

std::string DecodeCookieText(std::string_view text) {
    const auto pct = urls::make_pct_string_view(View(text));
    if (!pct) return std::string(text);
    return pct->decode();
}

}  // namespace platform::http
