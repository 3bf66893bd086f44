#pragma once
// The global accessors: the application, the session whose request this thread serves,
// and (from the page's own room) that session's log page.
#include "logview/LogAccess.h"

class App;
class Session;

namespace current {

// The process's application; NilObjectException when there is none.
::App& App();
// The current session, or null on a thread that serves no session.
::Session* Session();

}  // namespace current
