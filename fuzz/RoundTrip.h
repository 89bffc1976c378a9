// The round-trip property of a writer and its reader: what the reader loads
// the writer must store, and storing what was loaded, loading that and
// storing it again gives the same bytes. The first store may differ from
// the input (the writer's own layout and rounding); from then on the bytes
// must stay. A file that loads but does not store, a stored file that does
// not load, or a second store with other bytes is reported and aborts. A
// format whose trips round its numbers in the last digits (VDA-FS) gives a
// comparison of its own that allows for that and nothing else.
//
// A reader puts what a file holds into a new group named after the file. A
// writer that stores its root as a group of its own (EDX, VDA-FS) gives a
// file whose load holds that group inside the new one: `reloaded` picks the
// tree that stands for the first load out of the second (null: none fits,
// a fault).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "geometry/containers/CGroup.h"
#include "platform/CFile.h"

namespace brontalfuzz {

// Loads bytes: the group, or null when the reader refuses them.
using LoadBytes = std::function<std::unique_ptr<CGroupList>(const BYTE* data, size_t size)>;
// Stores the tree to the path; false when nothing was written.
using StoreTree = std::function<bool(const std::string& path, CGeo& tree)>;
using PickTree = std::function<CGeo*(CGroupList& load)>;
// Empty when two stored files say the same; else what differs.
using CompareStored = std::function<std::string(const std::vector<BYTE>& stored, const std::vector<BYTE>& again)>;

// Stored files say the same only when their bytes are the same.
inline std::string SameBytes(const std::vector<BYTE>& stored, const std::vector<BYTE>& again)
{
    return stored == again ? std::string() : std::string("other bytes");
}

// The tree of a load as it stands (the writer stores its root's members).
inline CGeo* WholeLoad(CGroupList& load) { return &load; }

// The one group that a load holds (the writer stores its root as a group).
// A first load without members stores no group: its trip loads empty, and
// the empty load stands for it.
inline CGeo* OnlyGroupOfLoad(CGroupList& load)
{
    if (load.GetMembers().IsEmpty())
        return &load;
    if (load.GetMembers().GetCount() != 1)
        return nullptr;
    return dynamic_cast<CGroup*>(static_cast<CGeo*>(load.GetMembers().GetHead()));
}

[[noreturn]] inline void RoundTripFault(const char* what)
{
    std::fprintf(stderr, "round trip: %s\n", what);
    std::abort();
}

// The stored bytes of the tree; false when the writer wrote nothing.
inline bool StoreBytes(const StoreTree& store, CGeo& tree, const std::string& path, std::vector<BYTE>& bytes)
{
    std::remove(path.c_str());
    if (!store(path, tree))
        return false;
    CMappedFile file;
    if (!file.Open(path.c_str()))
        RoundTripFault("the writer answered success but left no file");
    bytes.assign(file.GetData(), file.GetData() + file.GetSize());
    return true;
}

// `mayRefuse(tree)`: whether the writer may rightly write nothing for a
// loaded tree (an STL file without facets).
inline void CheckRoundTrip(const uint8_t* data, size_t size, const char* fileName, const LoadBytes& load,
                           const StoreTree& store, const PickTree& reloaded = WholeLoad,
                           const std::function<bool(CGroupList&)>& mayRefuse = {},
                           const CompareStored& compare = SameBytes)
{
    SetUp();
    const std::unique_ptr<CGroupList> first = load(data, size);
    if (!first)
        return;
    const std::string& path = ScratchPath(fileName);
    std::vector<BYTE> stored;
    if (!StoreBytes(store, *first, path, stored)) {
        if (mayRefuse && mayRefuse(*first))
            return;
        RoundTripFault("what was loaded does not store");
    }
    const std::unique_ptr<CGroupList> second = load(stored.data(), stored.size());
    if (!second)
        RoundTripFault("what was stored does not load");
    CGeo* tree = reloaded(*second);
    if (!tree)
        RoundTripFault("what was stored loads as another tree");
    // A store that reads the clock can differ by a tick: the bytes count
    // as different only when two stores in a row keep differing.
    std::vector<BYTE> again;
    std::string difference;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0 && !StoreBytes(store, *first, path, stored))
            RoundTripFault("what was loaded stores only once");
        if (!StoreBytes(store, *tree, path, again))
            RoundTripFault("what was stored and loaded again does not store");
        difference = compare(stored, again);
        if (difference.empty())
            return;
    }
    const std::string a(stored.begin(), stored.end());
    const std::string b(again.begin(), again.end());
    std::fprintf(stderr, "--- stored\n%s\n--- stored after loading that\n%s\n--- first difference: %s\n", a.c_str(),
                 b.c_str(), difference.c_str());
    RoundTripFault("storing what was stored and loaded gives other bytes");
}

} // namespace brontalfuzz
