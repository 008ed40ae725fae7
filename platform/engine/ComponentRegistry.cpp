/*
 * Turns JSON documents into trees of scene objects with components, and live trees back into JSON,
 * using a table of component types and their named fields. Building and cloning go in the same
 * three stages: create the whole tree inactive, run the queued reference resolvers, then set
 * activity from the leaves up. Prefabs are trees kept in holder scenes of their own; an instance
 * is a clone of one, adjusted by its node. Writing first collects the path of each living object,
 * because references are stored as paths. Errors in a document are thrown as DocumentError with
 * the place put in front.
 */
#include "platform/engine/ComponentRegistry.h"

#include <algorithm>
#include <fstream>

#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Particles.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/EventSystem.h"

namespace engine {
namespace detail {

namespace {
// Takes whole and fractional JSON numbers alike; `what` only names the part in the error, such as
// "y" of a vector.
float Number(const Json& j, const char* what) {
  if (!j.is_number()) throw DocumentError(std::string("expected a number for ") + what);
  return j.get<float>();
}
}  // namespace

// The readers check the JSON kind before they assign, so a value of the wrong kind throws and
// leaves `out` as it was. The message has no place in it; callers catch it and put the path and
// field in front.
void ReadValue(const Json& j, bool& out) {
  if (!j.is_boolean()) throw DocumentError("expected true or false");
  out = j.get<bool>();
}
// Stricter than the float reader: 3 is accepted, but 3.0 is parsed as a floating-point number and
// refused.
void ReadValue(const Json& j, int& out) {
  if (!j.is_number_integer()) throw DocumentError("expected a whole number");
  out = j.get<int>();
}
void ReadValue(const Json& j, float& out) { out = Number(j, "a float"); }
void ReadValue(const Json& j, std::string& out) {
  if (!j.is_string()) throw DocumentError("expected a text");
  out = j.get<std::string>();
}
void ReadValue(const Json& j, Vector2& out) {
  if (!j.is_array() || j.size() != 2) throw DocumentError("expected [x, y]");
  out = {Number(j[0], "x"), Number(j[1], "y")};
}
// Two numbers are enough: [4, 5] gives (4, 5, 0). The missing z becomes 0 and does not keep the
// value `out` had.
void ReadValue(const Json& j, Vector3& out) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 2)) throw DocumentError("expected [x, y, z]");
  out = {Number(j[0], "x"), Number(j[1], "y"), j.size() == 3 ? Number(j[2], "z") : 0.0f};
}
// A text gives channels from 0 to 255 scaled to 0..1; an array's numbers are taken as they stand,
// without scaling. Alpha is 1 when left out of either form.
void ReadValue(const Json& j, Color& out) {
  if (j.is_string()) {
    // "#RRGGBB" or "#RRGGBBAA"
    const std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') throw DocumentError("expected a colour \"#RRGGBB\"");
    // Reads two hex digits at an offset that counts the leading '#', so the channels sit at 1, 3,
    // 5 and 7. "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because the
    // text has 7 characters.
    auto byte = [&](std::size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw DocumentError("expected [r, g, b, a]");
  out = {Number(j[0], "r"), Number(j[1], "g"), Number(j[2], "b"), j.size() == 4 ? Number(j[3], "a") : 1.0f};
}

// The writers produce the forms the ReadValue overloads accept, so the two sets must change
// together. A colour comes out as four numbers even if it was read from a "#RRGGBB" text.
Json WriteValue(bool value) { return value; }
Json WriteValue(int value) { return value; }
Json WriteValue(float value) { return value; }
Json WriteValue(const std::string& value) { return value; }
Json WriteValue(Vector2 value) { return Json::array({value.x, value.y}); }
Json WriteValue(Vector3 value) { return Json::array({value.x, value.y, value.z}); }
Json WriteValue(Color value) { return Json::array({value.r, value.g, value.b, value.a}); }

}  // namespace detail

// Needs the paths and counts that CollectPaths gathered over everything being written, and an
// object that is not null. `where` names the field holding the reference, for the error.
const std::string& DocumentWriter::PathOf(const SceneObject* object, const std::string& where) const {
  auto it = paths.find(object);
  if (it == paths.end()) throw DocumentError(where + ": the referenced object '" + object->Name() + "' is outside the written hierarchy");
  // A reader resolves a path to the first object of that path: a reference to another would move.
  if (uses.at(it->second) > 1) throw DocumentError(where + ": the referenced path '" + it->second + "' names more than one object");
  return it->second;
}

// The strings are the keys used in documents, so renaming one breaks documents that use it, while
// renaming a C++ member does not. Each Inherit call stands after the registration of both its
// types; keep that order when adding a type.
ComponentRegistry::ComponentRegistry() {
  Register<Camera>("Camera").Field("orthographicSize", &Camera::orthographicSize).Field("aspect", &Camera::aspect).Field("depth", &Camera::depth);
  Register<Canvas>("Canvas")
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("renderMode", &Canvas::renderMode)
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
  Register<CanvasScaler>("CanvasScaler")
      .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
      .Field("dynamicPixelsPerUnit", &CanvasScaler::dynamicPixelsPerUnit)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  Register<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  Register<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  // The key is "imageType" because "type" in a component entry already names the component's type,
  // and BuildNode skips that key when it checks fields.
  Register<Image>("Image")
      .Field("sprite", &Image::sprite)
      .Field("fillAmount", &Image::fillAmount)
      .Field("imageType", &Image::type)
      .Field("material", &Image::material);
  Inherit<Image, Graphic>();
  // A type without fields of its own still needs an entry: TypeOf matches the exact class, so
  // cloning or writing an unregistered one throws even if its base is registered.
  Register<RawImage>("RawImage");
  Inherit<RawImage, Graphic>();
  Register<Text>("Text")
      .Field("text", &Text::text_)
      .Field("fontSize", &Text::fontSize)
      .Field("fontSizeMin", &Text::fontSizeMin)
      .Field("fontSizeMax", &Text::fontSizeMax)
      .Field("enableAutoSizing", &Text::enableAutoSizing)
      .Field("richText", &Text::richText)
      .Field("bold", &Text::bold)
      .Field("alignment", &Text::alignment)
      .Field("font", &Text::font)
      .Field("sharedMaterial", &Text::sharedMaterial)
      .Field("characterSpacing", &Text::characterSpacing)
      .Field("lineSpacing", &Text::lineSpacing)
      .Field("wordWrapping", &Text::wordWrapping)
      .Field("overflowMode", &Text::overflowMode)
      .Field("maxVisibleCharacters", &Text::maxVisibleCharacters)
      .Field("colorGradientPreset", &Text::colorGradientPreset);
  Inherit<Text, Graphic>();
  Register<TextSubMesh>("TextSubMesh").Field("sharedMaterial", &TextSubMesh::sharedMaterial);
  Register<CanvasRenderer>("CanvasRenderer");
  Register<Selectable>("Selectable").Field("interactable", &Selectable::interactable).Field("targetGraphic", &Selectable::targetGraphic);
  Register<Button>("Button");
  Inherit<Button, Selectable>();
  // "value" is bound to the data member value_ itself, as "text" of Text is to text_.
  Register<Slider>("Slider").Field("minValue", &Slider::minValue).Field("maxValue", &Slider::maxValue).Field("wholeNumbers", &Slider::wholeNumbers).Field("value", &Slider::value_).Field("fill", &Slider::fill);
  Inherit<Slider, Selectable>();
  Register<ScrollRect>("ScrollRect").Field("content", &ScrollRect::content).Field("horizontal", &ScrollRect::horizontal).Field("vertical", &ScrollRect::vertical);
  Register<GridLayoutGroup>("GridLayoutGroup")
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
  Register<RectMask2D>("RectMask2D");
  Register<LayoutElement>("LayoutElement")
      .Field("ignoreLayout", &LayoutElement::ignoreLayout)
      .Field("preferredWidth", &LayoutElement::preferredWidth)
      .Field("preferredHeight", &LayoutElement::preferredHeight);
  Register<HorizontalLayoutGroup>("HorizontalLayoutGroup").Field("spacing", &HorizontalLayoutGroup::spacing);
  Register<VerticalLayoutGroup>("VerticalLayoutGroup").Field("spacing", &VerticalLayoutGroup::spacing);
  Register<InputField>("InputField").Field("text", &InputField::text).Field("characterLimit", &InputField::characterLimit);
  Inherit<InputField, Selectable>();
  Register<EventSystem>("EventSystem");
  Register<Animator>("Animator").Field("states", &Animator::states).Field("defaultState", &Animator::defaultState).Field("speed", &Animator::speed);
  Register<ParticleSystem>("ParticleSystem")
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("shapePosition", &ParticleSystem::shapePosition)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("maxParticles", &ParticleSystem::maxParticles);
  Register<Animation>("Animation").Field("playAutomatically", &Animation::playAutomatically);
  Inherit<Animation, Animator>();
  Register<VectorAnimationPlayer>("VectorAnimationPlayer")
      .Field("clip", &VectorAnimationPlayer::clip)
      .Field("sequence", &VectorAnimationPlayer::sequence)
      .Field("frameCount", &VectorAnimationPlayer::frameCount)
      .Field("sequences", &VectorAnimationPlayer::sequences)
      .Field("tint", &VectorAnimationPlayer::tint)
      .Field("sortingOrder", &VectorAnimationPlayer::sortingOrder)
      .Field("sortingLayer", &VectorAnimationPlayer::sortingLayer)
      .Field("extraMaterials", &VectorAnimationPlayer::extraMaterials)
      .Field("frameRate", &VectorAnimationPlayer::frameRate)
      .Field("loop", &VectorAnimationPlayer::loop)
      .Field("playOnEnable", &VectorAnimationPlayer::playOnEnable)
      .Field("speed", &VectorAnimationPlayer::speed);
  Register<SpriteRenderer>("SpriteRenderer")
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("size", &SpriteRenderer::size)
      .Field("sortingLayer", &SpriteRenderer::sortingLayer)
      .Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

// Built on the first call and shared from then on; prefab building and registered scene documents
// go through this one.
ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

// Null for an unknown name. The callers here turn that into an error, since only they know the
// place in the document.
const ComponentType* ComponentRegistry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

// The pointers are borrowed from the registry, which keeps the types.
std::vector<const ComponentType*> ComponentRegistry::Types() const {
  std::vector<const ComponentType*> types;
  types.reserve(byName_.size());
  for (const auto& [name, type] : byName_) types.push_back(type.get());
  return types;
}

// typeid of a reference to a polymorphic object gives its real class, so this looks up exactly
// that class. A class derived from a registered one but not registered itself gives null.
const ComponentType* ComponentRegistry::TypeOf(const Component& component) const {
  auto it = byType_.find(std::type_index(typeid(component)));
  return it == byType_.end() ? nullptr : it->second;
}

namespace {

// Changes only what the keys name, so on a prefab instance the cloned values stay for the rest.
// "position" and "scale" go to the object itself, the others to its rect. The checks run in a
// fixed order whatever the order in the document, and later ones win.
void ReadRect(SceneObject& o, const Json& rect, const std::string& where) {
  // The value readers throw DocumentError, while a direct get on a wrong kind throws the JSON
  // library's own exception; both leave here as a DocumentError naming this rect.
  try {
    if (rect.contains("anchorMin")) detail::ReadValue(rect["anchorMin"], o.rect.anchorMin);
    if (rect.contains("anchorMax")) detail::ReadValue(rect["anchorMax"], o.rect.anchorMax);
    // Shorthand for a single anchor point: [0.5, 1] sets both corners to (0.5, 1), replacing
    // anchorMin and anchorMax if they were given too.
    if (rect.contains("anchor")) {
      detail::ReadValue(rect["anchor"], o.rect.anchorMin);
      o.rect.anchorMax = o.rect.anchorMin;
    }
    if (rect.contains("pivot")) detail::ReadValue(rect["pivot"], o.rect.pivot);
    if (rect.contains("size")) detail::ReadValue(rect["size"], o.rect.sizeDelta);
    if (rect.contains("position")) detail::ReadValue(rect["position"], o.localPosition);
    if (rect.contains("scale")) detail::ReadValue(rect["scale"], o.localScale);
    // Comes last, so it overrides the anchors and size read above; pivot, position and scale are
    // kept. A value of false changes nothing.
    if (rect.contains("stretch") && rect["stretch"].get<bool>()) {
      o.rect.anchorMin = {0, 0};
      o.rect.anchorMax = {1, 1};
      o.rect.sizeDelta = {0, 0};
    }
  } catch (const DocumentError& e) {
    throw DocumentError(where + ".rect: " + e.what());
  } catch (const Json::exception& e) {
    throw DocumentError(where + ".rect: " + e.what());
  }
}

}  // namespace

// The state shared by all nodes of one document. `prefabs` is a reference, so the lookup must
// outlive the context.
struct ComponentRegistry::BuildContext {
  ReferenceResolver references;
  const PrefabLookup& prefabs;
  // Each instance root's own activity, set with the rest of the tree at the end.
  std::unordered_map<const SceneObject*, bool> instanceActive;
};

// Creates the node's object, then its components, then its children by recursion, and returns it
// still inactive. With a parent the object goes under it and `scene` is not used; without one,
// `scene` must be set. References are only queued here: the caller runs them and then SetActivity.
SceneObject* ComponentRegistry::BuildNode(const Json& node, EngineScene* scene, SceneObject* parent, const std::string& path,
                                          BuildContext& context) const {
  if (!node.is_object()) throw DocumentError(path + ": an object must be a JSON object");
  if (node.contains("prefab")) return BuildInstance(node, scene, parent, path, context);
  ReferenceResolver& r = context.references;
  const std::string name = node.value("name", std::string("SceneObject"));
  // The path from the document's root: "Title" under "Menu" is "Menu/Title", and a root is just
  // its name.
  const std::string here = path.empty() ? name : path + "/" + name;
  SceneObject* o = parent != nullptr ? parent->CreateChild(name) : scene->CreateRoot(name);
  // emplace keeps an entry that is already there, so when siblings share a name the first one owns
  // the path.
  r.byPath.emplace(here, o);
  // Hooks run once the whole tree stands: build inactive, activate at the end.
  o->SetActive(false);
  if (node.contains("layer")) o->SetLayer(node["layer"].get<int>());
  if (node.contains("rect")) ReadRect(*o, node["rect"], here);
  if (node.contains("components")) {
    for (const Json& c : node["components"]) {
      const std::string typeName = c.value("type", std::string());
      const ComponentType* type = Find(typeName);
      if (type == nullptr) throw DocumentError(here + ": unknown component type '" + typeName + "'");
      // The component is filled while still unattached, so its plain fields are set before the
      // object receives it.
      auto component = type->create();
      // Goes by the registered fields and not by the entry's keys, so the order of keys in the
      // document does not matter. A field that is left out keeps the default of a newly created
      // component.
      for (const FieldInfo& f : type->fields) {
        if (!c.contains(f.name)) continue;
        try {
          // A reference may name an object further down the document, which does not exist yet, so
          // it goes through the resolver `r`.
          f.read(*component, c[f.name], r, here + ":" + typeName);
        } catch (const DocumentError& e) {
          throw DocumentError(here + ":" + typeName + "." + f.name + ": " + e.what());
        }
      }
      // The loop above looks only for keys it knows, so a misspelt one would pass unnoticed; this
      // second pass turns it into an error.
      for (const auto& [key, value] : c.items()) {
        if (key == "type") continue;
        bool known = false;
        for (const FieldInfo& f : type->fields) known |= f.name == key;
        if (!known) throw DocumentError(here + ":" + typeName + ": unknown field '" + key + "'");
      }
      o->AddComponent(std::move(component));
    }
  }
  if (node.contains("children")) {
    // Makes one child per entry in document order. SetActivity later pairs children and entries by
    // index and depends on this.
    for (const Json& child : node["children"]) BuildNode(child, scene, o, here, context);
  }
  return o;
}

namespace {
// Declared ahead because the two functions call each other.
void CopyActivity(const SceneObject& from, SceneObject& to);

// The activity of a copy's objects below its root (the copy skipped destroyed children).
void CopyChildActivity(const SceneObject& from, SceneObject& to) {
  // `i` walks the source and `j` the copy, which has fewer children if some were destroyed. With
  // A, B (destroyed) and C, source child 2 pairs with copy child 1. A single index would give C's
  // activity to the wrong object or run past the end.
  for (std::size_t i = 0, j = 0; i < from.ChildCount(); ++i) {
    if (from.Child(i)->IsDestroyed()) continue;
    CopyActivity(*from.Child(i), *to.Child(j++));
  }
}

// The root comes last, so activating it reaches children whose own flags are already set.
void CopyActivity(const SceneObject& from, SceneObject& to) {
  CopyChildActivity(from, to);
  to.SetActive(from.ActiveSelf());
}

// The document's paths of a copied tree, under the path its root has in the document.
void AddPaths(SceneObject& o, const std::string& here, ReferenceResolver& r) {
  // Lets references elsewhere in the document point at objects inside an instance, by the
  // instance's name in that document.
  r.byPath.emplace(here, &o);
  for (std::size_t i = 0; i < o.ChildCount(); ++i) AddPaths(*o.Child(i), here + "/" + o.Child(i)->Name(), r);
}
}  // namespace

// Sets single fields on an instance's copy; fields that are not named keep the prefab's values.
// `source` is used for its name only, since paths start with the prefab root's name even when the
// instance is renamed.
void ComponentRegistry::ApplyOverrides(const Json& overrides, const SceneObject& source, SceneObject& copy, const std::string& here,
                                       ReferenceResolver& r) const {
  if (!overrides.is_object()) throw DocumentError(here + ".overrides: must be an object of \"path:Type\": {field: value}");
  for (const auto& [target, fields] : overrides.items()) {
    const std::string where = here + ".overrides." + target;
    // The last colon splits the key, so an object's name may contain colons itself.
    const auto colon = target.rfind(':');
    if (colon == std::string::npos || !fields.is_object()) throw DocumentError(where + ": an override is \"path:Type\": {field: value}");
    // The path as the prefab's own document names it: from its root's name.
    const std::string path = target.substr(0, colon), typeName = target.substr(colon + 1);
    SceneObject* object = nullptr;
    if (path == source.Name()) {
      object = &copy;
    } else if (path.rfind(source.Name() + "/", 0) == 0) {
      // Find starts below the root, so the root's name and the slash are cut off: for a prefab
      // "Panel", "Panel/Title/Icon" loses 5 + 1 characters and becomes "Title/Icon".
      object = copy.Find(path.substr(source.Name().size() + 1));
    }
    if (object == nullptr) throw DocumentError(where + ": no object at '" + path + "' in prefab '" + source.Name() + "'");
    const ComponentType* type = Find(typeName);
    if (type == nullptr) throw DocumentError(where + ": unknown component type '" + typeName + "'");
    Component* component = nullptr;
    // Takes the first component of exactly this type; when an object has several of one type, the
    // later ones cannot be reached by an override.
    for (std::size_t i = 0; i < object->ComponentCount() && component == nullptr; ++i) {
      if (TypeOf(*object->ComponentAt(i)) == type) component = object->ComponentAt(i);
    }
    if (component == nullptr) throw DocumentError(where + ": no " + typeName + " on '" + path + "'");
    for (const auto& [key, value] : fields.items()) {
      const FieldInfo* field = nullptr;
      for (const FieldInfo& f : type->fields) field = f.name == key ? &f : field;
      if (field == nullptr) throw DocumentError(where + ": unknown field '" + key + "'");
      try {
        // References resolve in the document around the instance, by its paths.
        field->read(*component, value, r, where);
      } catch (const DocumentError& e) {
        throw DocumentError(where + "." + key + ": " + e.what());
      }
    }
  }
}

// Checks the node, finds the prefab, clones it and applies the node's changes in this order: name,
// rect, overrides. The copy comes back inactive like a plain node's object, with its wanted
// activity noted in the context.
SceneObject* ComponentRegistry::BuildInstance(const Json& node, EngineScene* scene, SceneObject* parent, const std::string& path,
                                              BuildContext& context) const {
  // The parent's path with its slash, or empty for a root, so that a name can simply be appended.
  // The errors below use "?" while there is no name to show yet.
  const std::string at = path.empty() ? std::string() : path + "/";
  const bool named = node.contains("name");
  if (named && !node["name"].is_string()) throw DocumentError(at + "?: \"name\" must be a text");
  const std::string given = named ? node["name"].get<std::string>() : std::string();
  const Json& prefab = node["prefab"];
  if (!prefab.is_string()) throw DocumentError(at + (named ? given : "?") + ": \"prefab\" must be a prefab name");
  const std::string prefabName = prefab.get<std::string>();
  // Until the prefab is found, an unnamed instance goes by the prefab's name.
  const std::string where = at + (named ? given : prefabName);
  // Runs before the lookup, so a bad key is reported without building the prefab. "layer" is
  // refused too: an instance keeps the layers of its prefab.
  for (const auto& [key, value] : node.items()) {
    if (key == "components" || key == "children") {
      throw DocumentError(where + ": an instance of prefab '" + prefabName + "' cannot have \"" + key +
                          "\" (not supported: add them to the prefab, or beside the instance)");
    }
    if (key != "prefab" && key != "name" && key != "active" && key != "rect" && key != "overrides") {
      throw DocumentError(where + ": an instance of prefab '" + prefabName + "' takes only \"name\", \"active\", \"rect\" and \"overrides\", not \"" +
                          key + "\"");
    }
  }
  // An empty function means that no library was set, which gets its own message apart from a name
  // the library does not know.
  if (!context.prefabs) throw DocumentError(where + ": unknown prefab '" + prefabName + "' (no prefab library is set)");
  // During a library build this call may itself build the named prefab first. The result belongs
  // to the library and is only read here.
  const SceneObject* source = context.prefabs(prefabName, where);
  if (source == nullptr) throw DocumentError(where + ": unknown prefab '" + prefabName + "'");
  const std::string name = named ? given : source->Name();
  const std::string here = at + name;
  // Without "active" an instance follows its prefab's root, whereas a plain node without it is
  // active.
  bool active = source->ActiveSelf();
  if (node.contains("active")) {
    try {
      detail::ReadValue(node["active"], active);
    } catch (const DocumentError& e) {
      throw DocumentError(here + ".active: " + e.what());
    }
  }
  // The copy's own references map within this copy only: two instances of a prefab keep apart.
  ReferenceResolver copies;
  SceneObject* o = CloneNode(*source, scene, parent, copies);
  // Must run before the overrides: these steps finish references between the copy's own objects,
  // and run later they could undo a reference that an override sets.
  for (auto& resolve : copies.pending) resolve();
  // Inner objects take the prefab's activity now, under a root that stays inactive until the end.
  CopyChildActivity(*source, *o);
  o->SetName(name);
  // Applied over the cloned rect, so {"position": [10, 20]} moves the instance and keeps the
  // prefab's anchors and size.
  if (node.contains("rect")) ReadRect(*o, node["rect"], here);
  if (node.contains("overrides")) ApplyOverrides(node["overrides"], *source, *o, here, context.references);
  // Only noted, not set: activating now would start the instance while references in the document
  // around it are still open.
  context.instanceActive[o] = active;
  AddPaths(*o, here, context.references);
  return o;
}

namespace {
// Walks the objects and their nodes side by side. At an instance it sets the root alone and stops,
// since the inner objects got their activity in BuildInstance and the node has no "children" to
// pair them with.
void SetActivity(SceneObject& o, const Json& node, const std::unordered_map<const SceneObject*, bool>& instanceActive) {
  if (auto it = instanceActive.find(&o); it != instanceActive.end()) {
    o.SetActive(it->second);
    return;
  }
  // Children first so the root's activation reaches a finished tree in one pass.
  if (node.contains("children")) {
    for (std::size_t i = 0; i < o.ChildCount(); ++i) SetActivity(*o.Child(i), node["children"][i], instanceActive);
  }
  o.SetActive(node.value("active", true));
}
}  // namespace

// The lookup holds a pointer to the library, not a copy, so the library must outlive it. The
// second argument, the place in the document, is not needed for a plain search. Without a library
// the result is an empty function, which BuildInstance tests for.
ComponentRegistry::PrefabLookup ComponentRegistry::LibraryLookup() const {
  if (prefabs_ == nullptr) return {};
  return [library = prefabs_](const std::string& name, const std::string&) { return library->Find(name); };
}

// Builds one tree with the given lookup. The three steps must keep their order: resolving needs
// every path known, and activation lets hooks run, which should find their references set.
SceneObject* ComponentRegistry::BuildWith(const Json& object, EngineScene* scene, SceneObject* parent, const PrefabLookup& prefabs) const {
  BuildContext context{{}, prefabs, {}};
  // The path starts empty even under a parent, so references name objects from this tree's own
  // root and cannot reach the objects around it.
  SceneObject* root = BuildNode(object, parent != nullptr ? nullptr : scene, parent, "", context);
  for (auto& resolve : context.references.pending) resolve();
  SetActivity(*root, object, context.instanceActive);
  return root;
}

SceneObject* ComponentRegistry::Build(const Json& object, EngineScene* scene, SceneObject* parent) const {
  return BuildWith(object, scene, parent, LibraryLookup());
}

// Like BuildWith, but with one context for all roots, so a reference may lead from one root to
// another.
void ComponentRegistry::BuildScene(const Json& document, EngineScene& scene) const {
  if (!document.contains("roots") || !document["roots"].is_array()) throw DocumentError("a scene document needs \"roots\": [...]");
  const PrefabLookup prefabs = LibraryLookup();
  BuildContext context{{}, prefabs, {}};
  std::vector<SceneObject*> roots;
  // No root is activated until all are built and resolved; otherwise hooks of the first could run
  // before the last exists.
  for (const Json& root : document["roots"]) roots.push_back(BuildNode(root, &scene, nullptr, "", context));
  for (auto& resolve : context.references.pending) resolve();
  for (std::size_t i = 0; i < roots.size(); ++i) SetActivity(*roots[i], document["roots"][i], context.instanceActive);
}

// Copies an object with its components and children, leaving the copy inactive. `r` records which
// copy stands for which original, and references are finished only when the caller runs its
// pending steps. Throws for a component whose exact class is not registered.
SceneObject* ComponentRegistry::CloneNode(const SceneObject& original, EngineScene* scene, SceneObject* parent,
                                          ReferenceResolver& r) const {
  SceneObject* o = parent != nullptr ? parent->CreateChild(original.Name()) : scene->CreateRoot(original.Name());
  r.byOriginal.emplace(&original, o);
  o->SetActive(false);
  o->SetLayer(original.Layer());
  o->localPosition = original.localPosition;
  o->localRotation = original.localRotation;
  o->localScale = original.localScale;
  o->rect = original.rect;
  for (std::size_t i = 0; i < original.ComponentCount(); ++i) {
    const Component* c = original.ComponentAt(i);
    if (c->IsDestroyed()) continue;
    const ComponentType* type = TypeOf(*c);
    if (type == nullptr) throw DocumentError(original.Name() + ": component type " + typeid(*c).name() + " is not registered");
    auto copy = type->create();
    for (const FieldInfo& f : type->fields) f.copy(*c, *copy, r);
    copy->SetEnabled(c->Enabled());
    // Must come before the move in the next statement, after which `copy` no longer holds the
    // component.
    r.byOriginal.emplace(c, copy.get());
    o->AddComponent(std::move(copy));
  }
  for (std::size_t i = 0; i < original.ChildCount(); ++i) {
    // Skipped children shift the indices of those after them, which is why CopyChildActivity
    // counts the two sides separately.
    if (!original.Child(i)->IsDestroyed()) CloneNode(*original.Child(i), scene, o, r);
  }
  return o;
}

namespace {
// Fills the writer before any node is written, since a reference may point at an object that comes
// later. Two living objects "Row" under "List" give uses["List/Row"] = 2, and PathOf then refuses
// a reference to either. A destroyed object is left out with everything below it.
void CollectPaths(const SceneObject& o, const std::string& path, DocumentWriter& w) {
  if (o.IsDestroyed()) return;
  const std::string here = path.empty() ? o.Name() : path + "/" + o.Name();
  w.paths.emplace(&o, here);
  ++w.uses[here];
  for (std::size_t i = 0; i < o.ChildCount(); ++i) CollectPaths(*o.Child(i), here, w);
}

// Writes only what differs from the defaults, so an untouched rect gives an empty object, which
// WriteNode drops. Anchors are written as anchorMin and anchorMax; the shorthands "anchor" and
// "stretch" are only read.
Json WriteRect(const SceneObject& o) {
  Json rect = Json::object();
  const RectTransform defaults;
  if (!(o.rect.anchorMin.x == defaults.anchorMin.x && o.rect.anchorMin.y == defaults.anchorMin.y)) rect["anchorMin"] = detail::WriteValue(o.rect.anchorMin);
  if (!(o.rect.anchorMax.x == defaults.anchorMax.x && o.rect.anchorMax.y == defaults.anchorMax.y)) rect["anchorMax"] = detail::WriteValue(o.rect.anchorMax);
  if (!(o.rect.pivot.x == defaults.pivot.x && o.rect.pivot.y == defaults.pivot.y)) rect["pivot"] = detail::WriteValue(o.rect.pivot);
  if (!(o.rect.sizeDelta.x == defaults.sizeDelta.x && o.rect.sizeDelta.y == defaults.sizeDelta.y)) rect["size"] = detail::WriteValue(o.rect.sizeDelta);
  const Vector3 p = o.localPosition;
  if (p.x != 0 || p.y != 0 || p.z != 0) rect["position"] = detail::WriteValue(p);
  const Vector3 s = o.localScale;
  if (s.x != 1 || s.y != 1 || s.z != 1) rect["scale"] = detail::WriteValue(s);
  return rect;
}
}  // namespace

// Values equal to the reader's defaults, such as active or layer 0, are left out. An instance of a
// prefab is written in full as plain nodes, with no link back to the prefab.
Json ComponentRegistry::WriteNode(const SceneObject& o, const std::string& path, const DocumentWriter& w) const {
  const std::string here = path.empty() ? o.Name() : path + "/" + o.Name();
  Json node = Json::object();
  node["name"] = o.Name();
  if (!o.ActiveSelf()) node["active"] = false;
  if (o.Layer() != 0) node["layer"] = o.Layer();
  Json rect = WriteRect(o);
  if (!rect.empty()) node["rect"] = std::move(rect);
  Json components = Json::array();
  for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
    const Component* c = o.ComponentAt(i);
    if (c->IsDestroyed()) continue;
    const ComponentType* type = TypeOf(*c);
    if (type == nullptr) throw DocumentError(here + ": component type " + typeid(*c).name() + " is not registered");
    Json entry = Json::object();
    entry["type"] = type->name;
    for (const FieldInfo& f : type->fields) {
      // A field may have no writer; it is then left out of the entry.
      if (f.write) entry[f.name] = f.write(*c, w, here + ":" + type->name);
    }
    components.push_back(std::move(entry));
  }
  if (!components.empty()) node["components"] = std::move(components);
  Json children = Json::array();
  for (std::size_t i = 0; i < o.ChildCount(); ++i) {
    if (!o.Child(i)->IsDestroyed()) children.push_back(WriteNode(*o.Child(i), here, w));
  }
  if (!children.empty()) node["children"] = std::move(children);
  return node;
}

// Two passes: the paths of all roots first, then the nodes, so that references between roots can
// be written.
Json ComponentRegistry::WriteScene(const EngineScene& scene) const {
  DocumentWriter w;
  for (std::size_t i = 0; i < scene.RootCount(); ++i) CollectPaths(*scene.Root(i), "", w);
  Json roots = Json::array();
  for (std::size_t i = 0; i < scene.RootCount(); ++i) {
    if (!scene.Root(i)->IsDestroyed()) roots.push_back(WriteNode(*scene.Root(i), "", w));
  }
  return Json{{"roots", std::move(roots)}};
}

// Copies a living tree under `parent`, or as a root of the active scene when there is none. It has
// the stages of a build, but the activity comes from the original instead of a document.
SceneObject* ComponentRegistry::Clone(const SceneObject& original, SceneObject* parent) const {
  ReferenceResolver r;
  EngineScene* scene = parent != nullptr ? nullptr : Engine::Get().Scenes().ActiveScene();
  SceneObject* root = CloneNode(original, scene, parent, r);
  for (auto& resolve : r.pending) resolve();
  CopyActivity(original, *root);
  return root;
}

// A file that cannot be opened and one that is not valid JSON both end as a DocumentError with the
// file's path.
Json ReadJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw DocumentError("cannot open " + path.string());
  try {
    return Json::parse(in);
  } catch (const Json::exception& e) {
    throw DocumentError(path.string() + ": " + e.what());
  }
}

// Has no file, so errors from building this prefab are passed on without a file name in front.
void PrefabLibrary::Add(const std::string& name, const Json& document) { AddAll({{name, Unbuilt{document, {}}}}); }

void PrefabLibrary::AddFile(const std::string& name, const std::filesystem::path& path) { AddFiles({{name, path}}); }

// Reads every file before building anything, so one that is missing or malformed leaves the
// library unchanged.
void PrefabLibrary::AddFiles(const std::vector<std::pair<std::string, std::filesystem::path>>& files) {
  std::vector<std::pair<std::string, Unbuilt>> documents;
  documents.reserve(files.size());
  for (const auto& [name, path] : files) documents.emplace_back(name, Unbuilt{ReadJsonFile(path), path.string()});
  AddAll(std::move(documents));
}

// Builds the batch in the given order, except that a prefab used by another is built when it is
// first needed. Prefabs may therefore refer to each other in any order. If one fails, those
// finished before it stay in the library.
void PrefabLibrary::AddAll(std::vector<std::pair<std::string, Unbuilt>> documents) {
  std::vector<std::string> order;
  std::map<std::string, Unbuilt> unbuilt;
  for (auto& [name, document] : documents) {
    order.push_back(name);
    // When a name is given twice, the last document counts.
    unbuilt.insert_or_assign(name, std::move(document));
  }
  std::vector<std::string> building;
  for (const std::string& name : order) {
    // The name may be gone already: if A contains B, building A also builds B, and B's own turn is
    // skipped. The second turn of a repeated name is skipped the same way.
    if (unbuilt.count(name) != 0) BuildOne(name, unbuilt, building);
  }
}

namespace {
// Lists the prefabs under construction from `from` on and ends with `to`. With Menu, Panel and
// Button being built, going from Panel to Panel gives "Panel -> Button -> Panel".
std::string Chain(const std::vector<std::string>& building, const std::string& from, const std::string& to) {
  std::string chain;
  bool on = false;
  for (const std::string& name : building) {
    on |= name == from;
    if (on) chain += name + " -> ";
  }
  return chain + to;
}
}  // namespace

// Builds one prefab, and through the lookup any it contains, by recursion. `building` is the stack
// of unfinished prefabs, outermost first. `name` must still be in `unbuilt`.
const SceneObject* PrefabLibrary::BuildOne(const std::string& name, std::map<std::string, Unbuilt>& unbuilt,
                                           std::vector<std::string>& building) {
  // Taking the entry out keeps the prefab from being built twice, while `entry` keeps its document
  // alive until this function ends.
  auto entry = unbuilt.extract(name);
  const Unbuilt& source = entry.mapped();
  building.push_back(name);
  // All prefabs inside this one at any depth, kept for the containment checks of later builds.
  std::set<std::string> contains;
  const ComponentRegistry::PrefabLookup lookup = [&](const std::string& prefab, const std::string& where) -> const SceneObject* {
    // Must come first: a prefab under construction is no longer in `unbuilt`, so the search below
    // would find an earlier prefab of that name or none, and the loop would go unreported.
    if (std::find(building.begin(), building.end(), prefab) != building.end()) {
      throw DocumentError(where + ": prefab '" + prefab + "' would contain itself (" + Chain(building, prefab, prefab) + ")");
    }
    // The batch goes before the library, so a replacement given in the same call is used instead
    // of the prefab it replaces.
    const SceneObject* found = unbuilt.count(prefab) != 0 ? BuildOne(prefab, unbuilt, building) : Find(prefab);
    if (found == nullptr) return nullptr;
    // A prefab already in the library may hold a copy of one being built now, when that one is replaced.
    const std::set<std::string>& inner = contains_[prefab];
    // Example: the library has Panel, which contains Button, and Button is now replaced by one
    // that contains Panel. Panel is not on the stack, but its set holds Button, which is, so this
    // throws with "Button -> Panel -> ... -> Button".
    for (const std::string& outer : building) {
      if (inner.count(outer) != 0) {
        throw DocumentError(where + ": prefab '" + outer + "' would contain itself (" + Chain(building, outer, prefab) + " -> ... -> " + outer + ")");
      }
    }
    contains.insert(prefab);
    // The inner set is complete already, so adding it keeps this one complete without walking the
    // trees.
    contains.insert(inner.begin(), inner.end());
    return found;
  };
  try {
    if (!source.document.contains("root")) throw DocumentError("prefab '" + name + "' needs \"root\": {...}");
    // Each prefab has a scene of its own that keeps its tree. It is stored only after the build
    // succeeds, so a failing replacement leaves the earlier prefab in place.
    auto holder = std::make_unique<EngineScene>("Prefab:" + name, -1);
    ComponentRegistry::Global().BuildWith(source.document["root"], holder.get(), nullptr, lookup);
    // Replacing lets go of the earlier holder and its tree, so a pointer from Find must not be
    // kept across a new Add of that name. Instances are copies and are not touched.
    holders_[name] = std::move(holder);
    contains_[name] = std::move(contains);
  } catch (const DocumentError& e) {
    if (source.file.empty()) throw;
    // Each level adds its own file, so an error in a nested prefab reads from the outer file to
    // the inner one.
    throw DocumentError(source.file + ": " + e.what());
  }
  // Reached only on success. After an exception the stack is not used again, because AddAll, which
  // owns it, is left as well.
  building.pop_back();
  return Find(name);
}

// Null for an unknown name, and also for a holder scene without a root.
const SceneObject* PrefabLibrary::Find(const std::string& name) const {
  auto it = holders_.find(name);
  return it == holders_.end() || it->second->RootCount() == 0 ? nullptr : it->second->Root(0);
}

// Moves the document into the callback, which builds a new tree from it each time it runs. Nothing
// is checked here: mistakes in the document show up when the callback runs.
void RegisterSceneDocument(SceneManager& scenes, const std::string& name, Json document) {
  scenes.Register(name, [document = std::move(document)](EngineScene& scene) {
    ComponentRegistry::Global().BuildScene(document, scene);
  });
}

}  // namespace engine
