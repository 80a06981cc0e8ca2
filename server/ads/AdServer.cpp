/*
 * Answers ad requests with fixed test creatives, one look per format, and reports the formats and
 * the consent geography. A request is validated first, then held for the configured delay, then
 * refused if its format is set to fail, and only after that numbered and built. The routes are
 * open, so no access token is needed, and their handlers use this object, which must outlive them.
 */
#include "server/ads/AdServer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace motorua::server {

namespace {

// A format's position here is its index in kLooks, so both lists must keep the same order and
// length.
constexpr const char* kFormats[] = {"app_open", "banner", "interstitial", "rewarded"};
constexpr std::size_t kMaxUnitId = 128;

bool validUnitId(const std::string& id) {
  if (id.empty() || id.size() > kMaxUnitId) return false;
  // Takes unsigned char because isalnum is undefined for the negative values that bytes above 0x7f
  // can have as plain char.
  return std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/' || c == '~' || c == ':';
  });
}

struct Look {
  const char* headline;
  const char* body;
  float r, g, b;
};

// One test creative per format, in the order of kFormats, each in a colour of its own so a
// screenshot tells them apart.
constexpr Look kLooks[] = {
    {"Anúncio de teste", "Bem-vindo de volta à cidade", 0.55f, 0.20f, 0.70f},
    {"Anúncio de teste", "Capacetes com 20% de desconto", 0.16f, 0.46f, 0.86f},
    {"Anúncio de teste", "Oficina Motorua: revisão completa", 0.86f, 0.38f, 0.12f},
    {"Anúncio de teste", "Assista e ganhe uma corrida paga", 0.18f, 0.62f, 0.32f},
};

}  // namespace

AdServer::AdServer(AdServerOptions options) : options_(std::move(options)) {}

bool AdServer::failing(const std::string& format) const {
  const auto& f = options_.failFormats;
  // "all" fails every format; any other entry must match the format exactly.
  return std::find(f.begin(), f.end(), "all") != f.end() ||
         std::find(f.begin(), f.end(), format) != f.end();
}

Json AdServer::request(const Json& body) {
  if (!body.contains("format") || !body["format"].is_string())
    throw badRequest("format: expected one of app_open, banner, interstitial, rewarded");
  const std::string format = body["format"].get<std::string>();
  // The lookup in kLooks further down relies on this check: an unknown format would index past its
  // end.
  if (std::find(std::begin(kFormats), std::end(kFormats), format) == std::end(kFormats))
    throw badRequest("format: expected one of app_open, banner, interstitial, rewarded");
  if (!body.contains("unitId") || !body["unitId"].is_string() ||
      !validUnitId(body["unitId"].get<std::string>()))
    throw badRequest("unitId: expected 1 to 128 letters, digits or - _ . / ~ :");
  const std::string unit = body["unitId"].get<std::string>();
  // Without the flag the ad counts as non-personalised; a null is present but not a bool, so it is
  // refused.
  bool nonPersonalized = true;
  if (body.contains("nonPersonalized")) {
    if (!body["nonPersonalized"].is_boolean()) throw badRequest("nonPersonalized: expected a bool");
    nonPersonalized = body["nonPersonalized"].get<bool>();
  }
  // Malformed requests are answered before this wait, while a no-fill answer is delayed like an
  // ad.
  if (options_.delaySeconds > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(options_.delaySeconds));
  if (failing(format)) throw ApiError(404, "no_fill", "no ad to show for this unit");

  // One atomic count serves all formats and skips refused requests: a banner and then a rewarded
  // ad get test-banner-1 and test-rewarded-2, and concurrent requests never share a number.
  const std::uint64_t n = ++served_;
  // "interstitial" is at position 2 in kFormats, so it takes the third look.
  const Look& look =
      kLooks[std::find(std::begin(kFormats), std::end(kFormats), format) - std::begin(kFormats)];
  const std::string adId = "test-" + format + "-" + std::to_string(n);
  Json ad = {{"adId", adId},
             {"format", format},
             {"unitId", unit},
             {"headline", look.headline},
             {"body", look.body},
             {"color", {look.r, look.g, look.b, 1.0}},
             {"value", {{"micros", 1500}, {"currency", "BRL"}, {"precision", 0}}},
             {"personalized", !nonPersonalized},
             {"responseInfo", "motorua-services test ad " + adId + " for " + unit +
                                  (nonPersonalized ? " (non-personalised)" : " (personalised)")}};
  // Other formats leave these two keys out rather than sending them as null.
  if (format == "rewarded") {
    ad["reward"] = {{"type", "moedas"}, {"amount", 10}};
    ad["rewardSeconds"] = 5;
  }
  return ad;
}

void AdServer::registerRoutes(Api& api) {
  api.route(Method::Get, "/v1/ads", Access::Open, [](const ApiRequest&) {
    return ApiReply{200, {{"service", "ads"}, {"formats", kFormats}}};
  });
  api.route(Method::Get, "/v1/ads/consent", Access::Open, [this](const ApiRequest&) {
    return ApiReply{200, {{"geography", options_.geography}}};
  });
  api.route(Method::Post, "/v1/ads/requests", Access::Open, [this](const ApiRequest& req) {
    return ApiReply{200, request(req.body)};
  });
}

}  // namespace motorua::server
