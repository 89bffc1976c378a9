#include "platform/DeviceSwitches.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace {

struct SDeviceRow {
    EDevice device;
    const char* name;
};

constexpr std::array<SDeviceRow, 1> kDevices = {{
    {EDevice::SpatialOrder, "spatial-order"},
}};

} // namespace

const char* DeviceName(EDevice device)
{
    for (const SDeviceRow& row : kDevices)
        if (row.device == device)
            return row.name;
    return "";
}

bool DeviceOnIn(EDevice device, const char* devicesOff)
{
    if (!devicesOff)
        return true;
    const std::string_view name = DeviceName(device);
    std::string_view rest = devicesOff;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        if (item == name)
            return false;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return true;
}

bool DeviceOn(EDevice device)
{
    // The variable is read once: the owners ask on hot paths (every scratch
    // array's allocator), and a device is on or off for the whole process.
    static const unsigned devicesOff = [] {
        const char* list = std::getenv(DEVICES_OFF_VARIABLE);
        unsigned bits = 0;
        for (const SDeviceRow& row : kDevices)
            if (!DeviceOnIn(row.device, list))
                bits |= 1u << unsigned(row.device);
        return bits;
    }();
    return (devicesOff & (1u << unsigned(device))) == 0;
}
