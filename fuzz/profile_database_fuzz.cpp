// Entry point: the profile database reader.
//
// The input is written as the database file in a private temporary folder
// and loaded as the database dialog loads it. Loading never raises: a
// damaged file makes the database read-only with the records read
// completely (at most 100 per kind). A database that loaded sound must
// save, take one more record and load again with the same records plus
// that one. An exception, a crash, a sanitizer report, a leak, a hang or a
// mismatch after saving is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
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
    const std::string& path = brontalfuzz::WriteInputFile(data, size, PROFILE_DATABASE_FILE_NAME);
    CProfileDatabase db(path.c_str());
    db.LoadDatabase();
    int counts[PROFILE_KIND_LAST + 1] = {};
    for (int kind = PROFILE_KIND_DRAWING_LAYOUT; kind <= PROFILE_KIND_LAST; ++kind) {
        counts[kind] = db.GetKindCount(kind);
        if (counts[kind] > PROFILE_MAX_RECORDS)
            Fail("more records than a table holds");
    }
    if (db.IsReadOnly())
        return 0;

    const bool room = counts[PROFILE_KIND_EXPORT_OPTIONS] < PROFILE_MAX_RECORDS;
    if (room) {
        if (!db.ApplyRecord(PROFILE_KIND_EXPORT_OPTIONS, 0))
            db.WorkingExportOptions() = brontal::CDocOptions();
        if (!db.AddWorkingRecord(PROFILE_KIND_EXPORT_OPTIONS, "added", "by the fuzz entry point"))
            Fail("a record was refused by a sound database with room");
        ++counts[PROFILE_KIND_EXPORT_OPTIONS];
    } else if (!db.SaveDatabase()) {
        Fail("a sound database did not save");
    }

    CProfileDatabase again(path.c_str());
    again.LoadDatabase();
    if (again.IsDamaged())
        Fail("a saved database reads as damaged");
    for (int kind = PROFILE_KIND_DRAWING_LAYOUT; kind <= PROFILE_KIND_LAST; ++kind) {
        if (again.GetKindCount(kind) != counts[kind])
            Fail("a saved database reads with other counts");
        for (int i = 0; i < counts[kind]; ++i)
            // Names go to the file in Windows-1252 (what it cannot show as
            // '?'), so they are compared as the file holds them.
            if (Utf8ToCp1252(again.GetRecordName(kind, i).std()) != Utf8ToCp1252(db.GetRecordName(kind, i).std()))
                Fail("a saved database reads with other names");
    }
    return 0;
}
