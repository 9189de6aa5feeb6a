/*
 * Builds the field and operation names of a case by joining fixed text to its name. The functions
 * keep no state and do not check the name, so distinct cases need distinct names.
 */
#include "content/case_names.h"

#include <cctype>

namespace casesim {

namespace {

std::string lowerFirst(std::string_view name) {
  std::string out(name);
  // std::tolower is undefined for negative values other than EOF, hence the cast through unsigned
  // char.
  if (!out.empty()) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
  return out;
}

}  // namespace

std::string choiceOperationName(std::string_view caseName) { return "ChangeTo" + std::string(caseName) + "Case"; }

std::vector<std::string> choiceOperationNames(std::span<const std::string> caseNames) {
  std::vector<std::string> names;
  for (const std::string& name : caseNames) names.push_back(choiceOperationName(name));
  return names;
}

std::string caseFlagName(std::string_view caseName) { return "is" + std::string(caseName) + "Case"; }

std::string tierFieldName(std::string_view caseName) { return lowerFirst(caseName) + "Tiers"; }

std::string gunScreenFieldStem(std::string_view caseName, std::size_t caseIndex) {
  // The name is ignored at index 0; "Alpha" at index 1 gives "alphaGunScreen".
  return caseIndex == 0 ? "gunScreen" : lowerFirst(caseName) + "GunScreen";
}

}  // namespace casesim
