#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/Math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class Engine;
class SceneObject;
class Text;

// Draws the engine's canvases with SDL2's software renderer and SDL2_ttf (DejaVu fonts). In a
// window when asked and a display is there (the mouse then acts as one finger), otherwise
// offscreen; either way screenshots are written as PNG.
class Presenter {
 public:
  // Throws std::runtime_error when SDL cannot set up even the offscreen target.
  Presenter(int width, int height, bool preferWindow);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  [[nodiscard]] bool HasWindow() const { return window_ != nullptr; }
  void PollEvents(Engine& engine);
  void Draw(Engine& engine);
  [[nodiscard]] bool CloseRequested() const { return closeRequested_; }
  // Writes the last drawn picture; false (and an error logged) when it cannot.
  bool SaveScreenshot(const std::filesystem::path& file) const;
  // The colour of the last drawn picture at a canvas point (y up), 0..255 per channel.
  struct Pixel {
    int r, g, b, a;
  };
  [[nodiscard]] Pixel ReadPixel(Vector2 canvasPoint) const;

  // How a text is laid out in its object's rectangle: broken at "\n", words wrapped to the
  // width when the text wraps words, and only then shrunk (auto-size) until the lines fit or
  // the minimum size is reached. A word wider than the rectangle keeps a line of its own.
  struct TextLayout {
    int fontSize = 0;
    int lineHeight = 0;
    int width = 0;   // of the widest line
    int height = 0;  // of all lines
    std::vector<std::string> lines;
  };
  [[nodiscard]] TextLayout LayoutText(const Text& text);

 private:
  void DrawTree(const SceneObject& object, float alpha);
  struct TextStyle {
    std::string face;
    float size;
    Color color;
    int alignment;
    bool bold;
    bool autoSize;
    float minSize;
    float maxSize;
    bool wrap;
    Color underlay{0, 0, 0, 0};
  };
  static TextStyle StyleOf(const Text& text);
  // None (no font) when the face cannot be opened.
  TTF_Font* Layout(const std::string& text, const Rect& area, const TextStyle& style, TextLayout& out);
  void DrawText(const std::string& text, const Rect& area, const TextStyle& style);
  // A DejaVu face by name; DejaVuSans for names that are not plain face names or not installed.
  TTF_Font* Font(const std::string& face, int size, bool bold);

  int width_;
  int height_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::map<std::tuple<std::string, int, bool>, TTF_Font*> fonts_;
  bool closeRequested_ = false;
  bool mouseDown_ = false;
};

}  // namespace engine
