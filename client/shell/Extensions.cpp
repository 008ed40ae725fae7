/*
 * Implements the scene, text and path helpers and owns the random generator behind the client's
 * picks. The deep searches recurse through children depth first, and FindDeepAll collects into a
 * list borrowed from Core::ListPool. That pool, the shared generator and the static path buffer
 * are all unlocked state, so these calls belong on one thread. The component helpers check for
 * null and then hand over to the owner object.
 */
#include "client/shell/Extensions.h"

// Has to be defined before the include: it makes the unsuffixed pcre2 names stand for the 8-bit
// functions, which fit std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

#include "client/shell/ListPool.h"

namespace client {

std::mt19937& EngineRandom() {
  // The seed is fixed, so each process starts with the same sequence; later results depend on how
  // many draws came before.
  static std::mt19937 generator(12345);
  return generator;
}

// The distribution needs its lower bound not above its upper one, so n <= 0 returns 0 without
// drawing. That 0 is no valid index into an empty list, so callers check for empty first.
int RandomIndex(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(EngineRandom()); }

engine::SceneObject* TransformExtension::FindDeep(engine::SceneObject* transform, const std::string& name) {
  if (transform == nullptr) return nullptr;
  // Asks this level first and only then goes down, child by child; the start object's own name is
  // not compared.
  if (engine::SceneObject* direct = transform->Find(name)) return direct;
  for (std::size_t i = 0; i < transform->ChildCount(); ++i) {
    engine::SceneObject* child = transform->Child(i);
    if (child->IsDestroyed()) continue;
    if (engine::SceneObject* found = FindDeep(child, name)) return found;
  }
  return nullptr;
}

void TransformExtension::FindAllDeep(engine::SceneObject* root, const std::string& name, std::vector<engine::SceneObject*>& list) {
  if (root == nullptr || root->IsDestroyed()) return;
  // Unlike FindDeep, this tests the root itself, and a parent is listed before its children. A
  // destroyed object ends the search of its whole branch.
  if (root->Name() == name) list.push_back(root);
  for (std::size_t i = 0; i < root->ChildCount(); ++i) FindAllDeep(root->Child(i), name, list);
}

std::vector<engine::SceneObject*> TransformExtension::FindDeepAll(engine::SceneObject* root, const std::string& name) {
  auto list = Core::ListPool<engine::SceneObject*>::Get(4);
  FindAllDeep(root, name, *list);
  // Copied out before the list goes back, because Return clears it.
  std::vector<engine::SceneObject*> result(list->begin(), list->end());
  Core::ListPool<engine::SceneObject*>::Return(std::move(list));
  return result;
}

std::string TransformExtension::GetNamePath(const engine::SceneObject* transform) {
  // Keeps its capacity between calls, so paths are built without a fresh allocation each time; the
  // caller gets a copy.
  static std::string builder = [] {
    std::string b;
    b.reserve(128);
    return b;
  }();
  if (transform == nullptr) return {};
  builder.clear();
  builder.insert(0, transform->Name());
  // Climbs from the object to the top and puts each name in front: "C", then "B/C", then "A/B/C".
  for (const engine::SceneObject* p = transform->Parent(); p != nullptr; p = p->Parent()) {
    builder.insert(0, "/");
    builder.insert(0, p->Name());
  }
  return builder;
}

void TransformExtension::SetPosition2(engine::SceneObject& t, float x, float y) { t.SetPosition({x, y, t.Position().z}); }
void TransformExtension::SetPosition2(engine::SceneObject& t, engine::Vector2 p) { SetPosition2(t, p.x, p.y); }
void TransformExtension::SetLocalPosition2(engine::SceneObject& t, float x, float y) {
  t.localPosition.x = x;
  t.localPosition.y = y;
}
void TransformExtension::SetLocalPosition2(engine::SceneObject& t, engine::Vector2 p) { SetLocalPosition2(t, p.x, p.y); }

std::string ComponentExtensions::GetNamePath(const engine::Component* component) {
  return component == nullptr ? std::string() : TransformExtension::GetNamePath(component->Owner());
}

void ComponentExtensions::SetActive(engine::Component* component, bool active) {
  if (component != nullptr) component->Owner()->SetActive(active);
}

void SceneObjectExtensions::SetActive(const std::vector<engine::SceneObject*>& objects, bool active) {
  for (engine::SceneObject* o : objects) o->SetActive(active);
}

void SceneObjectExtensions::SetLayerRecursively(engine::SceneObject& object, int layer) {
  object.SetLayer(layer);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) SetLayerRecursively(*object.Child(i), layer);
}

void UIRectExtension::SetPivot(engine::SceneObject& element, engine::Vector2 pivot) {
  const engine::Vector2 size = element.RectSize();
  const engine::Vector2 old = element.rect.pivot;
  // The pivot's shift in the element's own units, old minus new. Going from 0.5 to 0 at width 100
  // and scale 1 gives 50, and subtracting it below moves the position 50 to the left, where the
  // new pivot lies.
  engine::Vector3 delta{(old.x - pivot.x) * size.x * element.localScale.x, (old.y - pivot.y) * size.y * element.localScale.y, 0};
  delta = element.Rotation().Rotate(delta);
  element.rect.pivot = pivot;
  element.localPosition = element.localPosition - delta;
}

std::string StringUtils::ListToString(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += items[i];
  }
  return out;
}

std::string PathUtils::GetPersistentPath(const std::string& fileName) {
  return engine::Engine::Get().GetDevice().persistentDataPath + "/" + fileName;
}

std::string UrlUtils::ExtractPathAndQuery(const std::string& address) {
  if (address.empty()) return {};
  const auto scheme = address.find("://");
  if (scheme == std::string::npos) return address;
  // Starts past the three characters of the mark, so its own slashes are not found: with the mark
  // at index 5 the search begins at 8.
  const auto slash = address.find('/', scheme + 3);
  if (slash == std::string::npos) return "/";
  return address.substr(slash);
}

std::string EnumExtensions::ToSpacedString(const std::string& enumName) {
  // The look-behind form "(?<!^)([A-Z])" -> " $1", through PCRE2.
  static const char* pattern = "(?<!^)([A-Z])";
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
  if (code == nullptr) throw std::runtime_error("ToSpacedString: pattern does not compile");
  // A match is one capital and gains one blank, so the text can at most double; the rest is spare
  // room that also holds the terminating zero.
  std::string out(enumName.size() * 2 + 16, '\0');
  // Goes in as the buffer's capacity and comes back as the length written, without the terminating
  // zero.
  PCRE2_SIZE length = out.size();
  const int rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(enumName.data()), enumName.size(), 0, PCRE2_SUBSTITUTE_GLOBAL, nullptr,
                                  nullptr, reinterpret_cast<PCRE2_SPTR>(" $1"), PCRE2_ZERO_TERMINATED,
                                  reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
  // Freed before the result is checked, so the throw below does not leak the compiled pattern.
  pcre2_code_free(code);
  // A result of 0 means no capital matched and the output is a plain copy; only negative values
  // are errors. "PlayerID" has two matches and becomes "Player I D".
  if (rc < 0) throw std::runtime_error("ToSpacedString: substitution failed");
  out.resize(length);
  return out;
}

}  // namespace client
