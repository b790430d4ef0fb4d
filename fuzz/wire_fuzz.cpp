// wire_fuzz.cpp - fuzz target: the room protocol's message decoder, both directions. Bytes
// either decode or are refused whole; what decodes encodes again to a frame that decodes to
// the same messages, and that frame encodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/wire.h"

using namespace ys;

namespace {
void Require(bool ok) {
  if (!ok) std::abort();
}

template <class Msg, class Decode, class Encode>
void RoundTrip(const uint8_t* data, size_t size, Decode decode, Encode encode) {
  std::vector<Msg> msgs;
  if (!decode(reinterpret_cast<const char*>(data), size, msgs, nullptr)) {
    Require(msgs.empty());  // a refused frame hands nothing on
    return;
  }
  std::string once;
  for (const auto& m : msgs) encode(m, once);
  std::vector<Msg> again;
  Require(decode(once.data(), once.size(), again, nullptr));
  Require(again.size() == msgs.size());
  std::string twice;
  for (const auto& m : again) encode(m, twice);
  Require(once == twice);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  RoundTrip<room::ClientMessage>(data, size, net::DecodeClientFrame,
                                 [](const room::ClientMessage& m, std::string& o) { net::EncodeClient(m, o); });
  RoundTrip<room::ServerMessage>(data, size, net::DecodeServerFrame,
                                 [](const room::ServerMessage& m, std::string& o) { net::EncodeServer(m, o); });
  return 0;
}
