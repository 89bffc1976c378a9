// Splitting a text file's contents into lines.
#pragma once

#include <string>
#include <vector>

// The lines of a text: a leading UTF-8 byte-order mark is skipped, lines end
// at LF, and a CR before the LF is dropped. A last line without LF counts.
std::vector<std::string> SplitTextLines(const std::string& text);
