/*
 * Turns a condition text into a binary tree and evaluates it against the current option values.
 * Parsing removes blanks and one enclosing pair of parentheses, then splits at an operator and
 * builds both sides recursively; a text without an operator becomes a name and value comparison.
 * All nodes share one token table, which evaluation needs again to tell the operators apart.
 */
#include "DisplayCondition.h"

#include "MakeShared.h"

namespace {

// Index of the first character after which the group depth is 0 and which
// passes the test; npos when there is none.
template <class Test>
size_t firstAtDepthZero(const std::u16string& text, const ConditionTokenTable& tokens, Test test) {
  int32_t depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int32_t token = tokens.tokenOfChar(text[i]);
    if (token == ConditionTokenTable::OpenGroup) ++depth;
    // Lowering the depth before the test makes a closing parenthesis itself count as depth 0,
    // which stripParentheses relies on to find the partner of the first one.
    if (token == ConditionTokenTable::CloseGroup) --depth;
    if (depth == 0 && test(token)) return i;
  }
  return std::u16string::npos;
}

}  // namespace

DisplayCondition::DisplayCondition(std::shared_ptr<ConditionTokenTable> tokens) : tokens_(std::move(tokens)) {}

DisplayCondition::~DisplayCondition() = default;

std::shared_ptr<DisplayCondition> DisplayCondition::create(const std::u16string& text,
                                                           const std::shared_ptr<ConditionTokenTable>& tokens) {
  if (!tokens) return nullptr;
  auto node = makeShared(new DisplayCondition(tokens));
  node->parse(text);
  return node;
}

void DisplayCondition::parse(const std::u16string& text) {
  std::u16string body = stripParentheses(removeBlanks(text));
  std::u16string left, op, right;
  // Splitting at the first operator outside parentheses means "&" and "|" have no precedence and
  // group to the right: "a-1&b-1|c-1" is read as a-1 and (b-1 or c-1).
  splitAtOperator(body, left, op, right);
  if (!op.empty()) {
    operator_ = op;
    buildOperands(left, right);
  } else {
    parseComparison(body);
  }
}

std::u16string DisplayCondition::removeBlanks(const std::u16string& text) const {
  std::u16string out;
  // Blanks inside names and values go too, so a parsed name or value matches only map texts
  // without blanks.
  for (char16_t c : text)
    if (tokens_->tokenOfChar(c) != ConditionTokenTable::Blank) out += c;
  return out;
}

std::u16string DisplayCondition::stripParentheses(const std::u16string& text) const {
  if (text.empty() || tokens_->tokenOfChar(text[0]) != ConditionTokenTable::OpenGroup) return text;
  size_t close = firstAtDepthZero(text, *tokens_, [](int32_t) { return true; });
  // Strips only if the first parenthesis closes at the very end. In "(a-1)&(b-1)" it closes at
  // index 4 of 11 characters, so the text stays whole.
  if (close != text.size() - 1 || close == 0) return text;
  return text.substr(1, text.size() - 2);
}

void DisplayCondition::splitAtOperator(const std::u16string& text, std::u16string& left, std::u16string& op,
                                       std::u16string& right) const {
  size_t at = firstAtDepthZero(text, *tokens_, [](int32_t token) {
    return token == ConditionTokenTable::And || token == ConditionTokenTable::Or;
  });
  if (at == std::u16string::npos) return;
  left = text.substr(0, at);
  op = text.substr(at, 1);
  right = text.substr(at + 1);
}

void DisplayCondition::buildOperands(const std::u16string& left, const std::u16string& right) {
  left_ = create(left, tokens_);
  right_ = create(right, tokens_);
}

void DisplayCondition::parseComparison(const std::u16string& text) {
  // The first dash separates, so a value may contain further ones: "size-a4-r" gives the name
  // "size" and the value "a4-r".
  size_t dash = text.find(tokens_->textOf(ConditionTokenTable::NameValue));
  if (dash == std::u16string::npos) return;
  optionName_ = text.substr(0, dash);
  optionValue_ = text.substr(dash + 1);
}

bool DisplayCondition::evaluate(const OptionValueMap& values) const {
  // An empty operator marks a leaf; an option missing from the map makes it false, and the value
  // must match exactly.
  if (operator_.empty()) {
    auto it = values.find(optionName_);
    return it != values.end() && it->second == optionValue_;
  }
  // A missing operand counts as false.
  bool a = left_ && left_->evaluate(values);
  bool b = right_ && right_->evaluate(values);
  switch (tokens_->tokenOf(operator_)) {
    case ConditionTokenTable::And:
      return a && b;
    case ConditionTokenTable::Or:
      return a || b;
    default:
      return false;
  }
}
