// Makes the XRC files of the loaded language pack available to wxWidgets:
// menus IDR_<n>, accelerator tables IDA_<n>, dialog layouts IDD_<n>.
#pragma once

#include <string>
#include <vector>

namespace brontal {

class CPackResources {
public:
    // Loads the files (after dropping any loaded before); false when one of
    // them cannot be read.
    static bool Load(const std::vector<std::string>& xrcFiles);
};

} // namespace brontal
