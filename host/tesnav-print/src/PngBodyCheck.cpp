#include "PngBodyCheck.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "PageBuffer.h"
#include "PngStream.h"

namespace {

// The picture data as it is inflated into a scratch buffer, counted against
// what the header says.
class Inflation {
 public:
  explicit Inflation(PngDataSink* sink) : sink_(sink) {}
  // False at broken data before the rows are whole; what follows them is
  // not looked at, as the decoder does not.
  bool feed(const uint8_t* bytes, size_t n, uint64_t expected) {
    inflater_.give(bytes, n);
    // A full scratch buffer may leave inflated bytes behind when the
    // compressed ones run out: the inflater is asked again.
    // A call that neither takes nor gives a byte ends the piece.
    bool full = false;
    while ((full || !inflater_.hungry()) && !inflater_.ended() && total_ < expected) {
      const size_t before = inflater_.pending();
      size_t written = 0;
      if (!inflater_.inflate(scratch_.data(), scratch_.size(), written)) return false;
      if (sink_ && !sink_->take(scratch_.data(), size_t(std::min<uint64_t>(written, expected - total_))))
        sink_ = nullptr;
      total_ += written;
      full = written == scratch_.size();
      if (written == 0 && inflater_.pending() == before) break;
    }
    return true;
  }
  bool complete(uint64_t expected) const { return total_ >= expected; }
  bool ready() const { return inflater_.ready(); }

 private:
  PngInflater inflater_;
  PngDataSink* sink_;
  uint64_t total_ = 0;
  PageBuffer scratch_{1 << 15};
};

}  // namespace

bool checkPngBody(const PngBytes& read, std::string& why, PngDataSink* sink) {
  PngChunks in(read);
  if (!in.signature()) {
    why = "not a PNG picture";
    return false;
  }
  auto data = std::make_unique<Inflation>(sink);
  if (!data->ready()) {
    why = "no memory to check the picture";
    return false;
  }
  uint64_t expected = 0;
  bool headerSeen = false;
  for (;;) {
    uint32_t length = 0;
    std::string type;
    if (!in.next(length, type)) {
      why = "the picture ends early";
      return false;
    }
    if (length > 0x7FFFFFFFu) {
      why = "the picture's chunk " + type + " is damaged";
      return false;
    }
    uint8_t ihdr[13];
    size_t kept = 0;
    bool dataOk = true;
    const uint8_t* at = nullptr;
    for (size_t n; (n = in.piece(at)) > 0;) {
      if (type == "IHDR" && kept < sizeof ihdr) {
        const size_t k = std::min(n, sizeof ihdr - kept);
        std::memcpy(ihdr + kept, at, k), kept += k;
      }
      if (type == "IDAT" && dataOk) dataOk = headerSeen && data->feed(at, n, expected);
    }
    bool sumMatches = false;
    if (!in.finish(sumMatches)) {
      why = "the picture ends early";
      return false;
    }
    if (!sumMatches && in.critical()) {
      why = "the picture's chunk " + type + " is damaged (its checksum does not match)";
      return false;
    }
    if (type == "IHDR") {
      const uint32_t channels = length == 13 ? pngChannels(ihdr[9]) : 0;
      if (headerSeen || channels == 0) {
        why = "the picture's header is damaged";
        return false;
      }
      headerSeen = true;
      expected = pngFilteredBytes(pngBe32(ihdr), pngBe32(ihdr + 4), channels * ihdr[8], ihdr[12] != 0);
    } else if (!headerSeen) {
      why = "the picture's header is damaged";
      return false;
    }
    if (!dataOk) {
      why = "the picture's compressed data is broken";
      return false;
    }
    if (type == "IEND") break;
  }
  if (!data->complete(expected)) {
    why = "the picture's compressed data is broken or ends early";
    return false;
  }
  return true;
}
