/*
 * Exercises PrefStore both in memory and against real files, where values flushed by one store are
 * loaded by a second one on the same path, so that the file is judged and not the memory. An
 * optional Log passed to the store lets the tests count how often a problem is reported. The
 * permission, kill and concurrent-save cases fork, since they need another user or a process that
 * can die. Tests that touch the disk own a TempFile, whose folder goes when the test ends.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"

namespace motorua {
namespace {

// A folder of its own per test, so leftovers beside the file are seen.
struct TempFile {
  // The process id and the test's name keep folders apart when test processes run side by side.
  // current_test_info() is null outside a running test, so a TempFile must be built inside one.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("motorua-prefs-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Built from dir, so it has to stay declared after it: members are initialised in the order of
  // declaration.
  std::string path = (dir / "prefs.json").string();
  TempFile() { std::filesystem::create_directories(dir); }
  ~TempFile() {
    std::error_code ec;
    // A test may have taken write permission from the folder, and without it the entries inside
    // could not be removed. The error_code forms keep a failure here from throwing out of a
    // destructor.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }
  /// Names in the folder other than the store's own file.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename() != "prefs.json") out.push_back(e.path().filename().string());
    return out;
  }
};

// Gives the bytes unchanged. A file that is absent, unreadable or empty gives an empty string, so
// a caller that must tell these apart has to check by other means.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Runs `body` in a child process that file permissions bind (an unprivileged user when the
/// tests run as root, who reads and writes everything) and returns what it reported: empty
/// when all went as expected.
std::string unprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid < 0) return "no fork";
  // The child must leave through _exit and never return into the test: otherwise the caller's
  // TempFile would be destroyed there too and delete the folder while the parent still uses it.
  if (pid == 0) {
    ::close(fds[0]);
    std::string report;
    // The group is changed first, because once the process has given up user id 0 it may no longer
    // change its group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      report = "cannot drop privileges";
    if (report.empty()) report = body();
    (void)!::write(fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buf[512];
  // The read returns 0 only when every write end is closed, hence the parent closes its own copy
  // first. Draining the pipe before waitpid also keeps a child with a long report from blocking on
  // a full pipe while the parent waits for it.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Catches a child ended by a signal, whose report may be empty and would otherwise pass as
  // success.
  if (!WIFEXITED(status)) return "the child died: " + report;
  return report;
}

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

TEST(Prefs, EveryAcceptedValueComesBackExactly) {
  TempFile f;
  // Includes negative zero and the smallest denormals, which a rounded or shortened decimal form
  // would lose.
  const float floats[] = {0.1f,
                          1.0f / 3.0f,
                          123456.789f,
                          -0.0f,
                          1e-38f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::denorm_min(),
                          -std::numeric_limits<float>::denorm_min()};
  const int ints[] = {0, -5, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  // Strings with a NUL inside are given their length, as the plain constructor would stop at the
  // NUL: 3 + 1 + 6 = 10 bytes.
  const std::string strings[] = {"",
                                 "Sala cheia \"aspas\" \n linha",
                                 std::string("nul\0inside", 10),
                                 "\x01\x1f\x7f controle",
                                 "ação 🏍️ \xF4\x8F\xBF\xBF",
                                 std::string(5000, 'x')};
  // Used as prefixes, so the empty one yields names such as "f0" and "i0". Four prefixes with 9
  // floats, 4 ints and 6 strings make 76 entries.
  const std::string keys[] = {"k", "", "Chave-ÇÃO", std::string("a\0b", 3)};
  {
    PrefStore p(f.path);
    for (size_t k = 0; k < std::size(keys); ++k) {
      for (size_t i = 0; i < std::size(floats); ++i)
        p.setFloat(keys[k] + "f" + std::to_string(i), floats[i]);
      for (size_t i = 0; i < std::size(ints); ++i)
        p.setInt(keys[k] + "i" + std::to_string(i), ints[i]);
      for (size_t i = 0; i < std::size(strings); ++i)
        p.setString(keys[k] + "s" + std::to_string(i), strings[i]);
    }
    ASSERT_TRUE(p.flush().ok());
  }
  PrefStore q(f.path);
  ASSERT_TRUE(q.load().ok());
  for (size_t k = 0; k < std::size(keys); ++k) {
    for (size_t i = 0; i < std::size(floats); ++i) {
      // The fallbacks 99 and "?" are not among the stored values, so a lost entry cannot pass for
      // a found one.
      float got = q.getFloat(keys[k] + "f" + std::to_string(i), 99);
      // Compared by bytes because == holds -0.0f and 0.0f equal and would miss a lost sign.
      EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << floats[i] << " under " << k;
    }
    for (size_t i = 0; i < std::size(ints); ++i)
      EXPECT_EQ(q.getInt(keys[k] + "i" + std::to_string(i), 99), ints[i]) << k;
    for (size_t i = 0; i < std::size(strings); ++i)
      EXPECT_EQ(q.getString(keys[k] + "s" + std::to_string(i), "?"), strings[i])
          << i << " under " << k;
  }
}

TEST(Prefs, ValuesThatCannotComeBackAreRefusedWhenSetWithOneWarning) {
  Log log;
  PrefStore p({}, &log);
  struct Case {
    const char* key;
    float f;
    const char* text;  // nullptr: a float case
  };
  // The key doubles as the case's name, and f is ignored where text is set.
  const Case cases[] = {
      {"nan", NAN, nullptr},        {"inf", INFINITY, nullptr},
      {"-inf", -INFINITY, nullptr}, {"stray continuation", 0, "a\x80"},
      {"overlong", 0, "\xC0\xAF"},  {"surrogate", 0, "\xED\xA0\x80"},
      {"cut short", 0, "\xE2\x82"},
  };
  for (const Case& c : cases) {
    // An accepted value goes in first, so that the checks below can tell a refused write from one
    // that clears or replaces the entry.
    c.text ? p.setString(c.key, "ok") : p.setFloat(c.key, 2.5f);
    log.clear();
    for (int i = 0; i < 3; ++i) c.text ? p.setString(c.key, c.text) : p.setFloat(c.key, c.f);
    std::string warning =
        c.text ? "refused text that is not UTF-8 for '" + std::string(c.key) + "'"
               : "refused a float that is not finite for '" + std::string(c.key) + "'";
    EXPECT_EQ(log.count(warning), 1u) << c.key << ": said once, not at every write";
    if (c.text) {
      EXPECT_EQ(p.getString(c.key), "ok") << c.key << ": the value stays as it was";
    } else {
      EXPECT_EQ(p.getFloat(c.key), 2.5f) << c.key << ": the value stays as it was";
    }
  }
  log.clear();
  // Two different keys through two setters still give one line, whereas refused values are
  // reported for each key.
  p.setInt("i\xFF", 1);
  p.setString("s\xFF", "x");
  EXPECT_FALSE(p.hasKey("i\xFF"));
  EXPECT_FALSE(p.hasKey("s\xFF"));
  EXPECT_EQ(log.count("refused a key that is not UTF-8"), 1u);
}

TEST(Prefs, ValuesOutsideTheirTypeInTheFileAreLeftOutWithAWarning) {
  TempFile f;
  // The stream is a temporary, closed at the end of the statement, so the whole text is on disk
  // before the load. "big" is one above the largest int and would wrap to -2147483648; "over" lies
  // beyond the largest float, about 3.4028e38, and would become infinite.
  std::ofstream(f.path)
      << R"({"int": {"big": 2147483648, "small": -2147483649, "huge": 18446744073709551615,
                                      "max": 2147483647, "min": -2147483648, "half": 1.5},
                             "float": {"over": 3.5e38, "under": -1e39, "max": 3.4028234663852886e38, "n": 0.25},
                             "string": {"num": 3, "s": "ok"}})";
  Log log;
  PrefStore p(f.path, &log);
  ASSERT_TRUE(p.load().ok());
  EXPECT_EQ(p.getInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(p.getInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(p.getFloat("max"), std::numeric_limits<float>::max());
  EXPECT_EQ(p.getFloat("n"), 0.25f);
  EXPECT_EQ(p.getString("s"), "ok");
  // The single warning has to name every entry left out, in quotes, while the good entries beside
  // them still load.
  for (const char* k : {"big", "small", "huge", "half", "over", "under", "num"}) {
    EXPECT_FALSE(p.hasKey(k)) << k << " neither wraps nor turns infinite";
    EXPECT_TRUE(log.contains(std::string("'") + k + "'", LogLevel::Warning)) << k;
  }
  EXPECT_EQ(log.count("do not fit their type"), 1u) << "one warning for the file";
}

TEST(Prefs, AWorldWritesChangesAtTheEndOfTheFrame) {
  TempFile f;
  {
    WorldOptions o;
    o.prefsPath = f.path;
    World w(o);
    w.prefs().setInt("IdBike", 3);
    // Setting a value does not write by itself. Both checks run while the World is alive, so it is
    // the frame that wrote the file and not the World's destruction.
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
    // Never ends by itself; only the parent's kill stops it. Each generation fills the text with a
    // letter unlike the one before, such as 'c' for 2 and 'd' for 3, so a mix of two would show.
    for (int g = 2;; ++g) {
      p.setInt("generation", g);
      p.setString("big", std::string(1 << 20, char('a' + g % 26)));
      (void)p.flush();
    }
  }
  usleep(200 * 1000);
  // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a write.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  PrefStore q(f.path);
  ASSERT_TRUE(q.load().ok()) << "the file is never seen half-written";
  int gen = q.getInt("generation", -1);
  // Generation 1 is what the parent saved, and remains valid if no save of the child was
  // completed.
  EXPECT_GE(gen, 1);
  std::string big = q.getString("big");
  ASSERT_EQ(big.size(), size_t(1) << 20);
  EXPECT_EQ(big.find_first_not_of(big[0]), std::string::npos) << "one generation, whole";
}

TEST(Prefs, ProcessesSavingOneFileNeverTearIt) {
  TempFile f;
  {
    PrefStore p(f.path);
    p.setString("big", std::string(1 << 16, 'a'));
    ASSERT_TRUE(p.flush().ok());
  }
  // Returns in the parent only, with -1 if the fork failed. Each child alternates between two
  // letters that no other writer uses, 'b' and 'c' for the first, so a text mixed from two saves
  // has more than one letter.
  auto writer = [&](char letter) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    PrefStore p(f.path);
    for (int g = 0; g < 150; ++g) {
      p.setString("big", std::string(1 << 16, char(letter + g % 2)));
      (void)p.flush();
    }
    ::_exit(0);
  };
  // Four writers at once: with one temporary name they all write into one file.
  pid_t writers[] = {writer('b'), writer('m'), writer('p'), writer('x')};
  for (pid_t w : writers) ASSERT_GT(w, 0);
  int reads = 0, torn = 0;
  for (size_t alive = std::size(writers); alive > 0;) {
    PrefStore q(f.path);
    auto r = q.load();
    std::string big = q.getString("big");
    ++reads;
    // Torn means a failed load, a wrong length or mixed letters. The length is tested before
    // big[0] is looked at.
    if (!r.ok() || big.size() != size_t(1) << 16 ||
        big.find_first_not_of(big[0]) != std::string::npos)
      ++torn;
    // Frees the name for the next failed load, which would otherwise choose a numbered one.
    if (!r.ok()) std::filesystem::rename(f.path + ".damaged", f.path + ".seen");
    alive = 0;
    for (pid_t& w : writers)
      if (w > 0) {
        // With WNOHANG the call gives 0 while the writer still runs. A finished one is set to 0
        // and skipped from then on, since waitpid(0) would wait for other children.
        if (waitpid(w, nullptr, WNOHANG) == w)
          w = 0;
        else
          ++alive;
      }
  }
  std::printf("%d reads while four processes saved, %d torn\n", reads, torn);  // reported
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_TRUE(f.leftovers().empty()) << "no temporary file is left behind";
}

TEST(Prefs, ADamagedFileIsKeptAsideAndTheStoreStartsOnDefaults) {
  TempFile f;
  const std::string damaged = "{\"int\": {\"a\": 1}, ";
  std::ofstream(f.path) << damaged;
  // Takes the first name for a damaged file, so the store has to find another, ".damaged-2".
  std::ofstream(f.path + ".damaged") << "an older one";
  Log log;
  {
    PrefStore p(f.path, &log);
    EXPECT_FALSE(p.load().ok());
    EXPECT_EQ(p.getInt("a", 5), 5);
    EXPECT_EQ(log.count("is damaged; kept as '" + f.path + ".damaged-2'"), 1u);
    // Saving goes on because the bad file has been moved out of the way, so nothing of it can be
    // overwritten.
    EXPECT_TRUE(p.saving());
    p.setInt("a", 2);
    ASSERT_TRUE(p.flush().ok());
  }
  EXPECT_EQ(readFile(f.path + ".damaged-2"), damaged);
  EXPECT_EQ(readFile(f.path + ".damaged"), "an older one") << "an earlier one is kept too";
  PrefStore q(f.path);
  ASSERT_TRUE(q.load().ok());
  EXPECT_EQ(q.getInt("a"), 2);
}

TEST(Prefs, AFileThatCannotBeReadIsNeverWrittenOver) {
  TempFile f;
  std::ofstream(f.path) << R"({"int": {"money": 900}})";
  std::filesystem::permissions(f.path, std::filesystem::perms::none);
  // The folder is open to all, so the child could replace the file there. Only the store's own
  // restraint after the failed load protects the money.
  std::filesystem::permissions(f.dir, std::filesystem::perms::all);
  std::string report = unprivileged([&]() -> std::string {
    Log log;
    PrefStore p(f.path, &log);
    if (p.load().ok()) return "the load did not fail";
    p.setInt("money", 0);
    (void)p.flush();
    (void)p.flush();
    if (p.getInt("money") != 0) return "the value did not stay in memory";
    if (log.count("cannot read '" + f.path + "'") != 1) return "not said once";
    return {};
  });
  EXPECT_EQ(report, "");
  // The owner needs read permission back before the contents can be compared.
  std::filesystem::permissions(f.path, std::filesystem::perms::owner_read);
  EXPECT_EQ(readFile(f.path), R"({"int": {"money": 900}})");
  EXPECT_TRUE(f.leftovers().empty());
}

TEST(Prefs, AFolderThatCannotBeWrittenIsSaidOnceAndTheGamePlaysOn) {
  TempFile f;
  namespace fs = std::filesystem;
  // The folder can be listed and entered but nothing can be created in it. The bits for others
  // matter when the tests run as root, as the child is then a different user.
  fs::permissions(f.dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  std::string report = unprivileged([&]() -> std::string {
    WorldOptions o;
    o.prefsPath = f.path;
    World w(o);
    // The value changes in each of the 30 frames, so each has something new to save, yet the
    // message may appear once only.
    for (int i = 0; i < 30; ++i) {
      w.prefs().setInt("frame", i);
      w.frame(0.02);
    }
    if (w.prefs().getInt("frame") != 29) return "the store lost its values";
    if (w.log().count("playing on without saving") != 1)
      return "said " + std::to_string(w.log().count("playing on without saving")) + " times";
    if (w.log().contains("preferences", LogLevel::Error)) return "logged as an error";
    return {};
  });
  EXPECT_EQ(report, "");
  EXPECT_FALSE(std::filesystem::exists(f.path));
}

}  // namespace
}  // namespace motorua
