// The bike's interchangeable parts and colours: what every copy shows, what each device
// stores, and what a restart brings back.

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "garage/ColorIndex.h"
#include "garage/tests/GarageKit.h"
#include "platform/core/Prefs.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

// The tests spell the preference keys out instead of asking the garage code for them, so a change
// of key format, which would cut devices off from the choices they have already stored, makes them
// fail.
const char* kSlotKey = "Moto0_Escapamento_ActivePiece";
const char* kSeatKey = "Moto0_Banco_ActivePiece";
// A stem without its channel: storeColor and the checks append "_r", "_g" or "_b" to reach the
// single floats.
const std::string kDuploStem = "Moto0_Escape Duplo_Piece_Secondary_Color";

// Alpha is left out of the store, which is why the tests expect a colour written here to come back
// with an alpha of 1.
void storeColor(PrefStore& p, const std::string& stem, Color c) {
  p.setFloat(stem + "_r", c.r);
  p.setFloat(stem + "_g", c.g);
  p.setFloat(stem + "_b", c.b);
}

class Parts : public BikeSession {
 protected:
  GameObject& spawnBikeFor(std::uint64_t player, Vec3 at = {0, 0.3f, 0}) {
    GameObject& b = spawnFor(player, at).gameObject();
    pin(*b.getComponent<MotoController>());
    return b;
  }
  // Null until the device has received its copy, so callers wait with pumpUntil before they
  // dereference the result.
  GameObject* copyOn(GameDevice& d, GameObject& bike) { return d.copyOf(bike); }
};

TEST_F(Parts, EveryCopyShowsTheOwnersChoicesAndOnlyTheOwnerStoresThem) {
  startHostAndClient();
  // The host's store holds other choices for the same template: they must not decide what the
  // client's bike shows, and the client's bike must not overwrite them.
  PrefStore& hostPrefs = host->world->prefs();
  // Each host value differs from what is expected below. If the host's seat 1 decided, "Banco"
  // would show {false, true} instead of the {true, false} that the client's missing key gives.
  hostPrefs.setInt(kSeatKey, 1);
  storeColor(hostPrefs, kDuploStem, {0.9f, 0.1f, 0.1f});
  PrefStore& clientPrefs = client->world->prefs();
  clientPrefs.setInt(kSlotKey, 2);
  storeColor(clientPrefs, kDuploStem, {0.2f, 0.4f, 0.6f});

  GameObject& onHost = spawnBikeFor(1);
  // The copy reaches the client some time after the spawn; the ASSERT stops the test before a null
  // copy is dereferenced.
  ASSERT_TRUE(pumpUntil([&] { return copyOn(*client, onHost) != nullptr; }));
  settle();
  GameObject& onClient = *copyOn(*client, onHost);
  for (GameObject* b : {&onHost, &onClient}) {
    EXPECT_EQ(shown(*b, "Escapamento"), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(shown(*b, "Banco"), (std::vector<bool>{true, false}))
        << "the owner's, not the host's";
    EXPECT_TRUE(near(painted(partOf(*b, "Escapamento", 2), ColorSlot::Secondary),
                     Color{0.2f, 0.4f, 0.6f, 1}, 1e-6f));
  }
  // Three ways the client's bike could leak into the host's store: replacing a stored index,
  // adding a key that was absent, and replacing a stored colour.
  EXPECT_EQ(hostPrefs.getInt(kSeatKey), 1);
  EXPECT_FALSE(hostPrefs.hasKey(kSlotKey));
  EXPECT_FLOAT_EQ(hostPrefs.getFloat(kDuploStem + "_r"), 0.9f);

  // The owner mounts another seat: every copy at once, the host's store untouched.
  int notified = 0;
  // The counter listens on the host's copy, so it counts changes that have crossed from the
  // client, not the client's own call to set.
  slotOf(onHost, "Banco").active.onValueChanged.add([&](int, int) { ++notified; });
  slotOf(onClient, "Banco").active.set(1);
  EXPECT_EQ(shown(onClient, "Banco"), (std::vector<bool>{false, true}));
  settle();
  EXPECT_EQ(shown(onHost, "Banco"), (std::vector<bool>{false, true}));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(clientPrefs.getInt(kSeatKey), 1);
  // An equal choice is not sent again.
  slotOf(onClient, "Banco").active.set(1);
  // Gives a repeated change time to arrive; without this wait the count would still be 1 even if
  // the equal value had been sent.
  settle();
  EXPECT_EQ(notified, 1);

  // A recolour published by the owner repaints the host's copy and stays out of its store.
  ModPiece& seat = partOf(onClient, "Banco", 1);
  // SetColorPrimary paints the copy it is called on, and ColorsUpdate is what publishes the
  // colour. The check between the two calls would fail if painting alone reached the host.
  seat.SetColorPrimary({0.1f, 0.8f, 0.3f, 1});
  settle();
  EXPECT_FALSE(near(painted(partOf(onHost, "Banco", 1), ColorSlot::Primary),
                    Color{0.1f, 0.8f, 0.3f, 1}, 1e-3f))
      << "painting alone is local";
  seat.ColorsUpdate();
  settle();
  EXPECT_TRUE(near(painted(partOf(onHost, "Banco", 1), ColorSlot::Primary),
                   Color{0.1f, 0.8f, 0.3f, 1}, 1e-6f));
  // Checked on both sides: the host shows the new colour without gaining a key for it, while the
  // owner's store holds the published green of 0.8.
  EXPECT_FALSE(hostPrefs.hasKey("Moto0_Banco Degrau_Piece_Primary_Color_r"));
  EXPECT_FLOAT_EQ(clientPrefs.getFloat("Moto0_Banco Degrau_Piece_Primary_Color_g"), 0.8f);
}

TEST_F(Parts, ALateJoinerAndARestartedOwnerBringBackTheSameBike) {
  // The process id in the name keeps test processes that run at the same time off each other's
  // file.
  const auto prefsFile = std::filesystem::temp_directory_path() /
                         ("motorua-garage-prefs-" + std::to_string(::getpid()) + ".json");
  // A file left by an earlier process with the same id would feed its choices into the first half
  // of the test.
  std::filesystem::remove(prefsFile);
  // The owner's first run and its restart both use this setup, so the shared path is what carries
  // the choices from one World to the next.
  DeviceSetup ownerSetup = session.setup;
  ownerSetup.prefsPath = prefsFile.string();

  startHost();
  GameDevice& owner = session.addClient(ownerSetup);
  const std::uint64_t ownerId = owner.manager->localClientId();
  GameObject* bike = &spawnBikeFor(ownerId);
  ASSERT_TRUE(pumpUntil([&] { return copyOn(owner, *bike) != nullptr; }));
  settle();
  GameObject& mine = *copyOn(owner, *bike);
  // Both changes are made before the third device joins, so that device can't have seen them
  // happen and must get them as part of the bike's current state.
  slotOf(mine, "Guidão").active.set(1);
  ModPiece& exhaust = partOf(mine, "Escapamento", 0);
  exhaust.SetColorSecondary({0.25f, 0.5f, 0.75f, 1});
  exhaust.ColorsUpdate();
  settle();

  GameDevice& late = session.addClient();
  ASSERT_TRUE(pumpUntil([&] { return copyOn(late, *bike) != nullptr; }));
  settle();
  GameObject& seenLate = *copyOn(late, *bike);
  EXPECT_EQ(shown(seenLate, "Guidão"), (std::vector<bool>{false, true}));
  EXPECT_TRUE(near(painted(partOf(seenLate, "Escapamento", 0), ColorSlot::Secondary),
                   Color{0.25f, 0.5f, 0.75f, 1}, 1e-6f));

  // The owner's device restarts: a new World on the same preference file, a new bike.
  owner.world->frame();  // the last changes reach the file
  // The host is the first device and the owner the second, hence begin() + 1. The references
  // owner, mine and exhaust must not be used after this.
  session.devices.erase(session.devices.begin() + 1);
  settle();
  GameDevice& again = session.addClient(ownerSetup);
  // The id is asked for again because the restarted device is a new client. The new bike stands 5
  // units along x from the first one.
  bike = &spawnBikeFor(again.manager->localClientId(), {5, 0.3f, 0});
  ASSERT_TRUE(pumpUntil([&] { return copyOn(again, *bike) && copyOn(late, *bike); }));
  settle();
  for (GameDevice* d : {host, &again, &late}) {
    GameObject& b = *copyOn(*d, *bike);
    EXPECT_EQ(shown(b, "Guidão"), (std::vector<bool>{false, true}));
    EXPECT_TRUE(near(painted(partOf(b, "Escapamento", 0), ColorSlot::Secondary),
                     Color{0.25f, 0.5f, 0.75f, 1}, 1e-6f))
        << "published from the start, not only after a garage visit";
  }
  // The devices go first, so no World is still using the preference file when it is deleted.
  session.devices.clear();
  std::filesystem::remove(prefsFile);
}

// The slot has three parts, so 0 to 2 are valid. The values tried are the nearest one on each
// side, -1 and 3, and one far outside. A stored index must survive unchanged rather than be
// clamped to a valid one.
TEST_F(Parts, AnIndexOutsideTheSlotHidesEveryPartAndIsKept) {
  startHost();
  for (int stored : {-1, 3, 1000}) {
    host->world->prefs().setInt(kSlotKey, stored);
    // The stored index doubles as the x position, which keeps the three bikes apart.
    GameObject& b = spawnBikeFor(0, {float(stored), 0.3f, 0});
    host->world->runFrames(2);
    EXPECT_EQ(shown(b, "Escapamento"), (std::vector<bool>{false, false, false})) << stored;
    EXPECT_EQ(host->world->prefs().getInt(kSlotKey), stored);
    EXPECT_EQ(slotOf(b, "Escapamento").mounted(), nullptr);
  }
  // Such an index counts as a legal state in which nothing is mounted, so it must not be logged as
  // an error.
  EXPECT_FALSE(host->world->log().contains("out of range", LogLevel::Error));
}

TEST(StoredColours, ComeBackOpaqueAndDamagedOnesAreIgnored) {
  // The look of the first exhaust in the bike's template, repeated here; a change to those
  // template colours has to be made here too.
  const Color primaryTemplate{0.12f, 0.12f, 0.14f, 1}, secondaryTemplate{0.85f, 0.65f, 0.1f, 1};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string stem = "Moto0_Escape Curto_Piece_";
  // One start of a bike: what the store holds beforehand and what the first exhaust must show
  // afterwards.
  struct Case {
    const char* what;
    std::optional<Color> primary, secondary;  // stored (nullopt: no key)
    Color wantPrimary, wantSecondary;
  } cases[] = {
      {"nothing stored: the template's look", {}, {}, primaryTemplate, secondaryTemplate},
      {"both stored", Color{0.2f, 0.4f, 0.6f}, Color{1, 0, 0}, {0.2f, 0.4f, 0.6f, 1}, {1, 0, 0, 1}},
      {"only the primary stored: the other slot white",
       Color{0.2f, 0.4f, 0.6f},
       {},
       {0.2f, 0.4f, 0.6f, 1},
       {1, 1, 1, 1}},
      {"out of range: limited", Color{2, -1, 0.5f}, {}, {1, 0, 0.5f, 1}, {1, 1, 1, 1}},
      {"not a number: as if absent",
       Color{nan, 0.5f, 0.5f},
       {},
       primaryTemplate,
       secondaryTemplate},
  };
  for (const Case& c : cases) {
    // A new device and World for each case, so colours stored for one case can't reach the next.
    GameDevice d;
    d.host();
    World& w = *d.world;
    if (c.primary) storeColor(w.prefs(), stem + "Primary_Color", *c.primary);
    if (c.secondary) storeColor(w.prefs(), stem + "Secondary_Color", *c.secondary);
    MotoController& m = spawnBike(d, 0);
    pin(m);
    w.runFrames(2);
    ModPiece& part = partOf(m.gameObject(), "Escapamento", 0);
    EXPECT_TRUE(near(painted(part, ColorSlot::Primary), c.wantPrimary, 1e-6f)) << c.what;
    EXPECT_TRUE(near(painted(part, ColorSlot::Secondary), c.wantSecondary, 1e-6f)) << c.what;
    EXPECT_TRUE(near(part.primary.value(), c.wantPrimary, 1e-6f)) << c.what << ": published";
    // The store must end up holding the colour shown, whatever it held before: a stored red of 2
    // becomes 1, and a missing or not-a-number red becomes the template's 0.12.
    const float r = w.prefs().getFloat(stem + "Primary_Color_r");
    EXPECT_FLOAT_EQ(r, c.wantPrimary.r) << c.what << ": stored as shown";
  }
}

// Both bikes come from one template, so this fails if painting changes a material they share
// instead of the bike's own.
TEST_F(Parts, PaintingOneBikeLeavesAnotherOfTheSameTemplateAlone) {
  startHost();
  GameObject& a = spawnBikeFor(0, {0, 0.3f, 0});
  GameObject& b = spawnBikeFor(0, {4, 0.3f, 0});
  host->world->runFrames(2);
  // Read before the other bike is painted; the comparison at the end has zero tolerance, so the
  // slightest change shows.
  const Color before = painted(partOf(b, "Banco", 0), ColorSlot::Primary);
  partOf(a, "Banco", 0).SetColorPrimary({0, 1, 0, 1});
  EXPECT_TRUE(near(painted(partOf(a, "Banco", 0), ColorSlot::Primary), Color{0, 1, 0, 1}, 0));
  EXPECT_TRUE(near(painted(partOf(b, "Banco", 0), ColorSlot::Primary), before, 0));
}

// The menu's carousel offers these bikes; each keeps its own garage choices, so what was
// mounted on one never shows on another.
TEST_F(Parts, EachBikeOfTheCarouselKeepsItsOwnChoices) {
  const char* carousel[] = {"CityMoto", "CityMotoEsportiva", "CityMotoTrilha", "PoliceMoto"};
  // The expected visibility of a slot with n parts of which one is mounted: oneOf(3, 2) gives
  // {false, false, true}.
  auto oneOf = [](int n, int chosen) {
    std::vector<bool> v(std::size_t(n), false);
    v[std::size_t(chosen)] = true;
    return v;
  };
  startHost();
  // Exhausts 0, 1, 2, 0 and seats 0, 0, 1, 1: no two bikes alike.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(carousel[k]);
    MotoController& m = spawnFor(0, {6.0f * float(k), 0.3f, 0}, carousel[k]);
    pin(m);
    host->world->frame();
    slotOf(m.gameObject(), "Escapamento").active.set(k % 3);
    slotOf(m.gameObject(), "Banco").active.set(k / 2);
    // The bike is destroyed once its choices are set, so what the second loop sees must come from
    // the store and not from a live bike.
    host->world->destroy(m.gameObject());
    host->world->frame();
  }
  // Checking waits until all four bikes have stored their choices. If they shared a key, the last
  // bike's exhaust 0 and seat 1 would show on all of them, and the second bike, which expects
  // exhaust 1, would fail.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(carousel[k]);
    MotoController& m = spawnFor(0, {6.0f * float(k), 0.3f, 0}, carousel[k]);
    pin(m);
    host->world->frame();
    EXPECT_EQ(shown(m.gameObject(), "Escapamento"), oneOf(3, k % 3));
    EXPECT_EQ(shown(m.gameObject(), "Banco"), oneOf(2, k / 2));
  }
}

TEST_F(Parts, ASlotWithoutItsMaterialIsNeverPaintedOrPublished) {
  startHost();
  MotoController& m = spawnFor(0, {0, 0.3f, 0});
  pin(m);
  ModPiece& part = partOf(m.gameObject(), "Banco", 0);
  // Changed before the World runs any frame with this bike, so the slot is already wrong when the
  // part looks for its material.
  part.PrimaryColor.index = 7;  // the renderer has two
  part.PrimaryColor.name = "Cor";
  host->world->runFrames(2);
  EXPECT_EQ(part.PrimaryColor.material, nullptr);
  EXPECT_EQ(part.PrimaryColor.name, "Cor");
  // Taken before the attempt to paint, to show that the refused call leaves the body as it was.
  const Color body = painted(part, ColorSlot::Primary);
  part.SetColorPrimary({1, 0, 0, 1});
  EXPECT_TRUE(host->world->log().contains("Primary Material is not assigned.", LogLevel::Warning));
  EXPECT_TRUE(near(painted(part, ColorSlot::Primary), body, 0));
  part.ColorsUpdate();
  EXPECT_TRUE(near(part.primary.value(), Color::white(), 0)) << "never published";
  EXPECT_NE(part.SecondaryColor.material, nullptr) << "the other slot still binds";
}

// Two records are equal when their indices match, whatever their colours. On the wire it is the
// other way round: three 4-byte floats travel and the index does not, so 9 is written and 0 comes
// back.
TEST(ColorRecord, EqualByIndexAndCarriedAsTwelveBytesOfColour) {
  EXPECT_EQ(ColorIndex(1, 0, 0, 3), ColorIndex(0, 1, 0, 3));
  EXPECT_FALSE(ColorIndex(1, 0, 0, 3) == ColorIndex(1, 0, 0, 4));
  wire::Writer w;
  ColorIndex(0.25f, 0.5f, 1, 9).write(w);
  ASSERT_EQ(w.bytes().size(), size_t(ColorIndex::kWireSize));
  wire::Reader in(w.bytes());
  auto back = ColorIndex::read(in);
  ASSERT_TRUE(back);
  // Exact comparison is sound because 0.25, 0.5 and 1 have exact float values.
  EXPECT_EQ(back.value().r, 0.25f);
  EXPECT_EQ(back.value().g, 0.5f);
  EXPECT_EQ(back.value().b, 1.f);
  EXPECT_EQ(back.value().index, 0);
  // Eight bytes hold two of the three floats, so the read must fail rather than return a partly
  // filled colour.
  wire::Reader shortIn(w.bytes().subspan(0, 8));
  EXPECT_FALSE(ColorIndex::read(shortIn));
}

}  // namespace
}  // namespace motorua::test
