// One triangle of a mesh and the marks of its edges. Corner and edge
// numbering: edge i lies opposite corner i and runs from corner (i + 1) mod 3
// to corner (i + 2) mod 3; neighbour i is the triangle across edge i (-1
// when the edge is open).
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "platform/CObject.h"
#include "platform/Exceptions.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

class CDrawParams;
class CEdge;
class CParamTripel;
class CPlane;
class CTrirep;
class CVertexArray;
class PageFiller;

// Edge mark bits of a triangle edge.
enum EdgeMark : BYTE {
    EDGE_CONSTRAINT = 1, // open STL edge, trim segment or domain boundary: floods stop here
    EDGE_BORDER = 2,     // cell side of the triangulation or feature edge
    EDGE_LEFT = 4,       // the triangle lies left of the constraint's direction
    EDGE_RIGHT = 8       // the triangle lies right of it
};

// The mesh that a triangle belongs to and the number of its face (0 when
// it has none), kept together as one number in a table of the meshes alive
// and the faces in use: 4 bytes where a pointer and an int take 12, and a
// large mesh holds millions of triangles. Every triangle of a mesh without
// faces shares the mesh's own number; a face other than 0 takes a number
// of its own for the mesh, given back with the mesh. It reads and is
// assigned like a pointer to the mesh (assigning a mesh keeps the face).
//
// A triangle may outlive its mesh (a copy taken out of it): its number then
// names no mesh and no face, also after the number's entry has gone to a
// later mesh or face. A number holds its entry's index and the generation
// of the entry when it was given out; giving the number back moves the
// entry to its next generation, so that the old number no longer matches.
// An entry whose generations are used up is not used again, and the
// numbers given back are used again in the order they came back.
class TriangleOwner {
public:
    TriangleOwner() = default;
    TriangleOwner(CTrirep* mesh) noexcept : m_Number(NumberOf(mesh)) {}
    // The triangle's mesh changes, its face stays: throws
    // TriangleOwnerTableFull when a face other than 0 finds no room in the
    // table.
    TriangleOwner& operator=(CTrirep* mesh)
    {
        const int face = FaceOf(m_Number);
        m_Number = face == 0 ? NumberOf(mesh) : NumberOf(mesh, face);
        return *this;
    }
    operator CTrirep*() const noexcept { return MeshOf(m_Number); }
    CTrirep* operator->() const noexcept { return MeshOf(m_Number); }
    CTrirep& operator*() const noexcept { return *MeshOf(m_Number); }
    // A mesh pointer compares as a mesh, with or without const, and null
    // as no mesh: each has its exact match, so that no comparison also fits
    // the built-in one of pointers or the one of two owners through the
    // constructor (which clang finds as good).
    bool operator==(const CTrirep* mesh) const noexcept { return MeshOf(m_Number) == mesh; }
    bool operator==(CTrirep* mesh) const noexcept { return MeshOf(m_Number) == mesh; }
    bool operator==(std::nullptr_t) const noexcept { return MeshOf(m_Number) == nullptr; }
    // The same mesh (whatever the faces).
    bool operator==(const TriangleOwner& other) const noexcept { return MeshOf(m_Number) == MeshOf(other.m_Number); }

    // The triangle's face (0: none).
    int Face() const noexcept { return FaceOf(m_Number); }
    // Gives the triangle the face, its mesh kept: throws
    // TriangleOwnerTableFull when a face other than 0 finds no room in the
    // table.
    void SetFace(int face)
    {
        CTrirep* mesh = MeshOf(m_Number);
        m_Number = face == 0 ? NumberOf(mesh) : NumberOf(mesh, face);
    }

    // An entry of the table: the mesh (null when gone, or for a face of a
    // triangle without mesh), the face and the generation of the numbers
    // that name it.
    struct Entry {
        CTrirep* mesh;
        int face;
        uint32_t generation;
    };
    // A number: the entry's index in its low kIndexBits bits, the
    // generation above them. The table: blocks of kBlockMeshes entries,
    // made as numbers come and never freed; number 0 is no mesh and no
    // face (entry 0, generation 0, never given out).
    static constexpr uint32_t kBlockBits = 12;
    static constexpr uint32_t kBlockMeshes = uint32_t(1) << kBlockBits;
    static constexpr uint32_t kMostBlocks = uint32_t(1) << 14;
    static constexpr uint32_t kIndexBits = 26;
    static_assert(kBlockMeshes * kMostBlocks == uint32_t(1) << kIndexBits, "every index has its entry");
    static constexpr uint32_t kIndexMask = (uint32_t(1) << kIndexBits) - 1;
    static constexpr uint32_t kGenerations = uint32_t(1) << (32 - kIndexBits);
    static Entry* s_Blocks[kMostBlocks];

    static const Entry& EntryOf(uint32_t number) noexcept
    {
        const uint32_t index = number & kIndexMask;
        return s_Blocks[index >> kBlockBits][index & (kBlockMeshes - 1)];
    }
    // Whether the number still names its entry (it was not given back).
    static bool IsCurrent(const Entry& e, uint32_t number) noexcept { return e.generation == number >> kIndexBits; }
    // The mesh of a number (null for 0 and for a number given back).
    static CTrirep* MeshOf(uint32_t number) noexcept
    {
        const Entry& e = EntryOf(number);
        return IsCurrent(e, number) ? e.mesh : nullptr;
    }
    // The face of a number (0 for 0 and for a number given back).
    static int FaceOf(uint32_t number) noexcept
    {
        const Entry& e = EntryOf(number);
        return IsCurrent(e, number) ? e.face : 0;
    }
    // The number of a mesh without face (0 for null).
    static uint32_t NumberOf(const CTrirep* mesh) noexcept;
    // The number of a mesh with a face other than 0, made at its first use
    // (throws TriangleOwnerTableFull when the table is full or has no room).
    static uint32_t NumberOf(CTrirep* mesh, int face);

private:
    uint32_t m_Number = 0;
};

// Thrown when the table of triangle owners has no entry left for a new
// mesh or face (or no memory for one): a std::bad_alloc, for callers that
// treat it as running out of memory.
class TriangleOwnerTableFull : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "too many meshes and faces at once"; }
};

// The marks of a triangle's three edges, four bits each (EdgeMark), and
// whether the triangle is a CParamTripel, in one 16-bit word: a large mesh
// holds millions of triangles, and three bytes of marks and one of the flag
// would take 4 bytes more of each. Reads like the array of three marks it
// replaces: marks[e] is the mark of edge e, and marks[e] = m, |= m, &= m
// change that mark alone. A mark holds only the low four bits: a larger
// value is a fault of its writer (asserted; the bits above are dropped).
class TriangleEdgeMarks {
public:
    // The bits that a mark may hold.
    static constexpr BYTE kMarkBits = 0x0F;

    // One mark in the word, for assignment in place.
    class Ref {
    public:
        operator BYTE() const noexcept { return BYTE((m_Word >> m_Shift) & kMarkBits); }
        Ref& operator=(BYTE mark) noexcept
        {
            assert(mark <= kMarkBits && "an edge mark has four bits");
            m_Word = uint16_t((m_Word & ~(kMarkBits << m_Shift)) | ((mark & kMarkBits) << m_Shift));
            return *this;
        }
        // Assigns the other mark's value (the reference stays where it is).
        Ref& operator=(const Ref& other) noexcept { return *this = BYTE(other); }
        Ref& operator|=(BYTE bits) noexcept { return *this = BYTE(BYTE(*this) | bits); }
        Ref& operator&=(BYTE bits) noexcept { return *this = BYTE(BYTE(*this) & bits & kMarkBits); }

    private:
        friend class TriangleEdgeMarks;
        Ref(uint16_t& word, int edge) noexcept : m_Word(word), m_Shift(4 * edge) {}
        uint16_t& m_Word;
        int m_Shift;
    };

    // The three marks in edge order, as values.
    class ConstIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = BYTE;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = BYTE;
        ConstIterator() = default;
        BYTE operator*() const noexcept { return (*m_Marks)[m_Edge]; }
        ConstIterator& operator++() noexcept
        {
            ++m_Edge;
            return *this;
        }
        ConstIterator operator++(int) noexcept
        {
            ConstIterator before = *this;
            ++m_Edge;
            return before;
        }
        bool operator==(const ConstIterator& other) const noexcept { return m_Edge == other.m_Edge; }
        bool operator!=(const ConstIterator& other) const noexcept { return m_Edge != other.m_Edge; }

    private:
        friend class TriangleEdgeMarks;
        ConstIterator(const TriangleEdgeMarks* marks, int edge) noexcept : m_Marks(marks), m_Edge(edge) {}
        const TriangleEdgeMarks* m_Marks = nullptr;
        int m_Edge = 0;
    };

    TriangleEdgeMarks() = default;
    // The flag belongs to the record, not to its marks: copying marks from
    // another triangle goes through CopyMarks.
    TriangleEdgeMarks(const TriangleEdgeMarks&) = delete;
    TriangleEdgeMarks& operator=(const TriangleEdgeMarks&) = delete;

    // The mark of edge e (0, 1 or 2).
    BYTE operator[](int edge) const noexcept
    {
        assert(edge >= 0 && edge < 3);
        return BYTE((m_Word >> (4 * edge)) & kMarkBits);
    }
    Ref operator[](int edge) noexcept
    {
        assert(edge >= 0 && edge < 3);
        return Ref(m_Word, edge);
    }
    ConstIterator begin() const noexcept { return ConstIterator(this, 0); }
    ConstIterator end() const noexcept { return ConstIterator(this, 3); }

    // All three marks 0 (the flag kept).
    void Clear() noexcept { m_Word &= kFlag; }
    // Clears the given bits in all three marks (the flag kept).
    void ClearBits(BYTE bits) noexcept
    {
        const uint16_t b = bits & kMarkBits;
        m_Word &= uint16_t(~(b | (b << 4) | (b << 8)));
    }
    // The three marks of the other triangle (this one's flag kept).
    void CopyMarks(const TriangleEdgeMarks& other) noexcept
    {
        m_Word = uint16_t((m_Word & kFlag) | (other.m_Word & kAllMarks));
    }
    // Sets the mark of edge e (as marks[e] = mark) where other threads may
    // set the other marks of the same triangle at the same time: the three
    // marks share one word, and a plain write of one would write the others
    // back as it had read them.
    void SetShared(int edge, BYTE mark) noexcept
    {
        assert(edge >= 0 && edge < 3 && mark <= kMarkBits);
        const int shift = 4 * edge;
        std::atomic_ref<uint16_t> word(m_Word);
        uint16_t seen = word.load(std::memory_order_relaxed);
        while (!word.compare_exchange_weak(
            seen, uint16_t((seen & ~(kMarkBits << shift)) | ((mark & kMarkBits) << shift)), std::memory_order_relaxed)) {
        }
    }
    // Exchanges the marks of edges a and b.
    void Swap(int a, int b) noexcept
    {
        const BYTE ma = (*this)[a];
        (*this)[a] = (*this)[b];
        (*this)[b] = ma;
    }

private:
    friend class CTripel;
    static constexpr uint16_t kAllMarks = 0x0FFF;
    static constexpr uint16_t kFlag = 0x1000;
    explicit TriangleEdgeMarks(bool flag) noexcept : m_Word(flag ? kFlag : 0) {}
    bool Flag() const noexcept { return (m_Word & kFlag) != 0; }

    // Mark e in bits 4e to 4e + 3, the flag in bit 12.
    alignas(std::atomic_ref<uint16_t>::required_alignment) uint16_t m_Word = 0;
};

// One triangle of a mesh; the indices refer to its owner's arrays.
//
// A triangle of a surface triangulation also has parameter corners (into
// the owner's parameter points) and a parameter scale: it is a
// CParamTripel, made by NewParamTriangle (or copied from one by Clone).
// Every other triangle (an STL file's, a loaded mesh's without parameter
// points) has neither: ParamCorners answers 0, 0, 0 and GetScale 1, the
// values a surface triangle starts with, and a large mesh does without the
// room for them.
//
// A triangle is a plain record, no CObject: a large mesh holds millions of
// them, and a table pointer would add 8 bytes to each. Its triangle array
// stores it under the class CTripel (the runtime class below), as a tag
// without data.
class CTripel {
public:
    // The class under which a triangle array stores its triangles. It makes
    // no object of its own: an archive that names it where an object is
    // read (not a triangle of a triangle array) is refused (badClass).
    static CRuntimeClass classCTripel;

    // The fields are ordered so that the record has no padding: 44 bytes of
    // fields with 4-byte alignment (the edge marks and the parameter flag
    // share 2 bytes, TriangleEdgeMarks). The owner and the face share a
    // 4-byte number (TriangleOwner), and the triangle's box is computed
    // when asked for (GetBox) rather than kept. The triangle's position in
    // its owner's triangle array is not kept either (GetIndex finds it):
    // only a surface triangle, whose splits and flips need it at every
    // step, stores it.
    TriangleOwner m_pOwner; // not owned; also holds the face (GetFace)
    int m_VertexCorners[3] = {0, 0, 0};
    int m_NormalCorners[3] = {0, 0, 0};
    int m_Neighbours[3] = {-1, -1, -1};
    BYTE m_Mark = 0;
    BYTE m_Active = 0;
    // The marks of the three edges; also holds whether the triangle has
    // parameter corners (HasParamCorners).
    TriangleEdgeMarks m_EdgeMarks;

    // All indices 0, neighbours -1, marks and flags 0; no parameter corners.
    CTripel() = default;
    // Every field, owner included; a copy of a CParamTripel made this way
    // has no parameter corners (Clone keeps them).
    CTripel(const CTripel& other);
    // Every field; the stored position, the parameter corners and the
    // scale too when both triangles have them (a triangle without them keeps
    // none; a surface triangle given a triangle without them keeps its own
    // position).
    CTripel& operator=(const CTripel& other);

    // A new active triangle of the surface triangulation: parameter corners,
    // neighbours, edge marks and its index; vertex and normal corners 0,
    // scale 1, no owner.
    static std::unique_ptr<CTripel> NewParamTriangle(const int paramCorners[3], const int neighbours[3],
                                                     const BYTE edgeMarks[3], int index);
    // A new triangle with parameter corners 0 and scale 1.
    static std::unique_ptr<CTripel> NewParamTriangle();
    // A copy of the same kind: with parameter corners and scale when this
    // triangle has them.
    std::unique_ptr<CTripel> Clone() const;

    // The triangle's position in its owner's triangle array: the stored one
    // for a surface triangle (a CParamTripel); for any other triangle the
    // owner's array is searched for it (a walk over the whole array, for
    // rare callers). -1 when the triangle has no owner or is not in its
    // owner's array.
    int GetIndex() const;
    // Keeps the triangle's position where the triangle stores it (a surface
    // triangle); any other triangle has no room for it and is unchanged.
    inline void SetStoredIndex(int index);

    // The number of the face that the triangle belongs to (0: none).
    int GetFace() const noexcept { return m_pOwner.Face(); }
    // Puts the triangle on the face; throws TriangleOwnerTableFull when a
    // face other than 0 finds no room in the owner table.
    void SetFace(int face) { m_pOwner.SetFace(face); }

    // Whether the triangle has parameter corners and a scale of its own.
    bool HasParamCorners() const { return m_EdgeMarks.Flag(); }
    // The parameter corners (0, 0, 0 without them).
    inline const int* ParamCorners() const;
    // Sets parameter corner k (0, 1 or 2); a triangle without parameter
    // corners takes only 0 and throws an invalid-argument exception else.
    inline void SetParamCorner(int k, int point);
    // Exchanges two parameter corners (nothing without them).
    inline void SwapParamCorners(int a, int b);
    // The parameter scale (1 without parameter corners).
    inline double GetScale() const;

    // Triangles come from a pool of huge-page blocks: a large mesh holds
    // millions of them, and separate heap blocks would cost a page fault
    // every few dozen triangles. The pool keeps its blocks for later
    // triangles.
    static void* operator new(size_t size);
    // Deleting a triangle destroys it as the record it is (a CParamTripel
    // when it has parameter corners) and frees that record's room: there is
    // no virtual destructor to find the type.
    static void operator delete(CTripel* p, std::destroying_delete_t) noexcept;
    // Frees the room of a triangle whose constructor failed.
    static void operator delete(void* p, size_t size) noexcept;
    // Deletes the count triangles listed (each a triangle or null) as delete
    // does one by one, handing the slots back to the pool together.
    static void DeleteMany(CTripel* const* triangles, size_t count);
    // Takes the pool's room for the next count triangles (without
    // parameter corners) now and hands the
    // memory that they will fill to the filler (nothing when triangles come
    // from the heap).
    static void ReserveSlots(size_t count, PageFiller& filler);
    // Gives the pages of the pool's room that no triangle uses yet back to
    // the system (after the filler ended): a reader that stopped early
    // leaves none of the room it had taken.
    static void ReleaseUnusedSlots();
    // Deletes the count triangles made one after another at first + i *
    // stride as DeleteMany does.
    static void DeleteRun(CTripel* first, size_t stride, size_t count);
    // A run of room for count triangles (without parameter corners), slot i
    // at the result + i * RunStride(), mapped for it alone (free slots of
    // earlier triangles are not used), its memory handed to the filler.
    // Null when triangles come from the heap or count is 0. The room is the
    // pool's for good: a triangle made in it goes back to the pool's free
    // slots when deleted, like any other.
    static void* ReserveRun(size_t count, PageFiller& filler);
    // Whether ReserveRun gives runs (triangles come from the pool).
    static bool RunsAvailable();
    // The distance between two triangles of a run.
    static size_t RunStride();
    // Gives the pages of a run's slots from `used` on (not made, never to
    // be) back to the system: a reader that stopped early.
    static void ReleaseRunTail(void* run, size_t used, size_t count);

    // The box of the three corners from the owner's vertices; the empty
    // box when the owner or its vertices are missing or an index is bad.
    CBox3D GetBox() const;
    // The unnormalised normal: the cross product of the two edge vectors
    // from the first corner, from the owner's vertices; the zero vector
    // when the owner or its vertices are missing or an index is bad.
    CVektor GetNormal() const;
    // A drawing hook for diagnostics; draws nothing (display code).
    void Draw(const CDrawParams& params) const;
    // The mean of the three vertices (ORIGIN when they cannot be read).
    CVertex GetCentroid() const;
    // The parameter-space vector of an edge, from its start corner to its
    // end corner (the zero vector when the points cannot be read).
    CVektor GetParamEdgeVector(int edge) const;
    // The mean of the three parameter points (ORIGIN when they cannot be read).
    CVertex GetParamCentroid() const;
    // The slot of the edge joining vertices a and b (either direction), or
    // -1 when the triangle has no such edge.
    int FindEdge(int a, int b) const;

    // ---- plane cut ----
    // Whether the plane cuts the triangle: corners on both sides, or two
    // corners on the plane, or one corner on it with the other two on
    // opposite sides. A triangle touching the plane in one corner only, or
    // lying in it, is not cut.
    bool CrossesPlane(const CPlane& plane) const;
    // The segment along which the plane cuts the triangle, from the entry to
    // the exit point; its start and end marks are the edges crossed there,
    // -1 where the point is a corner of the triangle.
    CEdge CutByPlane(const CPlane& plane) const;
    // The three corner points from the owner's vertices; false when they
    // cannot be read.
    bool GetCornerPoints(CVertex corners[3]) const;
    // The three parameter points (u, v, 0); false when they cannot be read.
    bool GetParamPoints(CVertex corners[3]) const;

    // ---- parameter scale and plane ----
    // scale := (|Su| + eps) / (|Sv| + eps) of the owner's source surface at
    // the parameter centroid; unchanged without a surface.
    void UpdateScale();
    // The plane through the three parameter points.
    CPlane GetParamPlane() const;

    // ---- constrained triangulation in (u, v) ----
    // Whether p lies inside the circumcircle in the scaled metric (s u, v).
    bool InCircle(const CVertex& p) const;
    // Flips edge e when it is neither constraint nor border and the
    // neighbour's far corner lies in the circumcircle; true when flipped.
    bool TryFlip(int edge);
    // Flips edge e when the quadrilateral of the two triangles is strictly
    // convex; true when flipped.
    bool Flip(int edge);
    // The corner whose parameter point lies within 1e-9 (|du| + |dv|) of
    // (u, v); -1 when none.
    int FindParamCorner(double u, double v) const;
    // The corner holding parameter point k; -1 when none.
    int FindPointCorner(int k) const;
    // The triangles around corner c: first turning across edge (c + 1) mod
    // 3 until the start or an open edge, then the other way; at most
    // capacity of them are written to list; answers how many.
    int GetFan(int corner, int* list, int capacity) const;
    // The edge through which the ray from p along dir leaves the triangle
    // in parameter space; -1 when none.
    int ExitEdge(const CVertex& p, const CVektor& dir) const;
    // The crossing point of that ray with its exit edge (the 0.95 rule: near
    // the edge's end the point is interpolated from that end); p when the
    // ray leaves through no edge.
    CVertex ExitPoint(const CVertex& p, const CVektor& dir) const;
    // Orientation tests: whether p lies strictly outside one of the edges,
    // in the xy plane of the vertices or in parameter space; whether p lies
    // strictly right of edge e in parameter space.
    bool IsOutsideXY(const CVertex& p) const;
    bool IsOutsideParam(const CVertex& p) const;
    bool IsRightOfParamEdge(const CVertex& p, int edge) const;
    // Parameter corners counterclockwise, vertex corners inside the vertex
    // array and every neighbour pointing back.
    bool IsValid() const;

    // ---- 3D queries ----
    // Half the length of (b - a) x (c - a).
    double GetArea() const;
    // p inside or on the triangle.
    bool ContainsPoint(const CVertex& p) const;
    // The parameter in [0, 1] where the segment meets the triangle, -1
    // otherwise.
    double IntersectSegment(const CGeo& line) const;
    // Triangle-triangle test (coplanar triangles do not intersect).
    bool Intersects(const CTripel& other) const;
    // The segment along which the two triangles' planes cut both triangles.
    CEdge IntersectionSegment(const CTripel& other) const;
    // Barycentric coordinates of p in the vertices applied to the parameter
    // corners: (u, v, 0).
    CVertex ToParameter(const CVertex& p) const;
    // The area of the triangle with every vertex transformed by m and then
    // x, y scaled and shifted.
    double GetProjectedArea(const CTransMatrix& m, double scale, double dx, double dy) const;
    // The line parameter where the line meets the triangle (the line passes
    // through the box, the point lies in the triangle, the parameter is not
    // negative); -1 otherwise.
    double IntersectLineParam(const CGeo& line) const;
    // For an active triangle whose box spans x: the section by the plane
    // x = const mapped to the surface, with points at the multiples of the
    // mesh's step in v between the section's ends.
    void SampleSectionAtX(double x, CVertexArray& points) const;

protected:
    // Only a CParamTripel sets it (then true): whether this is a
    // CParamTripel, kept beside the edge marks.
    explicit CTripel(bool hasParams) : m_EdgeMarks(hasParams) {}
};

// A field added to the triangle shows its cost here: every triangle of a
// large mesh pays it.
static_assert(sizeof(void*) != 8 || sizeof(CTripel) == 44, "a triangle grew: a large mesh holds millions");

// The parameter t in [0, 1] at which the segment a-b meets the triangle
// (inside or on it) through the triangle's plane, -1 when it does not or
// the triangle is degenerate or its vertices cannot be read.
double IntersectTriangleSegment(const CTripel& triangle, const CVertex& a, const CVertex& b);

// The parameter corners and scale are read inline from the derived record.
#include "geometry/mesh/CParamTripel.h"
