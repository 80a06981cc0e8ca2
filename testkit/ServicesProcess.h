#pragma once
// Starts the real motorua-services as a child process on free loopback ports, for tests.
// Its output is read on a thread, so the server never blocks on a full pipe.

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace motorua::test {

/// An empty folder under the system's temporary one, named after `name` and this process,
/// removed with the object.
struct ScratchDir {
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path path;
};

/// A self-signed certificate for 127.0.0.1 and its key, made now with the openssl command in
/// `dir` (cert.pem, key.pem); false when that failed.
bool makeTestCertificate(const std::filesystem::path& dir);

class ServicesProcess {
 public:
  /// Starts `binary` with --http 127.0.0.1:0 --relay 127.0.0.1:0 --secret-file in `dir` plus
  /// `extraArgs`, and waits for its first line. `started()` tells whether that line came.
  ServicesProcess(const std::string& binary, const std::string& dir,
                  std::vector<std::string> extraArgs = {});
  ~ServicesProcess();
  ServicesProcess(const ServicesProcess&) = delete;
  ServicesProcess& operator=(const ServicesProcess&) = delete;

  bool started() const { return httpPort_ != 0; }
  const std::string& firstLine() const { return firstLine_; }
  /// "http" or "https"
  const std::string& scheme() const { return scheme_; }
  std::uint16_t httpPort() const { return httpPort_; }
  std::uint16_t relayPort() const { return relayPort_; }
  /// "http://127.0.0.1:PORT" (or https).
  std::string baseUrl() const;
  const std::string& secretFile() const { return secretFile_; }

  /// Every output line so far, the first included.
  std::vector<std::string> lines() const;
  /// The output lines once `done` holds for them, or as they are after `seconds`. A request's
  /// line is written after its answer has gone, so it may come after the caller has the answer.
  std::vector<std::string> linesWhen(
      const std::function<bool(const std::vector<std::string>&)>& done, double seconds = 10) const;
  /// Sends SIGTERM and waits; the exit status, or -1 when it had to be killed or died by a signal.
  int stop();
  pid_t pid() const { return pid_; }

 private:
  void readOutput(int fd);

  pid_t pid_ = -1;
  std::string secretFile_, firstLine_, scheme_;
  std::uint16_t httpPort_ = 0, relayPort_ = 0;
  std::thread reader_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool eof_ = false;
  int status_ = -2;  // -2: still running
};

}  // namespace motorua::test
