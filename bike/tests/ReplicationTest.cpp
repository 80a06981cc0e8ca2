// A host and a client, each with a bike: what every device sees of the other's bike, the
// remote copy that only shows, the name plate, chat, suspension, and the local-player handle.

#include <cmath>
#include <cstdio>

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

class TwoBikes : public HostAndClient {
 protected:
  MotoController* hostBike = nullptr;    // on the host: its own
  MotoController* clientBike = nullptr;  // on the client: its own
  MotoController* hostBikeOnClient = nullptr;
  MotoController* clientBikeOnHost = nullptr;

  void SetUp() override {
    HostAndClient::SetUp();
    host->world->prefs().setString("playername", "Ana");
    client->world->prefs().setString("playername", "Bruno");
    hostBike = &spawnFor(0, {0, 0.3f, -100});
    spawnFor(1, {10, 0.3f, -100});
    ASSERT_TRUE(pumpUntil([&] {
      hostBikeOnClient = client->bikeOwnedBy(0);
      clientBike = client->bikeOwnedBy(1);
      clientBikeOnHost = host->bikeOwnedBy(1);
      return hostBikeOnClient && clientBike && clientBikeOnHost && hostBikeOnClient->started() &&
             clientBike->started();
    }));
    pump(30);
  }
  /// Both owners write their input every frame, as the driving controls do.
  void rideBoth(int frames, float hostAccel, float clientAccel, float lean = 0) {
    for (int i = 0; i < frames; ++i) {
      setInput(*hostBike, {hostAccel, 0, lean});
      setInput(*clientBike, {clientAccel, 0, -lean});
      pump();
    }
  }
};

TEST_F(TwoBikes, EachDeviceSeesTheOthersInputSpeedAndName) {
  rideBoth(120, 2, 1, 0.5f);
  pump(12);
  EXPECT_FLOAT_EQ(hostBikeOnClient->rawCustomAccelerationAxis.value(), 2);
  EXPECT_FLOAT_EQ(hostBikeOnClient->customLeanAxis.value(), 0.5f);
  EXPECT_FLOAT_EQ(clientBikeOnHost->rawCustomAccelerationAxis.value(), 1);
  EXPECT_FLOAT_EQ(clientBikeOnHost->customLeanAxis.value(), -0.5f);
  // The pick-up speed is published by each owner from its own speed.
  EXPECT_GT(hostBike->pickUpSpeed.value(), 0.5f);
  EXPECT_FLOAT_EQ(hostBikeOnClient->pickUpSpeed.value(), hostBike->pickUpSpeed.value());
  EXPECT_FLOAT_EQ(clientBikeOnHost->pickUpSpeed.value(), clientBike->pickUpSpeed.value());
  EXPECT_EQ(hostBikeOnClient->playerName.value().str(), "Ana");
  EXPECT_EQ(clientBikeOnHost->playerName.value().str(), "Bruno");
}

TEST_F(TwoBikes, TheRemoteCopyFollowsTheOwnerAndSimulatesNothing) {
  float gearBefore = float(hostBikeOnClient->engineSettings.currentGear);
  Vec3 riderRest = hostBikeOnClient->riderOriginalLocalPos;
  bool copyWheelie = false, copySpin = false, copyShifted = false;
  for (int i = 0; i < 180; ++i) {
    setInput(*hostBike, {2, 0, 0, i > 90});  // throttle, then a wheelie
    pump();
    copyWheelie = copyWheelie || hostBikeOnClient->isOnWheelie;
    copySpin = copySpin || hostBikeOnClient->deltaAngularVelocity != 0;
    copyShifted = copyShifted || hostBikeOnClient->changeGear;
  }
  pump(12);
  EXPECT_GT(hostBike->GetSpeed(), 5);
  EXPECT_TRUE(hostBike->isOnWheelie || hostBike->manterGrau) << "the owner did a wheelie";
  EXPECT_LT(distance(hostBikeOnClient->transform().position(), hostBike->transform().position()),
            1.0f)
      << "transform sync moves the copy";
  EXPECT_FALSE(copyWheelie);
  EXPECT_FALSE(copySpin) << "no wheel spin rate of its own";
  EXPECT_FALSE(copyShifted);
  EXPECT_FLOAT_EQ(float(hostBikeOnClient->engineSettings.currentGear), gearBefore);
  EXPECT_EQ(hostBikeOnClient->wheelieTargetPos, riderRest);
  EXPECT_EQ(hostBikeOnClient->rider.riderTransform->localPosition(), riderRest);
  // Nothing it writes is accepted.
  EXPECT_FALSE(hostBikeOnClient->rawCustomAccelerationAxis.trySet(-2).ok());
  EXPECT_FLOAT_EQ(hostBikeOnClient->rawCustomAccelerationAxis.value(), 2);
}

std::vector<Rigidbody*> bodiesOf(MotoController* m) {
  return m->gameObject().getComponentsInChildren<Rigidbody>(true);
}

TEST_F(TwoBikes, ARemoteCopyHoldsTheOwnersPoseOnKinematicBodies) {
  // The host holds its bike pitched 30 degrees nose up, clear of the ground.
  pin(*hostBike);
  const Quat pitched = Quat::euler({-30, 0, 0});
  const Vec3 held{0, 1.5f, -100};
  hostBike->transform().setPositionAndRotation(held, pitched);
  std::vector<Rigidbody*> owner = bodiesOf(hostBike), copy = bodiesOf(hostBikeOnClient);
  ASSERT_EQ(copy.size(), 5u) << "body, fork, front wheel, swing arm, rear wheel";
  ASSERT_EQ(owner.size(), copy.size());
  float worstTilt = 0, worstPart = 0;
  for (int frame = 0; frame < 150; ++frame) {
    setInput(*clientBike, {2, 0, 0});  // the client rides its own bike meanwhile
    pump();
    if (frame < 30) continue;  // the pose has had time to arrive
    worstTilt = std::max(worstTilt, angle(hostBikeOnClient->transform().rotation(), pitched));
    for (std::size_t i = 0; i < copy.size(); ++i)
      worstPart = std::max(worstPart, distance(copy[i]->position(), owner[i]->position()));
  }
  EXPECT_LT(worstTilt, 2.0f) << "pitched as on its owner";
  EXPECT_LT(distance(hostBikeOnClient->transform().position(), held), 0.01f);
  EXPECT_LT(worstPart, 0.02f)
      << "no wheel or fork falls or drifts away from where its owner has it";
  for (auto* rb : copy) EXPECT_TRUE(rb->isKinematic()) << rb->gameObject().path();
  // The client's own bike simulates as before.
  for (auto* rb : bodiesOf(clientBike)) EXPECT_FALSE(rb->isKinematic()) << rb->gameObject().path();
  EXPECT_GT(clientBike->GetSpeed(), 5);
}

TEST_F(TwoBikes, ACopyMovesWithItsOwnersSpeed) {
  // The body, and the wheels the copy's suspension poses on it every frame.
  std::vector<Rigidbody*> copy = {hostBikeOnClient->rb.get(), hostBikeOnClient->fWheelRb.get(),
                                  hostBikeOnClient->rWheelRb.get()};
  std::vector<float> copySpeed(copy.size());
  float ownerSpeed = 0;
  int samples = 0;
  for (int frame = 0; frame < 240; ++frame) {
    setInput(*hostBike, {2, 0, 0});
    pump();
    if (frame < 180) continue;  // up to speed, and the samples flowing
    ownerSpeed += hostBike->rb->velocity().z;
    for (std::size_t i = 0; i < copy.size(); ++i) copySpeed[i] += copy[i]->velocity().z;
    ++samples;
  }
  ownerSpeed /= float(samples);
  ASSERT_GT(ownerSpeed, 5);
  for (std::size_t i = 0; i < copy.size(); ++i)
    EXPECT_NEAR(copySpeed[i] / float(samples), ownerSpeed, 0.15f * ownerSpeed)
        << copy[i]->gameObject().path()
        << ": moved, not teleported, so what it touches feels its speed";
}

TEST_F(TwoBikes, ABikeKeptAfterItsDespawnSimulatesAgain) {
  NetworkObject& kept = *clientBikeOnHost->networkObject();
  for (auto* rb : bodiesOf(clientBikeOnHost)) ASSERT_TRUE(rb->isKinematic());
  ASSERT_TRUE(kept.despawn(false).ok());
  for (auto* rb : bodiesOf(clientBikeOnHost))
    EXPECT_FALSE(rb->isKinematic()) << rb->gameObject().path() << ": its own setting again";
  // Dropped from a little height it lands on its wheels and stays on the track.
  clientBikeOnHost->transform().setPosition({10, 1, -100});
  pump(120);
  float y = clientBikeOnHost->transform().position().y;
  EXPECT_LT(y, 0.6f);
  EXPECT_GT(y, 0.1f);
  EXPECT_GT(clientBikeOnHost->fWheelRb->position().y, 0.2f) << "not through the ground";
}

TEST_F(TwoBikes, AnOwnersBikeStopsAgainstAStandingCopy) {
  // The client's bike stands 6 m ahead of the host's.
  pin(*clientBike);
  clientBike->transform().setPosition({0, 0.3f, -94});
  pump(30);
  Vec3 standing = clientBikeOnHost->transform().position();
  ASSERT_LT(distance(standing, {0, 0.3f, -94}), 0.05f);
  float closest = 1e9f;
  for (int frame = 0; frame < 240; ++frame) {
    setInput(*hostBike, {2, 0, 0});
    pump();
    closest = std::min(
        closest, clientBikeOnHost->transform().position().z - hostBike->transform().position().z);
  }
  EXPECT_GT(closest, 0.5f) << "the host's bike never rides through the copy";
  EXPECT_LT(distance(clientBikeOnHost->transform().position(), standing), 0.01f)
      << "nor shoves it off where its owner holds it";
}

TEST_F(TwoBikes, OnlyOtherPlayersBikesCarryANamePlate) {
  auto plateOf = [](MotoController* m) { return m->NamePlate.get(); };
  EXPECT_EQ(plateOf(hostBike), nullptr);
  EXPECT_EQ(plateOf(clientBike), nullptr);
  ASSERT_NE(plateOf(hostBikeOnClient), nullptr);
  ASSERT_NE(plateOf(clientBikeOnHost), nullptr);
  EXPECT_EQ(plateOf(hostBikeOnClient)->parent(), &hostBikeOnClient->gameObject());
  auto label = [](MotoController* m) {
    return m->NamePlate->child(0).child(0).getComponent<Text>()->text;
  };
  EXPECT_EQ(label(hostBikeOnClient), "Ana");
  EXPECT_EQ(label(clientBikeOnHost), "Bruno");
  // A later name change shows within a physics step of its arrival.
  hostBike->playerName.set(FixedString32("Ana Maria"));
  ASSERT_TRUE(pumpUntil([&] { return label(hostBikeOnClient) == "Ana Maria"; }, 60));
}

TEST_F(TwoBikes, ChatLinesOfTwoBytesOrMoreOnEveryDevice) {
  struct Case {
    const char* text;
    bool line;
  };
  const Case cases[] = {{"", false}, {"a", false}, {"é", true}, {"oi", true}, {"oi", false}};
  for (const Case& c : cases) {
    host->chat->lines.clear();
    client->chat->lines.clear();
    hostBike->message.set(FixedString512(c.text));
    pump(12);
    std::vector<std::string> want;
    if (c.line) want.push_back(std::string("Ana: ") + c.text);
    EXPECT_EQ(host->chat->lines, want) << "\"" << c.text << "\" on the sender";
    EXPECT_EQ(client->chat->lines, want) << "\"" << c.text << "\" on the other device";
  }
}

TEST_F(TwoBikes, SuspensionIsPublishedAtTheTickAndPosedOnTheCopy) {
  auto* owner = hostBike->gameObject().getComponent<MotoSuspensionManager>();
  auto* copy = hostBikeOnClient->gameObject().getComponent<MotoSuspensionManager>();
  rideBoth(90, 2, 0);
  pump(12);
  // The owner's physics moves the fork and swing arm; the tick publishes how far.
  float elevation =
      distance(owner->fSuspension->transform().localPosition(), owner->fSuspensionInitialPos);
  EXPECT_GT(owner->fSuspensionElevation.value(), 0.001f) << "the bike sits on its springs";
  EXPECT_NEAR(owner->fSuspensionElevation.value(), elevation, 0.01f);
  EXPECT_GT(owner->rSuspensionAngle.value(), 0.1f);
  // The copy shows the fork along its direction and the arm turned by the published angle.
  // Sent to the half millimetre: the copy is within half of that.
  EXPECT_NEAR(copy->fSuspensionElevation.value(), owner->fSuspensionElevation.value(), 0.00026f);
  Vec3 fork = copy->fSuspension->transform().localPosition();
  Vec3 expected =
      copy->fSuspensionInitialPos + copy->fSuspensionDirection * copy->fSuspensionElevation.value();
  EXPECT_LT(distance(fork, expected), 1e-5f);
  Quat arm = copy->rSuspension->transform().localRotation();
  EXPECT_LT(angle(arm, copy->rSuspensionAngleInitialRot *
                           Quat::euler(copy->rSuspensionAngle.value(), 0, 0)),
            0.01f);
  // And the other way round: the host sees the client's suspension. The client's bike has stood
  // since its spawn and may still bounce on its springs, which the copy shows a tick late: it is
  // compared once the published value holds within a tenth of a millimetre for half a second.
  auto* clientOwner = clientBike->gameObject().getComponent<MotoSuspensionManager>();
  auto* clientCopy = clientBikeOnHost->gameObject().getComponent<MotoSuspensionManager>();
  float held = clientOwner->fSuspensionElevation.value();
  int still = 0;
  ASSERT_TRUE(pumpUntil(
      [&] {
        float now = clientOwner->fSuspensionElevation.value();
        if (std::fabs(now - held) >= 1e-4f) {
          held = now;
          still = 0;
        }
        return ++still >= 30;
      },
      600))
      << "the client's bike never came to rest";
  EXPECT_GT(clientOwner->fSuspensionElevation.value(), 0.001f);
  EXPECT_NEAR(clientCopy->fSuspensionElevation.value(), clientOwner->fSuspensionElevation.value(),
              1e-3)
      << "within a tick of settling";
  EXPECT_NEAR(clientCopy->rSuspensionAngle.value(), clientOwner->rSuspensionAngle.value(), 0.05f);
}

TEST_F(TwoBikes, ValuesThatAreNotFiniteAreIgnoredByTheOtherDevice) {
  auto* owner = hostBike->gameObject().getComponent<MotoSuspensionManager>();
  auto* copy = hostBikeOnClient->gameObject().getComponent<MotoSuspensionManager>();
  rideBoth(60, 2, 0, 0.5f);
  pump(12);
  Vec3 fork = copy->fSuspension->transform().localPosition();
  float lean = hostBikeOnClient->shownLean();
  ASSERT_FLOAT_EQ(lean, 0.5f);
  owner->t.reset();  // the owner stops publishing its real pose
  owner->fSuspensionElevation.set(NAN);
  owner->rSuspensionAngle.set(INFINITY);
  hostBike->customLeanAxis.set(NAN);
  hostBike->pickUpSpeed.set(INFINITY);
  pump(20);
  EXPECT_TRUE(copy->fSuspension->transform().localPosition().isFinite());
  EXPECT_TRUE(copy->rSuspension->transform().localRotation().isFinite());
  EXPECT_LT(distance(copy->fSuspension->transform().localPosition(), fork), 1e-4f);
  EXPECT_FLOAT_EQ(hostBikeOnClient->shownLean(), lean);
  EXPECT_TRUE(std::isfinite(hostBikeOnClient->shownPickUpSpeed()));
}

TEST_F(TwoBikes, AForgedSuspensionValueMovesNothingBeyondTheSendersOwnBike) {
  auto* sender = clientBike->gameObject().getComponent<MotoSuspensionManager>();
  auto* shown = clientBikeOnHost->gameObject().getComponent<MotoSuspensionManager>();
  sender->t.reset();  // a modified client publishes what it likes
  auto rideHost = [&](int frames) {
    Vec3 start = hostBike->transform().position();
    for (int i = 0; i < frames; ++i) {
      setInput(*hostBike, {2, 0, 0});
      pump();
    }
    Vec3 end = hostBike->transform().position();
    EXPECT_TRUE(end.isFinite());
    EXPECT_LT(std::fabs(end.y - start.y), 0.5f) << "the host's bike stays on the ground";
    return distance(Vec3{end.x, 0, end.z}, Vec3{start.x, 0, start.z});
  };
  const float control = rideHost(60);
  ASSERT_GT(control, 1.0f) << "the host's bike rides";
  struct Case {
    float elevation, angle;
  };
  const Case cases[] = {{100, 0}, {1e20f, 1e20f}, {-50, -720}, {0.05f, 400}};
  for (const Case& c : cases) {
    sender->fSuspensionElevation.set(c.elevation);
    sender->rSuspensionAngle.set(c.angle);
    float ridden = rideHost(60);
    // Reported, not asserted: how far the host's bike rides after each forged value.
    std::printf("host's bike, 60 frames of throttle: %.2f m at first, %.2f m after %g\n", control,
                ridden, double(c.elevation));
    EXPECT_GT(ridden, control) << c.elevation << ": the host's bike keeps speeding up";
    float forkOffset =
        distance(shown->fSuspension->transform().localPosition(), shown->fSuspensionInitialPos);
    EXPECT_LE(forkOffset, 0.1f + 1e-4f) << c.elevation << ": no fork shows beyond its travel";
    float arm =
        angle(shown->rSuspensionAngleInitialRot, shown->rSuspension->transform().localRotation());
    EXPECT_LE(arm, 180.01f) << c.angle;
  }
  // The sender leaves; the host rides on as before.
  client->manager->shutdown();
  ASSERT_TRUE(pumpUntil([&] { return host->bikeOwnedBy(1) == nullptr; }));
  EXPECT_GT(rideHost(60), control);
}

TEST_F(TwoBikes, TheLocalPlayerHandleIsEachDevicesOwnBikeAndGoesWithIt) {
  EXPECT_EQ(MotoController::Owner(*host->world).get(), hostBike);
  EXPECT_EQ(MotoController::Owner(*client->world).get(), clientBike);
  // The passenger is local to the device that shows it.
  hostBike->AtivarCarona();
  pump(12);
  EXPECT_TRUE(hostBike->Carona->activeSelf());
  EXPECT_FALSE(hostBikeOnClient->Carona->activeSelf());
  // The client's bike leaves: its handle reads unset, on the client and nowhere else.
  ASSERT_TRUE(clientBikeOnHost->networkObject()->despawn().ok());
  ASSERT_TRUE(pumpUntil([&] { return !MotoController::Owner(*client->world); }));
  EXPECT_EQ(MotoController::Owner(*host->world).get(), hostBike);
}

}  // namespace
}  // namespace motorua::test
