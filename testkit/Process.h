#pragma once
// Runs a real program of the project as a user would: its exit code and what it wrote, with HOME
// and XDG_DATA_HOME pointed into a folder of the test's and no display, so nothing of the
// machine's user is read or written.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testkit/Content.h"

extern "C" char** environ;

namespace motorua::test {

struct Outcome {
  int code = -1;  // the exit code, or 128 + the signal that ended it
  std::string out, err;
};

/// `program` with `args`, started at once in the folder `dir` (which gets home/, stdout and
/// stderr), running beside the test until waited for; killed with the object otherwise. `env`
/// entries ("NAME=value") are set over what the test's own environment holds. A
/// `fileSizeLimit` caps every file it writes, as a disk that fills up would.
class Program {
 public:
  Program(const std::string& program, std::vector<std::string> args,
          const std::filesystem::path& dir, const std::vector<std::string>& env = {},
          long fileSizeLimit = 0)
      : out_((dir / "stdout").string()), err_((dir / "stderr").string()) {
    args.insert(args.begin(), program);
    if (fileSizeLimit > 0) {
      // Ignored here, SIGXFSZ stays ignored in the child, whose write past the limit then fails.
      std::signal(SIGXFSZ, SIG_IGN);
      args.insert(args.begin(),
                  {"/usr/bin/prlimit", "--fsize=" + std::to_string(fileSizeLimit), "--"});
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> given = env;
    std::filesystem::create_directories(dir / "home");
    given.push_back("HOME=" + (dir / "home").string());
    given.push_back("XDG_DATA_HOME=" + (dir / "home/data").string());
    auto setHere = [&](const std::string& v) {
      if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=")) return true;
      for (const auto& g : given)
        if (v.starts_with(g.substr(0, g.find('=') + 1))) return true;
      return false;
    };
    std::vector<std::string> all;
    for (char** e = environ; *e; ++e)
      if (!setHere(*e)) all.push_back(*e);
    all.insert(all.end(), given.begin(), given.end());
    std::vector<char*> envp;
    for (auto& e : all) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Program() {
    if (pid_ > 0 && !outcome_) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return pid_ > 0; }
  /// Waits for it to end; its exit code and what it wrote (a code of -1 when it never started).
  const Outcome& wait() {
    if (outcome_) return *outcome_;
    outcome_.emplace();
    if (pid_ <= 0) return *outcome_;
    int status = 0;
    waitpid(pid_, &status, 0);
    // A crash shows as a signal, never as an exit code.
    outcome_->code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome_->out = readText(out_);
    outcome_->err = readText(err_);
    return *outcome_;
  }

 private:
  std::string out_, err_;
  pid_t pid_ = -1;
  std::optional<Outcome> outcome_;
};

/// Runs `program` with `args` in the folder `dir` to its end (see Program).
inline Outcome runProgram(const std::string& program, std::vector<std::string> args,
                          const std::filesystem::path& dir, long fileSizeLimit = 0) {
  return Program(program, std::move(args), dir, {}, fileSizeLimit).wait();
}

}  // namespace motorua::test
