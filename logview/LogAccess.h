#pragma once
// What the log page reaches outside itself, and all of it: the log that the application
// publishes for every session, and the current session's log page. The application and its
// session provide them by deriving from the two classes below, so this room never includes
// the application's.
#include <atomic>
#include <memory>

#include "platform/web/WebFile.h"

class pgLog;

// The application as the log pages share it.
class LogApplication {
public:
    // The log published for download; the page that opened last wins. Atomic because every
    // session's thread reads and writes it.
    std::atomic<std::shared_ptr<platform::WebFile>> webFile;

protected:
    ~LogApplication() = default;
};

// A session as its pages reach it.
class LogSession {
public:
    // The session's log page, made (and opened) on first use, the same object afterwards.
    virtual ::pgLog& pgLog() = 0;

protected:
    ~LogSession() = default;
};

namespace current {

// The process's application as the pages share it; NilObjectException when there is none.
LogApplication& Application();
// The current session's log page, made on first use; NilObjectException outside a session.
::pgLog& pgLog();

}  // namespace current
