// The mesh records, construction, copies, state flags, marks, boxes and the
// normal flip.
#include "CTrirep.h"
#include "HugeBlocks.h"
#include "MeshTestSupport.h"

#include "geometry/algorithms/CCutSeries.h"
#include "geometry/core/CTransMatrix.h"
#include "geometry/core/CVertexArray.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace mesh_test;

TEST(MeshRecordsTest, ParametersClampAndFineness)
{
    CTriParams p(0.0, 0.0, -2);
    p.Clamp();
    EXPECT_EQ(p.tolerance, 0.001);
    EXPECT_EQ(p.length, 0.001);
    EXPECT_EQ(p.minSteps, 0);
    CTriParams kept(0.5, 20.0, 3);
    kept.Clamp();
    EXPECT_EQ(kept.tolerance, 0.5);
    EXPECT_EQ(kept.length, 20.0);
    EXPECT_EQ(kept.minSteps, 3);

    CTrirep mesh;
    mesh.m_Params = CTriParams(0.1, 100.0, 3);
    const struct {
        const char* name;
        CTriParams request;
        bool fine;
    } cases[] = {
        {"same", CTriParams(0.1, 100.0, 3), true},
        {"tolerance 0.0995 (0.99 x 0.1 = 0.099 below)", CTriParams(0.0995, 100.0, 3), true},
        {"tolerance 0.098", CTriParams(0.098, 100.0, 3), false},
        {"length 99", CTriParams(0.1, 99.0, 3), true},
        {"length 98.9", CTriParams(0.1, 98.9, 3), false},
        {"more steps", CTriParams(0.1, 100.0, 4), false},
        {"fewer steps, coarser", CTriParams(1.0, 1000.0, 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh.IsAtLeastAsFine(c.request), c.fine);
    }
}

TEST(MeshRecordsTest, TriangleConstructorsAndPoints)
{
    const CTripel plain;
    EXPECT_EQ(plain.m_Active, 0);
    EXPECT_EQ(plain.m_Mark, 0);
    EXPECT_EQ(plain.GetScale(), 1.0);
    EXPECT_EQ(plain.m_Neighbours[0] & plain.m_Neighbours[1] & plain.m_Neighbours[2], -1);
    EXPECT_TRUE(plain.GetBox().IsEmpty());

    const int corners[3] = {3, 4, 5};
    const int neighbours[3] = {7, -1, 8};
    const BYTE marks[3] = {EDGE_BORDER, EDGE_CONSTRAINT, 0};
    const CParamTripel built(corners, neighbours, marks, 9);
    EXPECT_EQ(built.m_Index, 9);
    EXPECT_EQ(built.m_Active, 1);
    EXPECT_EQ(built.ParamCorners()[2], 5);
    EXPECT_EQ(built.m_VertexCorners[2], 0);
    EXPECT_EQ(built.m_Neighbours[2], 8);
    EXPECT_EQ(built.m_EdgeMarks[0], EDGE_BORDER);
    EXPECT_EQ(built.m_pOwner, nullptr);

    FlatSurface flat;
    std::unique_ptr<CTrirep> mesh = GridMesh(&flat);
    mesh->EvaluateVertices();
    const CTripel& t = Tri(*mesh, 0); // (0,0) (1,0) (1,1) -> (0,0,0) (2,0,0) (2,1,0)
    ExpectVertex(t.GetCentroid(), CVertex(4.0 / 3.0, 1.0 / 3.0, 0));
    ExpectVertex(t.GetParamCentroid(), CVertex(2.0 / 3.0, 1.0 / 3.0, 0));
    // Edge 0 runs from corner 1 to corner 2, edge 2 from corner 0 to corner 1.
    ExpectVertex(CVertex(t.GetParamEdgeVector(0)), CVertex(0, 1, 0));
    ExpectVertex(CVertex(t.GetParamEdgeVector(2)), CVertex(1, 0, 0));
    ExpectVertex(CVertex(t.GetNormal()), CVertex(0, 0, 2));

    CTripel copy;
    copy = t;
    EXPECT_EQ(copy.m_pOwner, mesh.get());
    EXPECT_EQ(copy.m_Neighbours[0], 3);
}

// Only triangles of a surface triangulation carry their position,
// parameter corners and a scale: the others answer 0, 0, 0 and 1 and take
// 28 bytes less (44 bytes against 72 on a 64-bit system). Copies keep the
// kind.
TEST(MeshRecordsTest, ParameterCornersOnlyInSurfaceTriangles)
{
    if (sizeof(void*) == 8) {
        EXPECT_EQ(sizeof(CTripel), 44u);
        EXPECT_EQ(sizeof(CParamTripel), 72u);
    }
    CTripel plain;
    EXPECT_FALSE(plain.HasParamCorners());
    plain.SetParamCorner(1, 0); // what it answers anyway
    EXPECT_THROW(plain.SetParamCorner(1, 4), CInvalidArgException);
    plain.SwapParamCorners(0, 1);
    EXPECT_EQ(plain.ParamCorners()[0] | plain.ParamCorners()[1] | plain.ParamCorners()[2], 0);
    EXPECT_EQ(plain.GetScale(), 1.0);

    const int corners[3] = {3, 4, 5};
    const int none[3] = {-1, -1, -1};
    const BYTE marks[3] = {0, EDGE_BORDER, 0};
    CTripelArray triangles;
    triangles.Add(CTripel::NewParamTriangle(corners, none, marks, 6));
    static_cast<CParamTripel*>(triangles.GetAt(0))->m_Scale = 0.25;
    triangles.GetAt(0)->SwapParamCorners(0, 2);
    triangles.Add(std::make_unique<CTripel>(plain));
    triangles.GetAt(1)->m_VertexCorners[2] = 7;

    // The array's copy and Clone keep each triangle's kind and fields.
    const CTripelArray copy(triangles);
    const CTripel& p = *copy.GetAt(0);
    EXPECT_TRUE(p.HasParamCorners());
    EXPECT_EQ(p.ParamCorners()[0], 5);
    EXPECT_EQ(p.ParamCorners()[2], 3);
    EXPECT_EQ(p.GetScale(), 0.25);
    EXPECT_EQ(p.m_EdgeMarks[1], EDGE_BORDER);
    EXPECT_FALSE(copy.GetAt(1)->HasParamCorners());
    EXPECT_EQ(copy.GetAt(1)->m_VertexCorners[2], 7);
    EXPECT_TRUE(p.Clone()->HasParamCorners());
    EXPECT_EQ(p.Clone()->ParamCorners()[0], 5);
    EXPECT_EQ(p.GetIndex(), 6);
    EXPECT_EQ(p.Clone()->GetIndex(), 6);

    // Assignment copies the parameter fields when the target has them: a
    // surface triangle assigned a plain one takes its 0, 0, 0 and 1.
    CParamTripel target;
    target = static_cast<const CParamTripel&>(p);
    EXPECT_EQ(target.m_ParamCorners[0], 5);
    EXPECT_EQ(target.m_Scale, 0.25);
    EXPECT_EQ(target.m_Index, 6);
    // A plain triangle has no position to give: the target keeps its own.
    static_cast<CTripel&>(target) = *copy.GetAt(1);
    EXPECT_EQ(target.m_Index, 6);
    EXPECT_EQ(target.m_ParamCorners[0], 0);
    EXPECT_EQ(target.m_Scale, 1.0);
    EXPECT_EQ(target.m_VertexCorners[2], 7);
    EXPECT_TRUE(target.HasParamCorners());

    // Both kinds come and go in numbers (each from its own slots).
    std::vector<std::unique_ptr<CTripel>> many;
    for (int i = 0; i < 10000; ++i) {
        many.push_back(i % 3 == 0 ? CTripel::NewParamTriangle(corners, none, marks, i) : std::make_unique<CTripel>());
        many.back()->m_NormalCorners[0] = i;
    }
    for (size_t i = 0; i < many.size(); i += 2)
        many[i].reset();
    for (size_t i = 1; i < many.size(); i += 2) {
        EXPECT_EQ(many[i]->m_NormalCorners[0], int(i));
        EXPECT_EQ(many[i]->HasParamCorners(), i % 3 == 0);
        if (i % 3 == 0) {
            EXPECT_EQ(many[i]->ParamCorners()[1], 4);
        }
    }
}

// A triangle names its mesh by the mesh's number: each of many meshes
// alive at once (more than one block of the table), made on several
// threads and going in any order, is read back from its triangles; the
// triangles of a mesh that went read null, and a number given back serves
// a new mesh.
// A plain triangle keeps no position: it answers the one it has in its
// owner's array (past empty entries), and -1 without an owner or outside
// the owner's array; a surface triangle answers the one it stores.
// The three edge marks and the parameter flag share one word: a change of
// one mark leaves the other two and the flag as they were, on either kind of
// triangle, and a mark keeps only its four bits.
TEST(MeshRecordsTest, EdgeMarksChangeOneAtATime)
{
    using Marks = TriangleEdgeMarks;
    const struct {
        const char* name;
        std::function<void(Marks&, int)> change;
        BYTE from, want; // want 0xFF: the next mark's value
    } cases[] = {
        {"= 0", [](Marks& m, int e) { m[e] = 0; }, 0x0F, 0},
        {"= 15", [](Marks& m, int e) { m[e] = 0x0F; }, 0, 0x0F},
        {"= right", [](Marks& m, int e) { m[e] = EDGE_RIGHT; }, EDGE_LEFT | EDGE_CONSTRAINT, EDGE_RIGHT},
        {"|= border", [](Marks& m, int e) { m[e] |= BYTE(EDGE_BORDER); }, EDGE_LEFT, EDGE_LEFT | EDGE_BORDER},
        {"&= constraint | border", [](Marks& m, int e) { m[e] &= BYTE(EDGE_CONSTRAINT | EDGE_BORDER); }, 0x0F,
         EDGE_CONSTRAINT | EDGE_BORDER},
        {"&= ~constraint", [](Marks& m, int e) { m[e] &= BYTE(~EDGE_CONSTRAINT); }, 0x0F, 0x0E},
        {"from the next mark", [](Marks& m, int e) { m[e] = m[(e + 1) % 3]; }, 0x09, 0xFF},
        {"set shared", [](Marks& m, int e) { m.SetShared(e, EDGE_BORDER); }, 0x0F, EDGE_BORDER},
    };
    // Patterns of the other two marks: all clear, all set, and two unlike.
    const BYTE others[][2] = {{0, 0}, {0x0F, 0x0F}, {0x05, 0x0A}};
    for (const bool surface : {false, true}) {
        for (const auto& c : cases) {
            for (int e = 0; e < 3; ++e) {
                for (const auto& o : others) {
                    SCOPED_TRACE(testing::Message() << (surface ? "surface " : "plain ") << c.name << " edge " << e
                                                    << " others " << int(o[0]) << " " << int(o[1]));
                    std::unique_ptr<CTripel> t = surface ? CTripel::NewParamTriangle() : std::make_unique<CTripel>();
                    t->m_EdgeMarks[e] = c.from;
                    t->m_EdgeMarks[(e + 1) % 3] = o[0];
                    t->m_EdgeMarks[(e + 2) % 3] = o[1];
                    c.change(t->m_EdgeMarks, e);
                    EXPECT_EQ(t->m_EdgeMarks[e], c.want == 0xFF ? o[0] : c.want);
                    EXPECT_EQ(t->m_EdgeMarks[(e + 1) % 3], o[0]);
                    EXPECT_EQ(t->m_EdgeMarks[(e + 2) % 3], o[1]);
                    EXPECT_EQ(t->HasParamCorners(), surface);
                }
            }
        }
    }

    // The changes of all three at once keep the flag too.
    for (const bool surface : {false, true}) {
        SCOPED_TRACE(surface ? "surface" : "plain");
        std::unique_ptr<CTripel> t = surface ? CTripel::NewParamTriangle() : std::make_unique<CTripel>();
        t->m_EdgeMarks[0] = 0x03;
        t->m_EdgeMarks[1] = 0x0C;
        t->m_EdgeMarks[2] = 0x0F;
        t->m_EdgeMarks.Swap(0, 2);
        EXPECT_EQ(std::vector<BYTE>(t->m_EdgeMarks.begin(), t->m_EdgeMarks.end()), (std::vector<BYTE>{0x0F, 0x0C, 0x03}));
        t->m_EdgeMarks.ClearBits(EDGE_CONSTRAINT | EDGE_RIGHT);
        EXPECT_EQ(std::vector<BYTE>(t->m_EdgeMarks.begin(), t->m_EdgeMarks.end()), (std::vector<BYTE>{0x06, 0x04, 0x02}));
        EXPECT_EQ(t->HasParamCorners(), surface);
        t->m_EdgeMarks.Clear();
        EXPECT_EQ(std::vector<BYTE>(t->m_EdgeMarks.begin(), t->m_EdgeMarks.end()), (std::vector<BYTE>{0, 0, 0}));
        EXPECT_EQ(t->HasParamCorners(), surface);
    }
}

// Copies and assignments between the two kinds take the marks and keep
// each record's own kind: a plain copy of a surface triangle is plain, a
// surface triangle assigned a plain one stays a surface triangle.
TEST(MeshRecordsTest, CopiesTakeTheMarksAndKeepTheirKind)
{
    const int corners[3] = {1, 2, 3};
    const int none[3] = {-1, -1, -1};
    const BYTE marks[3] = {EDGE_CONSTRAINT | EDGE_LEFT, 0, EDGE_BORDER | EDGE_RIGHT};
    const std::unique_ptr<CTripel> surface = CTripel::NewParamTriangle(corners, none, marks, 4);
    CTripel plain;
    plain.m_EdgeMarks[0] = EDGE_BORDER;
    plain.m_EdgeMarks[1] = 0x0F;
    plain.m_EdgeMarks[2] = 0;
    const auto marksOf = [](const CTripel& t) { return std::vector<BYTE>(t.m_EdgeMarks.begin(), t.m_EdgeMarks.end()); };
    const std::vector<BYTE> surfaceMarks(marks, marks + 3);
    const std::vector<BYTE> plainMarks = marksOf(plain);

    const struct {
        const char* name;
        std::function<std::unique_ptr<CTripel>()> make;
        bool wantParams;
        std::vector<BYTE> wantMarks;
    } cases[] = {
        {"plain copy of a surface triangle", [&] { return std::make_unique<CTripel>(*surface); }, false, surfaceMarks},
        {"clone of a surface triangle", [&] { return surface->Clone(); }, true, surfaceMarks},
        {"clone of a plain triangle", [&] { return plain.Clone(); }, false, plainMarks},
        {"surface triangle copied", [&] {
             return std::unique_ptr<CTripel>(
                 std::make_unique<CParamTripel>(static_cast<const CParamTripel&>(*surface)).release());
         }, true, surfaceMarks},
        {"surface triangle assigned a plain one", [&] {
             std::unique_ptr<CTripel> t = CTripel::NewParamTriangle(corners, none, marks, 4);
             *t = plain;
             return t;
         }, true, plainMarks},
        {"plain triangle assigned a surface one", [&] {
             auto t = std::make_unique<CTripel>(plain);
             *t = *surface;
             return t;
         }, false, surfaceMarks},
        {"triangle assigned itself", [&] {
             std::unique_ptr<CTripel> t = surface->Clone();
             CTripel& self = *t;
             *t = self;
             return t;
         }, true, surfaceMarks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CTripel> t = c.make();
        EXPECT_EQ(t->HasParamCorners(), c.wantParams);
        EXPECT_EQ(marksOf(*t), c.wantMarks);
    }
    // The sources are unchanged.
    EXPECT_TRUE(surface->HasParamCorners());
    EXPECT_EQ(marksOf(*surface), surfaceMarks);
    EXPECT_FALSE(plain.HasParamCorners());
    EXPECT_EQ(marksOf(plain), plainMarks);
}

// Threads that set different marks of the same triangles at the same time
// (the feature edges of a mesh linked by pairing edges) lose none of them.
TEST(MeshRecordsTest, SharedMarksOfOneTriangleFromSeveralThreads)
{
    constexpr int kTriangles = 20000;
    constexpr int kRounds = 20;
    std::vector<CTripel> triangles(kTriangles);
    for (int round = 0; round < kRounds; ++round) {
        const BYTE mark = BYTE(1 + round % 15);
        std::vector<std::thread> threads;
        for (int e = 0; e < 3; ++e)
            threads.emplace_back([&, e] {
                for (CTripel& t : triangles)
                    t.m_EdgeMarks.SetShared(e, BYTE(mark ^ e));
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int i = 0; i < kTriangles; ++i)
            for (int e = 0; e < 3; ++e)
                ASSERT_EQ(triangles[size_t(i)].m_EdgeMarks[e], BYTE(mark ^ e)) << "round " << round << " triangle " << i;
    }
}

TEST(MeshRecordsTest, ATriangleAnswersItsPositionInItsOwnersArray)
{
    CTrirep mesh = Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {}}});
    auto& triangles = const_cast<CTripelArray&>(*mesh.GetTriangles());
    triangles.InsertAt(0, static_cast<CTripel*>(nullptr));
    EXPECT_EQ(triangles.GetAt(1)->GetIndex(), 1);
    EXPECT_EQ(triangles.GetAt(2)->GetIndex(), 2);
    const CTripel stray = *triangles.GetAt(2); // same owner, not in its array
    EXPECT_EQ(stray.GetIndex(), -1);
    EXPECT_EQ(CTripel().GetIndex(), -1);

    auto surface = NewRectangleMesh(CTriParams(), 0.0, 1.0, 0.0, 1.0);
    ASSERT_GE(surface->GetTriangleCount(), 2);
    auto& surfaceTriangles = const_cast<CTripelArray&>(*surface->GetTriangles());
    static_cast<CParamTripel*>(surfaceTriangles.GetAt(1))->m_Index = 7;
    EXPECT_EQ(surfaceTriangles.GetAt(1)->GetIndex(), 7);
}

TEST(MeshRecordsTest, TrianglesNameTheirOwnMesh)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2500; // 10,000 meshes: more than a block of numbers
    std::vector<std::vector<std::unique_ptr<CTrirep>>> meshes(kThreads);
    std::vector<std::vector<CTripel>> triangles(kThreads);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            for (int i = 0; i < kPerThread; ++i) {
                meshes[size_t(k)].push_back(std::make_unique<CTrirep>());
                CTripel t;
                t.m_pOwner = meshes[size_t(k)].back().get();
                triangles[size_t(k)].push_back(t);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int k = 0; k < kThreads; ++k) {
        for (int i = 0; i < kPerThread; ++i) {
            const CTripel& t = triangles[size_t(k)][size_t(i)];
            ASSERT_EQ(t.m_pOwner, meshes[size_t(k)][size_t(i)].get()) << k << " " << i;
            ASSERT_EQ(&*t.m_pOwner, meshes[size_t(k)][size_t(i)].get());
        }
    }
    // Every other mesh goes: its triangles read null, the others still
    // read theirs.
    for (int k = 0; k < kThreads; ++k) {
        for (int i = 0; i < kPerThread; i += 2)
            meshes[size_t(k)][size_t(i)].reset();
    }
    for (int k = 0; k < kThreads; ++k) {
        for (int i = 0; i < kPerThread; ++i) {
            const CTripel& t = triangles[size_t(k)][size_t(i)];
            ASSERT_EQ(t.m_pOwner, meshes[size_t(k)][size_t(i)].get()) << k << " " << i;
            ASSERT_EQ(!t.m_pOwner, i % 2 == 0);
        }
    }
    // New meshes take the numbers given back and the triangles made on them
    // read them; a copy of a mesh has a number of its own.
    std::vector<std::unique_ptr<CTrirep>> again;
    for (int i = 0; i < kThreads * kPerThread / 2; ++i) {
        again.push_back(std::make_unique<CTrirep>());
        CTripel t;
        t.m_pOwner = again.back().get();
        ASSERT_EQ(t.m_pOwner, again.back().get());
        ASSERT_EQ(t.m_pOwner->GetTriangleCount(), 0);
    }
    const std::unique_ptr<CTrirep> grid = GridMesh(nullptr);
    const CTrirep copy(*grid);
    EXPECT_EQ(Tri(*grid, 0).m_pOwner, grid.get());
    EXPECT_EQ(Tri(copy, 0).m_pOwner, &copy);
    EXPECT_FALSE(Tri(copy, 0).m_pOwner == Tri(*grid, 0).m_pOwner);
    CTripel none;
    EXPECT_EQ(none.m_pOwner, nullptr);
    none.m_pOwner = nullptr;
    EXPECT_TRUE(!none.m_pOwner);
}

// A triangle's face number is kept with its owner: it stays when the owner
// changes, travels with copies of the triangle and of the mesh, holds any
// int, and does not make two triangles of one mesh name different owners.
TEST(MeshRecordsTest, FacesTravelWithTheirTriangles)
{
    const std::unique_ptr<CTrirep> grid = GridMesh(nullptr);
    const int n = grid->GetTriangleCount();
    ASSERT_EQ(n, 4);
    const int faces[] = {INT_MIN, 0, INT_MAX, -5};
    for (int i = 0; i < n; ++i)
        Tri(*grid, i).SetFace(faces[i]);
    const CTrirep copy(*grid);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Tri(*grid, i).GetFace(), faces[i]);
        EXPECT_EQ(Tri(*grid, i).m_pOwner, grid.get());
        EXPECT_TRUE(Tri(*grid, i).m_pOwner == Tri(*grid, 0).m_pOwner);
        EXPECT_EQ(Tri(copy, i).GetFace(), faces[i]);
        EXPECT_EQ(Tri(copy, i).m_pOwner, &copy);
    }
    EXPECT_EQ(copy.CountFaceTriangles(-5), 1);
    EXPECT_EQ(copy.CountFaceTriangles(0), 1);

    // A triangle without mesh keeps its face when it is given one, and
    // when it leaves it; a copy of it takes both.
    CTripel lone;
    lone.SetFace(41);
    EXPECT_EQ(lone.m_pOwner, nullptr);
    lone.m_pOwner = grid.get();
    EXPECT_EQ(lone.GetFace(), 41);
    EXPECT_EQ(lone.m_pOwner, grid.get());
    const CTripel twin(lone);
    EXPECT_EQ(twin.GetFace(), 41);
    EXPECT_EQ(twin.m_pOwner, grid.get());
    lone.m_pOwner = nullptr;
    EXPECT_EQ(lone.GetFace(), 41);
    lone.SetFace(0);
    EXPECT_EQ(lone.GetFace(), 0);

    // A mesh that goes gives its faces' numbers back: its triangle copied
    // out names no mesh.
    CTripel orphan;
    {
        CTrirep gone(*grid);
        Tri(gone, 1).SetFace(1234567);
        orphan = Tri(gone, 1);
        EXPECT_EQ(orphan.m_pOwner, &gone);
    }
    EXPECT_EQ(orphan.m_pOwner, nullptr);

    // Faces given on several threads to the triangles of one mesh.
    CTrirep shared(*grid);
    constexpr int kThreads = 4;
    std::vector<std::vector<CTripel>> made(kThreads);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
        threads.emplace_back([&, k] {
            for (int f = 0; f < 1000; ++f) {
                CTripel t;
                t.m_pOwner = &shared;
                t.SetFace(f % 300 + 1000 * (k % 2));
                made[size_t(k)].push_back(t);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int k = 0; k < kThreads; ++k) {
        for (int f = 0; f < 1000; ++f) {
            ASSERT_EQ(made[size_t(k)][size_t(f)].GetFace(), f % 300 + 1000 * (k % 2)) << k << " " << f;
            ASSERT_EQ(made[size_t(k)][size_t(f)].m_pOwner, &shared);
        }
    }
}

// A triangle that outlives its mesh (a copy taken out of it) names no mesh
// and no face once the mesh is gone, whatever meshes and faces are made
// after it and take the numbers given back: with a face or without, and
// through many generations of the table's entries.
TEST(MeshRecordsTest, TriangleOutlivingItsMeshNamesNoLaterMesh)
{
    const std::unique_ptr<CTrirep> grid = GridMesh(nullptr);
    for (const int face : {0, 7}) {
        SCOPED_TRACE(face);
        CTripel orphan;
        {
            const auto gone = std::make_unique<CTrirep>(*grid);
            Tri(*gone, 0).SetFace(face);
            orphan = Tri(*gone, 0);
            ASSERT_EQ(orphan.m_pOwner, gone.get());
            ASSERT_EQ(orphan.GetFace(), face);
        }
        for (int k = 0; k < 10000; ++k) {
            const auto later = std::make_unique<CTrirep>(*grid);
            Tri(*later, 0).SetFace(face);
            Tri(*later, 1).SetFace(k + 1);
            ASSERT_EQ(orphan.m_pOwner, nullptr) << "mesh " << k;
            ASSERT_EQ(orphan.GetFace(), 0) << "mesh " << k;
        }
        // A copy of it names no mesh either; given a mesh, it names that one.
        CTripel copy(orphan);
        EXPECT_EQ(copy.m_pOwner, nullptr);
        copy.m_pOwner = grid.get();
        EXPECT_EQ(copy.m_pOwner, grid.get());
        EXPECT_EQ(copy.GetFace(), 0);
    }
}

TEST(MeshRecordsTest, ConstructionAndCopy)
{
    const CTrirep sized(CTriParams(0.2, 5.0, 2), 4, 0, 12, 4);
    ASSERT_NE(sized.GetTriangles(), nullptr);
    EXPECT_EQ(sized.GetTriangles()->GetSize(), 4);
    EXPECT_EQ(sized.GetTriangles()->GetAt(3), nullptr);
    EXPECT_EQ(sized.m_pParamPoints, nullptr);
    EXPECT_EQ(sized.GetVertices()->GetSize(), 12);
    EXPECT_EQ(sized.m_pNormals->GetSize(), 4);
    EXPECT_EQ(sized.m_Params.tolerance, 0.2);

    FlatSurface flat;
    std::unique_ptr<CTrirep> mesh = GridMesh(&flat);
    EXPECT_EQ(mesh->m_Params.flags, DWORD(MESH_BUILT | MESH_SCALES_VALID));
    EXPECT_EQ(mesh->m_pSourceSurface, &flat);
    EXPECT_EQ(mesh->m_ParamBox, CBox2D(0, 2, 0, 1));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Tri(*mesh, i).m_pOwner, mesh.get());
        EXPECT_DOUBLE_EQ(Tri(*mesh, i).GetScale(), (2 + 1e-6) / (1 + 1e-6));
    }

    mesh->m_pCutSeries.reset(new CCutSeries);
    mesh->m_ExtraAttribute = 5;
    const CTrirep copy(*mesh);
    EXPECT_EQ(copy.m_pSourceSurface, &flat);
    EXPECT_EQ(copy.m_pCutSeries, nullptr);
    EXPECT_EQ(copy.m_ExtraAttribute, 0);
    EXPECT_EQ(copy.m_Params.flags, mesh->m_Params.flags);
    ASSERT_NE(copy.m_pParamPoints, mesh->m_pParamPoints);
    EXPECT_TRUE(copy.m_pParamPoints->IsEqual(*mesh->m_pParamPoints));
    EXPECT_EQ(Tri(copy, 2).m_pOwner, &copy);
    EXPECT_EQ(Tri(copy, 2).m_Neighbours[1], 3);
}

TEST(MeshRecordsTest, FacetCountAndBoxOfActiveTriangles)
{
    CTrirep mesh = Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}}, {{5, 5, 5}, {6, 5, 5}, {5, 6, 7}, {}}});
    EXPECT_EQ(mesh.GetFacetCount(), 2);
    ExpectBox(mesh.GetBoundingBox(), CBox3D(0, 6, 0, 6, 0, 7));
    ExpectBox(Tri(mesh, 1).GetBox(), CBox3D(5, 6, 5, 6, 5, 7));

    Tri(mesh, 1).m_Active = 0;
    mesh.ClearFlags(MESH_BOX_VALID);
    EXPECT_EQ(mesh.GetFacetCount(), 1);
    ExpectBox(mesh.GetBoundingBox(), CBox3D(0, 1, 0, 1, 0, 0));

    Tri(mesh, 0).m_Active = 0;
    mesh.ClearFlags(MESH_BOX_VALID);
    EXPECT_EQ(mesh.GetFacetCount(), 0);
    EXPECT_EQ(mesh.GetObjectCount(), 0);
    EXPECT_TRUE(mesh.GetBoundingBox().IsEmpty());
}

// A mesh large enough to be boxed in slices on several threads: the box
// holds the points of its active triangles wherever they lie in the arrays,
// and no point that only an inactive or a broken triangle uses, or none.
TEST(MeshRecordsTest, BoxOfALargeMeshHoldsOnlyThePointsOfItsActiveTriangles)
{
    constexpr int kSide = 400, kGridPoints = kSide * kSide;
    constexpr int kTriangles = 2 * (kSide - 1) * (kSide - 1); // 318402
    // Far points: one used by no triangle, one only by an inactive triangle,
    // one only by a triangle with a corner out of range; then a high and a
    // low point used by triangles near the end and in the middle.
    enum { kUnused = kGridPoints, kInactiveOnly, kBrokenOnly, kHigh, kLow, kPoints };
    CTriParams params;
    CTrirep mesh(params, kTriangles, 0, kPoints, 0);
    for (int i = 0; i < kGridPoints; ++i)
        mesh.SetVertex(i, CVertex(i % kSide, i / kSide, 0));
    mesh.SetVertex(kUnused, CVertex(-1e6, 0, 0));
    mesh.SetVertex(kInactiveOnly, CVertex(0, 1e6, 0));
    mesh.SetVertex(kBrokenOnly, CVertex(0, 0, 1e6));
    mesh.SetVertex(kHigh, CVertex(3, 3, 50));
    mesh.SetVertex(kLow, CVertex(-5, 3, -70));
    auto put = [&mesh](int t, int a, int b, int c, bool active) {
        auto tri = std::make_unique<CTripel>();
        tri->m_VertexCorners[0] = a;
        tri->m_VertexCorners[1] = b;
        tri->m_VertexCorners[2] = c;
        tri->m_Active = active ? 1 : 0;
        mesh.PutTriangle(t, std::move(tri));
    };
    int t = 0;
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const int a = y * kSide + x;
            put(t++, a, a + 1, a + kSide + 1, true);
            put(t++, a, a + kSide + 1, a + kSide, true);
        }
    put(7, 0, 1, kInactiveOnly, false);
    put(kTriangles - 4, 0, 1, kHigh, true);
    put(kTriangles / 2, 0, 1, kLow, true);
    put(kTriangles / 3, 0, kBrokenOnly, kPoints + 100, true);
    mesh.SetTriangleOwner();
    ExpectBox(mesh.GetBoundingBox(), CBox3D(-5, kSide - 1, 0, kSide - 1, -70, 50));
}

TEST(MeshRecordsTest, BoxIsRecomputedOnlyWhenStale)
{
    CTrirep mesh = Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}}});
    mesh.UpdateBoundingBox();
    EXPECT_TRUE(mesh.HasFlags(MESH_BOX_VALID));
    // A vertex changed behind the mesh's back: the second update keeps the box.
    mesh.SetVertex(1, CVertex(4, 0, 0));
    mesh.UpdateBoundingBox();
    ExpectBox(mesh.m_Box, CBox3D(0, 1, 0, 1, 0, 0));
    // Transform makes it stale; the next update recomputes.
    CTransMatrix shift;
    shift.SetTranslation(CVektor(0, 0, 2));
    mesh.Transform(shift);
    EXPECT_FALSE(mesh.HasFlags(MESH_BOX_VALID));
    ExpectBox(mesh.GetBoundingBox(), CBox3D(0, 4, 0, 1, 2, 2));
}

TEST(MeshRecordsTest, MarksAndSmallOperations)
{
    CTrirep mesh = Soup(CubeFacets());
    mesh.CleanReadStlFile();
    Tri(mesh, 1).m_Active = 0;
    mesh.ResetMarks();
    EXPECT_EQ(Tri(mesh, 1).m_Mark, 1);
    EXPECT_EQ(Tri(mesh, 0).m_Mark, 0);
    EXPECT_TRUE(mesh.HasFlags(MESH_MARKS_CLEAR));
    // Changed directly: ResetMarks trusts the flag and leaves them.
    Tri(mesh, 0).m_Mark = 1;
    Tri(mesh, 1).m_Mark = 0;
    mesh.ResetMarks();
    EXPECT_EQ(Tri(mesh, 0).m_Mark, 1);
    EXPECT_EQ(Tri(mesh, 1).m_Mark, 0);
    mesh.ClearMarks();
    mesh.ResetMarks();
    EXPECT_EQ(Tri(mesh, 0).m_Mark, 0);
    EXPECT_EQ(Tri(mesh, 1).m_Mark, 1);

    mesh.InvertMarks();
    EXPECT_EQ(mesh.CountMarkedTriangles(), 11);
    EXPECT_FALSE(mesh.HasFlags(MESH_MARKS_CLEAR));
    CDWordArray unmark;
    unmark.Add(0);
    unmark.Add(2);
    mesh.UnmarkTriangles(unmark);
    EXPECT_EQ(mesh.CountMarkedTriangles(), 9);
    mesh.ActivateMarked();
    EXPECT_EQ(mesh.GetFacetCount(), 9);
    EXPECT_EQ(mesh.FirstActiveTriangle(), 3);
    mesh.OrActiveOfActive(6);
    EXPECT_EQ(Tri(mesh, 3).m_Active, 7);
    EXPECT_EQ(Tri(mesh, 0).m_Active, 0);
    mesh.ClearTriangleFlags();
    EXPECT_EQ(Tri(mesh, 3).m_Active, 1);
    mesh.ClearMarks();
    mesh.MarkActive();
    EXPECT_EQ(mesh.CountMarkedTriangles(), 9);

    Tri(mesh, 4).SetFace(3);
    Tri(mesh, 6).SetFace(3);
    EXPECT_EQ(mesh.CountFaceTriangles(3), 2);
    mesh.ClearFaceNumbers();
    EXPECT_EQ(mesh.CountFaceTriangles(0), 12);

    // Edge marks: bit removal, and clearing between equally marked triangles.
    mesh.ClearEdgeMarkBits(EDGE_CONSTRAINT);
    int border = 0;
    for (int i = 0; i < 12; ++i)
        for (BYTE m : Tri(mesh, i).m_EdgeMarks)
            border += m == EDGE_BORDER;
    EXPECT_EQ(border, 24);
    mesh.ClearMarks();
    mesh.ClearEdgeMarksWithinMarks();
    for (int i = 0; i < 12; ++i)
        for (BYTE m : Tri(mesh, i).m_EdgeMarks)
            EXPECT_EQ(m, 0);

    // Open edges and one-sided links.
    EXPECT_EQ(mesh.CountOpenEdges(), 0);
    const int j = Tri(mesh, 0).m_Neighbours[0];
    Tri(mesh, j).m_Neighbours[Tri(mesh, j).FindEdge(Tri(mesh, 0).m_VertexCorners[1], Tri(mesh, 0).m_VertexCorners[2])] = -1;
    mesh.DropOneSidedNeighbours();
    EXPECT_EQ(Tri(mesh, 0).m_Neighbours[0], -1);
    EXPECT_EQ(mesh.CountOpenEdges(), 2);
    mesh.ResetNeighbours();
    EXPECT_EQ(mesh.CountOpenEdges(), 36);
    EXPECT_EQ(CTrirep().CountOpenEdges(), -1);
    EXPECT_EQ(CTrirep().FirstActiveTriangle(), -1);
    EXPECT_EQ(CTrirep().CountMarkedTriangles(), 0);

    mesh.SetTriangleCount(14);
    EXPECT_EQ(mesh.GetTriangleCount(), 14);
    EXPECT_EQ(mesh.GetTriangles()->GetAt(13), nullptr);
}

// Which state bits each operation sets and clears, from a mesh with every
// bit set (or none, for the operations that set bits).
TEST(MeshRecordsTest, StateFlagsOfEachOperation)
{
    const DWORD all = MESH_BUILT | MESH_VERTICES_EVALUATED | MESH_BOX_VALID | MESH_NORMALS_EVALUATED |
                      MESH_TRIMMED | MESH_EDGE_MARKS_REDUCED | MESH_MARKS_CLEAR | MESH_SCALES_VALID | MESH_OFFSET |
                      MESH_SEAMS_WELDED;
    FlatSurface other;
    const CTrirep appended = Soup({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}}});
    const struct {
        const char* name;
        DWORD before;
        std::function<void(CTrirep&)> op;
        DWORD after;
    } cases[] = {
        {"UpdateBoundingBox", 0, [](CTrirep& m) { m.UpdateBoundingBox(); }, MESH_BOX_VALID | MESH_VERTICES_EVALUATED},
        {"Transform", all, [](CTrirep& m) { m.Transform(CTransMatrix()); }, all & ~MESH_BOX_VALID},
        {"ResetMarks", 0, [](CTrirep& m) { m.ResetMarks(); }, MESH_MARKS_CLEAR},
        {"ClearMarks", all, [](CTrirep& m) { m.ClearMarks(); }, all & ~MESH_MARKS_CLEAR},
        {"InvertMarks", all, [](CTrirep& m) { m.InvertMarks(); }, all & ~MESH_MARKS_CLEAR},
        {"MarkActive", all, [](CTrirep& m) { m.MarkActive(); }, all & ~MESH_MARKS_CLEAR},
        {"OrActiveOfActive", all, [](CTrirep& m) { m.OrActiveOfActive(2); }, all & ~MESH_MARKS_CLEAR},
        {"PurgeDeletedTriangles (nothing marked)", all, [](CTrirep& m) { m.ClearMarks(); m.PurgeDeletedTriangles(); },
         all & ~MESH_MARKS_CLEAR},
        {"PurgeDeletedTriangles (one removed)", all,
         [](CTrirep& m) { m.ClearMarks(); Tri(m, 0).m_Mark = 1; m.PurgeDeletedTriangles(); },
         all & ~(MESH_MARKS_CLEAR | MESH_BOX_VALID)},
        {"SetSourceSurface", all, [&other](CTrirep& m) { m.SetSourceSurface(&other); },
         MESH_BUILT | MESH_TRIMMED | MESH_EDGE_MARKS_REDUCED | MESH_MARKS_CLEAR},
        {"SetSourceSurface (same)", all, [](CTrirep& m) { m.SetSourceSurface(nullptr); }, all},
        {"EvaluateVertices", 0, [](CTrirep& m) { m.EvaluateVertices(); }, MESH_VERTICES_EVALUATED},
        {"EvaluateNormals", 0, [](CTrirep& m) { m.EvaluateNormals(); }, MESH_NORMALS_EVALUATED},
        {"OffsetAlongNormals", MESH_BOX_VALID, [](CTrirep& m) { m.OffsetAlongNormals(1.0); },
         MESH_OFFSET | MESH_VERTICES_EVALUATED | MESH_NORMALS_EVALUATED},
        {"Append", all, [&appended](CTrirep& m) { m.Append(&appended); }, MESH_BUILT},
        {"CleanReadStlFile", all, [](CTrirep& m) { m.CleanReadStlFile(); }, all & ~(MESH_BOX_VALID | MESH_MARKS_CLEAR)},
        {"CleanReadStlIntoMesh", all, [](CTrirep& m) { m.CleanReadStlIntoMesh(); },
         all & ~(MESH_BOX_VALID | MESH_MARKS_CLEAR)},
        {"ClearFlags", all, [](CTrirep& m) { m.ClearFlags(0x20E); }, all & ~DWORD(0x20E)},
        {"SetFlags", 0, [](CTrirep& m) { m.SetFlags(MESH_TRIMMED); }, MESH_TRIMMED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTrirep mesh = Soup(CubeFacets());
        mesh.m_Params.flags = c.before;
        c.op(mesh);
        EXPECT_EQ(mesh.m_Params.flags, c.after);
    }
}

TEST(MeshRecordsTest, FlipNormalReversesEveryTriangle)
{
    CTrirep mesh = Soup(CubeFacets());
    mesh.CleanReadStlFile();
    const CTrirep before(mesh);
    mesh.FlipNormal();
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const CTripel& t = Tri(mesh, i);
        ExpectVertex(CVertex(t.GetNormal()), CVertex(-Tri(before, i).GetNormal()));
        ExpectVertex(CVertex(mesh.m_pNormals->GetAt(t.m_NormalCorners[0])),
                     CVertex(-before.m_pNormals->GetAt(Tri(before, i).m_NormalCorners[0])));
        // Neighbour e still lies across edge e, with its mark.
        for (int e = 0; e < 3; ++e) {
            const CTripel& u = Tri(mesh, t.m_Neighbours[e]);
            EXPECT_GE(u.FindEdge(t.m_VertexCorners[(e + 1) % 3], t.m_VertexCorners[(e + 2) % 3]), 0);
            const int f = u.FindEdge(t.m_VertexCorners[(e + 1) % 3], t.m_VertexCorners[(e + 2) % 3]);
            EXPECT_EQ(u.m_Neighbours[f], i);
            EXPECT_EQ(u.m_EdgeMarks[f], t.m_EdgeMarks[e]);
        }
    }
    mesh.FlipNormal();
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const CTripel& t = Tri(mesh, i);
        const CTripel& b = Tri(before, i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t.m_VertexCorners[k], b.m_VertexCorners[k]);
            EXPECT_EQ(t.m_NormalCorners[k], b.m_NormalCorners[k]);
            EXPECT_EQ(t.m_Neighbours[k], b.m_Neighbours[k]);
            EXPECT_EQ(t.m_EdgeMarks[k], b.m_EdgeMarks[k]);
        }
    }
    for (INT_PTR k = 0; k < mesh.m_pNormals->GetSize(); ++k)
        ExpectVertex(CVertex(mesh.m_pNormals->GetAt(k)), CVertex(before.m_pNormals->GetAt(k)), 0.0);
}

// Triangles made after their room was taken ahead (with pages given on
// another thread meanwhile) are distinct and keep what was written into
// them, whether they come from freed slots, the current block or blocks
// mapped ahead, before and after the unused room is given back; more
// triangles than were reserved still come.
TEST(MeshRecordsTest, TrianglesOfReservedRoomKeepTheirValues)
{
    std::vector<std::unique_ptr<CTripel>> freed;
    for (int k = 0; k < 1000; ++k)
        freed.push_back(std::make_unique<CTripel>());
    freed.clear(); // their slots are used first
    constexpr int kReserved = 250000;
    constexpr int kMade = kReserved + 5000;
    std::vector<std::unique_ptr<CTripel>> triangles;
    triangles.reserve(kMade);
    {
        PageFiller filler;
        CTripel::ReserveSlots(kReserved, filler);
        filler.Start();
        const auto make = [&](int from, int to) {
            for (int k = from; k < to; ++k) {
                auto t = std::make_unique<CTripel>();
                t->m_NormalCorners[0] = k;
                t->m_VertexCorners[2] = -k;
                t->m_EdgeMarks[2] = BYTE(k % 16); // a mark has four bits
                triangles.push_back(std::move(t));
            }
        };
        // Fewer than reserved, the rest of the room given back (a reader
        // that stopped early), then on past the room.
        make(0, kReserved / 2);
        filler.Wait();
        CTripel::ReleaseUnusedSlots();
        make(kReserved / 2, kMade);
    }
    std::vector<const CTripel*> addresses;
    for (int k = 0; k < kMade; ++k) {
        const CTripel& t = *triangles[size_t(k)];
        ASSERT_EQ(t.m_NormalCorners[0], k);
        ASSERT_EQ(t.m_VertexCorners[2], -k);
        ASSERT_EQ(t.m_EdgeMarks[2], BYTE(k % 16));
        ASSERT_EQ(t.m_Neighbours[0], -1);
        addresses.push_back(&t);
    }
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(std::adjacent_find(addresses.begin(), addresses.end()), addresses.end());
}

// An array's triangles, plain and surface ones mixed with empty entries,
// are deleted together (and then one at a time, through a plain triangle's
// pointer); each slot goes back to the pool of its own record type, so that
// the next triangles of each type take exactly those slots (a surface
// triangle in a plain triangle's slot would overrun it).
// The pool of triangle records and its runs exist only where AddressSanitizer
// does not replace them with single heap blocks: their tests are built there.
#if !defined(__SANITIZE_ADDRESS__)
TEST(MeshRecordsTest, AnArrayDeletesItsMixedTrianglesIntoTheirOwnPools)
{
    constexpr int kEach = 3000;
    std::vector<const void*> plain, surface;
    {
        CTripelArray array;
        for (int k = 0; k < kEach; ++k) {
            auto* t = new CTripel;
            auto* s = new CParamTripel;
            plain.push_back(t);
            surface.push_back(s);
            array.Add(t);
            array.Add(s);
            if (k % 100 == 0)
                array.Add(nullptr);
        }
        array.DeleteAll();
        EXPECT_EQ(array.GetSize(), 0);
    }
    std::vector<std::unique_ptr<CTripel>> again;
    std::vector<const void*> plainAgain, surfaceAgain;
    for (int k = 0; k < kEach; ++k) {
        again.push_back(std::make_unique<CParamTripel>());
        surfaceAgain.push_back(again.back().get());
        again.push_back(std::make_unique<CTripel>());
        plainAgain.push_back(again.back().get());
        // A fresh triangle starts as a new one does.
        ASSERT_EQ(again.back()->m_Neighbours[2], -1);
        ASSERT_EQ(again.back()->m_pOwner, nullptr);
    }
    // Deleted one at a time through a plain triangle's pointer, each goes
    // back to the pool of its own type as well.
    again.clear();
    std::vector<const void*> plainThird, surfaceThird;
    for (int k = 0; k < kEach; ++k) {
        again.push_back(std::make_unique<CTripel>());
        plainThird.push_back(again.back().get());
        again.push_back(std::make_unique<CParamTripel>());
        surfaceThird.push_back(again.back().get());
    }
    for (auto* list : {&plain, &surface, &plainAgain, &surfaceAgain, &plainThird, &surfaceThird})
        std::sort(list->begin(), list->end());
    EXPECT_EQ(plainAgain, plain);
    EXPECT_EQ(surfaceAgain, surface);
    EXPECT_EQ(plainThird, plain);
    EXPECT_EQ(surfaceThird, surface);
}
#endif
