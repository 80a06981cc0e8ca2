#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/core/Prefs.h"
#include "platform/core/World.h"

namespace motorua {
namespace {

struct TempFile {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("motorua-prefs-" + std::to_string(::getpid()) + ".json"))
                         .string();
  ~TempFile() {
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".tmp");
  }
};

TEST(Prefs, TypesAreKeptApartAndMissingReadsGiveTheDefault) {
  PrefStore p;
  p.setInt("Mode", 2);
  p.setString("playername", "Zé");
  EXPECT_EQ(p.getInt("Mode"), 2);
  EXPECT_EQ(p.getFloat("Mode", -1), -1) << "an int is not a float";
  EXPECT_EQ(p.getString("Mode", "none"), "none");
  EXPECT_EQ(p.getInt("mode", 7), 7) << "keys are case-sensitive";
  EXPECT_EQ(p.getString("playername"), "Zé");
  EXPECT_TRUE(p.hasKey("Mode"));
  EXPECT_FALSE(p.hasKey("IdBike"));
}

TEST(Prefs, ValuesSurviveAReloadWithFloatsExact) {
  TempFile f;
  const float floats[] = {0.1f,
                          1.0f / 3.0f,
                          123456.789f,
                          -0.0f,
                          1e-38f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min()};
  {
    PrefStore p(f.path);
    for (size_t i = 0; i < std::size(floats); ++i) p.setFloat("f" + std::to_string(i), floats[i]);
    p.setInt("money", -5);
    p.setString("error", "Sala cheia \"aspas\" \n linha");
    ASSERT_TRUE(p.flush().ok());
  }
  PrefStore q(f.path);
  ASSERT_TRUE(q.load().ok());
  for (size_t i = 0; i < std::size(floats); ++i) {
    float got = q.getFloat("f" + std::to_string(i), 99);
    EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << floats[i];
  }
  EXPECT_EQ(q.getInt("money"), -5);
  EXPECT_EQ(q.getString("error"), "Sala cheia \"aspas\" \n linha");
}

TEST(Prefs, AWorldWritesChangesAtTheEndOfTheFrame) {
  TempFile f;
  {
    WorldOptions o;
    o.prefsPath = f.path;
    World w(o);
    w.prefs().setInt("IdBike", 3);
    EXPECT_FALSE(std::filesystem::exists(f.path));
    w.frame(0.02);
    EXPECT_TRUE(std::filesystem::exists(f.path));
  }
  PrefStore q(f.path);
  ASSERT_TRUE(q.load().ok());
  EXPECT_EQ(q.getInt("IdBike"), 3);
}

TEST(Prefs, AStoreKilledMidWriteStillReadsBackWhole) {
  TempFile f;
  {
    PrefStore p(f.path);
    p.setString("big", std::string(1 << 20, 'a'));
    p.setInt("generation", 1);
    ASSERT_TRUE(p.flush().ok());
  }
  // A child process rewrites the store again and again and is killed mid-way.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    PrefStore p(f.path);
    (void)p.load();
    for (int g = 2;; ++g) {
      p.setInt("generation", g);
      p.setString("big", std::string(1 << 20, char('a' + g % 26)));
      (void)p.flush();
    }
  }
  usleep(200 * 1000);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  PrefStore q(f.path);
  ASSERT_TRUE(q.load().ok()) << "the file is never seen half-written";
  int gen = q.getInt("generation", -1);
  EXPECT_GE(gen, 1);
  std::string big = q.getString("big");
  ASSERT_EQ(big.size(), size_t(1) << 20);
  EXPECT_EQ(big.find_first_not_of(big[0]), std::string::npos) << "one generation, whole";
}

TEST(Prefs, ADamagedFileIsRefusedNotCrashed) {
  TempFile f;
  std::ofstream(f.path) << "{\"int\": {\"a\": 1}, ";
  PrefStore p(f.path);
  EXPECT_FALSE(p.load().ok());
  EXPECT_EQ(p.getInt("a", 5), 5);
}

}  // namespace
}  // namespace motorua
