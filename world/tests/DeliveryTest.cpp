// Delivery jobs: the loop of pick-up and delivery markers and buttons on the owner's device,
// the bag on every copy of the bike, the payment and its storage, and the faults mended
// (empty point lists, buttons before the bike, a damaged stored amount).

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "rider/MotoStatus.h"
#include "world/DeliveryController.h"
#include "world/DeliverySystem.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

// Where the tests expect markers for two pick-up points and one delivery point. C1 and C2 differ
// only in z, 40 against 80, so z alone tells which one was drawn.
constexpr Vec3 C1{0, 0, 40}, C2{0, 0, 80}, E1{40, 0, 0};

// Host and client each run their own World in this one process, so the helpers take the World to
// look in: the same object name has a separate copy, with its own state, in each.
class Delivery : public CitySession {
 protected:
  Delivery() : CitySession("DeliveryTest") {}

  static DeliverySystem& jobs(World& w) {
    return *object(w, "DeliverySystem").getComponent<DeliverySystem>();
  }
  static bool shown(World& w, const char* button) {
    return object(w, std::string("EntregaHud/") + button).activeSelf();
  }
  static bool bagShown(GameObject& bike) {
    return bike.transform().find("Bag")->gameObject().activeSelf();
  }

  /// The host and a client, and the client's bike: its owner's copy (pinned) and the host's.
  void rideAsClient() {
    // The host spawns the bike for player 1 and the client's copy is looked up afterwards, so the
    // order matters. The frames at the end let the owner's device notice its bike and place the
    // first marker, which callers use straight away.
    startHostAndClient();
    hostBike = &spawnFor(1, {0, 0.3f, -40}, "CityMoto").gameObject();
    ownerBike = &copyOn(*client, *hostBike);
    pin(*ownerBike->getComponent<MotoController>());
    pump(3);
  }
  /// Stands the owner's bike `metres` short of `point` along z and lets the labels measure.
  void standBefore(Vec3 point, float metres) {
    // The offset is along z only, so the distance to the point is exactly `metres`: 3.99 short of
    // C2 puts the bike at z 76.01.
    place(*ownerBike, point - Vec3{0, 0, metres});
    pump(3);
  }
  World& owner() { return *client->world; }
  /// The host alone, with `before` run on its World before the scene's first frame.
  World& hostWith(const std::function<void(World&)>& before) {
    DeviceSetup s = session.setup;
    // The setup's own prepare step is kept and runs first, so `before` adds to it and has the last
    // word. Both are captured by copy, so the stored callback does not depend on the caller's
    // temporary.
    auto base = s.prepare;
    s.prepare = [base, before](World& w) {
      if (base) base(w);
      before(w);
    };
    host = &session.startHost(s);
    return *host->world;
  }

  GameObject* hostBike = nullptr;
  GameObject* ownerBike = nullptr;
};

TEST_F(Delivery, AJobPaysBetweenMinAndMaxAndTheBagShowsOnEveryCopyWhileDelivering) {
  // The draws: pick-up C2, delivery E1, the largest payment, then pick-up C1.
  startHost();
  startClient();
  // Queued on the client's World, because the owner's device makes the draws, and before the bike
  // spawns, because its arrival starts the first job. Of the two pick-up points that can be
  // chosen, 0.99 falls on the second; 1.0 is the top of the payment range.
  Random::of(*client->world).queue({0.99, 0.0, 1.0, 0.0});
  hostBike = &spawnFor(1, {0, 0.3f, -40}, "CityMoto").gameObject();
  ownerBike = &copyOn(*client, *hostBike);
  pin(*ownerBike->getComponent<MotoController>());
  pump(3);

  DeliverySystem& d = jobs(owner());
  ASSERT_TRUE(d.firstTime);
  ASSERT_NE(d.getPackage.get(), nullptr);
  EXPECT_TRUE(near(d.getPackage->transform().position(), C2, 1e-4f));
  // The marker hangs under its point, so its parent has to be at C2 as well.
  EXPECT_TRUE(near(d.getPackage->gameObject().parent()->transform().position(), C2, 1e-4f));
  EXPECT_FALSE(shown(owner(), "Coletar"));
  EXPECT_FALSE(shown(owner(), "Entregar"));
  EXPECT_FALSE(bagShown(*ownerBike));
  EXPECT_FALSE(bagShown(*hostBike));
  EXPECT_EQ(object(owner(), "EntregaHud/Dinheiro").getComponent<Text>()->text, "R$ 0");

  // The button shows just inside 4 m and hides at 4 m.
  standBefore(C2, 3.99f);
  EXPECT_NEAR(d.getPackage->distance, 3.99f, 1e-3f);
  EXPECT_TRUE(shown(owner(), "Coletar"));
  standBefore(C2, 4.0f);
  EXPECT_FALSE(shown(owner(), "Coletar"));
  standBefore(C2, 1);
  click(owner(), "EntregaHud/Coletar");

  // No frame is pumped between the click and these checks, so they see what the click itself did.
  // The host's copy learns of it over the session, which is why that check waits.
  EXPECT_FALSE(shown(owner(), "Coletar"));
  EXPECT_EQ(d.getPackage.get(), nullptr);
  ASSERT_NE(d.deliver.get(), nullptr);
  EXPECT_TRUE(near(d.deliver->transform().position(), E1, 1e-4f));
  EXPECT_EQ(d.deliver->distance, DeliverySystem::kFreshMarker) << "no button before a measurement";
  EXPECT_TRUE(bagShown(*ownerBike)) << "the owner's bag shows at once";
  ASSERT_TRUE(pumpUntil([&] { return bagShown(*hostBike); })) << "and on the other copy";

  // Two metres short along x, at x 38, is well inside the 4 m within which a button shows.
  place(*ownerBike, E1 - Vec3{2, 0, 0});
  pump(3);
  ASSERT_TRUE(shown(owner(), "Entregar"));
  click(owner(), "EntregaHud/Entregar");

  EXPECT_FLOAT_EQ(d.moneyAmount, 50) << "the top of the range is paid";
  EXPECT_FLOAT_EQ(owner().prefs().getFloat("Money"), 50);
  EXPECT_EQ(object(owner(), "EntregaHud/Dinheiro").getComponent<Text>()->text, "R$ 50");
  EXPECT_FALSE(shown(owner(), "Entregar"));
  ASSERT_NE(d.getPackage.get(), nullptr) << "the next job starts at once";
  EXPECT_TRUE(near(d.getPackage->transform().position(), C1, 1e-4f));
  EXPECT_FALSE(bagShown(*ownerBike));
  ASSERT_TRUE(pumpUntil([&] { return !bagShown(*hostBike); }));
  // Markers are local: the host never made any.
  EXPECT_EQ(jobs(*host->world).getPackage.get(), nullptr);
  EXPECT_FALSE(jobs(*host->world).firstTime);
}

TEST_F(Delivery, PaymentsCoverTheWholeRangeAndAddToTheStoredMoney) {
  // The amount has to be in the store before the first frame, as the system takes it up at the
  // start.
  hostWith([](World& w) { w.prefs().setFloat("Money", 20.5f); });
  spawnPinned(0, {0, 0.3f, -40});
  DeliverySystem& d = jobs(*host->world);
  Text& label = *object(*host->world, "EntregaHud/Dinheiro").getComponent<Text>();
  EXPECT_EQ(label.text, "R$ 20,5");
  struct Case {
    double point;
    float paid;
  };
  float total = 20.5f;
  // The payment is 20 + 30 × point, so 0.5 pays 35. The total runs 20.5, 40.5, 90.5, 125.5, and
  // memory, store and label must agree after each payment.
  for (auto [point, paid] : {Case{0.0, 20}, Case{1.0, 50}, Case{0.5, 35}}) {
    Random::of(*host->world).queue({point});
    d.AddMoney();
    total += paid;
    EXPECT_FLOAT_EQ(d.moneyAmount, total) << point;
    EXPECT_FLOAT_EQ(host->world->prefs().getFloat("Money"), total) << point;
    EXPECT_EQ(label.text, DeliverySystem::formatMoney(total));
  }
  // The queue is used up, so these draws are random. The total can reach 125.5 + 200 × 50 =
  // 10125.5, where neighbouring floats lie about 0.001 apart; hence the tolerance on the
  // difference.
  for (int i = 0; i < 200; ++i) {
    float before = d.moneyAmount;
    d.AddMoney();
    ASSERT_GE(d.moneyAmount - before, 20 - 1e-3f);
    ASSERT_LE(d.moneyAmount - before, 50 + 1e-3f);
  }
}

TEST(DeliveryMoney, TextHasOnlyTheDecimalsItNeedsWithACommaAndNoGrouping) {
  // 0.125 is exact in binary, a true tie, and is expected to go to the even digit: 0,12. 99.999
  // rounds up to 100 and then drops its decimals altogether.
  const std::pair<double, const char*> cases[] = {
      {0, "R$ 0"},        {20, "R$ 20"},      {45.5, "R$ 45,5"},       {123.456, "R$ 123,46"},
      {0.125, "R$ 0,12"}, {0.135, "R$ 0,14"}, {1234567, "R$ 1234567"}, {20.05, "R$ 20,05"},
      {99.999, "R$ 100"},
  };
  for (auto [amount, text] : cases) EXPECT_EQ(DeliverySystem::formatMoney(amount), text) << amount;
  // Distances are cut, not rounded: 37.8 reads as 37.
  EXPECT_EQ(DeliveryDistance::distanceLabel(37.8f), "37 m");
  EXPECT_EQ(DeliveryDistance::distanceLabel(3.99f), "3 m");
}

TEST_F(Delivery, NoButtonShowsWhileTheRiderIsThrownOff) {
  rideAsClient();
  DeliverySystem& d = jobs(owner());
  ASSERT_NE(d.getPackage.get(), nullptr);
  Vec3 at = d.getPackage->transform().position();
  CrashState& crash = *ownerBike->getComponent<CrashState>();
  crash.dislodged.set(true);
  // At distance 0 only the dislodged flag can hide the button. Clearing the flag without moving
  // the bike then shows that the distance was never the reason.
  standBefore(at, 0);
  EXPECT_FALSE(shown(owner(), "Coletar"));
  crash.dislodged.set(false);
  pump(2);
  EXPECT_TRUE(shown(owner(), "Coletar"));
}

TEST_F(Delivery, OnlyAllButTheLastPointAreChosenAndAnEmptyListIsRefusedOnce) {
  startHost();
  spawnPinned(0, {0, 0.3f, -40});
  World& w = *host->world;
  DeliverySystem& d = jobs(w);
  auto chosen = [&] {
    // The set gathers the distinct z values of 200 draws, enough that a point which can be chosen
    // is practically certain to turn up.
    std::set<float> z;
    for (int i = 0; i < 200; ++i) {
      d.RandomizeGetPackagePoint();
      z.insert(d.getPackage->transform().position().z);
    }
    return z;
  };
  EXPECT_EQ(chosen(), (std::set<float>{40, 80})) << "three points: the first two";
  d.getPoints.resize(1);
  EXPECT_EQ(chosen(), (std::set<float>{40})) << "one point: that one";
  // A point that went away is passed over.
  d.getPoints = {object(w, "Pontos/C3"), object(w, "Pontos/C2"), object(w, "Pontos/C1")};
  // C1 is now last in the list and so not eligible, and C3 is gone, which leaves C2 at z 80 as the
  // single choice.
  w.destroy(object(w, "Pontos/C3"));
  EXPECT_EQ(chosen(), (std::set<float>{80}));

  auto said = [&] {
    std::vector<std::string> lines;
    for (auto& e : w.log().entries())
      if (e.text.find("DeliverySystem") != std::string::npos) lines.push_back(e.text);
    return lines;
  };
  // The log has to be free of such lines up to here, or the single line expected below could stem
  // from an earlier step.
  ASSERT_TRUE(said().empty());
  d.getPoints.clear();
  // Two requests and five more frames give a repeated message every chance to appear.
  d.RandomizeGetPackagePoint();
  d.RandomizeGetPackagePoint();
  pump(5);
  EXPECT_EQ(d.getPackage.get(), nullptr);
  EXPECT_FALSE(shown(w, "Coletar"));
  EXPECT_FALSE(shown(w, "Entregar"));
  EXPECT_EQ(said(), std::vector<std::string>{"DeliverySystem: nenhum ponto de coleta na lista"})
      << "said once, then quiet";

  // Without delivery points the package stays where it was picked up from.
  d.getPoints = {object(w, "Pontos/C1")};
  d.RandomizeGetPackagePoint();
  d.deliverPoints.clear();
  // With the list empty the step to delivery must change nothing: the pick-up marker stays, no
  // delivery marker appears and the bag flag stays off.
  d.RandomizeDeliverPackagePoint();
  EXPECT_NE(d.getPackage.get(), nullptr);
  EXPECT_EQ(d.deliver.get(), nullptr);
  EXPECT_FALSE(DeliveryController::Instance(w)->isOnDelivery.value());
}

TEST_F(Delivery, ButtonsAndPaymentsWaitForTheLocalBike) {
  // Both buttons are switched on before the first frame, so finding them hidden proves that the
  // system hid them, not that the scene had them off.
  World& w = hostWith([](World& w) {
    object(w, "EntregaHud/Coletar").setActive(true);
    object(w, "EntregaHud/Entregar").setActive(true);
  });
  pump(2);
  EXPECT_FALSE(shown(w, "Coletar")) << "hidden from the scene's start";
  EXPECT_FALSE(shown(w, "Entregar"));
  DeliverySystem& d = jobs(w);
  // Called with no local bike, none of the three may leave a trace: no marker, no money and no
  // "Money" key in the store.
  d.RandomizeDeliverPackagePoint();
  d.AddMoney();
  d.RandomizeGetPackagePoint();
  pump(2);
  EXPECT_EQ(d.moneyAmount, 0);
  EXPECT_FALSE(w.prefs().hasKey("Money"));
  EXPECT_EQ(d.getPackage.get(), nullptr);
  EXPECT_EQ(d.deliver.get(), nullptr);
  EXPECT_FALSE(d.firstTime);
}

TEST_F(Delivery, AStoredAmountThatIsNotANumberCountsAsNothing) {
  // Each value gets a device of its own, since the stored amount is read as a World starts. A NaN
  // that got through would fail the comparison with 0, as NaN equals nothing.
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    DeviceSetup s = session.setup;
    s.prepare = [bad](World& w) { w.prefs().setFloat("Money", bad); };
    GameDevice d(s);
    d.world->frame();
    EXPECT_EQ(jobs(*d.world).moneyAmount, 0) << bad;
    EXPECT_EQ(object(*d.world, "EntregaHud/Dinheiro").getComponent<Text>()->text, "R$ 0");
    jobs(*d.world).AddMoney();  // no bike: nothing to add it to, and nothing breaks
  }
}

TEST_F(Delivery, APlayerWhoJoinsDuringADeliverySeesTheBagAtOnce) {
  rideAsClient();
  standBefore(jobs(owner()).getPackage->transform().position(), 1);
  click(owner(), "EntregaHud/Coletar");
  // The bag must already show on the host before the late player joins, so that the state is
  // settled and reaches the newcomer with the spawn, not as a later change.
  ASSERT_TRUE(pumpUntil([&] { return bagShown(*hostBike); }));
  GameDevice& late = session.addClient();
  GameObject& lateCopy = copyOn(late, *hostBike);
  EXPECT_TRUE(bagShown(lateCopy)) << "from the spawn's values, before any change";
}

TEST_F(Delivery, TheLabelFacesTheCameraKeepsItsSizeAndReadsWholeMetres) {
  rideAsClient();
  DeliveryDistance& label = *jobs(owner()).getPackage;
  Vec3 at = label.transform().position();
  standBefore(at, 37.8f);
  EXPECT_EQ(label.distanceText->text, "37 m");
  // The text measures from the bike, but the size follows the camera: the scale is 0.03 of the
  // camera's distance, so 10 m away gives 0.3 and the label looks equally large from anywhere.
  Vec3 eye = object(owner(), "Main Camera").transform().position();
  float fromCamera = distance(eye, at);
  EXPECT_NEAR(label.distanceFromCamera, fromCamera, 1e-3f);
  EXPECT_NEAR(label.transform().localScale().x, fromCamera * 0.03f, 1e-4f);
  // A dot product above 0.9999 means the label's forward axis points at the camera to within about
  // 0.8 degrees.
  EXPECT_GT(dot(label.transform().forward(), (eye - at).normalized()), 0.9999f);
}

TEST_F(Delivery, WithoutTheLocalGarageHandleAMarkerKeepsItsFreshDistance) {
  // A bike with the delivery bag but no garage side: the labels have nothing to measure from.
  content.write("templates/BagOnlyMoto.json",
                R"({"template": "Moto", "components": [{"type": "DeliveryController"}]})");
  startHost();
  GameObject& bike = spawnPinned(0, {0, 0.3f, -40}, "BagOnlyMoto");
  DeliverySystem& d = jobs(*host->world);
  ASSERT_NE(d.getPackage.get(), nullptr);
  // The bike stands right on the marker, where a measured distance would be 0 and show the button;
  // only the lack of a measurement keeps it hidden.
  place(bike, d.getPackage->transform().position());
  pump(5);
  EXPECT_EQ(d.getPackage->distance, DeliverySystem::kFreshMarker);
  EXPECT_FALSE(shown(*host->world, "Coletar"));
}

TEST_F(Delivery, ACrashThrowsTheBagOffEveryCopyAndRecoveryPutsItBack) {
  rideAsClient();
  standBefore(jobs(owner()).getPackage->transform().position(), 1);
  click(owner(), "EntregaHud/Coletar");
  // Waiting for the host's bag first gives the later check that it is gone something to prove.
  ASSERT_TRUE(pumpUntil([&] { return bagShown(*hostBike); }));
  auto& ownerCrash = *ownerBike->getComponent<CrashState>();
  // Gives the thrown-off bag that this copy of the bike made, or null while there is none; each
  // copy makes its own.
  auto dropped = [](GameObject& bike) {
    return bike.getComponent<MotoStatus>()->InstantiatedBag.get();
  };
  ownerCrash.dislodged.set(true);
  pump(2);
  EXPECT_FALSE(bagShown(*ownerBike));
  EXPECT_NE(dropped(*ownerBike), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return dropped(*hostBike) != nullptr; })) << "every copy drops one";
  EXPECT_FALSE(bagShown(*hostBike));
  EXPECT_TRUE(DeliveryController::Instance(owner())->isOnDelivery.value()) << "the job goes on";
  // Respawn is called on the owner's copy alone. The host's copy has to remove its dropped bag and
  // show the carried one by following the owner's state.
  ownerBike->transform().find("skin")->gameObject().getComponent<MotoAnimController>()->Respawn();
  pump(2);
  EXPECT_TRUE(bagShown(*ownerBike));
  EXPECT_EQ(dropped(*ownerBike), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return dropped(*hostBike) == nullptr; }));
  EXPECT_TRUE(bagShown(*hostBike));
}

}  // namespace
}  // namespace motorua::test
