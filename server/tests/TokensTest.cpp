// Signed tokens and their encoding: tampering, another kind's token, another server's secret
// and expiry are all refused.

#include <gtest/gtest.h>

#include "server/Crypto.h"
#include "server/SignIn.h"
#include "server/Tokens.h"

namespace motorua::server {
namespace {

TEST(Base64Url, RoundTripsEveryLengthAndRefusesOtherSpellings) {
  std::string bytes;
  // Lengths 0 to 39 cover every remainder modulo 3, so each way the last group can end is tried.
  // The values start at 200, which brings in bytes with the high bit set.
  for (int n = 0; n < 40; ++n) {
    auto back = base64UrlDecode(base64UrlEncode(bytes));
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(*back, bytes);
    bytes.push_back(char(n * 37 + 200));
  }
  // In turn: a lone character holds only 6 bits, padding is refused, so are the standard
  // alphabet's + and /, and so is a space. "QR" would also give "A", but its four leftover bits
  // are 0001 instead of zero.
  for (const char* bad : {"a", "ab=", "a+b/", "QQ==", "QR", "a b"})
    EXPECT_FALSE(base64UrlDecode(bad)) << bad;
  EXPECT_EQ(*base64UrlDecode("QQ"), "A");
}

TEST(TokenSigner, RefusesTamperingOtherKindsAndOtherSecrets) {
  // access differs from page only in kind and elsewhere only in secret, so each refusal below has
  // a single cause.
  const std::string secret(32, 'k');
  TokenSigner page(secret, "page"), access(secret, "access"),
      elsewhere(std::string(32, 'j'), "page");
  std::string token = page.sign({{"c", 5}});
  ASSERT_TRUE(page.verify(token));
  EXPECT_EQ((*page.verify(token))["c"], 5);

  EXPECT_FALSE(access.verify(token)) << "another kind's key";
  EXPECT_FALSE(elsewhere.verify(token)) << "another secret";
  std::string flipped = token;
  // The replacement depends on the old character, so the payload is certain to change.
  flipped[2] = flipped[2] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(page.verify(flipped)) << "payload changed";
  // The substring starts at the dot, so the old signature follows the new payload unchanged.
  std::string forged = base64UrlEncode(R"({"c":6})") + token.substr(token.find('.'));
  EXPECT_FALSE(page.verify(forged)) << "payload swapped under the old signature";
  const std::vector<std::string> bad = {"", ".", token.substr(0, token.find('.')), token + "A",
                                        "x.y.z"};
  for (const std::string& b : bad) EXPECT_FALSE(page.verify(b)) << b;
}

// The clock is read in whole Unix seconds: a token issued in second `now` may have been issued
// at its very end, so it stays good through second now + lifetime, and a one-second token is not
// dead on arrival.
TEST(PlayerTokens, AccessTokensLiveTheirWholeLifetimeAndCredentialsKeepThePlayer) {
  const std::int64_t now = 1'700'000'000;
  for (std::int64_t life : {std::int64_t{1}, std::int64_t{24 * 3600}}) {
    SCOPED_TRACE(life);
    PlayerTokens tokens(std::string(32, 's'), life);
    std::string t = tokens.issueAccess("p1", now);
    EXPECT_EQ(tokens.checkAccess(t, now), "p1");
    // With a life of 1, the token passes at 1'700'000'001 and is refused at 1'700'000'002.
    EXPECT_EQ(tokens.checkAccess(t, now + life), "p1") << "a whole lifetime after a late issue";
    try {
      tokens.checkAccess(t, now + life + 1);
      ADD_FAILURE() << "expired token accepted";
    } catch (const ApiError& e) {
      EXPECT_EQ(e.status(), 401);
      EXPECT_EQ(e.kind(), "token_expired");
    }
  }
  PlayerTokens tokens(std::string(32, 's'));
  std::string t = tokens.issueAccess("p1", now);
  std::string credential = tokens.issueCredential("p1");
  EXPECT_EQ(tokens.checkCredential(credential), "p1");
  // checkCredential reports a refusal by an empty result, while checkAccess throws.
  EXPECT_FALSE(tokens.checkCredential(t)) << "an access token is no credential";
  EXPECT_THROW(tokens.checkAccess(credential, now), ApiError) << "a credential is no token";
  EXPECT_THROW(tokens.checkAccess(std::string(5000, 'a'), now), ApiError);
}

TEST(RateLimiter, AllowsItsRatePerAddressAndRefills) {
  RateLimiter limiter(60);
  auto t0 = RateLimiter::Clock::now();
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(limiter.allow("a", t0)) << i;
  EXPECT_FALSE(limiter.allow("a", t0));
  EXPECT_TRUE(limiter.allow("b", t0)) << "each address has its own allowance";
  // Times are passed in, so nothing sleeps. Half a second gives back half a call, which is not
  // enough. That half must survive the refusal: at 1100 ms it has grown to 1.1, one is spent, and
  // at 1200 ms only about 0.2 is there.
  EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::milliseconds(500)));
  EXPECT_TRUE(limiter.allow("a", t0 + std::chrono::milliseconds(1100))) << "one a second back";
  EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::milliseconds(1200)));
}

}  // namespace
}  // namespace motorua::server
