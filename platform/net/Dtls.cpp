/*
 * Runs DTLS 1.2 with pre-shared keys through OpenSSL without touching a socket: the caller feeds
 * in received datagrams and takes out those to send. A custom BIO holds one incoming datagram and
 * a queue of outgoing ones, while decrypted messages wait in a second queue. The server keeps a
 * listener that answers a first hello with a cookie bound to the sender's address. When a hello
 * brings back a valid cookie, that listener becomes the peer's link and a fresh one replaces it.
 * OpenSSL's callbacks find their link through the SSL app data.
 */
#include "platform/net/Dtls.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace motorua::net {

namespace {

// Forward secrecy from the ephemeral exchange; the key authenticates both sides.
constexpr const char* kCiphers = "ECDHE-PSK-CHACHA20-POLY1305";
constexpr double kCookieLifetime = 30;  // s per cookie generation; the previous one still counts
constexpr std::size_t kCookieSize = 16;
constexpr std::size_t kMaxQueued = 64;  // datagrams or messages waiting; more are dropped

// Datagrams or messages back to back in one buffer, so a steady flow allocates nothing.
class Queue {
 public:
  bool push(const void* data, std::size_t n) {
    if (sizes_.size() - head_ >= kMaxQueued) return false;
    auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
    sizes_.push_back(n);
    return true;
  }
  // One call uses up one whole entry, even if out is shorter. A 10-byte entry read into 4 bytes
  // returns 4, but offset_ moves by 10, so the next call starts at the next entry.
  std::size_t pop(std::span<std::uint8_t> out) {
    if (head_ == sizes_.size()) return 0;
    std::size_t n = sizes_[head_++];
    std::size_t copied = std::min(n, out.size());
    std::memcpy(out.data(), bytes_.data() + offset_, copied);
    offset_ += n;
    if (head_ == sizes_.size()) clear();
    return copied;
  }
  bool empty() const { return head_ == sizes_.size(); }
  void clear() {
    bytes_.clear();
    sizes_.clear();
    head_ = offset_ = 0;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> sizes_;
  std::size_t head_ = 0, offset_ = 0;
};

// The BIO under every link: a read takes the one datagram fed in, a write queues one datagram,
// so record boundaries survive.
struct Wire {
  std::span<const std::uint8_t> in;
  bool hasIn = false;
  Queue out;
};

int bioWrite(BIO* b, const char* data, int n) {
  auto* w = static_cast<Wire*>(BIO_get_data(b));
  if (n <= 0) return 0;
  w->out.push(data, std::size_t(n));  // a full queue drops, as a datagram network would
  return n;
}

int bioRead(BIO* b, char* data, int n) {
  auto* w = static_cast<Wire*>(BIO_get_data(b));
  BIO_clear_retry_flags(b);
  if (!w->hasIn) {
    // The retry flag turns this -1 into SSL_ERROR_WANT_READ, which advance treats as waiting;
    // without it the link would be marked failed.
    BIO_set_retry_read(b);
    return -1;
  }
  // The datagram is spent even if n is too small for it, as with a datagram socket, so a later
  // read never sees its tail.
  w->hasIn = false;
  std::size_t k = std::min(w->in.size(), std::size_t(std::max(n, 0)));
  if (k) std::memcpy(data, w->in.data(), k);
  return int(k);
}

long bioCtrl(BIO* b, int cmd, long, void*) {
  auto* w = static_cast<Wire*>(BIO_get_data(b));
  switch (cmd) {
    case BIO_CTRL_FLUSH:
      return 1;
    case BIO_CTRL_PENDING:
      return w && w->hasIn ? long(w->in.size()) : 0;
    case BIO_CTRL_DGRAM_QUERY_MTU:
    case BIO_CTRL_DGRAM_GET_FALLBACK_MTU:
      return long(kDtlsMaxDatagram);
    case BIO_CTRL_DGRAM_SET_NEXT_TIMEOUT:
      return 1;
    default:
      return 0;
  }
}

int bioCreate(BIO* b) {
  // BIO_read and BIO_write refuse a BIO whose init flag is not set.
  BIO_set_init(b, 1);
  return 1;
}

// Built on first use and kept for the life of the process; the static local makes that first build
// thread-safe.
BIO_METHOD* wireMethod() {
  static BIO_METHOD* m = [] {
    BIO_METHOD* bm = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "motorua datagram");
    BIO_meth_set_write(bm, bioWrite);
    BIO_meth_set_read(bm, bioRead);
    BIO_meth_set_ctrl(bm, bioCtrl);
    BIO_meth_set_create(bm, bioCreate);
    return bm;
  }();
  return m;
}

bool configure(SSL_CTX* ctx) {
  // Equal minimum and maximum pin the version. A null ctx gives false, so callers can pass the
  // result of SSL_CTX_new unchecked.
  return ctx && SSL_CTX_set_min_proto_version(ctx, DTLS1_2_VERSION) == 1 &&
         SSL_CTX_set_max_proto_version(ctx, DTLS1_2_VERSION) == 1 &&
         SSL_CTX_set_cipher_list(ctx, kCiphers) == 1;
}

}  // namespace

struct DtlsServer::Impl {
  std::vector<std::uint8_t> secret;
  KeyLookup lookup;
  SSL_CTX* ctx = nullptr;
  // Seconds, as given to the latest accept call; cookies are made and checked against this time.
  double now = 0;
  std::unique_ptr<DtlsLink::Impl> listener;
  BIO_ADDR* peer = nullptr;

  std::unique_ptr<DtlsLink::Impl> newListener();
  void cookie(std::span<const std::uint8_t> source, long generation, std::uint8_t* out) const;
};

// Must stay at one address after attach, because the BIO points to wire and the SSL to the whole
// object. Ownership therefore moves by unique_ptr.
struct DtlsLink::Impl {
  SSL* ssl = nullptr;
  Wire wire;
  Queue plain;
  bool server = false;
  bool connected = false;
  bool failed = false;
  // On a client the name it offers; on a server empty until the handshake completes, then the name
  // the peer used.
  std::string identity;
  std::vector<std::uint8_t> key;            // client side
  std::vector<std::uint8_t> source;         // server side: the address the cookie binds
  const DtlsServer::Impl* owner = nullptr;  // server side: for cookie checks on resent hellos

  ~Impl() {
    if (ssl) SSL_free(ssl);
    OPENSSL_cleanse(key.data(), key.size());
  }

  bool attach(SSL_CTX* ctx) {
    ssl = ctx ? SSL_new(ctx) : nullptr;
    if (!ssl) return false;
    BIO* b = BIO_new(wireMethod());
    if (!b) return false;
    BIO_set_data(b, &wire);
    // Giving the same BIO for both directions hands over its single reference, so SSL_free also
    // frees it.
    SSL_set_bio(ssl, b, b);
    SSL_set_options(ssl, SSL_OP_NO_QUERY_MTU);
    SSL_set_mtu(ssl, long(kDtlsMaxDatagram));
    SSL_set_app_data(ssl, this);
    return true;
  }

  // Handshake while needed, then every message the fed datagram carried.
  void advance() {
    if (failed) return;
    if (!connected) {
      int r = server ? SSL_accept(ssl) : SSL_connect(ssl);
      if (r == 1) {
        connected = true;
        if (server) {
          const char* id = SSL_get_psk_identity(ssl);
          identity = id ? id : "";
        }
      } else {
        int e = SSL_get_error(ssl, r);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) failed = true;
      }
    }
    // The call that completes the handshake goes straight on to reading. The loop normally ends
    // with WANT_READ once the datagram is used up. A close from the peer sets failed, but messages
    // already in plain can still be read.
    if (connected) {
      std::uint8_t buf[kDtlsMaxDatagram];
      for (;;) {
        int n = SSL_read(ssl, buf, int(sizeof buf));
        if (n > 0) {
          plain.push(buf, std::size_t(n));
          continue;
        }
        int e = SSL_get_error(ssl, n);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) failed = true;
        break;
      }
    }
    // wire.in only borrows the caller's bytes, so it must not be read after this call.
    wire.hasIn = false;
    // SSL_get_error also looks at the thread's error queue, so an entry left here could make a
    // later WANT_READ look like a failure, even on another link.
    ERR_clear_error();
  }
};

namespace {

unsigned int clientPsk(SSL* ssl, const char*, char* identity, unsigned int maxIdentity,
                       unsigned char* psk, unsigned int maxPsk) {
  auto* l = static_cast<DtlsLink::Impl*>(SSL_get_app_data(ssl));
  // The extra byte is for the terminating NUL that OpenSSL expects after the identity. Returning 0
  // ends the handshake.
  if (!l || l->identity.size() + 1 > maxIdentity || l->key.size() > maxPsk) return 0;
  std::memcpy(identity, l->identity.c_str(), l->identity.size() + 1);
  std::memcpy(psk, l->key.data(), l->key.size());
  return unsigned(l->key.size());
}

unsigned int serverPsk(SSL* ssl, const char* identity, unsigned char* psk, unsigned int maxPsk) {
  auto* l = static_cast<DtlsLink::Impl*>(SSL_get_app_data(ssl));
  if (!l || !l->owner || !identity) return 0;
  std::vector<std::uint8_t> key;
  // An unknown identity, an empty key and a key too long for the buffer all return 0, which fails
  // the handshake.
  bool ok = l->owner->lookup(identity, key) && !key.empty() && key.size() <= maxPsk;
  if (ok) std::memcpy(psk, key.data(), key.size());
  OPENSSL_cleanse(key.data(), key.size());
  return ok ? unsigned(key.size()) : 0;
}

long generation(double now) {
  // With a lifetime of 30, times 0 to just under 30 are generation 0 and 65 is generation 2.
  return long(std::floor(now / kCookieLifetime));
}

int makeCookie(SSL* ssl, unsigned char* cookie, unsigned int* len) {
  auto* l = static_cast<DtlsLink::Impl*>(SSL_get_app_data(ssl));
  if (!l || !l->owner) return 0;
  l->owner->cookie(l->source, generation(l->owner->now), cookie);
  *len = unsigned(kCookieSize);
  return 1;
}

int checkCookie(SSL* ssl, const unsigned char* cookie, unsigned int len) {
  auto* l = static_cast<DtlsLink::Impl*>(SSL_get_app_data(ssl));
  if (!l || !l->owner || len != kCookieSize) return 0;
  long g = generation(l->owner->now);
  // Trying the previous generation too carries cookies over a boundary: one made at 29 s is
  // accepted until just before 60 s. A cookie thus lasts between 30 and 60 s, depending on when it
  // was made.
  for (long k : {g, g - 1}) {
    // HMAC-SHA256 writes 32 bytes, so the buffer must be larger than the 16 bytes compared.
    std::uint8_t want[EVP_MAX_MD_SIZE];
    l->owner->cookie(l->source, k, want);
    if (CRYPTO_memcmp(want, cookie, kCookieSize) == 0) return 1;
  }
  return 0;
}

SSL_CTX* clientContext() {
  static SSL_CTX* ctx = [] {
    SSL_CTX* c = SSL_CTX_new(DTLS_client_method());
    if (!configure(c)) return static_cast<SSL_CTX*>(nullptr);
    SSL_CTX_set_psk_client_callback(c, clientPsk);
    return c;
  }();
  return ctx;
}

}  // namespace

// ---- link ----

DtlsLink::DtlsLink(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DtlsLink::~DtlsLink() = default;

std::unique_ptr<DtlsLink> DtlsLink::client(std::string identity,
                                           std::span<const std::uint8_t> key) {
  auto impl = std::make_unique<Impl>();
  impl->identity = std::move(identity);
  impl->key.assign(key.begin(), key.end());
  if (!impl->attach(clientContext())) return nullptr;
  SSL_set_connect_state(impl->ssl);
  // With no input yet, this queues the first hello, which the caller must fetch with takeDatagram
  // and send.
  impl->advance();
  return std::unique_ptr<DtlsLink>(new DtlsLink(std::move(impl)));
}

bool DtlsLink::receive(std::span<const std::uint8_t> datagram) {
  if (impl_->failed) return false;
  impl_->wire.in = datagram;
  impl_->wire.hasIn = true;
  impl_->advance();
  return !impl_->failed;
}

std::size_t DtlsLink::read(std::span<std::uint8_t> out) {
  return impl_->plain.pop(out);
}

// True means the message was encrypted and passed to the outgoing queue, not that it arrived; a
// full queue drops it and still reports success.
bool DtlsLink::send(std::span<const std::uint8_t> message) {
  if (!impl_->connected || impl_->failed || message.empty() || message.size() > kDtlsMaxPlaintext)
    return false;
  int n = SSL_write(impl_->ssl, message.data(), int(message.size()));
  ERR_clear_error();
  return n == int(message.size());
}

std::size_t DtlsLink::takeDatagram(std::span<std::uint8_t> out) {
  return impl_->wire.out.pop(out);
}

void DtlsLink::tick() {
  if (impl_->failed) return;
  // Resends the last handshake flight if OpenSSL's timer has run out, so it has to be called
  // regularly while connecting. The datagrams land in the outgoing queue.
  DTLSv1_handle_timeout(impl_->ssl);
  ERR_clear_error();
}

void DtlsLink::close() {
  // The close notice is only queued. takeDatagram does not check failed, so the caller can still
  // fetch and send it after this call.
  if (impl_->connected && !impl_->failed) SSL_shutdown(impl_->ssl);
  ERR_clear_error();
  impl_->failed = true;
}

bool DtlsLink::connected() const {
  return impl_->connected && !impl_->failed;
}
bool DtlsLink::failed() const {
  return impl_->failed;
}
const std::string& DtlsLink::identity() const {
  return impl_->identity;
}

// ---- server ----

void DtlsServer::Impl::cookie(std::span<const std::uint8_t> source, long gen,
                              std::uint8_t* out) const {
  std::vector<std::uint8_t> msg(source.begin(), source.end());
  // The generation is appended lowest byte first: 258 becomes 02 01 followed by six zero bytes.
  for (int i = 0; i < 8; ++i) msg.push_back(std::uint8_t(std::uint64_t(gen) >> (8 * i)));
  unsigned int len = 0;
  HMAC(EVP_sha256(), secret.data(), int(secret.size()), msg.data(), msg.size(), out, &len);
}

std::unique_ptr<DtlsLink::Impl> DtlsServer::Impl::newListener() {
  auto l = std::make_unique<DtlsLink::Impl>();
  l->server = true;
  // A plain pointer: the server's Impl must outlive any link whose handshake can still call the
  // key lookup or cookie callbacks.
  l->owner = this;
  if (!l->attach(ctx)) return nullptr;
  SSL_set_accept_state(l->ssl);
  return l;
}

DtlsServer::DtlsServer(std::span<const std::uint8_t> cookieSecret, KeyLookup lookup)
    : impl_(std::make_unique<Impl>()) {
  impl_->secret.assign(cookieSecret.begin(), cookieSecret.end());
  impl_->lookup = std::move(lookup);
  impl_->ctx = SSL_CTX_new(DTLS_server_method());
  if (configure(impl_->ctx)) {
    SSL_CTX_set_psk_server_callback(impl_->ctx, serverPsk);
    SSL_CTX_set_cookie_generate_cb(impl_->ctx, makeCookie);
    SSL_CTX_set_cookie_verify_cb(impl_->ctx, checkCookie);
    impl_->listener = impl_->newListener();
  }
  impl_->peer = BIO_ADDR_new();
}

DtlsServer::~DtlsServer() {
  impl_->listener.reset();
  if (impl_->peer) BIO_ADDR_free(impl_->peer);
  // SSL_new took a reference for each link, so this releases only the server's own hold on the
  // context.
  if (impl_->ctx) SSL_CTX_free(impl_->ctx);
  OPENSSL_cleanse(impl_->secret.data(), impl_->secret.size());
}

// For datagrams from an address that has no link yet. The result holds a cookie reply to send, a
// new link, or neither when the datagram is ignored. A new link's first answer is not in reply; it
// waits in that link's takeDatagram.
DtlsServer::Accepted DtlsServer::accept(std::span<const std::uint8_t> source,
                                        std::span<const std::uint8_t> datagram, double now,
                                        std::span<std::uint8_t> reply) {
  Accepted a;
  if (!impl_->listener || !impl_->peer) return a;
  impl_->now = now;
  DtlsLink::Impl& l = *impl_->listener;
  l.source.assign(source.begin(), source.end());
  l.wire.in = datagram;
  l.wire.hasIn = true;
  int r = DTLSv1_listen(l.ssl, impl_->peer);
  l.wire.hasIn = false;
  ERR_clear_error();
  a.replySize = l.wire.out.pop(reply);
  // The listener is shared by all unknown senders, so nothing queued for this one may remain for
  // the next.
  l.wire.out.clear();
  if (r != 1) return a;
  std::unique_ptr<DtlsLink::Impl> made = std::move(impl_->listener);
  impl_->listener = impl_->newListener();
  made->advance();  // answers the hello it kept
  a.link.reset(new DtlsLink(std::move(made)));
  return a;
}

}  // namespace motorua::net
