#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"

namespace casesim {

// A material asset of the scene: a texture id and the offset at which it is drawn.
class Material {
 public:
  std::string name;
  std::string texture;
  Vec2 mainTextureOffset;
  // How fast whatever moves mainTextureOffset moves it, in texture sizes a second of game time,
  // when it moves steadily; zero otherwise. A painter may hand such a scroll to the display.
  Vec2 mainTextureScroll;
  Color color{1, 1, 1, 1};
};

class MeshRenderer : public Cloneable<MeshRenderer, Component> {
 public:
  bool holdsReferences() const override { return false; }
  MeshRenderer() = default;
  // A copy shares the materials as they stand, even the original's own instances; asking the copy
  // for an instance makes one of its own.
  MeshRenderer(const MeshRenderer& other) : Cloneable(other), sharedMaterials(other.sharedMaterials) {}

  std::vector<Material*> sharedMaterials;

  Material* material() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  void setMaterial(Material* m);
  // The renderer's own copy of slot `index`: changing it affects this renderer only.
  Material& instanceMaterial(std::size_t index);

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  // The instance made for each slot; a slot is this renderer's own only while it still holds it.
  std::vector<const Material*> instances_;
};

class Animator : public Cloneable<Animator, Component> {
 public:
  bool holdsReferences() const override { return false; }
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  const std::vector<std::pair<std::string, bool>>& parameters() const { return params_; }

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  std::vector<std::pair<std::string, bool>> params_;
};

}  // namespace casesim
