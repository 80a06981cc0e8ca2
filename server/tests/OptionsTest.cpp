// The command line: addresses, certificate pairs and the tuning flags, as a table of cases.

#include <gtest/gtest.h>

#include "server/Options.h"

namespace motorua::server {
namespace {

// Two tables feed text to the endpoint parser and argument lists to the options parser, both of
// which return an empty optional for input they refuse. The options parser also explains the
// refusal in a string, of which the table gives a part. After each table, direct checks look at
// values that the table itself does not cover.
TEST(Endpoint, ParsesHostsAndPortsAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
  };
  // Ports 0 and 65535 are the accepted ends; 65536 and -1 fall just outside. A bracketed IPv6 host
  // is stored without its brackets.
  const Case cases[] = {
      {"127.0.0.1:0", true, "127.0.0.1", 0},
      {"0.0.0.0:7780", true, "0.0.0.0", 7780},
      {"[::1]:65535", true, "::1", 65535},
      {"localhost:80", true, "localhost", 80},
      {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:", false, "", 0},
      {":80", false, "", 0},
      {"127.0.0.1", false, "", 0},
      {"::1:80", false, "", 0},  // IPv6 needs brackets
      {"[::1]80", false, "", 0},
      {"127.0.0.1:8x", false, "", 0},
      {"127.0.0.1:-1", false, "", 0},
  };
  for (const Case& c : cases) {
    auto e = parseEndpoint(c.text);
    // Must be an ASSERT: the checks below read the endpoint, which a wrongly refused text would
    // not have.
    ASSERT_EQ(e.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(e->host, c.host) << c.text;
    EXPECT_EQ(e->port, c.port) << c.text;
  }
  // The brackets come back when the endpoint is written out, so the text could be parsed again.
  EXPECT_EQ(parseEndpoint("[::1]:9")->text(), "[::1]:9");
}

TEST(Options, FlagsAndTheirErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" when accepted
  };
  // Seconds may have a fraction but the sign-in count may not. Hiding after 60 s with deletion
  // after 10 s is refused, since a room must not be deleted before it is hidden.
  const Case cases[] = {
      {{}, ""},
      {{"--http", "127.0.0.1:0", "--relay", "[::1]:0", "--secret-file", "/tmp/s"}, ""},
      {{"--cert", "c.pem", "--key", "k.pem"}, ""},
      {{"--cert", "c.pem"}, "--cert and --key go together"},
      {{"--http"}, "--http: needs a value"},
      {{"--http", "nowhere"}, "--http: expected HOST:PORT"},
      {{"--room-hide-after", "0"}, "--room-hide-after: expected seconds"},
      {{"--room-hide-after", "60", "--room-delete-after", "10"}, "must not be shorter"},
      {{"--sign-ins-per-minute", "2.5"}, "expected a whole number"},
      {{"--bogus", "1"}, "unknown flag --bogus"},
      {{"--ads-fail", "interstitial,rewarded", "--ads-delay", "0.5"}, ""},
      {{"--ads-fail", "all", "--ads-geography", "eea"}, ""},
      {{"--ads-fail", "interstitial,"}, "--ads-fail: expected all or formats"},
      {{"--ads-fail", "popup"}, "--ads-fail: expected all or formats"},
      {{"--ads-delay", "-1"}, "--ads-delay: expected seconds"},
      {{"--ads-geography", "mars"}, "--ads-geography: expected eea or other"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto o = parseOptions(c.args, error);
    // A first character of zero means an empty string, so the case must be accepted.
    if (*c.error == 0) {
      EXPECT_TRUE(o.has_value()) << error;
    } else {
      EXPECT_FALSE(o.has_value());
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  std::string error;
  auto o = parseOptions({"--relay", "[::1]:0", "--room-hide-after", "1.5"}, error);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->relay.host, "::1");
  EXPECT_DOUBLE_EQ(o->roomHideAfter, 1.5);
  // Neither --http nor --ads-fail was given, so these two checks see the defaults.
  EXPECT_EQ(o->http.text(), "127.0.0.1:7780") << "loopback by default";
  EXPECT_TRUE(o->adsFail.empty()) << "ads fill unless told otherwise";
  o = parseOptions({"--ads-fail", "banner,app_open"}, error);
  ASSERT_TRUE(o);
  // The formats keep the order in which they were given.
  EXPECT_EQ(o->adsFail, (std::vector<std::string>{"banner", "app_open"}));
}

}  // namespace
}  // namespace motorua::server
