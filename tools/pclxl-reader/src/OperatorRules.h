// The checks one operator's own bytes allow, from its row of the table:
// the attributes it takes, needs and may not combine, their enumerations
// and protocol classes, and its embedded data.
#pragma once

#include "FormatTables.h"
#include "PclxlReader.h"
#include "StreamChecker.h"

namespace pclxl {

class OperatorRules {
 public:
  OperatorRules(Findings& findings, int protocolClass) : findings_(findings), protocolClass_(protocolClass) {}

  // The operator with its embedded data where it stands.
  void check(const Operator& op, const format::OpRow& row, ByteSpan data) const;

 private:
  Findings& findings_;
  int protocolClass_;
};

}  // namespace pclxl
