// Entry point: the tips file.
//
// The first two bytes of the input are the stored reading position (a
// little-endian word), stored with the file's own time stamp so that the
// reader starts there; the rest is the tips file, written to a file of this
// process because the reader takes a path. Eight tips are read, then the
// reader stores its position. A crash, a sanitizer report, a leak, a hang,
// or a tip that is not a tip line, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "designapp/CTipReader.h"
#include "platform/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    const int position = size >= 2 ? data[0] | data[1] << 8 : 0;
    const size_t skip = size >= 2 ? 2 : size;
    const std::string& path = brontalfuzz::WriteInputFile(data + skip, size - skip, "tips.txt");
    CProfile profile;
    profile.WriteProfileInt("Tip", "FilePos", position);
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
        profile.WriteProfileString("Tip", "TimeStamp", brontal::CTipReader::TimeStampOf(f));
        std::fclose(f);
    }
    {
        brontal::CTipReader reader(path.c_str(), profile);
        for (int i = 0; i < 8 && reader.IsFileOpen(); ++i) {
            const CString& tip = reader.GetTip();
            if (!tip.IsEmpty() && (tip[0] == ' ' || tip[0] == '\t' || tip[0] == ';')) {
                std::fprintf(stderr, "a line that is no tip was shown: %s\n", tip.GetString());
                std::abort();
            }
            reader.GetNextTipString();
        }
    }
    const int stored = int(profile.GetProfileInt("Tip", "FilePos", 0));
    if (stored < 0 || size_t(stored) > size - skip) {
        std::fprintf(stderr, "the stored position %d lies outside the file of %zu bytes\n", stored, size - skip);
        std::abort();
    }
    return 0;
}
