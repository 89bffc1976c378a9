/*
 * Checks CKnotenvektor from construction and searching through editing and basis functions to its
 * archive form. Most tests build a vector with Make, or from a null array for a uniform one, and
 * compare the whole knot list read back by Knots. For order k of at least 1 and s spans the knot
 * count is s + 2k - 1, for order 0 it is s + 1; many of the numbers below follow from this. The
 * archive tests go through Store and Load or put bytes together by hand, and the layout read
 * depends on the global g_FileVersion, which FileVersionScope sets for a scope.
 */
#include "geometry/core/CKnotenvektor.h"

#include "geometry/core/GeoConst.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Reads through GetKnot, so uniform vectors, which keep no array, and explicit ones are compared
// in the same way.
std::vector<double> Knots(const CKnotenvektor& v)
{
    std::vector<double> out;
    for (int i = 0; i < v.GetKnotCount(); ++i)
        out.push_back(v.GetKnot(i));
    return out;
}

// Goes through the constructor that takes values, which sorts them and recognises the uniform
// pattern, so the result need not hold the list as given. The list dies with the call; the vector
// needs its own copy.
CKnotenvektor Make(std::vector<double> values, int k)
{
    return CKnotenvektor(values.data(), int(values.size()), k);
}

// Sets the document version for one test and restores it afterwards.
struct FileVersionScope {
    // The old version is saved by the initialiser before the body overwrites it. The destructor
    // restores it also when an ASSERT leaves the test early.
    explicit FileVersionScope(int v) : saved(g_FileVersion) { g_FileVersion = v; }
    ~FileVersionScope() { g_FileVersion = saved; }
    int saved;
};

// The vector is not const because Serialize serves both directions. The archive is closed before
// the file gives up its bytes, so that nothing is left in the archive's buffer.
std::vector<BYTE> Store(CKnotenvektor& v)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        v.Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

// Exceptions from Serialize pass through to the caller; the tests of refused archives rely on
// this.
void Load(CKnotenvektor& v, const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    v.Serialize(ar);
}

// Appends the four bytes as they lie in memory, so the hand-made archives have the byte order of
// the machine.
void PutInt(std::vector<BYTE>& b, int32_t v)
{
    BYTE raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}

void PutDouble(std::vector<BYTE>& b, double v)
{
    BYTE raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
}

// The 10 bytes ahead of the knots in the current layout: one each for flag and order, four each
// for the span and knot counts. Flag 1 stands for a uniform vector without stored values, 0 for an
// explicit one. Nothing is checked here, so contradictory headers can be made as well.
std::vector<BYTE> Header(BYTE flag, BYTE order, int32_t spans, int32_t knots)
{
    std::vector<BYTE> b{flag, order};
    PutInt(b, spans);
    PutInt(b, knots);
    return b;
}

} // namespace

TEST(KnotenvektorTest, FindSpanOnUniformVector)
{
    // A null array asks for the uniform vector: 9 knots of order 3 are 0 0 0 1 2 3 4 4 4.
    const CKnotenvektor v(nullptr, 4 + 2 * 3 - 1, 3); // 4 spans, order 3
    ASSERT_EQ(v.GetSpanCount(), 4);
    const struct {
        double x;
        int span;
    } cases[] = {{-0.5, 0}, {0.0, 0}, {2.7, 2}, {4.0, 3}, {9.0, 3}};
    // Parameters outside the range are held to the first or last span, and the end parameter 4
    // belongs to the last span, 3, as there is none behind it.
    for (const auto& c : cases)
        EXPECT_EQ(v.FindSpan(c.x), c.span) << c.x;
}

TEST(KnotenvektorTest, FindSpanOnRepeatedBreakpointTakesSpanOfNonZeroLength)
{
    // Order 3, interior breakpoint 1 with multiplicity 2: breakpoints 0, 1, 1, 2.
    const CKnotenvektor v = Make({0, 0, 0, 1, 1, 2, 2, 2}, 3);
    ASSERT_FALSE(v.IsUniform());
    // 8 - 2 * 3 + 1 = 3 spans, counting the one of zero length between the two knots at 1.
    ASSERT_EQ(v.GetSpanCount(), 3);
    // Span 1 runs from 1 to 1, so the parameter 1 goes to span 2, where a division by the span
    // length is possible.
    EXPECT_EQ(v.FindSpan(1.0), 2);
    EXPECT_EQ(v.FindSpan(0.99), 0);
    EXPECT_EQ(v.FindSpan(-3.0), 0);
    EXPECT_EQ(v.FindSpan(2.0), 2);
    // An index into all knots, the three leading zeros included, of the first knot at this value.
    EXPECT_EQ(v.FindKnotIndex(1.0), 3);
    // Counts the spans of non-zero length, unlike GetSpanCount.
    EXPECT_EQ(v.CountSpans(), 2);
    EXPECT_EQ(v.GetMultiplicity(1.0), 2);
}

TEST(KnotenvektorTest, UniformPatternIsRecognised)
{
    const CKnotenvektor v = Make({0, 0, 0, 1, 2, 3, 3, 3}, 3);
    EXPECT_TRUE(v.IsUniform());
    // A recognised uniform vector drops its array, so code that needs the knots must go through
    // GetKnot and not through the array.
    EXPECT_EQ(v.GetKnotArray(), nullptr);
    EXPECT_EQ(Knots(v), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(v.GetEndParam(), 3.0);
    // Order 0: the plain breakpoint list 0 .. n - 1.
    const CKnotenvektor list = Make({0, 1, 2, 3}, 0);
    EXPECT_TRUE(list.IsUniform());
    EXPECT_EQ(list.GetSpanCount(), 3);
}

TEST(KnotenvektorTest, NormalizeSortsMergesAndSeparatesExcessKnots)
{
    const CKnotenvektor sorted = Make({0, 0, 2, 1, 3, 3}, 2);
    EXPECT_EQ(Knots(sorted), (std::vector<double>{0, 0, 1, 2, 3, 3}));

    // Two knots 1e-13 apart at the start become the first value.
    CKnotenvektor close(nullptr, 6, 2);
    const double nearStart[] = {0.5, 0.5 + 1e-13, 1, 2.5, 3, 3};
    // The return value is 1 here, where close knots were merged, and 0 below, where a knot was
    // moved apart.
    EXPECT_EQ(close.SetKnots(nearStart), 1);
    EXPECT_EQ(close.GetKnot(1), 0.5);

    // An interior value given k times: k - 1 copies and one 1e-12 higher.
    CKnotenvektor excess(nullptr, 9, 3);
    const double values[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    EXPECT_EQ(excess.SetKnots(values), 0);
    EXPECT_EQ(excess.GetKnot(3), 1.0);
    EXPECT_EQ(excess.GetKnot(4), 1.0);
    // Order 3 allows an interior value twice; the third copy moves up by 1e-12. The comparison is
    // exact, so the sum has to be formed in the same way.
    EXPECT_EQ(excess.GetKnot(5), 1.0 + 1e-12);
    EXPECT_EQ(excess.GetKnot(6), 2.0);
}

TEST(KnotenvektorTest, BreakpointQueries)
{
    const CKnotenvektor v = Make({0, 0, 0, 1, 3, 3, 6, 6, 6}, 3); // breakpoints 0 1 3 3 6
    EXPECT_EQ(v.NearestBreakpointIndex(2.0), 2);   // midway goes up
    EXPECT_EQ(v.NearestBreakpointIndex(1.9), 1);
    // The repeated breakpoint 3 has the indices 2 and 3, and the two queries give the ends of that
    // run.
    EXPECT_EQ(v.FirstBreakpointIndexAt(3.0), 2);
    EXPECT_EQ(v.LastBreakpointIndexAt(3.0), 3);
    // The search goes strictly beyond the parameter, so 1 leads to 3. At the start, where nothing
    // lies before it, PrevBreakpoint stays at 0.
    EXPECT_EQ(v.NextBreakpoint(1.0), 3.0);
    EXPECT_EQ(v.NextBreakpoint(5.0), 6.0);
    EXPECT_EQ(v.PrevBreakpoint(3.0), 1.0);
    EXPECT_EQ(v.PrevBreakpoint(0.0), 0.0);
    EXPECT_EQ(v.BreakpointAbove(1.0), 3.0);
    EXPECT_EQ(v.BreakpointAtOrAbove(1.0), 1.0);
    EXPECT_EQ(v.BreakpointBelow(3.0), 1.0);
    EXPECT_EQ(v.BreakpointAtOrBelow(2.0), 1.0);
    // IsBreakpoint allows for rounding, here 1e-13, which IsExactBreakpoint does not.
    EXPECT_TRUE(v.IsBreakpoint(3.0 + 1e-13));
    EXPECT_FALSE(v.IsExactBreakpoint(3.0 + 1e-13));
    EXPECT_TRUE(v.IsEndParam(6.0));
    // The share of the span from 1 to 3 that lies before 2: (2 - 1) / (3 - 1).
    EXPECT_EQ(v.GetLocalParam(2.0), 0.5);
    EXPECT_EQ(v.GetSpanMid(1), 2.0);

    // Both limits are excluded and a repeated value counts once, so 1 and 3 remain. The array from
    // NewBreakpointsBetween has this many values and belongs to the caller.
    EXPECT_EQ(v.CountBreakpointsBetween(0.5, 6.0), 2);
    std::unique_ptr<double[]> between(v.NewBreakpointsBetween(0.5, 6.0));
    EXPECT_EQ(between[0], 1.0);
    EXPECT_EQ(between[1], 3.0);
    EXPECT_EQ(v.CountBreakpointsBetween(1.0, 3.0), 0); // 3 is repeated: still not between

    std::unique_ptr<int[]> mult(v.NewMultiplicities());
    // One entry for each distinct breakpoint, here 0, 1, 3 and 6, so the list is shorter than the
    // number of breakpoint indices when a value repeats.
    EXPECT_EQ((std::vector<int>(mult.get(), mult.get() + 4)), (std::vector<int>{3, 1, 2, 3}));

    const CKnotenvektor u(nullptr, 7, 2); // uniform, 4 spans
    EXPECT_EQ(u.CountBreakpointsBetween(0.5, 3.0), 2);
    std::unique_ptr<int[]> um(u.NewMultiplicities());
    EXPECT_EQ(um[0], 2);
    EXPECT_EQ(um[3], 1);
    EXPECT_EQ(um[4], 2);
    // A parameter in another vector of the same span structure.
    EXPECT_EQ(v.MapParamTo(2.0, CKnotenvektor(nullptr, 9, 3)), 1.5);
}

TEST(KnotenvektorTest, Multiplicity)
{
    const CKnotenvektor cubic = Make({0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4}, 4);
    EXPECT_EQ(cubic.GetMultiplicity(0.0), 4);
    EXPECT_EQ(cubic.GetMultiplicity(1.0), 1);
    // A distance of 1e-10 is already too far to count as the knot.
    EXPECT_EQ(cubic.GetMultiplicity(1.0 + 1e-10), 0);
    const CKnotenvektor uniform(nullptr, 10, 4);
    // A uniform vector has no array to count in; the ends have the order as multiplicity and inner
    // knots have 1.
    EXPECT_EQ(uniform.GetMultiplicity(0.0), 4);
    EXPECT_EQ(uniform.GetMultiplicity(2.0), 1);
}

TEST(KnotenvektorTest, StepAcrossBreakpoint)
{
    const CKnotenvektor v = Make({0, 0, 1, 2, 4, 4}, 2); // breakpoints 0 1 2 4
    double out = 0;
    // 0.7 is still in the first span, so the step is taken in full and the result is 0.
    EXPECT_EQ(v.StepAcrossBreakpoint(0.5, 0.2, out), 0);
    EXPECT_DOUBLE_EQ(out, 0.7);
    EXPECT_EQ(v.StepAcrossBreakpoint(0.5, 0.8, out), 1);
    // A step that would cross a breakpoint is cut short just behind it: 0.5 + 0.8 = 1.3 becomes
    // 1.001, and the result 1 reports the crossing. Downwards it ends just below, at 0.999.
    EXPECT_DOUBLE_EQ(out, 1.001);
    EXPECT_EQ(v.StepAcrossBreakpoint(1.5, -0.8, out), 1);
    EXPECT_DOUBLE_EQ(out, 0.999);
    // This variant stops on the breakpoint itself: 1.3 is held at 1, and 2.5 - 0.8 = 1.7 at 2, the
    // lower end of its span.
    EXPECT_EQ(v.StepWithinSpan(0.5, 0.8), 1.0);
    EXPECT_EQ(v.StepWithinSpan(2.5, -0.8), 2.0);
}

TEST(KnotenvektorTest, ReverseMirrorsExplicitKnots)
{
    CKnotenvektor v = Make({0, 0, 1, 3, 3}, 2);
    v.Reverse();
    // Each knot x becomes 0 + 3 - x and the order is turned, so the range stays and the inner 1
    // moves to 2.
    EXPECT_EQ(Knots(v), (std::vector<double>{0, 0, 2, 3, 3}));
    CKnotenvektor u(nullptr, 5, 2);
    u.Reverse();
    EXPECT_TRUE(u.IsUniform());
}

TEST(KnotenvektorTest, SetOrderExpandsBreakpointList)
{
    CKnotenvektor v = Make({0, 1, 2.5}, 1);
    // Going from a breakpoint list to order 4 gives the ends 4 copies and each inner value 3, in
    // all 4 + 3 + 4 = 11 knots.
    v.SetOrder(4);
    EXPECT_EQ(Knots(v), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2.5, 2.5, 2.5, 2.5}));
    EXPECT_EQ(v.GetOrder(), 4);
    // 11 - 2 * 4 + 1 = 4 spans, of which the two between different values have a length.
    EXPECT_EQ(v.GetSpanCount(), 4);
    EXPECT_EQ(v.CountSpans(), 2);
    std::unique_ptr<double[]> bp(v.NewBreakpoints());
    EXPECT_EQ((std::vector<double>(bp.get(), bp.get() + 3)), (std::vector<double>{0, 1, 2.5}));
    std::unique_ptr<int[]> m(v.NewMultiplicities());
    EXPECT_EQ((std::vector<int>(m.get(), m.get() + 3)), (std::vector<int>{4, 3, 4}));

    // The uniform list 0, 1, 2 expands to the same knots with whole numbers.
    CKnotenvektor u(nullptr, 3, 1);
    u.SetOrder(4);
    EXPECT_EQ(Knots(u), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(KnotenvektorTest, InsertRemoveAndRangeEdits)
{
    CKnotenvektor v(nullptr, 7, 3); // uniform 0 0 0 1 2 2 2
    ASSERT_EQ(v.GetSpanCount(), 2);
    // The second argument is the number of copies. The uniform vector has to become explicit here,
    // as a doubled inner knot does not fit the pattern.
    v.InsertKnot(1.0, 1); // behind the existing 1
    EXPECT_EQ(Knots(v), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(v.GetSpanCount(), 3);
    v.InsertKnot(0.5, 2);
    EXPECT_EQ(Knots(v), (std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 2, 2, 2}));
    // Positions start at the last of the leading knots, so position 1 is knot index 1 + (3 - 1) =
    // 3.
    v.RemoveKnots(1, 2); // the two copies of 0.5 (view position 1)
    EXPECT_EQ(Knots(v), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(v.GetSpanCount(), 3);

    // A linear map of the old range 0 to 2 onto 10 to 14: the inner 1 becomes 12, and
    // multiplicities stay.
    v.SetRange(10, 14);
    EXPECT_EQ(Knots(v), (std::vector<double>{10, 10, 10, 12, 12, 14, 14, 14}));
    v.Shift(-10);
    v.Scale(0.5);
    EXPECT_EQ(Knots(v), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));

    CKnotenvektor e(nullptr, 5, 2); // uniform 0 0 1 2 2
    // Two spans over 1 to 5 are 2 long each, which puts the inner knot at 3.
    e.SetEvenKnots(1, 5);
    EXPECT_EQ(Knots(e), (std::vector<double>{1, 1, 3, 5, 5}));

    // Append with a positive shift moves the other's knots behind the end;
    // a negative shift is not applied.
    CKnotenvektor a = Make({0, 0, 1, 1}, 2);
    const CKnotenvektor b = Make({0, 0, 2, 2}, 2);
    // The first knot of b is skipped. The rest, 0 2 2, moves by 1 so that it starts at the end of
    // a, and becomes 1 3 3.
    a.Append(b, 1, 0.0);
    EXPECT_EQ(Knots(a), (std::vector<double>{0, 0, 1, 1, 1, 3, 3}));
    EXPECT_EQ(a.GetSpanCount(), 4);
    CKnotenvektor c = Make({0, 0, 1, 1}, 2);
    // With two knots skipped, 2 2 remains. Meeting the end at 1 would take a shift of -1, which is
    // not applied, so the values stay at 2.
    c.Append(b, 2, 0.0);
    EXPECT_EQ(Knots(c), (std::vector<double>{0, 0, 1, 1, 2, 2}));
}

TEST(KnotenvektorTest, MoveSeamKeepsSpacing)
{
    CKnotenvektor v = Make({0, 0, 1, 2, 3, 4, 4}, 2);
    // The vector now starts at 2, and the spans that lay before the seam follow at the end, moved
    // on by the period 4: 1 becomes 5 and 2 becomes 6.
    v.MoveSeamTo(2.0);
    EXPECT_EQ(Knots(v), (std::vector<double>{2, 2, 3, 4, 5, 6, 6}));
    CKnotenvektor same = Make({0, 0, 1, 2, 3, 4, 4}, 2);
    same.MoveSeamTo(0.5); // in span 0: unchanged
    EXPECT_EQ(Knots(same), (std::vector<double>{0, 0, 1, 2, 3, 4, 4}));
}

TEST(KnotenvektorTest, KnotsToSpanIndices)
{
    CKnotenvektor v = Make({0.5, 0.5, 0.5, 0.7, 0.7, 2, 2, 2}, 3);
    // Each distinct value is replaced by its rank, so 0.5, 0.7 and 2 become 0, 1 and 2, while the
    // multiplicities stay.
    KnotsToSpanIndices(v);
    EXPECT_EQ(Knots(v), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
}

TEST(KnotenvektorTest, BasisFunctionsPartitionUnity)
{
    const CKnotenvektor v = Make({0, 0, 0, 0, 0.5, 2, 2, 3.5, 4, 4, 4, 4}, 4);
    double out[CKnotenvektor::MAX_ORDER];
    // At the clamped start the first function alone is 1 and the others vanish.
    v.BasisFunctions(0.0, 0, out);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    EXPECT_EQ(out[1] + out[2] + out[3], 0.0);
    // The list takes in the double knot 2 and both ends, where a wrong choice of span would divide
    // by zero length.
    for (double x : {0.0, 0.1, 0.5, 1.3, 2.0, 2.9, 3.5, 3.99, 4.0}) {
        const int span = v.FindSpan(x);
        v.BasisFunctions(x, span, out);
        double sum = 0;
        for (int j = 0; j < 4; ++j) {
            EXPECT_GE(out[j], -1e-15) << x;
            sum += out[j];
        }
        EXPECT_NEAR(sum, 1.0, 1e-14) << x;
    }
    // A uniform vector needs no array.
    const CKnotenvektor u(nullptr, 9, 3);
    // The middle of an inner span with evenly spaced knots around it, where the quadratic
    // functions are 1/8, 3/4 and 1/8.
    u.BasisFunctions(2.5, 2, out);
    EXPECT_DOUBLE_EQ(out[0], 0.125);
    EXPECT_DOUBLE_EQ(out[1], 0.75);
    EXPECT_DOUBLE_EQ(out[2], 0.125);
}

TEST(KnotenvektorTest, BasisDerivativesMatchDifferences)
{
    const CKnotenvektor v = Make({0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4}, 4);
    // One row per derivative, DERIV_ROW apart: row 0 has the values, row 1 the first derivatives,
    // up to the third here.
    double d[4 * CKnotenvektor::DERIV_ROW];
    double lo[4];
    double hi[4];
    const double h = 1e-6;
    for (double x : {0.3, 1.7, 3.2}) {
        const int span = v.FindSpan(x);
        v.BasisFunctionDerivatives(x, span, 3, d);
        // Both neighbours use the span of x, so the difference is taken on one polynomial piece.
        v.BasisFunctions(x - h, span, lo);
        v.BasisFunctions(x + h, span, hi);
        double sum1 = 0;
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(d[CKnotenvektor::DERIV_ROW + j], (hi[j] - lo[j]) / (2 * h), 1e-6) << x;
            // The functions add up to 1 everywhere, so their first derivatives must add up to 0.
            sum1 += d[CKnotenvektor::DERIV_ROW + j];
        }
        EXPECT_NEAR(sum1, 0.0, 1e-12);
    }
    // Derivatives above the degree are zero: order 2 asked for 3 rows.
    const CKnotenvektor lin = Make({0, 0, 1, 2, 2}, 2);
    lin.BasisFunctionDerivatives(0.5, 0, 2, d);
    // Halfway through the span from 0 to 1 the two linear functions are 0.5 each, with slopes of
    // -1 and 1.
    EXPECT_EQ(d[0], 0.5);
    EXPECT_EQ(d[CKnotenvektor::DERIV_ROW], -1.0);
    EXPECT_EQ(d[CKnotenvektor::DERIV_ROW + 1], 1.0);
    EXPECT_EQ(d[2 * CKnotenvektor::DERIV_ROW], 0.0);
    EXPECT_EQ(d[2 * CKnotenvektor::DERIV_ROW + 1], 0.0);
}

TEST(KnotenvektorTest, CopyAndAssign)
{
    const CKnotenvektor v = Make({0, 0, 1, 3, 3}, 2);
    CKnotenvektor c(v);
    EXPECT_EQ(Knots(c), Knots(v));
    CKnotenvektor a;
    a = v;
    EXPECT_EQ(Knots(a), Knots(v));
    // KnotAt gives write access; the change must not show in v, from which a was assigned.
    a.KnotAt(2) = 2.0;
    EXPECT_EQ(v.GetKnot(2), 1.0);
    a = CKnotenvektor(nullptr, 5, 2);
    EXPECT_TRUE(a.IsUniform());
    // Assigning a uniform vector also drops the array that a held before.
    EXPECT_EQ(a.GetKnotArray(), nullptr);
}

TEST(KnotenvektorTest, ArchiveLayouts)
{
    FileVersionScope version(CURRENT_FILE_VERSION);
    CKnotenvektor uniform(nullptr, 9, 3); // s = 4
    const std::vector<BYTE> bytes = Store(uniform);
    // Flag 1, order 3, then 4 spans and 9 knots as 32-bit words, lowest byte first. No values
    // follow for a uniform vector.
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 3, 4, 0, 0, 0, 9, 0, 0, 0}));
    // The targets of loading start with other contents, so that the load has to replace them.
    CKnotenvektor back = Make({0, 0, 5, 5}, 2);
    Load(back, bytes);
    EXPECT_TRUE(back.IsUniform());
    EXPECT_EQ(back.GetOrder(), 3);
    EXPECT_EQ(back.GetSpanCount(), 4);
    EXPECT_EQ(back.GetKnotCount(), 9);

    CKnotenvektor expl = Make({0, 0, 0.5, 2, 2}, 2);
    const std::vector<BYTE> eb = Store(expl);
    ASSERT_EQ(eb.size(), 10u + 5 * 8);
    EXPECT_EQ(eb[0], 0);
    CKnotenvektor eback;
    Load(eback, eb);
    EXPECT_EQ(Knots(eback), (std::vector<double>{0, 0, 0.5, 2, 2}));

    // The empty default vector and order-0 breakpoint lists load as well.
    CKnotenvektor empty;
    CKnotenvektor emptyBack = Make({0, 0, 1, 1}, 2);
    Load(emptyBack, Store(empty));
    EXPECT_EQ(emptyBack.GetKnotCount(), 0);
    CKnotenvektor list = Make({0, 0.5, 3}, 0);
    CKnotenvektor listBack;
    Load(listBack, Store(list));
    EXPECT_EQ(Knots(listBack), (std::vector<double>{0, 0.5, 3}));

    // A vector built from no knots gets the span count of the formula
    // (negative); what is written must read back.
    for (int k : {0, 2, 4}) {
        CKnotenvektor none(nullptr, 0, k);
        CKnotenvektor noneBack = Make({0, 0, 1, 1}, 2);
        ASSERT_NO_THROW(Load(noneBack, Store(none))) << k;
        EXPECT_EQ(noneBack.GetKnotCount(), 0);
        EXPECT_EQ(noneBack.GetOrder(), k);
        // For order 2, for example, no knots give 0 - 2 * 2 + 1 = -3 spans, which the loader has
        // to accept.
        EXPECT_EQ(noneBack.GetSpanCount(), none.GetSpanCount());
    }
}

TEST(KnotenvektorTest, OlderLayoutReadsFourWords)
{
    // At this version the header is four 32-bit words, with the order in third place and not
    // second.
    FileVersionScope version(265);
    std::vector<BYTE> b;
    PutInt(b, 1); // flag
    PutInt(b, 4); // spans
    PutInt(b, 3); // order
    PutInt(b, 9); // knots
    ASSERT_EQ(b.size(), 16u);
    CKnotenvektor v;
    Load(v, b);
    EXPECT_TRUE(v.IsUniform());
    EXPECT_EQ(v.GetOrder(), 3);
    EXPECT_EQ(v.GetSpanCount(), 4);
    EXPECT_EQ(v.GetKnotCount(), 9);

    std::vector<BYTE> e;
    // Just the low byte of the first word is the flag, so this reads as 0 and the knot values are
    // expected to follow.
    PutInt(e, 0x100); // flag 0 in the low byte
    PutInt(e, 1);
    PutInt(e, 2);
    PutInt(e, 4);
    for (double x : {0.0, 0.0, 7.0, 7.0})
        PutDouble(e, x);
    CKnotenvektor w;
    Load(w, e);
    EXPECT_EQ(Knots(w), (std::vector<double>{0, 0, 7, 7}));
}

// Breakpoint lists (order 0), as default surfaces and Bezier surfaces keep
// them, load in both layouts: uniform (values 0 .. s) and explicit.
TEST(KnotenvektorTest, BreakpointListsOfOrderZeroLoad)
{
    auto older = [](int flag, int spans, int knots, std::vector<double> values) {
        std::vector<BYTE> b;
        PutInt(b, flag);
        PutInt(b, spans);
        PutInt(b, 0); // order
        PutInt(b, knots);
        for (double x : values)
            PutDouble(b, x);
        return b;
    };
    auto current = [](int flag, int spans, int knots, std::vector<double> values) {
        std::vector<BYTE> b = Header(BYTE(flag), 0, spans, knots);
        for (double x : values)
            PutDouble(b, x);
        return b;
    };
    const struct {
        const char* what;
        int version;
        std::vector<BYTE> bytes;
        std::vector<double> knots;
    } cases[] = {
        {"empty, current layout", CURRENT_FILE_VERSION, current(1, 0, 0, {}), {}},
        {"empty, older layout", 265, older(1, 0, 0, {}), {}},
        {"uniform, current layout", CURRENT_FILE_VERSION, current(1, 3, 4, {}), {0, 1, 2, 3}},
        {"uniform, older layout", 265, older(1, 3, 4, {}), {0, 1, 2, 3}},
        {"explicit, current layout", CURRENT_FILE_VERSION, current(0, 2, 3, {0, 0.5, 4}), {0, 0.5, 4}},
        {"explicit, older layout", 264, older(0, 2, 3, {0, 0.5, 4}), {0, 0.5, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, since the table mixes versions, and restored at the end of each
        // pass.
        FileVersionScope version(c.version);
        CKnotenvektor v = Make({0, 0, 1, 1}, 2);
        ASSERT_NO_THROW(Load(v, c.bytes));
        EXPECT_EQ(v.GetOrder(), 0);
        EXPECT_EQ(v.GetKnotCount(), int(c.knots.size()));
        EXPECT_EQ(Knots(v), c.knots);
        // An empty list has no last breakpoint to ask for.
        if (!c.knots.empty()) {
            EXPECT_EQ(v.GetSpanCount(), int(c.knots.size()) - 1);
            EXPECT_EQ(v.GetBreakpoint(v.GetSpanCount()), c.knots.back());
        }
    }
    // An order-0 count that does not fit n = s + 1 is still refused.
    FileVersionScope version(CURRENT_FILE_VERSION);
    CKnotenvektor v;
    // 3 spans at order 0 call for 4 knots, so 5 is refused.
    EXPECT_THROW(Load(v, Header(1, 0, 3, 5)), CArchiveException);
}

TEST(KnotenvektorTest, HostileArchivesRaiseArchiveException)
{
    FileVersionScope version(CURRENT_FILE_VERSION);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto withKnots = [](std::vector<BYTE> b, std::vector<double> values) {
        for (double x : values)
            PutDouble(b, x);
        return b;
    };
    // Most headers keep to the count rule, so that a single fault is left to be found: 34 knots
    // fit order 17 with one span, and -1 fits -4 spans of order 2. In the row of overflowing
    // counts the sum 0x7FFFFFFE + 3 no longer fits 32 bits.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"huge explicit count", Header(0, 2, 0x7FFFFFF0, 0x7FFFFFF3)},
        {"overflowing counts", Header(0, 2, 0x7FFFFFFE, 0x7FFFFFFF)},
        {"huge uniform count", Header(1, 2, 0x7FFFFFF0, 0x7FFFFFF0 + 3)},
        {"order 17", Header(1, 17, 1, 1 + 2 * 17 - 1)},
        {"negative count", Header(1, 2, -4, -1)},
        {"no knots, wrong negative spans", Header(1, 2, -1, 0)},
        {"knots with negative spans", Header(0, 2, -3, 4)},
        {"inconsistent counts", Header(1, 3, 4, 8)},
        {"bad flag", Header(2, 2, 1, 4)},
        {"decreasing values", withKnots(Header(0, 2, 1, 4), {0, 1, 0.5, 1})},
        {"NaN value", withKnots(Header(0, 2, 1, 4), {0, nan, 1, 1})},
        {"infinite value", withKnots(Header(0, 2, 1, 4), {0, 0, 1, HUGE_VAL})},
        {"truncated values", withKnots(Header(0, 2, 1, 4), {0, 0, 1})},
        {"truncated header", std::vector<BYTE>{0, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        // A failed load leaves the vector as it was.
        CKnotenvektor v = Make({0, 0, 0.5, 2, 2}, 2);
        // Loading must check everything before it changes the vector: a case that fails at its
        // last value still has to leave the old knots in place.
        EXPECT_THROW(Load(v, c.bytes), CArchiveException) << c.what;
        EXPECT_FALSE(v.IsUniform()) << c.what;
        EXPECT_EQ(Knots(v), (std::vector<double>{0, 0, 0.5, 2, 2})) << c.what;
    }
}

// Vectors that the loader would refuse cannot be built: every vector the
// kernel makes loads back.
TEST(KnotenvektorTest, RefusesOrdersAndEditsThatTheLoaderRefuses)
{
    // 34 knots of order 17 make one span, so the count is right and the order alone is refused.
    EXPECT_THROW(CKnotenvektor(nullptr, 2 * 17, 17), CInvalidArgException);
    CKnotenvektor top(nullptr, 2 * CKnotenvektor::MAX_ORDER, CKnotenvektor::MAX_ORDER);
    CKnotenvektor topBack;
    ASSERT_NO_THROW(Load(topBack, Store(top)));
    EXPECT_EQ(topBack.GetOrder(), CKnotenvektor::MAX_ORDER);

    CKnotenvektor v(nullptr, 7, 3); // 0 0 0 1 2 2 2
    const std::vector<double> before = Knots(v);
    // The end is the next double below the start, the smallest possible reversal.
    EXPECT_THROW(v.SetRange(4.0, std::nextafter(4.0, 0.0)), CInvalidArgException);
    EXPECT_THROW(v.SetRange(0.0, std::numeric_limits<double>::quiet_NaN()), CInvalidArgException);
    // A negative factor would turn the knots into a decreasing list, which the loader does not
    // take.
    EXPECT_THROW(v.Scale(-0.5), CInvalidArgException);
    EXPECT_THROW(v.Scale(std::numeric_limits<double>::quiet_NaN()), CInvalidArgException);
    // A refused edit leaves the knots untouched, so the arguments are checked before the first
    // knot is written.
    EXPECT_EQ(Knots(v), before);

    // The limits themselves are accepted and load back.
    v.SetRange(4.0, 4.0);
    // A range of length zero puts all seven knots on one value, which is still a list that does
    // not decrease.
    EXPECT_EQ(Knots(v), (std::vector<double>(7, 4.0)));
    v.SetRange(1.0, 3.0);
    v.Scale(0.0);
    EXPECT_EQ(Knots(v), (std::vector<double>(7, 0.0)));
    CKnotenvektor back;
    ASSERT_NO_THROW(Load(back, Store(v)));
    EXPECT_EQ(Knots(back), Knots(v));
}
