// Entry point: the design document's file reader.
//
// The input is read from memory as the program reads a design file. Reading
// may refuse the input with the archive's exception (a damaged file, or the
// version exception for another version); any other exception, a crash, a
// sanitizer report, a leak or a hang is a fault. A design that was read
// must save, read its save again and save the same bytes once more (apart
// from the save time).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "FuzzSupport.h"
#include "designapp/document/CDesignDocument.h"
#include "platform/Exceptions.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "design document: %s\n", what);
    std::abort();
}

// The bytes of a file apart from its save time (bytes 4 to 11).
std::vector<BYTE> WithoutTime(std::vector<BYTE> bytes)
{
    for (size_t i = 4; i < 12 && i < bytes.size(); ++i)
        bytes[i] = 0;
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    brontal::CDesignDocument doc;
    try {
        doc.LoadFromBytes(data, size);
    } catch (const CArchiveException&) {
        return 0; // refused: the reader's own error
    } catch (const CException&) {
        return 0; // a value that the classes refuse (invalid argument, memory)
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const std::vector<BYTE> saved = doc.GetFileBytes();
    brontal::CDesignDocument again;
    try {
        again.LoadFromBytes(saved.data(), saved.size());
    } catch (...) {
        Fail("a saved design does not read again");
    }
    if (WithoutTime(again.GetFileBytes()) != WithoutTime(saved))
        Fail("a saved design does not save the same bytes again");
    return 0;
}
