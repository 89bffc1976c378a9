/*
 * Runs the display contexts CDC3D and CDC3D2 over a recording device and checks what arrives
 * there. A typical test builds a CRecordingDC, passes its address to a context, sends points,
 * lines, text or stored records through it, and reads the device back as records of one kind or as
 * text lines. The device is declared before the context that borrows it, so it is destroyed after
 * it. CDC3D leaves mapping and clipping to the device, while CDC3D2 does both itself, which is why
 * similar calls are expected to leave different records. The tests share only the small helpers
 * below, no state.
 */
#include "CDC3D.h"
#include "geometry/primitives/CEdge.h"
#include "platform/CRecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using Kind = CDrawRecord::Kind;

// The pointers refer to records held by the device, so use a result before the device draws again
// or is cleared. Tests that draw more call this again.
std::vector<const CDrawRecord*> RecordsOf(const CRecordingDC& dc, Kind kind)
{
    std::vector<const CDrawRecord*> out;
    for (const CDrawRecord& r : dc.GetRecords())
        if (r.kind == kind)
            out.push_back(&r);
    return out;
}

// POINT is a plain Windows structure without an equality operator, so the fields are compared one
// by one.
bool SameDevicePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// A record of a run of logical points.
CPolylineRecord Record(std::vector<POINT> pts)
{
    return CPolylineRecord(pts.data(), int(pts.size()));
}

} // namespace

TEST(DisplayContext, BufferedPolylineIsDrawnInRunsOf2000)
{
    CRecordingDC device;
    CDC3D dc(&device);
    dc.BeginBuffering();
    dc.MoveTo3D(CVertex(0, 0, 0));
    // With the starting point this makes 2500 points. Their x values all differ, so none is
    // dropped as a repeat and the counts below are exact.
    for (int i = 1; i < 2500; ++i)
        dc.LineTo3D(CVertex(i, i % 7, 0));
    // Checked while buffering is still on: a full run goes out by itself, and EndBuffering only
    // has to send the remainder.
    EXPECT_EQ(RecordsOf(device, Kind::Polyline).size(), 1u) << "the first 2000 points go out when the 2001st comes";
    dc.EndBuffering();
    EXPECT_FALSE(dc.IsBuffering());

    const auto polylines = RecordsOf(device, Kind::Polyline);
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0]->points.size(), 2000u);
    // The remaining 500 points plus the repeated joint make 501. Without the joint there would be
    // a gap between points 1999 and 2000.
    EXPECT_EQ(polylines[1]->points.size(), 501u);
    EXPECT_TRUE(SameDevicePoint(polylines[1]->points.front(), POINT{1999, 1999 % 7})) << "starts with the 2000th point";
    EXPECT_TRUE(SameDevicePoint(polylines[1]->points.back(), POINT{2499, 2499 % 7}));
}

TEST(DisplayContext, RepeatedPointsAreStoredOnceAndSinglePointRunsNotDrawn)
{
    CRecordingDC device;
    CDC3D dc(&device);
    dc.BeginBuffering();
    dc.MoveTo3D(CVertex(1, 1, 0));
    // Repeats are judged after projection and rounding, not on the model coordinates: 1.2 and 0.9
    // both round to 1.
    dc.LineTo3D(CVertex(1.2, 0.9, 0)); // projects onto (1, 1)
    dc.LineTo3D(CVertex(5, 1, 0));
    dc.LineTo3D(CVertex(5, 1, 0));
    dc.LineTo3D(CVertex(5, 4, 0));
    // The move ends the run before it and starts a new one. Its three equal points collapse into
    // one, which is too short for a polyline.
    dc.MoveTo3D(CVertex(7, 7, 0)); // a run of equal points only
    dc.LineTo3D(CVertex(7, 7, 0));
    dc.LineTo3D(CVertex(7, 7, 0));
    dc.EndBuffering();

    const auto polylines = RecordsOf(device, Kind::Polyline);
    ASSERT_EQ(polylines.size(), 1u);
    const std::vector<POINT> expected{{1, 1}, {5, 1}, {5, 4}};
    ASSERT_EQ(polylines[0]->points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(SameDevicePoint(polylines[0]->points[i], expected[i])) << i;
    EXPECT_TRUE(RecordsOf(device, Kind::Line).empty());
}

TEST(DisplayContext, ImmediateModeDrawsEverySegment)
{
    CRecordingDC device;
    CDC3D dc(&device);
    // Without BeginBuffering each LineTo3D reaches the device at once as a line of its own,
    // starting where the last one ended.
    dc.MoveTo3D(CVertex(0, 0, 0));
    dc.LineTo3D(CVertex(10, 0, 0));
    dc.LineTo3D(CVertex(10, 10, 0));
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{"Line (0,0) (10,0) pen(solid,0,RGB(0,0,0))",
                                                        "Line (10,0) (10,10) pen(solid,0,RGB(0,0,0))"}));
}

TEST(DisplayContext, RecordingSplitsLongPolylinesIntoRecordsSharingTheirJoints)
{
    CRecordingDC device;
    CDC3D dc(&device);
    // Recording needs runs to store, so it switches buffering on as well, and EndRecording
    // switches both off.
    dc.BeginRecording();
    EXPECT_TRUE(dc.IsRecording());
    EXPECT_TRUE(dc.IsBuffering());
    dc.MoveTo3D(CVertex(0, 0, 0));
    for (int i = 1; i < 4500; ++i)
        dc.LineTo3D(CVertex(i, i % 5, 0));
    // EndRecording closes the last, partly filled run before it hands the records over. The caller
    // owns them from here on.
    std::unique_ptr<CPolyPolyline> records = dc.EndRecording();
    ASSERT_TRUE(records);
    EXPECT_FALSE(dc.IsRecording());
    EXPECT_FALSE(dc.IsBuffering());
    EXPECT_EQ(dc.EndRecording(), nullptr) << "not recording any more";

    ASSERT_EQ(records->GetSize(), 3);
    // The records cover points 0 to 1999, 1999 to 3998 and 3998 to 4499. That is 4502 stored
    // points for 4500 given ones, as two joints are stored twice.
    const int counts[] = {2000, 2000, 502};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(records->GetAt(i)->GetCount(), counts[i]) << i;
    for (int i = 0; i + 1 < 3; ++i) {
        const CPolylineRecord* a = records->GetAt(i);
        const CPolylineRecord* b = records->GetAt(i + 1);
        EXPECT_TRUE(SameDevicePoint(a->GetPoints()[a->GetCount() - 1], b->GetPoints()[0])) << i;
    }
    // The bounds are the extreme coordinates themselves, not one past them: x runs from 0 to 1999,
    // and i % 5 never exceeds 4.
    const RECT r = records->GetAt(0)->GetRect();
    EXPECT_EQ(CRect(r), CRect(0, 0, 1999, 4));

    // Every record was drawn as it was taken; a replay draws them again.
    EXPECT_EQ(RecordsOf(device, Kind::Polyline).size(), 3u);
    dc.DrawPolylines(records.get());
    EXPECT_EQ(RecordsOf(device, Kind::Polyline).size(), 6u);
}

TEST(DisplayContext, ProjectionUsesTwoRowsAndRoundsHalvesAwayFromZero)
{
    CRecordingDC device;
    CDC3D dc(&device);
    EXPECT_EQ(dc.ProjectPoint(CVertex(2.5, -2.5, 0)), CPoint(3, -3));
    // With the initial matrix z reaches neither coordinate, so the 7 changes nothing.
    EXPECT_EQ(dc.ProjectPoint(CVertex(2.49, -2.49, 7)), CPoint(2, -2));

    // Columns 0 to 2 weight x, y and z, and column 3 is added as an offset. The point (1, 2, 3)
    // gives x = 1 + 3 = 4 and y = 2 + 10 = 12.
    dc.m_matView[0][2] = 1.0; // z adds to x
    dc.m_matView[1][3] = 10.0;
    dc.m_matView[2][3] = 1000.0; // rows 2 and 3 are ignored
    EXPECT_EQ(dc.ProjectPoint(CVertex(1, 2, 3)), CPoint(4, 12));

    // CDC3D passes these settings to the device below. ProjectToDevice then sends the projected
    // (4, 12) through scales 2 and -2, giving (8, -24).
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(2, -2);
    EXPECT_EQ(dc.ProjectToDevice(CVertex(1, 2, 3)), CPoint(8, -24)) << "the borrowed context maps";
}

TEST(DisplayContext, DrawGeoKeepsTheRecordsOfTheWireFrame)
{
    CRecordingDC device;
    CDC3D dc(&device);
    // Without geometry there is no record list at all, even when keeping is asked for; callers
    // must test the pointer.
    EXPECT_EQ(dc.DrawGeo(nullptr, TRUE), nullptr);

    CEdge edge(CVertex(0, 0, 0), CVertex(30, 40, 0));
    // With FALSE the edge is still drawn, as one buffered run rather than as single lines, and
    // buffering is off again afterwards.
    EXPECT_EQ(dc.DrawGeo(&edge, FALSE), nullptr);
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{"Polyline (0,0) (30,40) pen(solid,0,RGB(0,0,0))"}));
    EXPECT_FALSE(dc.IsBuffering());

    // Empties the device so that the count below covers the second drawing alone.
    device.ClearRecords();
    std::unique_ptr<CPolyPolyline> kept = dc.DrawGeo(&edge, TRUE);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->GetSize(), 1);
    EXPECT_EQ(kept->GetAt(0)->GetCount(), 2);
    // Keeping the records does not replace the drawing: the edge still reaches the device, and
    // just once.
    EXPECT_EQ(device.Lines().size(), 1u);
    EXPECT_FALSE(dc.IsRecording());
}

TEST(DisplayContext, FreshContextsHaveTheirClipRectanglesButDoNotClip)
{
    CRecordingDC device;
    CDC3D dc(&device);
    CDC3D2 dc2(&device);
    EXPECT_EQ(CRect(dc.GetClipRect()), CRect(0, 0, 0, 0));
    EXPECT_EQ(CRect(dc2.GetClipRect()), CRect(-30000, -30000, 30000, 30000));
    // The line clip rectangle has the same bounds with top and bottom exchanged, top being the
    // larger y as the clipping functions expect.
    EXPECT_EQ(CRect(dc2.GetLineClipRect()), CRect(-30000, 30000, 30000, -30000));
    EXPECT_FALSE(dc.m_bClip);
    EXPECT_FALSE(dc2.m_bClip);

    // Lies beyond the 30000 limit of CDC3D2 and outside the empty rectangle of CDC3D, so any
    // clipping would suppress it.
    const CPolylineRecord far = Record({{40000, 40000}, {40010, 40000}});
    dc.DrawPolylineRecord(&far);
    dc2.DrawPolylineRecord(&far);
    dc2.MoveTo(-40000, 5);
    dc2.LineTo(-40000, 50);
    EXPECT_EQ(RecordsOf(device, Kind::Polyline).size(), 2u);
    EXPECT_EQ(RecordsOf(device, Kind::Line).size(), 1u);

    // A record without points has a zero rectangle and draws nothing in either context, so the
    // total stays at two polylines and one line.
    const CPolylineRecord empty(nullptr, 0);
    EXPECT_EQ(CRect(empty.GetRect()), CRect(0, 0, 0, 0));
    dc.DrawPolylineRecord(&empty);
    dc2.DrawPolylineRecord(&empty);
    EXPECT_EQ(device.GetRecords().size(), 3u);
}

TEST(DisplayContext, RecordsWhollyOutsideTheClipRectangleAreSkipped)
{
    // CDC3D draws a record that is not skipped as it is; CDC3D2 replays it
    // through its clipped lines, where a record that only touches the
    // rectangle leaves a single point, which is not drawn.
    struct Case {
        const char* name;
        std::vector<POINT> points;
        // Polylines expected from CDC3D, which only compares the record's bounds with the
        // rectangle.
        size_t drawn;
        // Polylines expected from CDC3D2, which clips segment by segment.
        size_t replayed;
    };
    // The edges belong to the rectangle: a record ending at x = -1 or starting at 101 is skipped,
    // but one reaching 0 or 100 is not. The record from (-20, 50) to (0, 60) keeps only the point
    // (0, 60) once clipped, hence 1 drawn and 0 replayed.
    const Case cases[] = {
        {"left", {{-20, 50}, {-1, 60}}, 0, 0},
        {"right", {{101, 50}, {120, 60}}, 0, 0},
        {"above", {{50, -20}, {60, -1}}, 0, 0},
        {"below", {{50, 101}, {60, 120}}, 0, 0},
        {"touching the left edge", {{-20, 50}, {0, 60}}, 1, 0},
        {"touching the bottom edge", {{50, 100}, {60, 120}}, 1, 0},
        {"across", {{-20, -20}, {120, 120}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPolylineRecord record = Record(c.points);
        // Separate devices keep the output of the two contexts from being counted together.
        CRecordingDC device, device2;
        CDC3D dc(&device);
        CDC3D2 dc2(&device2);
        dc.SetClipRect(RECT{100, 100, 0, 0}); // normalised
        dc2.SetClipRect(RECT{0, 100, 100, 0});
        EXPECT_EQ(CRect(dc.GetClipRect()), CRect(0, 0, 100, 100));
        EXPECT_EQ(CRect(dc2.GetClipRect()), CRect(0, 0, 100, 100));
        // Setting a rectangle does not switch clipping on; the flag has to be set as well.
        dc.m_bClip = dc2.m_bClip = TRUE;
        dc.DrawPolylineRecord(&record);
        dc2.DrawPolylineRecord(&record);
        EXPECT_EQ(RecordsOf(device, Kind::Polyline).size(), c.drawn);
        EXPECT_EQ(RecordsOf(device2, Kind::Polyline).size(), c.replayed);
    }
    CRecordingDC device;
    CDC3D2 dc(&device);
    dc.SetClipRect(RECT{0, 0, 100, 100});
    dc.m_bClip = TRUE;
    // The diagonal enters at (0, 0) and leaves at (100, 100), so the replay gives one polyline
    // between the corners.
    const CPolylineRecord across = Record({{-20, -20}, {120, 120}});
    dc.DrawPolylineRecord(&across);
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{"Polyline (0,0) (100,100) pen(solid,0,RGB(0,0,0))"}));
    EXPECT_FALSE(dc.IsBuffering()) << "buffering ends as it was";
}

TEST(DisplayContext, SetClipRectOfCDC3DClipsTheDevice)
{
    CRecordingDC device;
    CDC3D dc(&device);
    dc.SetClipRect(RECT{50, 40, 10, 20});
    EXPECT_FALSE(dc.m_bClip);
    dc.MoveTo(0, 0);
    dc.LineTo(5, 5);
    // The line lies wholly outside the rectangle, yet it is recorded with the clip attached. For
    // CDC3D the device does the clipping, and m_bClip plays no part here.
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{"Line (0,0) (5,5) pen(solid,0,RGB(0,0,0)) clip(10,20,50,40)"}));
}

TEST(DisplayContext, ClippedLinesOfCDC3D2)
{
    CRecordingDC device;
    CDC3D2 dc(&device);
    dc.SetClipRect(RECT{0, 0, 100, 100});
    dc.m_bClip = TRUE;

    // Nothing is drawn for this line, but the position must still move, because the next LineTo
    // starts from (-10, 60).
    dc.MoveTo(-50, 50);
    dc.LineTo(-10, 60); // wholly outside
    EXPECT_TRUE(device.GetRecords().empty());
    EXPECT_EQ(device.GetCurrentPosition(), CPoint(-10, 60)) << "the position is at the end of the line";

    dc.LineTo(90, 10); // enters through the left edge at (0, 55)
    // Lines start from the true end of the previous line, not from its clipped end. The next one
    // therefore runs from (150, 40), although the device last drew to (100, 15).
    dc.LineTo(150, 40); // leaves through the right edge at (100, 15)
    dc.LineTo(50, 120); // from outside right to outside top: (100, 80) to (75, 100)
    const std::vector<std::string> expected{
        "Line (0,55) (90,10) pen(solid,0,RGB(0,0,0))",
        "Line (90,10) (100,15) pen(solid,0,RGB(0,0,0))",
        "Line (100,80) (75,100) pen(solid,0,RGB(0,0,0))",
    };
    EXPECT_EQ(device.Lines(), expected);
    // After a partly visible line the device stands at the clipped end, not at the requested (50,
    // 120).
    EXPECT_EQ(device.GetCurrentPosition(), CPoint(75, 100));
}

TEST(DisplayContext, ClippedLinesAreBufferedAsSeparateRuns)
{
    CRecordingDC device;
    CDC3D2 dc(&device);
    dc.SetClipRect(RECT{0, 0, 100, 100});
    dc.m_bClip = TRUE;
    dc.BeginBuffering();
    dc.MoveTo(10, 10);
    dc.LineTo(50, 10);
    dc.LineTo(50, 200); // leaves at (50, 100)
    dc.LineTo(90, 50);  // comes back in at (77, 100): 50 + 4000/150 rounded
    dc.EndBuffering();
    // The run is broken where the path leaves. One joined polyline would show a false edge along
    // the border from (50, 100) to (77, 100).
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{
                                  "Polyline (10,10) (50,10) (50,100) pen(solid,0,RGB(0,0,0))",
                                  "Polyline (77,100) (90,50) pen(solid,0,RGB(0,0,0))",
                              }));
}

TEST(DisplayContext, IsotropicMappingOfCDC3D2)
{
    CRecordingDC device;
    CDC3D2 dc(&device);
    EXPECT_EQ(dc.SetMapMode(MM_ISOTROPIC), MM_TEXT);
    EXPECT_EQ(dc.GetMapMode(), MM_ISOTROPIC);
    EXPECT_EQ(dc.SetWindowExt(100, 100), CSize(1, 1));
    // The extents ask for scales 4 and 3. Isotropic mode uses the smaller for both axes, so the
    // width shrinks from 400 to 300 while the sign of the height is kept. The window extent is set
    // first because this adjustment depends on it.
    dc.SetViewportExt(400, -300);
    EXPECT_EQ(dc.GetViewportExt(), CSize(300, -300));
    EXPECT_EQ(dc.GetWindowExt(), CSize(100, 100));

    POINT p{10, 10};
    dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(p), CPoint(30, -30)) << "scales 3 and -3";

    // The taller case: the height shrinks, stored as the value plus 0.5,
    // truncated (-100 / 3 + 0.5 = -32.83 -> -32).
    dc.SetWindowExt(300, 100);
    dc.SetViewportExt(100, -100);
    EXPECT_EQ(dc.GetViewportExt(), CSize(100, -32));
    // Mapping with the stored height of -32 would give y = -32; the kept scale gives -33.3,
    // truncated to -33.
    p = POINT{300, 100};
    dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(p), CPoint(100, -33)) << "the scale keeps -1/3, unrounded";

    // The underlying context is never mapped.
    EXPECT_EQ(device.GetMapMode(), MM_TEXT);
    EXPECT_EQ(device.GetViewportExt(), CSize(1, 1));
}

TEST(DisplayContext, MappingOfCDC3D2RoundTripsWithinOneUnit)
{
    // Each way truncates once, so a point comes back within one unit of the
    // finer side: logical units when zoomed in, device units when zoomed out.
    struct Case {
        const char* name;
        int window;
        // Chooses the coarser side as the starting side. Zoomed in 2.9 times, a logical unit lost
        // on the way would come back as about 2.9 device units, so that case has to start with
        // logical points.
        bool logicalFirst;
    };
    const Case cases[] = {{"zoomed in 2.9 times", 100, true}, {"zoomed out to 0.29", 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingDC device;
        CDC3D2 dc(&device);
        dc.SetMapMode(MM_ISOTROPIC);
        dc.SetWindowExt(c.window, c.window);
        dc.SetViewportExt(370, -290);
        dc.SetWindowOrg(-20, 35);
        dc.SetViewportOrg(185, 145);
        EXPECT_EQ(dc.GetWindowOrg(), CPoint(-20, 35));
        EXPECT_EQ(dc.GetViewportOrg(), CPoint(185, 145));
        EXPECT_EQ(dc.GetViewportExt(), CSize(290, -290));
        // The range covers both signs because truncation toward zero moves negative values up and
        // positive ones down.
        for (int x = -1500; x <= 1500; x += 77)
            for (int y = -1500; y <= 1500; y += 91) {
                POINT p{x, y};
                if (c.logicalFirst) {
                    dc.LPtoDP(&p, 1);
                    dc.DPtoLP(&p, 1);
                } else {
                    dc.DPtoLP(&p, 1);
                    dc.LPtoDP(&p, 1);
                }
                EXPECT_LE(std::abs(p.x - x), 1) << x << "," << y;
                EXPECT_LE(std::abs(p.y - y), 1) << x << "," << y;
            }
    }
    // Offsets 185 + 20 * 0.29 = 190.8 and 145 + 35 * 0.29 = 155.15; device
    // points truncate toward zero.
    CRecordingDC device;
    CDC3D2 dc(&device);
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(1000, 1000);
    dc.SetViewportExt(370, -290);
    dc.SetWindowOrg(-20, 35);
    dc.SetViewportOrg(185, 145);
    // Both corners are mapped: 190.8 + 290 = 480.8 becomes 480, and 155.15 - 290 = -134.85 becomes
    // -134. Bottom ends above top, so the result is not normalised.
    RECT r{0, 0, 1000, 1000};
    dc.LPtoDP(&r);
    EXPECT_EQ(CRect(r), CRect(190, 155, 480, -134));
}

TEST(DisplayContext, ExtentsOfCDC3D2)
{
    CRecordingDC device;
    CDC3D2 dc(&device);
    // Mode 1 refuses extents.
    EXPECT_EQ(dc.SetWindowExt(50, 60), CSize(1, 1));
    EXPECT_EQ(dc.SetViewportExt(70, 80), CSize(1, 1));
    EXPECT_EQ(dc.GetWindowExt(), CSize(1, 1));
    EXPECT_EQ(dc.GetViewportExt(), CSize(1, 1));
    // Origins are accepted in this mode even though extents are not: (10, 20) moves by (5, 6).
    dc.SetViewportOrg(5, 6);
    POINT p{10, 20};
    dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(p), CPoint(15, 26));

    // Mode 8 scales each axis; SetMapMode resets extents and origins.
    EXPECT_EQ(dc.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
    // The scales are 30 / 10 = 3 and -20 / 20 = -1, each axis on its own.
    dc.SetWindowExt(10, 20);
    dc.SetViewportExt(30, -20);
    p = POINT{10, 10};
    dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(p), CPoint(30, -10));

    // A zero extent counts as 1: the mapping stays finite.
    EXPECT_EQ(dc.SetWindowExt(0, 0), CSize(10, 20));
    p = POINT{2, 3};
    dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(p), CPoint(60, -60));
    dc.SetViewportExt(0, 0);
    p = POINT{7, -7};
    dc.DPtoLP(&p);
    EXPECT_EQ(CPoint(p), CPoint(7, -7));
    // With the zeros taken as 1 the scales are 100 / 1 and 1 / 100, and the smaller, 0.01, serves
    // both axes. One device unit then spans 100 logical units, which is the tolerance allowed
    // below.
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(0, 100);
    dc.SetViewportExt(100, 0);
    p = POINT{1000, 1000};
    dc.LPtoDP(&p);
    dc.DPtoLP(&p);
    EXPECT_LE(std::abs(p.x - 1000), 100);
    EXPECT_LE(std::abs(p.y - 1000), 100);
}

TEST(DisplayContext, TextOfCDC3D2IsMappedClippedAndMeasuredInLogicalUnits)
{
    CRecordingDC device;
    CDC3D2 dc(&device);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(200, 200);
    dc.SetViewportExt(100, -100);
    dc.SetViewportOrg(50, 60);
    // The text position is compared with this rectangle in logical units, before mapping: x = 41
    // is outside, 40 is still inside.
    dc.SetClipRect(RECT{0, 0, 40, 40});
    dc.m_bClip = TRUE;

    // Skipped text still reports success, so the return value does not tell whether anything was
    // drawn.
    EXPECT_TRUE(dc.TextOut(41, 10, "out"));
    EXPECT_TRUE(dc.TextOutClipped(10, -1, "out"));
    EXPECT_TRUE(device.GetRecords().empty());
    dc.TextOut(40, 40, "a"); // on the border
    dc.TextOutClipped(10, 20, "b");
    const auto texts = RecordsOf(device, Kind::Text);
    ASSERT_EQ(texts.size(), 2u);
    // The scales are 0.5 and -0.5, so (40, 40) lands at 50 + 20 = 70 and 60 - 20 = 40.
    EXPECT_TRUE(SameDevicePoint(texts[0]->points[0], POINT{70, 40}));
    EXPECT_TRUE(SameDevicePoint(texts[1]->points[0], POINT{55, 50}));

    // The recording device's system font: 16 high, ascent 13, descent 3,
    // characters 10 wide, all in device units; here 2 logical units each.
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, 32);
    EXPECT_EQ(tm.tmAscent, 26);
    EXPECT_EQ(tm.tmDescent, 6);
    EXPECT_EQ(tm.tmAveCharWidth, 20);
    EXPECT_EQ(dc.GetTextExtent("abc", 3), CSize(60, 32));
    EXPECT_EQ(dc.GetTextExtent(CString("abc")), CSize(30, 16)) << "the string forms are not scaled";
    EXPECT_EQ(dc.GetTextExtent(CString("abc"), 2), CSize(20, 16));
    // A count beyond the end of the string is cut to its length, here 3 characters of 10.
    EXPECT_EQ(dc.GetTextExtent(CString("abc"), 9), CSize(30, 16));

    int pair[2] = {16, 10};
    // CDC3D2 leaves the pair as it is despite its scale of 0.5, unlike CDC3D in the next test.
    dc.DeviceToLogicalSize(pair);
    EXPECT_EQ(pair[0], 16);
    EXPECT_EQ(pair[1], 10);
}

TEST(DisplayContext, FontSizesOfCDC3DFollowTheBorrowedMapping)
{
    CRecordingDC device;
    device.SetMapMode(MM_ANISOTROPIC);
    device.SetWindowExt(300, 100);
    device.SetViewportExt(100, -200);
    CDC3D dc(&device);
    EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
    EXPECT_EQ(dc.GetWindowExt(), CSize(300, 100));
    int pair[2] = {20, 10}; // height, width in device units
    // The height is divided by 200 / 100 = 2 and the width by 100 / 300, giving 10 and 30. The
    // negative viewport height does not make the size negative.
    dc.DeviceToLogicalSize(pair);
    EXPECT_EQ(pair[0], 10);
    EXPECT_EQ(pair[1], 30);
}

TEST(DisplayContext, ClipBoxFillAndModelPointOfCDC3D2)
{
    CRecordingDC device; // 1000 x 800
    CDC3D2 dc(&device);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(500, 400);
    dc.SetViewportExt(1000, 800);
    RECT box{};
    // The device area of 1000 x 800 comes back in logical units, halved by the scale of 2.
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(CRect(box), CRect(0, 0, 500, 400));

    CBrush brush(RGB(1, 2, 3));
    const RECT r{10, 10, 20, 30};
    dc.FillRect(&r, &brush);
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{"FillRect (20,20,40,60) RGB(1,2,3)"}));

    // With the window origin at 0 and no offset: x / sx and -y / sy.
    EXPECT_EQ(dc.LogicalToModel(POINT{10, -20}), CVertex(5, 10, 0));
}
