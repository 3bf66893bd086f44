#include "platform/web/WebCookieManager.h"

#include <cctype>

#include "platform/http/CookieText.h"
#include "platform/session/RandomToken.h"
#include "platform/web/WebSession.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool IsDomain(std::string_view s) {
    for (const char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    return true;
}

}  // namespace

WebCookieManager::WebCookieManager(WebSession& session, std::string_view header) : session_(session) {
    while (!header.empty()) {
        const auto semicolon = header.find(';');
        const std::string_view pair = Trim(header.substr(0, semicolon));
        header = semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view value = Trim(pair.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // The first of two cookies with one name is the more specific one; keep it.
        values_.emplace(http::DecodeCookieText(Trim(pair.substr(0, equals))), http::DecodeCookieText(value));
    }
}

std::string WebCookieManager::Value(std::string_view name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::string() : found->second;
}

void WebCookieManager::Set(const std::string& name, const std::string& value, const Date& expiration,
                           const std::string& domain, const std::string& path, bool secure, bool httpOnly) {
    std::string encodedName = http::EncodeCookieName(name);
    std::string pair = encodedName + "=" + http::EncodeCookieValue(value);
    // Browsers drop a cookie past this size; one that reached them anyway would make every
    // later request of theirs too large. Such a cookie is not set at all.
    if (pair.size() > kMaxCookieBytes) return;
    values_[name] = value;
    std::string header = std::move(pair) + "; Expires=" + expiration.HttpDate();
    header += "; Path=" + (path.empty() ? std::string("/") : http::EncodeCookiePath(path));
    if (!domain.empty() && IsDomain(domain)) header += "; Domain=" + domain;
    if (secure) header += "; Secure";
    if (httpOnly) header += "; HttpOnly";
    header += "; SameSite=Lax";
    {
        std::lock_guard lock(pendingMutex_);
        // An older value of this cookie that the browser has not fetched is superseded: it
        // leaves its batch, and a batch left empty goes (its fetch then sets nothing).
        for (auto batch = pending_.begin(); batch != pending_.end();) {
            std::erase_if(batch->second, [&](const auto& entry) { return entry.first == encodedName; });
            batch = batch->second.empty() && batch->first != openToken_ ? pending_.erase(batch) : std::next(batch);
        }
        // Joins the batch whose address has not gone to the browser yet; once it has, the
        // browser may fetch it at any moment, so a later cookie starts a batch of its own.
        const auto open = pending_.find(openToken_);
        if (open != pending_.end() && openFlush_ == session_.Flushes()) {
            open->second.emplace_back(std::move(encodedName), std::move(header));
            return;
        }
        if (open != pending_.end() && open->second.empty()) pending_.erase(open);
        openToken_ = session::RandomToken();
        openFlush_ = session_.Flushes();
        pending_[openToken_].emplace_back(std::move(encodedName), std::move(header));
    }
    session_.QueueCommand({protocol::CommandType::Cookie, {"/_cookie?s=" + session_.Identifier() + "&t=" + openToken_}});
}

std::vector<std::string> WebCookieManager::TakeHeaders(const std::string& token) {
    std::lock_guard lock(pendingMutex_);
    const auto found = pending_.find(token);
    if (found == pending_.end()) return {};
    std::vector<std::string> headers;
    for (auto& entry : found->second) headers.push_back(std::move(entry.second));
    pending_.erase(found);
    return headers;
}

}  // namespace platform
