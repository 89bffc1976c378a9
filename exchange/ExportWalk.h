// The export walk that the four writers share. CExportWalk visits the
// object tree of an export once, in member order, and hands each object to
// the format's sink by its kind: point, segment, line, arc, spline,
// surface, solid, mesh, group begin and end, or other. What a format leaves
// out is said in its sink: a kind it cannot hold answers NotWritten (the
// defaults below), and the walk counts those objects so that the export
// reports them once when it is done ("n objects not written: ...").
//
// Per object, in this order: hidden objects (visible bit clear) are passed
// over unless the sink writes them; EnterObject; the kind's call (a group:
// GroupBegin, its members, GroupEnd); LeaveObject; then, unless the object
// failed, the sink's Step (progress and cancel), also for hidden objects.
// The first failure or cancel ends the walk.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Types.h"

class CCircle;
class CEdge;
class CGeo;
class CGeoVertex;
class CGroup;
class CLine;
class CMSBO;
class CSpline;
class CSurface;
class CTrirep;

// The sink's answer for one object.
enum class ExportResult {
    Written,    // written (or deliberately nothing, such as an empty mesh)
    NotWritten, // the format cannot hold it: counted and reported
    Failed,     // a writer failed: the walk ends
};

class CExportSink {
public:
    virtual ~CExportSink() = default;

    // Whether objects whose visible bit is clear are written too.
    virtual bool WritesHiddenObjects() const { return false; }
    // Around the kind's call of every object that is written.
    virtual void EnterObject(CGeo& object);
    virtual void LeaveObject(CGeo& object, bool ok);
    // After every object, hidden ones included: progress and cancel; false
    // ends the walk. The default steps the progress and asks for a cancel.
    virtual bool Step(CGeo& object);

    virtual ExportResult Point(CGeoVertex& point);
    virtual ExportResult Segment(CEdge& edge);
    virtual ExportResult Line(CLine& line); // infinite lines
    virtual ExportResult Arc(CCircle& arc);
    virtual ExportResult Spline(CSpline& spline);
    virtual ExportResult Surface(CSurface& surface);
    virtual ExportResult Solid(CMSBO& solid);
    virtual ExportResult Mesh(CTrirep& mesh);
    // A group is written by its members between these two; false fails.
    virtual bool GroupBegin(CGroup& group);
    virtual bool GroupEnd(CGroup& group);
    // Objects of no kind above (planes, vectors, conics).
    virtual ExportResult Other(CGeo& object);
};

class CExportWalk {
public:
    explicit CExportWalk(CExportSink& sink) : m_Sink(sink) {}
    CExportWalk(const CExportWalk&) = delete;
    CExportWalk& operator=(const CExportWalk&) = delete;

    // One object and everything in it; false when the sink failed or the
    // walk was cancelled. A null object is nothing (true, no step).
    bool Visit(CGeo* object);

    // Objects the format could not hold since the last Reset, and the
    // language texts of their kinds in the order first met.
    int GetNotWrittenCount() const { return m_NotWritten; }
    const std::vector<UINT>& GetNotWrittenKinds() const { return m_Kinds; }
    // Counts parts of an object that the format could not hold while it
    // wrote the rest (such as the facets of a mesh), under the language text
    // naming that part; reported with the objects not written.
    void CountNotWritten(UINT kindText, int count = 1);
    void Reset();
    // The message of the objects not written ("n objects not written:
    // kinds"); empty when every object was written.
    CString NotWrittenText() const;
    // Shows that message once, when there is one.
    void ReportNotWritten() const;

private:
    ExportResult Dispatch(CGeo& object);
    void CountNotWritten(const CGeo& object);

    CExportSink& m_Sink;
    int m_NotWritten = 0;
    std::vector<UINT> m_Kinds;
};

// Language texts of the export report.
enum : UINT {
    IDS_EXPORT_CAPTION = 13022,     // caption of the export's messages
    IDS_EXPORT_NOT_WRITTEN = 13023, // %d objects, %s their kinds
    // Names of the object kinds in that message.
    IDS_EXPORT_KIND_POINT = 13030,
    IDS_EXPORT_KIND_VECTOR = 13031,
    IDS_EXPORT_KIND_SEGMENT = 13032,
    IDS_EXPORT_KIND_LINE = 13033,
    IDS_EXPORT_KIND_PLANE = 13034,
    IDS_EXPORT_KIND_ARC = 13035,
    IDS_EXPORT_KIND_CURVE = 13036,
    IDS_EXPORT_KIND_SURFACE = 13037,
    IDS_EXPORT_KIND_SOLID = 13038,
    IDS_EXPORT_KIND_MESH = 13039,
    IDS_EXPORT_KIND_OTHER = 13047,
};

// The language text naming the kind of an object.
UINT ExportKindText(const CGeo& object);

// The tolerance of converting an object for a format: the share of the
// largest side of the object's bounding box (a flat box counts with its
// size, an empty one as 0), limited to [minimum, maximum].
double ConversionTolerance(const CGeo& object, double share, double minimum, double maximum);
// The same without limits.
double ConversionTolerance(const CGeo& object, double share);
