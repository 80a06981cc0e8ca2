/*
 * Turns the command line into an Options value in one pass, starting from the defaults and
 * overwriting a field for each flag. Values are checked as they are read, and rules that tie two
 * flags together are checked after the loop. The first failure sets the error text and returns
 * nullopt, so a caller doesn't see half-read options.
 */
#include "server/Options.h"

#include <algorithm>
#include <charconv>

namespace motorua::server {

std::string Endpoint::text() const {
  // Only an IPv6 host contains a colon; the brackets keep its colons apart from the one before the
  // port, so the text can be parsed again.
  bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<Endpoint> parseEndpoint(std::string_view text) {
  Endpoint e;
  std::string_view port;
  if (text.starts_with('[')) {
    auto close = text.find(']');
    // A colon must follow the bracket directly. In "[::1]:8080" the bracket closes at index 4, so
    // the host is the 3 characters from index 1 and the port starts at index 6.
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return std::nullopt;
    e.host = std::string(text.substr(1, close - 1));
    port = text.substr(close + 2);
  } else {
    auto colon = text.rfind(':');
    // More than one colon without brackets is refused, since "::1:80" doesn't show where the host
    // ends.
    if (colon == std::string_view::npos || text.find(':') != colon) return std::nullopt;
    e.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
  }
  unsigned value = 0;
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The number must use up the whole port text, so "80x" fails, and 65536 fails before the cast
  // could wrap it to 0. Port 0 passes and asks for a free port.
  if (e.host.empty() || port.empty() || ec != std::errc() || end != port.data() + port.size() ||
      value > 65535)
    return std::nullopt;
  e.port = static_cast<std::uint16_t>(value);
  return e;
}

namespace {
bool parseNumber(std::string_view s, double& out, double min, double max) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Both bounds are inclusive. A parsed "nan" fails too, because its comparisons are false.
  return ec == std::errc() && end == s.data() + s.size() && out >= min && out <= max;
}
}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      // Parsing goes on after the help flag, so a later bad argument still makes the whole parse
      // fail.
      o.help = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = flag.starts_with("--") ? flag + ": needs a value" : "unknown argument " + flag;
      return std::nullopt;
    }
    const std::string& v = args[++i];
    if (flag == "--http" || flag == "--relay") {
      auto e = parseEndpoint(v);
      if (!e) {
        error = flag + ": expected HOST:PORT, got \"" + v + "\"";
        return std::nullopt;
      }
      (flag == "--http" ? o.http : o.relay) = *e;
    } else if (flag == "--cert") {
      o.certFile = v;
    } else if (flag == "--key") {
      o.keyFile = v;
    } else if (flag == "--secret-file") {
      o.secretFile = v;
    } else if (flag == "--room-hide-after" || flag == "--room-delete-after") {
      double s = 0;
      if (!parseNumber(v, s, 0.1, 86400)) {
        error = flag + ": expected seconds between 0.1 and 86400";
        return std::nullopt;
      }
      (flag == "--room-hide-after" ? o.roomHideAfter : o.roomDeleteAfter) = s;
    } else if (flag == "--sign-ins-per-minute" || flag == "--access-token-seconds") {
      double n = 0;
      // The range test comes first so that the cast to int is defined. The cast drops the
      // fraction, so 2.5 compares with 2 and is refused, while "1e3" passes as 1000.
      if (!parseNumber(v, n, 1, 1e7) || n != static_cast<int>(n)) {
        error = flag + ": expected a whole number between 1 and 10000000";
        return std::nullopt;
      }
      (flag == "--sign-ins-per-minute" ? o.signInsPerMinute : o.accessTokenSeconds) =
          static_cast<int>(n);
    } else if (flag == "--ads-fail") {
      // A repeated flag replaces the earlier list instead of adding to it.
      o.adsFail.clear();
      // The bound is <= so that an empty last item is still seen: "banner," reads "banner", then
      // "" at index 7, which is refused. For "banner,rewarded" the second item ends at 15, and the
      // next start, 16, ends the loop.
      for (std::size_t at = 0; at <= v.size();) {
        std::size_t comma = std::min(v.find(',', at), v.size());
        std::string format = v.substr(at, comma - at);
        if (format != "all" && format != "app_open" && format != "banner" &&
            format != "interstitial" && format != "rewarded") {
          error = flag + ": expected all or formats from app_open, banner, interstitial, rewarded";
          return std::nullopt;
        }
        o.adsFail.push_back(format);
        at = comma + 1;
      }
    } else if (flag == "--ads-delay") {
      if (!parseNumber(v, o.adsDelay, 0, 60)) {
        error = flag + ": expected seconds between 0 and 60";
        return std::nullopt;
      }
    } else if (flag == "--ads-geography") {
      if (v != "eea" && v != "other") {
        error = flag + ": expected eea or other";
        return std::nullopt;
      }
      o.adsGeography = v;
    } else {
      error = "unknown flag " + flag;
      return std::nullopt;
    }
  }
  // True when exactly one of the two is set. Later code relies on this and looks at certFile alone
  // to choose HTTPS.
  if (o.certFile.empty() != o.keyFile.empty()) {
    error = "--cert and --key go together";
    return std::nullopt;
  }
  // Checked after the loop so flag order doesn't matter. Defaults count as well: a hide time of
  // 600 alone fails against the default deletion time of 300.
  if (o.roomDeleteAfter < o.roomHideAfter) {
    error = "--room-delete-after must not be shorter than --room-hide-after";
    return std::nullopt;
  }
  return o;
}

std::string usage() {
  return "usage: motorua-services [--http HOST:PORT] [--relay HOST:PORT] [--cert FILE --key FILE]\n"
         "                        [--secret-file FILE] [--room-hide-after S]\n"
         "                        [--room-delete-after S] [--sign-ins-per-minute N]\n"
         "                        [--access-token-seconds N]\n"
         "                        [--ads-fail FORMAT,...|all] [--ads-delay S]\n"
         "                        [--ads-geography eea|other]\n"
         "Port 0 binds a free port; the first output line gives the bound addresses.\n";
}

}  // namespace motorua::server
