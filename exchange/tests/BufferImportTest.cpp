// The readers' buffer entries parse bytes in memory with the same code as
// their file entries, which map the file and call them: the same tree and
// the same messages for every kind of file, good or damaged.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exchange/edx/CEdxFile.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/stl/CSTLFile.h"
#include "exchange/vda/CVDAFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CTrirep.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/MessageBox.h"

namespace {

using Bytes = std::vector<BYTE>;

// The archive of the tree: what the reader built, whole.
Bytes Stored(const CObject* tree)
{
    // An import without a result becomes an empty archive, so two failed imports compare as equal.
    if (!tree)
        return {};
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << tree;
    // Closing writes out what the archive still buffers, so it must come before the file's bytes
    // are taken.
    ar.Close();
    return file.Detach();
}

// All that is compared of an import: the stored tree and the texts of its message boxes, in order.
struct Outcome {
    Bytes tree;
    std::vector<std::string> messages;
};

// Runs one import under a recorder of its own, so messages of the file entry cannot mix with those
// of the buffer entry.
Outcome ImportOutcome(const std::function<std::unique_ptr<CObject>()>& import)
{
    CRecordingMessageBoxService boxes;
    CMessageBoxServiceScope scope(boxes);
    const std::unique_ptr<CObject> tree(import());
    Outcome outcome{Stored(tree.get()), {}};
    for (const auto& call : boxes.GetCalls())
        outcome.messages.push_back(call.text.std());
    return outcome;
}

std::string DataPath(const std::string& name)
{
    // TEST_DATA_DIR is <exchange>/tests/data, which need not exist.
    const std::string data = TEST_DATA_DIR;
    // Cuts the ten characters "tests/data" and keeps the slash before them:
    // ".../exchange/tests/data" with "stl/x.stl" gives ".../exchange/stl/x.stl".
    return data.substr(0, data.size() - std::string("tests/data").size()) + name;
}

} // namespace

TEST(BufferImport, ReadsTheBytesAsTheFileEntryReadsTheFile)
{
    const char* const files[] = {
        "iges/tests/data/surfaces.igs", "iges/tests/data/trim.igs",         "iges/tests/data/truncated-record.igs",
        "iges/tests/data/empty.igs",    "iges/tests/data/long-line.igs",    "stl/tests/data/cube-ascii.stl",
        "stl/tests/data/cube-binary.stl", "vda/tests/data/face.vda",        "edx/tests/data/hand.edx",
        "edx/tests/data/written.edx",
    };
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string path = DataPath(name);
        // Stays open for the whole pass, because the buffer entries read through data when they
        // are called further down.
        CMappedFile bytes;
        ASSERT_TRUE(bytes.Open(path.c_str()));
        const BYTE* data = bytes.GetData();
        const size_t size = bytes.GetSize();
        const std::string ext = path.substr(path.rfind('.'));
        // Each pair holds the file entry first and the buffer entry second. The lambdas capture by
        // reference, so they must run within this pass of the loop.
        std::vector<std::pair<std::function<std::unique_ptr<CObject>()>, std::function<std::unique_ptr<CObject>()>>> entries;
        if (ext == ".igs") {
            entries.emplace_back([&] { return CIGSFile().Import(path.c_str()); },
                                 [&] { return CIGSFile().ImportBuffer(data, size, path.c_str()); });
        } else if (ext == ".stl") {
            // STL has two ways in, to a group and to a bare mesh, so it adds two pairs.
            entries.emplace_back([&] { return CSTLFile(path.c_str(), 0).Import(); },
                                 [&] { return CSTLFile(path.c_str(), 0).ImportBuffer(data, size); });
            entries.emplace_back([&] { return CSTLFile(path.c_str(), 0).ImportMesh(); },
                                 [&] { return CSTLFile(path.c_str(), 0).ImportMeshBuffer(data, size); });
        } else if (ext == ".vda") {
            entries.emplace_back([&] { return CVDAFile().Import(path.c_str()); },
                                 [&] { return CVDAFile().ImportBuffer(data, size, path.c_str()); });
        } else {
            // Any extension not named above lands here, so a new kind of file in the list needs
            // its own branch first.
            entries.emplace_back([&] { return CEdxFile().Import(path.c_str()); },
                                 [&] { return CEdxFile().ImportBuffer(data, size, path.c_str()); });
        }
        for (const auto& [fromFile, fromBytes] : entries) {
            // Each lambda makes a new reader, so nothing the first import left in a reader can
            // affect the second.
            const Outcome file = ImportOutcome(fromFile);
            const Outcome memory = ImportOutcome(fromBytes);
            EXPECT_EQ(memory.tree, file.tree);
            EXPECT_EQ(memory.messages, file.messages);
        }
    }
}
