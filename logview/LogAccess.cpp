/*
 * Finds the shared application and the current session's log page by casting the platform's
 * instances to the log interfaces. A failed cast throws NilObjectException rather than returning
 * null.
 */
#include "logview/LogAccess.h"

#include "platform/runtime/RuntimeException.h"
#include "platform/web/WebApplication.h"
#include "platform/web/WebSession.h"

namespace current {

LogApplication& Application() {
    auto* application = dynamic_cast<LogApplication*>(&platform::WebApplication::Instance());
    if (!application) throw platform::NilObjectException("the application publishes no log");
    return *application;
}

::pgLog& pgLog() {
    auto* session = dynamic_cast<LogSession*>(&platform::WebSession::CurrentOrFail());
    if (!session) throw platform::NilObjectException("the current session has no log page");
    return session->pgLog();
}

}  // namespace current
