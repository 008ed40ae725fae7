/*
 * Turns player commands into bits and back, using a list of registered types whose 1-based
 * position is the byte in front of each record. Writing looks the position up from the command's
 * dynamic type, then runs its Serialize; reading maps the byte to an entry, gets an object for it
 * and runs the same Serialize in read mode. A compound calls back into the factory for its inner
 * commands, with a flag that forbids a second level. Malformed input travels as exceptions up to
 * the two public ReadCommand calls, which log it and return null.
 */
#include "platform/lockstep/Command.h"

#include <cassert>
#include <utility>

#include <fmt/format.h>

#include "platform/lockstep/Log.h"

namespace lockstep {

CommandFactory::CommandFactory() {
  Add<DebugCommand>("DebugCommand");
  // A compound needs the factory to find its inner types, so the default make and reset do not
  // fit. The reset only clears the list and leaves the factory pointer in place.
  AddEntry(
      "CompoundCommand", typeid(CompoundCommand),
      [](const CommandFactory& factory) -> std::unique_ptr<PlayerCommand> { return std::make_unique<CompoundCommand>(factory); },
      [](PlayerCommand& command) { static_cast<CompoundCommand&>(command).Commands.clear(); });
}

void CommandFactory::AddEntry(const char* name, const std::type_info& type, MakeFunction make, ResetFunction reset) {
  assert(Count() < MaxEntries && "command positions travel as 8 bits");
  assert(PositionOf(type) == NoPosition && "a command type is registered once");
  entries_.push_back(Entry{name, std::type_index(type), make, reset});
}

const char* CommandFactory::NameAt(std::int32_t position) const {
  assert(position >= 1 && position <= Count());
  return entries_[static_cast<std::size_t>(position - 1)].Name;
}

std::int32_t CommandFactory::PositionOf(const std::type_info& type) const {
  const std::type_index wanted(type);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].Type == wanted) return static_cast<std::int32_t>(i) + 1;
  }
  return NoPosition;
}

std::int32_t CommandFactory::PositionOf(const PlayerCommand& command) const { return PositionOf(typeid(command)); }

std::unique_ptr<PlayerCommand> CommandFactory::Create(std::int32_t position) const {
  if (position < 1 || position > Count()) return nullptr;
  return entries_[static_cast<std::size_t>(position - 1)].Make(*this);
}

void CommandFactory::WriteCommand(BitStream& stream, const PlayerCommand& command) const {
  Write(stream, command, false);
}

void CommandFactory::Write(BitStream& stream, const PlayerCommand& command, [[maybe_unused]] bool nested) const {
  assert(!stream.Reading() && "WriteCommand needs a writer or a measurer");
  const std::int32_t position = PositionOf(command);
  assert(position != NoPosition && "the command's type is not registered");
  assert(!(nested && typeid(command) == typeid(CompoundCommand)) && "a compound holds no compound");
  // Lossless, as AddEntry keeps positions within 1..255.
  auto wirePosition = static_cast<std::uint8_t>(position);
  stream.Serialize(wirePosition);
  // A writer or a measurer only reads the fields, so the one Serialize walk serves a const command.
  const_cast<PlayerCommand&>(command).Serialize(stream);
}

std::unique_ptr<PlayerCommand> CommandFactory::ReadCommand(BitStream& stream) const {
  try {
    return Read(stream, false);
  } catch (const BitStreamError& error) {
    Log::Error("Refused command: {0}", error.what());
    return nullptr;
  }
}

void CommandFactory::Decoded::Prepare(const CommandFactory& factory) {
  byPosition_.clear();
  byPosition_.reserve(factory.entries_.size());
  for (const Entry& entry : factory.entries_) byPosition_.push_back(entry.Make(factory));
}

const PlayerCommand* CommandFactory::ReadCommand(BitStream& stream, Decoded& decoded) const {
  // Builds the objects on first use, and again if types were added since. Only the count is
  // compared, so one Decoded must stay with one factory.
  if (decoded.byPosition_.size() != entries_.size()) decoded.Prepare(*this);
  try {
    const Entry& entry = ReadEntry(stream, false);
    // The entry lies inside entries_, so the pointer difference is its index: position 3 gives 2.
    PlayerCommand& command = *decoded.byPosition_[static_cast<std::size_t>(&entry - entries_.data())];
    // Clears what the last read left, including fields half filled by a refused one.
    entry.Reset(command);
    ReadRecord(stream, entry, command);
    return &command;
  } catch (const BitStreamError& error) {
    Log::Error("Refused command: {0}", error.what());
    return nullptr;
  }
}

const CommandFactory::Entry& CommandFactory::ReadEntry(BitStream& stream, bool nested) const {
  std::uint8_t wirePosition = 0;
  stream.Serialize(wirePosition);
  const std::int32_t position = wirePosition;
  if (position < 1 || position > Count()) {
    throw CommandReadError(fmt::format("unknown command type position {}", position));
  }
  const Entry& entry = entries_[static_cast<std::size_t>(position - 1)];
  if (nested && entry.Type == std::type_index(typeid(CompoundCommand))) {
    throw CommandReadError("holds a compound command");
  }
  return entry;
}

// Prefixes the reason with the type's name, once per level: a compound with a count of 17 is
// refused as "CompoundCommand: holds 17 commands, more than 16".
void CommandFactory::ReadRecord(BitStream& stream, const Entry& entry, PlayerCommand& command) {
  try {
    command.Serialize(stream);
  } catch (const BitStreamError& error) {
    throw CommandReadError(fmt::format("{}: {}", entry.Name, error.what()));
  }
}

std::unique_ptr<PlayerCommand> CommandFactory::Read(BitStream& stream, bool nested) const {
  const Entry& entry = ReadEntry(stream, nested);
  std::unique_ptr<PlayerCommand> command = entry.Make(*this);
  ReadRecord(stream, entry, *command);
  return command;
}

CompoundCommand::CompoundCommand(const CompoundCommand& other) : PlayerCommand(other), factory_(other.factory_) {
  Commands.reserve(other.Commands.size());
  for (const auto& command : other.Commands) Commands.push_back(command->Clone());
}

CompoundCommand& CompoundCommand::operator=(const CompoundCommand& other) {
  if (this != &other) {
    // Cloning into a local first means that a Clone that throws leaves this command unchanged.
    CompoundCommand copy(other);
    Commands = std::move(copy.Commands);
    factory_ = other.factory_;
  }
  return *this;
}

std::unique_ptr<PlayerCommand> CompoundCommand::Clone() const { return std::make_unique<CompoundCommand>(*this); }

void CompoundCommand::Serialize(BitStream& stream) {
  if (!stream.Reading()) {
    assert(Commands.size() <= MaxCommands && "a compound holds at most MaxCommands commands");
    auto count = static_cast<std::uint8_t>(Commands.size());
    stream.Serialize(count);
    for (const auto& command : Commands) {
      assert(command != nullptr);
      factory_->Write(stream, *command, true);
    }
    return;
  }
  std::uint8_t count = 0;
  stream.Serialize(count);
  // The byte can say up to 255, so the cap is checked before room is reserved or an inner command
  // is read.
  if (count > MaxCommands) {
    throw CommandReadError(fmt::format("holds {} commands, more than {}", count, MaxCommands));
  }
  std::vector<std::unique_ptr<PlayerCommand>> read;
  read.reserve(count);
  // The nested flag makes ReadEntry refuse a compound, which holds the recursion that a peer's
  // bits can cause to one level.
  for (std::uint8_t i = 0; i < count; ++i) read.push_back(factory_->Read(stream, true));
  Commands = std::move(read);
}

}  // namespace lockstep
