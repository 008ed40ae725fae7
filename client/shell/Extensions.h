/*
 * Gives client code short helpers over scene objects, vectors, texts and paths, many of which take
 * null or empty input in place of a check at the call. The templates are defined here so that
 * callers can instantiate them; most of the rest has its body in the source file. Picks and
 * shuffles made without a caller's generator draw from EngineRandom and so share one sequence.
 * Helpers that return a T by value answer T{} when there is nothing to take: null for a pointer,
 * zero for a number.
 */
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace client {

// The engine's random generator for client-side picks (not the simulation's).
std::mt19937& EngineRandom();
// An index in [0, n) drawn from the engine's generator.
int RandomIndex(int n);

namespace TransformExtension {
// A direct child by name (or relative path) at each level wins over a deeper match.
engine::SceneObject* FindDeep(engine::SceneObject* transform, const std::string& name);
// Appends to the list without clearing it, so results of several searches can be gathered in one.
void FindAllDeep(engine::SceneObject* root, const std::string& name, std::vector<engine::SceneObject*>& list);
std::vector<engine::SceneObject*> FindDeepAll(engine::SceneObject* root, const std::string& name);
// Searches through FindDeep, so the path may begin at any depth below the object. Null comes back
// both when nothing is found and when the found object lacks the component.
template <typename T>
T* GetComponentAtPath(engine::SceneObject* transform, const std::string& namePath) {
  if (transform == nullptr) return nullptr;
  engine::SceneObject* found = FindDeep(transform, namePath);
  if (found == nullptr) return nullptr;
  // Decided at compile time: a scene object is not a component, so for that type the component
  // lookup must not even be instantiated.
  if constexpr (std::is_same_v<T, engine::SceneObject>) {
    return found;
  } else {
    return found->GetComponent<T>();
  }
}
template <typename T>
T* GetComponentInParent(engine::SceneObject* transform, bool includeInactive) {
  if (transform == nullptr) return nullptr;
  return transform->GetComponentInParent<T>(includeInactive);
}
// Names from the topmost ancestor down to the object, joined by "/"; null gives an empty text.
std::string GetNamePath(const engine::SceneObject* transform);
// Changes x and y and keeps the current z, so the object's depth stays as it was.
void SetPosition2(engine::SceneObject& transform, float x, float y);
void SetPosition2(engine::SceneObject& transform, engine::Vector2 position);
void SetLocalPosition2(engine::SceneObject& transform, float x, float y);
void SetLocalPosition2(engine::SceneObject& transform, engine::Vector2 position);
}  // namespace TransformExtension

namespace ComponentExtensions {
std::string GetNamePath(const engine::Component* component);
void SetActive(engine::Component* component, bool active);
}  // namespace ComponentExtensions

namespace SceneObjectExtensions {
void SetActive(const std::vector<engine::SceneObject*>& objects, bool active);
void SetLayerRecursively(engine::SceneObject& object, int layer);
// Calling it again returns the component already there, so repeated setup does not stack
// duplicates.
template <typename T>
T* AddComponentIfNotExist(engine::SceneObject& object) {
  if (T* existing = object.GetComponent<T>()) return existing;
  return object.AddComponent<T>();
}
}  // namespace SceneObjectExtensions

namespace UIRectExtension {
// Moves the pivot while the element keeps its place on screen.
void SetPivot(engine::SceneObject& element, engine::Vector2 pivot);
}

namespace ListExtensions {
template <typename T>
bool AddIfNotNull(std::vector<T*>& list, T* item) {
  if (item == nullptr) return false;
  list.push_back(item);
  return true;
}
// Compares with == along the whole list, so the cost of an add grows with the list's length.
template <typename T>
bool AddUnique(std::vector<T>& list, const T& item) {
  if (std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}
// A default answer looks the same as a stored default value; check for empty first where the
// difference matters.
template <typename T>
T LastOrDefault(const std::vector<T>& list) {
  return list.empty() ? T{} : list.back();
}
template <typename T>
T PopLast(std::vector<T>& list) {
  if (list.empty()) return T{};
  // Moved out before pop_back, which destroys the element.
  T last = std::move(list.back());
  list.pop_back();
  return last;
}
// Moves the last element into the index; std::out_of_range outside the list.
template <typename T>
void RemoveAtWithSwap(std::vector<T>* list, std::size_t index) {
  if (list == nullptr) return;
  if (index >= list->size()) throw std::out_of_range("RemoveAtWithSwap index outside the list");
  const std::size_t last = list->size() - 1;
  // Removing index 1 from A, B, C, D gives A, D, C: constant time, but the order changes. When the
  // index is already the last, the move is skipped so that the element is not moved onto itself.
  if (index < last) (*list)[index] = std::move((*list)[last]);
  list->pop_back();
}
// Removes only the first equal element, and the last one takes its place; false means nothing
// matched or the list is null.
template <typename T>
bool RemoveWithSwap(std::vector<T>* list, const T& item) {
  if (list == nullptr) return false;
  auto it = std::find(list->begin(), list->end(), item);
  if (it == list->end()) return false;
  RemoveAtWithSwap(list, static_cast<std::size_t>(it - list->begin()));
  return true;
}
// Fisher-Yates from the back; with no generator, the engine's.
template <typename T, typename Generator>
void Shuffle(std::vector<T>* list, Generator& generator) {
  if (list == nullptr) return;
  for (std::size_t n = list->size(); n > 1;) {
    // The range includes n - 1, so an element may stay where it is, which a uniform shuffle needs.
    // Four elements draw from 0..3, then 0..2, then 0..1.
    const std::size_t i = std::uniform_int_distribution<std::size_t>(0, n - 1)(generator);
    // Lowered between the draw and the swap, so n is now the last index of the range just drawn
    // from; the swap settles that place.
    --n;
    std::swap((*list)[i], (*list)[n]);
  }
}
template <typename T>
void Shuffle(std::vector<T>* list) {
  Shuffle(list, EngineRandom());
}
}  // namespace ListExtensions

namespace StringUtils {
std::string ListToString(const std::vector<std::string>& items);
}

namespace PathUtils {
std::string GetPersistentPath(const std::string& fileName);
}

namespace UrlUtils {
std::string ExtractPathAndQuery(const std::string& address);
}

namespace EnumExtensions {
// A blank before every capital that is not the first character.
std::string ToSpacedString(const std::string& enumName);
}

}  // namespace client

namespace Global::ArrayExtensions {
// Null counts as length 0, which lets the helpers below cover null and empty with one test.
template <typename T>
int SafeLength(const std::vector<T>* array) {
  return array == nullptr ? 0 : static_cast<int>(array->size());
}
template <typename T, typename Predicate>
bool Any(const std::vector<T>& array, Predicate predicate) {
  return std::any_of(array.begin(), array.end(), predicate);
}
template <typename T>
bool Contains(const std::vector<T>& array, const T& element) {
  return std::find(array.begin(), array.end(), element) != array.end();
}
// The first equal element's index, or -1 when there is none.
template <typename T>
int IndexOf(const std::vector<T>& array, const T& element) {
  auto it = std::find(array.begin(), array.end(), element);
  return it == array.end() ? -1 : static_cast<int>(it - array.begin());
}
template <typename T>
T FirstOrDefault(const std::vector<T>* array) {
  return SafeLength(array) < 1 ? T{} : array->front();
}
template <typename T>
T LastOrDefault(const std::vector<T>* array) {
  return SafeLength(array) < 1 ? T{} : array->back();
}
// An empty array returns before RandomIndex is called, since its answer of 0 would then be read
// outside the array.
template <typename T>
T Random(const std::vector<T>& array) {
  if (array.empty()) return T{};
  return array[static_cast<std::size_t>(client::RandomIndex(static_cast<int>(array.size())))];
}
template <typename T>
T RandomOrDefault(const std::vector<T>* array) {
  return SafeLength(array) < 1 ? T{} : Random(*array);
}
// Draws from the caller's generator and leaves EngineRandom's sequence untouched; null or empty
// input draws nothing.
template <typename T, typename Generator>
T RandomOrDefault(const std::vector<T>* array, Generator& generator) {
  if (SafeLength(array) < 1) return T{};
  return (*array)[std::uniform_int_distribution<std::size_t>(0, array->size() - 1)(generator)];
}
}  // namespace Global::ArrayExtensions

namespace Global::StringExtensions {
// The null test must come first, as it keeps the call to empty() from going through a null
// pointer.
inline bool IsNullOrEmpty(const std::string* text) { return text == nullptr || text->empty(); }
inline bool HasValue(const std::string* text) { return !IsNullOrEmpty(text); }
}  // namespace Global::StringExtensions

namespace Services::StringExtensions {
inline bool HasValue(const std::string* text) { return text != nullptr && !text->empty(); }
}  // namespace Services::StringExtensions
