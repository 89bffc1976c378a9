// The input of the VDA-FS entry points: two bytes that choose the element
// kinds to convert, then the file.
//
//   bytes 0-1  a little-endian word: bit 15 set keeps the import's default
//              switches; otherwise bit k switches code k on (k below
//              VDA_CODE_COUNT) and every other code off
//   bytes 2-   the file
#pragma once

#include <cstddef>
#include <cstdint>

#include "CVDAFile.h"

namespace brontalfuzz {

constexpr uint16_t kVdaDefaultSwitches = 0x8000;
constexpr uint16_t kVdaAllSwitches = (1u << VDA_CODE_COUNT) - 1;

struct VdaInput {
    uint16_t switches = kVdaDefaultSwitches;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

inline VdaInput SplitVdaInput(const uint8_t* data, size_t size)
{
    VdaInput input;
    if (size < 2) {
        input.data = data;
        input.size = 0;
        return input;
    }
    input.switches = uint16_t(data[0] | data[1] << 8);
    input.data = data + 2;
    input.size = size - 2;
    return input;
}

inline void ApplyVdaSwitches(CVDAFile& file, uint16_t switches)
{
    if (switches & kVdaDefaultSwitches)
        return;
    for (int code = 0; code < VDA_CODE_COUNT; ++code)
        file.SetImportSwitch(code, (switches >> code) & 1);
}

} // namespace brontalfuzz
