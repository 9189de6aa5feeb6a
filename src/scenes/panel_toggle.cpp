/*
 * Switches one panel object on and off through two operations published by name for buttons to
 * bind; panel starts null and has to be set before either operation runs.
 */
#include "scenes/panel_toggle.h"

#include <array>

#include "platform/game_object.h"

namespace casesim {

void PanelToggle::Open() { panel->setActive(true); }

void PanelToggle::Close() { panel->setActive(false); }

const ClassInfo& PanelToggle::classInfo() const {
  static constexpr std::array kOperations = {CASESIM_OPERATION(PanelToggle, Open),
                                             CASESIM_OPERATION(PanelToggle, Close)};
  static const ClassInfo info{"PanelToggle", kOperations};
  return info;
}

void PanelToggle::visitFields(FieldVisitor& v) { field(v, "panel", panel); }

}  // namespace casesim
