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
  Color color{1, 1, 1, 1};
};

class MeshRenderer : public Cloneable<MeshRenderer, Component> {
 public:
  std::vector<Material*> sharedMaterials;

  Material* material() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  void setMaterial(Material* m);
  // The renderer's own copy of slot `index`: changing it affects this renderer only.
  Material& instanceMaterial(std::size_t index);

  bool receivesFrameCalls() const override { return false; }
  const ClassInfo& classInfo() const override;
  void visitFields(FieldVisitor& v) override;

 private:
  std::vector<bool> instanced_;
};

class Animator : public Cloneable<Animator, Component> {
 public:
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
