// https against a loopback TLS server whose certificate authority is made for the run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "network/http_client.h"
#include "network/http_operations.h"
#include "network/tls_settings.h"
#include "network_fixture.h"
#include "support/forwarding_proxy.h"
#include "support/loopback_server.h"
#include "support/test_certificate.h"

namespace varnelo::network {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::TForwardingProxy;
using test::TLoopbackServer;
using test::TScriptedAnswer;
using test::TTestCertificate;

class HttpsTest : public NetworkTest {
protected:
  HttpsTest() { server_.AnswerOthers(TScriptedAnswer::Ok("secret page")); }

  // One certificate for the whole suite: making keys is the slow part.
  static const TTestCertificate& Certificate() {
    static const TTestCertificate certificate;
    return certificate;
  }

  TLoopbackServer server_{{.certificate = &Certificate()}};
};

TEST_F(HttpsTest, TrustedAuthorityVerifies) {
  TrustAuthority(Certificate().CaFile());
  THttpClient client;
  ASSERT_TRUE(client.HttpMethod("GET", server_.Url("/s?q=1")));
  EXPECT_EQ(client.ResultCode, 200);
  EXPECT_EQ(client.Document, "secret page");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].RequestLine(), "GET /s?q=1 HTTP/1.1");
  EXPECT_EQ(requests[0].Header("Host"), server_.Authority());
}

TEST_F(HttpsTest, HostNameIsVerifiedToo) {
  TrustAuthority(Certificate().CaFile());
  const THttpDocument document = HttpGetDocument("https://localhost:" + std::to_string(server_.Port()) + "/");
  EXPECT_TRUE(document.Success);
  EXPECT_EQ(document.Body, "secret page");
}

TEST_F(HttpsTest, UntrustedAuthorityFails) {
  THttpClient client;
  EXPECT_FALSE(client.HttpMethod("GET", server_.Url("/")));
  EXPECT_EQ(client.ResultCode, 500);
  EXPECT_THAT(client.Document, IsEmpty());
  EXPECT_THAT(server_.Requests(), IsEmpty());
}

TEST_F(HttpsTest, AddressTheCertificateDoesNotNameFails) {
  TrustAuthority(Certificate().CaFile());
  TLoopbackServer elsewhere({.address = "127.0.0.2", .certificate = &Certificate()});
  elsewhere.AnswerOthers(TScriptedAnswer::Ok("misnamed"));
  EXPECT_FALSE(HttpGetDocument(elsewhere.Url("/")).Success);
  EXPECT_THAT(elsewhere.Requests(), IsEmpty());
}

TEST_F(HttpsTest, AuthorityOtherThanTheIssuerFails) {
  const TTestCertificate other;
  TrustAuthority(other.CaFile());
  EXPECT_FALSE(HttpGetDocument(server_.Url("/")).Success);
  EXPECT_THAT(server_.Requests(), IsEmpty());
}

TEST_F(HttpsTest, TlsVerifyZeroTurnsChecksOff) {
  const test::TTempHome home("[general]\r\ntlsverify=0\r\n");
  SetTlsConfigFile(home.RobotConfigPath());
  THttpClient client;
  EXPECT_FALSE(client.TlsVerify);
  ASSERT_TRUE(client.HttpMethod("GET", server_.Url("/")));
  EXPECT_EQ(client.Document, "secret page");
  EXPECT_TRUE(HttpGetDocument(server_.Url("/")).Success);
}

TEST_F(HttpsTest, TlsVerifyOtherThanZeroKeepsChecks) {
  const test::TTempHome home("[general]\r\ntlsverify=1\r\n");
  SetTlsConfigFile(home.RobotConfigPath());
  EXPECT_FALSE(HttpGetDocument(server_.Url("/")).Success);
}

TEST_F(HttpsTest, TunnelsThroughTheProxyWithConnect) {
  TrustAuthority(Certificate().CaFile());
  TForwardingProxy proxy;
  WriteProxySettings("1", "http=127.0.0.1:" + std::to_string(proxy.Port()), "proxyuser", "secret");
  THttpClient client;
  ASSERT_TRUE(client.HttpMethod("GET", server_.Url("/tunnelled")));
  EXPECT_EQ(client.Document, "secret page");
  const auto atProxy = proxy.Requests();
  ASSERT_EQ(atProxy.size(), 1u);
  EXPECT_EQ(atProxy[0].RequestLine(), "CONNECT " + server_.Authority() + " HTTP/1.1");
  EXPECT_EQ(atProxy[0].Header("Proxy-Authorization"), "Basic cHJveHl1c2VyOnNlY3JldA==");
  // Inside the tunnel: origin form, and the proxy credentials stay outside.
  const auto atServer = server_.Requests();
  ASSERT_EQ(atServer.size(), 1u);
  EXPECT_EQ(atServer[0].RequestLine(), "GET /tunnelled HTTP/1.1");
  EXPECT_EQ(atServer[0].Header("Host"), server_.Authority());
  EXPECT_FALSE(atServer[0].Header("Proxy-Authorization"));
}

TEST_F(HttpsTest, RefusedTunnelFails) {
  TrustAuthority(Certificate().CaFile());
  TForwardingProxy proxy;
  WriteProxySettings("1", "127.0.0.1:" + std::to_string(proxy.Port()));
  THttpClient client;
  // The proxy cannot reach the target and answers 502 to CONNECT.
  EXPECT_FALSE(client.HttpMethod("GET", "https://127.0.0.1:" + std::to_string(RefusedPort()) + "/"));
  EXPECT_EQ(client.ResultCode, 500);
  EXPECT_EQ(proxy.Requests().size(), 1u);
}

TEST_F(HttpsTest, HandshakeFailureFails) {
  TrustAuthority(Certificate().CaFile());
  TLoopbackServer broken({.certificate = &Certificate(), .breakHandshake = true});
  THttpClient client;
  EXPECT_FALSE(client.HttpMethod("GET", broken.Url("/")));
  EXPECT_EQ(client.ResultCode, 500);
  EXPECT_EQ(broken.Connections(), 1);
}

TEST_F(HttpsTest, PlainServerOnAnHttpsUrlFails) {
  TrustAuthority(Certificate().CaFile());
  TLoopbackServer plain;
  plain.AnswerOthers(TScriptedAnswer::Ok("plain"));
  THttpClient client;
  // The plain server waits for a request and never answers the client hello: only the time-out ends it.
  client.Timeout = 300;
  EXPECT_FALSE(client.HttpMethod("GET", "https://" + plain.Authority() + "/"));
  EXPECT_EQ(client.ResultCode, 500);
}

}  // namespace
}  // namespace varnelo::network
