// The stored mesh: schema 1 byte for byte, round trips, the older schema 0
// (one integer, no mesh) and damaged records.
#include "CTrirep.h"
#include "MeshTestSupport.h"

#include "geometry/core/CVertexArray.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace mesh_test;

namespace {

using Bytes = std::vector<BYTE>;

// Little-endian bytes as the archive writes them.
class ByteWriter {
public:
    template <class T>
    ByteWriter& Put(T v)
    {
        BYTE b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes.insert(bytes.end(), b, b + sizeof(T));
        return *this;
    }
    ByteWriter& Text(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // A class tag for a new class: 0xFFFF, schema, name length, name.
    ByteWriter& NewClass(WORD schema, const std::string& name)
    {
        return Put(WORD(0xFFFF)).Put(schema).Put(WORD(name.size())).Text(name);
    }
    Bytes bytes;
};

Bytes Store(const CObject& object)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(&object);
    ar.Close();
    return file.GetBufferBytes();
}

std::unique_ptr<CTrirep> Load(const Bytes& bytes)
{
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CObject* object = ar.ReadObject(RUNTIME_CLASS(CTrirep));
    return std::unique_ptr<CTrirep>(static_cast<CTrirep*>(object));
}

CTrirep OneTriangle()
{
    return Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
}

// Offsets in the stored one-triangle mesh.
constexpr size_t kTagBytes = 2 + 2 + 2 + 7;
constexpr size_t kParamBytes = 8 + 8 + 4;
constexpr size_t kTriangleCountAt = kTagBytes + kParamBytes + (8 + 3 * 24) + (8 + 24) + 8;
constexpr size_t kCornersAt = kTriangleCountAt + 4;

template <class T>
Bytes Patched(Bytes bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
    return bytes;
}

void ExpectSameMesh(const CTrirep& got, const CTrirep& want)
{
    ASSERT_EQ(got.GetTriangleCount(), want.GetTriangleCount());
    EXPECT_TRUE(got.GetVertices()->IsEqual(*want.GetVertices()));
    ASSERT_EQ(got.m_pNormals->GetSize(), want.m_pNormals->GetSize());
    for (INT_PTR k = 0; k < want.m_pNormals->GetSize(); ++k)
        ExpectVertex(CVertex(got.m_pNormals->GetAt(k)), CVertex(want.m_pNormals->GetAt(k)), 0.0);
    for (int i = 0; i < want.GetTriangleCount(); ++i) {
        SCOPED_TRACE(i);
        const CTripel& a = Tri(got, i);
        const CTripel& b = Tri(want, i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.m_VertexCorners[k], b.m_VertexCorners[k]);
            EXPECT_EQ(a.m_NormalCorners[k], b.m_NormalCorners[k]);
            EXPECT_EQ(a.ParamCorners()[k], b.ParamCorners()[k]);
            EXPECT_EQ(a.m_Neighbours[k], b.m_Neighbours[k]);
            EXPECT_EQ(a.m_EdgeMarks[k], b.m_EdgeMarks[k]);
        }
        EXPECT_EQ(a.m_Active, b.m_Active);
        EXPECT_EQ(a.GetFace(), b.GetFace());
        EXPECT_EQ(a.GetIndex(), i);
        EXPECT_EQ(a.m_pOwner, &got);
    }
}

// The archive of OneTriangle's mesh with the given parameter points
// (k, k + 1, 0) and parameter corners.
ByteWriter OneTriangleBytes(int paramPoints, const int (&paramCorners)[3])
{
    ByteWriter w;
    w.NewClass(1, "CTrirep");
    w.Put(0.1).Put(1000.0).Put(int(1));
    w.Put(int(3)).Put(int(0)); // vertices
    for (double d : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0})
        w.Put(d);
    w.Put(int(1)).Put(int(0)).Put(0.0).Put(0.0).Put(1.0); // normals
    w.Put(int(paramPoints)).Put(int(0));                  // parameter points
    for (int k = 0; k < paramPoints; ++k)
        w.Put(double(k)).Put(double(k + 1)).Put(0.0);
    w.Put(int(1)); // one triangle
    for (int v : {0, 1, 2, 0, 0, 0, paramCorners[0], paramCorners[1], paramCorners[2], -1, -1, -1, 0})
        w.Put(v);
    w.Put(BYTE(1)).Put(BYTE(0)).Put(BYTE(0)).Put(BYTE(0));
    return w;
}

} // namespace

TEST(MeshArchiveTest, OneTriangleGoldenBytes)
{
    const ByteWriter w = OneTriangleBytes(0, {0, 0, 0});
    ASSERT_EQ(w.bytes.size(), kCornersAt + 56);
    EXPECT_EQ(Store(OneTriangle()), w.bytes);

    const std::unique_ptr<CTrirep> back = Load(w.bytes);
    ExpectSameMesh(*back, OneTriangle());
    EXPECT_EQ(back->m_pParamPoints, nullptr);
    EXPECT_EQ(back->m_pSourceSurface, nullptr);
    EXPECT_EQ(back->m_Params.flags, DWORD(MESH_BUILT));
    EXPECT_EQ(back->m_Params.tolerance, 0.1);
    EXPECT_EQ(back->m_Params.length, 1000.0);
    EXPECT_EQ(back->m_Params.minSteps, 1);
}

// The mesh keeps its normals as floats and stores each as the double of its
// float, in the layout of a vector array of doubles: a mesh written, read and
// written again gives the same bytes, and an archive whose normals were
// written as doubles of any value (the layout of older meshes) reads, each
// normal rounded to the nearest float. A stored normal that no float holds
// is refused.
TEST(MeshArchiveTest, NormalsStoreAsTheDoublesOfTheirFloats)
{
    const CTrirep mesh = Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.1, 0.2, 0.3}},
                               {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1.0 / 3.0, 0.7, std::sqrt(2.0)}},
                               {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {}}});
    const Bytes once = Store(mesh);
    const std::unique_ptr<CTrirep> back = Load(once);
    ExpectSameMesh(*back, mesh);
    EXPECT_EQ(Store(*back), once);
    constexpr size_t kNormalsAt = kTagBytes + kParamBytes + 8 + 9 * 24;
    ASSERT_EQ(mesh.m_pNormals->GetSize(), 3);
    for (size_t k = 0; k < 9; ++k) {
        double d = 0.0;
        std::memcpy(&d, once.data() + kNormalsAt + 8 + 8 * k, sizeof d);
        EXPECT_EQ(d, double(float(d))) << k;
    }

    // OneTriangle's record with its normals written by a vector array of
    // doubles (count, grow-by, raw doubles) in place of its own.
    const auto withNormals = [](CVektorArray& normals) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        normals.Serialize(ar);
        ar.Close();
        const Bytes section = file.GetBufferBytes();
        Bytes bytes = Store(OneTriangle());
        constexpr size_t at = kTagBytes + kParamBytes + 8 + 3 * 24;
        EXPECT_EQ(section.size(), size_t(8 + 24));
        std::copy(section.begin(), section.end(), bytes.begin() + std::ptrdiff_t(at));
        return bytes;
    };
    const CVektor exact(0.1, -2.0 / 3.0, std::sqrt(0.5));
    const CVektor rounded(double(float(exact.x)), double(float(exact.y)), double(float(exact.z)));
    CVektorArray old;
    old.SetSize(1, 5);
    old.SetAt(0, exact);
    const std::unique_ptr<CTrirep> read = Load(withNormals(old));
    ASSERT_EQ(read->m_pNormals->GetSize(), 1);
    ExpectVertex(CVertex(read->m_pNormals->GetAt(0)), CVertex(rounded), 0.0);
    EXPECT_EQ(read->m_pNormals->GetGrowBy(), 5);
    old.SetAt(0, rounded);
    EXPECT_EQ(Store(*read), withNormals(old));

    const struct {
        const char* name;
        double value;
    } refused[] = {
        {"beyond the float range", 1e39},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
        {"infinite", -std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        old.SetAt(0, CVektor(0.0, c.value, 1.0));
        EXPECT_THROW(Load(withNormals(old)), CArchiveException);
    }
    // The largest float reads.
    old.SetAt(0, CVektor(0.0, -double(std::numeric_limits<float>::max()), 1.0));
    EXPECT_EQ(Load(withNormals(old))->m_pNormals->GetAt(0).y, -double(std::numeric_limits<float>::max()));
}

// A loaded triangle has parameter corners when the mesh has parameter
// points or the archive holds corners other than 0; either way the mesh
// stores back byte for byte as it was read.
TEST(MeshArchiveTest, ParameterCornersDecideTheKindOfALoadedTriangle)
{
    struct Case {
        int paramPoints;
        int corners[3];
        bool withParams;
    };
    const Case cases[] = {
        {0, {0, 0, 0}, false},
        {0, {0, 2, 0}, true},
        {3, {0, 0, 0}, true},
        {3, {2, 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paramPoints * 1000 + c.corners[0] * 100 + c.corners[1] * 10 + c.corners[2]);
        const ByteWriter w = OneTriangleBytes(c.paramPoints, c.corners);
        const std::unique_ptr<CTrirep> back = Load(w.bytes);
        const CTripel& t = Tri(*back, 0);
        EXPECT_EQ(t.HasParamCorners(), c.withParams);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(t.ParamCorners()[k], c.corners[k]);
        EXPECT_EQ(t.GetScale(), 1.0);
        EXPECT_EQ(Store(*back), w.bytes);
    }
}

TEST(MeshArchiveTest, SchemaZeroReadsAnEmptyMesh)
{
    ByteWriter w;
    w.NewClass(0, "CTrirep").Put(int(1));
    const std::unique_ptr<CTrirep> mesh = Load(w.bytes);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTriangles(), nullptr);
    EXPECT_EQ(mesh->GetVertices(), nullptr);
    EXPECT_EQ(mesh->GetFacetCount(), 0);
    EXPECT_TRUE(mesh->GetBoundingBox().IsEmpty());

    ByteWriter future;
    future.NewClass(2, "CTrirep").Put(int(1));
    try {
        Load(future.bytes);
        ADD_FAILURE() << "schema 2 loaded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
}

TEST(MeshArchiveTest, CleanedMeshRoundTrip)
{
    CTrirep mesh = Soup(CubeFacets());
    mesh.CleanReadStlFile();
    Tri(mesh, 4).m_Active = 0;
    Tri(mesh, 7).SetFace(3);
    mesh.m_pParamPoints.reset(new CVertexArray);
    for (int k = 0; k < 8; ++k)
        mesh.m_pParamPoints->Add(CVertex(k, 0, 0));
    for (int i = 0; i < 12; ++i) {
        // Parameter corners take a triangle of a surface triangulation.
        std::unique_ptr<CTripel> t = CTripel::NewParamTriangle();
        *t = Tri(mesh, i);
        t->SetParamCorner(1, i % 8);
        mesh.PutTriangle(i, std::move(t));
    }
    mesh.m_Params = CTriParams(0.25, 12.5, 4);
    mesh.m_Params.flags = MESH_BOX_VALID | MESH_TRIMMED;

    const std::unique_ptr<CTrirep> back = Load(Store(mesh));
    ExpectSameMesh(*back, mesh);
    ExpectSameMesh(mesh, mesh); // the triangles put in store their positions
    EXPECT_TRUE(back->m_pParamPoints->IsEqual(*mesh.m_pParamPoints));
    EXPECT_EQ(back->m_Params.tolerance, 0.25);
    EXPECT_EQ(back->m_Params.length, 12.5);
    EXPECT_EQ(back->m_Params.minSteps, 4);
    EXPECT_EQ(back->m_Params.flags, DWORD(MESH_BUILT));
    EXPECT_EQ(back->GetFacetCount(), 11);
    ExpectBox(back->GetBoundingBox(), CBox3D(0, 1, 0, 1, 0, 1));

    // An empty mesh stores empty arrays and loads without any.
    const std::unique_ptr<CTrirep> empty = Load(Store(CTrirep()));
    EXPECT_EQ(empty->GetVertices(), nullptr);
    EXPECT_EQ(empty->m_pNormals, nullptr);
    EXPECT_EQ(empty->GetTriangles(), nullptr);
}

// A surface triangulation loaded or copied keeps triangles with parameter
// corners that store their positions: points and constraints go on being
// inserted into it as into the original.
TEST(MeshArchiveTest, ALoadedOrCopiedTriangulationTakesFurtherPoints)
{
    auto original = NewRectangleMesh(CTriParams(), 0.0, 1.0, 0.0, 1.0);
    original->InsertPoint(CVertex(0.5, 0.5, 0), -1);
    original->InsertPoint(CVertex(0.25, 0.5, 0), -1);
    const std::unique_ptr<CTrirep> loaded = Load(Store(*original));
    CTrirep copied(*original);
    for (CTrirep* mesh : {loaded.get(), &copied}) {
        SCOPED_TRACE(mesh == &copied ? "copied" : "loaded");
        for (int i = 0; i < mesh->GetTriangleCount(); ++i) {
            EXPECT_TRUE(Tri(*mesh, i).HasParamCorners());
            EXPECT_EQ(Tri(*mesh, i).GetIndex(), i);
        }
        const int before = mesh->GetTriangleCount();
        const int k = mesh->InsertPoint(CVertex(0.75, 0.3, 0), -1);
        EXPECT_GE(k, 0);
        mesh->InsertConstraintEdge(0, k, -1);
        ASSERT_GT(mesh->GetTriangleCount(), before);
        for (int i = 0; i < mesh->GetTriangleCount(); ++i) {
            SCOPED_TRACE(i);
            const CTripel& t = Tri(*mesh, i);
            EXPECT_EQ(t.GetIndex(), i);
            EXPECT_TRUE(t.IsValid());
        }
    }
}

// A triangle is stored only as an entry of a triangle array: its class tag
// where an object is read is refused, and so is a back-reference to a
// triangle that an array read (it is no object to hand out).
TEST(MeshArchiveTest, ATriangleIsNoObjectOfItsOwn)
{
    const auto loadCause = [](const Bytes& bytes, int objects) {
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        try {
            for (int i = 0; i < objects; ++i)
                delete ar.ReadObject(nullptr);
        } catch (const CArchiveException& e) {
            return e.m_cause;
        }
        return -1;
    };
    ByteWriter lone;
    lone.NewClass(WORD(0), "CTripel");
    EXPECT_EQ(loadCause(lone.bytes, 1), CArchiveException::badClass);

    CTripelArray array;
    array.Add(std::make_unique<CTripel>());
    Bytes stored = Store(array);
    EXPECT_EQ(loadCause(stored, 1), -1);
    // Indices: 1 the array's class, 2 the array, 3 the triangle's class,
    // 4 the triangle.
    stored.insert(stored.end(), {0x04, 0x00});
    EXPECT_EQ(loadCause(stored, 2), CArchiveException::badIndex);
}

TEST(MeshArchiveTest, DamagedRecordsRaiseTheArchiveException)
{
    CTrirep cube = Soup(CubeFacets());
    cube.CleanReadStlFile();
    const Bytes whole = Store(cube);
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes prefix(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        EXPECT_THROW(Load(prefix), CArchiveException);
    }

    const Bytes good = Store(OneTriangle());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"vertex corner 3 of 3 vertices", Patched(good, kCornersAt + 8, int(3))},
        {"negative vertex corner", Patched(good, kCornersAt, int(-1))},
        {"normal corner 1 of 1 normal", Patched(good, kCornersAt + 12, int(1))},
        {"neighbour 1 of 1 triangle", Patched(good, kCornersAt + 36, int(1))},
        {"neighbour -2", Patched(good, kCornersAt + 40, int(-2))},
        {"two triangles, one stored", Patched(good, kTriangleCountAt, int(2))},
        {"huge triangle count", Patched(good, kTriangleCountAt, int(0x7FFFFFFF))},
        {"negative triangle count", Patched(good, kTriangleCountAt, int(-1))},
        {"vertex count beyond the archive", Patched(good, kTagBytes + kParamBytes, int(0x10000000))},
        {"tolerance not a number", Patched(good, kTagBytes, nan)},
        {"edge mark 16 (a mark has four bits)", Patched(good, kCornersAt + 55, BYTE(16))},
        {"edge mark 0xFF", Patched(good, kCornersAt + 53, BYTE(0xFF))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Load(c.bytes), CArchiveException);
    }
    // The last valid corner and neighbour load.
    EXPECT_NO_THROW(Load(Patched(good, kCornersAt + 8, int(0))));
    EXPECT_NO_THROW(Load(Patched(good, kCornersAt + 36, int(0))));
    EXPECT_EQ(Tri(*Load(Patched(good, kCornersAt + 55, BYTE(15))), 0).m_EdgeMarks[2], 15);
    // Without normals stored, normal corners are not checked (an empty
    // array has no index to check against).
    {
        CTrirep noNormals = OneTriangle();
        noNormals.m_pNormals.reset();
        Tri(noNormals, 0).m_NormalCorners[0] = 7;
        EXPECT_EQ(Load(Store(noNormals))->m_pNormals, nullptr);
    }

    // A mesh read in place stays as it was when the record is bad.
    CTrirep target = Soup(CubeFacets());
    const CTrirep before(target);
    const Bytes bad = Patched(good, kCornersAt + 8, int(3));
    CMemFile in(Bytes(bad.begin() + std::ptrdiff_t(kTagBytes), bad.end()));
    CArchive ar(&in, CArchive::load);
    EXPECT_THROW(target.Serialize(ar), CArchiveException);
    ExpectSameMesh(target, before);
}
