/*
 * Runs a server program as a child, learns the two ports it picked from its first output line, and
 * ends it on request. A reader thread started by the constructor appends output lines under mutex_
 * and signals changed_; the constructor, lines() and linesWhen() look at them under that same
 * mutex. The ports stay 0, which started() takes as failure, until the whole first line has
 * parsed. stop() ends the child before joining the reader, because the reader runs until the pipe
 * closes.
 */
#include "testkit/ServicesProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern "C" char** environ;

namespace motorua::test {

// Names must differ between objects alive together in one process: the process id is the same, so
// the second would empty the first's folder.
ScratchDir::ScratchDir(const std::string& name)
    : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

ScratchDir::~ScratchDir() {
  // The error_code form reports failure without throwing, which in a destructor would end the test
  // program.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

bool makeTestCertificate(const std::filesystem::path& dir) {
  std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
      (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() + "' 2>/dev/null";
  return std::system(make.c_str()) == 0;
}

ServicesProcess::ServicesProcess(const std::string& binary, const std::string& dir,
                                 std::vector<std::string> extraArgs)
    : secretFile_(dir + "/services.secret") {
  std::vector<std::string> args = {binary,        "--http",        "127.0.0.1:0", "--relay",
                                   "127.0.0.1:0", "--secret-file", secretFile_};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  // Close-on-exec keeps the raw pipe ends out of the child; its copies on 1 and 2 stay open, since
  // dup2 clears that flag.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  int rc = posix_spawn(&pid_, binary.c_str(), &fa, nullptr, argv.data(), environ);
  // The parent's write end is closed next, even after a failed spawn: while it is open, the reader
  // would never see end of file.
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (rc != 0) {
    pid_ = -1;
    ::close(out[0]);
    return;
  }
  reader_ = std::thread([this, fd = out[0]] { readOutput(fd); });

  std::unique_lock lock(mutex_);
  // eof_ ends the wait early when the child dies without printing a line.
  changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !lines_.empty() || eof_; });
  if (lines_.empty()) return;
  firstLine_ = lines_.front();
  // "motorua-services listening http=SCHEME://127.0.0.1:PORT relay=127.0.0.1:PORT"
  const std::string head = "motorua-services listening http=", host = "://127.0.0.1:",
                    relay = " relay=127.0.0.1:";
  if (!firstLine_.starts_with(head)) return;
  auto h = firstLine_.find(host), r = firstLine_.find(relay);
  if (h == std::string::npos || r == std::string::npos || r < h) return;
  std::string scheme = firstLine_.substr(head.size(), h - head.size());
  auto number = [](const std::string& digits) {
    // Five digits keep stoi in range; 99999 passes here and is refused by the 65535 check below.
    bool ok = !digits.empty() && digits.size() <= 5 &&
              digits.find_first_not_of("0123456789") == std::string::npos;
    return ok ? std::stoi(digits) : 0;
  };
  int httpPort = number(firstLine_.substr(h + host.size(), r - h - host.size()));
  int relayPort = number(firstLine_.substr(r + relay.size()));
  if ((scheme != "http" && scheme != "https") || httpPort <= 0 || httpPort > 65535 ||
      relayPort <= 0 || relayPort > 65535)
    return;
  scheme_ = scheme;
  httpPort_ = static_cast<std::uint16_t>(httpPort);
  relayPort_ = static_cast<std::uint16_t>(relayPort);
}

ServicesProcess::~ServicesProcess() {
  stop();
}

std::string ServicesProcess::baseUrl() const {
  return scheme_ + "://127.0.0.1:" + std::to_string(httpPort_);
}

void ServicesProcess::readOutput(int fd) {
  std::string pending;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
    pending.append(buf, std::size_t(n));
    std::lock_guard lock(mutex_);
    // A read may end in mid-line: "ab\ncd" adds "ab" and leaves "cd" pending for the next read.
    for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      lines_.push_back(pending.substr(0, nl));
      pending.erase(0, nl + 1);
    }
    changed_.notify_all();
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  if (!pending.empty()) lines_.push_back(pending);
  eof_ = true;
  changed_.notify_all();
}

std::vector<std::string> ServicesProcess::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> ServicesProcess::linesWhen(
    const std::function<bool(const std::vector<std::string>&)>& done, double seconds) const {
  std::unique_lock lock(mutex_);
  // `done` runs with mutex_ held, so it must not call lines(), which would lock it again.
  changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                    [&] { return done(lines_) || eof_; });
  return lines_;
}

int ServicesProcess::stop() {
  // Once the child has been reaped its pid may belong to another process, so a second call sends
  // no signal and returns the stored status.
  if (pid_ > 0 && status_ == -2) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t done = 0;
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      status_ = -1;
    } else {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  if (reader_.joinable()) reader_.join();
  return status_ == -2 ? -1 : status_;
}

}  // namespace motorua::test
