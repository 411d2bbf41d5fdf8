// The checks one operator's own bytes allow, from its row of the table:
// the attributes it takes, needs and may not combine, their enumerations
// and protocol classes, and its embedded data.
#pragma once

#include <array>
#include <cstdint>

#include "FormatTables.h"
#include "PclxlReader.h"
#include "StreamChecker.h"

namespace pclxl {

// A set of one-byte attribute identifiers.
class AttrSet {
 public:
  void add(unsigned id) { bits_[id >> 6] |= uint64_t(1) << (id & 63); }
  bool has(unsigned id) const { return id <= 0xFF && (bits_[id >> 6] >> (id & 63) & 1) != 0; }
  bool meets(const AttrSet& other) const {
    return ((bits_[0] & other.bits_[0]) | (bits_[1] & other.bits_[1]) | (bits_[2] & other.bits_[2]) |
            (bits_[3] & other.bits_[3])) != 0;
  }
  bool within(const AttrSet& other) const {
    return ((bits_[0] & ~other.bits_[0]) | (bits_[1] & ~other.bits_[1]) | (bits_[2] & ~other.bits_[2]) |
            (bits_[3] & ~other.bits_[3])) == 0;
  }
  // Those of this set that are not in the other.
  AttrSet without(const AttrSet& other) const {
    AttrSet rest;
    for (int i = 0; i < 4; ++i) rest.bits_[i] = bits_[i] & ~other.bits_[i];
    return rest;
  }
  bool operator==(const AttrSet& other) const {
    return ((bits_[0] ^ other.bits_[0]) | (bits_[1] ^ other.bits_[1]) | (bits_[2] ^ other.bits_[2]) |
            (bits_[3] ^ other.bits_[3])) == 0;
  }

 private:
  uint64_t bits_[4] = {};
};

struct CodeRules;

class OperatorRules {
 public:
  OperatorRules(Findings& findings, int protocolClass);

  // The operator with its embedded data where it stands.
  void check(const Operator& op, const format::OpRow& row, ByteSpan data);

  // What an operator code's checks learnt of the stream's attributes.
  struct Known {
    const CodeRules* rules = nullptr;  // its row's, as sets
    // The attributes it takes that are known and within the stream's
    // protocol class: no finding of their own but their values'.
    AttrSet plain;
    // The last set of attributes found to be present rightly: the same set
    // again is right again.
    AttrSet present;
    bool presentRight = false;
    // The last value of an enumeration found to be one of its values.
    unsigned goodId = 0x100;  // none
    double goodValue = 0;
  };

 private:
  Findings& findings_;
  // The known attributes of a protocol class above the stream's.
  AttrSet newer_;
  std::array<Known, 256> known_;
};

}  // namespace pclxl
