#include <string>
#include <variant>
#include <vector>

#include "platform/http/HttpServer.h"
#include "platform/runtime/FolderItem.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/Print.h"
#include "platform/runtime/WorkingFolder.h"
#include "platform/session/SessionRegistry.h"
#include "platform/web/Gateway.h"
#include "platform/web/ServerOptions.h"
#include "platform/web/WebApplication.h"

namespace platform {
namespace {

std::string ProgramName(int argc, char** argv) {
    std::string name = argc > 0 && argv[0] ? argv[0] : "server";
    const auto slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A refusal before serving: on standard error, with the program's name.
int Refuse(const std::string& program, const std::string& reason) {
    PrintError(program + ": " + reason);
    return 1;
}

// The options, or the exit status when they end the run here: help, the version, or a
// malformed option.
std::variant<ServerOptions, int> ReadOptions(const WebApplication& app, const std::string& program, int argc,
                                             char** argv) {
    ServerOptions options;
    try {
        options = ServerOptions::Parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const OptionError& e) {
        Refuse(program, e.what());
        PrintError(app.Usage(program));
        return 2;
    }
    if (options.help) {
        Print(app.Usage(program));
        return 0;
    }
    if (options.version) {
        Print(program + " " + app.ShortVersion);
        return 0;
    }
    return options;
}

// Claims the ports, so that one in use is told while the terminal is still attached;
// connections wait until Listen. The secure listener opens when a certificate is there;
// half of a pair, or a pair that cannot be used, is refused like a port in use. Throws
// std::exception naming what cannot be had.
void ClaimPorts(http::HttpServer& server, const WebApplication& app, const std::string& address) {
    server.Bind(static_cast<std::uint16_t>(app.Port), address);
    const FolderItem tls(app.CertificateFolder());
    const FolderItem certificate = tls.Child("certificate.pem"), key = tls.Child("key.pem");
    if (certificate.Exists() || key.Exists())
        server.BindSecure(static_cast<std::uint16_t>(app.SSLPort), certificate.NativePath(), key.NativePath(), address);
}

}  // namespace

int WebApplication::Run(int argc, char** argv) {
    IgnoreBrokenPipes();
    const std::string program = ProgramName(argc, argv);
    const auto read = ReadOptions(*this, program, argc, argv);
    if (const int* status = std::get_if<int>(&read)) return *status;
    const ServerOptions& options = std::get<ServerOptions>(read);
    if (options.port) Port = *options.port;
    if (options.securePort) SSLPort = *options.securePort;
    if (!options.root.empty()) SetFileSystemRoot(options.root);
    runtime_->SetForeground(options.foreground);

    Gateway gateway(*this, HostNames(options.hostnames));
    http::ServerSettings settings;
    settings.serverName = ServerName();
    http::HttpServer server(gateway, settings);
    std::string workingFolder;
    try {
        workingFolder = PrepareWorkingFolder(ApplicationIdentifier() + "_" + std::to_string(Port));
        ClaimPorts(server, *this, options.address);
    } catch (const std::exception& e) {
        return Refuse(program, e.what());
    }
    Event_Open(options.arguments);
    if (quitRequested_) return exitStatus_;
    ServiceSettings services;
    if (options.sessionsPerAddress) services.sessionsPerAddress = static_cast<std::size_t>(*options.sessionsPerAddress);
    return Serve(server, program, workingFolder, services);
}

int WebApplication::Serve(http::HttpServer& server, const std::string& program, const std::string& workingFolder,
                          const ServiceSettings& services) {
    try {
        WritePidFile(workingFolder);
    } catch (const RuntimeException& e) {
        PrintError(program + ": " + e.what());
    }
    TuneMemoryForServer();
    StartServices(services);
    Sessions().StartSweeping(std::chrono::seconds(5));
    SetStopper([&server] { server.Stop(); });
    server.StopOnTerminationSignals();
    try {
        server.Listen();
    } catch (const std::exception& e) {
        return Refuse(program, e.what());
    }
    server.Run(2);
    // Stopped (a signal, or Quit): no more connections are served; the sessions end and the
    // pid file goes, so that nothing of this run is left behind.
    SetStopper(nullptr);
    StopServices();
    RemovePidFile(workingFolder);
    return exitStatus_;
}

}  // namespace platform
