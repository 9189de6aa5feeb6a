#pragma once

namespace casesim {

class Button;
class CaseOpener;
class ClickerManager;
class GameObject;
class InventoryManager;
class PressNote;
class StoreManager;

// What the phone scenes' presses say beside their controls (see PressNote): why one could not
// act, with what is missing, or what one did that nothing else shows.
namespace press_reasons {

// The opening buttons of a case the player's rank or KP cannot open.
void watchOpening(PressNote& notes, const CaseOpener& opener);
// An upgrade the wallet cannot pay: its button stays pressable, so a press that buys no level.
void watchUpgrade(PressNote& notes, const Button& buy, const ClickerManager& clicker, const float& level);
// A pack the wallet cannot pay.
void watchPack(PressNote& notes, const Button& buy, const StoreManager& pack);
// A sale: its amount, after the reload it makes, beside the button that opens the sale.
void watchSale(PressNote& notes, const Button& confirm, const InventoryManager& inventory, const GameObject& opener);

}  // namespace press_reasons
}  // namespace casesim
