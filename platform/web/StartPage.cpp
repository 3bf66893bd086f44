/*
 * Builds the HTML shell a browser first receives for a session, and a static page for when the
 * server turns new work away. StartPage escapes every value taken from application settings,
 * session texts or the session identifier. It writes a launch banner, an empty root element and
 * the framework script. The client files' versions go into their URLs as a query.
 */
#include "platform/web/StartPage.h"

#include "platform/web/HtmlEscape.h"
#include "platform/web/WebApplication.h"
#include "platform/web/WebSession.h"

namespace platform {

std::string StartPage(const WebApplication& app, const WebSession& session) {
    // Looks the name up in the application's client file table and returns its escaped version, or
    // an empty version when the table lacks the file; the link still names the file's path either
    // way.
    const auto version = [&](const char* name) {
        const auto found = app.ClientFiles().find(name);
        return found == app.ClientFiles().end() ? std::string() : HtmlEscape(found->second.Version());
    };
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<title>" + HtmlEscape(app.LaunchMessage) + "</title>\n";
    // The version query gives the URL a new form whenever the version changes, so a browser cache
    // does not serve an older copy under it.
    page += "<link rel=\"stylesheet\" href=\"/_client/framework.css?v=" + version("framework.css") + "\">\n";
    // The product's icon, when the application brings one; without a link browsers ask for
    // /favicon.ico on every load.
    if (app.ClientFiles().count("icon.svg"))
        page += "<link rel=\"icon\" type=\"image/svg+xml\" href=\"/_client/icon.svg?v=" + version("icon.svg") + "\">\n";
    // Both are HTML by nature and come from the application's code, never from a browser.
    page += app.HTMLHeader;
    page += session._GetAllWebControlWrapperHeaders();
    page += "</head>\n<body>\n";
    page += "<noscript><div class=\"fw-noscript\"><p><b>" + HtmlEscape(session.Text("NoJavascriptMessage")) +
            "</b></p><p>" + HtmlEscape(session.Text("NoJavascriptInstructions")) + "</p></div></noscript>\n";
    page += "<div id=\"fw-launch\" class=\"fw-launch\" role=\"status\"><div class=\"fw-spinner\"></div><span>" +
            HtmlEscape(app.LaunchMessage) + "</span></div>\n";
    // The root element carries the session identifier and the text shown when the connection is
    // lost. Both are escaped, since an attribute value ends at a quote.
    page += "<main id=\"fw-root\" data-session=\"" + HtmlEscape(session.Identifier()) + "\" data-disconnect=\"" +
            HtmlEscape(app.DisconnectMessage) + "\"></main>\n";
    page += "<script src=\"/_client/framework.js?v=" + version("framework.js") + "\"></script>\n";
    page += "</body>\n</html>\n";
    return page;
}

// Needs no application or session, so it can be served without creating either.
std::string BusyPage() {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Busy</title></head>"
           "<body><p>The server is busy. Please try again in a minute.</p></body></html>\n";
}

}  // namespace platform
