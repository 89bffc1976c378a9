// Archive load of the triangle array: it takes triangles only, each a new
// object, and a damaged archive leaves it as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "geometry/mesh/CTrirep.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Store(const CObject& ob)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << &ob;
    ar.Close();
    return file.Detach();
}

// Loads the bytes as a root object; the cause of the archive error, or -1
// when the load succeeded (the object then lands in out).
int Load(const Bytes& bytes, std::unique_ptr<CObject>& out)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try {
        out.reset(ar.ReadObject(nullptr));
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

Bytes ReadData(const char* name)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The class tag of CTripelArray, a count, and the tag of CTripel.
Bytes Head(BYTE count)
{
    const std::string arrayName = "CTripelArray";
    const std::string tripelName = "CTripel";
    Bytes b = {0xFF, 0xFF, 0x00, 0x00, BYTE(arrayName.size()), 0x00};
    b.insert(b.end(), arrayName.begin(), arrayName.end());
    b.insert(b.end(), {count, 0x00, 0xFF, 0xFF, 0x00, 0x00, BYTE(tripelName.size()), 0x00});
    b.insert(b.end(), tripelName.begin(), tripelName.end());
    return b;
}

TEST(TripelArrayArchive, TrianglesAndNullEntriesRoundTrip)
{
    CTripelArray array;
    array.Add(new CTripel);
    array.Add(nullptr);
    array.Add(new CTripel);
    std::unique_ptr<CObject> loaded;
    ASSERT_EQ(Load(Store(array), loaded), -1);
    ASSERT_TRUE(loaded && loaded->IsKindOf(RUNTIME_CLASS(CTripelArray)));
    const auto& result = static_cast<const CTripelArray&>(*loaded);
    ASSERT_EQ(result.GetSize(), 3);
    EXPECT_NE(result.GetAt(0), nullptr);
    EXPECT_EQ(result.GetAt(1), nullptr);
    EXPECT_NE(result.GetAt(2), nullptr);
    EXPECT_NE(result.GetAt(0), result.GetAt(2));
}

TEST(TripelArrayArchive, DamagedArchivesAreRefused)
{
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    // Indices: 1 the array's class, 2 the array, 3 the triangle's class,
    // 4 the first triangle.
    Bytes shared = Head(2);
    shared.insert(shared.end(), {0x04, 0x00});
    Bytes itself = Head(2);
    itself.insert(itself.end(), {0x02, 0x00});
    Bytes truncated = Head(3);
    truncated.insert(truncated.end(), {0x03, 0x80});
    const Case cases[] = {
        // Found by the archive fuzz entry point: a conic where a triangle
        // belongs was kept and later deleted as a triangle.
        {"tripel-array-foreign-class.arc", ReadData("tripel-array-foreign-class.arc"), CArchiveException::badClass},
        {"the same triangle twice", shared, CArchiveException::badIndex},
        {"the array as its own entry", itself, CArchiveException::badClass},
        {"fewer triangles than counted", truncated, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        std::unique_ptr<CObject> loaded;
        EXPECT_EQ(Load(c.bytes, loaded), c.cause);
        EXPECT_EQ(loaded, nullptr);
    }
}

TEST(TripelArrayArchive, AFailedLoadLeavesTheArrayAsItWas)
{
    CTripelArray array;
    auto* first = new CTripel;
    array.Add(first);
    // Two triangles counted, the second one's tag missing.
    CTripelArray two;
    two.Add(new CTripel);
    two.Add(new CTripel);
    Bytes stored;
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        two.Serialize(ar);
        ar.Close();
        stored = file.Detach();
    }
    stored.resize(stored.size() - 2); // the second triangle's tag is gone
    CMemFile file(stored);
    CArchive ar(&file, CArchive::load);
    EXPECT_THROW(array.Serialize(ar), CArchiveException);
    ASSERT_EQ(array.GetSize(), 1);
    EXPECT_EQ(array.GetAt(0), first);
}

} // namespace
