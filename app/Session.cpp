#include "app/Session.h"

#include <optional>
#include <vector>

#include "logview/pgLog.h"
#include "platform/runtime/Localization.h"

Session::Session(const platform::http::HttpRequest& request, std::string identifier)
    : WebSession(request, std::move(identifier)) {}

std::shared_ptr<Session> Session::_Create(const platform::http::HttpRequest& request, const std::string& identifier) {
    return std::make_shared<Session>(request, identifier);
}

::pgLog& Session::pgLog() {
    if (HasImplicitPage("pgLog")) {
        if (auto* page = dynamic_cast<::pgLog*>(Page("pgLog"))) return *page;
        RemovePage("pgLog");  // an implicit page of that name that is not ours
    }
    auto page = std::make_unique<::pgLog>();
    return static_cast<::pgLog&>(AddPage(std::move(page), true));
}

namespace {

// The texts the framework shows for the session, by name; each is looked up under the key
// "Session." and its name, with this default.
struct SessionText {
    std::string_view name;
    const char* key;
    const char* defaultText;
};
constexpr SessionText kTexts[] = {
    {"ErrorDialogMessage", "Session.ErrorDialogMessage",
     "This application has encountered an error and cannot continue."},
    {"ErrorDialogQuestion", "Session.ErrorDialogQuestion",
     "Please describe what you were doing right before the error occurred:"},
    {"ErrorDialogSubmit", "Session.ErrorDialogSubmit", "Send"},
    {"ErrorDialogCancel", "Session.ErrorDialogCancel", "Do Not Send"},
    {"ErrorThankYou", "Session.ErrorThankYou", "Thank You"},
    {"ErrorThankYouMessage", "Session.ErrorThankYouMessage", "Your feedback helps us make improvements."},
    {"NoJavascriptMessage", "Session.NoJavascriptMessage", "Javascript must be enabled to access this page."},
    {"NoJavascriptInstructions", "Session.NoJavascriptInstructions",
     "To turn Javascript on, please refer to your browser settings window."},
};

// The text of that name for the language (empty: the current session's), or nothing when
// the table has no such name.
std::optional<std::string> Lookup(std::string_view name, std::string_view languageCode) {
    for (const SessionText& text : kTexts)
        if (text.name == name) return platform::LocalizedText(text.key, text.defaultText, languageCode);
    return std::nullopt;
}

}  // namespace

std::string Session::ErrorDialogMessage(std::string_view languageCode) {
    return *Lookup("ErrorDialogMessage", languageCode);
}
std::string Session::ErrorDialogQuestion(std::string_view languageCode) {
    return *Lookup("ErrorDialogQuestion", languageCode);
}
std::string Session::ErrorDialogSubmit(std::string_view languageCode) {
    return *Lookup("ErrorDialogSubmit", languageCode);
}
std::string Session::ErrorDialogCancel(std::string_view languageCode) {
    return *Lookup("ErrorDialogCancel", languageCode);
}
std::string Session::ErrorThankYou(std::string_view languageCode) { return *Lookup("ErrorThankYou", languageCode); }
std::string Session::ErrorThankYouMessage(std::string_view languageCode) {
    return *Lookup("ErrorThankYouMessage", languageCode);
}
std::string Session::NoJavascriptMessage(std::string_view languageCode) {
    return *Lookup("NoJavascriptMessage", languageCode);
}
std::string Session::NoJavascriptInstructions(std::string_view languageCode) {
    return *Lookup("NoJavascriptInstructions", languageCode);
}

std::string Session::Text(std::string_view name) const {
    // Empty: the current session's language.
    if (auto text = Lookup(name, "")) return *text;
    return WebSession::Text(name);
}

std::string Session::_GetAllWebControlWrapperHeaders() const {
    // No control wrappers: the list of extra header lines is empty, joined with CR LF.
    const std::vector<std::string> headers;
    std::string joined;
    for (std::size_t i = 0; i < headers.size(); ++i) joined += (i ? "\r\n" : "") + headers[i];
    return joined;
}
