// Contour comparison: lookup by marks, the first difference between two
// contours, mark copies, sample counts and the transfer of marks.
#include <gtest/gtest.h>

#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/tests/CompositeTestSupport.h"
#include "platform/Exceptions.h"

#include <vector>

namespace {

using namespace contour_test;

TEST(CCompositeCompare, LookupByMarks)
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(3, 1, 0), CVertex(4, 1, 0)});
    c.InsertAt(2, new CGeoVertex(CVertex(2, 0, 0)));
    // Elements: E(0,10) E(10,20) P(20,20) E(20,30) E(30,40).
    SetMarks(c, {0, 10, 10, 20, 20, 20, 20, 30, 30, 40});
    EXPECT_EQ(c.FindByStartMark(20), 3); // segments only
    EXPECT_EQ(c.FindByEndMark(20), 1);
    EXPECT_EQ(c.FindByMark(20), 1);       // the end mark of 1, start mark of 3
    EXPECT_EQ(c.FindByMark(10), 0);
    EXPECT_EQ(c.FindByMarks(20, 30), 3);
    EXPECT_EQ(c.FindByMarks(20, 40), -1);
    EXPECT_EQ(c.FindByMarkInterval(15), 1);
    EXPECT_EQ(c.FindByMarkInterval(40), -1);
    EXPECT_EQ(c.FindByMarkIntervalBack(25), 3);
    EXPECT_EQ(c.FindByMarkIntervalBack(0), -1);
    EXPECT_EQ(c.FindLastByStartMark(20), 3);
    EXPECT_EQ(c.FindLastByEndMark(20), 2); // the point element counts here
    EXPECT_EQ(c.FindLastByMark(10), 1);
    EXPECT_EQ(c.FindByStartMark(99), -1);
}

TEST(CCompositeCompare, DifferencesOfShiftedAndChangedCopies)
{
    CComposite c = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(2, 2, 0), CVertex(4, 2, 0)});
    ASSERT_EQ(c.InsertFillet(0, 1, 0.5), 1);
    const CComposite same(c);
    EXPECT_EQ(c.FindDirectionDifference(same), -1);
    EXPECT_EQ(c.FindDirectionDifferenceFromEnd(same), -1);
    EXPECT_EQ(c.CountMatchingLeading(same), c.CountSegments());

    CComposite alongX(c);
    alongX.TranslateRange(0, alongX.Count() - 1, CVektor(5, 0, 0));
    EXPECT_EQ(c.FindShiftedDifference(alongX), -1);
    EXPECT_EQ(c.FindShiftedDifferenceFromEnd(alongX), -1);
    CComposite alongY(c);
    alongY.TranslateRange(0, alongY.Count() - 1, CVektor(0, 5, 0));
    EXPECT_EQ(c.FindShiftedDifference(alongY), 0);
    EXPECT_EQ(c.FindShiftedDifferenceFromEnd(alongY), c.Count() - 1);

    // The last edge turned by 10 degrees: differs there from the front,
    // and first from the end.
    CComposite bent(c);
    bent.Element(bent.Count() - 1).SetEndPoint(CVertex(4, 2.35, 0));
    const int last = c.Count() - 1;
    EXPECT_EQ(c.FindDirectionDifference(bent), last);
    EXPECT_EQ(c.FindDirectionDifferenceFromEnd(bent), last);
    EXPECT_EQ(c.CountMatchingLeading(bent), c.CountSegments() - 1);
    EXPECT_EQ(c.CountMatchingTrailing(bent), 0);
    // A shorter copy: this walk goes on after other's ends.
    CComposite shorter(c);
    shorter.DeleteElements(last, 1);
    EXPECT_EQ(c.FindDirectionDifference(shorter), last - 1);
    EXPECT_EQ(shorter.FindDirectionDifference(c), last - 1);
}

TEST(CCompositeCompare, MarkCopies)
{
    CComposite a = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(3, 0, 0)});
    CComposite b(a);
    SetMarks(b, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(a.HasSameMarks(b), 0);
    CComposite head(a);
    head.CopyLeadingMarksFrom(b, 1);
    EXPECT_EQ(Marks(head), (std::vector<int>{1, 2, -1, -1, -1, -1}));
    CComposite tail(a);
    tail.CopyTrailingMarksFrom(b, 2);
    EXPECT_EQ(Marks(tail), (std::vector<int>{-1, -1, 3, 4, 5, 6}));
    EXPECT_EQ(a.CopyMarksFrom(b), -1);
    EXPECT_EQ(a.HasSameMarks(b), 1);
    // A missing partner raises the bounds error.
    CComposite shorter = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0)});
    EXPECT_THROW(a.CopyMarksFrom(shorter), CInvalidArgException);
}

TEST(CCompositeCompare, SampleCount)
{
    EXPECT_EQ(CComposite::SampleCount(3, 4), 48);
    EXPECT_EQ(CComposite::SampleCount(10, 10), 100);
    EXPECT_EQ(CComposite::SampleCount(9, 10), 180);
    EXPECT_EQ(CComposite::SampleCount(0, 4), 0);
    const CComposite a = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(3, 1, 0)});
    const CComposite b =
        Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(3, 1, 0), CVertex(4, 2, 0)});
    EXPECT_EQ(a.GetSampleCount(b, 0, 2, 0, 3), 48);
}

TEST(CCompositeCompare, MatchSamplesOfEqualRangesIsTheIdentityOnBoundaries)
{
    const CComposite a = Polyline({CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(2, 1, 0), CVertex(3, 1, 0)});
    std::vector<int> out1;
    std::vector<int> out2;
    a.MatchSamples(a, 0, 2, 0, 2, out1, out2);
    ASSERT_EQ(out1.size(), 3u * 3u * 4u + 1u); // 3 x 3 doubled twice: 36
    for (size_t i = 0; i < out1.size(); i += 12) {
        EXPECT_EQ(out1[i], int(i));
        EXPECT_EQ(out2[i], int(i));
    }
    EXPECT_EQ(out1[1], -1);
}

TEST(CCompositeCompare, TransferMarksCopiesWhenEqualAndMatchesADifferentMiddle)
{
    CComposite model = Polyline({CVertex(0, 0, 0), CVertex(2, 0, 0), CVertex(3, 1, 0), CVertex(5, 1, 0),
                                 CVertex(6, 0, 0), CVertex(8, 0, 0)});
    model.NumberElements(0, 50);
    CComposite copy(model);
    copy.SetElementTags(0);
    for (int i = 0; i < copy.Count(); ++i) {
        copy.Element(i).SetStartMark(-1);
        copy.Element(i).SetEndMark(-1);
    }
    copy.TransferMarks(model);
    EXPECT_EQ(Marks(copy), Marks(model));

    // The middle edge split in two: head and tail keep their marks, the
    // middle gets increasing marks between them.
    CComposite split(copy);
    for (int i = 0; i < split.Count(); ++i) {
        split.Element(i).SetStartMark(-1);
        split.Element(i).SetEndMark(-1);
    }
    split.Element(2).SetEndPoint(CVertex(4, 1.2, 0));
    split.InsertAt(3, new CEdge(CVertex(4, 1.2, 0), CVertex(5, 1, 0)));
    split.TransferMarks(model);
    // Model marks: 0 5 | 10 15 | 20 25 | 30 35 | 40 50. The halves of the
    // split edge take its start and end; the two marks between them are
    // spread evenly (step (25 - 20) / 3).
    ASSERT_EQ(Marks(model), (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35, 40, 50}));
    EXPECT_EQ(Marks(split), (std::vector<int>{0, 5, 10, 15, 20, 21, 22, 25, 30, 35, 40, 50}));
}

} // namespace
