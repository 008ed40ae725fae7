#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/ui/PointerEvents.h"

namespace engine {

// A multicast callback list with listeners added at run time.
template <typename... Args>
class Event {
 public:
  int AddListener(std::function<void(Args...)> listener) {
    listeners_.emplace_back(next_, std::move(listener));
    return next_++;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [&](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  [[nodiscard]] std::size_t ListenerCount() const { return listeners_.size(); }
  void Invoke(Args... args) {
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) listener(args...);
  }

 private:
  std::vector<std::pair<int, std::function<void(Args...)>>> listeners_;
  int next_ = 1;
};

// A picture the presenter draws into (a camera's target) and raw images show: RGBA, 8 bits a
// channel, black and clear until drawn.
class RenderTexture {
 public:
  // Sides below 1 are taken as 1.
  RenderTexture(int width, int height);
  [[nodiscard]] int Width() const { return width_; }
  [[nodiscard]] int Height() const { return height_; }
  struct Texel {
    int r, g, b, a;
  };
  // The texel at a point (y up, as canvas points); clear outside.
  [[nodiscard]] Texel ReadPixel(int x, int y) const;
  // Rows top first, Width() * 4 bytes each.
  [[nodiscard]] std::uint8_t* Data() { return pixels_.data(); }
  [[nodiscard]] const std::uint8_t* Data() const { return pixels_.data(); }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

// An orthographic camera looking along +z at the x-y plane, centred on its object's position:
// a larger z is farther away. The viewport spans 0..1 across the view; screen points are the
// device's screen pixels (y up), the whole screen being the viewport. Viewport and screen z is
// the distance along the view from the camera.
class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the view height in world units
  float aspect = 540.0f / 960.0f;
  int depth = 0;
  // While set, the camera draws into this texture instead of the screen: the canvases whose
  // world camera it is (in screen-space-camera mode), over the world it sees, scaled down to the
  // texture. Such a camera is never the main one.
  std::shared_ptr<RenderTexture> targetTexture;
  [[nodiscard]] Vector3 WorldToViewportPoint(Vector3 world) const;
  [[nodiscard]] Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
  // A screen without size maps every point to the camera's centre.
  [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // The screen the view fills: the current engine's device screen (540 x 960 without an engine).
  [[nodiscard]] static Vector2 ScreenSize();
  // The camera the world is drawn through: the enabled camera on an active object with the
  // lowest depth and no target texture, the first in scene order among equals; none when there
  // is no such camera.
  [[nodiscard]] static Camera* Main();
};

enum class RenderMode : int { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Root of a user-interface hierarchy; its rectangle is the screen.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  // Canvas units per world unit of sprites (and of a world-space canvas).
  float referencePixelsPerUnit = 100;
  [[nodiscard]] static Canvas* RootCanvasOf(const SceneObject& object);
};

// How a canvas is scaled; carried for the drawing of dynamically made pictures (text) on a
// world-space canvas.
class CanvasScaler : public Component {
 public:
  float referencePixelsPerUnit = 100;
  // Pixels per unit of dynamically made pictures.
  float dynamicPixelsPerUnit = 1;
  // How a screen-size scaling follows the width (0) or the height (1); carried, not drawn.
  float matchWidthOrHeight = 0;
};

// Fades and blocks a sub-tree: alpha multiplies down, interactable and blocksRaycasts combine
// with the groups above unless ignoreParentGroups is set.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Something drawn: a coloured rectangle that pointer events can hit.
class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
};

// How an image lays its sprite over its rectangle.
enum class ImageType : int { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

class Image : public Graphic {
 public:
  // Sprites without art are drawn as coloured shapes carrying the sprite's name.
  std::string sprite;
  float fillAmount = 1;
  ImageType type = ImageType::Simple;
  // A material of the MaterialLibrary by name; empty for none.
  std::string material;
};

// A texture drawn scaled to its rectangle, tinted by its colour; its colour alone without one.
class RawImage : public Graphic {
 public:
  std::shared_ptr<RenderTexture> texture;
};

enum class TextAlignment : int { TopLeft = 0, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A text element: plain or rich (drawn in the runs of ParseRichText; other tags are left out),
// with auto-size between a minimum and a maximum font size. Setting the text raises the change
// flag, which the presenter clears when it has laid the text out.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  [[nodiscard]] const std::string& GetText() const { return text_; }
  void SetText(std::string text) {
    if (text != text_) havePropertiesChanged = true;
    text_ = std::move(text);
  }
  std::string text_;
  float fontSize = 24;
  float fontSizeMin = 10;
  float fontSizeMax = 72;
  bool enableAutoSizing = false;
  bool richText = true;
  bool bold = false;
  TextAlignment alignment = TextAlignment::Center;
  // A DejaVu face by name ("DejaVuSans", "DejaVuSerif", "DejaVuSansMono"); others draw as DejaVuSans.
  std::string font = "DejaVuSans";
  // A material of the MaterialLibrary by name; empty for none.
  std::string sharedMaterial;
  // Layout properties kept for copies of a text; of these the presenter reads wordWrapping only.
  float characterSpacing = 0;
  float lineSpacing = 0;
  float wordSpacing = 0;
  float paragraphSpacing = 0;
  bool wordWrapping = true;
  int overflowMode = 0;
  Vector4 margin;
  int maxVisibleCharacters = 99999;
  std::string colorGradientPreset;
  bool havePropertiesChanged = true;
  // Extra meshes a rich text splits into (one per font or sprite run); kept as names.
  std::vector<std::string> subMeshes;
  // The text without rich-text tags: what it shows.
  [[nodiscard]] std::string ParsedText() const;
};

// A part of a rich text's mesh (one per extra font or sprite run) on its own object under the
// text; it draws through a CanvasRenderer on the same object, with its own shared material.
class TextSubMesh : public Component {
 public:
  std::string sharedMaterial;
};

// What draws a user-interface mesh.
class CanvasRenderer : public Component {};

// Clips the drawing of its object's children to the object's rectangle, and the pointer hits on
// them: a scroll view's viewport.
class RectMask2D : public Component {
 public:
  // False when a mask above the object (enabled, on an active object) leaves the point out.
  [[nodiscard]] static bool InsideMasks(const SceneObject& object, Vector2 screen);
};

// Anything a pointer can press; interactable combines with the canvas groups above.
class Selectable : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  [[nodiscard]] bool IsInteractable() const;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
};

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  // Shows the value: its fill amount follows the normalised value.
  Ref<Image> fill;
  [[nodiscard]] float Value() const { return value_; }
  void SetValue(float value);
  [[nodiscard]] float NormalizedValue() const;
  Event<float> onValueChanged;
  float value_ = 0;
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  void SetFromPointer(Vector2 position);
};

// Scrolls its content child inside its viewport; normalised position 0 is the start.
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  Ref<SceneObject> content;
  bool horizontal = false;
  bool vertical = true;
  [[nodiscard]] Vector2 NormalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);
  Event<Vector2> onValueChanged;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
};

// What a layout group reads of a child: whether it takes part at all, and its preferred size
// (below 0: the child's own rectangle size).
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float preferredWidth = -1;
  float preferredHeight = -1;
  // True when the object has an enabled LayoutElement that asks to be left out.
  [[nodiscard]] static bool Ignores(const SceneObject& child);
};

// Places its active children one after another, in a row from the left or a column from the
// top, each at its preferred size and centred across; a child whose LayoutElement ignores the
// layout keeps its place and leaves no gap.
class HorizontalOrVerticalLayoutGroup : public Component {
 public:
  float spacing = 0;
  // Left, right, top, bottom.
  Vector4 padding;
  void Layout();
  void Update() override { Layout(); }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Places its active children in a grid of fixed cells, row by row from the top left; children
// whose LayoutElement ignores the layout are left where they are.
class GridLayoutGroup : public Component {
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  int constraintCount = 0;  // columns; 0 fits as many as the width allows
  void Layout();
  void Update() override { Layout(); }
};

// Accepts or refuses each typed character, judged as a Unicode code point; the input field
// keeps what passes.
class InputValidator {
 public:
  virtual ~InputValidator() = default;
  // The code point to insert at a position (in code points) of the text, or 0 to refuse it; an
  // accepting validator advances the position past what it inserted.
  [[nodiscard]] virtual char32_t Validate(const std::string& text, int& position, char32_t ch) const = 0;
};

class InputField : public Selectable {
 public:
  std::string text;
  int characterLimit = 0;
  const InputValidator* validator = nullptr;
  // Types the UTF-8 characters one code point at a time through the validator; the limit counts
  // code points. A malformed UTF-8 sequence is refused, byte by byte.
  void Type(const std::string& characters);
  Event<const std::string&> onValueChanged;
};

}  // namespace engine
