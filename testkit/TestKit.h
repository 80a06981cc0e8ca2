#pragma once
// The test kit: what every subsystem's tests and benchmarks start from.
//
// Platform layer (motorua_testkit; platform tests link only this):
//   ContentDir dir;                       a temporary content root; dir.write("templates/X.json",
//                                         "{...}"); ContentDir::mirror(dir) first to start from
//                                         the game's content and add or replace single files.
//   Device d(DeviceSetup{...});           one World (one phone) with a networking manager:
//                                         contentRoot, scene, frameDelta, types, playerTemplate.
//                                         d.host(), d.join(port), d.byId(id), d.copyOf(obj), ...
//                                         A scene that brings its own manager keeps it.
//   Session s; s.setup = ...;             a host and N clients over loopback in this process:
//   s.startSession(2);                    s.host(), s.client(i), s.pump(n), s.settle() (a tick's
//   s.pumpUntil([&] { return ...; });     changes both ways), pumpUntil (bounded, false on
//                                         timeout). BasicSession<D> makes devices of kind D.
//   EXPECT_TRUE(near(a, b, 0.01f));       near-asserts for vectors and rotations (Near.h).
//   allocationCount()                     heap allocations so far, to show a step allocates none.
//   rms, strongestFrequency, gateRate ... measurements on rendered sound (Signal.h).
//   UiFixture (Ui.h)                      a World with the UI model: makeCanvas, element, image,
//                                         button (journalled), Placement::screen(centre, size).
//   ServicesProcess (ServicesProcess.h)   the real motorua-services started on free loopback
//                                         ports (motorua_services_process): baseUrl(),
//                                         relayPort(), lines(), stop(); ScratchDir, a test folder
//                                         removed with it; makeTestCertificate for HTTPS.
// Set-up failures throw KitError with the reason, so a test fails there and then.
//
// Game layer (motorua_testkit_game, testkit/game/GameKit.h):
//   GameDevice                            a Device on a game scene knowing every game type
//                                         (registerGameTypes), by default the test track with a
//                                         recording chat and a test chase camera standing in.
//   spawnBike(host, player, at)           a bike per player; setInput(m, {accel, steer, lean,
//                                         wheelie, stoppie}) writes the bike's input as the
//                                         driving controls do; ride, speedUpTo, untilStep, pin.
//   SoloBike, BikeSession, HostAndClient  GoogleTest fixtures: a solo ride; a session of
//                                         GameDevices (host, client, more through `session`)
//                                         with spawnFor(player, at).
//   RiderSession, RiderParts, SpeedPin    the rider's content (the "RiderMoto" template) and
//                                         handles on a rider's parts.
//
// A new subsystem's tests: link motorua_testkit_game, derive a fixture from SoloBike or
// BikeSession (or make GameDevices directly), write content of their own with ContentDir, and
// add types to `setup.types` after registerGameTypes when the tests bring stand-ins.

#include "testkit/AllocationCounter.h"
#include "testkit/Content.h"
#include "testkit/Near.h"
#include "testkit/Session.h"
#include "testkit/Signal.h"
