#pragma once
// The texts of cookies, percent-encoded outside the characters a cookie header allows and
// decoded on reading, so that no name or value can inject a second cookie or an attribute.
// '%' is always encoded, as it starts the escapes.
#include <string>
#include <string_view>

namespace platform::http {

std::string EncodeCookieName(std::string_view name);
std::string EncodeCookieValue(std::string_view value);
// A Path attribute's value: path characters, less ';', which would end the attribute.
std::string EncodeCookiePath(std::string_view path);
// Undoes the escapes; a text that is not valid percent-encoding is taken as it stands.
std::string DecodeCookieText(std::string_view text);

}  // namespace platform::http
