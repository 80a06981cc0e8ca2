/*
 * Turns the JSON bodies of the create and query calls into typed requests, throwing badRequest at
 * the first thing that does not fit. Each decoder refuses unknown fields, then reads the known
 * ones through field(), which treats null like an absent field, so optional ones keep their
 * defaults. Names and data values share one strict UTF-8 decoder, nextCodePoint. What passes here
 * has the right form and size; whether a continuation token is genuine is decided later, in
 * Lobby::query.
 */
#include "server/lobby/LobbyRequests.h"

#include <charconv>

namespace motorua::server {

namespace {

// Decodes one code point at `i`, or returns -1 for a malformed sequence.
std::int32_t nextCodePoint(std::string_view s, std::size_t& i) {
  // `i` must be inside the text. It moves past the sequence on success and stays put on failure.
  unsigned char b0 = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the number of bytes that follow; a continuation byte in this
  // place matches no case and gives -1.
  int extra = b0 < 0x80             ? 0
              : (b0 & 0xe0) == 0xc0 ? 1
              : (b0 & 0xf0) == 0xe0 ? 2
              : (b0 & 0xf8) == 0xf0 ? 3
                                    : -1;
  // A sequence needs extra + 1 bytes: a three-byte lead with only two bytes left is refused before
  // reading past the end.
  if (extra < 0 || s.size() - i <= std::size_t(extra)) return -1;
  // The mask keeps the lead byte's payload bits: 0x1f, 0x0f or 0x07 for 1, 2 or 3 more bytes. For
  // E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
  std::int32_t cp = extra == 0 ? b0 : b0 & (0x3f >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xc0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3f);
  }
  // The least value that needs each length. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong; surrogates and values past 0x10ffff are refused too.
  static constexpr std::int32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
  i += std::size_t(extra) + 1;
  return cp;
}

constexpr std::int32_t kZeroWidthSpace = 0x200b;

// Characters that change how text around them is laid out or that are invisible controls:
// C0 and C1 controls, soft hyphen, the bidirectional marks, embeddings, overrides and isolates,
// zero-width and word-joining characters, byte-order mark, interlinear annotation, tags and
// noncharacters.
bool isHiddenOrControl(std::int32_t c) {
  // The test with 0xfffe matches the last two code points of every plane: 0x1ffff & 0xfffe is
  // 0xfffe, just as for 0xffff.
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xad || c == 0x34f ||
         (c >= 0x600 && c <= 0x605) || c == 0x61c || c == 0x6dd || c == 0x70f || c == 0x8e2 ||
         c == 0x115f || c == 0x1160 || c == 0x17b4 || c == 0x17b5 || (c >= 0x180b && c <= 0x180f) ||
         (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) ||
         (c >= 0x2060 && c <= 0x206f) || c == 0x3164 || (c >= 0xfe00 && c <= 0xfe0f) ||
         c == 0xfeff || c == 0xffa0 || (c >= 0xfff0 && c <= 0xfffb) ||
         (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe || (c >= 0x1d173 && c <= 0x1d17a) ||
         c == 0x110bd || c == 0x110cd || (c >= 0x13430 && c <= 0x1343f) ||
         (c >= 0x1bca0 && c <= 0x1bca3) || (c >= 0xe0000 && c <= 0xe0fff);
}

// Spaces that a name may contain but that do not count as its visible character.
bool isBlank(std::int32_t c) {
  return c == ' ' || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f ||
         c == 0x205f || c == 0x3000;
}

// The pointer leads into `body`, so it is good only while `body` lives.
const Json* field(const Json& body, const char* name) {
  auto it = body.find(name);
  return it == body.end() || it->is_null() ? nullptr : &*it;
}

void refuseUnknownFields(const Json& body, std::initializer_list<std::string_view> known) {
  for (auto it = body.begin(); it != body.end(); ++it) {
    bool ok = false;
    for (auto k : known) ok = ok || it.key() == k;
    if (!ok) throw badRequest("unknown field \"" + it.key().substr(0, 32) + "\"");
  }
}

int boundedInt(const Json& v, const char* name, int min, int max) {
  // Compared as 64-bit before the cast: 4294967297 is refused here, where a cast to int first
  // could turn it into 1. A 4.0 is not an integer to the parser and is refused as well.
  if (!v.is_number_integer() || v.get<std::int64_t>() < min || v.get<std::int64_t>() > max)
    throw badRequest(std::string(name) + " must be a whole number from " + std::to_string(min) +
                     " to " + std::to_string(max));
  return static_cast<int>(v.get<std::int64_t>());
}

bool isDataKey(std::string_view k) {
  if (k.empty() || k.size() > LobbyLimits::kKeyChars) return false;
  // Plain ranges rather than isalnum, so the locale cannot widen the set.
  for (char c : k)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

std::map<std::string, DataEntry> decodeData(const Json& data) {
  if (!data.is_object()) throw badRequest("data must be an object");
  // The entry count is checked before any entry is decoded.
  if (data.size() > LobbyLimits::kDataEntries)
    throw badRequest("data holds at most " + std::to_string(LobbyLimits::kDataEntries) +
                     " entries");
  std::map<std::string, DataEntry> out;
  for (auto it = data.begin(); it != data.end(); ++it) {
    if (!isDataKey(it.key()))
      throw badRequest("data keys are 1 to 32 characters from A-Z, a-z, 0-9 and _");
    const Json& e = it.value();
    if (!e.is_object()) throw badRequest("a data entry is {\"value\", \"visibility\"}");
    refuseUnknownFields(e, {"value", "visibility"});
    const Json* value = field(e, "value");
    if (!value || !value->is_string()) throw badRequest("a data entry's value must be a string");
    const std::string& v = value->get_ref<const std::string&>();
    // The size is in bytes, not characters: "é" takes two of them.
    if (v.size() > LobbyLimits::kValueBytes || !isValidUtf8(v))
      throw badRequest("a data value is at most 512 bytes of UTF-8");
    // An entry without a visibility is public, so it shows up in query results.
    DataEntry entry{v, Visibility::Public};
    if (const Json* vis = field(e, "visibility")) {
      if (*vis == "public")
        entry.visibility = Visibility::Public;
      else if (*vis == "member")
        entry.visibility = Visibility::Member;
      else if (*vis == "private")
        entry.visibility = Visibility::Private;
      else
        throw badRequest("visibility is \"public\", \"member\" or \"private\"");
    }
    out.emplace(it.key(), std::move(entry));
  }
  return out;
}

RoomFilter decodeFilter(const Json& f) {
  if (!f.is_object()) throw badRequest("a filter is {\"field\", \"op\", \"value\"}");
  refuseUnknownFields(f, {"field", "op", "value"});
  RoomFilter out;
  const Json* name = field(f, "field");
  // A Json that is not a string compares unequal to the text, so a number or object here ends in
  // the refusal below.
  if (name && *name == "availableSlots")
    out.field = FilterField::AvailableSlots;
  else if (name && *name == "maxPlayers")
    out.field = FilterField::MaxPlayers;
  else
    throw badRequest("filters are on availableSlots or maxPlayers");
  static const std::pair<const char*, FilterOp> kOps[] = {
      {"eq", FilterOp::Eq}, {"ne", FilterOp::Ne}, {"lt", FilterOp::Lt},
      {"le", FilterOp::Le}, {"gt", FilterOp::Gt}, {"ge", FilterOp::Ge}};
  const Json* op = field(f, "op");
  bool known = false;
  // A missing op matches no row and leaves `known` false.
  for (auto& [text, value] : kOps)
    if (op && *op == text) {
      out.op = value;
      known = true;
    }
  if (!known) throw badRequest("a filter's op is one of eq, ne, lt, le, gt, ge");
  const Json* value = field(f, "value");
  // A missing or non-string value becomes an empty text, which the check below refuses.
  std::string_view text = value && value->is_string()
                              ? std::string_view(value->get_ref<const std::string&>())
                              : std::string_view();
  // from_chars skips no spaces and takes no plus sign, and it stops at the first character that
  // does not fit: "12x" leaves `end` at the x and is refused, as is a number too large for the
  // field.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out.value);
  if (text.empty() || text.size() > 12 || ec != std::errc() || end != text.data() + text.size())
    throw badRequest("a filter's value is a decimal integer written as a string");
  return out;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  // No step in the loop header: nextCodePoint moves `i` on.
  for (std::size_t i = 0; i < text.size();)
    if (nextCodePoint(text, i) < 0) return false;
  return true;
}

bool isValidRoomName(std::string_view name) {
  if (name.empty() || name.size() > LobbyLimits::kNameBytes) return false;
  bool visible = false;
  for (std::size_t i = 0; i < name.size();) {
    std::int32_t c = nextCodePoint(name, i);
    if (c < 0) return false;
    // `i` is already past this character, so a zero-width space is accepted only as the very last
    // one; anywhere else the next test refuses it. A name made of nothing else still fails, since
    // `visible` is false.
    if (c == kZeroWidthSpace && i == name.size()) break;
    if (isHiddenOrControl(c)) return false;
    visible = visible || !isBlank(c);
  }
  return visible;
}

bool isRoomId(std::string_view id) {
  // Exactly 32 lowercase hex digits; capitals are refused, so an id has one spelling.
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

CreateRoomRequest decodeCreateRoom(const Json& body) {
  refuseUnknownFields(body, {"name", "maxPlayers", "isPrivate", "data"});
  CreateRoomRequest r;
  const Json* name = field(body, "name");
  // The order matters: get_ref may be called only once the value is known to be a string.
  if (!name || !name->is_string() || !isValidRoomName(name->get_ref<const std::string&>()))
    throw badRequest(
        "name must be 1 to 64 bytes of UTF-8 with a visible character and no control, format "
        "or direction characters");
  r.name = name->get<std::string>();
  const Json* max = field(body, "maxPlayers");
  // A null maxPlayers counts as missing too.
  if (!max) throw badRequest("maxPlayers is required");
  r.maxPlayers = boundedInt(*max, "maxPlayers", LobbyLimits::kMinPlayers, LobbyLimits::kMaxPlayers);
  if (const Json* p = field(body, "isPrivate")) {
    if (!p->is_boolean()) throw badRequest("isPrivate must be true or false");
    r.isPrivate = p->get<bool>();
  }
  if (const Json* d = field(body, "data")) r.data = decodeData(*d);
  return r;
}

QueryRequest decodeQuery(const Json& body) {
  refuseUnknownFields(body, {"count", "sampleResults", "filters", "order", "continuationToken"});
  QueryRequest q;
  if (const Json* c = field(body, "count"))
    q.count = boundedInt(*c, "count", 1, LobbyLimits::kMaxCount);
  if (const Json* s = field(body, "sampleResults")) {
    if (!s->is_boolean()) throw badRequest("sampleResults must be true or false");
    // The field may be sent, but only as false.
    if (s->get<bool>()) throw badRequest("sampled results are not offered");
  }
  if (const Json* f = field(body, "filters")) {
    if (!f->is_array() || f->size() > LobbyLimits::kFilters)
      throw badRequest("filters is a list of at most 4 filters");
    for (const Json& each : *f) q.filters.push_back(decodeFilter(each));
  }
  // Nothing is stored from the order, since there is only one: a missing order, an empty list, and
  // "created" with asc false or left out all pass and mean newest first.
  if (const Json* o = field(body, "order")) {
    if (!o->is_array() || o->size() > 1) throw badRequest("order is a list of at most one entry");
    if (o->size() == 1) {
      const Json& e = (*o)[0];
      if (!e.is_object()) throw badRequest("an order entry is {\"field\", \"asc\"}");
      refuseUnknownFields(e, {"field", "asc"});
      const Json* f = field(e, "field");
      if (!f || *f != "created") throw badRequest("rooms are ordered by created only");
      const Json* asc = field(e, "asc");
      if (asc && !asc->is_boolean()) throw badRequest("asc must be true or false");
      if (asc && asc->get<bool>()) throw badRequest("rooms are listed newest first");
    }
  }
  if (const Json* t = field(body, "continuationToken")) {
    // Checks type and length only. An empty string passes and asks for the first page, like no
    // token.
    if (!t->is_string() || t->get_ref<const std::string&>().size() > LobbyLimits::kTokenBytes)
      throw badRequest("the continuation token is not valid");
    q.continuationToken = t->get<std::string>();
  }
  return q;
}

}  // namespace motorua::server
