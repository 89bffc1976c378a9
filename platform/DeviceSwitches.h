// Run-time switches of the speed and memory devices: code that exists only
// to make an import or a first frame faster or smaller. Each can be left
// out of a whole process for a measurement with and without it
// (bench/devices_bench.sh), without building the program again:
//
//   BRONTAL_DEVICES_OFF=spatial-order qap ...
//
// names the devices to leave out, separated by commas. Every device's
// owner asks DeviceOn where it decides whether to use it; the default is on.
#pragma once

enum class EDevice {
    SpatialOrder, // the viewer's STL read sorts the facets along a Z-order curve
};

// The environment variable that names the devices left out.
inline constexpr char DEVICES_OFF_VARIABLE[] = "BRONTAL_DEVICES_OFF";

// The name of a device in DEVICES_OFF_VARIABLE.
const char* DeviceName(EDevice device);

// False when DEVICES_OFF_VARIABLE names the device (read once per process).
bool DeviceOn(EDevice device);

// The same for a given list (the parsing, for tests).
bool DeviceOnIn(EDevice device, const char* devicesOff);
