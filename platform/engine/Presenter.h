#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/engine/Math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class Camera;
class Canvas;
class Component;
class RenderTexture;
class Engine;
class SceneObject;
class Text;
struct TextRun;

// Draws the engine's canvases with SDL2's software renderer and SDL2_ttf (DejaVu fonts). In a
// window when asked and a display is there (the mouse then acts as one finger), otherwise
// offscreen; either way screenshots are written as PNG.
//
// Under the canvases it draws the world through the main camera (Camera::Main): every object
// outside a canvas, active, with an enabled renderer. A vector-animation player with a clip is a
// shape of ClipShapeSize world units (times its object's scale) in its clip's stand-in colour
// times its tint, labelled with "clip/sequence" and its current frame; a sprite renderer is its
// box; a playing or paused particle system is a few dots about its emitter, a stopped one a dot
// for each particle it still has, up to the same few. They are drawn by sorting
// layer, then order in the layer, then depth (a larger z is farther and drawn first), then in
// hierarchy order. On a canvas, a clip fills its rectangle in the same colour, labelled with
// its clip's name.
//
// An enabled camera with a target texture draws into that texture instead: the canvases in
// screen-space-camera mode whose world camera it is are drawn there, over the world it sees,
// and not on the screen.
class Presenter {
 public:
  // The side of a clip's shape at scale 1, in world units.
  static constexpr float ClipShapeSize = 0.8f;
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
  // A rich text (ParseRichText) is laid out run by run: each run in its colour and size, a
  // superscript at half the size with its top at the line's top, indents moving the pen and
  // the start of the lines after; its lines are then the shown texts of its laid-out lines.
  struct TextLayout {
    int fontSize = 0;
    int lineHeight = 0;
    int width = 0;   // of the widest line
    int height = 0;  // of all lines
    std::vector<std::string> lines;
  };
  [[nodiscard]] TextLayout LayoutText(const Text& text);

  // Draws a canvas as the screen would show it through the camera (the world the camera sees,
  // then the canvas) and scales the picture into the texture; offscreen, so also headless. The
  // screen's last picture is left as it was.
  void RenderCanvas(Engine& engine, const Canvas& canvas, const Camera& camera, RenderTexture& target);
  // The side of a snapshot texture: a third of the screen's (integer division).
  [[nodiscard]] static int SnapshotSide(int screenSide) { return screenSide / 3; }
  // A new texture a third of the screen's size holding the canvas drawn through the camera.
  [[nodiscard]] std::shared_ptr<RenderTexture> Snapshot(Engine& engine, const Canvas& canvas, const Camera& camera);

 private:
  struct WorldItem {
    const Component* renderer;
    int layer;
    int order;
    float z;
  };
  void DrawWorld(Engine& engine, const Camera* camera);
  void DrawCanvas(const Canvas& canvas);
  // Draws the world through the camera and the canvases into the texture.
  void DrawInto(Engine& engine, const std::vector<const Canvas*>& canvases, const Camera& camera, RenderTexture& target);
  void CollectWorld(const SceneObject& object, std::vector<WorldItem>& out) const;
  void DrawWorldItem(const Camera& camera, const WorldItem& item);
  // A box of world size (w, h) centred on a world point and turned by degrees, filled; outlined
  // in a darker shade when asked.
  void FillWorldBox(const Camera& camera, Vector3 centre, Vector2 size, float degrees, Color color, bool outline);
  [[nodiscard]] Vector2 ToPixels(const Camera& camera, Vector3 world) const;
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
  struct RichLayout;
  // A rich text laid out at the largest size that fits (auto-size) or at its size.
  RichLayout LayoutRich(const std::vector<TextRun>& runs, const Rect& area, const TextStyle& style);
  bool BreakRich(const std::vector<TextRun>& runs, const Rect& area, const TextStyle& style, int pt, RichLayout& out);
  void DrawRichText(const std::vector<TextRun>& runs, const Rect& area, const TextStyle& style);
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
  // Orders fonts by face, size and boldness; a lookup may give the face as a view.
  struct FontKeyLess {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      using Key = std::tuple<std::string_view, int, bool>;
      return Key(std::get<0>(a), std::get<1>(a), std::get<2>(a)) < Key(std::get<0>(b), std::get<1>(b), std::get<2>(b));
    }
  };
  std::map<std::tuple<std::string, int, bool>, TTF_Font*, FontKeyLess> fonts_;
  std::vector<WorldItem> worldItems_;
  std::vector<Canvas*> drawCanvases_;
  // DrawText's layout, kept so that its lines' storage is reused from text to text.
  TextLayout drawLayout_;
  bool closeRequested_ = false;
  bool mouseDown_ = false;
  bool minimised_ = false;  // the app is in the background while its window is minimised
};

// The canvas through the camera into a new texture a third of the screen's size: the engine's
// presenter's snapshot, or without a presenter (nothing is drawn) a clear texture of that size.
[[nodiscard]] std::shared_ptr<RenderTexture> SnapshotCanvas(Engine& engine, const Canvas& canvas, const Camera& camera);

}  // namespace engine
