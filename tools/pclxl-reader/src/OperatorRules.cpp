/*
 * Checks one operator at a time against its table row, with the row's lists turned into bit sets
 * once per process. The constructor works out which attributes are too new for the stream and
 * prepares a Known entry for every operator code; check() then runs a RulePass. The pass goes
 * through the attributes, then through which are present, then through the embedded data, and adds
 * what it finds to the shared Findings. Known lasts from one operator to the next and remembers
 * what was last found right, so that repeated operators skip work.
 */
#include "OperatorRules.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "RasterData.h"

namespace pclxl {

using namespace format;

// What an operator's row asks of its attributes, as sets: the attributes it
// takes (required or optional), those it requires, each choice, and the
// pairs that never come alone among those it takes.
struct CodeRules {
  AttrSet takes;
  AttrSet known;  // those it takes that the attribute table has
  AttrSet required;
  std::vector<AttrSet> choices;  // in the order of the row's
  std::vector<AttrNeed> needs;
  AttrSet enumerated;  // those it takes whose values are enumerations
};

namespace {

struct LengthRule {
  uint8_t id;
  const char* name;
};

// data() compares the value of each of these with the size of the embedded data. lengthIds() is
// built from this table, so a new row here takes effect in both.
constexpr LengthRule kLengths[] = {
    {aBlockByteLength, "BlockByteLength"},   {aCharDataSize, "CharDataSize"},
    {aFontHeaderLength, "FontHeaderLength"}, {aStreamDataLength, "StreamDataLength"},
    {aVUDataLength, "VUDataLength"},
};

const AttrSet& lengthIds() {
  static const AttrSet ids = [] {
    AttrSet s;
    for (const LengthRule& rule : kLengths) s.add(rule.id);
    return s;
  }();
  return ids;
}


// The allowed values of an attribute of an operator, the operator's own
// where its row has them.
const std::vector<int>& allowedOf(const OpRow& row, const AttrRow& attr) {
  // The result refers into one of the two rows and is not a copy. An override replaces the general
  // list entirely, and an empty list means that any number will do.
  const std::vector<int>* allowed = &attr.allowed;
  for (const EnumOverride& o : row.enums) {
    if (o.id == attr.id) {
      allowed = &o.allowed;
    }
  }
  return *allowed;
}

// The table is built on the first call and lives until the program ends, which lets Known keep
// plain pointers into it. Codes without a row get empty sets.
const CodeRules& rulesOf(uint8_t code) {
  static const std::array<CodeRules, 256> all = [] {
    std::array<CodeRules, 256> rules{};
    for (unsigned c = 0; c < 256; ++c) {
      const OpRow* row = opRow(uint8_t(c));
      if (row == nullptr) continue;
      CodeRules& r = rules[c];
      for (uint8_t id : row->required) r.required.add(id);
      r.takes = r.required;
      for (uint8_t id : row->optional) r.takes.add(id);
      for (const Choice& choice : row->choices) {
        AttrSet ids;
        for (uint8_t id : choice.ids) ids.add(id);
        r.choices.push_back(ids);
      }
      for (const AttrNeed& need : attrNeeds()) {
        // A pair counts only where the operator takes the second attribute. Otherwise
        // presenceOfSet() would ask for an attribute that attributes() refuses.
        if (r.takes.has(need.needs)) r.needs.push_back(need);
      }
      for (const std::vector<uint8_t>* ids : {&row->required, &row->optional}) {
        for (uint8_t id : *ids) {
          const AttrRow* attr = attrRow(id);
          if (attr == nullptr) continue;
          // Identifiers without an attribute row stay out of `known`, and so out of `plain`. That
          // is why the short path in attributes() may dereference rowOf() without a test.
          r.known.add(id);
          if (!allowedOf(*row, *attr).empty()) r.enumerated.add(id);
        }
      }
    }
    return rules;
  }();
  return all[code];
}

// The range test comes before the cast: an identifier such as 0x0103 would otherwise be cut to
// 0x03 and find the row of another attribute.
const AttrRow* rowOf(const Attribute& a) { return a.id <= 0xFF ? attrRow(uint8_t(a.id)) : nullptr; }

// One pass of the rules over an operator, with the set of its attributes.
class RulePass {
 public:
  RulePass(Findings& findings, const AttrSet& newer, OperatorRules::Known& known, const Operator& op, const OpRow& row,
           size_t dataSize)
      : findings_(findings),
        newer_(newer),
        known_(known),
        op_(op),
        row_(row),
        rules_(*known.rules),
        name_(row.name),
        dataSize_(dataSize) {}

  // attributes() has to run first, since it fills present_, which the other two read.
  void run() {
    attributes();
    presence();
    data();
  }

 private:
  void attributes() {
    const AttrSet& takes = rules_.takes;
    for (size_t i = 0; i < op_.attributes.size(); ++i) {
      const Attribute& a = op_.attributes[i];
      // Read before the identifier is added; the other way round, every attribute would count as
      // its own repeat.
      const bool earlier = present_.has(a.id);
      if (a.id <= 0xFF) present_.add(a.id);
      // The short path: a plain attribute is known, taken by this operator and within the stream's
      // protocol class, so a repeat and its value are all that is left to check.
      if (known_.plain.has(a.id)) {
        if (earlier) twice(i, a);
        if (rules_.enumerated.has(a.id)) enumeration(a, *rowOf(a));
        continue;
      }
      const AttrRow* attr = rowOf(a);
      if (attr == nullptr) {
        continue;  // reported where it was read
      }
      // An attribute the operator does not take gets this one finding and no check of its value,
      // but it is already in present_ and so counts for the choices and pairs.
      if (!takes.has(a.id)) {
        findings_.error(a.offset, std::string(name_) + " does not take the attribute " + attr->name);
        continue;
      }
      if (earlier) twice(i, a);
      if (newer_.has(a.id)) {
        findings_.warning(a.offset, std::string(attr->name) + " belongs to protocol class " +
                                        std::to_string(attr->since / 10) + "." + std::to_string(attr->since % 10) +
                                        ", above the stream's");
      }
      enumeration(a, *attr);
    }
  }

  // The i-th attribute, `a`, has come before.
  void twice(size_t i, const Attribute& a) {
    // Both callers have made sure that the attribute has a row, so rowOf() is not null here. There
    // is one finding per earlier occurrence: a third one matches two and adds two.
    for (size_t j = 0; j < i; ++j) {
      if (op_.attributes[j].id == a.id) {
        findings_.error(a.offset, std::string(name_) + " has the attribute " + rowOf(a)->name + " twice");
      }
    }
  }

  void enumeration(const Attribute& a, const AttrRow& attr) {
    const std::vector<int>* allowed = &allowedOf(row_, attr);
    if (allowed->empty() || a.value.numbers.empty()) {
      return;
    }
    // A real beyond the range of an int (or not a number) is none of the
    // values; it is told as the stream holds it.
    const double v = a.value.numbers[0];
    // A value that passed last time for this operator code needs no search. The initial goodId
    // 0x100 matches nothing, as identifiers that get here fit in a byte.
    if (known_.goodId == a.id && known_.goodValue == v) {
      return;
    }
    const int whole = raster::wholeInt(v);
    // The first test refuses what no int equals: 2.5 differs from any whole number, and a NaN
    // differs from everything. Only then is the list searched.
    if (v != double(whole) || std::find(allowed->begin(), allowed->end(), whole) == allowed->end()) {
      findings_.error(a.offset, std::string(name_) + " " + attr.name + " " +
                                    (v == double(whole) ? std::to_string(whole) : std::to_string(v)) +
                                    " is not one of its values");
      return;
    }
    known_.goodId = a.id;
    known_.goodValue = v;
  }

  void presence() {
    // presentRight is needed beside the set: an operator without attributes has an empty set,
    // which equals the initial `present` before anything was checked.
    if (known_.presentRight && known_.present == present_) {
      return;
    }
    // The set was right if the number of findings has not moved. A wrong set is not remembered as
    // right, so each operator that repeats it is reported again.
    const size_t before = findings_.told();
    presenceOfSet();
    known_.presentRight = findings_.told() == before;
    known_.present = present_;
  }

  void presenceOfSet() {
    // The set test settles the usual case at once; the loop runs when something is missing, to
    // name it in the order of the row.
    if (!rules_.required.within(present_)) {
      for (uint8_t id : row_.required) {
        if (!present_.has(id)) {
          findings_.error(op_.offset, std::string(name_) + " lacks its attribute " + attributeName(id));
        }
      }
    }
    for (size_t c = 0; c < row_.choices.size(); ++c) {
      const Choice& choice = row_.choices[c];
      // An optional choice with none of its attributes present has nothing to break. A needed one
      // goes on, so that its absence is reported below.
      if (!choice.needed && !present_.meets(rules_.choices[c])) {
        continue;
      }
      // The first two of the choice's attributes the operator has.
      uint8_t found[2] = {};
      size_t count = 0;
      for (uint8_t id : choice.ids) {
        // The count runs on past two while `found` keeps the first two: with three present, count
        // ends at 3 and the message names the first pair.
        if (present_.has(id) && count++ < 2) {
          found[count - 1] = id;
        }
      }
      if (count > 1) {
        findings_.error(op_.offset, std::string(name_) + " has both " + attributeName(found[0]) + " and " +
                                        attributeName(found[1]));
      } else if (count == 0 && choice.needed) {
        std::string names;
        for (uint8_t id : choice.ids) {
          names += (names.empty() ? "" : ", ") + std::string(attributeName(id));
        }
        findings_.error(op_.offset, std::string(name_) + " lacks one of " + names);
      }
    }
    for (const AttrNeed& need : rules_.needs) {
      if (present_.has(need.id) && !present_.has(need.needs)) {
        findings_.error(op_.offset, std::string(name_) + " has " + attributeName(need.id) + " without " +
                                        attributeName(need.needs));
      }
    }
  }

  void data() {
    if (row_.data == kNeedsData && !op_.hasData) {
      findings_.error(op_.offset, std::string(name_) + " has no embedded data");
    }
    if (row_.data == kNoData && op_.hasData) {
      findings_.error(op_.offset, std::string(name_) + " carries embedded data");
    }
    if (row_.data == kPointData) {
      pointList();
    }
    if (!present_.meets(lengthIds())) {
      return;
    }
    for (const LengthRule& rule : kLengths) {
      const Attribute* a = byId(op_, rule.id);
      // Compared as doubles, so a fractional, negative or huge length in the stream simply differs
      // and is not narrowed first. An attribute without a value is passed over.
      if (a != nullptr && !a->value.numbers.empty() && a->value.numbers[0] != double(dataSize_)) {
        findings_.error(op_.offset, std::string(name_) + " " + rule.name + " differs from its data length (" +
                                        std::to_string(a->value.numbers[0]) + ", " + std::to_string(dataSize_) +
                                        " bytes)");
      }
    }
  }

  void pointList() {
    const Attribute* points = byId(op_, aNumberOfPoints);
    const bool list = points != nullptr;
    // The point count and the data must come together or not at all; either one alone is an error.
    if (list != op_.hasData) {
      findings_.error(op_.offset,
                      std::string(name_) + (list ? " has NumberOfPoints but no data" : " has data but no NumberOfPoints"));
    }
    const bool bezier = op_.code == 0x93 || op_.code == 0x95;
    if (list && op_.hasData) {
      const Attribute* type = byId(op_, aPointType);
      if (type != nullptr && !type->value.numbers.empty()) {
        const double kind = type->value.numbers[0];
        // Kinds 0 and 1 take two bytes a point and the others four, so 10 points of kind 2 need 40
        // bytes.
        const double perPoint = kind < 2 ? 2 : 4;
        if (double(dataSize_) != points->value[0] * perPoint) {
          findings_.error(op_.offset, std::string(name_) + " point data length " + std::to_string(dataSize_) +
                                          " does not match its NumberOfPoints");
        }
      }
      // Curves use up their listed points in threes: 6 points pass, while 7 leave a remainder of 1
      // and are refused.
      if (bezier && raster::wholeCount(points->value[0]) % 3 != 0) {
        findings_.error(op_.offset, std::string(name_) + " of a point count that is not a multiple of 3");
      }
      return;
    }
    // Reached unless both list and data are there. The points must then stand in attributes: a
    // curve needs all three of them, other operators just 0x45. A list without data was reported
    // above and gets no second finding.
    const bool single = bezier ? present_.has(0x51) && present_.has(0x52) && present_.has(0x45) : present_.has(0x45);
    if (!list && !single) {
      findings_.error(op_.offset, std::string(name_) + " has neither a point list nor its points");
    }
  }

  Findings& findings_;
  const AttrSet& newer_;
  OperatorRules::Known& known_;
  const Operator& op_;
  const OpRow& row_;
  const CodeRules& rules_;
  const char* name_;  // the operator's, from its row
  // Taken from the span given to check(), not from op_.data.
  const size_t dataSize_;  // of its embedded data
  AttrSet present_;
};

}  // namespace

OperatorRules::OperatorRules(Findings& findings, int protocolClass) : findings_(findings) {
  const RowIndex& rows = rowIndex();
  // A protocolClass of 0 skips the loop, so newer_ stays empty and no attribute is called too new.
  // For a stream of class 21, an attribute since 30 goes in. This must come before the loop below,
  // which subtracts newer_ to get `plain`.
  for (unsigned id = 0; protocolClass != 0 && id < 256; ++id) {
    if (rows.attrs[id] != nullptr && rows.attrs[id]->since > protocolClass) newer_.add(id);
  }
  for (unsigned code = 0; code < 256; ++code) {
    known_[code].rules = &rulesOf(uint8_t(code));
    known_[code].plain = known_[code].rules->known.without(newer_);
  }
}

// The row must be the one for the operator's code, because row.code picks the Known entry whose
// sets are used alongside the row.
void OperatorRules::check(const Operator& op, const OpRow& row, ByteSpan data) {
  RulePass(findings_, newer_, known_[row.code], op, row, data.size()).run();
}

}  // namespace pclxl
