/*
 * Reveals a text by raising its limit of visible characters from a routine. StartEffect finds the
 * starting index and hands over to PrepareForNewText, which resets the progress and starts the
 * routine; that one wraps back to the starting index after the end until StopEffect. Awake must
 * come first, as it finds the text and creates the delay the routine waits on.
 */
#include "client/ui/RichTextTypeWriterEffect.h"

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace client {

namespace {
// The laid-out characters of a text: its code points without rich-text tags.
std::vector<char32_t> LaidOut(const engine::Text& text) {
  const std::string s = text.ParsedText();
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte of a UTF-8 sequence gives its length and top bits, and each following byte
    // adds six more: C3 A9 gives 3, then 3 * 64 + 41 = 233, which is é. A sequence cut off by the
    // end of the string is decoded from the bytes there are.
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < length && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}
}  // namespace

void RichTextTypeWriterEffect::Awake() {
  _text = GetComponent<engine::Text>();
  _simpleDelay = std::make_unique<engine::WaitForSeconds>(_simpleDelayAmount);
}

int RichTextTypeWriterEffect::CharacterCount() const { return _text != nullptr ? static_cast<int>(LaidOut(*_text).size()) : 0; }

void RichTextTypeWriterEffect::StartEffect() {
  // Stays 0 when the character does not occur, so the text is then typed from its beginning.
  SpecialIndexToStart = 0;
  if (_text != nullptr && _charToStartEffect != 0) {
    const auto characters = LaidOut(*_text);
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (characters[i] == _charToStartEffect) {
        SpecialIndexToStart = static_cast<int>(i);
        break;
      }
    }
  }
  PrepareForNewText();
}

void RichTextTypeWriterEffect::PrepareForNewText() {
  _readyForNewText = false;
  // Two routines running at once would both advance the index.
  if (_typewriterRoutine) engine::RoutineScheduler::Stop(_typewriterRoutine);
  if (_text != nullptr) _text->maxVisibleCharacters = SpecialIndexToStart;
  _currentVisibleCharacterIndex = SpecialIndexToStart;
  _typewriterRoutine = engine::Engine::Get().Routines().Start(this, Typewriter());
}

void RichTextTypeWriterEffect::StopEffect() {
  engine::Engine::Get().Routines().StopAll(this);
  _typewriterRoutine = {};
}

engine::Routine RichTextTypeWriterEffect::Typewriter() {
  co_await _simpleDelay.get();
  while (true) {
    const int n = CharacterCount();
    // With three characters and start 0, the limit goes 1, 2, 3, 4 and then back to 0. The text
    // becomes ready at index 2, when the last character shows; the step to 4 reveals nothing and
    // only holds the full text a little longer. The count is taken afresh each step, so a text
    // changed meanwhile is followed. An empty text is ready at once.
    if (_currentVisibleCharacterIndex <= n) {
      if (_text != nullptr) _text->maxVisibleCharacters = _currentVisibleCharacterIndex + 1;
      if (_currentVisibleCharacterIndex >= n - 1) _readyForNewText = true;
      co_await engine::NextFrame{};
      co_await _simpleDelay.get();
      ++_currentVisibleCharacterIndex;
    } else {
      _currentVisibleCharacterIndex = SpecialIndexToStart;
      if (_text != nullptr) _text->maxVisibleCharacters = SpecialIndexToStart;
      co_await engine::NextFrame{};
      co_await _simpleDelay.get();
    }
  }
}

}  // namespace client
