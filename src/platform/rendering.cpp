/*
 * Gives renderers private materials on demand and keeps named flags for animators. Slots start out
 * pointing at shared materials, and the first request for an instance swaps in a copy. Both
 * classes expose their state to field visitors by reference, so a visitor can rewrite it.
 */
#include "platform/rendering.h"

#include <stdexcept>
#include <string>

#include "platform/engine.h"

namespace casesim {

// Leaves instances_ alone: a different material in slot 0 no longer matches it, so the next
// instanceMaterial(0) copies afresh.
void MeshRenderer::setMaterial(Material* m) {
  if (sharedMaterials.empty())
    sharedMaterials.push_back(m);
  else
    sharedMaterials[0] = m;
}

Material& MeshRenderer::instanceMaterial(std::size_t index) {
  if (index >= sharedMaterials.size() || !sharedMaterials[index])
    throw std::out_of_range("MeshRenderer on '" + gameObject().name + "' has no material in slot " +
                            std::to_string(index));
  // New entries are null and the slot was just checked non-null, so a first request always differs
  // and copies.
  if (instances_.size() < sharedMaterials.size()) instances_.resize(sharedMaterials.size(), nullptr);
  if (instances_[index] != sharedMaterials[index]) {
    const Material& shared = *sharedMaterials[index];
    Material& own = gameObject().scene().createMaterial(shared.name + " (Instance)", shared.texture);
    own.mainTextureOffset = shared.mainTextureOffset;
    own.mainTextureScroll = shared.mainTextureScroll;
    own.color = shared.color;
    sharedMaterials[index] = &own;
    instances_[index] = &own;
  }
  return *sharedMaterials[index];
}

const ClassInfo& MeshRenderer::classInfo() const {
  static const ClassInfo info{"MeshRenderer", {}};
  return info;
}
void MeshRenderer::visitFields(FieldVisitor& v) {
  field(v, "enabled", enabled);
  field(v, "materials", sharedMaterials);
}

void Animator::setBool(std::string_view name, bool value) {
  for (auto& [n, v] : params_)
    if (n == name) {
      v = value;
      return;
    }
  params_.emplace_back(std::string(name), value);
}

bool Animator::getBool(std::string_view name) const {
  for (const auto& [n, v] : params_)
    if (n == name) return v;
  // A name never set reads as false and is not added.
  return false;
}

const ClassInfo& Animator::classInfo() const {
  static const ClassInfo info{"Animator", {}};
  return info;
}
void Animator::visitFields(FieldVisitor& v) {
  for (auto& [n, value] : params_) field(v, n, value);
}

}  // namespace casesim
