// The time stamps that the IGES writer puts into a file: the Start
// section's creation line and the two dates of the Global section. Two
// stores of the same objects differ in them when a second passes between
// the stores; comparisons of what stores hold set them to one value first.
#pragma once

#include <regex>
#include <string>

// The text with every stamp set to zeros (same lengths, so the records keep
// their layout).
inline std::string WithoutIgesStamps(std::string text)
{
    static const std::regex stamp("15H[0-9]{8}\\.[0-9]{6}");
    text = std::regex_replace(text, stamp, "15H00000000.000000");
    const std::string creation = "DATE OF CREATION   :";
    const size_t at = text.find(creation);
    if (at != std::string::npos)
        for (size_t i = at + creation.size(); i < text.size() && i < at + 72; ++i)
            if (text[i] >= '0' && text[i] <= '9')
                text[i] = '0';
    return text;
}
