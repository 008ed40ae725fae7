#pragma once

#include <memory>

#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// Types a rich text out one character at a time, from a chosen character on, and starts over
// until stopped.
class RichTextTypeWriterEffect : public engine::Component {
 public:
  float _simpleDelayAmount = 0.05f;
  // A character (a code point) the effect starts at; 0 for the start of the text.
  char32_t _charToStartEffect = 0;
  int SpecialIndexToStart = 0;

  void StartEffect();
  void StopEffect();
  void PrepareForNewText();
  [[nodiscard]] bool ReadyForNewText() const { return _readyForNewText; }
  [[nodiscard]] int CurrentVisibleCharacterIndex() const { return _currentVisibleCharacterIndex; }

 protected:
  void Awake() override;

 private:
  engine::Routine Typewriter();
  [[nodiscard]] int CharacterCount() const;
  engine::Text* _text = nullptr;
  int _currentVisibleCharacterIndex = 0;
  engine::RoutineHandle _typewriterRoutine;
  bool _readyForNewText = false;
  std::unique_ptr<engine::WaitForSeconds> _simpleDelay;
};

}  // namespace client
