// The real motorua-services as a process: its first line, the root probe over HTTP and HTTPS,
// the error shape, the secret file, the request log and a clean stop on SIGTERM.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "testkit/ServicesProcess.h"

namespace motorua::server {
namespace {

namespace fs = std::filesystem;
using motorua::test::ServicesProcess;
using nlohmann::json;

// Each test starts the real program on a scratch directory and judges it from outside, by its
// replies, its output lines, its exit status and the secret file it leaves. Starts that should
// fail are checked by a non-zero status and by the reason in the first line of output. Processes
// within one test share the directory, so a later one finds the secret of an earlier one.
class Program : public ::testing::Test {
 protected:
  motorua::test::ScratchDir scratch{
      "motorua-services-" +
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  const fs::path& dir = scratch.path;
};

TEST_F(Program, FirstLineGivesBoundPortsAndSigtermStopsIt) {
  ServicesProcess server(MOTORUA_SERVICES_BINARY, dir.string());
  ASSERT_TRUE(server.started()) << server.firstLine();
  EXPECT_EQ(server.scheme(), "http");
  EXPECT_NE(server.relayPort(), 0);
  // Both ports are bound at the same time and must be told apart in the first line.
  EXPECT_NE(server.relayPort(), server.httpPort());

  httplib::Client client("127.0.0.1", server.httpPort());
  auto root = client.Get("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->status, 200);

  auto missing = client.Get("/no/such/route");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  json body = json::parse(missing->body);
  EXPECT_EQ(body["error"]["kind"], "not_found");
  EXPECT_TRUE(body["error"]["message"].is_string());

  // 20,000 spaces are not valid JSON either, so the 413 shows that the size is judged before the
  // content.
  auto big = client.Post("/v1/auth/anonymous", std::string(20000, ' '), "application/json");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(json::parse(big->body)["error"]["kind"], "payload_too_large");

  // Comes before the lines are read, because the last one expected is written on stopping.
  EXPECT_EQ(server.stop(), 0);
  auto lines = server.lines();
  EXPECT_EQ(lines.back(), "motorua-services stopped");
  int logged = 0;
  // Each match adds 1, since a bool converts to an int. The space that ends the prefix makes sure
  // that 404 is the whole status.
  for (auto& l : lines) logged += l.starts_with("GET /no/such/route 404 ");
  EXPECT_EQ(logged, 1) << "one log line per request";
}

TEST_F(Program, MakesAPrivateSecretOnceAndRefusesAReadableOne) {
  std::string first;
  {
    ServicesProcess server(MOTORUA_SERVICES_BINARY, dir.string());
    ASSERT_TRUE(server.started());
    struct stat st {};
    ASSERT_EQ(::stat(server.secretFile().c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for the rest.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    std::ifstream(server.secretFile()) >> first;
    // The secret is written as hex, so 64 characters stand for 32 bytes.
    EXPECT_GE(first.size(), 64u);
    EXPECT_EQ(server.stop(), 0) << "a stop right after start-up is not lost";
  }
  {
    ServicesProcess again(MOTORUA_SERVICES_BINARY, dir.string());
    ASSERT_TRUE(again.started());
    std::string second;
    std::ifstream(again.secretFile()) >> second;
    EXPECT_EQ(second, first) << "an existing secret is kept";
  }
  // Lets the group and others read the secret. The program must then refuse to start, not tighten
  // the file or replace the secret.
  fs::permissions(dir / "services.secret", fs::perms(0644));
  ServicesProcess refused(MOTORUA_SERVICES_BINARY, dir.string());
  EXPECT_FALSE(refused.started());
  EXPECT_NE(refused.stop(), 0);
  // An ASSERT, because front() on an empty list is undefined.
  ASSERT_FALSE(refused.lines().empty());
  EXPECT_NE(refused.lines().front().find("readable by others"), std::string::npos);
}

TEST_F(Program, RefusesBadFlagsAndUnbindableAddresses) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // The relay address is from a range reserved for documentation, which no machine should have as
  // its own, so binding it fails. The two certificate files are never made.
  const Case cases[] = {
      {{"--http", "nowhere"}, "--http: expected HOST:PORT"},
      {{"--relay", "203.0.113.7:0"}, "--relay 203.0.113.7:0: cannot bind"},
      {{"--cert", (dir / "none.pem").string(), "--key", (dir / "none.key").string()},
       "cannot load the certificate"},
  };
  for (const Case& c : cases) {
    ServicesProcess server(MOTORUA_SERVICES_BINARY, dir.string(), c.args);
    EXPECT_FALSE(server.started()) << c.says;
    EXPECT_NE(server.stop(), 0) << c.says;
    auto lines = server.lines();
    ASSERT_FALSE(lines.empty()) << c.says;
    EXPECT_NE(lines.front().find(c.says), std::string::npos) << lines.front();
  }
}

TEST_F(Program, AnswersTheRootOverHttpsWithACertificateMadeHere) {
  std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  // Has to run before the server starts, which is given the paths of both files.
  ASSERT_TRUE(motorua::test::makeTestCertificate(dir));
  ServicesProcess server(MOTORUA_SERVICES_BINARY, dir.string(), {"--cert", cert, "--key", key});
  ASSERT_TRUE(server.started()) << server.firstLine();
  EXPECT_EQ(server.scheme(), "https");

  httplib::SSLClient checked("127.0.0.1", server.httpPort());
  // The certificate made here is its own authority, so this client accepts the server while still
  // verifying it.
  checked.set_ca_cert_path(cert.c_str());
  checked.enable_server_certificate_verification(true);
  auto ok = checked.Get("/");
  ASSERT_TRUE(ok) << httplib::to_string(ok.error());
  EXPECT_EQ(ok->status, 200);

  httplib::SSLClient untrusting("127.0.0.1", server.httpPort());
  untrusting.enable_server_certificate_verification(true);
  EXPECT_FALSE(untrusting.Get("/")) << "a certificate nobody vouches for is refused";

  httplib::Client plain("127.0.0.1", server.httpPort());
  // A server that waits for a TLS handshake may never answer plain HTTP, so the wait ends after
  // two seconds.
  plain.set_read_timeout(2);
  auto clear = plain.Get("/");
  // A dropped connection and an error status both pass; only a 200 in clear text fails.
  EXPECT_TRUE(!clear || clear->status != 200) << "no answer in clear text";
  // The refused handshake and the plain request must not keep the server from stopping with status
  // 0.
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
}  // namespace motorua::server
