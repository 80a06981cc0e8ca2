// Clothing, texture switching and the turntable: local cosmetics, one component each.

#include "garage/ClothingSwitcher.h"
#include "garage/OficinaSystem.h"
#include "garage/RotateAndScaleSlider.h"
#include "garage/TextureSwitcher.h"
#include "platform/core/Prefs.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Ui.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

// Each case runs one operation in a fresh World and checks both the item shown and the number
// stored. With 3 items, Next from 2 wraps to 0 and Prev from 0 wraps to 2. A stored 7 is outside
// the list: starting shows nothing and leaves it stored, Next gives 0, and Prev only counts down
// to 6, still showing nothing. With no items the stored number moves all the same, to 0 or -1.
TEST(Clothing, CyclesWithWrapAroundAndKeepsTheChoice) {
  enum Op { Start, Next, Prev };
  struct Case {
    int items;
    std::optional<int> stored;  // under the key before start
    Op op;
    int wantShown;  // -1: none
    std::optional<int> wantStored;
  } cases[] = {
      {3, 2, Next, 0, 0},    {3, 0, Prev, 2, 2},   {3, {}, Start, 0, {}}, {0, {}, Next, -1, 0},
      {0, {}, Prev, -1, -1}, {3, 7, Start, -1, 7}, {3, 7, Next, 0, 0},    {3, 7, Prev, -1, 6},
  };
  for (const Case& c : cases) {
    World w;
    // Stored before the component exists, so that its start finds the value; an empty optional
    // leaves the key absent.
    if (c.stored) w.prefs().setInt("Roupa", *c.stored);
    auto& s = w.createObject("Closet").addComponent<ClothingSwitcher>();
    s.clothingIndexStoreKey = "Roupa";
    std::vector<GameObject*> items;
    for (int i = 0; i < c.items; ++i) {
      items.push_back(&w.createObject("Jaqueta" + std::to_string(i)));
      s.clothingItems.emplace_back(items.back());
    }
    // The store key and the items must be in place by now, because the first frame runs the
    // component's start.
    w.frame();  // start
    if (c.op == Next) s.NextClothing();
    if (c.op == Prev) s.PreviousClothing();
    for (int i = 0; i < c.items; ++i)
      EXPECT_EQ(items[size_t(i)]->activeSelf(), i == c.wantShown)
          << c.items << " items, op " << c.op << ", item " << i;
    // No case expects -99, so a missing key fails the comparison instead of passing as a stored
    // number.
    if (c.wantStored)
      EXPECT_EQ(w.prefs().getInt("Roupa", -99), *c.wantStored) << c.items << " op " << c.op;
    else
      EXPECT_FALSE(w.prefs().hasKey("Roupa")) << "starting stores nothing";
  }
}

class Textures : public ::testing::Test {
 protected:
  World w;
  // Declared after w because members are initialised in order of declaration and this one needs
  // the World.
  RenderWorld& render = w.systemOrAdd<RenderWorld>();
  const std::vector<std::string> names{"garage/Xadrez", "garage/Listras", "garage/Chamas",
                                       "garage/Bolinhas"};
  // Sets the fields before the frame that runs onStart, which reads the names once; names changed
  // after that frame would not be loaded.
  TextureSwitcher& make(int index, std::vector<std::string> textures, std::string material) {
    auto& t = w.createObject("Vitrine").addComponent<TextureSwitcher>();
    t.material = std::move(material);
    t.textures = std::move(textures);
    t.currentTextureIndex = index;
    w.frame();
    return t;
  }
  // Asks RenderWorld for the material by name instead of asking the switcher, so it sees what
  // other users of the material see. A material without a main texture gives an empty string.
  std::string shownOn(const char* material) {
    auto tex = render.material(material).value()->mainTexture();
    return tex ? tex->name : "";
  }
};

TEST_F(Textures, CycleThroughTheListOnTheSharedMaterial) {
  // Two renderers share the helmet's material: both change.
  auto& a = w.createObject("A").addComponent<MeshRenderer>();
  a.setSharedMaterials({render.material("garage/CapaceteVitrine").value()});
  // Starting on the last of the four textures makes both steps cross the ends: Next goes from 3 to
  // 0, Previous from 0 back to 3.
  TextureSwitcher& t = make(3, names, "garage/CapaceteVitrine");
  EXPECT_EQ(shownOn("garage/CapaceteVitrine"), "garage/Bolinhas");
  t.NextTexture();
  EXPECT_EQ(shownOn("garage/CapaceteVitrine"), "garage/Xadrez");
  EXPECT_EQ(a.sharedMaterials()[0]->mainTexture()->name, "garage/Xadrez");
  t.PreviousTexture();
  EXPECT_EQ(shownOn("garage/CapaceteVitrine"), "garage/Bolinhas");
  const auto* tex = render.material("garage/CapaceteVitrine").value()->mainTexture().get();
  ASSERT_NE(tex, nullptr);
  EXPECT_GT(tex->width, 0);
  // The pixel data holds four values for each pixel, so its size also shows that the image was
  // really loaded.
  EXPECT_EQ(tex->rgba.size(), size_t(tex->width) * size_t(tex->height) * 4);
}

TEST_F(Textures, AnIndexOutsideTheListIsBroughtIntoIt) {
  TextureSwitcher& t = make(-1, names, "garage/CapaceteVitrine");
  // The public field itself is corrected, not just the texture picked from it.
  EXPECT_EQ(t.currentTextureIndex, 3);
  EXPECT_EQ(shownOn("garage/CapaceteVitrine"), "garage/Bolinhas");
}

TEST_F(Textures, WithoutMaterialOrTexturesTheyLogAndChangeNothing) {
  // The two passes stop at different places. Without textures, both steps return before touching
  // the index. Without a material, the textures do load and the index moves to 1 and back, but
  // apply has no material to change.
  for (auto [textures, material] :
       {std::pair{std::vector<std::string>{}, std::string("garage/CapaceteVitrine")},
        std::pair{names, std::string()}}) {
    TextureSwitcher& t = make(0, textures, material);
    EXPECT_TRUE(w.log().contains(
        "Certifique-se de atribuir um material e adicionar texturas ao array.", LogLevel::Error));
    t.NextTexture();
    t.PreviousTexture();
    EXPECT_EQ(shownOn("garage/CapaceteVitrine"), "");
  }
}

TEST(Turntable, TheSliderSetsTheHeadingAndOverwritesAnyOtherTurn) {
  World w;
  auto& slider = w.createObject("Girar").addComponent<Slider>();
  slider.maxValue = 36;
  GameObject& stand = w.createObject("Pedestal");
  auto& turn = stand.addComponent<RotateAndScaleSlider>();
  turn.rotationSlider = &slider;
  slider.setValue(4.5f);
  // The pitch of 20 and roll of 30 are there to be wiped out: after the frame only the heading of
  // 4.5 * 10 = 45 degrees may remain.
  stand.transform().setEulerAngles({20, 0, 30});
  w.frame();
  EXPECT_FLOAT_EQ(turn.angleSliderNumber, 45);
  EXPECT_TRUE(nearRot(stand.transform().rotation(), Quat::euler(0, 45, 0), 0.01f));
  slider.setValue(36);
  w.frame();
  // 36 * 10 = 360 degrees, which is the same rotation as none, so it is compared with the
  // identity.
  EXPECT_TRUE(nearRot(stand.transform().rotation(), Quat::identity(), 0.01f)) << "a full turn";
  EXPECT_EQ(stand.transform().localScale(), Vec3(1, 1, 1)) << "nothing is scaled";
}

// The garage's showroom on the test ride, as a player reaches it from the garage canvas.
TEST(Showroom, TheGaragePanelSwitchesJacketAndHelmetAndTurnsThePedestal) {
  GameDevice d(gameSetup("TestRide", false));
  World& w = *d.world;
  w.frame();
  GameObject& canvas = *OficinaSystem::Instance(w)->oficinaCanvas;
  // Opens the canvas directly, without riding to the spot and pressing the enter button; the frame
  // after it lets the newly active components start before the panel is used.
  canvas.setActive(true);
  w.frame();
  Ui& ui = w.systemOrAdd<Ui>();
  // Goes through the pedestal with findChild because World::find sees active objects only, and one
  // of the jackets is hidden.
  auto jacket = [&](int i) {
    return w.find("Oficina/Vitrine/Pedestal")->findChild("Jaqueta" + std::to_string(i));
  };
  EXPECT_TRUE(jacket(0)->activeSelf());
  EXPECT_FALSE(jacket(1)->activeSelf());
  ASSERT_TRUE(ui.click("Oficina/OficinaCanvas/VitrinePainel/RoupaProxima").ok());
  ASSERT_TRUE(ui.click("Oficina/OficinaCanvas/VitrinePainel/CapaceteProximo").ok());
  ASSERT_TRUE(ui.slide("Oficina/OficinaCanvas/VitrinePainel/Girar", 9).ok());
  w.frame();
  w.frame();
  EXPECT_TRUE(jacket(1)->activeSelf());
  EXPECT_FALSE(jacket(0)->activeSelf());
  // The jacket choice is written to the preferences, unlike the helmet texture, which lives only
  // on the material.
  EXPECT_EQ(w.prefs().getInt("CurrentClothingIndex"), 1);
  auto helmet = w.systemOrAdd<RenderWorld>().material("garage/CapaceteVitrine").value();
  ASSERT_NE(helmet->mainTexture(), nullptr);
  EXPECT_EQ(helmet->mainTexture()->name, "garage/Listras");
  // The slider was set to 9, and 9 * 10 = 90 degrees.
  EXPECT_NEAR(w.find("Oficina/Vitrine/Pedestal")->transform().eulerAngles().y, 90, 0.01);
  // TextureSwitcher logs this text when its material or its textures did not load, so its absence
  // shows that the scene's names resolve.
  EXPECT_FALSE(w.log().contains("Certifique-se"));
}

}  // namespace
}  // namespace motorua::test
