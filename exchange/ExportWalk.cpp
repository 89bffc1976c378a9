/*
 * Walks an object tree depth first, hands its objects to a sink and keeps a tally of what the sink
 * could not write. Visit and Dispatch call each other: Visit handles visibility, the enter and
 * leave calls, the counting and the step, while Dispatch picks the sink's method and sends a
 * group's members back to Visit. A failure or cancel inside a group makes that group fail in turn.
 * The tally is one total plus a list of distinct kinds, from which NotWrittenText builds the
 * message.
 */
#include "exchange/ExportWalk.h"

#include <algorithm>
#include <limits>

#include "exchange/ReaderMessages.h"
#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CGeo.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/Visibility.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CSpline.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

// ---------------------------------------------------------------------------
// The sink's defaults: nothing written, except groups, whose members are.
// ---------------------------------------------------------------------------

void CExportSink::EnterObject(CGeo&) {}
void CExportSink::LeaveObject(CGeo&, bool) {}

bool CExportSink::Step(CGeo&)
{
    g_Progress.Command(PROGRESS_STEP);
    return g_Progress.QueryCancel() == 0;
}

ExportResult CExportSink::Point(CGeoVertex&) { return ExportResult::NotWritten; }
ExportResult CExportSink::Segment(CEdge&) { return ExportResult::NotWritten; }
ExportResult CExportSink::Line(CLine&) { return ExportResult::NotWritten; }
ExportResult CExportSink::Arc(CCircle&) { return ExportResult::NotWritten; }
ExportResult CExportSink::Spline(CSpline&) { return ExportResult::NotWritten; }
ExportResult CExportSink::Surface(CSurface&) { return ExportResult::NotWritten; }
ExportResult CExportSink::Solid(CMSBO&) { return ExportResult::NotWritten; }
ExportResult CExportSink::Mesh(CTrirep&) { return ExportResult::NotWritten; }
// True by default, so a sink that does not override the group calls still gets the members.
bool CExportSink::GroupBegin(CGroup&) { return true; }
bool CExportSink::GroupEnd(CGroup&) { return true; }
ExportResult CExportSink::Other(CGeo&) { return ExportResult::NotWritten; }

// ---------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------

ExportResult CExportWalk::Dispatch(CGeo& object)
{
    // Every class of the kernel answers at most one of these tests.
    if (object.IsGroup()) {
        auto& group = static_cast<CGroup&>(object);
        if (!m_Sink.GroupBegin(group))
            return ExportResult::Failed;
        // Each member goes through the whole of Visit, so hidden members and nested groups follow
        // the same rules. After a failure or cancel in here GroupEnd is not called, but the
        // group's LeaveObject still is, with ok false.
        if (!group.VisitMembers([this](CGeo& member) { return Visit(&member); }))
            return ExportResult::Failed;
        return m_Sink.GroupEnd(group) ? ExportResult::Written : ExportResult::Failed;
    }
    if (object.IsVertex())
        return m_Sink.Point(static_cast<CGeoVertex&>(object));
    if (object.IsEdge())
        return m_Sink.Segment(static_cast<CEdge&>(object));
    if (object.IsLine())
        return m_Sink.Line(static_cast<CLine&>(object));
    if (object.IsCircle())
        return m_Sink.Arc(static_cast<CCircle&>(object));
    if (object.IsSpline())
        return m_Sink.Spline(static_cast<CSpline&>(object));
    if (object.IsSurface())
        return m_Sink.Surface(static_cast<CSurface&>(object));
    if (object.IsMSBO())
        return m_Sink.Solid(static_cast<CMSBO&>(object));
    if (object.IsTrirep())
        return m_Sink.Mesh(static_cast<CTrirep&>(object));
    // Planes and vectors have no test above and end here; ExportKindText still names them
    // separately.
    return m_Sink.Other(object);
}

bool CExportWalk::Visit(CGeo* object)
{
    if (!object)
        return true;
    bool ok = true;
    // Unless the sink writes hidden objects, a hidden group is skipped whole: its members are not
    // visited and the group takes a single step.
    if (IsShown(*object) || m_Sink.WritesHiddenObjects()) {
        m_Sink.EnterObject(*object);
        const ExportResult result = Dispatch(*object);
        // Dispatch answers only Written or Failed for a group, so a group is never counted itself;
        // its members are.
        if (result == ExportResult::NotWritten)
            CountNotWritten(*object);
        ok = result != ExportResult::Failed;
        m_Sink.LeaveObject(*object, ok);
    }
    return ok && m_Sink.Step(*object);
}

void CExportWalk::CountNotWritten(const CGeo& object)
{
    CountNotWritten(ExportKindText(object));
}

void CExportWalk::CountNotWritten(UINT kindText, int count)
{
    // A caller can pass a computed count unchecked: zero or less adds neither to the total nor to
    // the kinds.
    if (count <= 0)
        return;
    m_NotWritten += count;
    if (std::find(m_Kinds.begin(), m_Kinds.end(), kindText) == m_Kinds.end())
        m_Kinds.push_back(kindText);
}

void CExportWalk::Reset()
{
    // Visit does not clear the tally, so a walk used for a second export adds to the first one's
    // count unless this is called in between.
    m_NotWritten = 0;
    m_Kinds.clear();
}

CString CExportWalk::NotWrittenText() const
{
    if (m_NotWritten == 0)
        return CString();
    std::string kinds;
    for (const UINT kind : m_Kinds) {
        if (!kinds.empty())
            kinds += ", ";
        kinds += AfxLoadString(kind).GetString();
    }
    // "ds" must match the arguments, an int and a C string. The total covers all kinds together:
    // three planes and two lines give 5, followed by both names.
    return FormatMessageText(IDS_EXPORT_NOT_WRITTEN, "ds", m_NotWritten, kinds.c_str());
}

void CExportWalk::ReportNotWritten() const
{
    const CString text = NotWrittenText();
    if (!text.IsEmpty())
        MessageBox(text, AfxLoadString(IDS_EXPORT_CAPTION), MB_OK | MB_ICONWARNING);
}

UINT ExportKindText(const CGeo& object)
{
    if (object.IsVertex())
        return IDS_EXPORT_KIND_POINT;
    if (object.IsVektor())
        return IDS_EXPORT_KIND_VECTOR;
    if (object.IsEdge())
        return IDS_EXPORT_KIND_SEGMENT;
    if (object.IsLine())
        return IDS_EXPORT_KIND_LINE;
    if (object.IsPlane())
        return IDS_EXPORT_KIND_PLANE;
    if (object.IsCircle())
        return IDS_EXPORT_KIND_ARC;
    if (object.IsSpline())
        return IDS_EXPORT_KIND_CURVE;
    if (object.IsSurface())
        return IDS_EXPORT_KIND_SURFACE;
    if (object.IsMSBO())
        return IDS_EXPORT_KIND_SOLID;
    if (object.IsTrirep())
        return IDS_EXPORT_KIND_MESH;
    return IDS_EXPORT_KIND_OTHER;
}

double ConversionTolerance(const CGeo& object, double share, double minimum, double maximum)
{
    const CBox3D box = object.GetBoundingBox();
    // A flat object's box has no depth but still its size.
    const double side = box.HasPoints() ? box.MaxExtent() : 0.0;
    // With a share of 0.001 a side of 200 gives 0.2, cut to 0.1 if that is the maximum; an empty
    // box gives 0, raised to the minimum. std::clamp requires that minimum is not above maximum.
    return std::clamp(share * side, minimum, maximum);
}

double ConversionTolerance(const CGeo& object, double share)
{
    return ConversionTolerance(object, share, 0.0, std::numeric_limits<double>::infinity());
}
