#include "app/Session.h"

#include <utility>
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

// The texts the framework shows for the session, in one table: each name, looked up under
// the key "Session." and that name, with its default. Each row gives Session its operation
// of that name and an entry of the table that Text reads.
#define BRIX_SESSION_TEXTS(TEXT)                                                                   \
    TEXT(ErrorDialogMessage, "This application has encountered an error and cannot continue.")     \
    TEXT(ErrorDialogQuestion, "Please describe what you were doing right before the error occurred:") \
    TEXT(ErrorDialogSubmit, "Send")                                                                \
    TEXT(ErrorDialogCancel, "Do Not Send")                                                         \
    TEXT(ErrorThankYou, "Thank You")                                                               \
    TEXT(ErrorThankYouMessage, "Your feedback helps us make improvements.")                        \
    TEXT(NoJavascriptMessage, "Javascript must be enabled to access this page.")                   \
    TEXT(NoJavascriptInstructions, "To turn Javascript on, please refer to your browser settings window.")

#define BRIX_SESSION_TEXT_OPERATION(NAME, DEFAULT)                            \
    std::string Session::NAME(std::string_view languageCode) {                \
        return platform::LocalizedText("Session." #NAME, DEFAULT, languageCode); \
    }
BRIX_SESSION_TEXTS(BRIX_SESSION_TEXT_OPERATION)
#undef BRIX_SESSION_TEXT_OPERATION

std::string Session::Text(std::string_view name) const {
    using Operation = std::string (*)(std::string_view);
#define BRIX_SESSION_TEXT_ENTRY(NAME, DEFAULT) std::pair<std::string_view, Operation>{#NAME, &Session::NAME},
    static constexpr std::pair<std::string_view, Operation> operations[] = {BRIX_SESSION_TEXTS(BRIX_SESSION_TEXT_ENTRY)};
#undef BRIX_SESSION_TEXT_ENTRY
    for (const auto& [textName, operation] : operations)
        if (textName == name) return operation("");  // empty: the current session's language
    return WebSession::Text(name);
}

#undef BRIX_SESSION_TEXTS

std::string Session::_GetAllWebControlWrapperHeaders() const {
    // No control wrappers: the list of extra header lines is empty, joined with CR LF.
    const std::vector<std::string> headers;
    std::string joined;
    for (std::size_t i = 0; i < headers.size(); ++i) joined += (i ? "\r\n" : "") + headers[i];
    return joined;
}
