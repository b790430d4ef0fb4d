// wire.cpp - msgpack encoding and checked decoding of the room protocol messages.
// Each message type lists its fields once (Describe); the writer and the reader walk that
// list, so the two directions cannot drift apart.
#include "platform/net/wire.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <msgpack.hpp>

namespace ys::net {

using namespace ys::room;

namespace {

// Extension types for the values msgpack has no word for.
constexpr int8_t kExtVec3 = 1;
constexpr int8_t kExtQuat = 2;
// A list of integers inside a PropValue travels as this extension, so the reader can tell it from
// other values. A message field that is itself a vector<int32_t> is a plain msgpack array instead.
constexpr int8_t kExtIntList = 3;

// --- field lists ------------------------------------------------------------------

template <class IO> void Describe(IO& io, Hello& m) { io(m.protocol); io(m.gameVersion); io(m.nickName); }
// The order of the io calls is the order on the wire, and their number is the count the reader
// demands. Adding, removing or reordering a field therefore changes the format for both peers.
template <class IO> void Describe(IO& io, SetNickName& m) { io(m.nickName); }
// An empty list still makes a valid message: the array then holds just the type code, and
// Reader::Fields expects nothing after it.
template <class IO> void Describe(IO&, JoinLobby&) {}
template <class IO> void Describe(IO& io, CreateRoom& m) {
  io(m.name); io(m.maxPlayers); io(m.isVisible); io(m.isOpen); io(m.props); io(m.lobbyKeys);
}
template <class IO> void Describe(IO& io, JoinRoom& m) { io(m.name); }
template <class IO> void Describe(IO&, JoinRandomRoom&) {}
template <class IO> void Describe(IO&, LeaveRoom&) {}
template <class IO> void Describe(IO& io, Rejoin& m) { io(m.room); io(m.actor); io(m.token); }
template <class IO> void Describe(IO& io, SetPlayerProps& m) { io(m.actor); io(m.props); }
template <class IO> void Describe(IO& io, SetRoomProps& m) { io(m.props); }
template <class IO> void Describe(IO& io, RpcCall& m) { io(m.target); io(m.viewId); io(m.method); io(m.args); }
template <class IO> void Describe(IO& io, Instantiate& m) {
  io(m.viewId); io(m.viewCount); io(m.resource); io(m.position); io(m.rotation); io(m.group); io(m.data);
}
template <class IO> void Describe(IO& io, DestroyObject& m) { io(m.viewId); }
template <class IO> void Describe(IO& io, StreamData& m) { io(m.viewId); io(m.values); }
template <class IO> void Describe(IO& io, TimeRequest& m) { io(m.clientTime); }

template <class IO> void Describe(IO& io, Welcome& m) { io(m.protocol); io(m.serverTime); io(m.rejoinWindow); }
template <class IO> void Describe(IO& io, Refused& m) { io(m.reason); }
template <class IO> void Describe(IO&, LobbyJoined&) {}
template <class IO> void Describe(IO& io, RoomInfo& m) {
  io(m.name); io(m.playerCount); io(m.maxPlayers); io(m.isOpen); io(m.lobbyProps);
}
template <class IO> void Describe(IO& io, RoomList& m) { io(m.full); io(m.rooms); io(m.removed); }
template <class IO> void Describe(IO& io, CreateFailed& m) { io(m.reason); }
template <class IO> void Describe(IO& io, JoinFailed& m) { io(m.reason); }
template <class IO> void Describe(IO& io, JoinRandomFailed& m) { io(m.reason); }
template <class IO> void Describe(IO& io, PlayerInfo& m) { io(m.actor); io(m.nickName); io(m.props); io(m.inactive); }
template <class IO> void Describe(IO& io, InstantiateEvent& m) { io(m.owner); io(m.object); }
template <class IO> void Describe(IO& io, Joined& m) {
  io(m.created); io(m.rejoined); io(m.name); io(m.maxPlayers); io(m.isOpen); io(m.isVisible); io(m.props);
  io(m.lobbyKeys); io(m.actor); io(m.master); io(m.players); io(m.objects); io(m.rejoinToken);
}
template <class IO> void Describe(IO&, Left&) {}
template <class IO> void Describe(IO& io, PlayerEntered& m) { io(m.player); }
template <class IO> void Describe(IO& io, PlayerLeft& m) { io(m.actor); io(m.master); }
template <class IO> void Describe(IO& io, PlayerActivity& m) { io(m.actor); io(m.inactive); io(m.master); }
template <class IO> void Describe(IO& io, NickChanged& m) { io(m.actor); io(m.nickName); }
template <class IO> void Describe(IO& io, PlayerPropsChanged& m) { io(m.actor); io(m.by); io(m.props); }
template <class IO> void Describe(IO& io, RoomPropsChanged& m) { io(m.by); io(m.props); }
template <class IO> void Describe(IO& io, RpcEvent& m) { io(m.sender); io(m.viewId); io(m.method); io(m.args); }
template <class IO> void Describe(IO& io, DestroyEvent& m) { io(m.viewIds); }
template <class IO> void Describe(IO& io, StreamEvent& m) { io(m.sender); io(m.viewId); io(m.values); }
template <class IO> void Describe(IO& io, TimeReply& m) { io(m.clientTime); io(m.serverTime); }
template <class IO> void Describe(IO& io, Denied& m) { io(m.request); io(m.reason); }

// Stands in for a Writer or Reader in Describe and counts its calls. A nested record or a list
// adds one, whatever it holds, because it takes one slot in the array.
struct FieldCounter {
  uint32_t n = 0;
  template <class T> void operator()(T&) { ++n; }
};
// Runs Describe over a default-constructed T once per type and keeps the result, so T must be
// default constructible. SetPlayerProps gives 2, and its message is then an array of 3 with the
// type code.
template <class T> uint32_t FieldCount() {
  static const uint32_t n = [] {
    T t{};
    FieldCounter c;
    Describe(c, t);
    return c.n;
  }();
  return n;
}

// --- writing ----------------------------------------------------------------------

struct StringSink {
  // Not owned: the string must outlive the sink and the Writer that holds it.
  std::string* s;
  void write(const char* p, size_t n) { s->append(p, n); }
};

// Shifts rather than copies memory, so the bytes come out little-endian on any host: 0x01020304 is
// stored as 04 03 02 01.
void PutLE32(char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Has one operator() per field type. The plain overloads win over the templates, so a type not
// named here is taken for a record and needs a Describe of its own, or it does not compile.
class Writer {
 public:
  explicit Writer(std::string& out) : sink_{&out}, pk_(sink_) {}

  // msgpack picks the shortest format for the value, so 5 takes one byte. The reader must
  // therefore accept any integer format, not one fixed width.
  void operator()(const int32_t& v) { pk_.pack_int32(v); }
  void operator()(const bool& v) { v ? pk_.pack_true() : pk_.pack_false(); }
  void operator()(const double& v) { Float64(v); }
  void operator()(const std::string& v) { Str(v); }
  // Sent as a small integer; the reader accepts 0 to 2, so a new target needs that check widened
  // as well.
  void operator()(const RpcTarget& v) { pk_.pack_uint8(static_cast<uint8_t>(v)); }
  void operator()(const Vec3& v) { Floats({v.x, v.y, v.z}, kExtVec3); }
  void operator()(const Quat& v) { Floats({v.x, v.y, v.z, v.w}, kExtQuat); }
  // Used for message fields. The same vector held in a PropValue goes through Value and becomes an
  // extension, and the Reader keeps the same split.
  void operator()(const std::vector<int32_t>& v) {
    pk_.pack_array(static_cast<uint32_t>(v.size()));
    for (int32_t i : v) pk_.pack_int32(i);
  }
  void operator()(const std::vector<std::string>& v) {
    pk_.pack_array(static_cast<uint32_t>(v.size()));
    for (auto& s : v) Str(s);
  }
  // Dispatches to the Value overloads, which give each alternative its own msgpack format. That is
  // how the reader restores the same alternative without a separate tag.
  void operator()(const PropValue& v) {
    std::visit([this](const auto& x) { Value(x); }, v);
  }
  void operator()(const ValueList& v) {
    pk_.pack_array(static_cast<uint32_t>(v.size()));
    for (auto& x : v) (*this)(x);
  }
  void operator()(const Props& v) {
    pk_.pack_map(static_cast<uint32_t>(v.size()));
    for (auto& [k, x] : v) {
      Str(k);
      (*this)(x);
    }
  }
  // Serves lists of records; the non-template overloads above take the integer, string and
  // PropValue lists.
  template <class T> void operator()(const std::vector<T>& v) {
    pk_.pack_array(static_cast<uint32_t>(v.size()));
    for (auto& x : v) (*this)(x);
  }
  // A nested record: an array of its fields.
  template <class T> void operator()(const T& rec) {
    pk_.pack_array(FieldCount<T>());
    // Describe takes a mutable reference because the Reader fills fields through it. The cast is
    // sound here because the Writer's operators take their arguments as const.
    Describe(*this, const_cast<T&>(rec));
  }
  // The type code and the fields share one flat array, with no inner array for the fields. Rejoin
  // has three fields, so it is packed as an array of 4: code, room, actor, token.
  template <class T> void Message(int code, const T& m) {
    pk_.pack_array(1 + FieldCount<T>());
    pk_.pack_int32(code);
    Describe(*this, const_cast<T&>(m));
  }

 private:
  void Str(const std::string& s) {
    pk_.pack_str(static_cast<uint32_t>(s.size()));
    pk_.pack_str_body(s.data(), static_cast<uint32_t>(s.size()));
  }
  // The buffer holds four floats at most, which is what a Quat needs; a longer list would overrun
  // it. A Vec3 gives n = 3 and a 12-byte body.
  void Floats(std::initializer_list<float> fs, int8_t type) {
    char buf[16];
    size_t n = 0;
    for (float f : fs) PutLE32(buf + 4 * n++, FloatBits(f));
    pk_.pack_ext(static_cast<uint32_t>(4 * n), type);
    pk_.pack_ext_body(buf, static_cast<uint32_t>(4 * n));
  }
  void Value(const std::monostate&) { pk_.pack_nil(); }
  void Value(const bool& b) { (*this)(b); }
  void Value(const int32_t& i) { pk_.pack_int32(i); }
  void Value(const float& f) { Float32(f); }
  void Value(const double& d) { Float64(d); }
  // msgpack-c packs whole-numbered floats as integers; the type must survive, so the
  // float formats are written by hand (0xca / 0xcb, big-endian).
  void Float32(float f) {
    // Big-endian as msgpack requires, unlike the little-endian floats inside the extensions. 1.0f
    // has the bits 0x3f800000 and is written as ca 3f 80 00 00.
    uint32_t u = FloatBits(f);
    char b[5] = {static_cast<char>(0xca)};
    for (int i = 0; i < 4; ++i) b[1 + i] = static_cast<char>((u >> (24 - 8 * i)) & 0xff);
    // Goes past the packer straight to the sink. The order of the bytes holds because the packer
    // writes through to the same sink without buffering.
    sink_.write(b, 5);
  }
  void Float64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    char b[9] = {static_cast<char>(0xcb)};
    for (int i = 0; i < 8; ++i) b[1 + i] = static_cast<char>((u >> (56 - 8 * i)) & 0xff);
    sink_.write(b, 9);
  }
  void Value(const std::string& s) { Str(s); }
  void Value(const Vec3& v) { (*this)(v); }
  void Value(const Quat& q) { (*this)(q); }
  // Packs four little-endian bytes per element, so {1, 2} has an 8-byte body. An empty list
  // becomes an extension of length zero, which the reader accepts.
  void Value(const std::vector<int32_t>& l) {
    std::string body(4 * l.size(), '\0');
    for (size_t i = 0; i < l.size(); ++i) PutLE32(body.data() + 4 * i, static_cast<uint32_t>(l[i]));
    pk_.pack_ext(static_cast<uint32_t>(body.size()), kExtIntList);
    pk_.pack_ext_body(body.data(), static_cast<uint32_t>(body.size()));
  }

  // Must stay declared before pk_, which is constructed with a reference to it; members are
  // initialised in declaration order.
  StringSink sink_;
  msgpack::packer<StringSink> pk_;
};

// --- reading ----------------------------------------------------------------------

struct BadFrame : std::runtime_error {
  using std::runtime_error::runtime_error;
};

uint32_t GetLE32(const char* at) {
  uint32_t v = 0;
  // The step through unsigned char matters: where char is signed, a byte of 0xff would widen to
  // 0xffffffff and overwrite the higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  return v;
}
float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// A cursor over the items of one msgpack array. Each field operator takes one item through Next
// and checks its type before reading the union. The items belong to the zone in DecodeFrame, so a
// Reader must not outlive the frame being decoded.
class Reader {
 public:
  Reader(const msgpack::object* items, uint32_t count) : items_(items), count_(count) {}

  void operator()(int32_t& v) { v = Int(Next()); }
  void operator()(bool& v) {
    const auto& o = Next();
    if (o.type != msgpack::type::BOOLEAN) throw BadFrame("expected a boolean");
    v = o.via.boolean;
  }
  void operator()(double& v) { v = Double(Next()); }
  void operator()(std::string& v) { v = Str(Next()); }
  void operator()(RpcTarget& v) {
    int32_t t = Int(Next());
    // Checked before the cast, so no enum value outside the known range reaches the caller.
    if (t < 0 || t > 2) throw BadFrame("unknown call target");
    v = static_cast<RpcTarget>(t);
  }
  void operator()(Vec3& v) {
    float f[3];
    Floats(Next(), kExtVec3, f, 3);
    v = {f[0], f[1], f[2]};
  }
  void operator()(Quat& v) {
    float f[4];
    Floats(Next(), kExtQuat, f, 4);
    v = {f[0], f[1], f[2], f[3]};
  }
  void operator()(std::vector<int32_t>& v) {
    const auto& a = Array(Next());
    v.clear();
    // Elements are read by the static helpers, not by Next, because they belong to the inner array
    // while the cursor walks the outer one.
    for (uint32_t i = 0; i < a.size; ++i) v.push_back(Int(a.ptr[i]));
  }
  void operator()(std::vector<std::string>& v) {
    const auto& a = Array(Next());
    v.clear();
    for (uint32_t i = 0; i < a.size; ++i) v.push_back(Str(a.ptr[i]));
  }
  void operator()(PropValue& v) { v = Value(Next()); }
  void operator()(ValueList& v) {
    const auto& a = Array(Next());
    v.clear();
    for (uint32_t i = 0; i < a.size; ++i) v.push_back(Value(a.ptr[i]));
  }
  void operator()(Props& v) {
    const auto& o = Next();
    if (o.type != msgpack::type::MAP) throw BadFrame("expected a map");
    v.clear();
    for (uint32_t i = 0; i < o.via.map.size; ++i) {
      const auto& kv = o.via.map.ptr[i];
      // A key that is not a string is rejected by Str. When a key occurs twice, the later value
      // replaces the earlier one.
      v[Str(kv.key)] = Value(kv.val);
    }
  }
  template <class T> void operator()(std::vector<T>& v) {
    const auto& a = Array(Next());
    v.clear();
    // Clearing first makes every element freshly default-constructed. The size cannot run away,
    // because Limits caps the length of an array during unpacking.
    v.resize(a.size);
    for (uint32_t i = 0; i < a.size; ++i) {
      // A separate reader per record leaves the position of the outer one untouched; Record points
      // it at the element's own array.
      Reader sub(nullptr, 0);
      sub.Record(a.ptr[i], v[i]);
    }
  }
  // Next is called on this reader and takes the whole nested array as one item; the temporary
  // reader then walks inside it.
  template <class T> void operator()(T& rec) { Reader(nullptr, 0).Record(Next(), rec); }

  // Reads a nested record: an array of exactly its fields.
  template <class T> void Record(const msgpack::object& o, T& rec) {
    const auto& a = Array(o);
    // Demands an exact match, so a record with extra fields is refused just like a short one.
    // Describe then consumes precisely what the array holds.
    if (a.size != FieldCount<T>()) throw BadFrame("record has the wrong number of fields");
    items_ = a.ptr;
    count_ = a.size;
    next_ = 0;
    Describe(*this, rec);
  }
  template <class T> void Fields(T& m) {
    // The type code was already left out by DecodeFrame, so what remains must equal the field
    // list. The subtraction cannot wrap, since next_ does not pass count_.
    if (count_ - next_ != FieldCount<T>()) throw BadFrame("message has the wrong number of fields");
    Describe(*this, m);
  }
  const msgpack::object& Next() {
    // A second guard: Record and Fields compare the counts before any field is read.
    if (next_ >= count_) throw BadFrame("missing field");
    return items_[next_++];
  }

  // Public because DecodeFrame also reads the type code with it. msgpack sorts integers by sign,
  // so both kinds are checked against the 32-bit range: 2147483647 passes and 2147483648 throws.
  static int32_t Int(const msgpack::object& o) {
    if (o.type == msgpack::type::POSITIVE_INTEGER) {
      if (o.via.u64 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) throw BadFrame("integer out of range");
      return static_cast<int32_t>(o.via.u64);
    }
    if (o.type == msgpack::type::NEGATIVE_INTEGER) {
      if (o.via.i64 < std::numeric_limits<int32_t>::min()) throw BadFrame("integer out of range");
      return static_cast<int32_t>(o.via.i64);
    }
    throw BadFrame("expected an integer");
  }

 private:
  static double Double(const msgpack::object& o) {
    // msgpack-c widens a 32-bit float when unpacking, so both formats are read from f64.
    if (o.type == msgpack::type::FLOAT64 || o.type == msgpack::type::FLOAT32) return o.via.f64;
    // Peers may pack a whole-numbered double as an integer, so that is accepted too, but only
    // within the int32 range that Int enforces.
    if (o.type == msgpack::type::POSITIVE_INTEGER || o.type == msgpack::type::NEGATIVE_INTEGER) return Int(o);
    throw BadFrame("expected a number");
  }
  static std::string Str(const msgpack::object& o) {
    if (o.type != msgpack::type::STR) throw BadFrame("expected a string");
    // Copies the bytes, because the object points into the zone, which is emptied when the frame
    // is done.
    return std::string(o.via.str.ptr, o.via.str.size);
  }
  static const msgpack::object_array& Array(const msgpack::object& o) {
    if (o.type != msgpack::type::ARRAY) throw BadFrame("expected an array");
    return o.via.array;
  }
  static void Floats(const msgpack::object& o, int8_t type, float* out, uint32_t n) {
    // Type and length must both match: a Vec3 is exactly 12 bytes and a Quat exactly 16. This
    // check is what keeps the loop below inside the extension's data.
    if (o.type != msgpack::type::EXT || o.via.ext.type() != type || o.via.ext.size != 4 * n)
      throw BadFrame("expected a vector");
    for (uint32_t i = 0; i < n; ++i) out[i] = BitsFloat(GetLE32(o.via.ext.data() + 4 * i));
  }
  // The inverse of Writer::Value: the msgpack format alone decides the alternative. Arrays, maps
  // and binary data fall to the default and reject the frame, so values do not nest.
  static PropValue Value(const msgpack::object& o) {
    switch (o.type) {
      case msgpack::type::NIL: return std::monostate{};
      case msgpack::type::BOOLEAN: return o.via.boolean;
      case msgpack::type::POSITIVE_INTEGER:
      case msgpack::type::NEGATIVE_INTEGER: return Int(o);
      // Loses nothing, as the number arrived as a 32-bit float; narrowing it restores the float
      // alternative instead of a double.
      case msgpack::type::FLOAT32: return static_cast<float>(o.via.f64);
      case msgpack::type::FLOAT64: return o.via.f64;
      case msgpack::type::STR: return Str(o);
      case msgpack::type::EXT: {
        if (o.via.ext.type() == kExtVec3) {
          float f[3];
          Floats(o, kExtVec3, f, 3);
          return Vec3{f[0], f[1], f[2]};
        }
        if (o.via.ext.type() == kExtQuat) {
          float f[4];
          Floats(o, kExtQuat, f, 4);
          return Quat{f[0], f[1], f[2], f[3]};
        }
        // A body of 8 bytes gives two integers and an empty one gives an empty list; 6 bytes
        // cannot be split into integers and falls through to the throw.
        if (o.via.ext.type() == kExtIntList && o.via.ext.size % 4 == 0) {
          std::vector<int32_t> l(o.via.ext.size / 4);
          for (size_t i = 0; i < l.size(); ++i) l[i] = static_cast<int32_t>(GetLE32(o.via.ext.data() + 4 * i));
          return l;
        }
        throw BadFrame("unknown value extension");
      }
      default: throw BadFrame("unsupported value type");
    }
  }

  const msgpack::object* items_;
  uint32_t count_;
  uint32_t next_ = 0;
};

// Picks the variant alternative for a type code and reads its fields.
template <class Variant, size_t I = 0>
bool ReadAlternative(size_t index, Reader& r, Variant& out) {
  // Turns a run-time index into a compile-time type by trying the alternatives in turn. The
  // constexpr test ends the recursion, since variant_alternative_t past the last one would not
  // compile.
  if constexpr (I < std::variant_size_v<Variant>) {
    if (index == I) {
      std::variant_alternative_t<I, Variant> m{};
      r.Fields(m);
      // Reached only when the fields were read without a throw, so out is not left holding a
      // half-read message.
      out = std::move(m);
      return true;
    }
    return ReadAlternative<Variant, I + 1>(index, r, out);
  }
  return false;
}

// The arguments are array items, map pairs, string bytes, binary bytes, extension bytes and
// nesting depth. Binary is zero because the Writer never packs that type.
msgpack::unpack_limit Limits() {
  // Counts and sizes well above what a 64 KiB frame can hold, far below what could hurt.
  return msgpack::unpack_limit(4096, 1024, 65536, 0, 65536, 8);
}

template <class Variant>
bool DecodeFrame(const char* data, size_t size, int base, std::vector<Variant>& out, std::string* err) {
  // Messages gather here first, so a bad third message also discards the two good ones before it
  // and the caller's vector stays as it was.
  std::vector<Variant> msgs;
  try {
    // Without this, the loop below would not run and an empty frame would count as a success with
    // no messages.
    if (size == 0) throw BadFrame("empty frame");
    size_t off = 0;
    // One zone per thread, emptied per frame: no allocation per message in the steady state.
    thread_local msgpack::zone zone;
    // Empties the zone on the normal path and when an exception leaves the block. The decoded
    // messages hold their own copies by then.
    struct Clear {
      ~Clear() { zone.clear(); }
    } clearAfter;
    while (off < size) {
      bool referenced = false;
      // Moves off past one object, which is how the loop steps through messages packed back to
      // back. A message cut short at the end of the frame makes msgpack throw.
      const msgpack::object o = msgpack::unpack(zone, data, size, off, referenced, nullptr, nullptr, Limits());
      if (o.type != msgpack::type::ARRAY || o.via.array.size < 1) throw BadFrame("message is not an array");
      int32_t code = Reader::Int(o.via.array.ptr[0]);
      // Also makes the subtraction below a valid index: with base 64, code 64 becomes index 0 and
      // code 63 is refused here. The result of ReadAlternative therefore needs no check.
      if (code < base || code >= base + static_cast<int32_t>(std::variant_size_v<Variant>))
        throw BadFrame("unknown message type " + std::to_string(code));
      Reader r(o.via.array.ptr + 1, o.via.array.size - 1);
      Variant m;
      ReadAlternative(static_cast<size_t>(code - base), r, m);
      msgs.push_back(std::move(m));
    }
  } catch (const BadFrame& e) {
    // BadFrame derives from std::exception, so it must be caught first or its message would get
    // the prefix of the handler below.
    if (err) *err = e.what();
    return false;
  } catch (const std::exception& e) {  // msgpack's own: truncated, too deep, too large
    if (err) *err = std::string("undecodable: ") + e.what();
    return false;
  }
  // Appends without clearing, so a caller can collect several frames in one vector.
  for (auto& m : msgs) out.push_back(std::move(m));
  return true;
}

}  // namespace

void EncodeClient(const ClientMessage& m, std::string& out) {
  Writer w(out);
  // The code comes from the position in the variant. Inserting or reordering alternatives in
  // messages.h renumbers the protocol.
  std::visit([&](const auto& x) { w.Message(kClientCodeBase + static_cast<int>(m.index()), x); }, m);
}

void EncodeServer(const ServerMessage& m, std::string& out) {
  Writer w(out);
  std::visit([&](const auto& x) { w.Message(kServerCodeBase + static_cast<int>(m.index()), x); }, m);
}

bool DecodeClientFrame(const char* data, size_t size, std::vector<ClientMessage>& out, std::string* err) {
  return DecodeFrame(data, size, kClientCodeBase, out, err);
}

bool DecodeServerFrame(const char* data, size_t size, std::vector<ServerMessage>& out, std::string* err) {
  return DecodeFrame(data, size, kServerCodeBase, out, err);
}

}  // namespace ys::net
