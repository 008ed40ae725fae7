#pragma once

// Player commands and the factory list whose positions name command types on the wire.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/lockstep/BitStream.h"

namespace lockstep {

// What a player sends for a tick. The record is its Serialize walk; the factory writes the type
// position in front of it.
class PlayerCommand {
 public:
  virtual ~PlayerCommand() = default;

  // Writes, reads or measures the fields by the stream's mode. A read that runs out of bits throws
  // BitStreamOverrunError; bits from a peer go through CommandFactory::ReadCommand, which refuses
  // them instead of throwing.
  virtual void Serialize(BitStream& stream) = 0;
  [[nodiscard]] virtual std::unique_ptr<PlayerCommand> Clone() const = 0;

 protected:
  PlayerCommand() = default;
  PlayerCommand(const PlayerCommand&) = default;
  PlayerCommand& operator=(const PlayerCommand&) = default;
};

// Clone for a copyable command type: `struct Ready final : PlayerCommandOf<Ready> { ... };`
template <typename Derived>
class PlayerCommandOf : public PlayerCommand {
 public:
  [[nodiscard]] std::unique_ptr<PlayerCommand> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// A read from a peer that the wire format refuses: an unknown type position, a compound over its
// cap or nested in another. ReadCommand turns it into a logged refusal.
class CommandReadError : public BitStreamError {
 public:
  using BitStreamError::BitStreamError;
};

// The command types a session may meet on the wire, in registration order: a type's position
// (from 1) is its number on the wire, so both peers must register the same list in the same
// order. Positions 1 and 2 are the framework's DebugCommand and CompoundCommand.
//
// Compounds it creates refer to it, so it is neither copied nor moved and must outlive them.
class CommandFactory {
 public:
  // Never a registered position.
  static constexpr std::int32_t NoPosition = 0;
  // Positions travel as 8 bits.
  static constexpr std::int32_t MaxEntries = 255;

  // Starts the list with the framework's two entries.
  CommandFactory();
  CommandFactory(const CommandFactory&) = delete;
  CommandFactory& operator=(const CommandFactory&) = delete;

  // Appends T at the next position. Precondition (asserted): T is not registered yet and the list
  // holds fewer than MaxEntries entries.
  template <typename T>
  void Add(const char* name);

  [[nodiscard]] std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
  // Precondition (asserted): 1 <= position <= Count().
  [[nodiscard]] const char* NameAt(std::int32_t position) const;
  // The position of the command's exact type (a type derived from a registered one is not
  // registered); NoPosition when unregistered.
  [[nodiscard]] std::int32_t PositionOf(const PlayerCommand& command) const;
  template <typename T>
  [[nodiscard]] std::int32_t PositionOf() const {
    return PositionOf(typeid(T));
  }
  // A zeroed command of the type at the position; null for a position outside the list.
  [[nodiscard]] std::unique_ptr<PlayerCommand> Create(std::int32_t position) const;

  // The type position as 8 bits, then the record; a measurer counts the same bits. Precondition
  // (asserted): the stream does not read, the command's type is registered, and a compound holds
  // at most CompoundCommand::MaxCommands commands, none of them a compound.
  void WriteCommand(BitStream& stream, const PlayerCommand& command) const;

  // For bits from a peer: reads a type position and the record of that type. An unknown position,
  // a record that runs out of bits, a compound over its cap or one holding a compound is refused:
  // logs one error "Refused command: <reason>" and returns null. After a refusal the stream's
  // position is unspecified; drop the rest of its message. Never throws for malformed input.
  [[nodiscard]] std::unique_ptr<PlayerCommand> ReadCommand(BitStream& stream) const;

  // One command object of every registered type, kept to be read into again: a tick that decodes
  // a command then allocates nothing (a compound still allocates its inner commands).
  class Decoded {
   public:
    // Creates the objects of every type of the factory; once, before the first read.
    void Prepare(const CommandFactory& factory);
    [[nodiscard]] bool Prepared() const { return !byPosition_.empty(); }

   private:
    friend class CommandFactory;
    std::vector<std::unique_ptr<PlayerCommand>> byPosition_;  // position p at p - 1
  };
  // As ReadCommand, into `decoded`'s object of the command's type, zeroed first. The command lives
  // until the next read into `decoded`; null for a refusal.
  [[nodiscard]] const PlayerCommand* ReadCommand(BitStream& stream, Decoded& decoded) const;

 private:
  friend class CompoundCommand;

  using MakeFunction = std::unique_ptr<PlayerCommand> (*)(const CommandFactory&);
  using ResetFunction = void (*)(PlayerCommand&);
  struct Entry {
    const char* Name;
    std::type_index Type;
    MakeFunction Make;
    ResetFunction Reset;
  };

  template <typename T>
  static std::unique_ptr<PlayerCommand> MakeDefault(const CommandFactory&) {
    return std::make_unique<T>();
  }
  template <typename T>
  static void ResetDefault(PlayerCommand& command) {
    static_cast<T&>(command) = T{};
  }

  void AddEntry(const char* name, const std::type_info& type, MakeFunction make, ResetFunction reset);
  // The entry of the type position read from the stream; throws CommandReadError for a position
  // outside the list, or a compound where `nested`.
  [[nodiscard]] const Entry& ReadEntry(BitStream& stream, bool nested) const;
  // Reads the entry's record into `command`; throws CommandReadError for malformed input.
  static void ReadRecord(BitStream& stream, const Entry& entry, PlayerCommand& command);
  [[nodiscard]] std::int32_t PositionOf(const std::type_info& type) const;
  // A compound's commands may not be compounds: nested is set for them.
  void Write(BitStream& stream, const PlayerCommand& command, bool nested) const;
  // Throws BitStreamError for malformed input, the reason prefixed by the entry's name.
  [[nodiscard]] std::unique_ptr<PlayerCommand> Read(BitStream& stream, bool nested) const;

  std::vector<Entry> entries_;
};

// The framework's debug command, position 1. It carries no fields.
struct DebugCommand final : PlayerCommandOf<DebugCommand> {
  void Serialize(BitStream&) override {}
};

// The framework's compound command, position 2: several commands delivered as one. Its record is
// the count as 8 bits, then each command as WriteCommand writes it. It holds at most MaxCommands
// commands, none of them null or a compound.
class CompoundCommand final : public PlayerCommand {
 public:
  static constexpr std::size_t MaxCommands = 16;

  // The factory writes and reads the inner commands and must outlive this command.
  explicit CompoundCommand(const CommandFactory& factory) : factory_(&factory) {}
  // Deep copies: each command is cloned.
  CompoundCommand(const CompoundCommand& other);
  CompoundCommand& operator=(const CompoundCommand& other);

  // A read replaces Commands only once every inner command is read; on a throw they are kept.
  // Reading throws CommandReadError or BitStreamOverrunError for malformed input.
  void Serialize(BitStream& stream) override;
  [[nodiscard]] std::unique_ptr<PlayerCommand> Clone() const override;

  std::vector<std::unique_ptr<PlayerCommand>> Commands;

 private:
  const CommandFactory* factory_;
};

template <typename T>
void CommandFactory::Add(const char* name) {
  static_assert(std::is_base_of_v<PlayerCommand, T>, "a command type derives from PlayerCommand");
  static_assert(std::is_default_constructible_v<T>, "the factory creates commands zeroed");
  AddEntry(name, typeid(T), &MakeDefault<T>, &ResetDefault<T>);
}

}  // namespace lockstep
