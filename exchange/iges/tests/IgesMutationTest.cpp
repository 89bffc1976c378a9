// Damaged IGES files made by mutating good ones: seeded byte changes,
// truncations, insertions and removals. Every import must end with a group
// list or with null and never raise; leaks and out-of-bounds access are
// caught by the sanitizer build.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "IgesTestSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "geometry/containers/CGroup.h"

using namespace igestest;

namespace {

// Texts that make a reader take another path: numbers that are large,
// negative or not numbers, delimiters, Hollerith markers, record letters.
const char* const kInsertions[] = {"9", "-1", "2147483647", "99999H", "1H", ",", ";", "D", "P", "E999",
                                   "0.", "\r\n", " ", "       0", "-999999999"};
const char kChanges[] = "0123456789,;H.-+DEPGST \r\n";

// One mutated copy of the file; the kind of change and its place come from
// the generator.
std::string Mutate(std::string bytes, std::mt19937& rng)
{
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = rng() % bytes.size();
        switch (rng() % 5) {
        case 0: // a character that means something in the layout
            bytes[at] = kChanges[rng() % (sizeof kChanges - 1)];
            break;
        case 1: // any byte
            bytes[at] = char(rng() & 0xFF);
            break;
        case 2: // the file ends early
            bytes.resize(at);
            break;
        case 3: // a token pushed in, shifting the rest of the record
            bytes.insert(at, kInsertions[rng() % std::size(kInsertions)]);
            break;
        default: // a run of characters removed
            bytes.erase(at, 1 + rng() % 40);
            break;
        }
    }
    return bytes;
}

TEST(IgesMutation, DamagedFilesFailCleanly)
{
    TempFolder folder;
    TestTexts texts;
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope boxScope(boxes);

    const char* const seeds[] = {"import-mix.igs", "hostile-pointers.igs", "tokens.igs", "not-top-level.igs",
                                 "rewind.igs", "global-slash-delim.igs", "arcs.igs", "curves.igs",
                                 "composite.igs", "surfaces.igs", "guarded.igs"};
    const std::string path = folder.Path("mutated.igs");
    std::mt19937 rng(20240611);
    int imported = 0;
    int refused = 0;
    for (const char* seed : seeds) {
        const std::string good = ReadBytes(std::string(TEST_DATA_DIR) + "/" + seed);
        ASSERT_FALSE(good.empty()) << seed;
        for (int round = 0; round < 60; ++round) {
            const std::string bytes = Mutate(good, rng);
            WriteBytes(path, bytes);
            CIGSFile file;
            std::unique_ptr<CGroupList> list;
            ASSERT_NO_THROW(list = file.Import(path.c_str())) << seed << " round " << round;
            (list ? imported : refused)++;
        }
    }
    // Both outcomes occur, so the mutations neither always break the files
    // nor always miss what is read.
    EXPECT_GT(imported, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
