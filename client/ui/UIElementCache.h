#pragma once

#include <stdexcept>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace client {

// UI elements cloned from a template under the template's parent, made as they are asked for
// and hidden rather than destroyed. T is the element's component type.
template <typename T>
class UIElementCache {
 public:
  // The template is deactivated; initCount + 1 elements are made at once.
  UIElementCache(T& templateElement, int initCount) : m_Template(&templateElement) {
    m_Elements.reserve(static_cast<std::size_t>(initCount > 0 ? 2 * initCount : 0));
    m_Template->Owner()->SetActive(false);
    while (static_cast<int>(m_Elements.size()) <= initCount) Create();
  }

  // The element at an index, made when missing and activated. Throws std::out_of_range for a
  // negative index.
  T& GetElement(int index) {
    if (index < 0) throw std::out_of_range("UIElementCache: negative index " + std::to_string(index));
    while (static_cast<int>(m_Elements.size()) <= index) Create();
    T& element = *m_Elements[static_cast<std::size_t>(index)];
    element.Owner()->SetActive(true);
    return element;
  }
  T& operator[](int index) { return GetElement(index); }
  // Deactivates every element from startIndex (0 when negative) to the end.
  void HideAll(int startIndex = 0) {
    for (std::size_t i = startIndex < 0 ? 0 : static_cast<std::size_t>(startIndex); i < m_Elements.size(); ++i) m_Elements[i]->Owner()->SetActive(false);
  }
  [[nodiscard]] std::size_t Count() const { return m_Elements.size(); }
  auto begin() const { return m_Elements.begin(); }
  auto end() const { return m_Elements.end(); }

 private:
  void Create() {
    engine::SceneObject* copy = engine::Engine::Get().Instantiate(*m_Template->Owner(), m_Template->Owner()->Parent());
    m_Elements.push_back(copy->GetComponent<T>());
  }
  T* m_Template;
  std::vector<T*> m_Elements;
};

}  // namespace client
