// Makes the XRC files of the loaded language pack available to wxWidgets:
// menus IDR_<n>, accelerator tables IDA_<n>, dialog layouts IDD_<n>.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class wxXmlResourceHandler;

namespace brontal {

class CPackResources {
public:
    // Loads the files (after dropping any loaded before); false when one of
    // them cannot be read. Each file's bytes go through LoadBuffer.
    static bool Load(const std::vector<std::string>& xrcFiles);

    // Loads the bytes of one XRC file in memory under the name (replacing
    // what was loaded under it) with the handlers the last Load set up;
    // false when they are no XML document.
    static bool LoadBuffer(const void* data, size_t size, const std::string& name);
    // Drops what was loaded under the name.
    static void Unload(const std::string& name);

    // A program's own control classes that its layouts name: the factory
    // makes a handler each time Load sets up the handlers. Call it from a
    // static initialiser or before the first Load.
    using HandlerFactory = wxXmlResourceHandler* (*)();
    static void AddHandlerFactory(HandlerFactory factory);
};

} // namespace brontal
