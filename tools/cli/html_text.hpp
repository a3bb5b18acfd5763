// Text for HTML and SVG pages: every text from an input passes through escapeHtml before it
// reaches a page, so that no file name, column name or cell can add markup to it.
#pragma once

#include <string>
#include <string_view>

namespace pelorix::cli {

// The text with & < > " ' written as character references, control characters other than tab
// and line end as U+FFFD, and bytes that are not UTF-8 as U+FFFD: safe in element content and
// in quoted attribute values of HTML and SVG.
std::string escapeHtml(std::string_view text);

// A number for a page: `digits` significant digits, "–" for a value not finite.
std::string pageNumber(double value, int digits = 8);

}  // namespace pelorix::cli
