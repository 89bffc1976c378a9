// Entry point: the accelerator file of a language pack (accelerators.xrc).
//
// The input is loaded as one XRC file of the pack through the resource
// loader's buffer entry (the programs' file load reads each file and calls
// it), with the handlers the programs set up. Then every accelerator table
// the input names, and the main frames' table IDA_128, are built as the
// main frames build theirs: whole, and with a filter on the command
// numbers. A bad entry is left out; a crash, a sanitizer report, a leak or
// a hang is a fault.
#include <cstddef>
#include <cstdint>

#include <wx/accel.h>

#include "PackFuzzSupport.h"
#include "appshell/CAcceleratorXmlHandler.h"
#include "appshell/CPackResources.h"

namespace {

constexpr unsigned MAIN_FRAME_ACCELERATORS = 128;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUpPack(false);
    if (brontal::CPackResources::LoadBuffer(data, size, brontalfuzz::kPackInputName)) {
        for (unsigned id : brontalfuzz::PackObjectNumbers(data, size, "IDA_", {MAIN_FRAME_ACCELERATORS})) {
            const wxAcceleratorTable all = brontal::CAcceleratorXmlHandler::Load(id);
            const wxAcceleratorTable odd =
                brontal::CAcceleratorXmlHandler::Load(id, [](unsigned command) { return command % 2 == 1; });
            (void)all.IsOk();
            (void)odd.IsOk();
        }
    }
    brontal::CPackResources::Unload(brontalfuzz::kPackInputName);
    return 0;
}
