// Fuel: the tank burns at its rate while the engine runs, an empty tank stops the engine and
// freezes the bike, a gas station refuels, and other players' copies leave their tanks alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "controls/MobileButtonHandler.h"
#include "world/Combustivel/MotoGaso.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

// Runs bikes with a MotoGaso tank through a simulated session and checks fuel, engine, body, HUD
// buttons and log after a few pumped frames. Single-player tests start with solo(), which sets the
// host that logged() later reads; two-device tests start host and client, then compare the owner's
// tank with the host's copy. Tests write the tank's public fields directly to reach a state
// quickly, then let pump() or a direct method call produce the effect. Trigger effects need pumped
// frames after place(), while refuelling calls are checked at once.
constexpr Vec3 kStation{50, 0, 0};

class Fuel : public CitySession {
 protected:
  // The name selects the scene that the session loads, the one with the gas station at kStation.
  Fuel() : CitySession("FuelTest") {}

  /// A solo host on the station scene at `frameDelta`, and its bike standing at `at`.
  GameObject& solo(Vec3 at = {0, 0.3f, 0}, double frameDelta = 1.0 / 60) {
    // Changes a copy, so the session's own setup keeps its frame length for any device started
    // later.
    DeviceSetup s = session.setup;
    s.frameDelta = frameDelta;
    host = &session.startHost(s);
    GameObject& bike = spawnFor(0, at, "CityMoto").gameObject();
    // Lets the new bike's components start before a test reads or overwrites their fields.
    pump(2);
    return bike;
  }
  // Dereferences without a check, so call it only on a bike that still has its tank. The test
  // where the host's copy loses the component asks getComponent directly instead.
  static MotoGaso& tank(GameObject& bike) { return *bike.getComponent<MotoGaso>(); }
  static Rigidbody& body(GameObject& bike) { return *bike.getComponent<Rigidbody>(); }
  // The path must exist under the bike, since find() gives null for a missing child. It reads the
  // object's own active flag.
  static bool shown(GameObject& bike, const char* path) {
    return bike.transform().find(path)->gameObject().activeSelf();
  }
  // Counts whole-text matches in the host's log, so a message that merely contains the text does
  // not count. Needs host set, and says nothing about what a client logged.
  int logged(std::string_view text) const {
    int n = 0;
    for (auto& e : host->world->log().entries()) n += e.text == text;
    return n;
  }
};

// At 0.1 s a frame, 5 per second burns 0.5 a frame, so 100 lasts 200 frames, which is 20 s. The
// tolerance is one frame, because the engine can only be seen to stop at a frame's end. The 30 s
// limit ends the loop even if the engine never stops.
TEST_F(Fuel, AFullTankLastsTwentySecondsOfRunningEngineAndStopsItOnce) {
  GameObject& bike = solo({0, 0.3f, 0}, 0.1);
  MotoGaso& g = tank(bike);
  g.consumoPorSegundo = 5;  // the component's own default
  // Fills to the maximum after the rate is set, so the timing below starts from exactly 100 and
  // not from what solo()'s two frames left.
  g.ReabastecerTanque();
  ASSERT_FLOAT_EQ(g.combustivelAtual, 100);
  EXPECT_FALSE(shown(bike, "CanvasGasolina/BotaoReabastecer"));
  EXPECT_FALSE(shown(bike, "CanvasGasolina/BotaoAbastecer"));
  const double start = host->world->time();
  while (g.motorLigado && host->world->time() - start < 30) pump();
  EXPECT_NEAR(host->world->time() - start, 20, 0.1 + 1e-6)
      << "5 per second, whether or not it moves";
  EXPECT_EQ(g.combustivelAtual, 0);
  EXPECT_TRUE(body(bike).isKinematic());
  EXPECT_FALSE(shown(bike, "SomMotor"));
  EXPECT_TRUE(shown(bike, "CanvasGasolina/BotaoReabastecer"));
  // The gauge is read through its slider, so this also shows that the HUD was updated when the
  // tank ran out.
  EXPECT_FLOAT_EQ(
      bike.transform().find("CanvasGasolina/Medidor")->gameObject().getComponent<Slider>()->value(),
      0);
  // Three more simulated seconds on an empty tank: the amount must not go below 0, and the stop
  // message must not repeat.
  pump(30);
  EXPECT_EQ(g.combustivelAtual, 0) << "stays empty until refuelled";
  EXPECT_EQ(logged("🛑 Motor DESLIGADO! Sem combustível!"), 1);
}

TEST_F(Fuel, RefuellingAddsItsAmountOnlyInsideAStationAndRestartsAnEmptyEngine) {
  struct Case {
    bool inside;
    float fuel;
    bool running;
    float after;
    const char* said;
  };
  // Each refuelling adds 20 up to the maximum of 100: 50 becomes 70, while 90 would become 110 and
  // is held at 100. Outside the station 50 stays 50. From 0 with the engine off, the restart
  // message comes last, after any message about refuelling.
  const Case cases[] = {
      {false, 50, true, 50, "❌ Moto não está no posto para abastecer!"},
      {true, 50, true, 70, "⛽ Abastecendo..."},
      {true, 90, true, 100, "⛽ Abastecendo..."},
      {true, 0, false, 20, "🚀 Motor LIGADO!"},
  };
  GameObject& bike = solo();
  MotoGaso& g = tank(bike);
  for (const Case& c : cases) {
    // Resets the engine, body and HUD between rows, as an earlier row may have left them changed;
    // the row's own amount then replaces the full tank.
    g.ReabastecerTanque();
    g.combustivelAtual = c.fuel;
    if (!c.running) g.DesligarMotor();
    // Set by hand in place of riding into a station. No frame is pumped before the checks, so
    // neither the burn nor a trigger can alter the row.
    g.podeAbastecer = c.inside;
    g.AdicionarCombustivel();
    EXPECT_FLOAT_EQ(g.combustivelAtual, c.after) << c.fuel;
    EXPECT_EQ(host->world->log().entries().back().text, c.said) << c.fuel;
    EXPECT_TRUE(g.motorLigado) << c.fuel;
    EXPECT_FALSE(body(bike).isKinematic()) << c.fuel;
    EXPECT_TRUE(shown(bike, "SomMotor")) << c.fuel;
    EXPECT_FALSE(shown(bike, "CanvasGasolina/BotaoReabastecer")) << c.fuel;
  }
  // The refill button fills the tank wherever the bike is.
  g.podeAbastecer = false;
  g.combustivelAtual = 3;
  g.DesligarMotor();
  // Unlike AdicionarCombustivel, this ignores podeAbastecer and fills to the maximum instead of
  // adding 20.
  g.ReabastecerTanque();
  EXPECT_FLOAT_EQ(g.combustivelAtual, 100);
  EXPECT_TRUE(g.motorLigado);
  EXPECT_FALSE(body(bike).isKinematic());
}

// Here the flag comes from the station's trigger, not from the test. The bike is pinned so that it
// stays where place() puts it, and the frames pumped after each move let physics report the entry
// or the exit.
TEST_F(Fuel, AGasStationShowsTheRefuelButtonOfABikeInsideIt) {
  GameObject& bike = solo();
  pin(*bike.getComponent<MotoController>());
  MotoGaso& g = tank(bike);
  g.consumoPorSegundo = 0;  // the amounts below stay exact
  place(bike, kStation + Vec3{0, 0.3f, 0});
  pump(3);
  EXPECT_TRUE(g.podeAbastecer);
  EXPECT_TRUE(shown(bike, "CanvasGasolina/BotaoAbastecer"));
  // Two different messages announce the arrival, and each must appear exactly once although the
  // bike stays inside for several frames.
  EXPECT_EQ(logged("🏁 Moto chegou ao posto!"), 1);
  EXPECT_EQ(logged("Moto chegou ao posto! Ativando o botão de abastecer."), 1);
  g.combustivelAtual = 10;
  g.AdicionarCombustivel();
  EXPECT_FLOAT_EQ(g.combustivelAtual, 30);

  place(bike, {0, 0.3f, 0});
  pump(3);
  EXPECT_FALSE(g.podeAbastecer);
  EXPECT_FALSE(shown(bike, "CanvasGasolina/BotaoAbastecer"));
  EXPECT_EQ(logged("Moto saiu do posto. Desativando o botão de abastecer."), 1);
  // Leaving must also close the refuelling itself, not just hide the button: the direct call is
  // refused and 30 stays 30.
  g.AdicionarCombustivel();
  EXPECT_FLOAT_EQ(g.combustivelAtual, 30);
  EXPECT_EQ(host->world->log().entries().back().text, "❌ Moto não está no posto para abastecer!");
}

// The plain "Moto" template lacks the button the station looks for. The station must report that
// once and carry on, rather than fail on the missing child.
TEST_F(Fuel, ABikeWithoutTheRefuelButtonIsToldOfButLeftAlone) {
  startHost();
  MotoController& plain = spawnFor(0, {0, 0.3f, 0}, "Moto");
  pin(plain);
  pump(2);
  place(plain.gameObject(), kStation + Vec3{0, 0.3f, 0});
  pump(3);
  EXPECT_EQ(logged("Botão de abastecer não encontrado na moto."), 1);
}

// Running out while moving has two stages: the engine goes off at once, but the body turns
// kinematic only when the speed has fallen to about kFreezeSpeed. Freezing it earlier would be a
// sudden stop, which the crash logic could take for an impact.
TEST_F(Fuel, RunningDryAtSpeedBrakesTheBikeToAStopBeforeFreezingIt) {
  GameObject& bike = solo({0, 0.3f, -150});
  MotoController& m = *bike.getComponent<MotoController>();
  MotoGaso& g = tank(bike);
  // The throttle button stays held: the driving controls keep asking for drive.
  auto& forward = *bike.transform()
                       .find("DrivingControls/Forward")
                       ->gameObject()
                       .getComponent<MobileButtonHandler>();
  forward.onPointerDown({});
  bool fast = pumpUntil([&] { return m.GetSpeed() > 12; }, 1200);
  ASSERT_TRUE(fast) << m.GetSpeed();
  // A trace of fuel rather than a direct DesligarMotor() call, so the tank runs dry through its
  // own burn while the bike is at speed.
  g.combustivelAtual = 0.001f;
  float last = body(bike).velocity().length(), biggestDrop = 0;
  int frames = 0;
  // The 600 frames, 10 s, bound the wait; if the bike never freezes, the assertion after the loop
  // reports it.
  while (!body(bike).isKinematic() && frames < 600) {
    pump();
    ++frames;
    float v = body(bike).velocity().length();
    // Keeps the largest loss of speed in one frame. The limit of 1 below equals slowing by 60 per
    // second at 60 frames a second, so gradual braking passes and a halt from above 12 does not.
    biggestDrop = std::max(biggestDrop, last - v);
    last = v;
  }
  EXPECT_FALSE(g.motorLigado);
  ASSERT_TRUE(body(bike).isKinematic()) << "frozen once it has stopped";
  EXPECT_LT(last, MotoGaso::kFreezeSpeed + 0.3f);
  EXPECT_LT(biggestDrop, 1.0f) << "no sudden stop from speed, which would read as an impact";
  EXPECT_GT(frames, 30) << "it took a while to brake";
  Vec3 at = bike.transform().position();
  // The throttle is still held during this second, so staying within a millimetre shows that the
  // frozen bike ignores it.
  pump(60);
  EXPECT_TRUE(near(bike.transform().position(), at, 1e-3f)) << "and it stays where it stopped";
  EXPECT_EQ(logged("🛑 Motor DESLIGADO! Sem combustível!"), 1);
  EXPECT_FALSE(bike.getComponent<CrashState>()->dislodged.value()) << "running dry is no crash";
  forward.onPointerUp({});
}

// The freeze has to be renewed while the tank is empty, not applied once at the moment it runs
// out: other code may make the body dynamic again, and one frame later it must be kinematic.
TEST_F(Fuel, AnEmptyTankKeepsTheBikeFrozenWhateverFreesItsBody) {
  GameObject& bike = solo();
  MotoGaso& g = tank(bike);
  g.combustivelAtual = 0.001f;
  pump(3);
  ASSERT_TRUE(body(bike).isKinematic());
  body(bike).setKinematic(false);  // as getting back on the bike would
  pump();
  EXPECT_TRUE(body(bike).isKinematic());
}

// A gauge of amount over capacity would be 0 / 0 here, and NaN fails the comparison with 0. The
// negative capacity checks the cap as well: 0 + 20 limited to -10 must still end at 0, not below.
TEST_F(Fuel, ATankOfNoCapacityReadsEmptyNotNaN) {
  GameObject& bike = solo();
  MotoGaso& g = tank(bike);
  g.combustivelMaximo = 0;
  g.ReabastecerTanque();
  float gauge =
      bike.transform().find("CanvasGasolina/Medidor")->gameObject().getComponent<Slider>()->value();
  EXPECT_EQ(gauge, 0);
  EXPECT_EQ(g.combustivelAtual, 0);
  g.combustivelMaximo = -10;
  g.podeAbastecer = true;
  g.AdicionarCombustivel();
  EXPECT_EQ(g.combustivelAtual, 0);
}

// spawnFor(1, ...) gives the host's copy of the client's bike, and copyOn finds the same bike on
// its owner's device. The copy loses the tank and its canvas but keeps the engine sound, which the
// other players still need to hear.
TEST_F(Fuel, AnotherPlayersCopyLosesTheTankAndItsHud) {
  startHostAndClient();
  GameObject& hostCopy = spawnFor(1, {0, 0.3f, 0}, "CityMoto").gameObject();
  GameObject& owned = copyOn(*client, hostCopy);
  pump(3);
  EXPECT_NE(owned.getComponent<MotoGaso>(), nullptr);
  EXPECT_EQ(hostCopy.getComponent<MotoGaso>(), nullptr);
  EXPECT_EQ(hostCopy.transform().find("CanvasGasolina"), nullptr);
  EXPECT_TRUE(shown(hostCopy, "SomMotor"));
}

TEST_F(Fuel, ACopyThatKeepsTheTankLeavesItAloneAndTheStationIgnoresIt) {
  // A bike whose template removes nothing from other players' copies.
  content.write("templates/KeepsTankMoto.json", R"({
    "template": "Moto",
    "components": [{"type": "MotoGaso", "consumoPorSegundo": 200, "rbMoto": ".",
      "objetoAudioMotor": "SomMotor", "botaoAbastecer": "CanvasGasolina/BotaoAbastecer",
      "botaoReabastecer": "CanvasGasolina/BotaoReabastecer"}],
    "children": [{"name": "SomMotor"},
      {"name": "CanvasGasolina", "components": [{"type": "Canvas"}], "children": [
        {"name": "BotaoAbastecer", "active": false, "components": [{"type": "RectTransform"}]},
        {"name": "BotaoReabastecer", "active": false,
         "components": [{"type": "RectTransform"}]}]}]})");
  startHostAndClient();
  GameObject& hostCopy = spawnFor(1, {0, 0.3f, 0}, "KeepsTankMoto").gameObject();
  GameObject& owned = copyOn(*client, hostCopy);
  MotoGaso& mine = tank(owned);
  // At 200 per second an amount of 100 lasts half a second, so the owner's engine is soon off
  // while the host's copy must still be running.
  ASSERT_TRUE(pumpUntil([&] { return !mine.motorLigado; }));
  pump(5);
  MotoGaso& theirs = tank(hostCopy);
  EXPECT_TRUE(theirs.motorLigado) << "the host's copy burns nothing of its own";
  EXPECT_TRUE(shown(hostCopy, "SomMotor"));
  EXPECT_FALSE(shown(hostCopy, "CanvasGasolina/BotaoReabastecer"));
  // Riding into the host's station shows the host no button of another player's HUD.
  pin(*owned.getComponent<MotoController>());
  // Stops the burn before refilling, so the owner's engine stays on for the station part.
  mine.consumoPorSegundo = 0;
  mine.ReabastecerTanque();
  place(owned, kStation + Vec3{0, 0.3f, 0});
  // Waits for the owner's new position to reach the host; the extra frames after it give the
  // host's station time to notice the copy.
  ASSERT_TRUE(pumpUntil([&] { return distance(hostCopy.transform().position(), kStation) < 1; }));
  pump(10);
  EXPECT_FALSE(shown(hostCopy, "CanvasGasolina/BotaoAbastecer"));
  EXPECT_FALSE(theirs.podeAbastecer);
  // This counts the host's log, so the client's own station may announce the arrival without
  // affecting it.
  EXPECT_EQ(logged("Moto chegou ao posto! Ativando o botão de abastecer."), 0);
  EXPECT_TRUE(shown(owned, "CanvasGasolina/BotaoAbastecer")) << "its owner sees it";
}

}  // namespace
}  // namespace motorua::test
