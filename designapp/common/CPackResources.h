// Makes the XRC files of the loaded language pack available to wxWidgets:
// menus IDR_<n>, accelerator tables IDA_<n>, dialog layouts IDD_<n>.
#pragma once

#include <string>
#include <vector>

class wxXmlResourceHandler;

namespace brontal {

class CPackResources {
public:
    // Loads the files (after dropping any loaded before); false when one of
    // them cannot be read.
    static bool Load(const std::vector<std::string>& xrcFiles);

    // A program's own control classes that its layouts name: the factory
    // makes a handler each time Load sets up the handlers. Call it from a
    // static initialiser or before the first Load.
    using HandlerFactory = wxXmlResourceHandler* (*)();
    static void AddHandlerFactory(HandlerFactory factory);
};

} // namespace brontal
