#pragma once
// The inspector's findings as one JSON document, for release pipelines.
// The schema is described in the README ("vellpack inspect --json").

#include <string>
#include <string_view>

#include "toolkit/inspector/setup_inspector.h"

namespace vell {

// The document for the report of the file at `path`, ending in a newline.
std::string RenderInspectJson(const TInspectReport& report, const std::string& path);

// `text` as a JSON string literal, quotes included. Bytes that do not form
// valid UTF-8 become U+FFFD, so the document is always valid JSON.
std::string JsonString(std::string_view text);

// A text stored in `codePage` (0: no code page of its own), as UTF-8 for
// the report.
std::string TextForReport(uint32_t codePage, std::string_view bytes);

}  // namespace vell
