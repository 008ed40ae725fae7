/*
 * Implements the behaviour of the UI components: how cameras map points, which canvas, mask or
 * group governs an object, how pointer events move sliders and scroll views, how layout groups
 * place children, and how text is typed and shown. Canvas, mask and group lookups walk the Parent
 * chain. Sliders, scroll views and input fields store their new state before invoking
 * onValueChanged, so listeners read the new value. Layout writes anchors, pivot, size and position
 * straight into the children, with y growing upwards.
 */
#include "platform/engine/ui/Elements.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace engine {

// Sizes below 1 become 1. The buffer is sized from the clamped members, which therefore have to be
// declared before pixels_.
RenderTexture::RenderTexture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

RenderTexture::Texel RenderTexture::ReadPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  // Rows are stored top first while y counts from the bottom. In a texture 4 wide and 3 high, (1,
  // 0) is in stored row 2, at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The view is centred on the owner. With orthographicSize 5 and aspect 0.5 it is 10 high and 5
// wide, so a point 2.5 to the right of the eye gets x = 1. ViewportToWorldPoint is the inverse, so
// change both together.
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 eye = Owner()->Position();
  const float height = 2 * orthographicSize;
  const float width = height * aspect;
  return {(world.x - eye.x) / width + 0.5f, (world.y - eye.y) / height + 0.5f, world.z - eye.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const Vector3 eye = Owner()->Position();
  const float height = 2 * orthographicSize;
  const float width = height * aspect;
  return {eye.x + (viewport.x - 0.5f) * width, eye.y + (viewport.y - 0.5f) * height, eye.z + viewport.z};
}

Vector2 Camera::ScreenSize() {
  if (Engine* engine = Engine::Current()) {
    const Device& device = engine->GetDevice();
    return {static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight)};
  }
  return {540, 960};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 viewport = WorldToViewportPoint(world);
  const Vector2 screen = ScreenSize();
  return {viewport.x * screen.x, viewport.y * screen.y, viewport.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Vector2 size = ScreenSize();
  // A screen without size shows nothing but the camera's centre.
  return ViewportToWorldPoint({size.x > 0 ? screen.x / size.x : 0.5f, size.y > 0 ? screen.y / size.y : 0.5f, screen.z});
}

Camera* Camera::Main() {
  Engine* engine = Engine::Current();
  if (engine == nullptr) return nullptr;
  std::vector<Camera*> cameras;
  engine->FindObjectsOfType(cameras);
  Camera* main = nullptr;
  for (Camera* c : cameras) {
    if (c->Enabled() && c->targetTexture == nullptr && (main == nullptr || c->depth < main->depth)) main = c;
  }
  return main;
}

Canvas* Canvas::RootCanvasOf(const SceneObject& object) {
  Canvas* root = nullptr;
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    if (auto* c = o->GetComponent<Canvas>()) root = c;
  }
  return root;
}

bool RectMask2D::InsideMasks(const SceneObject& object, Vector2 screen) {
  for (const SceneObject* p = object.Parent(); p != nullptr; p = p->Parent()) {
    const auto* mask = p->GetComponent<RectMask2D>();
    if (mask != nullptr && mask->Enabled() && !p->WorldRect().Contains(screen)) return false;
  }
  return true;
}

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (const SceneObject* o = Owner(); o != nullptr; o = o->Parent()) {
    if (const auto* g = o->GetComponent<CanvasGroup>(); g != nullptr && g->Enabled()) {
      if (!g->interactable) return false;
      // Tested after the group's own flag: a group that ignores its parents can still switch off
      // what is below it, but nothing above it counts any more.
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

void Button::OnPointerClick(PointerEventData& e) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  e.Use();
  onClick.Invoke();
}

void Slider::SetValue(float value) {
  // std::clamp needs its limits in order, so they are sorted here and a slider with minValue above
  // maxValue still works.
  value = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) value = std::round(value);
  // An unchanged value raises no event, which also ends the loop when a listener sets the same
  // value again.
  if (value == value_) return;
  value_ = value;
  if (Image* f = fill.Get()) f->fillAmount = NormalizedValue();
  onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const { return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue); }

void Slider::SetFromPointer(Vector2 position) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  const Rect r = Owner()->WorldRect();
  const float u = r.width > 0 ? std::clamp((position.x - r.x) / r.width, 0.0f, 1.0f) : 0;
  SetValue(minValue + (maxValue - minValue) * u);
}

void Slider::OnPointerDown(PointerEventData& e) {
  SetFromPointer(e.position);
  e.Use();
}

void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e.position); }

namespace {
// How far the content can move inside the viewport on each axis.
Vector2 ScrollRange(const ScrollRect& s) {
  const SceneObject* content = s.content.Get();
  if (content == nullptr) return {};
  const Rect view = s.Owner()->WorldRect();
  const Rect c = content->WorldRect();
  return {std::max(0.0f, c.width - view.width), std::max(0.0f, c.height - view.height)};
}
}  // namespace

// The y subtracted from r.y is where the content's bottom lies when the tops line up. With a view
// from 0 to 100 and content 300 high, the range is 200 and that y is -200; a content bottom at -50
// gives 1 - 150 / 200 = 0.25. An axis with no room to move reports 0 for x and 1 for y.
Vector2 ScrollRect::NormalizedPosition() const {
  const SceneObject* c = content.Get();
  if (c == nullptr) return {};
  const Vector2 range = ScrollRange(*this);
  const Rect view = Owner()->WorldRect();
  const Rect r = c->WorldRect();
  // Vertical 1 is the top, as content starts at the top; horizontal 0 is the left.
  return {range.x > 0 ? (view.x - r.x) / range.x : 0, range.y > 0 ? (r.y - (view.y + view.height - r.height)) / range.y * -1 + 1 : 1};
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  SceneObject* c = content.Get();
  if (c == nullptr) return;
  const Vector2 range = ScrollRange(*this);
  const Rect view = Owner()->WorldRect();
  const Rect r = c->WorldRect();
  Vector3 p = c->Position();
  if (horizontal && range.x > 0) p.x += (view.x - std::clamp(position.x, 0.0f, 1.0f) * range.x) - r.x;
  if (vertical && range.y > 0) {
    const float top = view.y + view.height - r.height;
    p.y += (top + (1 - std::clamp(position.y, 0.0f, 1.0f)) * range.y) - r.y;
  }
  c->SetPosition(p);
  onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& e) { e.Use(); }

void ScrollRect::OnDrag(PointerEventData& e) {
  SceneObject* c = content.Get();
  if (c == nullptr) return;
  const Vector2 range = ScrollRange(*this);
  const Rect view = Owner()->WorldRect();
  Vector3 p = c->Position();
  if (horizontal) p.x += e.delta.x;
  if (vertical) p.y += e.delta.y;
  // Moved first and measured after, because the correction below is the gap between the new rect
  // and its clamped place. A left edge 12 too far right is corrected by -12. Content smaller than
  // the view has range 0 and is pinned to the left and top edges.
  c->SetPosition(p);
  // Clamp inside the viewport.
  const Rect r = c->WorldRect();
  p = c->Position();
  if (horizontal) p.x += std::clamp(r.x, view.x - range.x, view.x) - r.x;
  if (vertical) {
    const float top = view.y + view.height - r.height;
    p.y += std::clamp(r.y, top, top + range.y) - r.y;
  }
  c->SetPosition(p);
  onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::OnEndDrag(PointerEventData& e) { e.Use(); }

void GridLayoutGroup::Layout() {
  SceneObject* self = Owner();
  const Vector2 size = self->RectSize();
  int columns = constraintCount;
  if (columns <= 0) {
    // The last column needs no spacing after it, so one spacing is added to the width: 320 wide
    // with cells of 100 and spacing 10 gives 330 / 110 = 3 columns, where 320 / 110 would give 2.
    columns = static_cast<int>((size.x + spacing.x) / (cellSize.x + spacing.x));
    if (columns < 1) columns = 1;
  }
  int index = 0;
  for (std::size_t i = 0; i < self->ChildCount(); ++i) {
    SceneObject* child = self->Child(i);
    // Skipped children don't advance index, so they leave no hole in the grid.
    if (!child->ActiveSelf() || child->IsDestroyed() || LayoutElement::Ignores(*child)) continue;
    const int row = index / columns;
    const int column = index % columns;
    child->rect.anchorMin = child->rect.anchorMax = {0, 1};
    child->rect.pivot = {0, 1};
    child->rect.sizeDelta = cellSize;
    child->localPosition.x = column * (cellSize.x + spacing.x);
    child->localPosition.y = -row * (cellSize.y + spacing.y);
    ++index;
  }
}

bool LayoutElement::Ignores(const SceneObject& child) {
  const auto* e = child.GetComponent<LayoutElement>();
  return e != nullptr && e->Enabled() && e->ignoreLayout;
}

void HorizontalOrVerticalLayoutGroup::Layout() {
  SceneObject* self = Owner();
  const Vector2 size = self->RectSize();
  // padding holds left, right, top and bottom in x, y, z and w. along is the running offset on the
  // layout axis.
  float along = vertical_ ? padding.z : padding.x;
  for (std::size_t i = 0; i < self->ChildCount(); ++i) {
    SceneObject* child = self->Child(i);
    if (!child->ActiveSelf() || child->IsDestroyed() || LayoutElement::Ignores(*child)) continue;
    Vector2 childSize = child->RectSize();
    if (const auto* e = child->GetComponent<LayoutElement>(); e != nullptr && e->Enabled()) {
      if (e->preferredWidth >= 0) childSize.x = e->preferredWidth;
      if (e->preferredHeight >= 0) childSize.y = e->preferredHeight;
    }
    child->rect.anchorMin = child->rect.anchorMax = {0, 1};
    child->rect.pivot = {0, 1};
    child->rect.sizeDelta = childSize;
    if (vertical_) {
      const float inner = size.x - padding.x - padding.y;
      // Centres the child across the axis: 200 wide with padding 10 and 30 leaves 160, so a child
      // of 100 starts at 10 + 30 = 40.
      child->localPosition.x = padding.x + (inner - childSize.x) / 2;
      child->localPosition.y = -along;
      along += childSize.y + spacing;
    } else {
      const float inner = size.y - padding.z - padding.w;
      child->localPosition.x = along;
      child->localPosition.y = -(padding.z + (inner - childSize.y) / 2);
      along += childSize.x + spacing;
    }
  }
}

namespace {
// The code point at text[i], and its length in bytes; 0 bytes for a malformed sequence.
std::pair<char32_t, std::size_t> DecodeUtf8(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) return {lead, 1};
  if ((lead & 0xE0) == 0xC0) { length = 2; cp = lead & 0x1F; }
  else if ((lead & 0xF0) == 0xE0) { length = 3; cp = lead & 0x0F; }
  else if ((lead & 0xF8) == 0xF0) { length = 4; cp = lead & 0x07; }
  else return {0, 0};
  // Checked before the loop, which would otherwise read past the end of a cut-off sequence.
  if (i + length > text.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms as well as surrogates: C0 80 decodes to 0 in two bytes, below 0x80, the
  // smallest value for that length.
  if (cp < Smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, length};
}

// Doesn't check cp, so callers must pass a valid code point; 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int CodePointCount(const std::string& text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}
}  // namespace

void InputField::Type(const std::string& characters) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  bool changed = false;
  for (std::size_t i = 0; i < characters.size();) {
    auto [cp, length] = DecodeUtf8(characters, i);
    if (length == 0) {
      ++i;
      continue;
    }
    i += length;
    int position = CodePointCount(text);
    // Counted in code points, not bytes, and recounted each turn because text grows. Reaching the
    // limit drops the rest of the input.
    if (characterLimit > 0 && position >= characterLimit) break;
    if (validator != nullptr) cp = validator->Validate(text, position, cp);
    // The validator's result is checked again because AppendUtf8 doesn't do so; 0 means the
    // character is dropped. One dropped character doesn't stop the ones after it.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
    AppendUtf8(text, cp);
    changed = true;
  }
  if (changed) onValueChanged.Invoke(text);
}

std::string Text::ParsedText() const {
  if (!richText) return text_;
  std::string out;
  out.reserve(text_.size());
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '<') {
      // Whatever stands between the two brackets is dropped, known tag or not, and the loop goes
      // on after the closing one. An opening bracket with no closing one after it is kept as text.
      const auto close = text_.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    out.push_back(text_[i]);
  }
  return out;
}

}  // namespace engine
