/*
 * Checks which signed tokens the verifier takes for a given player id and provider. One verifier
 * on the test public key is run over a table of forms, then over signed bodies whose claims are
 * malformed, then over one token while the clock crosses its expiry. A second verifier, built with
 * an empty key, ends the test. The clock is a lambda that reads a local variable by reference, so
 * assigning that variable moves the time between calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "services/backend/Game.h"
#include "services/common/AccessToken.h"
#include "services/common/Crypto.h"
#include "tests/support/TestIdentity.h"

namespace {

using services::AccessClaims;

constexpr std::int64_t Now = 1'900'000'000;

std::string Sign(const AccessClaims& claims) { return services::SignAccessToken(testidentity::Key(), claims); }

// What the verifier takes: the test key's signature, the backend's audience, an expiry after the
// backend's clock, and the form's player id and provider.
TEST(SignedIdentityVerifier, TakesOnlyTheKeysUnexpiredTokensOfThePlayerAndProvider) {
  // Not const, and declared before the verifier that reads it through the captured reference.
  std::int64_t now = Now;
  const services::SignedIdentityVerifier verifier(testidentity::PublicKey(), [&] { return now; });
  const AccessClaims good{"player-1", "guest", "battle-backend", Now + 60};
  const std::string token = Sign(good);
  // The part before the dot is the encoded claims and the rest is the signature over that encoded
  // text. Rows below keep one half and change or drop the other.
  const std::string payload = token.substr(0, token.find('.'));
  const services::SigningKey other(std::string(32, '\x11'));
  struct Case {
    const char* why;
    std::string playerId, token, provider;
    bool taken;
  };
  // The expiry itself is already too late: a token with exp = Now is refused, while one with Now +
  // 60 is taken. An empty provider in the form counts as guest.
  const Case cases[] = {
      {"its own token", "player-1", token, "guest", true},
      {"no provider in the form: the guest", "player-1", token, "", true},
      {"a linked provider's token", "player-1", Sign({"player-1", "google", "battle-backend", Now + 60}), "google", true},
      {"another player's id in the form", "player-2", token, "guest", false},
      {"an empty player id", "", Sign({"", "guest", "battle-backend", Now + 60}), "guest", false},
      {"another provider in the form", "player-1", token, "google", false},
      {"a guest token named google", "player-1", Sign({"player-1", "guest", "battle-backend", Now + 60}), "apple", false},
      {"another audience", "player-1", Sign({"player-1", "guest", "battle-web", Now + 60}), "guest", false},
      {"expired at this second", "player-1", Sign({"player-1", "guest", "battle-backend", Now}), "guest", false},
      {"signed by another key", "player-1", services::SignAccessToken(other, good), "guest", false},
      {"claims changed under the signature", "player-1",
       services::Base64Url(nlohmann::json{{"sub", "player-1"}, {"provider", "guest"}, {"aud", "battle-backend"}, {"exp", Now + 99999}}.dump()) +
           token.substr(token.find('.')),
       "guest", false},
      {"the signature cut", "player-1", token.substr(0, token.size() - 2), "guest", false},
      {"no signature", "player-1", payload, "guest", false},
      {"the old double's form", "player-1", "identity:player-1", "guest", false},
      {"empty", "player-1", "", "guest", false},
      {"padded far past the bound", "player-1", token + std::string(4096, 'A'), "guest", false},
  };
  for (const auto& c : cases) EXPECT_EQ(verifier.Verify(c.playerId, c.token, c.provider), c.taken) << c.why;

  // Claims of the wrong type, though signed.
  for (const nlohmann::json& claims : {nlohmann::json{{"sub", 1}, {"provider", "guest"}, {"aud", "battle-backend"}, {"exp", Now + 60}},
                                       nlohmann::json{{"sub", "player-1"}, {"provider", "guest"}, {"aud", "battle-backend"}, {"exp", "later"}},
                                       nlohmann::json{{"sub", "player-1"}, {"provider", "guest"}, {"aud", "battle-backend"}}}) {
    // The signature is right for this exact text, so the refusal has to come from reading the
    // claims: a numeric sub, an exp that is text, an exp that is absent. Verify must answer false
    // here, as an escaping JSON exception would fail the test.
    const std::string body = services::Base64Url(claims.dump());
    EXPECT_FALSE(verifier.Verify("player-1", body + "." + services::Base64Url(testidentity::Key().Sign(body)), "guest")) << claims.dump();
  }

  // The backend's clock decides.
  now = Now + 59;
  // The token expires at Now + 60, so one second is left here; at the next step none is, and the
  // same token is refused.
  EXPECT_TRUE(verifier.Verify("player-1", token, "guest"));
  now = Now + 60;
  EXPECT_FALSE(verifier.Verify("player-1", token, "guest"));

  // Without a key nothing passes.
  const services::SignedIdentityVerifier keyless("", [&] { return Now; });
  EXPECT_FALSE(keyless.Verify("player-1", token, "guest"));
}

}  // namespace
