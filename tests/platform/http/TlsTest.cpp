/*
 * Checks the server's HTTPS listener end to end over loopback. MakeCertificate writes a one-day
 * self-signed P-256 pair as PEM files. SecureServer binds a plain and a secure listener and runs
 * the server on a thread of its own. Connect makes one client handshake with pinned versions and,
 * optionally, chosen suites, then sends a GET and keeps the first twelve bytes of the answer. The
 * tests check which versions and suites are agreed, that ReloadCertificate takes a new pair or
 * keeps the old one when the new one fails, and that BindSecure refuses an unusable pair with an
 * error naming the file.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/TestSupport.h"
#include "platform/http/HttpServer.h"
#include "platform/web/Gateway.h"

namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace fs = std::filesystem;

// A fresh self-signed P-256 certificate and its key, as PEM files.
void MakeCertificate(const fs::path& certificate, const fs::path& key, const char* commonName) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x509 = X509_new();
    // Serial 1 on every call: certificates made in one test are told apart only by their common
    // name.
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    X509_gmtime_adj(X509_getm_notBefore(x509), 0);
    // Valid from now for 24 hours.
    X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
    X509_set_pubkey(x509, pkey);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Issuer equals subject, so the certificate is self-signed; Connect's client sets no
    // verification, so no chain is needed.
    X509_set_issuer_name(x509, name);
    X509_sign(x509, pkey, EVP_sha256());
    // fopen with "w" overwrites in place: the reload test calls this again on the live server's
    // own paths.
    FILE* out = std::fopen(certificate.c_str(), "w");
    PEM_write_X509(out, x509);
    std::fclose(out);
    out = std::fopen(key.c_str(), "w");
    // The key is written without a cipher or passphrase, so it can be loaded without a password.
    PEM_write_PrivateKey(out, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(x509);
    EVP_PKEY_free(pkey);
}

// The real server with a secure listener on free loopback ports.
struct SecureServer {
    // Members are built in declaration order: the folder, the viewer, the gateway over the
    // viewer's app, then the server over the gateway; they are destroyed in reverse after the
    // destructor body runs.
    brixtest::TempRoot root;
    brixtest::Viewer viewer;
    platform::Gateway gateway{viewer.app};
    platform::http::HttpServer server{gateway};
    fs::path certificate = root.Path() / "certificate.pem", key = root.Path() / "key.pem";
    std::thread thread;

    SecureServer() {
        MakeCertificate(certificate, key, "first");
        // Port 0 lets the system pick any free port; the test reads the secure one back with
        // BoundSecurePort.
        server.Bind(0);
        server.BindSecure(0, certificate, key);
        server.Listen();
        // The server runs on its own thread so that the test's thread can act as the client.
        thread = std::thread([this] { server.Run(1); });
    }
    ~SecureServer() {
        // Stop comes before join: joining first would wait on a server that is still running.
        server.Stop();
        thread.join();
        // Sessions hold their channels, whose sockets belong to the server: they go first,
        // as they do in the daemon.
        viewer.app.StopServices();
    }
};

// What a client limited to the versions [lowest, highest] gets: the protocol, the suite and
// the certificate's common name; or the handshake's error.
struct Handshake {
    // error stays empty on success; answer holds the first 12 bytes of the reply, the status line
    // up to its code, as in "HTTP/1.1 200".
    std::string error, protocol, cipher, commonName, answer;
};

// clientCiphers, when given, are the TLS 1.2 suites the client offers, in its order.
Handshake Connect(std::uint16_t port, int lowest, int highest, const char* clientCiphers = nullptr) {
    net::io_context io;
    ssl::context context(ssl::context::tls_client);
    SSL_CTX_set_security_level(context.native_handle(), 0);  // so that the client really offers old versions
    if (clientCiphers) SSL_CTX_set_cipher_list(context.native_handle(), clientCiphers);
    // Equal lowest and highest values pin the handshake to a single version.
    SSL_CTX_set_min_proto_version(context.native_handle(), lowest);
    SSL_CTX_set_max_proto_version(context.native_handle(), highest);
    ssl::stream<net::ip::tcp::socket> stream(io, context);
    stream.next_layer().connect({net::ip::make_address("127.0.0.1"), port});
    Handshake result;
    boost::system::error_code ec;
    // The error_code overload, so that a refused handshake comes back in result.error instead of
    // throwing.
    stream.handshake(ssl::stream_base::client, ec);
    if (ec) {
        result.error = ec.message();
        return result;
    }
    // SSL_get_version gives names such as "TLSv1.3", which the tests compare against directly.
    result.protocol = SSL_get_version(stream.native_handle());
    result.cipher = SSL_get_cipher_name(stream.native_handle());
    // get1 takes a reference, which X509_free below gives back.
    X509* peer = SSL_get1_peer_certificate(stream.native_handle());
    // The names used here are short; a longer one would be cut to fit this zero-filled 64-byte
    // buffer.
    char name[64] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(peer), NID_commonName, name, sizeof name);
    result.commonName = name;
    X509_free(peer);
    // Connection: close makes the server end the stream after its answer; the path asks for one of
    // the embedded client files.
    const std::string request = "GET /_client/framework.css HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    net::write(stream, net::buffer(request));
    // Reads up to 12 bytes; with ec passed, a short read or closed stream leaves the rest
    // zero-filled instead of throwing.
    std::string answer(12, '\0');
    net::read(stream, net::buffer(answer), ec);
    result.answer = answer;
    return result;
}

}  // namespace

// Both modern versions must succeed with an AEAD suite, TLS 1.2 must also use ECDHE key exchange
// (TLS 1.3 suite names carry no such prefix), and 1.0 and 1.1 must be refused.
TEST(Tls, TwelveAndThirteenAreServedWithForwardSecretAeadSuitesAndOlderVersionsRefused) {
    SecureServer live;
    // Nonzero means that the secure listener actually bound.
    const auto port = live.server.BoundSecurePort();
    ASSERT_NE(port, 0);
    for (const int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        const Handshake got = Connect(port, version, version);
        ASSERT_EQ(got.error, "") << version;
        EXPECT_EQ(got.answer, "HTTP/1.1 200");
        EXPECT_EQ(got.commonName, "first");
        const bool aead = got.cipher.find("GCM") != std::string::npos || got.cipher.find("CHACHA20") != std::string::npos;
        EXPECT_TRUE(aead) << got.cipher;
        if (version == TLS1_2_VERSION) {
            // rfind at position 0 is a prefix test: the suite's name must begin with ECDHE-.
            EXPECT_EQ(got.cipher.rfind("ECDHE-", 0), 0u) << got.cipher;
        }
    }
    for (const int version : {TLS1_VERSION, TLS1_1_VERSION}) {
        // The server says no (an alert), rather than the client finding nothing to offer.
        EXPECT_NE(Connect(port, version, version).error.find("alert protocol version"), std::string::npos) << version;
    }
    // When offered 1.1 through 1.3, the server picks the highest.
    EXPECT_EQ(Connect(port, TLS1_1_VERSION, TLS1_3_VERSION).protocol, "TLSv1.3") << "a client offering more gets the best";

    // The server's order decides, not the client's: a client that puts ChaCha20 first still
    // gets the server's first choice, AES-128-GCM.
    const Handshake ordered = Connect(port, TLS1_2_VERSION, TLS1_2_VERSION,
                                      "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
                                      "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256");
    ASSERT_EQ(ordered.error, "");
    // Any AES128-GCM suite counts; which one is chosen depends on the certificate's key type.
    EXPECT_NE(ordered.cipher.find("AES128-GCM"), std::string::npos) << ordered.cipher;
}

TEST(Tls, ANewPairIsTakenOnReloadAndABadOneLeavesTheOldInUse) {
    SecureServer live;
    const auto port = live.server.BoundSecurePort();
    // A new pair under the live server's paths, told apart by its common name.
    MakeCertificate(live.certificate, live.key, "second");
    live.server.ReloadCertificate();
    EXPECT_EQ(Connect(port, TLS1_2_VERSION, TLS1_3_VERSION).commonName, "second");

    // Only the key is broken; the certificate file still holds the second pair.
    std::ofstream(live.key) << "not a key";
    EXPECT_THROW(live.server.ReloadCertificate(), std::runtime_error);
    // The failed reload left the previous pair serving new connections.
    EXPECT_EQ(Connect(port, TLS1_2_VERSION, TLS1_3_VERSION).commonName, "second");
}

// Each case starts from a good pair and breaks it one way. BindSecure must then throw an error
// whose text contains the named file, and no secure port may be bound.
TEST(Tls, AnUnusablePairIsRefusedNamingTheFile) {
    brixtest::TempRoot root;
    const fs::path certificate = root.Path() / "certificate.pem", key = root.Path() / "key.pem";
    // A second, unrelated pair supplies a key that does not match the first certificate.
    const fs::path other = root.Path() / "other.pem", otherKey = root.Path() / "other-key.pem";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string named;
    };
    const Case cases[] = {
        {"no key", [&] { fs::remove(key); }, "key.pem"},
        {"no certificate", [&] { fs::remove(certificate); }, "certificate.pem"},
        {"certificate not PEM", [&] { std::ofstream(certificate) << "hello"; }, "certificate.pem"},
        {"key not PEM", [&] { std::ofstream(key) << "hello"; }, "key.pem"},
        {"key of another certificate", [&] { fs::copy_file(otherKey, key, fs::copy_options::overwrite_existing); },
         "does not belong"},
    };
    for (const auto& c : cases) {
        // Both pairs are made again on each pass, so no case's damage carries into the next.
        MakeCertificate(certificate, key, "device");
        MakeCertificate(other, otherKey, "other");
        c.make();
        // A fresh server on each pass; it never listens, because only binding is tested.
        brixtest::Viewer viewer;
        platform::Gateway gateway(viewer.app);
        platform::http::HttpServer server(gateway);
        try {
            server.BindSecure(0, certificate, key);
            // Reached only if BindSecure did not throw.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << c.name << ": " << e.what();
        }
        // A refused bind leaves the secure port at 0.
        EXPECT_EQ(server.BoundSecurePort(), 0) << c.name;
    }
}
