// A failure that escapes a handler reaches the application's handler as itself.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/runtime/RuntimeException.h"
#include "platform/testing/SinglePageApp.h"
#include "platform/testing/TestHarness.h"
#include "platform/web/WebButton.h"
#include "platform/web/WebPage.h"

namespace {

// The button's Action calls whatever fail holds, so each case swaps in a new failure on the same
// page.
class ThrowingPage : public platform::WebPage {
public:
    ThrowingPage() : WebPage("page") {
        AddControl(button);
        button.Action.Connect([this](platform::WebButton&) { fail(); });
    }
    platform::WebButton button{"button"};
    std::function<void()> fail;
};

class RecordingApp : public platform::testing::SinglePageApp<ThrowingPage> {
public:
    std::string seen;
    // IOException is told apart by dynamic_cast, so the recorded prefix shows whether the failure
    // arrived as its own class or only as the base.
    bool Event_UnhandledException(const platform::RuntimeException& error) override {
        const bool io = dynamic_cast<const platform::IOException*>(&error) != nullptr;
        seen = (io ? "IOException: " : "RuntimeException: ") + std::string(error.what());
        return true;
    }
};

}  // namespace

TEST(Unhandled, TheApplicationGetsTheFailureOfItsOwnClassAndOthersAsRuntimeExceptions) {
    RecordingApp app;
    platform::testing::TestHarness harness(app);
    auto session = harness.NewSession();
    harness.Connect(*session);
    // Three failures: the platform's own class, a standard exception whose message carries
    // through, and a thrown int, which has no message and arrives as "unknown failure".
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[] { throw platform::IOException("drive pulled"); }, "IOException: drive pulled"},
        {[] { throw std::out_of_range("index 7"); }, "RuntimeException: index 7"},
        {[] { throw 42; }, "RuntimeException: unknown failure"},
    };
    for (const auto& [fail, expected] : cases) {
        app.page->fail = fail;
        harness.Raise(*session, "button", "Action");
        EXPECT_EQ(app.seen, expected);
    }
    // Each of the three raises is counted once by the session as unhandled.
    EXPECT_EQ(session->UnhandledCount(), cases.size());
}
