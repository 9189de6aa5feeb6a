#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace casesim {

// The names scripts and the inspector know a case's fields and operations by, all made from a
// name of the case's content entry by one rule each, so that a case added to the content gets
// its own. The phone scene names them from the case's name, the desktop and streaming scenes
// from its desktop name.

// "ChangeTo" + name + "Case": the operation that chooses the case.
std::string choiceOperationName(std::string_view caseName);
std::vector<std::string> choiceOperationNames(std::span<const std::string> caseNames);
// "is" + name + "Case": the desktop and streaming rolls' mark of the opened case.
std::string caseFlagName(std::string_view caseName);
// The name with a lower-case first letter, then "Tiers": the case's tier weights in a roll.
std::string tierFieldName(std::string_view caseName);
// The desktop roll's gun-screen pair of a case: "gunScreen" for the first case, else the name
// with a lower-case first letter, then "GunScreen"; the fields add "Materials" and "Renderer".
std::string gunScreenFieldStem(std::string_view caseName, std::size_t caseIndex);

}  // namespace casesim
