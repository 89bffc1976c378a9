// Entry point: the profile database reader.
//
// The input is read from memory as the database dialog reads the database
// file. Reading never raises: a damaged file makes the database read-only
// with the records read completely (at most 100 per kind). A database that
// read sound must give the bytes of its save, and those must read sound
// again with the same records and give the same bytes once more. An
// exception, a crash, a sanitizer report, a leak, a hang or a mismatch is a
// fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "platform/CFile.h"
#include "platform/CodePage.h"
#include "rolldesign/sheets/CProfileDatabase.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "profile database: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    CProfileDatabase db(brontalfuzz::ScratchPath(PROFILE_DATABASE_FILE_NAME).c_str());
    CMemFile input(data, size);
    db.LoadDatabaseFrom(input);
    for (int kind = PROFILE_KIND_DRAWING_LAYOUT; kind <= PROFILE_KIND_LAST; ++kind)
        if (db.GetKindCount(kind) > PROFILE_MAX_RECORDS)
            Fail("more records than a table holds");
    if (db.IsReadOnly())
        return 0;

    const std::vector<BYTE> saved = db.GetDatabaseBytes();
    CProfileDatabase again(brontalfuzz::ScratchPath(PROFILE_DATABASE_FILE_NAME).c_str());
    CMemFile savedFile(saved.data(), saved.size());
    again.LoadDatabaseFrom(savedFile);
    if (again.IsReadOnly())
        Fail("a saved database reads as damaged");
    for (int kind = PROFILE_KIND_DRAWING_LAYOUT; kind <= PROFILE_KIND_LAST; ++kind) {
        if (again.GetKindCount(kind) != db.GetKindCount(kind))
            Fail("a saved database reads with other counts");
        for (int i = 0; i < db.GetKindCount(kind); ++i)
            // Names go to the file in Windows-1252 (what it cannot show as
            // '?'), so they are compared as the file holds them.
            if (Utf8ToCp1252(again.GetRecordName(kind, i).std()) != Utf8ToCp1252(db.GetRecordName(kind, i).std()))
                Fail("a saved database reads with other names");
    }
    if (again.GetDatabaseBytes() != saved)
        Fail("a saved database does not save the same bytes again");
    return 0;
}
