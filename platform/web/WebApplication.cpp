/*
 * Implements the application root's process-wide registration, lazy style setup, quitting, and the
 * lifetime of its worker pools and session registry. The constructor publishes the object as the
 * process's instance. StartServices renders the style sheet, then creates both pools and the
 * registry, and the accessors throw until it has run. StopServices, which the destructor also
 * runs, ends the sessions before tearing down the pools. The session lookups return raw pointers
 * taken from the registry's shared pointers.
 */
#include "platform/web/WebApplication.h"

#include <atomic>

#include "platform/session/SessionRegistry.h"
#include "platform/session/WorkerPool.h"
#include "platform/web/ServerOptions.h"
#include "platform/web/StyleSheet.h"
#include "platform/web/WebControl.h"
#include "platform/web/WebSession.h"

namespace platform {
namespace {
// Atomic, so Instance can read it from any thread while a constructor or destructor writes it.
std::atomic<WebApplication*> instance{nullptr};
}

WebApplication::WebApplication() { instance = this; }

WebApplication::~WebApplication() {
    StopServices();
    WebApplication* self = this;
    // Clears the instance only if it still points here, so destroying an older application does
    // not unregister one constructed after it.
    instance.compare_exchange_strong(self, nullptr);
}

WebApplication& WebApplication::Instance() {
    WebApplication* app = instance;
    // Before construction, or after destruction, there is no application to return.
    if (!app) throw NilObjectException("no application");
    return *app;
}

std::shared_ptr<WebSession> WebApplication::_CreateNewSession(const http::HttpRequest& request,
                                                              const std::string& identifier) {
    return std::make_shared<WebSession>(request, identifier);
}

const std::vector<std::shared_ptr<WebStyle>>& WebApplication::_Styles() {
    // call_once makes concurrent first calls add the default style exactly once.
    std::call_once(defaultStylesOnce_, [this] { defaultStyles_.push_back(WebStyle::Default()); });
    return defaultStyles_;
}

std::string WebApplication::Usage(const std::string& program) const {
    return ServerOptions::Usage(program, Port, SSLPort, CertificateFolder());
}

void WebApplication::Quit(int status) {
    quitRequested_ = true;
    exitStatus_ = status;
    // With no stopper yet, before serving, only the flag and status are recorded, and Run checks
    // them after Event_Open.
    if (stopper_) stopper_();
}

const std::string& WebApplication::StyleSheet() {
    // _Styles is virtual, so a subclass's list is what gets rendered. The text is fixed after the
    // first call.
    std::call_once(styleSheetOnce_, [this] { styleSheet_ = RenderStyleSheet(_Styles()); });
    return styleSheet_;
}

void WebApplication::StartServices(const ServiceSettings& settings) {
    // Rendering here means the style values are produced on this thread before any session thread
    // can ask for them.
    StyleSheet();  // before the first session
    pool_ = std::make_unique<session::WorkerPool>(settings.workerThreads);
    longPool_ = std::make_unique<session::WorkerPool>(settings.longWorkThreads);
    sessions_ = std::make_unique<session::SessionRegistry>(settings.sessionCapacity, settings.sessionGrace,
                                                           std::chrono::seconds(10), settings.sessionsPerAddress);
}

void WebApplication::StopServices() {
    // Sessions first: their last tasks run on the pool, which finishes them as it stops.
    // A queue runs wholly on the pool it started on, so neither pool posts to the other.
    if (sessions_) sessions_->EndAll();
    longPool_.reset();
    pool_.reset();
    // The registry is destroyed only after both pools have stopped, so no task they finish
    // outlives it.
    sessions_.reset();
}

session::WorkerPool& WebApplication::Pool() {
    // Each accessor throws, rather than returning null, when services were never started or have
    // been stopped.
    if (!pool_) throw UnsupportedOperationException("the application's services are not started");
    return *pool_;
}

session::WorkerPool& WebApplication::LongPool() {
    if (!longPool_) throw UnsupportedOperationException("the application's services are not started");
    return *longPool_;
}

session::SessionRegistry& WebApplication::Sessions() {
    if (!sessions_) throw UnsupportedOperationException("the application's services are not started");
    return *sessions_;
}

int WebApplication::SessionCount() const { return sessions_ ? static_cast<int>(sessions_->Count()) : 0; }

WebSession* WebApplication::SessionAtIndex(int index) const {
    if (!sessions_) return nullptr;
    // All gives a snapshot, so an index from an earlier SessionCount may no longer be in range;
    // out-of-range and negative indexes return null.
    const auto all = sessions_->All();
    if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
    // An entry that is not a WebSession yields null through the dynamic_cast.
    return dynamic_cast<WebSession*>(all[static_cast<std::size_t>(index)].get());
}

WebSession* WebApplication::SessionForControlID(const std::string& controlId) const {
    // A session's controls are only read on its own thread, so only the current session
    // can answer; control identifiers are unique in the process, so a match is the one.
    WebSession* current = WebSession::Current();
    return current && current->FindControl(controlId) ? current : nullptr;
}

WebSession* WebApplication::SessionWithIdentifier(const std::string& identifier) const {
    if (!sessions_) return nullptr;
    return dynamic_cast<WebSession*>(sessions_->Find(identifier).get());
}

}  // namespace platform
