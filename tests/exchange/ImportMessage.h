// What an import says when everything it reads came into the drawing: nothing, or only the line
// that names the kinds of entity the road does not take (PanelImport.h, kLeftKindsText).
#pragma once

#include <string>

#include "exchange/PanelImport.h"

namespace orvel::test {

inline bool SaysOnlyTheKindsLeft(const std::string& said) {
  return said.empty() || (said.starts_with(kLeftKindsText) && said.find('\n') == std::string::npos);
}

}  // namespace orvel::test
