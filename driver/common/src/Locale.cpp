// The user locale's decimal separator.
#include "StringUtil.h"

char16_t GetDecimalSeparator() { return u'.'; }
