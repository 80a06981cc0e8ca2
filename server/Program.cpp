/*
 * Builds the services, binds the HTTP and relay addresses, then waits for a signal and shuts down
 * in order. Routes are registered before the listener thread starts, so requests don't meet a
 * half-built table. The main thread only waits, while a listener thread accepts requests and a
 * sweeper thread removes old rooms. The services are locals that the route handlers refer to, so
 * listening must end before they are destroyed.
 */
#include "server/Program.h"

#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "server/Api.h"
#include "server/RelayPlugin.h"
#include "server/Secret.h"
#include "server/SignIn.h"
#include "server/Tokens.h"
#include "server/UdpSocket.h"
#include "server/ads/AdServer.h"
#include "server/lobby/Lobby.h"
#include "server/lobby/RoomStore.h"

namespace motorua::server {

namespace {

void writeLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  // Standard output is buffered in blocks when it is a pipe; the flush lets a reader see the line
  // at once.
  std::fflush(stdout);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "motorua-services: %s\n", message.c_str());
  return 1;
}

}  // namespace

int runProgram(const Options& o) {
  // Signals are taken by sigwait below; threads started from here on inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGUSR1);
  // Must come before any thread is started: a thread with these signals unblocked could take one,
  // and its default action would end the process without the shutdown below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Without this, writing to a connection the peer has closed could kill the process; now the
  // write just returns an error.
  signal(SIGPIPE, SIG_IGN);

  auto secret = loadOrCreateSecret(o.secretFile);
  if (!secret) return fail(secret.error());

  std::unique_ptr<httplib::Server> http;
  bool https = !o.certFile.empty();
  if (https) {
    auto ssl = std::make_unique<httplib::SSLServer>(o.certFile.c_str(), o.keyFile.c_str());
    if (!ssl->is_valid()) return fail("--cert/--key: cannot load the certificate and key");
    http = std::move(ssl);
  } else {
    http = std::make_unique<httplib::Server>();
  }

  Api api(*http, writeLine);
  // The connectivity probe's target.
  api.route(Method::Get, "/", Access::Open, [](const ApiRequest&) {
    return ApiReply{200, {{"service", "motorua-services"}}};
  });
  PlayerTokens tokens(secret.value(), o.accessTokenSeconds);
  SignIn signIn(tokens, o.signInsPerMinute);
  signIn.registerRoutes(api);
  MemoryRoomStore rooms;
  // Options hold seconds and the lobby gets milliseconds, so 30 becomes 30000.
  Lobby lobby(rooms, secret.value(),
              {static_cast<std::int64_t>(o.roomHideAfter * 1000),
               static_cast<std::int64_t>(o.roomDeleteAfter * 1000)},
              unixMillis);
  lobby.registerRoutes(api);
  AdServer ads({o.adsFail, o.adsDelay, o.adsGeography});
  ads.registerRoutes(api);

  // The two bind calls report differently, one with a port and the other with a bool. Both are
  // brought to one form: the bound port, or -1 on failure.
  int httpPort = o.http.port == 0
                     ? http->bind_to_any_port(o.http.host)
                     : (http->bind_to_port(o.http.host, o.http.port) ? o.http.port : -1);
  if (httpPort < 0) return fail("--http " + o.http.text() + ": cannot bind");
  auto udp = bindUdp(o.relay);
  if (!udp) return fail(udp.error());

  RelaySetup relaySetup{api, udp->fd, udp->address, secret.value()};
  std::unique_ptr<RelayPlugin> relay = installRelay(relaySetup);

  std::thread listener([&] {
    http->listen_after_bind();
    kill(getpid(), SIGUSR1);  // wakes the wait below if listening ends by itself
  });
  // A stop before the listener runs would be lost, so the first line waits for it.
  while (!http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Built from the port actually bound, so a request for port 0 prints the real one.
  Endpoint httpBound{o.http.host, static_cast<std::uint16_t>(httpPort)};
  writeLine("motorua-services listening http=" + std::string(https ? "https" : "http") + "://" +
            httpBound.text() + " relay=" + udp->address.text());
  // Rooms past their deletion time go once a second.
  std::mutex sweepMutex;
  std::condition_variable sweepWake;
  bool stopping = false;
  std::thread sweeper([&] {
    std::unique_lock lock(sweepMutex);
    // wait_for returns the predicate's value: false after a second without a stop, which runs a
    // sweep, and true once stopping is set, which ends the thread.
    while (!sweepWake.wait_for(lock, std::chrono::seconds(1), [&] { return stopping; }))
      lobby.sweep();
  });
  int signal = 0;
  sigwait(&stopSignals, &signal);
  // The listener thread sends SIGUSR1 on this normal path too. It stays blocked and pending, and
  // the signal stored above still tells why the program stopped.
  http->stop();
  listener.join();
  {
    // Setting the flag under the mutex keeps the wake-up from falling between the sweeper's check
    // and its wait.
    std::lock_guard lock(sweepMutex);
    stopping = true;
  }
  sweepWake.notify_all();
  sweeper.join();
  // The relay uses this socket, so it stops before the descriptor is closed.
  if (relay) relay->stop();
  ::close(udp->fd);
  if (signal == SIGUSR1) return fail("the HTTP listener stopped unexpectedly");
  writeLine("motorua-services stopped");
  return 0;
}

}  // namespace motorua::server
