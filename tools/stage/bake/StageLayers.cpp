/*
 * Pushes each stage layer's depth and sorting values down to the objects beneath it, hit-tests
 * children by rectangle, and trims path strings. UpdateStageLayers drives the layer work over a
 * loaded scene, while PickNearestChild relies on RectCollider to filter candidates before
 * comparing distances. The path functions touch no scene state: they split a path into parts,
 * choose how many leading parts to keep and join those again.
 */
#include "tools/stage/bake/StageLayers.h"

#include <limits>
#include <vector>

#include "simulation/authoring/engine/SceneExport.h"
#include "tools/stage/bake/GridBake.h"

namespace stage {

namespace {

// Empty parts are kept, so "/a" gives "" and "a", and joining all the parts restores the text.
// Starting with one part keeps back() valid and makes empty text yield one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Joins only the first count parts; count must not exceed parts.size().
std::string Join(const std::vector<std::string>& parts, std::size_t count, char separator) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// The part before the last separator, empty when there is none.
std::string DirectoryPart(const std::string& path, char separator) {
  const auto at = path.rfind(separator);
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

}  // namespace

void StageLayer::UpdateZPositions() {
  engine::SceneObject* owner = Owner();
  if (owner == nullptr) return;
  for (std::size_t i = 0; i < owner->ChildCount(); ++i) {
    engine::SceneObject* child = owner->Child(i);
    // Only direct children get their depth from their local y; deeper objects move along with
    // them.
    child->localPosition.z = child->localPosition.y;
  }
}

void StageLayer::ApplySorting() {
  if (Owner() == nullptr) return;
  std::vector<SpriteRenderer*> sprites;
  Owner()->GetComponentsInChildren(sprites);
  for (SpriteRenderer* sprite : sprites) {
    sprite->sortingLayer = sortingLayer;
    sprite->sortingOrder = sortingOrder;
  }
}

// Edges count as inside: centre x 3 with width 2 accepts 2 through 4. The size is used as stored,
// without the object's scale or rotation.
bool RectCollider::Contains(engine::Vector2 point) const {
  if (Owner() == nullptr) return false;
  const engine::Vector3 at = sim::authoring::ScenePosition(*Owner());
  const float cx = at.x + offset.x;
  const float cy = at.y + offset.y;
  return point.x >= cx - size.x / 2 && point.x <= cx + size.x / 2 && point.y >= cy - size.y / 2 && point.y <= cy + size.y / 2;
}

void RegisterStageLayers(engine::ComponentRegistry& registry) {
  registry.Register<SpriteRenderer>(SpriteRenderer::TypeName)
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("sortingLayer", &SpriteRenderer::sortingLayer)
      .Field("sortingOrder", &SpriteRenderer::sortingOrder);
  registry.Register<StageDeco>(StageDeco::TypeName);
  registry.Register<StageLayer>(StageLayer::TypeName)
      .Field("sortingLayer", &StageLayer::sortingLayer)
      .Field("sortingOrder", &StageLayer::sortingOrder);
  registry.Register<RectCollider>(RectCollider::TypeName)
      .Field("offset", &RectCollider::offset)
      .Field("size", &RectCollider::size);
}

int UpdateStageLayers(const engine::EngineScene& scene) {
  const auto layers = FindAll<StageLayer>(scene);
  // Parents come before their descendants, so a nested layer overwrites the sorting an outer layer
  // gave its sprites.
  for (StageLayer* layer : layers) {
    layer->UpdateZPositions();
    layer->ApplySorting();
  }
  return static_cast<int>(layers.size());
}

bool IsInHierarchyOf(const engine::SceneObject& t, const engine::SceneObject& parent) {
  // The walk starts at the parent, so an object is not in its own hierarchy.
  for (const engine::SceneObject* p = t.Parent(); p != nullptr; p = p->Parent()) {
    if (p == &parent) return true;
  }
  return false;
}

engine::SceneObject* PickNearestChild(const engine::SceneObject& t, engine::Vector2 point) {
  engine::SceneObject* best = nullptr;
  float bestSquared = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < t.ChildCount(); ++i) {
    engine::SceneObject* child = t.Child(i);
    const RectCollider* collider = child->GetComponentInChildren<RectCollider>();
    if (collider == nullptr || !collider->Contains(point)) continue;
    const engine::Vector3 at = sim::authoring::ScenePosition(*child);
    const float dx = at.x - point.x;
    const float dy = at.y - point.y;
    const float squared = dx * dx + dy * dy;
    // Distance runs to the child's own position, not the rectangle's centre. The strict comparison
    // lets the earlier child win a tie.
    if (squared < bestSquared) {
      bestSquared = squared;
      best = child;
    }
  }
  return best;
}

std::string GoUpFolder(const std::string& path, char separator) {
  std::vector<std::string> parts = Split(DirectoryPart(path, separator), separator);
  std::size_t count = parts.size();
  // A lone directory part is kept: "a/b/c.txt" gives "a", but "a/c.txt" also gives "a".
  if (count > 1) --count;
  std::string out = Join(parts, count, separator);
  // For "/a/b" the only part left is the empty one before the root separator, which joins to
  // nothing, so the root is put back.
  if (!path.empty() && path.front() == separator && (out.empty() || out.front() != separator)) out.insert(out.begin(), separator);
  if (!path.empty() && path.back() == separator) out += separator;
  return out;
}

std::string FindParentPath(const std::string& path, const std::string& parent, char separator) {
  const std::string directory = DirectoryPart(path, separator);
  if (directory.empty()) return path;
  const std::vector<std::string> parts = Split(directory, separator);
  // Searching from the end finds the deepest match: "a/b/a/c.txt" with parent "a" gives "a/b/a".
  // The final component was already dropped and cannot match; without a match the path returns
  // unchanged.
  for (std::size_t count = parts.size(); count > 0; --count) {
    if (parts[count - 1] != parent) continue;
    std::string out = Join(parts, count, separator);
    if (path.front() == '/' && (out.empty() || out.front() != '/')) out.insert(out.begin(), '/');
    return out;
  }
  return path;
}

}  // namespace stage
