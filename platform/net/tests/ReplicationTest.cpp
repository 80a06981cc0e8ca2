// Replicated variables, server calls, transform sync, the tick, and what the server refuses.

#include <cmath>

#include "platform/net/NetworkSystem.h"
#include "platform/net/tests/NetProbes.h"

namespace motorua::test {
namespace {

/// A session of a host and two clients with a bike owned by client 1.
class Riding : public NetSession {
 protected:
  // The id is kept rather than a pointer because the devices hold separate copies of the bike;
  // byId() on a device turns it into that device's own object.
  std::uint32_t bike = 0;
  // The base set-up runs first, then the host spawns the bike for client 1. The final wait
  // matters: it returns once both clients hold a copy, so the tests can use probe() and root() on
  // the host and both clients straight away.
  void SetUp() override {
    NetSession::SetUp();
    startSession(2);
    auto made = host().manager->spawnTemplate(TemplateRef{"bike"}, 1, {}, Quat::identity());
    ASSERT_TRUE(made.ok()) << made.error();
    bike = made.value()->getComponent<NetworkObject>()->networkId();
    ASSERT_TRUE(pumpUntil([&] { return client(1).byId(bike) && client(2).byId(bike); }));
  }
  // The result of byId() is dereferenced unchecked, here and in root(), so the device must already
  // hold the bike. A device added inside a test has to be waited for first.
  Probe& probe(NetDevice& d) { return *d.probeOf(d.byId(bike)); }
  GameObject& root(NetDevice& d) { return d.byId(bike)->gameObject(); }
};

// Client 1 makes three writes with no pump between them, so they leave in the same tick. Its own
// journal gets three entries, while a remote copy gets two: count goes straight from 0 to 2, and
// it comes before flag because count was written first.
TEST_F(Riding, WriterIsNotifiedAtOnceAndOthersGetOneTicksChangesTogetherInOrder) {
  Probe& mine = probe(client(1));
  ASSERT_TRUE(mine.count.trySet(1).ok());
  EXPECT_EQ(mine.journal, (std::vector<std::string>{"count 0->1"})) << "synchronous on the writer";
  ASSERT_TRUE(mine.flag.trySet(true).ok());
  ASSERT_TRUE(mine.count.trySet(2).ok());
  EXPECT_EQ(mine.journal.size(), 3u);

  // Remote copies see the latest value of each, in the order they were first written, applied
  // within one frame.
  for (NetDevice* d : {&host(), &client(2)}) {
    Probe& copy = probe(*d);
    // The wait ends at the first frame with an entry in the journal. Finding both entries at that
    // moment shows they were applied together; a copy that took them in separate frames would have
    // just the first.
    ASSERT_TRUE(pumpUntil([&] { return !copy.journal.empty(); }));
    EXPECT_EQ(copy.journal, (std::vector<std::string>{"count 0->2", "flag 0->1"}));
  }
}

// Client 1 first changes speed to 3 and lets that reach client 2. It then repeats the same values
// for 30 frames and compares both journals and the byte count with what they were before.
TEST_F(Riding, EqualWritesDoNothingAndSendNothing) {
  Probe& mine = probe(client(1));
  ASSERT_TRUE(mine.speed.trySet(3.f).ok());
  ASSERT_TRUE(pumpUntil([&] { return probe(client(2)).speed.value() == 3.f; }));
  settle();
  auto* sys = client(1).world->system<NetworkSystem>();
  // Taken after settle(), so that traffic left over from the first write isn't counted against the
  // repeated ones.
  std::uint64_t before = sys->bytesSent();
  std::size_t notes = mine.journal.size();
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(mine.speed.trySet(3.f).ok());
    // The bike's name is already "Rider", so this is an equal write too; otherwise it would add a
    // note and break the count below.
    ASSERT_TRUE(mine.name.trySet(FixedString32("Rider")).ok());
    pump();
  }
  EXPECT_EQ(mine.journal.size(), notes);
  // The single entry is the change to 3 made at the start.
  EXPECT_EQ(probe(client(2)).journal.size(), 1u);
  // 30 frames carry at most the transport's own keep-alives, never a 1-tick-per-frame update.
  EXPECT_LT(sys->bytesSent() - before, 120u);
  // NaN equals NaN bitwise, so it is sent once and not again.
  ASSERT_TRUE(mine.speed.trySet(std::nanf("")).ok());
  // Under a plain == NaN differs from itself, so this second write would count as a change and the
  // journal would grow by two instead of one.
  ASSERT_TRUE(mine.speed.trySet(std::nanf("")).ok());
  EXPECT_EQ(mine.journal.size(), notes + 1);
}

// The cases depend on their order, because whether a write is sent depends on the step sent before
// it. With steps of 0.05, 0.3 is step 6 and 0.31 is 6.2, which rounds to 6 again and sends
// nothing. 0.326 is 6.52, so step 7 goes out as 0.35, and 0.3249 is 6.498, which goes back to step
// 6.
TEST_F(Riding, AFloatSentInStepsArrivesOnTheNearestStepAndAWriteOnTheSameStepSendsNothing) {
  Probe& mine = probe(client(1));
  auto* sys = client(1).world->system<NetworkSystem>();
  struct Case {
    float written;
    float seen;  // on the other devices, in steps of 0.05
    bool sent;
  };
  const Case cases[] = {
      {0.3f, 0.3f, true},        {0.31f, 0.3f, false},  // the same step
      {0.326f, 0.35f, true},     {0.3249f, 0.3f, true},
      {-12.34f, -12.35f, true},  {1e12f, 1e12f, true},  // beyond the steps' reach: sent whole
      {-12.36f, -12.35f, true},  // back in reach, on the step the others had before
      {-12.374f, -12.35f, false}};
  for (const Case& c : cases) {
    settle();
    // settle() has flushed the previous case, so a higher count after the pumps below can come
    // only from this write.
    std::uint64_t before = sys->sentMessages().vars;
    ASSERT_TRUE(mine.lean.trySet(c.written).ok());
    // Rounding touches what is sent, not the writer's own value: after the second case client 1
    // holds 0.31 while the others still show 0.3.
    EXPECT_EQ(mine.lean.value(), c.written) << "the writer keeps what it wrote";
    pump(6);  // three ticks
    EXPECT_EQ(sys->sentMessages().vars > before, c.sent) << c.written;
    for (NetDevice* d : {&host(), &client(2)})
      EXPECT_FLOAT_EQ(probe(*d).lean.value(), c.seen) << c.written;
  }
  // A late joiner gets the step too, with the spawn.
  NetDevice& late = addClient();
  ASSERT_TRUE(pumpUntil([&] { return late.byId(bike) != nullptr; }));
  // The owner holds -12.374 by now, which is -247.48 steps. The newcomer must see step -247, the
  // same -12.35 as the devices that were there before, or the copies would disagree.
  EXPECT_FLOAT_EQ(late.probeOf(late.byId(bike))->lean.value(), -12.35f);
}

TEST_F(Riding, OwnerOnlyReadsReachOnlyTheOwner) {
  Probe& mine = probe(client(1));
  ASSERT_TRUE(mine.secret.trySet(77).ok());
  ASSERT_TRUE(mine.speed.trySet(1.f).ok());
  // speed is written after secret and serves as a marker. Without it, a secret of 0 on client 2
  // could just mean that nothing had arrived yet.
  ASSERT_TRUE(pumpUntil([&] { return probe(client(2)).speed.value() == 1.f; }));
  EXPECT_EQ(probe(host()).secret.value(), 77) << "the server sees it";
  EXPECT_EQ(probe(client(2)).secret.value(), 0);
  // A newcomer gets its values with the spawn instead of through an update, so the read permission
  // has to hold on that path as well.
  NetDevice& late = addClient();
  ASSERT_TRUE(pumpUntil([&] { return late.byId(bike) != nullptr; }));
  EXPECT_EQ(late.probeOf(late.byId(bike))->secret.value(), 0);
}

// The host and client 2 both try to write client 1's bike for 30 frames. The refusals must leave
// the local value and journal alone, and the log must gain one line for a reason, not one for a
// frame. Being the server doesn't give the host the right to write a variable that belongs to the
// owner.
TEST_F(Riding, NonOwnerWritesAreRefusedLocallyAndLoggedOncePerComponentAndReason) {
  for (NetDevice* d : {&host(), &client(2)}) {
    Probe& copy = probe(*d);
    // A copy running the owner's code tries every frame.
    for (int frame = 0; frame < 30; ++frame) {
      // set() returns nothing to check here, so its refusal shows up in the log, whereas trySet()
      // hands it back to the caller.
      copy.speed.set(99.f);
      EXPECT_FALSE(copy.count.trySet(frame).ok()) << "the checked form returns the refusal";
      EXPECT_FALSE(copy.spawnBike(1, 0, 0).ok());
      // serverScore is the server's to write, so the host is left out; on client 2 the write is
      // refused for a different reason than the two above.
      if (d == &client(2)) {
        EXPECT_FALSE(copy.serverScore.trySet(frame).ok());
      }
      pump();
    }
    // 7.5 is the value the bike was spawned with, so the refused 99 didn't stick even on the
    // device that tried it.
    EXPECT_FLOAT_EQ(copy.speed.value(), 7.5f);
    EXPECT_TRUE(copy.journal.empty());
    const Log& log = d->world->log();
    EXPECT_EQ(log.count("write to variable " + std::to_string(copy.speed.index())), 1u)
        << "the first refused variable names the component's refusal";
    // The refused writes to speed and count share a component and a reason and so make one line;
    // the refused call makes the other.
    EXPECT_EQ(log.count("refused: this device does not own it"), 2u) << "a write and a call";
    EXPECT_EQ(log.count("server call SpawnPlayerServerRpc"), 1u);
    // The serverScore refusal has its own reason and therefore its own line, on client 2 alone.
    EXPECT_EQ(log.count("is not the server"), d == &client(2) ? 1u : 0u);
  }
  settle();
  EXPECT_FLOAT_EQ(probe(client(1)).speed.value(), 7.5f);
}

// The local check in trySet() would stop these messages before they were sent, so a raw client
// builds them by hand. That leaves the host's own ownership check as what has to refuse the
// variable, the pose and the call.
TEST_F(Riding, ServerDropsUpdatesAndCallsFromConnectionsThatDoNotOwnTheObject) {
  raw = std::make_unique<RawClient>(port);
  ASSERT_TRUE(pumpUntil([&] { return raw->welcomed; }));
  // The host must have given this connection a player object before the messages go out, so that
  // it is a full member of the session that merely doesn't own the bike.
  ASSERT_TRUE(pumpUntil([&] { return host().playerOf(raw->id) != nullptr; }));
  wire::Writer w;
  // A variable update for client 1's bike.
  wire::VarsBuilder vars;
  vars.begin();
  vars.entry(bike, 0, probe(host()).speed.index(), wire::Kind::Float).put(99.f);
  vars.finish(w);
  raw->send(w);
  // A transform for it.
  w.clear();
  wire::TransformSample s{bike, {50, 0, 0}, Quat::identity()};
  wire::encodeTransforms(w, std::span(&s, 1));
  // The false sends the pose unreliably, unlike the variable update and the call.
  raw->send(w, false);
  // A server call on client 1's player object.
  w.clear();
  std::uint32_t player1 = host().playerOf(1)->networkId();
  // The header announces three arguments, and each follows as a kind byte and its value: 1, 0, 0,
  // in the types spawnBike() takes. The call is well formed, which leaves ownership as the ground
  // for refusing it.
  wire::encodeCallHeader(w, player1, 0, 0, 3);
  w.u8(std::uint8_t(wire::Kind::U64));
  w.put(std::uint64_t(1));
  w.u8(std::uint8_t(wire::Kind::Int));
  w.put(0);
  w.u8(std::uint8_t(wire::Kind::Int));
  w.put(0);
  raw->send(w);
  Log& log = host().world->log();
  // One refusal is expected for each of the three messages. The settle() after it gives a value
  // that had slipped through time to reach the clients before they are checked.
  ASSERT_TRUE(pumpUntil([&] { return log.count("not the owner") >= 3; }));
  settle();
  EXPECT_TRUE(log.contains("variable update refused: not the owner", LogLevel::Warning));
  EXPECT_TRUE(log.contains("transform update refused: not the owner", LogLevel::Warning));
  EXPECT_TRUE(log.contains("server call refused: not the owner", LogLevel::Warning));
  // Client 1, the real owner, is checked too: the host must not have passed the forged speed or
  // pose on to it.
  for (auto& d : devices) {
    EXPECT_FLOAT_EQ(probe(*d).speed.value(), 7.5f);
    EXPECT_LT(root(*d).transform().position().x, 1.f);
  }
  // The host's copy of player 1 is where the call would have run and been recorded.
  EXPECT_TRUE(host().probeOf(host().playerOf(1))->calls.empty());
}

// The messages name the raw client's own player object, so they pass the ownership check and have
// to be refused for their content.
TEST_F(Riding, MalformedMessagesAreRefusedAndTheLogStaysBounded) {
  raw = std::make_unique<RawClient>(port);
  ASSERT_TRUE(pumpUntil([&] { return raw->welcomed; }));
  ASSERT_TRUE(pumpUntil([&] { return host().playerOf(raw->id) != nullptr; }));
  std::uint32_t own = host().playerOf(raw->id)->networkId();
  // Sends one update with one entry. The kind and the value are chosen by the caller, so they can
  // disagree with the type the variable really has.
  auto sendVar = [&](std::uint32_t var, wire::Kind kind, auto value) {
    wire::VarsBuilder vars;
    vars.begin();
    vars.entry(own, 0, var, kind).put(value);
    wire::Writer w;
    vars.finish(w);
    raw->send(w);
  };
  // The index is read from the bike's Probe but used on the player's; both are the same component
  // type, so speed has the same index in each.
  std::uint32_t speed = probe(host()).speed.index();
  sendVar(speed, wire::Kind::Int, 3);    // wrong type
  sendVar(200, wire::Kind::Float, 1.f);  // unknown variable
  sendVar(speed, wire::Kind::Float, std::numeric_limits<float>::infinity());
  wire::Writer truncated;
  truncated.u8(std::uint8_t(wire::MsgType::Vars));
  truncated.varint(1);
  // The message ends after the object id, before a variable index or a value.
  truncated.varint(own);
  raw->send(truncated);
  Log& log = host().world->log();
  ASSERT_TRUE(pumpUntil([&] { return log.count("dropped a message") >= 4; }));
  EXPECT_TRUE(log.contains("wrong value type"));
  EXPECT_TRUE(log.contains("unknown variable"));
  EXPECT_TRUE(log.contains("non-finite number"));
  EXPECT_TRUE(log.contains("truncated"));
  // The player's speed starts at 0, unlike the bike's 7.5, and none of the four messages may have
  // changed it.
  EXPECT_FLOAT_EQ(host().probeOf(host().playerOf(raw->id))->speed.value(), 0.f);
  // A flood is logged only up to a limit.
  for (int i = 0; i < 200; ++i) raw->send(truncated);
  settle();
  settle();
  // The four lines from above count towards the same limit. Once it is reached, one last line says
  // that further ones are not logged.
  EXPECT_LE(log.count("dropped a message"), std::size_t(NetworkSystem::kMaxWarningsPerPeer));
  EXPECT_EQ(log.count("are not logged"), 1u);
  // Its own object it may write.
  sendVar(speed, wire::Kind::Float, 4.f);
  ASSERT_TRUE(pumpUntil(
      [&] { return client(1).probeOf(client(1).playerOf(raw->id))->speed.value() == 4.f; }));
}

// The two cases break one thing each: the first has the right wire version but another game
// version, the second the right game version but a wire version one too high.
TEST_F(Riding, HandshakeChecksTheGameVersion) {
  struct Case {
    std::uint32_t connectData;
    std::string version;
  };
  for (const Case& c :
       {Case{wire::kWireVersion, "0.0.0-other"}, Case{wire::kWireVersion + 1, MOTORUA_VERSION}}) {
    RawClient rc(port, c.connectData);
    bool wasConnected = false;
    // rc starts out unconnected, so the loop waits for a connection that was made and then lost;
    // testing !rc.connected alone would end it before it began. The 2000 frames are a bound that
    // keeps a failure from hanging the test.
    for (int i = 0; i < 2000 && !(wasConnected && !rc.connected); ++i) {
      pump();
      rc.poll(c.version);
      wasConnected |= rc.connected;
    }
    EXPECT_TRUE(rc.refused) << c.version;
    EXPECT_FALSE(rc.welcomed);
    EXPECT_FALSE(rc.connected);
  }
  // The count includes the host itself: host plus two clients, and neither refused connection.
  EXPECT_EQ(host().manager->connectedClientCount(), 3u);
}

TEST_F(Riding, OwnerOnlyServerCallsRunOnTheServerWithTheSender) {
  Probe& mine = *client(1).probeOf(client(1).playerOf(1));
  // Client 1 owns this player object, so the call is accepted locally and travels to the host's
  // copy of the same object, where its arguments 1, 2, 0 come out as player, moto and spawner.
  ASSERT_TRUE(mine.spawnBike(std::uint64_t(1), 2, 0).ok());
  Probe& onServer = *host().probeOf(host().playerOf(1));
  ASSERT_TRUE(pumpUntil([&] { return !onServer.calls.empty(); }));
  ASSERT_EQ(onServer.calls.size(), 1u);
  // The sender is not one of the three arguments; it arrives beside them, so the server can
  // compare it with the player id the caller claims.
  EXPECT_EQ(onServer.calls[0].sender, 1u);
  EXPECT_EQ(onServer.calls[0].player, 1u);
  EXPECT_EQ(onServer.calls[0].moto, 2);
  EXPECT_EQ(onServer.calls[0].spawner, 0);
  EXPECT_TRUE(mine.calls.empty()) << "it runs on the server only";

  // A copy that isn't the owner can't call.
  Probe& other = *client(2).probeOf(client(2).playerOf(1));
  EXPECT_FALSE(other.spawnBike(std::uint64_t(2), 0, 0).ok());
  // The host's own call runs at once, with its own id.
  Probe& hostOwn = *host().probeOf(host().playerOf(0));
  // There is no pump before the next check, so the call must have run inside this line.
  ASSERT_TRUE(hostOwn.spawnBike(std::uint64_t(0), 1, 1).ok());
  ASSERT_EQ(hostOwn.calls.size(), 1u);
  EXPECT_EQ(hostOwn.calls[0].sender, 0u);
  settle();
  // Still one entry after settling: client 2's refused call never reached the server.
  EXPECT_EQ(onServer.calls.size(), 1u);
}

TEST_F(Riding, TransformSyncConvergesAndJumpsOnTeleport) {
  GameObject& mine = root(client(1));
  auto near = [&](NetDevice& d, Vec3 p, float tol) {
    return distance(root(d).transform().position(), p) < tol;
  };
  // Ride along x at 20 m/s for a second.
  for (int f = 0; f < 60; ++f) {
    mine.transform().setPositionAndRotation({20.f * (f + 1) / 60.f, 0, 0},
                                            Quat::euler(0, 3.f * f, 0));
    pump();
  }
  Vec3 end = mine.transform().position();
  Quat endRot = mine.transform().rotation();
  for (NetDevice* d : {&host(), &client(2)}) {
    // The limit of 20 frames is ten ticks; the copies have to stop on the final pose, not just
    // near it.
    ASSERT_TRUE(pumpUntil([&] { return near(*d, end, 1e-3f); }, 20)) << "within a few ticks";
    EXPECT_LT(angle(root(*d).transform().rotation(), endRot), 0.5f);
  }
  // While moving, a remote copy trails smoothly: never a jump bigger than a step.
  Vec3 last = root(client(2)).transform().position();
  float biggest = 0;
  for (int f = 0; f < 30; ++f) {
    mine.transform().setPosition(end + Vec3{20.f * (f + 1) / 60.f, 0, 0});
    pump();
    Vec3 now = root(client(2)).transform().position();
    biggest = std::max(biggest, distance(now, last));
    last = now;
  }
  // At 20 m/s two ticks lie about 0.67 m apart, so a copy that just snapped to each pose would
  // stay below 1 m but one that skipped poses would not. The owner covers 10 m in these 30 frames,
  // and the next check lets the copy trail by less than 5 m.
  EXPECT_LT(biggest, 1.0f);
  EXPECT_GT(last.x, end.x + 5.f);
  // A respawn far away is shown at once, not blended across the map.
  Vec3 far{500, 10, -300};
  mine.transform().setPosition(far);
  bool jumped = false;
  // The new place is over 550 m away. In each frame the copy must stand either there or within 1 m
  // of its last pose; a blend would show up as a pose in between.
  for (int f = 0; f < 20 && !jumped; ++f) {
    pump();
    Vec3 p = root(client(2)).transform().position();
    if (distance(p, far) < 1e-3f)
      jumped = true;
    else
      EXPECT_LT(distance(p, last), 1.0f) << "no half-way pose";
  }
  EXPECT_TRUE(jumped);
  // Ownership decides this, not the server role: the host spawned the bike and still holds a
  // remote copy of it.
  EXPECT_TRUE(host().byId(bike)->isRemoteCopy());
  EXPECT_FALSE(client(1).byId(bike)->isRemoteCopy());
}

// Client 1 shakes the bike by 0.1 mm and 0.0001 degrees in alternate frames. Both vanish when the
// pose is rounded for the wire, so the counter of sent poses should move just for the repeat once
// a second.
TEST_F(Riding, APoseThatGoesOutAsTheSameBytesIsSentOnlyOnceASecond) {
  GameObject& mine = root(client(1));
  auto* sys = client(1).world->system<NetworkSystem>();
  const Vec3 rest{1, 0.5f, -2};
  mine.transform().setPositionAndRotation(rest, Quat::euler(0, 30, 0));
  ASSERT_TRUE(pumpUntil(
      [&] { return distance(root(client(2)).transform().position(), rest) < 1e-3f; }, 20));
  settle();
  // A resting body's jitter, under the millimetre and the tenth of a degree the wire carries,
  // for three seconds.
  std::uint64_t last = sys->sentMessages().poses;
  int sends = 0;
  for (int f = 0; f < 180; ++f) {
    float j = (f % 2) * 1e-4f;
    mine.transform().setPositionAndRotation(rest + Vec3{j, -j, j}, Quat::euler(j, 30 + j, 0));
    pump();
    // Counts the frames in which the counter moved, which tells separate sends apart.
    if (sys->sentMessages().poses != last) ++sends;
    last = sys->sentMessages().poses;
  }
  // Three seconds hold two or three repeats, depending on where the first one falls in the window.
  // Sending at every tick would give about 90.
  EXPECT_GE(sends, 2) << "sent again once a second, in case the last one was lost";
  EXPECT_LE(sends, 3) << "not at every tick";
  // A move of a centimetre is seen within a few ticks.
  const Vec3 moved = rest + Vec3{0.01f, 0, 0};
  mine.transform().setPosition(moved);
  // Eight frames are four ticks, far less than the one-second repeat, so a real move must go out
  // without waiting for it.
  EXPECT_TRUE(pumpUntil(
      [&] { return distance(root(client(2)).transform().position(), moved) < 1e-3f; }, 8));
}

// A single message can carry values and a pose. The raw client first sends one for a bike it owns,
// which must be accepted whole, and then one for client 1's bike, which must be refused whole.
TEST_F(Riding, AnUpdateCarriesPoseAndValuesOnlyFromTheOwnerAndStalePosesAreDropped) {
  raw = std::make_unique<RawClient>(port);
  ASSERT_TRUE(pumpUntil([&] { return raw->welcomed; }));
  ASSERT_TRUE(pumpUntil([&] { return host().playerOf(raw->id) != nullptr; }));
  auto made = host().manager->spawnTemplate(TemplateRef{"bike"}, raw->id, {}, Quat::identity());
  ASSERT_TRUE(made.ok()) << made.error();
  std::uint32_t own = made.value()->getComponent<NetworkObject>()->networkId();
  ASSERT_TRUE(pumpUntil([&] { return client(2).byId(own) != nullptr; }));
  std::uint32_t speed = probe(host()).speed.index();
  // finish() takes the pose along with the entries, so both parts travel in the same reliable
  // message. seq orders the poses, whichever way they were sent.
  auto update = [&](std::uint32_t id, Vec3 pos, std::uint16_t seq, float value) {
    wire::VarsBuilder vars;
    vars.begin();
    vars.entry(id, 0, speed, wire::Kind::Float).put(value);
    wire::TransformSample s{id, pos, Quat::identity(), seq};
    wire::Writer w;
    vars.finish(w, std::span(&s, 1));
    raw->send(w);
  };
  // The reliable pose (seq 10), then an older unreliable one that arrives after it.
  const Vec3 newest{3, 0, 0};
  update(own, newest, 10, 2.f);
  wire::Writer w;
  wire::TransformSample stale{own, {-4, 0, 0}, Quat::identity(), 9};
  wire::encodeTransforms(w, std::span(&stale, 1));
  raw->send(w, false);
  for (NetDevice* d : {&host(), &client(1), &client(2)}) {
    Probe& copy = *d->probeOf(d->byId(own));
    // The speed came in the same message as the pose numbered 10. After the wait, settle() leaves
    // time for the pose numbered 9 to do harm; if it were applied, x would be -4 instead of 3.
    ASSERT_TRUE(pumpUntil([&] { return copy.speed.value() == 2.f; }));
  }
  settle();
  for (NetDevice* d : {&host(), &client(1), &client(2)})
    EXPECT_LT(distance(d->byId(own)->gameObject().transform().position(), newest), 1e-3f);

  // The same message for client 1's bike is refused in both its parts.
  update(bike, {50, 0, 0}, 1000, 99.f);
  Log& log = host().world->log();
  // One message must give two refusals, one for its value and one for its pose.
  ASSERT_TRUE(pumpUntil([&] { return log.count("not the owner") >= 2; }));
  settle();
  EXPECT_TRUE(log.contains("variable update refused: not the owner", LogLevel::Warning));
  EXPECT_TRUE(log.contains("transform update refused: not the owner", LogLevel::Warning));
  for (auto& d : devices) {
    EXPECT_FLOAT_EQ(probe(*d).speed.value(), 7.5f);
    EXPECT_LT(root(*d).transform().position().x, 1.f);
  }
}

// The kept text is the longest run of whole characters that fits in 29 bytes. Nine of the 3-byte
// letters make 27 and a tenth would make 30; 26 letters and a 4-byte emoji would make 30 too.
TEST_F(Riding, TextsAreCutOnCharacterBoundariesEverywhere) {
  struct Case {
    std::string typed;
    std::string kept;
  };
  const std::string a28(28, 'a');
  const Case cases[] = {
      {"Ana", "Ana"},
      {std::string(29, 'x'), std::string(29, 'x')},
      {std::string(30, 'x'), std::string(29, 'x')},
      {a28 + "é", a28},  // é is 2 bytes: 30 > 29, cut before it
      {std::string(27, 'b') + "é", std::string(27, 'b') + "é"},    // exactly 29
      {"日本語のなまえです日本語のなまえ", "日本語のなまえです"},  // 3-byte letters: 27 bytes
      {std::string(26, 'c') + "🏍", std::string(26, 'c')},  // a 4-byte emoji doesn't fit at 26
  };
  Probe& mine = probe(client(1));
  for (const Case& c : cases) {
    ASSERT_TRUE(mine.name.trySet(FixedString32(c.typed)).ok());
    // Checked before a pump: the text is already cut in the writer's own value, so the writer and
    // the others can't end up with different texts.
    EXPECT_EQ(mine.name.value().str(), c.kept) << c.typed;
    ASSERT_TRUE(pumpUntil([&] { return probe(client(2)).name.value().str() == c.kept; }))
        << c.typed;
  }
  std::string longLine;
  for (int i = 0; i < 300; ++i) longLine += "ç";  // 600 bytes
  ASSERT_TRUE(mine.message.trySet(FixedString512(longLine)).ok());
  // 254 letters of 2 bytes make 508; one more would make 510, which no longer fits.
  EXPECT_EQ(mine.message.value().size(), 508u) << "254 whole characters";
  ASSERT_TRUE(pumpUntil([&] { return probe(host()).message.value() == mine.message.value(); }));
  FixedString32 kept = mine.name.value();
  // The byte 0xff can't occur in UTF-8. set() reports the refusal in the log and trySet() returns
  // it, and the old name stays in both cases.
  mine.name.set(FixedString32("bad\xff"));
  EXPECT_EQ(mine.name.value(), kept) << "invalid UTF-8 is refused";
  EXPECT_TRUE(client(1).world->log().contains("not valid UTF-8", LogLevel::Error));
  EXPECT_FALSE(mine.name.trySet(FixedString32("bad\xff")).ok());
}

TEST_F(NetSession, TickRunsAtItsRateAndSubscriptionsAreSafeInAnyOrder) {
  NetDevice& h = startHost();
  GameObject& a = h.world->createObject("A");
  auto& ca = a.addComponent<Probe>();
  int ticks = 0, other = 0;
  // The subscription lasts as long as its token, so the token has to be kept in a variable.
  TickSubscription sub = subscribeNetworkTick(ca, [&] { ++ticks; });
  // Held by pointer so that the test can destroy this token at a chosen moment while the first one
  // lives on.
  auto sub2 = std::make_unique<TickSubscription>(subscribeNetworkTick(ca, [&] { ++other; }));
  h.world->runFor(1.0);
  EXPECT_NEAR(ticks, 30, 1);
  sub2.reset();  // unsubscribe by dropping it
  h.world->runFor(0.5);
  // The second handler saw the first second, about 30 ticks, and none of the 15 or so in the half
  // second after its token was dropped.
  EXPECT_NEAR(other, 30, 1);
  // The owner's destruction stops its handlers even while the token lives on.
  h.world->destroy(a);
  // Read after the destruction; a handler that was still attached would add about 15 in the next
  // half second.
  int before = ticks;
  h.world->runFor(0.5);
  EXPECT_EQ(ticks, before);
  // A token that outlives its World is harmless.
  TickSubscription late;
  {
    NetDevice d(dir, false);
    d.manager->setConnectionData("127.0.0.1", 0);
    ASSERT_TRUE(d.manager->startHost().ok());
    late = subscribeNetworkTick(*d.manager, [&] { ++other; });
    EXPECT_TRUE(bool(late));
  }
  // The token notices by itself that its World is gone, and the reset() after it then has nothing
  // left to detach from.
  EXPECT_FALSE(bool(late));
  late.reset();
}

}  // namespace
}  // namespace motorua::test
