// The online services' client. Calls run on worker threads and complete their tasks on the main
// thread, each bounded by its deadline: a watchdog stops an exchange that overruns, so a
// hanging server never holds a worker. The access token is renewed before a call when little of
// its time is left, and once more when the server says it ran out, the player unchanged.

#include "platform/services/OnlineServices.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "platform/services/CredentialFile.h"
#include "platform/services/ServiceProtocol.h"

namespace motorua {

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Names the service a failure is reported for. It selects the exception type in raise and has no
// part in choosing an address.
enum class Service { Auth, Lobby, Relay };

[[noreturn]] void raise(Service s, const std::string& reason, const std::string& message) {
  switch (s) {
    case Service::Lobby:
      throw LobbyServiceError(reason, message);
    case Service::Relay:
      throw RelayServiceError(reason, message);
    default:
      throw AuthError(reason, message);
  }
}

// What one HTTP attempt came to; network failures are recorded here, not thrown. A status of 0
// with a headerStatus of 200 means that the head arrived and the body then failed. Only GET fills
// headerStatus.
struct Exchange {
  int status = 0;  // 0: no answer
  std::string body;
  httplib::Error error = httplib::Error::Success;
  bool timedOut = false;
  int headerStatus = 0;  // the status line, when one came before a failure
};

}  // namespace

// Each group of state has its own guard: the sign-in flags belong to the main thread, the token
// and credential to authMutex, the jobs and stopping to queueMutex, the running exchanges to
// activeMutex. The one nested locking is in watch, activeMutex and then queueMutex; taking them
// the other way round elsewhere could deadlock.
struct OnlineServices::Impl {
  World& world;
  ServicesSettings settings;
  // Keeps initialize from replacing given settings with those from the content folder.
  bool settingsGiven = false;
  bool initialized = false;
  detail::CredentialFile credentialFile;  // none keeps the sign-in in memory only

  // Main-thread view of the sign-in.
  bool signedIn = false;
  // Covers the time between sending a sign-in and its completion, when signedIn is still false and
  // a second request would start another.
  bool signingIn = false;
  std::string playerId;

  // The sign-in as the workers use it.
  std::mutex authMutex;
  // The token goes with each signed-in call; the credential is what a new token is obtained with.
  std::string token, credential;
  Clock::time_point tokenRenewAt;

  // Worker threads: several calls at once, each bounded by its deadline.
  std::mutex queueMutex;
  std::condition_variable queueWake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::vector<std::thread> workers;

  // A running exchange as the watchdog sees it. The client is a local variable of exchange, so the
  // entry must be gone before that function returns.
  struct Active {
    httplib::Client* client;
    Clock::time_point deadline;
    bool timedOut = false;
  };
  std::mutex activeMutex;
  std::condition_variable activeWake;
  std::list<Active> active;
  std::thread watchdog;

  // At most this many calls run at once. A further one waits in jobs, and its deadline starts only
  // when a worker takes it up.
  static constexpr int kWorkers = 6;
  // Calls sent whose tasks have not completed yet; main thread only.
  std::shared_ptr<int> inFlight = std::make_shared<int>(0);

  // The threads start in the body, when the members they use are already constructed. Without a
  // preference path the credential file keeps nothing.
  explicit Impl(World& w) : world(w) {
    if (!w.options().prefsPath.empty())
      credentialFile = detail::CredentialFile(w.options().prefsPath + ".player");
    for (int i = 0; i < kWorkers; ++i) workers.emplace_back([this] { work(); });
    watchdog = std::thread([this] { watch(); });
  }

  ~Impl() {
    // Calls that never ran are dropped outside the lock: their tasks are abandoned, which
    // destroys the coroutines waiting on them.
    std::deque<std::function<void()>> unrun;
    {
      // Raised in the same locked step that empties the queue, so a later enqueue sees it and adds
      // nothing.
      std::lock_guard lock(queueMutex);
      stopping = true;
      unrun.swap(jobs);
    }
    unrun.clear();
    queueWake.notify_all();
    {
      // Cuts the registered exchanges short, so their workers need not sit out the deadline before
      // they can be joined.
      std::lock_guard lock(activeMutex);
      for (Active& a : active) a.client->stop();
    }
    activeWake.notify_all();
    // The threads use this object's members, and destroying a std::thread that is still joinable
    // ends the program, so the joins come before the members go.
    for (auto& t : workers) t.join();
    watchdog.join();
  }

  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(queueMutex);
        queueWake.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs with the lock released; holding it would let one call run at a time and block enqueue
      // on the main thread.
      job();
    }
  }

  // Looks at the running exchanges about every 20 ms, so an overrun is noticed up to about that
  // much late. The wait gives activeMutex back, which lets exchanges register and leave between
  // looks.
  void watch() {
    std::unique_lock lock(activeMutex);
    for (;;) {
      {
        std::lock_guard q(queueMutex);
        if (stopping) return;
      }
      auto now = Clock::now();
      for (Active& a : active)
        if (!a.timedOut && now >= a.deadline) {
          // Tells exchange, which reads it under the same mutex, that the deadline ended the call,
          // and keeps this loop from stopping the client again.
          a.timedOut = true;
          a.client->stop();
        }
      activeWake.wait_for(lock, std::chrono::milliseconds(20));
    }
  }

  void enqueue(std::function<void()> job) {
    {
      std::lock_guard lock(queueMutex);
      if (stopping) return;
      jobs.push_back(std::move(job));
    }
    queueWake.notify_one();
  }

  /// Runs `work` on a worker; its value or failure completes the task on the main thread.
  /// A reply that does not decode is a failure of service `s`.
  template <class T>
  Task<T> submit(Service s, std::function<T()> work) {
    TaskSource<T> source;
    Task<T> task = source.task();
    // Raised here on the main thread and lowered in the posted step, also there, so the counter
    // needs no lock. The steps hold it through their own shared_ptr and not through the Impl.
    ++*inFlight;
    enqueue([this, s, source, work = std::move(work), count = inFlight]() mutable {
      std::shared_ptr<T> value;
      // Held by pointer because there is no value when the work throws; T then needs no default
      // constructor.
      std::exception_ptr error = capture(s, [&] { value = std::make_shared<T>(work()); });
      world.post([source, value, error, count]() mutable {
        --*count;
        if (error) return source.setError(error);
        source.setResult(std::move(*value));
      });
    });
    return task;
  }

  /// As submit; `onMain(ok)` runs on the main thread just before the task completes.
  Task<void> submitVoid(Service s, std::function<void()> work,
                        std::function<void(bool)> onMain = nullptr) {
    TaskSource<void> source;
    Task<void> task = source.task();
    ++*inFlight;
    enqueue([this, s, source, work = std::move(work), onMain = std::move(onMain),
             count = inFlight]() mutable {
      std::exception_ptr error = capture(s, work);
      world.post([source, error, onMain, count]() mutable {
        --*count;
        // Called on failure too, so that state set before the call can be undone. Whoever waits on
        // the task finds that state already updated.
        if (onMain) onMain(!error);
        if (error) return source.setError(error);
        source.setResult();
      });
    });
    return task;
  }

  // Turns a throw into a pointer that can travel to the main thread, or null on success. A
  // ServiceError keeps its reason; another std::exception, such as a JSON type error while
  // decoding, becomes "bad_reply".
  static std::exception_ptr capture(Service s, const std::function<void()>& work) {
    try {
      work();
    } catch (const ServiceError&) {
      return std::current_exception();
    } catch (const std::exception&) {
      try {
        // Thrown and caught on the spot: raise picks the exception type and current_exception
        // holds on to it.
        raise(s, "bad_reply", "the online services answered something unexpected");
      } catch (...) {
        return std::current_exception();
      }
    }
    return nullptr;
  }

  template <class T>
  static Task<T> failed(std::exception_ptr e) {
    // The task has failed before it is returned, so a refusal reaches the caller the same way as a
    // failed call.
    TaskSource<T> source;
    source.setError(std::move(e));
    return source.task();
  }

  /// One HTTP exchange, given up at the deadline.
  Exchange exchange(const std::string& url, const std::string& method, const std::string& path,
                    const std::string& body, const std::string& bearer, double timeout) {
    ServiceAddress at = splitAddress(url);
    httplib::Client client(at.origin);
    Exchange out;
    if (!client.is_valid()) {
      out.error = httplib::Error::Connection;
      return out;
    }
    auto whole = std::chrono::duration<double>(timeout);
    // httplib takes seconds and microseconds apart: 2.5 s becomes 2 and 500000. Reads and writes
    // get one second more, 3 and 500000, so the watchdog acts first.
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(whole);
    auto usecs = std::chrono::duration_cast<std::chrono::microseconds>(whole - secs);
    client.set_connection_timeout(secs.count(), usecs.count());
    // Reading and writing are cut at the deadline by the watchdog; these only back it up.
    client.set_read_timeout(secs.count() + 1, usecs.count());
    client.set_write_timeout(secs.count() + 1, usecs.count());
    client.set_keep_alive(false);
    client.enable_server_certificate_verification(true);
    if (!settings.caFile.empty()) client.set_ca_cert_path(settings.caFile.c_str());
    httplib::Headers headers;
    if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);

    std::list<Active>::iterator mine;
    {
      // The deadline counts from here and covers connecting as well as the transfer. A list keeps
      // `mine` valid while other workers add and remove their entries.
      std::lock_guard lock(activeMutex);
      mine = active.insert(
          active.end(),
          Active{&client, Clock::now() + std::chrono::duration_cast<Clock::duration>(whole)});
    }
    std::string full = at.prefix + path;
    httplib::Result r{nullptr, httplib::Error::Unknown};
    if (method == "GET") {
      // Keeps at most 1 MiB of the body. With 1,048,000 bytes held, a chunk of 4096 adds 576 and
      // later ones nothing, but the transfer still runs to its end. The inner min keeps the
      // unsigned subtraction from wrapping.
      constexpr std::size_t kMaxBody = 1 << 20;
      r = client.Get(
          full.c_str(), headers,
          [&](const httplib::Response& head) {
            out.headerStatus = head.status;
            return true;
          },
          [&](const char* data, std::size_t n) {
            out.body.append(data, std::min(n, kMaxBody - std::min(kMaxBody, out.body.size())));
            return true;
          });
    } else if (method == "DELETE") {
      r = client.Delete(full.c_str(), headers, body, "application/json");
    } else {
      r = client.Post(full.c_str(), headers, body, "application/json");
    }
    {
      // Leaving the list under the lock ensures that the watchdog cannot call stop on a client
      // that is already destroyed. httplib's own connection timeout counts as well, since it may
      // strike before the watchdog looks.
      std::lock_guard lock(activeMutex);
      out.timedOut = mine->timedOut || r.error() == httplib::Error::ConnectionTimeout;
      active.erase(mine);
    }
    if (r) {
      out.status = r->status;
      // For GET the callback has already collected the body, and copying r->body would overwrite
      // it.
      if (method != "GET") out.body = r->body;
    } else {
      out.error = r.error();
    }
    return out;
  }

  /// A call of the services' API from a worker; returns the reply's body (null for 204).
  Json call(Service s, const std::string& method, const std::string& path, const Json& body,
            bool signedInCall) {
    // A null body goes out as empty text and not as the word null.
    std::string text = body.is_null() ? "" : body.dump();
    // At most two rounds: the second comes only after a forced renewal, and fetches the new token
    // through currentToken.
    for (int attempt = 0;; ++attempt) {
      std::string bearer;
      if (signedInCall) bearer = currentToken(s);
      Exchange ex =
          exchange(settings.servicesUrl, method, path, text, bearer, settings.requestTimeout);
      if (ex.status == 0) {
        if (ex.timedOut) raise(s, "timeout", "the online services did not answer in time");
        raise(s, "unreachable",
              "cannot reach the online services (" + httplib::to_string(ex.error) + ")");
      }
      // Parsing does not throw here. Unreadable text matters only below status 400; an error
      // status is reported even when its body makes no sense.
      Json reply = ex.body.empty() ? Json() : Json::parse(ex.body, nullptr, false);
      if (ex.status < 400) {
        if (reply.is_discarded()) raise(s, "bad_reply", "the online services answered nonsense");
        return reply;
      }
      std::string kind, message;
      if (reply.is_object() && reply.contains("error") && reply["error"].is_object()) {
        kind = reply["error"].value("kind", "");
        message = reply["error"].value("message", "");
      }
      // A 503 with an empty body, for example, is reported with the reason "http_503".
      if (kind.empty()) kind = "http_" + std::to_string(ex.status);
      if (message.empty()) message = "the online services answered " + std::to_string(ex.status);
      // A token that ran out mid-session is renewed once, the player unchanged.
      if (kind == "token_expired" && signedInCall && attempt == 0) {
        renew(s, /*force=*/true);
        continue;
      }
      raise(s, kind, message);
    }
  }

  /// The access token, renewed first when it is about to run out.
  std::string currentToken(Service s) {
    {
      std::lock_guard lock(authMutex);
      if (token.empty()) raise(Service::Auth, "not_signed_in", "no player is signed in");
      if (Clock::now() < tokenRenewAt) return token;
    }
    // Called with the lock released, because renew takes authMutex itself and waits on the
    // network.
    renew(s, /*force=*/false);
    std::lock_guard lock(authMutex);
    return token;
  }

  // Exchanges the credential for a new token. The time is checked again under the lock because
  // another worker may have renewed since currentToken looked; `force` skips that check, since the
  // server has already refused the token.
  void renew(Service s, bool force) {
    std::string cred;
    {
      std::lock_guard lock(authMutex);
      if (!force && Clock::now() < tokenRenewAt) return;
      cred = credential;
    }
    Json reply;
    try {
      // Passing false keeps call from asking for a token or renewing one, which would lead back
      // here.
      reply = call(Service::Auth, "POST", "/v1/auth/anonymous", Json{{"credential", cred}}, false);
    } catch (const ServiceError& e) {
      // A failed renewal is reported as a failure of the service being called, with the reason
      // kept, so a lobby caller gets a lobby error.
      raise(s, e.reason(), e.what());
    }
    SignedIn in = parseSignIn(reply);
    std::lock_guard lock(authMutex);
    token = in.accessToken;
    tokenRenewAt = renewTime(in.expiresIn);
  }

  // Nine tenths of the lifetime: 3600 s renews after 3240 s, 5 s after 4.5 s. The 64-bit factor
  // keeps long lifetimes from overflowing an int.
  static Clock::time_point renewTime(int expiresIn) {
    // Renew with a tenth of the time left, so a token never runs out during a call; counted in
    // milliseconds, so that a token of a few seconds keeps its margin too.
    return Clock::now() + std::chrono::milliseconds(std::int64_t{expiresIn} * 900);
  }

  // Runs on a worker. Without a stored credential it sends an empty object, which asks for a new
  // player.
  SignedIn signIn() {
    std::string cred = readCredential();
    Json reply;
    try {
      reply = call(Service::Auth, "POST", "/v1/auth/anonymous",
                   cred.empty() ? Json::object() : Json{{"credential", cred}}, false);
    } catch (const AuthError& e) {
      // A credential this server does not know (its secret changed): start a new player.
      if (e.reason() != "invalid_credential") throw;
      // `cred` still holds the refused value, so the new credential differs from it below and
      // replaces the stored one.
      reply = call(Service::Auth, "POST", "/v1/auth/anonymous", Json::object(), false);
    }
    SignedIn in = parseSignIn(reply);
    // Comes before the token is stored: when the file cannot be written the sign-in fails and the
    // state in memory stays as it was.
    if (in.credential != cred) writeCredential(in.credential);
    std::lock_guard lock(authMutex);
    token = in.accessToken;
    credential = in.credential;
    tokenRenewAt = renewTime(in.expiresIn);
    return in;
  }

  std::string readCredential() {
    {
      // The credential in memory wins; the file is read only when memory has none and there is a
      // file to read, and then outside the lock.
      std::lock_guard lock(authMutex);
      if (!credential.empty() || !credentialFile.keeps()) return credential;
    }
    return credentialFile.read();
  }

  void writeCredential(const std::string& cred) {
    if (!credentialFile.write(cred))
      raise(Service::Auth, "storage", "cannot keep the sign-in on this device");
  }

  // For calls made when ready() is false. Missing initialisation is reported for the service asked
  // for, a missing sign-in as an Auth failure whichever service that was. No worker is involved.
  template <class T>
  Task<T> notReady(Service s) {
    try {
      if (!initialized) raise(s, "not_initialized", "the online services are not initialised");
      raise(Service::Auth, "not_signed_in", "no player is signed in");
    } catch (...) {
      return failed<T>(std::current_exception());
    }
  }
  bool ready() const { return initialized && signedIn; }

  // Failures of the address, the connection or the server come back in the result and not as
  // exceptions, so the task completes normally for them.
  HttpGetResult get(const std::string& url) {
    HttpGetResult out;
    if (!isWebAddress(url)) {
      out.error = "not an http(s) address";
      return out;
    }
    ServiceAddress at = splitAddress(url);
    // exchange puts the prefix of its address before the path. The prefix moves into the path here
    // and only the origin is passed on, or it would appear twice.
    std::string path = at.prefix.empty() ? "/" : at.prefix;
    Exchange ex = exchange(at.origin, "GET", path, "", "", settings.probeTimeout);
    // A 404 whose body broke off still counts as a 404. An error status outranks a timeout below,
    // and a timeout outranks a broken body.
    out.status = ex.status ? ex.status : ex.headerStatus;
    if (out.status >= 400) {
      out.outcome = HttpGetResult::Outcome::ProtocolError;
      out.error = "HTTP " + std::to_string(out.status);
    } else if (ex.timedOut) {
      out.error = "timed out";
    } else if (ex.status == 0 && ex.headerStatus != 0) {
      // The reply came but its body could not be read or decoded.
      out.outcome = HttpGetResult::Outcome::DataProcessingError;
      out.error = httplib::to_string(ex.error);
    } else if (ex.status == 0) {
      out.error = httplib::to_string(ex.error);
    } else {
      out.outcome = HttpGetResult::Outcome::Success;
    }
    return out;
  }
};

OnlineServices::OnlineServices(World& world) : impl_(std::make_unique<Impl>(world)) {}
OnlineServices::~OnlineServices() = default;

// Workers read the settings without a lock, so this belongs before the first call is sent.
void OnlineServices::useSettings(ServicesSettings settings) {
  impl_->settings = std::move(settings);
  impl_->settingsGiven = true;
}

// May be repeated: once it has succeeded it only returns a finished task. When the settings cannot
// be loaded, initialized stays false and a later call tries again.
Task<void> OnlineServices::initialize() {
  if (!impl_->initialized) {
    if (!impl_->settingsGiven) {
      auto s = loadServicesSettings(impl_->world.options().contentRoot);
      if (!s) return Impl::failed<void>(std::make_exception_ptr(AuthError("settings", s.error())));
      impl_->settings = s.value();
    }
    impl_->initialized = true;
  }
  TaskSource<void> done;
  done.setResult();
  return done.task();
}

int OnlineServices::callsInFlight() const {
  return *impl_->inFlight;
}

bool OnlineServices::isInitialized() const {
  return impl_->initialized;
}
const ServicesSettings& OnlineServices::settings() const {
  return impl_->settings;
}
bool OnlineServices::isSignedIn() const {
  return impl_->signedIn;
}
const std::string& OnlineServices::playerId() const {
  return impl_->playerId;
}

Task<void> OnlineServices::signInAnonymously() {
  auto refuse = [](const char* reason, const char* message) {
    return Impl::failed<void>(std::make_exception_ptr(AuthError(reason, message)));
  };
  if (!impl_->initialized)
    return refuse("not_initialized", "the online services are not initialised");
  if (impl_->signedIn) return refuse("already_signed_in", "a player is already signed in");
  if (impl_->signingIn) return refuse("already_signing_in", "a sign-in is already under way");
  impl_->signingIn = true;
  Impl* impl = impl_.get();
  // Filled by the worker and read on the main thread after the work is done, so playerId and
  // signedIn are written by the main thread alone.
  auto result = std::make_shared<SignedIn>();
  return impl->submitVoid(
      Service::Auth, [impl, result] { *result = impl->signIn(); },
      [impl, result](bool ok) {
        // Cleared on failure as well, so the player can try again.
        impl->signingIn = false;
        if (!ok) return;
        impl->playerId = result->playerId;
        impl->signedIn = true;
      });
}

Task<Room> OnlineServices::createRoom(std::string name, int maxPlayers, CreateRoomOptions options) {
  if (!impl_->ready()) return impl_->notReady<Room>(Service::Lobby);
  Impl* impl = impl_.get();
  // Encoded before the job is queued, so the worker has its own copy of the request. The reply is
  // parsed on the worker, where a parser's exception still becomes a failure of this service.
  Json body = encodeCreateRoom(name, maxPlayers, options);
  return impl->submit<Room>(Service::Lobby, [impl, body] {
    return parseRoom(impl->call(Service::Lobby, "POST", "/v1/lobby/rooms", body, true));
  });
}

Task<QueryResponse> OnlineServices::queryRooms(QueryOptions options) {
  if (!impl_->ready()) return impl_->notReady<QueryResponse>(Service::Lobby);
  Impl* impl = impl_.get();
  Json body = encodeQuery(options);
  return impl->submit<QueryResponse>(Service::Lobby, [impl, body] {
    return parseQueryResponse(
        impl->call(Service::Lobby, "POST", "/v1/lobby/rooms/query", body, true));
  });
}

Task<std::vector<std::string>> OnlineServices::joinedRooms() {
  if (!impl_->ready()) return impl_->notReady<std::vector<std::string>>(Service::Lobby);
  Impl* impl = impl_.get();
  return impl->submit<std::vector<std::string>>(Service::Lobby, [impl] {
    return parseRoomIds(impl->call(Service::Lobby, "GET", "/v1/lobby/joined", nullptr, true));
  });
}

Task<Room> OnlineServices::joinRoomById(std::string roomId) {
  if (!impl_->ready()) return impl_->notReady<Room>(Service::Lobby);
  Impl* impl = impl_.get();
  return impl->submit<Room>(
      Service::Lobby, [impl, path = "/v1/lobby/rooms/" + pathSegment(roomId) + "/join"] {
        return parseRoom(impl->call(Service::Lobby, "POST", path, nullptr, true));
      });
}

Task<void> OnlineServices::removePlayer(std::string roomId, std::string playerId) {
  if (!impl_->ready()) return impl_->notReady<void>(Service::Lobby);
  Impl* impl = impl_.get();
  std::string path = "/v1/lobby/rooms/" + pathSegment(roomId) + "/players/" + pathSegment(playerId);
  // The reply is ignored: a status below 400 with a readable or empty body is success.
  return impl->submitVoid(
      Service::Lobby, [impl, path] { impl->call(Service::Lobby, "DELETE", path, nullptr, true); });
}

Task<void> OnlineServices::deleteRoom(std::string roomId) {
  if (!impl_->ready()) return impl_->notReady<void>(Service::Lobby);
  Impl* impl = impl_.get();
  return impl->submitVoid(Service::Lobby, [impl, path = "/v1/lobby/rooms/" + pathSegment(roomId)] {
    impl->call(Service::Lobby, "DELETE", path, nullptr, true);
  });
}

Task<void> OnlineServices::sendHeartbeat(std::string roomId) {
  if (!impl_->ready()) return impl_->notReady<void>(Service::Lobby);
  Impl* impl = impl_.get();
  return impl->submitVoid(Service::Lobby,
                          [impl, path = "/v1/lobby/rooms/" + pathSegment(roomId) + "/heartbeat"] {
                            impl->call(Service::Lobby, "POST", path, nullptr, true);
                          });
}

Task<Allocation> OnlineServices::createAllocation(int maxConnections,
                                                  std::optional<std::string> region) {
  if (!impl_->ready()) return impl_->notReady<Allocation>(Service::Relay);
  Impl* impl = impl_.get();
  // An absent region is sent as an explicit null: 4 connections give {"maxConnections": 4,
  // "region": null}.
  Json body = {{"maxConnections", maxConnections}, {"region", nullptr}};
  if (region) body["region"] = *region;
  return impl->submit<Allocation>(Service::Relay, [impl, body] {
    return parseAllocation(impl->call(Service::Relay, "POST", "/v1/relay/allocations", body, true));
  });
}

Task<std::string> OnlineServices::getJoinCode(std::string allocationId) {
  if (!impl_->ready()) return impl_->notReady<std::string>(Service::Relay);
  Impl* impl = impl_.get();
  std::string path = "/v1/relay/allocations/" + pathSegment(allocationId) + "/join-code";
  return impl->submit<std::string>(Service::Relay, [impl, path] {
    return parseJoinCode(impl->call(Service::Relay, "GET", path, nullptr, true));
  });
}

Task<JoinAllocation> OnlineServices::joinAllocation(std::string joinCode) {
  if (!impl_->ready()) return impl_->notReady<JoinAllocation>(Service::Relay);
  Impl* impl = impl_.get();
  Json body = {{"joinCode", joinCode}};
  return impl->submit<JoinAllocation>(Service::Relay, [impl, body] {
    return parseJoinAllocation(impl->call(Service::Relay, "POST", "/v1/relay/join", body, true));
  });
}

Task<HttpGetResult> OnlineServices::httpGet(std::string url) {
  // Needs neither initialisation nor a sign-in and sends no token. Service::Auth only labels an
  // unexpected exception.
  Impl* impl = impl_.get();
  return impl->submit<HttpGetResult>(Service::Auth, [impl, url] { return impl->get(url); });
}

std::string OnlineServices::probeAddress() const {
  // Drops any path of the services' address, leaving the bare origin and one slash.
  return splitAddress(impl_->settings.servicesUrl).origin + "/";
}

}  // namespace motorua
