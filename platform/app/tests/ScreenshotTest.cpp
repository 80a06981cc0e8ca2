// The window end to end: motorua opens a scene under a virtual X display, writes a screenshot
// or records its sound after a number of frames, and the picture or the sound shows what the
// scene holds.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "testkit/ServicesProcess.h"
#include "testkit/Signal.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
  int width = 0, height = 0;
  unsigned char* pixels = nullptr;  // RGB rows, top row first
  ~Picture() {
    if (pixels) stbi_image_free(pixels);
  }
  struct Rgb {
    int r, g, b;
  };
  Rgb at(int x, int y) const {
    const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 3;
    return {p[0], p[1], p[2]};
  }
  /// Reads a PNG; false when there is none.
  bool load(const fs::path& png) {
    int channels = 0;
    pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
    return pixels != nullptr;
  }
  /// The share of every other pixel of the rectangle [x0, x1) x [y0, y1) that passes `test`.
  template <class Test>
  double share(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0, all = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) ++all, n += test(at(x, y)) ? 1 : 0;
    return static_cast<double>(n) / all;
  }
};

bool onPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
  return false;
}

class WindowRun : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("motorua-window-" + std::to_string(getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

class WindowScreenshot : public WindowRun {
 protected:
  void SetUp() override {
    if (!onPath("xvfb-run") || !onPath("Xvfb"))
      GTEST_SKIP() << "Xvfb is not installed: the window test needs a virtual display";
    WindowRun::SetUp();
  }

  /// Runs motorua in a 1280 x 720 window; returns its exit code and keeps its output.
  int run(const std::string& args, std::string& output) {
    fs::path log = dir / "out.txt";
    // The X, GL and D-Bus libraries leak at exit and unload before a leak report could name
    // them, so a sanitizer build checks this run for memory errors but not for leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string env = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
    std::string cmd = env + "xvfb-run -a -s '-screen 0 1280x720x24' '" MOTORUA_EXECUTABLE "' " +
                      args + " --prefs '" + (dir / "prefs.json").string() + "' > '" + log.string() +
                      "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    output = s.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(WindowScreenshot, ShowsSkyGroundAndTheHudPanelWhereTheSceneSaysSo) {
  fs::path shot = dir / "shot.png";
  std::string output;
  ASSERT_EQ(run("--scene WindowCheck --frames 30 --screenshot '" + shot.string() + "'", output), 0)
      << output;
  Picture pic;
  ASSERT_TRUE(pic.load(shot)) << "no PNG written\n" << output;
  ASSERT_EQ(pic.width, 1280);
  ASSERT_EQ(pic.height, 720);

  // Not blank: a real scene has many colours.
  std::set<int> colours;
  for (int y = 0; y < pic.height; y += 8)
    for (int x = 0; x < pic.width; x += 8) {
      auto c = pic.at(x, y);
      colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    }
  EXPECT_GT(colours.size(), 30u);

  // The sky across the top: blue well above red and green, and lighter toward the horizon.
  for (int x : {420, 640, 1200}) {
    auto c = pic.at(x, 20);
    EXPECT_GT(c.b, 180) << x;
    EXPECT_GT(c.b, c.r + 60) << x;
    EXPECT_GT(c.b, c.g + 20) << x;
  }
  EXPECT_GT(pic.at(640, 240).r, pic.at(640, 20).r + 20) << "the horizon is paler";

  // The lit ground plane across the bottom: green.
  for (int x : {40, 640, 900}) {
    auto c = pic.at(x, 600);
    EXPECT_GT(c.g, 110) << x;
    EXPECT_GT(c.g, c.r + 40) << x;
    EXPECT_GT(c.g, c.b + 40) << x;
  }

  // The HUD panel: 300 x 80 reference pixels, anchored top left with its centre 170 px in
  // and 60 px down, painted (0.75, 0.10, 0.10); its label is white text in the middle.
  for (auto [x, y] :
       {std::pair{24, 24}, std::pair{316, 24}, std::pair{24, 96}, std::pair{316, 96}}) {
    auto c = pic.at(x, y);
    EXPECT_NEAR(c.r, 191, 6) << x << "," << y;
    EXPECT_NEAR(c.g, 26, 6) << x << "," << y;
    EXPECT_NEAR(c.b, 26, 6) << x << "," << y;
  }
  EXPECT_GT(pic.at(330, 60).b, 180) << "sky just right of the panel";
  EXPECT_GT(pic.at(170, 110).b, 180) << "sky just below the panel";
  int bright = 0;
  for (int x = 40; x < 300; ++x)
    for (int y = 45; y < 75; ++y)
      if (pic.at(x, y).g > 200) ++bright;
  EXPECT_GT(bright, 150) << "the label's white glyphs";

  // The world-space label over the post (2.5, 3.4, 3), seen from the camera at
  // (0, 3, -12) pitched 10 degrees down: a dark plate against the sky near (745, 232).
  int plate = 0;
  for (int x = 725; x < 765; ++x)
    for (int y = 224; y < 240; ++y)
      if (pic.at(x, y).b < 130) ++plate;
  EXPECT_GT(plate, 200) << "the label over the post";

  EXPECT_NE(output.find("mean frame time"), std::string::npos) << output;
}

TEST_F(WindowScreenshot, TheCityFromTheChaseCameraShowsRoadBuildingsAndSky) {
  fs::path shot = dir / "city.png";
  std::string output;
  // The menu's solo choice, which the game scene reads.
  std::ofstream(dir / "prefs.json") << R"({"int": {"Mode": 2}})";
  // The city starts on foot beside the bike, at its get-on key; two seconds after getting on
  // the chase camera has swung in behind the bike.
  const fs::path timeline = dir / "get-on.json";
  std::ofstream(timeline) << R"({"events": [
    {"time": 3.1, "type": "click", "path": "ChaveDescerUI/ChaveB"}]})";
  ASSERT_EQ(run("--scene Game --frames 306 --input '" + timeline.string() + "' --screenshot '" +
                    shot.string() + "'",
                output),
            0)
      << output;
  Picture pic;
  ASSERT_TRUE(pic.load(shot)) << "no PNG written\n" << output;
  ASSERT_EQ(pic.width, 1280);
  ASSERT_EQ(pic.height, 720);
  auto sky = [](Picture::Rgb c) { return c.b > 170 && c.b > c.r + 50; };
  auto asphalt = [](Picture::Rgb c) {
    int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi < 110 && hi - lo < 25;
  };
  // The bike stands at a crossing facing north up a street: road under it, the street's far
  // end open to the sky, and buildings rising above the horizon on both sides.
  EXPECT_GT(pic.share(200, 600, 560, 720, asphalt), 0.8) << "road in front of the bike";
  EXPECT_GT(pic.share(480, 0, 760, 30, sky), 0.5) << "sky over the street";
  EXPECT_LT(pic.share(0, 100, 300, 200, sky), 0.05) << "a building on the left";
  EXPECT_LT(pic.share(800, 110, 1100, 200, sky), 0.05) << "a building on the right";
}

// In the test ride's garage a part is recoloured from a timeline; the garage camera shows the
// bike, the part in the picked colour (a magenta nothing else in the scene has).
TEST_F(WindowScreenshot, TheGarageShowsThePartInThePickedColour) {
  const fs::path timeline = dir / "garage.json", shot = dir / "garage.png";
  // The ride starts on foot: a step right into the bike's get-on zone and the key there first.
  std::ofstream(timeline) << R"({"events": [
    {"time": 3.0, "type": "keyDown", "key": "d"}, {"time": 3.4, "type": "keyUp", "key": "d"},
    {"time": 3.6, "type": "click", "path": "ChaveDescerUI/ChaveB"},
    {"time": 4.1, "type": "click", "path": "Oficina/GarageHud/EntrarOficina"},
    {"time": 4.6, "type": "click", "path": "Oficina/OficinaCanvas/Painel/Lista/Banco"},
    {"time": 5.1, "type": "click", "path": "Oficina/OficinaCanvas/Painel/Lista/Banco Degrau"},
    {"time": 5.6, "type": "pickColor", "path": "Oficina/OficinaCanvas/ColorSelector/Picker",
     "color": [1, 0, 1, 1]}]})";
  std::string output;
  ASSERT_EQ(run("--scene TestRide --frames 420 --input '" + timeline.string() + "' --screenshot '" +
                    shot.string() + "'",
                output),
            0)
      << output;
  Picture pic;
  ASSERT_TRUE(pic.load(shot)) << "no PNG written\n" << output;
  auto magenta = [](Picture::Rgb c) {
    return c.r > 120 && c.b > 120 && c.g < c.r / 3 && c.g < c.b / 3;
  };
  // The seat, in the middle of the picture: the colour panel on the right shows the colour too,
  // so only the part of the screen left of the panel counts.
  int seat = 0;
  for (int y = 0; y < pic.height; y += 2)
    for (int x = 330; x < 900; x += 2) seat += magenta(pic.at(x, y)) ? 1 : 0;
  EXPECT_GT(seat, 300) << "the seat in the picked colour";
  int panel = 0;
  for (int y = 0; y < pic.height; y += 2)
    for (int x = 900; x < pic.width; x += 2) panel += magenta(pic.at(x, y)) ? 1 : 0;
  EXPECT_GT(panel, 100) << "the colour editor shows it";
  // The part buttons carry their pictures: gold outlines on dark, at each button's left end.
  auto gold = [](Picture::Rgb c) { return c.r > 190 && c.g > 140 && c.g < 220 && c.b < 90; };
  int pictures = 0;
  for (int y = 100; y < 260; ++y)
    for (int x = 30; x < 90; ++x) pictures += gold(pic.at(x, y)) ? 1 : 0;
  EXPECT_GT(pictures, 150) << "the part pictures on the buttons";
}

// The test ride starts on foot: once the walker has appeared it stands 2.3 m left of the bike,
// seen from behind by its own camera, its orange jacket in the middle of the picture and the
// red bike to its right.
TEST_F(WindowScreenshot, TheWalkerStandsBesideTheBikeInItsOrangeJacket) {
  fs::path shot = dir / "walker.png";
  std::string output;
  ASSERT_EQ(run("--scene TestRide --frames 200 --screenshot '" + shot.string() + "'", output), 0)
      << output;
  Picture pic;
  ASSERT_TRUE(pic.load(shot)) << "no PNG written\n" << output;
  ASSERT_EQ(pic.width, 1280);
  ASSERT_EQ(pic.height, 720);
  auto jacket = [](Picture::Rgb c) { return c.r > 180 && c.g > 60 && c.g < 150 && c.b < 60; };
  auto frame = [](Picture::Rgb c) { return c.r > 100 && c.g < 45 && c.b < 45; };
  EXPECT_GT(pic.share(600, 360, 680, 420, jacket), 0.8) << "the walker's back in the middle";
  EXPECT_LT(pic.share(0, 200, 500, 720, jacket), 0.01) << "and nowhere on its left";
  EXPECT_GT(pic.share(930, 420, 1100, 560, frame), 0.15) << "the bike to its right";
  EXPECT_LT(pic.share(880, 380, 1140, 600, jacket), 0.01) << "with no rider on it";
}

// The menu as the player first meets it: the loading scene hands over after its delay, the
// carousel's buttons stand along the bottom and the first bike, red, turns above them.
TEST_F(WindowScreenshot, TheMenuShowsTheCarouselWhereTheSceneSaysSo) {
  fs::path shot = dir / "menu.png";
  std::string output;
  ASSERT_EQ(run("--scene Loading --frames 200 --screenshot '" + shot.string() + "'", output), 0)
      << output;
  Picture pic;
  ASSERT_TRUE(pic.load(shot)) << "no PNG written\n" << output;
  ASSERT_EQ(pic.width, 1280);
  auto button = [](Picture::Rgb c) { return std::max({c.r, c.g, c.b}) < 60; };
  auto solo = [](Picture::Rgb c) { return c.g > c.r + 50 && c.g > c.b + 30 && c.g < 140; };
  auto red = [](Picture::Rgb c) { return c.r > 110 && c.g < 50 && c.b < 50; };
  // The carousel: 640 x 150 reference pixels, 30 up from the bottom, centred a third of the way
  // across (the online panel takes the right): "<" and ">" at its ends, "Selecionar" and the
  // green "Jogar sozinho" between them.
  EXPECT_GT(pic.share(112, 555, 187, 570, button), 0.9) << "the left arrow";
  EXPECT_GT(pic.share(657, 555, 732, 570, button), 0.9) << "the right arrow";
  EXPECT_GT(pic.share(222, 565, 402, 580, button), 0.9) << "the confirm button";
  EXPECT_GT(pic.share(442, 565, 622, 580, solo), 0.9) << "the solo-ride button";
  EXPECT_LT(pic.share(110, 525, 740, 545, button), 0.05) << "nothing of it above the carousel";
  EXPECT_GT(pic.share(240, 250, 600, 500, red), 0.03) << "the red bike in the showroom";
}

// The game scene's options: the button at the top right opens the panel in the middle.
TEST_F(WindowScreenshot, TheOptionsPanelOpensWhereTheSceneSaysSo) {
  fs::path shot = dir / "options.png", timeline = dir / "options.json";
  std::ofstream(dir / "prefs.json") << R"({"int": {"Mode": 2}})";
  std::ofstream(timeline) << R"({"events": [
    {"time": 1.0, "type": "click", "path": "Opcoes/BotaoOpcoes"}]})";
  std::string output;
  ASSERT_EQ(run("--scene Game --frames 120 --input '" + timeline.string() + "' --screenshot '" +
                    shot.string() + "'",
                output),
            0)
      << output;
  Picture pic;
  ASSERT_TRUE(pic.load(shot)) << "no PNG written\n" << output;
  auto panel = [](Picture::Rgb c) { return std::max({c.r, c.g, c.b}) < 40; };
  auto accent = [](Picture::Rgb c) { return c.b > 180 && c.b > c.r + 80; };
  // 820 x 600 reference pixels in the middle of the screen: x 230 ... 1050, y 60 ... 660.
  for (auto [x, y] : {std::pair{240, 70}, std::pair{1040, 70}, std::pair{240, 650},
                      std::pair{1040, 650}, std::pair{640, 540}}) {
    EXPECT_TRUE(panel(pic.at(x, y))) << x << "," << y;
  }
  int bright = 0;
  for (int x = 580; x < 700; ++x)
    for (int y = 75; y < 105; ++y) bright += pic.at(x, y).g > 200;
  EXPECT_GT(bright, 100) << "the title's white glyphs";
  int sliders = 0;
  for (int x = 500; x < 900; x += 2) sliders += accent(pic.at(x, 158)) + accent(pic.at(x, 418));
  EXPECT_GT(sliders, 300) << "the volume and draw-distance sliders, filled to the right";
}

// The menu's ads from the real motorua-services: the banner strip along the top, and after
// the play button the interstitial's overlay with its creative and close button over it all.
TEST_F(WindowScreenshot, AdsDrawTheBannerAndTheInterstitialOverlayWithItsCloseButton) {
  motorua::test::ScratchDir services("window-ads");
  motorua::test::ServicesProcess server(MOTORUA_SERVICES_BINARY, services.path.string());
  ASSERT_TRUE(server.started()) << server.firstLine();
  setenv("MOTORUA_SERVICES_URL", server.baseUrl().c_str(), 1);
  const fs::path timeline = dir / "play.json", banner = dir / "banner.png",
                 overlay = dir / "overlay.png";
  std::ofstream(timeline) << R"({"events": [
      {"time": 3.0, "type": "click", "path": "MenuHud/Carrossel/Jogar"}]})";
  std::string output;
  // The test creatives' colours (server/ads): the banner blue, the interstitial orange.
  ASSERT_EQ(run("--scene Menu --frames 170 --screenshot '" + banner.string() + "'", output), 0)
      << output;
  ASSERT_EQ(run("--scene Menu --frames 240 --input '" + timeline.string() + "' --screenshot '" +
                    overlay.string() + "'",
                output),
            0)
      << output;
  unsetenv("MOTORUA_SERVICES_URL");
  auto load = [&](Picture& pic, const fs::path& file) {
    int channels = 0;
    pic.pixels = stbi_load(file.c_str(), &pic.width, &pic.height, &channels, 3);
    return pic.pixels && pic.width == 1280 && pic.height == 720;
  };
  auto near = [](Picture::Rgb c, int r, int g, int b) {
    return std::abs(c.r - r) < 12 && std::abs(c.g - g) < 12 && std::abs(c.b - b) < 12;
  };
  Picture strip;
  ASSERT_TRUE(load(strip, banner)) << output;
  // 320 x 50 units at two pixels a unit, centred on the top edge: x 320 ... 960, the top
  // 100 rows; its headline sits in the middle.
  for (auto [x, y] : {std::pair{330, 8}, std::pair{950, 8}, std::pair{330, 92}})
    EXPECT_TRUE(near(strip.at(x, y), 41, 117, 219)) << x << "," << y;
  EXPECT_FALSE(near(strip.at(300, 8), 41, 117, 219)) << "left of the strip";
  EXPECT_FALSE(near(strip.at(330, 110), 41, 117, 219)) << "below the strip";

  Picture full;
  ASSERT_TRUE(load(full, overlay)) << output;
  // The creative, 440 x 240 units in the middle; the close button, 40 units square, 10 in
  // from the top right corner; the dark overlay everywhere else, over the banner too.
  for (auto [x, y] : {std::pair{215, 150}, std::pair{1065, 600}})
    EXPECT_TRUE(near(full.at(x, y), 219, 97, 31)) << x << "," << y;
  for (auto [x, y] : {std::pair{1185, 25}, std::pair{1255, 95}})
    EXPECT_TRUE(near(full.at(x, y), 242, 242, 242)) << x << "," << y;
  for (auto [x, y] : {std::pair{100, 100}, std::pair{330, 8}}) {
    auto c = full.at(x, y);
    EXPECT_LT(std::max({c.r, c.g, c.b}), 40) << x << "," << y;
  }
}

// The window's sound: a throttle timeline in the test ride scene, recorded through the loopback
// device, sounds the engine rising after the throttle opens.
TEST_F(WindowScreenshot, RecordsTheEngineRisingWhenTheThrottleOpens) {
  const fs::path timeline = dir / "throttle.json", wav = dir / "ride.wav";
  // The ride starts on foot: a step right into the bike's get-on zone and the key there.
  std::ofstream(timeline) << R"({"events": [
    {"time": 3.0, "type": "keyDown", "key": "d"}, {"time": 3.4, "type": "keyUp", "key": "d"},
    {"time": 3.6, "type": "click", "path": "ChaveDescerUI/ChaveB"},
    {"time": 4.0, "type": "keyDown", "key": "w"}]})";
  std::string output;
  ASSERT_EQ(run("--scene TestRide --frames 570 --input '" + timeline.string() + "' --sound '" +
                    wav.string() + "'",
                output),
            0)
      << output;
  auto clip = motorua::loadWav(wav.string(), "ride");
  ASSERT_TRUE(clip.ok()) << clip.error() << "\n" << output;
  const motorua::AudioClip& c = *clip.value();
  ASSERT_EQ(c.sampleRate, 48000);
  ASSERT_EQ(c.channels, 2);
  ASSERT_NEAR(c.length(), 9.5, 0.05);
  std::vector<float> left;
  for (size_t i = 0; i < c.samples.size(); i += 2) left.push_back(c.samples[i] / 32767.0f);
  std::span<const float> all(left);
  auto at = [&](double from, double seconds) {
    return all.subspan(static_cast<size_t>(from * c.sampleRate),
                       static_cast<size_t>(seconds * c.sampleRate));
  };
  EXPECT_GT(motorua::test::rms(at(0.4, 0.5)), 0.005) << "the idle is heard";
  const double idle = motorua::test::strongestFrequency(at(0.4, 0.5), c.sampleRate, 15, 400);
  const double revving = motorua::test::strongestFrequency(at(8.5, 0.5), c.sampleRate, 15, 400);
  EXPECT_GT(revving, idle * 2) << idle << " Hz idling, " << revving << " Hz with the throttle open";
}

TEST_F(WindowRun, WithoutADisplayItSaysSoInOneLineAndOffersHeadless) {
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY '" MOTORUA_EXECUTABLE
                    "' --scene WindowCheck --frames 2 --prefs '" +
                    (dir / "prefs.json").string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  std::ifstream in(dir / "out.txt");
  std::string line, all;
  int lines = 0;
  while (std::getline(in, line)) ++lines, all += line;
  EXPECT_EQ(lines, 1) << all;
  EXPECT_NE(all.find("--headless"), std::string::npos) << all;
}

}  // namespace
