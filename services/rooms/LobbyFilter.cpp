/*
 * Turns lobby filter text into trees of nodes and evaluates them on a room's properties.
 * ParseClauses cuts the filter into clauses and gives each to Parse, which runs a recursive
 * descent parser with one token of lookahead over it. The parser appends nodes to the filter's own
 * vector, children before parents, and links them by index, so a filter can be copied or moved
 * without fixing links. Matches then walks from the root, resolving each comparison's operands
 * against the properties.
 */
#include "services/rooms/LobbyFilter.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace rooms {

// Stays outside the unnamed namespace because LobbyFilter befriends rooms::FilterParser; in there
// it would be another class, without access to nodes_ and root_. It keeps a view of the text,
// which has to outlive it.
class FilterParser {
 public:
  explicit FilterParser(std::string_view text) : text_(text) {}

  LobbyFilter Run() {
    // Each parse method expects token_ to hold the first token not yet consumed, and leaves it so
    // on return.
    Next();
    LobbyFilter filter;
    out_ = &filter;
    filter.root_ = Or(0);
    // The whole clause has to be used up: C0=1 C1=2 parses its first comparison, then fails with
    // unexpected 'C1' at 5.
    if (token_.Type != Token::T::End) Fail("unexpected " + Describe());
    return filter;
  }

 private:
  struct Token {
    enum class T { End, LParen, RParen, Key, Number, Text, Word, Op };
    T Type = T::End;
    std::string Text;
    double Number = 0;
    LobbyFilter::Compare Op = LobbyFilter::Compare::Eq;
  };

  // at_ is where the latest token began, counted from 0 in the clause, not in the whole filter
  // given to ParseClauses.
  [[noreturn]] void Fail(const std::string& why) const {
    throw FilterError("lobby filter: " + why + " at " + std::to_string(at_));
  }

  std::string Describe() const {
    switch (token_.Type) {
      case Token::T::End: return "end";
      case Token::T::LParen: return "'('";
      case Token::T::RParen: return "')'";
      default: return "'" + token_.Text + "'";
    }
  }

  static std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }

  void Next() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
    at_ = pos_;
    token_ = Token{};
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (c == '(') { token_.Type = Token::T::LParen; ++pos_; return; }
    if (c == ')') { token_.Type = Token::T::RParen; ++pos_; return; }
    // A doubled quote stands for one quote: 'it''s' gives it's, and '' alone gives an empty text.
    // An unclosed text is reported at its opening quote, as at_ does not move with pos_.
    if (c == '\'') {
      ++pos_;
      std::string value;
      for (;;) {
        if (pos_ >= text_.size()) Fail("unterminated text");
        if (text_[pos_] == '\'') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') { value += '\''; pos_ += 2; continue; }
          ++pos_;
          break;
        }
        value += text_[pos_++];
      }
      token_.Type = Token::T::Text;
      token_.Text = std::move(value);
      return;
    }
    if (c == '=' ) { token_.Type = Token::T::Op; token_.Text = "="; token_.Op = LobbyFilter::Compare::Eq; ++pos_; return; }
    if (c == '!' ) {
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '=') { token_.Type = Token::T::Op; token_.Text = "!="; token_.Op = LobbyFilter::Compare::Ne; pos_ += 2; return; }
      Fail("'!' without '='");
    }
    if (c == '<' || c == '>') {
      token_.Type = Token::T::Op;
      const bool eq = pos_ + 1 < text_.size() && text_[pos_ + 1] == '=';
      const bool ne = c == '<' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>';
      if (ne) { token_.Op = LobbyFilter::Compare::Ne; token_.Text = "<>"; pos_ += 2; return; }
      token_.Op = c == '<' ? (eq ? LobbyFilter::Compare::Le : LobbyFilter::Compare::Lt) : (eq ? LobbyFilter::Compare::Ge : LobbyFilter::Compare::Gt);
      token_.Text = eq ? std::string(1, c) + "=" : std::string(1, c);
      pos_ += eq ? 2 : 1;
      return;
    }
    // The sign belongs to the number, as the grammar has no arithmetic. Exponents are not read:
    // 1e5 gives the number 1, then the word e5, which is refused.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      const std::size_t start = pos_;
      if (c == '-' || c == '+') ++pos_;
      bool digits = false, dot = false;
      while (pos_ < text_.size()) {
        const char d = text_[pos_];
        if (std::isdigit(static_cast<unsigned char>(d))) { digits = true; ++pos_; continue; }
        if (d == '.' && !dot) { dot = true; ++pos_; continue; }
        break;
      }
      if (!digits) Fail("malformed number");
      std::string_view number = text_.substr(start, pos_ - start);
      // from_chars takes a leading minus but not a plus.
      if (number.front() == '+') number.remove_prefix(1);
      double value = 0;
      const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
      if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) Fail("malformed number");
      token_.Type = Token::T::Number;
      token_.Number = value;
      token_.Text = std::string(number);
      return;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) ++pos_;
      const std::string word(text_.substr(start, pos_ - start));
      const std::string upper = Upper(word);
      // Keys are stored in upper case, so c3 looks up property C3. C10 has three characters and
      // ends as an unknown word.
      if (upper.size() == 2 && upper[0] == 'C' && std::isdigit(static_cast<unsigned char>(upper[1]))) {
        token_.Type = Token::T::Key;
        token_.Text = upper;
        return;
      }
      if (upper == "AND" || upper == "OR" || upper == "NOT" || upper == "TRUE" || upper == "FALSE") {
        token_.Type = Token::T::Word;
        token_.Text = upper;
        return;
      }
      Fail("unknown word '" + word + "' (keys are C0 to C9)");
    }
    Fail(std::string("unexpected character '") + c + "'");
  }

  bool IsWord(const char* word) const { return token_.Type == Token::T::Word && token_.Text == word; }

  // Returns the node's index as the link for its parent. A comparison takes one node, its operands
  // included, and each AND or OR one more: 128 comparisons joined by AND need 255 nodes and pass,
  // 129 need 257 and fail.
  std::int32_t Add(LobbyFilter::Node node) {
    if (out_->nodes_.size() >= LobbyFilter::MaxNodes) Fail("too many terms");
    out_->nodes_.push_back(std::move(node));
    return static_cast<std::int32_t>(out_->nodes_.size() - 1);
  }

  // Bounds the parser's recursion. The first Unary runs at depth 2, each parenthesis adds three
  // levels and each NOT one: ten nested parentheses reach depth 32 and pass, the eleventh fails.
  void Deeper(std::size_t depth) const {
    if (depth > LobbyFilter::MaxDepth) Fail("nested too deep");
  }

  // OR binds loosest because its sides are whole And results. TRUE OR FALSE AND FALSE stores True
  // at 0, False at 1 and 2, And(1, 2) at 3 and Or(0, 3) at 4; the root is 4 and the clause is
  // true.
  std::int32_t Or(std::size_t depth) {
    Deeper(depth);
    std::int32_t left = And(depth + 1);
    while (IsWord("OR")) {
      Next();
      const std::int32_t right = And(depth + 1);
      left = Add({LobbyFilter::Kind::Or, LobbyFilter::Compare::Eq, left, right, {}, {}});
    }
    return left;
  }

  // Joins in a loop, so a long chain adds no parser depth but leans left: a AND b AND c becomes
  // And(And(a, b), c). Eval's recursion on such a chain is bounded by MaxNodes, not MaxDepth.
  std::int32_t And(std::size_t depth) {
    Deeper(depth);
    std::int32_t left = Unary(depth + 1);
    while (IsWord("AND")) {
      Next();
      const std::int32_t right = Unary(depth + 1);
      left = Add({LobbyFilter::Kind::And, LobbyFilter::Compare::Eq, left, right, {}, {}});
    }
    return left;
  }

  std::int32_t Unary(std::size_t depth) {
    Deeper(depth);
    if (IsWord("NOT")) {
      Next();
      // Recurses into Unary, not Or, so NOT takes the nearest term alone: NOT TRUE OR TRUE is (NOT
      // TRUE) OR TRUE.
      const std::int32_t inner = Unary(depth + 1);
      return Add({LobbyFilter::Kind::Not, LobbyFilter::Compare::Eq, inner, -1, {}, {}});
    }
    if (token_.Type == Token::T::LParen) {
      Next();
      const std::int32_t inner = Or(depth + 1);
      if (token_.Type != Token::T::RParen) Fail("expected ')' instead of " + Describe());
      Next();
      return inner;
    }
    if (IsWord("TRUE") || IsWord("FALSE")) {
      const bool value = IsWord("TRUE");
      Next();
      return Add({value ? LobbyFilter::Kind::True : LobbyFilter::Kind::False, LobbyFilter::Compare::Eq, -1, -1, {}, {}});
    }
    LobbyFilter::Node node;
    node.Type = LobbyFilter::Kind::Compare;
    node.A = Operand();
    if (token_.Type != Token::T::Op) Fail("expected a comparison instead of " + Describe());
    node.Op = token_.Op;
    Next();
    node.B = Operand();
    return Add(std::move(node));
  }

  LobbyFilter::Operand Operand() {
    LobbyFilter::Operand operand;
    switch (token_.Type) {
      case Token::T::Key: operand.Kind = LobbyFilter::OperandKind::Key; operand.Text = token_.Text; break;
      case Token::T::Number: operand.Kind = LobbyFilter::OperandKind::Number; operand.Number = token_.Number; break;
      case Token::T::Text: operand.Kind = LobbyFilter::OperandKind::Text; operand.Text = token_.Text; break;
      default: Fail("expected a key, number or text instead of " + Describe());
    }
    Next();
    return operand;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t at_ = 0;
  Token token_;
  LobbyFilter* out_ = nullptr;
};

LobbyFilter LobbyFilter::Parse(std::string_view clause) {
  if (clause.size() > MaxBytes) throw FilterError("lobby filter: longer than " + std::to_string(MaxBytes) + " bytes");
  return FilterParser(clause).Run();
}

// C0=1;;C1='a;b' is cut at 4 and 5, the empty clause between is dropped, and C1='a;b' stays whole.
// A blank filter gives an empty vector, while Parse refuses blank text.
std::vector<LobbyFilter> LobbyFilter::ParseClauses(std::string_view filter) {
  if (filter.size() > MaxBytes) throw FilterError("lobby filter: longer than " + std::to_string(MaxBytes) + " bytes");
  std::vector<LobbyFilter> clauses;
  std::size_t start = 0;
  bool quoted = false;
  // i runs one past the last character so that the final clause is closed without a trailing
  // semicolon.
  for (std::size_t i = 0; i <= filter.size(); ++i) {
    if (i < filter.size() && filter[i] == '\'') quoted = !quoted;  // '' toggles twice
    if (i == filter.size() || (filter[i] == ';' && !quoted)) {
      const std::string_view clause = filter.substr(start, i - start);
      if (clause.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        if (clauses.size() >= MaxClauses) throw FilterError("lobby filter: more than " + std::to_string(MaxClauses) + " clauses");
        clauses.push_back(Parse(clause));
      }
      start = i + 1;
    }
  }
  return clauses;
}

namespace {

// A side of a comparison: a number, a text, or nothing comparable.
struct Side {
  enum class K { None, Number, Text };
  K Type = K::None;
  double Number = 0;
  // Points into the operand or the properties, so a Side must not outlive either.
  const std::string* Text = nullptr;
};

// Integers and floats both become double, so a property 3 equals 3.0 in a filter. A missing key or
// a value of another type leaves None.
Side Resolve(const LobbyFilter::Operand& operand, const realtime::Properties& properties) {
  Side side;
  switch (operand.Kind) {
    case LobbyFilter::OperandKind::Number: side.Type = Side::K::Number; side.Number = operand.Number; return side;
    case LobbyFilter::OperandKind::Text: side.Type = Side::K::Text; side.Text = &operand.Text; return side;
    case LobbyFilter::OperandKind::Key: break;
  }
  const realtime::Value* value = realtime::Find(properties, operand.Text);
  if (value == nullptr) return side;
  if (value->IsInt() || value->IsFloat()) { side.Type = Side::K::Number; side.Number = value->AsDouble(); }
  else if (value->IsText()) { side.Type = Side::K::Text; side.Text = &value->AsText(); }
  return side;
}

// Texts compare by std::string's order, character by character: '10' < '9' is true, though 10 < 9
// is false.
template <typename T>
bool Apply(LobbyFilter::Compare op, const T& a, const T& b) {
  switch (op) {
    case LobbyFilter::Compare::Eq: return a == b;
    case LobbyFilter::Compare::Ne: return a != b;
    case LobbyFilter::Compare::Lt: return a < b;
    case LobbyFilter::Compare::Le: return a <= b;
    case LobbyFilter::Compare::Gt: return a > b;
    case LobbyFilter::Compare::Ge: return a >= b;
  }
  return false;
}

}  // namespace

// A filter that was not parsed has root -1 and matches nothing.
bool LobbyFilter::Matches(const realtime::Properties& lobbyProperties) const {
  return root_ >= 0 && Eval(root_, lobbyProperties);
}

bool LobbyFilter::Eval(std::int32_t index, const realtime::Properties& properties) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  switch (node.Type) {
    case Kind::True: return true;
    case Kind::False: return false;
    case Kind::And: return Eval(node.Left, properties) && Eval(node.Right, properties);
    case Kind::Or: return Eval(node.Left, properties) || Eval(node.Right, properties);
    case Kind::Not: return !Eval(node.Left, properties);
    case Kind::Compare: {
      const Side a = Resolve(node.A, properties);
      const Side b = Resolve(node.B, properties);
      // The mismatch makes the comparison false whatever its operator, and NOT turns that round:
      // without C0, C0 <> 1 is false but NOT C0 = 1 is true.
      if (a.Type == Side::K::None || a.Type != b.Type) return false;
      if (a.Type == Side::K::Number) return Apply(node.Op, a.Number, b.Number);
      return Apply(node.Op, *a.Text, *b.Text);
    }
  }
  return false;
}

}  // namespace rooms
