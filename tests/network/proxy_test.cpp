// The proxy that every client takes from the internet settings file, and requests sent through it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "network/http_client.h"
#include "network/http_operations.h"
#include "network/network_error.h"
#include "network_fixture.h"
#include "support/forwarding_proxy.h"
#include "support/loopback_server.h"

namespace varnelo::network {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::TForwardingProxy;
using test::TLoopbackServer;
using test::TScriptedAnswer;

constexpr const char* kUserAgentLine = "User-Agent: Mozilla/4.0 (compatible; Varnelo)";
constexpr const char* kRefererLine = "Referer: http://www.varnelo.invalid/";

struct TSettingsCase {
  const char* name;
  const char* proxyEnable;
  const char* proxyServer;
  const char* host;
  const char* port;
};

void PrintTo(const TSettingsCase& c, std::ostream* out) { *out << c.name; }

class ProxySettingsTest : public NetworkTest, public ::testing::WithParamInterface<TSettingsCase> {};

TEST_P(ProxySettingsTest, ClientTakesTheFirstHttpEntry) {
  const TSettingsCase& c = GetParam();
  WriteProxySettings(c.proxyEnable, c.proxyServer, "user", "pass");
  const THttpClient client;
  EXPECT_EQ(client.ProxyHost, c.host);
  EXPECT_EQ(client.ProxyPort, c.port);
  const bool enabled = std::string(c.proxyEnable) != "0";
  EXPECT_EQ(client.ProxyUser, enabled ? "user" : "");
  EXPECT_EQ(client.ProxyPass, enabled ? "pass" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxySettingsTest,
    ::testing::Values(TSettingsCase{"oneEntryForAll", "1", "p:3128", "p", "3128"},
                      TSettingsCase{"ftpFirstHttpSecond", "1", "ftp=a:21;http=b:8080", "b", "8080"},
                      TSettingsCase{"ftpFirstHttpSecondDisabled", "0", "ftp=a:21;http=b:8080", "", "8080"},
                      TSettingsCase{"anyNonZeroEnables", "-1", "p:3128", "p", "3128"},
                      TSettingsCase{"schemeCaseMatters", "1", "HTTP=a:1;http=b:2", "b", "2"},
                      TSettingsCase{"entryWithMorePiecesSkipped", "1", "http=a=b:1;http=c:2", "c", "2"},
                      TSettingsCase{"portWrittenInDecimal", "1", "p:003128", "p", "3128"},
                      TSettingsCase{"absentPortIsZero", "1", "p", "p", "0"},
                      TSettingsCase{"noHttpEntry", "1", "https=c:443", "", "0"},
                      TSettingsCase{"emptyServer", "1", "", "", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkTest, NoSettingsFileMeansNoProxy) {
  const THttpClient client;
  EXPECT_EQ(client.ProxyHost, "");
  EXPECT_EQ(client.ProxyPort, "8080");
}

TEST_F(NetworkTest, NonNumericProxyPortIsRaised) {
  WriteProxySettings("1", "ftp=a:21;http=p:31x8");
  EXPECT_THROW(THttpClient(), EProxySettingsError);
  EXPECT_THROW(HttpGetDocument("http://127.0.0.1:1/"), EProxySettingsError);
  std::vector<std::string> lines;
  EXPECT_THROW(HttpGetLines("http://127.0.0.1:1/", lines), EProxySettingsError);
}

TEST_F(NetworkTest, SettingsAreReadAgainForEveryClient) {
  WriteProxySettings("1", "p:1");
  EXPECT_EQ(THttpClient().ProxyHost, "p");
  WriteProxySettings("0", "p:1");
  EXPECT_EQ(THttpClient().ProxyHost, "");
}

class ThroughProxyTest : public NetworkTest {
protected:
  ThroughProxyTest() { server_.AnswerOthers(TScriptedAnswer::Ok("via proxy")); }

  std::string ProxyServerValue() const { return "ftp=127.0.0.1:1;http=127.0.0.1:" + std::to_string(proxy_.Port()); }

  TLoopbackServer server_;
  TForwardingProxy proxy_;
};

TEST_F(ThroughProxyTest, SendsTheAbsoluteFormWithProxyAuthorizationAfterHost) {
  WriteProxySettings("1", ProxyServerValue(), "proxyuser", "secret");
  THttpClient client;
  ASSERT_TRUE(client.HttpMethod("GET", server_.Url("/a?b=1")));
  EXPECT_EQ(client.Document, "via proxy");
  const auto received = proxy_.Requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_THAT(received[0].Lines(),
              ElementsAre("GET http://" + server_.Authority() + "/a?b=1 HTTP/1.1", "Host: " + server_.Authority(),
                          "Proxy-Authorization: Basic cHJveHl1c2VyOnNlY3JldA==", kUserAgentLine, kRefererLine, ""));
  // The proxy passed it on; the server saw the request in origin form.
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].RequestLine(), "GET /a?b=1 HTTP/1.1");
}

TEST_F(ThroughProxyTest, AbsoluteFormAlwaysWritesThePort) {
  WriteProxySettings("1", ProxyServerValue());
  THttpClient client;
  // Nothing listens on localhost:80 here: the proxy answers 502, and the request is what counts.
  ASSERT_TRUE(client.HttpMethod("GET", "http://localhost/a?b=1"));
  EXPECT_EQ(client.ResultCode, 502);
  const auto received = proxy_.Requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_THAT(received[0].Lines(),
              ElementsAre("GET http://localhost:80/a?b=1 HTTP/1.1", "Host: localhost", kUserAgentLine, kRefererLine,
                          ""));
}

TEST_F(ThroughProxyTest, NoProxyUserNoProxyAuthorization) {
  WriteProxySettings("1", ProxyServerValue());
  THttpClient client;
  ASSERT_TRUE(client.HttpMethod("GET", "http://u:p@" + server_.Authority() + "/"));
  const auto received = proxy_.Requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_THAT(received[0].Lines(),
              ElementsAre("GET http://" + server_.Authority() + "/ HTTP/1.1", "Host: " + server_.Authority(),
                          "Authorization: Basic dTpw", kUserAgentLine, kRefererLine, ""));
}

TEST_F(ThroughProxyTest, DisabledProxyIsNotUsed) {
  WriteProxySettings("0", ProxyServerValue(), "proxyuser", "secret");
  THttpClient client;
  ASSERT_TRUE(client.HttpMethod("GET", server_.Url("/a")));
  EXPECT_THAT(proxy_.Requests(), IsEmpty());
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_FALSE(server_.Requests()[0].Header("Proxy-Authorization"));
}

TEST_F(ThroughProxyTest, EnabledWithoutAnHttpEntryGoesDirect) {
  WriteProxySettings("1", "https=127.0.0.1:" + std::to_string(proxy_.Port()), "proxyuser", "secret");
  THttpClient client;
  ASSERT_TRUE(client.HttpMethod("GET", server_.Url("/a")));
  EXPECT_EQ(client.Document, "via proxy");
  EXPECT_THAT(proxy_.Requests(), IsEmpty());
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].RequestLine(), "GET /a HTTP/1.1");
  EXPECT_FALSE(server_.Requests()[0].Header("Proxy-Authorization"));
}

TEST_F(ThroughProxyTest, UnreachableProxyFailsTheRequest) {
  WriteProxySettings("1", "127.0.0.1:" + std::to_string(RefusedPort()));
  THttpClient client;
  EXPECT_FALSE(client.HttpMethod("GET", server_.Url("/")));
  EXPECT_EQ(client.ResultCode, 500);
  EXPECT_THAT(server_.Requests(), IsEmpty());
}

}  // namespace
}  // namespace varnelo::network
