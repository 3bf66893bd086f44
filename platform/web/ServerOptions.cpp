/*
 * Turns the server's command-line words into a ServerOptions value and writes the matching help
 * text. Parse reads the words once, in order. A word that does not start with two hyphens is kept
 * as a plain argument. Any other word is split at its first equals sign into a name and an
 * optional value, and the value goes to a helper that converts and range-checks it. Every refusal
 * throws OptionError and quotes the whole word. Usage only formats text, taking the defaults from
 * its caller so the help shows that application's own ports and certificate folder.
 */
#include "platform/web/ServerOptions.h"

#include <arpa/inet.h>

#include <charconv>

namespace platform {
namespace {

// A whole number from lowest to highest; `what` names it in the refusal.
int ParseNumber(const std::string& option, const std::string& value, int lowest, int highest, const char* what) {
    int number = 0;
    const auto* end = value.data() + value.size();
    // from_chars skips no leading spaces and takes no '+' sign. An overflowing number shows as a
    // non-default ec, and rest must reach the end, so '80x' is refused.
    const auto [rest, ec] = std::from_chars(value.data(), end, number);
    // Example: ParsePort given '70000' parses fully but exceeds 65535, so the message reads
    // 'invalid port in --port=70000 (a number from 1 to 65535 is needed)'.
    if (value.empty() || ec != std::errc() || rest != end || number < lowest || number > highest)
        throw OptionError(std::string("invalid ") + what + " in " + option + " (a number from " +
                          std::to_string(lowest) + " to " + std::to_string(highest) + " is needed)");
    return number;
}

int ParsePort(const std::string& option, const std::string& value) { return ParseNumber(option, value, 1, 65535, "port"); }

// An IPv4 or IPv6 literal; IPv6 may come in brackets, as in an address bar.
std::string ParseAddress(const std::string& option, std::string value) {
    // Brackets are stripped only when they enclose at least one character, so '[::1]' becomes
    // '::1' while '[]' stays as it is and fails below. The stored address never keeps its
    // brackets.
    if (value.size() > 2 && value.front() == '[' && value.back() == ']') value = value.substr(1, value.size() - 2);
    // Sixteen bytes hold either an IPv4 or an IPv6 result. Only whether a conversion succeeds
    // matters; the bytes themselves are discarded.
    unsigned char bytes[16];
    if (::inet_pton(AF_INET, value.c_str(), bytes) != 1 && ::inet_pton(AF_INET6, value.c_str(), bytes) != 1)
        throw OptionError("invalid address in " + option + " (an IPv4 or IPv6 address is needed)");
    return value;
}

}  // namespace

ServerOptions ServerOptions::Parse(const std::vector<std::string>& arguments) {
    ServerOptions options;
    for (const auto& argument : arguments) {
        // rfind at position 0 is a prefix test, so '-x' and plain words go to the arguments for
        // the Open event, in their original order.
        if (argument.rfind("--", 0) != 0) {
            options.arguments.push_back(argument);
            continue;
        }
        const auto equals = argument.find('=');
        // Example: in '--port=8080' the equals sign is at 6, so the name is the four characters
        // from 2, 'port', and the value is '8080'. A bare '--' yields an empty name and is refused
        // as unknown.
        const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const bool hasValue = equals != std::string::npos;
        const std::string value = hasValue ? argument.substr(equals + 1) : std::string();
        // Each option demands its form: a value where one is needed and none for flags, so
        // '--help=1' or a bare '--port' reaches the final refusal. A repeated option overwrites
        // its earlier value, except --hostname, which accumulates.
        if (name == "port" && hasValue) {
            options.port = ParsePort(argument, value);
        } else if (name == "secureport" && hasValue) {
            options.securePort = ParsePort(argument, value);
        } else if (name == "root" && hasValue && !value.empty()) {
            options.root = value;
        } else if (name == "hostname" && hasValue && !value.empty()) {
            options.hostnames.push_back(value);
        } else if (name == "foreground" && !hasValue) {
            options.foreground = true;
        } else if (name == "sessions-per-address" && hasValue) {
            options.sessionsPerAddress = ParseNumber(argument, value, 1, 10000, "number");
        } else if (name == "address" && hasValue) {
            options.address = ParseAddress(argument, value);
        } else if (name == "help" && !hasValue) {
            options.help = true;
        } else if (name == "version" && !hasValue) {
            options.version = true;
        } else {
            throw OptionError("unknown or malformed option " + argument);
        }
    }
    return options;
}

// The two numbers and the folder only fill the '(default ...)' texts and the certificate path. The
// text itself is fixed.
std::string ServerOptions::Usage(const std::string& program, int port, int securePort,
                                 const std::string& certificateFolder) {
    return "Usage: " + program +
           " [--port=N] [--secureport=N] [--address=IP] [--hostname=NAME]... [--foreground]\n"
           "       [--sessions-per-address=N] [--root=DIR] [--help] [--version]\n"
           "  --port=N        serve HTTP on port N (default " + std::to_string(port) + ")\n"
           "  --secureport=N  port of the TLS listener (default " + std::to_string(securePort) +
           "), opened only when a certificate\n"
           "                  is found: " + certificateFolder + "/certificate.pem and key.pem\n"
           "  --address=IP    listen on this address only (default: every address of the device)\n"
           "  --hostname=NAME also answer to this name (repeatable); the device always answers to\n"
           "                  its addresses, localhost, its host name and that name with .local\n"
           "  --sessions-per-address=N\n"
           "                  sessions one client address may hold (default 32; behind a reverse\n"
           "                  proxy every browser is one address)\n"
           "  --foreground    stay attached to the terminal (for service managers and tests)\n"
           "  --root=DIR      read absolute paths under DIR instead of / (demo, tests)\n"
           "  --help          show this text\n"
           "  --version       show the version";
}

}  // namespace platform
