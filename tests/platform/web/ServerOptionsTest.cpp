/*
 * Checks that ServerOptions::Parse turns well-formed command-line options into typed fields and
 * collects plain words as arguments. It also checks that any malformed, out-of-range or unknown
 * option throws OptionError. Ports and the per-address session limit stay unset when not given.
 */
#include <gtest/gtest.h>

#include "platform/web/ServerOptions.h"

using platform::OptionError;
using platform::ServerOptions;

TEST(ServerOptions, AcceptsTheFrameworkOptions) {
    const auto options = ServerOptions::Parse(
        {"--port=8080", "--secureport=8443", "--foreground", "--root=/tmp/x", "plain"});
    EXPECT_EQ(options.port, 8080);
    EXPECT_EQ(options.securePort, 8443);
    EXPECT_TRUE(options.foreground);
    EXPECT_EQ(options.root, "/tmp/x");
    EXPECT_EQ(options.arguments, std::vector<std::string>{"plain"});
    // With no --port the field is an empty optional, not a default number.
    EXPECT_FALSE(ServerOptions::Parse({}).port.has_value());
    // 1 and 65535 are the accepted ends of the port range; 0 and 65536 are refused below.
    EXPECT_EQ(ServerOptions::Parse({"--port=1"}).port, 1);
    EXPECT_EQ(ServerOptions::Parse({"--port=65535"}).port, 65535);
    EXPECT_TRUE(ServerOptions::Parse({"--version"}).version);
    EXPECT_EQ(ServerOptions::Parse({"--address=192.168.1.20"}).address, "192.168.1.20");
    EXPECT_EQ(ServerOptions::Parse({"--address=::1"}).address, "::1");
    // A bracketed IPv6 address is kept without its brackets.
    EXPECT_EQ(ServerOptions::Parse({"--address=[fe80::1]"}).address, "fe80::1");
    EXPECT_EQ(ServerOptions::Parse({}).address, "") << "every address";
    EXPECT_EQ(ServerOptions::Parse({"--sessions-per-address=200"}).sessionsPerAddress, 200);
    // No value is filled in when the option is absent; the message records the default expected
    // elsewhere.
    EXPECT_FALSE(ServerOptions::Parse({}).sessionsPerAddress.has_value()) << "the default, 32";
}

TEST(ServerOptions, RefusesMalformedOptions) {
    // Covers empty values, non-numbers, trailing junk, overflow, values given to flags, a missing
    // value, an unknown option, a host name, a bad octet, an unclosed bracket and a limit of
    // 10001.
    for (const char* bad : {"--port=", "--port=abc", "--port=0", "--port=65536", "--port=80x", "--port=-1",
                            "--port=99999999999", "--secureport=0", "--port", "--foreground=yes", "--root=",
                            "--colour=red", "--version=2", "--address=", "--address=device.local",
                            "--address=192.168.1.300", "--address=[::1", "--sessions-per-address=0",
                            "--sessions-per-address=", "--sessions-per-address=10001", "--sessions-per-address=3x"}) {
        // Streaming the input names the option that failed to throw.
        EXPECT_THROW(ServerOptions::Parse({bad}), OptionError) << bad;
    }
}
