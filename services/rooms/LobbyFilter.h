#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/realtime/Properties.h"

namespace rooms {

// A filter that does not parse or breaks a limit.
class FilterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One clause of a random join's lobby filter, parsed into a tree and evaluated on a room's lobby
// properties. Grammar (keywords in any case):
//   expr       := or
//   or         := and { OR and }
//   and        := unary { AND unary }
//   unary      := NOT unary | '(' expr ')' | TRUE | FALSE | comparison
//   comparison := operand ( = | != | <> | < | <= | > | >= ) operand
//   operand    := key C0..C9 | decimal number | 'text' ('' is a quote)
// A comparison with a missing key, or of a number with a text, is false.
class LobbyFilter {
 public:
  static constexpr std::size_t MaxBytes = 2048;
  static constexpr std::size_t MaxClauses = 8;
  static constexpr std::size_t MaxNodes = 256;
  static constexpr std::size_t MaxDepth = 32;

  // Parses one clause; throws FilterError.
  static LobbyFilter Parse(std::string_view clause);
  // Splits a filter at the ';' outside quotes into its clauses, in order, and parses each; empty
  // clauses are dropped. Throws FilterError.
  static std::vector<LobbyFilter> ParseClauses(std::string_view filter);

  [[nodiscard]] bool Matches(const realtime::Properties& lobbyProperties) const;

  enum class Kind : std::uint8_t { True, False, And, Or, Not, Compare };
  enum class Compare : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };
  enum class OperandKind : std::uint8_t { Key, Number, Text };
  struct Operand {
    OperandKind Kind = OperandKind::Number;
    std::string Text;   // key name or text
    double Number = 0;
  };
  struct Node {
    Kind Type = Kind::True;
    Compare Op = Compare::Eq;
    std::int32_t Left = -1;   // child nodes (And, Or, Not: Left only)
    std::int32_t Right = -1;
    Operand A, B;
  };

 private:
  [[nodiscard]] bool Eval(std::int32_t node, const realtime::Properties& properties) const;
  std::vector<Node> nodes_;
  std::int32_t root_ = -1;
  friend class FilterParser;
};

}  // namespace rooms
