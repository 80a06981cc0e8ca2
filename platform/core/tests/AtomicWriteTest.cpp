// Whole-file writes: a failed write, wherever it fails, leaves the old file and no temporary.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/AtomicWrite.h"
#include "testkit/Content.h"

namespace motorua {
namespace {

namespace fs = std::filesystem;

// Files may grow to `bytes` only, as on a disk that fills up part way through a write; a write
// past it fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("motorua-atomic-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    target = (dir / "report.json").string();
    std::ofstream(target) << "old report";
  }
  void TearDown() override { fs::remove_all(dir); }

  /// What the folder holds besides the target: a temporary left behind shows here.
  std::vector<std::string> others() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "report.json") names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir;
  std::string target;
};

TEST_F(AtomicWrite, ReplacesTheFileWhole) {
  std::string text(100000, 'n');
  ASSERT_TRUE(writeFileAtomically(target, text));
  EXPECT_EQ(test::readText(target), text);
  EXPECT_TRUE(others().empty());
}

TEST_F(AtomicWrite, AWriteThatFailsMidwayLeavesTheOldFile) {
  Result<void> r;
  {
    FileSizeLimit limit(4096);
    r = writeFileAtomically(target, std::string(100000, 'n'));
  }
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("cannot write '" + target + "."), std::string::npos) << r.error();
  EXPECT_EQ(test::readText(target), "old report");
  EXPECT_TRUE(others().empty());
}

TEST_F(AtomicWrite, AnUnwritablePlaceIsRefusedAndLeavesNothing) {
  fs::create_directories(dir / "taken");
  const std::pair<std::string, std::string> cases[] = {
      {(dir / "no/such/dir/r.json").string(), "cannot write"},
      // The temporary file is written, then cannot take a directory's place.
      {(dir / "taken").string(), "cannot replace"},
  };
  for (auto& [path, fragment] : cases) {
    auto r = writeFileAtomically(path, "text");
    ASSERT_FALSE(r) << path;
    EXPECT_NE(r.error().find(fragment), std::string::npos) << r.error();
  }
  EXPECT_TRUE(fs::is_directory(dir / "taken"));
  EXPECT_EQ(others(), std::vector<std::string>{"taken"});
}

}  // namespace
}  // namespace motorua
