/*
 * Turns each SDK request into a job for one worker thread, which makes the HTTP call, maps the
 * JSON answer to the SDK's types and calls the callback. The mutex guards the job queue, the stop
 * flag and the pointer to the client in use. Failures of transport, status or format all reach the
 * callback as error values.
 */
#include "platform/ads/ServerAdsBackend.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace motorua {

namespace {

using Json = nlohmann::json;

// A status other than 0 comes with a parsed body; with status 0 `failure` holds the reason.
struct Reply {
  int status = 0;  // 0: no answer
  Json body;
  std::string failure;  // why there was no answer
};

// Anything but an array of at least three entries gives the default blue. A non-numeric entry
// counts as 0 and a missing alpha as 1, so [1, 0.5, "x"] becomes (1, 0.5, 0, 1).
Color colorOf(const Json& j) {
  if (!j.is_array() || j.size() < 3) return {0.15f, 0.45f, 0.85f, 1};
  auto at = [&](size_t i) { return j[i].is_number() ? j[i].get<float>() : 0.0f; };
  return {at(0), at(1), at(2), j.size() > 3 ? at(3) : 1.0f};
}

// Also called for a 200 whose body is not an object, which ends as Internal with "HTTP 200". An
// error object may replace that text and choose the code through its kind; an unknown kind stays
// Internal.
AdError errorOf(const Reply& r) {
  if (r.status == 0) return {AdError::NetworkError, "no answer from the ad server: " + r.failure};
  std::string kind, message = "HTTP " + std::to_string(r.status);
  if (r.body.is_object() && r.body.contains("error") && r.body["error"].is_object()) {
    kind = r.body["error"].value("kind", "");
    message = r.body["error"].value("message", message);
  }
  if (kind == "no_fill") return {AdError::NoFill, message};
  if (kind == "bad_request") return {AdError::InvalidRequest, message};
  return {AdError::Internal, message};
}

}  // namespace

struct ServerAdsBackend::Impl {
  AdsSettings settings;
  std::string origin, prefix;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  httplib::Client* active = nullptr;
  bool stopping = false;
  std::thread worker;

  explicit Impl(AdsSettings s) : settings(std::move(s)) {
    const std::string& url = settings.servicesUrl;
    auto scheme = url.find("://");
    auto slash = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
    origin = slash == std::string::npos ? url : url.substr(0, slash);
    prefix = slash == std::string::npos ? "" : url.substr(slash);
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    // Started last, because work() uses the other members at once.
    worker = std::thread([this] { work(); });
  }

  // Jobs still queued are dropped without their callbacks being called. The lock is released
  // before the join, since the worker needs it to finish its call. As a thread cannot join itself,
  // the backend must not be destroyed from a callback running on the worker.
  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      jobs.clear();
      if (active) active->stop();
    }
    wake.notify_all();
    worker.join();
  }

  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs without the lock, so other threads can enqueue during a slow request and a callback
      // can enqueue further ones.
      job();
    }
  }

  // Once stopping is set the job is discarded, and its callback never runs.
  void enqueue(std::function<void()> job) {
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      jobs.push_back(std::move(job));
    }
    wake.notify_one();
  }

  // Runs on the worker and blocks until there is an answer or a failure. `body` is sent only with
  // POST.
  Reply call(const std::string& method, const std::string& path, const Json& body) {
    Reply out;
    if (origin.empty()) {
      out.failure = "no ad server is configured";
      return out;
    }
    httplib::Client client(origin);
    if (!settings.caFile.empty()) client.set_ca_cert_path(settings.caFile.c_str());
    const auto timeout = std::chrono::duration<double>(settings.requestTimeout);
    client.set_connection_timeout(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
    client.set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
    client.set_write_timeout(std::chrono::duration_cast<std::chrono::microseconds>(timeout));
    {
      // Checking the flag and publishing the client under one lock means that either the
      // destructor sees this client or this call sees the stop.
      std::lock_guard lock(mutex);
      if (stopping) {
        out.failure = "stopped";
        return out;
      }
      active = &client;
    }
    httplib::Result res = method == "GET"
                              ? client.Get(prefix + path)
                              : client.Post(prefix + path, body.dump(), "application/json");
    {
      std::lock_guard lock(mutex);
      // Cleared under the lock before `client` goes out of scope, so the destructor cannot call
      // stop() on a dead object.
      active = nullptr;
    }
    if (!res) {
      out.failure = httplib::to_string(res.error());
      return out;
    }
    out.status = res->status;
    // Parsing without exceptions yields a discarded value for bad JSON. That is reported as no
    // answer at all, so even a 500 with an HTML page becomes a NetworkError.
    out.body = Json::parse(res->body, nullptr, false);
    if (out.body.is_discarded()) {
      out.status = 0;
      out.failure = "the answer is not JSON";
    }
    return out;
  }
};

ServerAdsBackend::ServerAdsBackend(AdsSettings settings)
    : impl_(std::make_unique<Impl>(std::move(settings))) {}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
ServerAdsBackend::~ServerAdsBackend() = default;

void ServerAdsBackend::initialize(std::function<void(InitializationStatus)> done) {
  Impl* impl = impl_.get();
  // The raw pointer stays valid inside the job because Impl's destructor joins the worker before
  // its members go.
  impl->enqueue([impl, done] {
    Reply r = impl->call("GET", "/v1/ads", Json::object());
    if (r.status == 200)
      done({true, "ads served by " + impl->origin});
    else
      done({false, r.status ? "HTTP " + std::to_string(r.status) : r.failure});
  });
}

void ServerAdsBackend::fetch(const AdFetch& request, std::function<void(AdFetchResult)> done) {
  Impl* impl = impl_.get();
  impl->enqueue([impl, request, done] {
    Json body = {{"format", formatName(request.format)},
                 {"unitId", request.unitId},
                 {"nonPersonalized", request.nonPersonalized}};
    Reply r = impl->call("POST", "/v1/ads/requests", body);
    AdFetchResult out;
    if (r.status != 200 || !r.body.is_object()) {
      out.error = errorOf(r);
      return done(out);
    }
    // Absent fields fall back to defaults, so an empty object still counts as a loaded ad, with no
    // headline and a zero reward.
    const Json& b = r.body;
    Creative c;
    c.adId = b.value("adId", "");
    c.headline = b.value("headline", "");
    c.body = b.value("body", "");
    c.color = colorOf(b.value("color", Json()));
    if (b.contains("value") && b["value"].is_object()) {
      c.value.micros = b["value"].value("micros", std::int64_t{0});
      c.value.currency = b["value"].value("currency", "BRL");
      c.value.precision = b["value"].value("precision", 0);
    }
    if (b.contains("reward") && b["reward"].is_object()) {
      c.reward.type = b["reward"].value("type", "");
      c.reward.amount = b["reward"].value("amount", 0.0);
    }
    c.rewardSeconds = b.value("rewardSeconds", 0.0);
    c.personalized = b.value("personalized", false);
    c.responseInfo = b.value("responseInfo", "");
    out.creative = std::move(c);
    done(out);
  });
}

void ServerAdsBackend::lookUpConsent(std::function<void(ConsentLookup)> done) {
  Impl* impl = impl_.get();
  impl->enqueue([impl, done] {
    Reply r = impl->call("GET", "/v1/ads/consent", Json::object());
    ConsentLookup out;
    // Only "eea" and "other" are accepted; a missing geography is reported as an unknown one
    // rather than assumed.
    if (r.status == 200 && r.body.is_object()) {
      std::string g = r.body.value("geography", "");
      if (g == "eea")
        out.geography = ConsentGeography::Eea;
      else if (g == "other")
        out.geography = ConsentGeography::NotEea;
      else
        out.error = "unknown geography \"" + g + "\"";
    } else {
      out.error = errorOf(r).message;
    }
    done(out);
  });
}

}  // namespace motorua
