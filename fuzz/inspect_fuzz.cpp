// The inspector reads whatever file it is given: no input may crash it, read
// out of bounds or make it claim memory the input does not justify.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolkit/inspector/inspect_json.h"
#include "toolkit/inspector/setup_inspector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vell::TInspectOptions options;
  options.MaxEngineSize = 16u << 20;
  const vell::TInspectReport report =
      vell::InspectSetup(std::string_view(reinterpret_cast<const char*>(data), size), options);
  // Any bytes the file holds may reach the JSON writer's escaping.
  vell::RenderInspectJson(report, "input");
  return 0;
}
