// Entry point: the settings store's INI text.
//
// The input is read as the store reads its file (CProfile::FromText). Then
// every value is read through each typed getter, and the store's text must
// come back unchanged: the text that the store writes (what a save
// writes) loads with no damaged line and gives the same text again. A
// crash, a sanitizer report, a leak, a hang or a text that does not come
// back is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    CProfile profile;
    profile.FromText(std::string(reinterpret_cast<const char*>(data), size));

    for (const CString& section : profile.GetSectionNames()) {
        (void)profile.SectionExists(section);
        (void)profile.GetSubSectionNames(section);
        (void)profile.SectionFromRegistryKey(section);
        for (const CString& entry : profile.GetEntryNames(section)) {
            (void)profile.GetValueType(section, entry);
            (void)profile.GetProfileInt(section, entry, -1);
            (void)profile.GetProfileString(section, entry, "default");
            (void)profile.GetProfileDouble(section, entry, 0.5);
            std::vector<BYTE> bytes;
            (void)profile.GetProfileBinary(section, entry, bytes);
            BYTE* raw = nullptr;
            UINT count = 0;
            if (profile.GetProfileBinary(section, entry, &raw, &count))
                delete[] raw;
            DWORD word = 0;
            (void)profile.GetDword(section, entry, word);
        }
    }

    const std::string text = profile.ToText();
    CProfile again;
    const int damaged = again.FromText(text);
    const std::string back = again.ToText();
    if (damaged != 0 || back != text) {
        std::fprintf(stderr, "the stored text does not load as it was stored (%d damaged lines)\n--- stored\n%s\n"
                     "--- stored again\n%s\n", damaged, text.c_str(), back.c_str());
        std::abort();
    }
    return 0;
}
