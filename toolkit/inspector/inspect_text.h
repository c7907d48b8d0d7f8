#pragma once
// The inspector's findings as a report for a reader.

#include <string>

#include "toolkit/inspector/setup_inspector.h"

namespace vell {

// Every section the inspection reached, in file order, then the verdict.
std::string RenderInspectText(const TInspectReport& report);

}  // namespace vell
