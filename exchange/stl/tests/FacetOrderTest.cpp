// Tests of the spatial order of binary STL facets: every facet kept once as
// it was, ties in file order, far facets that do not stop the ordering, the
// records the reader stops at left in place, and an import with the order
// that cleans to the same mesh as one without.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "exchange/stl/CSTLFile.h"
#include "exchange/stl/FacetOrder.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/mesh/CTriParams.h"
#include "geometry/mesh/CTrirep.h"
#include "platform/MessageBox.h"

namespace {

using OrderCorners = std::array<float, 9>;

// How far apart the normal kept for a facet may lie between two reads:
// normals that the cleaning merges lie within its tolerance of each other
// (a chain of them a few times that).
constexpr double kOrderNormalSpread = 10 * MESH_NORMAL_MERGE_TOL;

std::string OrderBytesOf(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// A binary record: the normal, the corners, the attribute word.
std::string OrderRecord(const OrderCorners& c, std::array<float, 3> normal = {0, 0, 0}, uint16_t attribute = 0)
{
    std::string r = OrderBytesOf(normal.data(), sizeof normal) + OrderBytesOf(c.data(), sizeof c);
    r += char(attribute & 0xFF);
    r += char(attribute >> 8);
    return r;
}

std::string OrderFile(const std::vector<std::string>& records, const std::string& tail = {})
{
    std::string s = "binary facets";
    s.resize(STL_HEADER_SIZE, ' ');
    const uint32_t n = uint32_t(records.size());
    for (int k = 0; k < 4; ++k)
        s += char((n >> (8 * k)) & 0xFF);
    for (const std::string& r : records)
        s += r;
    return s + tail;
}

std::vector<std::string> OrderRecordsOf(const std::string& file)
{
    std::vector<std::string> records;
    for (size_t at = STL_HEADER_SIZE + STL_COUNT_SIZE; at + STL_RECORD_SIZE <= file.size(); at += STL_RECORD_SIZE)
        records.push_back(file.substr(at, STL_RECORD_SIZE));
    return records;
}

std::array<float, 3> OrderCentreOf(const std::string& record)
{
    float f[12];
    std::memcpy(f, record.data(), sizeof f);
    std::array<float, 3> c{};
    for (int a = 0; a < 3; ++a)
        c[size_t(a)] = (std::min({f[3 + a], f[6 + a], f[9 + a]}) + std::max({f[3 + a], f[6 + a], f[9 + a]})) / 2;
    return c;
}

// The mean distance between the centres of consecutive records.
double MeanStep(const std::vector<std::string>& records)
{
    double sum = 0.0;
    for (size_t i = 1; i < records.size(); ++i) {
        const auto a = OrderCentreOf(records[i - 1]);
        const auto b = OrderCentreOf(records[i]);
        sum += std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    }
    return sum / double(records.size() - 1);
}

template <class T>
void OrderShuffle(std::vector<T>& v, unsigned seed)
{
    std::mt19937 random(seed);
    for (size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[random() % i]);
}

// A closed torus of n x m quads (two facets each) in generator order.
std::vector<std::string> TorusRecords(int n, int m)
{
    constexpr double major = 10.0;
    constexpr double minor = 3.0;
    const auto p = [&](int i, int j) {
        const double u = 2 * M_PI * (i % n) / n;
        const double v = 2 * M_PI * (j % m) / m;
        return std::array<float, 3>{float((major + minor * std::cos(v)) * std::cos(u)),
                                    float((major + minor * std::cos(v)) * std::sin(u)), float(minor * std::sin(v))};
    };
    const auto facet = [](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        return OrderRecord({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
    };
    std::vector<std::string> records;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            records.push_back(facet(p(i, j), p(i + 1, j), p(i + 1, j + 1)));
            records.push_back(facet(p(i, j), p(i + 1, j + 1), p(i, j + 1)));
        }
    return records;
}

// A square grid of side x side small facets of spacing 1 at z = 0.
std::vector<std::string> GridRecords(int side)
{
    std::vector<std::string> records;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const float x = float(i), y = float(j);
            records.push_back(OrderRecord({x, y, 0, x + 0.5f, y, 0, x, y + 0.5f, 0}));
        }
    return records;
}

class FacetOrderTest : public ::testing::Test {
protected:
    // The import of the bytes (as the viewer reads them when `ordered`).
    std::unique_ptr<CGroupList> Import(const std::string& bytes, bool ordered)
    {
        CSTLFile file("order.stl", 0);
        file.SetSpatialOrder(ordered);
        return file.ImportBuffer(bytes.data(), bytes.size());
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& c : m_boxes.GetCalls())
            texts.emplace_back(c.text.GetString());
        return texts;
    }

    CRecordingMessageBoxService m_boxes;
    CMessageBoxServiceScope m_boxScope{m_boxes};
};

// What the display of a cleaned mesh depends on, whatever the order of its
// triangles: the counts, and each facet's corners (from its first corner in
// coordinate order, keeping its turn) with its normal.
struct SMeshSummary {
    int facets = 0;
    int vertices = 0;
    int openEdges = 0;
    int featureEdges = 0;
    std::vector<std::array<double, 12>> facetList; // sorted
};

SMeshSummary Summarise(const CGroupList& list)
{
    SMeshSummary s;
    const auto* mesh = dynamic_cast<const CTrirep*>(list.GetMembers().GetHead());
    if (!mesh)
        return s;
    s.facets = mesh->GetFacetCount();
    s.vertices = int(mesh->GetVertices()->GetSize());
    s.openEdges = mesh->CountOpenEdges();
    const CVertex* v = mesh->GetVertices()->GetData();
    for (INT_PTR i = 0; i < mesh->GetTriangles()->GetSize(); ++i) {
        const CTripel* t = mesh->GetTriangles()->GetAt(i);
        if (!t->m_Active)
            continue;
        for (const BYTE mark : t->m_EdgeMarks)
            s.featureEdges += (mark & EDGE_BORDER) != 0;
        std::array<std::array<double, 3>, 3> c{};
        for (int k = 0; k < 3; ++k) {
            const CVertex& p = v[t->m_VertexCorners[k]];
            c[size_t(k)] = {p.x, p.y, p.z};
        }
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        const CVektor n = mesh->m_pNormals->GetAt(t->m_NormalCorners[0]);
        s.facetList.push_back({c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2], n.x,
                               n.y, n.z});
    }
    std::sort(s.facetList.begin(), s.facetList.end());
    return s;
}

} // namespace

TEST(FacetOrder, KeyInterleavesTheAxes)
{
    const uint32_t top = (uint32_t(1) << FACET_ORDER_AXIS_BITS) - 1;
    const struct {
        uint32_t x, y, z;
        uint64_t key;
    } cases[] = {
        {0, 0, 0, 0},
        {1, 0, 0, 1},
        {0, 1, 0, 2},
        {0, 0, 1, 4},
        {3, 0, 0, 0b1001},
        {uint32_t(1) << 11, 0, 0, uint64_t(1) << 33},
        {0, 0, uint32_t(1) << 11, uint64_t(1) << 35},
        {top, top, top, (uint64_t(1) << 36) - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        EXPECT_EQ(FacetOrderKey(c.x, c.y, c.z), c.key);
    }
}

TEST(FacetOrder, EveryRecordOnceAndNeighboursTogether)
{
    std::vector<std::string> records = TorusRecords(48, 24);
    OrderShuffle(records, 7);
    const std::string file = OrderFile(records);
    const OrderedStlBytes ordered = OrderStlFacets(file.data(), file.size(), size_t(STL_MAX_FACETS));
    ASSERT_NE(ordered.bytes, nullptr);
    const std::string out = OrderBytesOf(ordered.bytes.get(), ordered.size);
    ASSERT_EQ(out.size(), file.size());
    EXPECT_EQ(out.substr(0, STL_HEADER_SIZE + STL_COUNT_SIZE), file.substr(0, STL_HEADER_SIZE + STL_COUNT_SIZE));
    std::vector<std::string> got = OrderRecordsOf(out);
    // Neighbours lie together: far nearer than in the shuffled file (a
    // facet of this torus is about 1.3 long, the torus 26 wide).
    EXPECT_LT(MeanStep(got), 2.0);
    EXPECT_GT(MeanStep(records), 10.0);
    std::sort(got.begin(), got.end());
    std::sort(records.begin(), records.end());
    EXPECT_EQ(got, records);
}

TEST(FacetOrder, TiesKeepTheirOrder)
{
    // 300 copies of one facet (the corners turned and reversed in turn,
    // told apart by their attribute word) among the facets of a grid.
    std::vector<std::string> records = GridRecords(24);
    OrderShuffle(records, 3);
    const OrderCorners forms[3] = {
        {5, 5, 1, 6, 5, 1, 5, 6, 1}, {6, 5, 1, 5, 6, 1, 5, 5, 1}, {5, 5, 1, 5, 6, 1, 6, 5, 1}};
    for (uint16_t copy = 0; copy < 300; ++copy)
        records.insert(records.begin() + 2 * copy, OrderRecord(forms[copy % 3], {0, 0, 1}, copy));
    const std::string file = OrderFile(records);
    const OrderedStlBytes ordered = OrderStlFacets(file.data(), file.size(), size_t(STL_MAX_FACETS));
    ASSERT_NE(ordered.bytes, nullptr);
    std::vector<int> copies;
    for (const std::string& r : OrderRecordsOf(OrderBytesOf(ordered.bytes.get(), ordered.size)))
        if (OrderCentreOf(r) == std::array<float, 3>{5.5f, 5.5f, 1.0f})
            copies.push_back(uint8_t(r[48]) | uint8_t(r[49]) << 8);
    ASSERT_EQ(copies.size(), 300u);
    EXPECT_TRUE(std::is_sorted(copies.begin(), copies.end()));

    // Equal centres of points given directly.
    std::vector<float> centres;
    for (int i = 0; i < 100000; ++i) { // sorted in several slices
        const float x = i % 5 == 0 ? float(i % 7) : 3.0f;
        centres.insert(centres.end(), {x, 1.0f, 2.0f});
    }
    const std::vector<uint32_t> order = SpatialOrder(centres.data(), centres.size() / 3);
    std::vector<uint32_t> tied;
    for (const uint32_t i : order)
        if (centres[3 * i] == 3.0f)
            tied.push_back(i);
    EXPECT_TRUE(std::is_sorted(tied.begin(), tied.end()));
    std::vector<uint32_t> all = order;
    std::sort(all.begin(), all.end());
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], i);
}

TEST(FacetOrder, FarFacetsDoNotStopTheOrdering)
{
    std::vector<std::string> records = GridRecords(64);
    OrderShuffle(records, 11);
    const float far = 1e9f;
    const OrderCorners farFacets[] = {{far, 0, 0, far + 1, 0, 0, far, 1, 0},
                                      {-far, 0, 0, -far + 1, 0, 0, -far, 1, 0},
                                      {0, far, 0, 1, far, 0, 0, far + 1, 0},
                                      {0, 0, far, 1, 0, far, 0, 1, far}};
    for (size_t k = 0; k < std::size(farFacets); ++k)
        records.insert(records.begin() + ptrdiff_t(1000 * k), OrderRecord(farFacets[k]));
    const std::string file = OrderFile(records);
    const OrderedStlBytes ordered = OrderStlFacets(file.data(), file.size(), size_t(STL_MAX_FACETS));
    ASSERT_NE(ordered.bytes, nullptr);
    std::vector<std::string> bulk;
    for (const std::string& r : OrderRecordsOf(OrderBytesOf(ordered.bytes.get(), ordered.size)))
        if (std::fabs(OrderCentreOf(r)[0]) < 100 && std::fabs(OrderCentreOf(r)[1]) < 100 &&
            std::fabs(OrderCentreOf(r)[2]) < 100)
            bulk.push_back(r);
    ASSERT_EQ(bulk.size(), 64u * 64u);
    // The grid's spacing is 1; shuffled, consecutive facets lie about 33
    // apart.
    EXPECT_LT(MeanStep(bulk), 2.0);
}

TEST(FacetOrder, OnlyTheRecordsTheReaderTakesMove)
{
    const OrderCorners a = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const OrderCorners b = {50, 50, 50, 51, 50, 50, 50, 51, 50};
    const OrderCorners broken = {0, 0, 0, NAN, 0, 0, 0, 1, 0};
    const std::string partial(20, '\x01');
    const struct {
        const char* name;
        std::string file;
        std::string ordered; // empty: nothing to order
    } cases[] = {
        {"header only", OrderFile({}), ""},
        {"one facet", OrderFile({OrderRecord(b)}), ""},
        {"a text file", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 50 50 50\nvertex 1 0 0\nvertex 0 1 0\n"
                        "endloop\nendfacet\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                        "endloop\nendfacet\nendsolid x\n",
         ""},
        {"two facets", OrderFile({OrderRecord(b), OrderRecord(a)}), OrderFile({OrderRecord(a), OrderRecord(b)})},
        {"a record the reader stops at", OrderFile({OrderRecord(b), OrderRecord(a), OrderRecord(broken), OrderRecord(a)}),
         OrderFile({OrderRecord(a), OrderRecord(b), OrderRecord(broken), OrderRecord(a)})},
        {"a broken second record", OrderFile({OrderRecord(b), OrderRecord(broken), OrderRecord(a)}), ""},
        {"a partial record at the end", OrderFile({OrderRecord(b), OrderRecord(a)}, partial),
         OrderFile({OrderRecord(a), OrderRecord(b)}, partial)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OrderedStlBytes ordered = OrderStlFacets(c.file.data(), c.file.size(), size_t(STL_MAX_FACETS));
        if (c.ordered.empty())
            EXPECT_EQ(ordered.bytes, nullptr);
        else {
            ASSERT_NE(ordered.bytes, nullptr);
            EXPECT_EQ(OrderBytesOf(ordered.bytes.get(), ordered.size), c.ordered);
        }
    }
    // At most the records that the reader takes are ordered.
    const OrderCorners c = {100, 100, 100, 101, 100, 100, 100, 101, 100};
    const std::string three = OrderFile({OrderRecord(b), OrderRecord(c), OrderRecord(a)});
    const OrderedStlBytes firstTwo = OrderStlFacets(three.data(), three.size(), 2);
    ASSERT_NE(firstTwo.bytes, nullptr);
    EXPECT_EQ(OrderBytesOf(firstTwo.bytes.get(), firstTwo.size), three);
}

// The records of a file in blocks of the given size, the blocks shuffled.
std::vector<std::string> OrderBlocksShuffled(const std::vector<std::string>& records, size_t block, unsigned seed)
{
    std::vector<std::vector<std::string>> blocks;
    for (size_t i = 0; i < records.size(); i += block)
        blocks.emplace_back(records.begin() + ptrdiff_t(i),
                            records.begin() + ptrdiff_t(std::min(records.size(), i + block)));
    OrderShuffle(blocks, seed);
    std::vector<std::string> out;
    for (const auto& b : blocks)
        out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST_F(FacetOrderTest, CoherentFilesAreReadInTheirOwnOrder)
{
    // A torus in its generator's order, and broken into blocks of a few
    // hundred facets in a random order, is read as it stands: the same
    // mesh, triangle by triangle, as without the ordering. Shuffled, it is
    // ordered.
    const std::vector<std::string> torus = TorusRecords(60, 30);
    std::vector<std::string> shuffled = torus;
    OrderShuffle(shuffled, 9);
    const struct {
        const char* name;
        std::vector<std::string> records;
        bool ordered;
    } cases[] = {
        {"generator order", torus, false},
        {"blocks of 300 shuffled", OrderBlocksShuffled(torus, 300, 4), false},
        {"shuffled", shuffled, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = OrderFile(c.records);
        EXPECT_EQ(OrderStlFacets(file.data(), file.size(), size_t(STL_MAX_FACETS)).bytes != nullptr, c.ordered);
        if (c.ordered)
            continue;
        const std::unique_ptr<CGroupList> plain = Import(file, false);
        const std::unique_ptr<CGroupList> ordered = Import(file, true);
        ASSERT_TRUE(plain && ordered);
        const auto* want = dynamic_cast<const CTrirep*>(plain->GetMembers().GetHead());
        const auto* got = dynamic_cast<const CTrirep*>(ordered->GetMembers().GetHead());
        ASSERT_TRUE(want && got);
        ASSERT_EQ(got->GetVertices()->GetSize(), want->GetVertices()->GetSize());
        EXPECT_EQ(std::memcmp(got->GetVertices()->GetData(), want->GetVertices()->GetData(),
                              sizeof(CVertex) * size_t(want->GetVertices()->GetSize())),
                  0);
        ASSERT_EQ(got->GetTriangles()->GetSize(), want->GetTriangles()->GetSize());
        for (INT_PTR i = 0; i < want->GetTriangles()->GetSize(); ++i) {
            const CTripel* g = got->GetTriangles()->GetAt(i);
            const CTripel* w = want->GetTriangles()->GetAt(i);
            ASSERT_TRUE(std::equal(std::begin(g->m_VertexCorners), std::end(g->m_VertexCorners),
                                   std::begin(w->m_VertexCorners)))
                << "triangle " << i;
        }
    }
}

TEST_F(FacetOrderTest, OrderedImportCleansToTheSameMesh)
{
    // A shuffled torus with a hole and a facet three times, once reversed
    // (of the copies, the earliest in the file stays).
    std::vector<std::string> records = TorusRecords(40, 12);
    records.erase(records.begin() + 100, records.begin() + 104);
    const std::string first = records[500];
    std::string reversed = first;
    std::memcpy(reversed.data() + 24, first.data() + 36, 12);
    std::memcpy(reversed.data() + 36, first.data() + 24, 12);
    records.push_back(first);
    records.insert(records.begin() + 7, reversed); // before the first: it stays
    OrderShuffle(records, 5);
    records.push_back(first); // after both
    const std::string file = OrderFile(records);

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"shuffled torus", file},
        {"one facet", OrderFile({records[0]})},
        {"two facets", OrderFile({records[0], records[1]})},
        {"header only", OrderFile({})},
        {"broken record", OrderFile({records[0], records[1], records[2], OrderRecord({0, NAN, 0, 1, 0, 0, 0, 1, 0}),
                                     records[3]})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.Clear();
        const std::unique_ptr<CGroupList> plain = Import(c.bytes, false);
        const std::vector<std::string> plainMessages = Messages();
        m_boxes.Clear();
        const std::unique_ptr<CGroupList> ordered = Import(c.bytes, true);
        EXPECT_EQ(Messages(), plainMessages);
        ASSERT_EQ(plain == nullptr, ordered == nullptr);
        if (!plain)
            continue;
        const SMeshSummary want = Summarise(*plain);
        const SMeshSummary got = Summarise(*ordered);
        EXPECT_EQ(got.facets, want.facets);
        EXPECT_EQ(got.vertices, want.vertices);
        EXPECT_EQ(got.openEdges, want.openEdges);
        EXPECT_EQ(got.featureEdges, want.featureEdges);
        // The same facets on the same corners; the normals merged within
        // their tolerance may keep another one of the normals they merge.
        ASSERT_EQ(got.facetList.size(), want.facetList.size());
        for (size_t i = 0; i < got.facetList.size(); ++i) {
            const auto& g = got.facetList[i];
            const auto& w = want.facetList[i];
            ASSERT_TRUE(std::equal(g.begin(), g.begin() + 9, w.begin())) << "facet " << i;
            EXPECT_LT(std::hypot(g[9] - w[9], g[10] - w[10], g[11] - w[11]), kOrderNormalSpread) << "facet " << i;
        }
    }
    // The case that matters has what it is meant to have.
    const SMeshSummary torus = Summarise(*Import(file, true));
    EXPECT_EQ(torus.facets, 2 * 40 * 12 - 4);
    EXPECT_GT(torus.openEdges, 0);
    EXPECT_GT(torus.featureEdges, 0);
}

