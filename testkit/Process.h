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
#include <string>
#include <vector>

#include "testkit/Content.h"

extern "C" char** environ;

namespace motorua::test {

struct Outcome {
  int code = -1;  // the exit code, or 128 + the signal that ended it
  std::string out, err;
};

/// Runs `program` with `args` in the folder `dir` (which gets home/, stdout and stderr). A
/// `fileSizeLimit` caps every file it writes, as a disk that fills up would.
inline Outcome runProgram(const std::string& program, std::vector<std::string> args,
                          const std::filesystem::path& dir, long fileSizeLimit = 0) {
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
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    bool screen = v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=");
    if (!v.starts_with("HOME=") && !v.starts_with("XDG_DATA_HOME=") && !screen) env.push_back(v);
  }
  std::filesystem::create_directories(dir / "home");
  env.push_back("HOME=" + (dir / "home").string());
  env.push_back("XDG_DATA_HOME=" + (dir / "home/data").string());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Outcome o;
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return o;
  int status = 0;
  waitpid(pid, &status, 0);
  // A crash shows as a signal, never as an exit code.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = readText(out);
  o.err = readText(err);
  return o;
}

}  // namespace motorua::test
