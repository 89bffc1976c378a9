// Damaged archives made by mutating good ones: seeded byte changes,
// truncations, insertions and removals. Loading must either succeed or raise
// CArchiveException, and whatever it leaves must still be storable. Leaks,
// double deletes and out-of-bounds access are caught by the sanitizer build.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "ArchiveSamples.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

namespace {

using namespace archivesamples;
using Bytes = std::vector<BYTE>;
using Seed = Sample;

Bytes Store(CObject& ob, Way way)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    if (way == Way::Object)
        ar << &ob;
    else
        ob.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// Values that make a reader take another path: counts and tags at their
// limits, and the bytes of a non-finite double.
const Bytes kInsertions[] = {{0xFF, 0xFF}, {0xFF, 0x7F}, {0x00, 0x80}, {0xFF, 0xFF, 0xFF, 0xFF},
                             {0x00, 0x00, 0x00, 0x80}, {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}, {0x01, 0x00}};

Bytes Mutate(Bytes bytes, std::mt19937& rng)
{
    const int edits = 1 + int(rng() % 3);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = rng() % bytes.size();
        switch (rng() % 5) {
        case 0: // one bit
            bytes[at] ^= BYTE(1u << (rng() % 8));
            break;
        case 1: // any byte, or a byte at a limit
            bytes[at] = (rng() & 1) ? BYTE(rng() & 0xFF) : BYTE((rng() & 1) ? 0xFF : 0x00);
            break;
        case 2: // the file ends early
            bytes.resize(at);
            break;
        case 3: {
            const Bytes& ins = kInsertions[rng() % std::size(kInsertions)];
            bytes.insert(bytes.begin() + long(at), ins.begin(), ins.end());
            break;
        }
        default: { // a run of bytes removed
            const size_t n = std::min(bytes.size() - at, size_t(1 + rng() % 12));
            bytes.erase(bytes.begin() + long(at), bytes.begin() + long(at + n));
            break;
        }
        }
    }
    return bytes;
}

// Loads the bytes the seed's way; true when loading succeeded. Raises only
// what loading itself raises.
bool Load(const Seed& seed, const Bytes& bytes, std::unique_ptr<CObject>& out)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    if (seed.way == Way::Object) {
        out.reset(ar.ReadObject(seed.required));
        return true;
    }
    out = seed.make();
    try {
        out->Serialize(ar);
    } catch (const CArchiveException&) {
        // The object stays the caller's and must be whole enough to store.
        return false;
    }
    return true;
}

TEST(ArchiveMutation, DamagedArchivesLoadOrRaiseTheArchiveError)
{
    std::mt19937 rng(20240611);
    for (const Seed& seed : kSamples) {
        const std::unique_ptr<CObject> original = seed.make();
        const Bytes good = Store(*original, seed.way);
        int loaded = 0;
        int refused = 0;
        for (int round = 0; round < 150; ++round) {
            const Bytes bytes = Mutate(good, rng);
            std::unique_ptr<CObject> result;
            bool ok = false;
            try {
                ok = Load(seed, bytes, result);
                (ok ? loaded : refused)++;
            } catch (const CArchiveException&) {
                ++refused;
            } catch (const std::exception& e) {
                ADD_FAILURE() << seed.name << " round " << round << ": " << e.what();
            }
            if (result) {
                Bytes again;
                EXPECT_NO_THROW(again = Store(*result, seed.way)) << seed.name << " round " << round;
                // A failed load into an existing object leaves it as it was.
                if (!ok) {
                    EXPECT_EQ(again, good) << seed.name << " round " << round;
                }
            }
        }
        // The mutations neither always break the archive nor always miss
        // what is read.
        EXPECT_GT(loaded, 0) << seed.name;
        EXPECT_GT(refused, 0) << seed.name;
    }
}

} // namespace
