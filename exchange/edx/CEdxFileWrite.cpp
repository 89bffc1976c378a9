// Writing side of CEdxFile: the line output, the number rule and the
// records of curves, surfaces, meshes and groups.
#include "exchange/edx/CEdxFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "exchange/ReaderMessages.h"
#include "exchange/ExchangeNumbers.h"
#include "exchange/ExportWalk.h"
#include "geometry/core/CBox3D.h"
#include "geometry/core/CGeo.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/CArray.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TempFile.h"

namespace {

// A number token with its separator and terminator.
constexpr size_t WRITE_TOKEN_SIZE = 48;
// Key of the typed records and groups written.
constexpr char RECORD_KEY[] = "{0:";

// The name as written: double quotes become single ones (they would end the
// quoted text), shortened so that it fits EDX_MAX_NAME with its quotes
// without cutting a multi-byte character.
std::string WritableName(const CString& name)
{
    std::string s = name.GetString();
    std::replace(s.begin(), s.end(), '"', '\'');
    const size_t room = size_t(EDX_MAX_NAME - 2);
    if (s.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        s.resize(cut);
    }
    return s;
}

} // namespace

void CEdxFile::FlushLine()
{
    m_Line[m_LineLength] = '\n';
    CStdioFile::Write(m_Line, UINT(m_LineLength + 1));
    m_LineLength = 0;
}

void CEdxFile::WriteText(const char* text)
{
    size_t len = std::strlen(text);
    if (m_LineLength > 0 && size_t(m_LineLength) + len > size_t(EDX_LINE_LENGTH))
        FlushLine();
    // Pieces are short (keywords, numbers, point brackets); a longer one
    // would still go out in lines of the limit.
    while (len > 0) {
        const size_t n = std::min(len, size_t(EDX_LINE_LENGTH - m_LineLength));
        std::memcpy(m_Line + m_LineLength, text, n);
        m_LineLength += int(n);
        text += n;
        len -= n;
        if (len > 0)
            FlushLine();
    }
}

void CEdxFile::WriteQuotedName(const CString& name, const char* lead)
{
    // The lead (a group's record key) stays on the line of the opening
    // quote: a reader expects the name right after the key.
    const size_t leadLength = std::strlen(lead);
    std::string quoted(lead);
    quoted += '"';
    quoted += WritableName(name);
    quoted += '"';
    if (size_t(m_LineLength) + quoted.size() <= size_t(EDX_LINE_LENGTH)) {
        WriteText(quoted.c_str());
        return;
    }
    if (quoted.size() <= size_t(EDX_LINE_LENGTH)) {
        FlushLine();
        WriteText(quoted.c_str());
        return;
    }
    // Longer than a line: cut with a closing quote at the line's end and
    // reopened on the next line. The first cut leaves the lead, the opening
    // quote and at least one character of the name on its line.
    std::string rest = quoted;
    size_t keep = leadLength + 1;
    while (size_t(m_LineLength) + rest.size() > size_t(EDX_LINE_LENGTH)) {
        if (size_t(m_LineLength) + keep >= size_t(EDX_LINE_LENGTH - 1))
            FlushLine();
        const size_t n = size_t(EDX_LINE_LENGTH - 1 - m_LineLength);
        std::memcpy(m_Line + m_LineLength, rest.data(), n);
        m_LineLength += int(n);
        m_Line[m_LineLength++] = '"';
        FlushLine();
        // The last character taken becomes the next line's opening quote.
        rest[n - 1] = '"';
        rest.erase(0, n - 1);
        keep = 1;
    }
    WriteText(rest.c_str());
}

void CEdxFile::WriteNumbers(const double* values, int count)
{
    ExchangeNumberStyle style;
    style.decimals = m_Decimals;
    style.integralTolerance = m_Tolerance;
    style.nearZeroKeepsDigits = true;
    // Without a number of decimals chosen, every value reads back exactly.
    style.roundTrip = m_Decimals == 0;
    for (int i = 0; i < count; ++i) {
        std::string token = i > 0 ? "," : "";
        token += FormatExchangeNumber(values[i], style);
        WriteText(token.c_str());
    }
}

void CEdxFile::WritePoint(const double* values, int count)
{
    // Trailing coordinates within the tolerance are left out.
    while (count > 0 && !(std::fabs(values[count - 1]) > m_Tolerance))
        --count;
    WriteText(".(");
    WriteNumbers(values, count);
    WriteText(")");
}

void CEdxFile::WritePoints(const CVertexArray& points)
{
    WriteText(RECORD_KEY);
    for (INT_PTR i = 0; i < points.GetSize(); ++i) {
        if (i > 0)
            WriteText(",");
        const CVertex& p = points[i];
        const double v[EDX_POINT_VALUES] = {p.x, p.y, p.z};
        WritePoint(v, EDX_POINT_VALUES);
    }
    WriteText("}");
}

void CEdxFile::WriteDegrees(const CByteArray& degrees)
{
    WriteText("{");
    for (INT_PTR i = 0; i < degrees.GetSize(); ++i) {
        char token[WRITE_TOKEN_SIZE];
        NumPrintf(token, sizeof token, i > 0 ? ",%d" : "%d", int(degrees[i]));
        WriteText(token);
    }
    WriteText("}");
}

bool CEdxFile::StepProgress()
{
    g_Progress.Command(PROGRESS_STEP);
    m_Cancel = g_Progress.QueryCancel();
    return m_Cancel == 0;
}

void CEdxFile::WriteChain(const CCseg& source)
{
    CCseg chain(source);
    chain.ResetKnots();
    std::unique_ptr<CVertexArray> points(chain.NewVertexArray());
    std::unique_ptr<CByteArray> degrees(chain.NewDegreeByteArray());
    if (!points || !degrees || degrees->GetSize() == 0)
        return;
    char head[WRITE_TOKEN_SIZE];
    NumPrintf(head, sizeof head, "{0:UT%d,", int(EDX_TYPE_CURVE));
    WriteText(head);
    WritePoints(*points);
    WriteText(",");
    WriteDegrees(*degrees);
    WriteText("}");
}

ExportResult CEdxFile::Segment(CEdge& edge)
{
    if (!m_WriteFlags[EDX_WRITE_CURVES])
        return ExportResult::Written;
    // The segment's Bezier form: a straight chain of degree 1.
    std::unique_ptr<CGeo> chain(edge.ToBezier(0.0));
    if (!chain || !chain->IsCseg())
        chain = std::make_unique<CCseg>(static_cast<const CGeo&>(edge));
    WriteChain(static_cast<const CCseg&>(*chain));
    return ExportResult::Written;
}

ExportResult CEdxFile::Arc(CCircle& arc)
{
    if (!m_WriteFlags[EDX_WRITE_CURVES])
        return ExportResult::Written;
    // The mixed form of a curve record: start, centre, a point whose z is
    // the negated signed radius (above the centre), end; degree code 19.
    CVertexArray points;
    points.Add(arc.m_StartPoint);
    points.Add(arc.m_Center);
    points.Add(CVertex(arc.m_Center.x, arc.m_Center.y, -arc.m_Radius));
    points.Add(arc.m_EndPoint);
    CByteArray degrees;
    degrees.Add(BYTE(EDX_ARC_DEGREE));
    char head[WRITE_TOKEN_SIZE];
    NumPrintf(head, sizeof head, "{0:UT%d,", int(EDX_TYPE_CURVE));
    WriteText(head);
    WritePoints(points);
    WriteText(",");
    WriteDegrees(degrees);
    WriteText("}");
    return ExportResult::Written;
}

ExportResult CEdxFile::Spline(CSpline& curve)
{
    if (!m_WriteFlags[EDX_WRITE_CURVES])
        return ExportResult::Written;
    if (curve.IsCseg()) {
        WriteChain(static_cast<const CCseg&>(curve));
        return ExportResult::Written;
    }
    if (curve.IsCpoly()) {
        // The power form converts exactly.
        WriteChain(CCseg(static_cast<const CCpoly&>(curve)));
        return ExportResult::Written;
    }
    if (curve.IsCnurb()) {
        std::unique_ptr<CGeo> bezier(curve.ToBezier(EDX_CURVE_CONVERSION_TOL));
        if (bezier && bezier->IsCseg()) {
            WriteChain(static_cast<const CCseg&>(*bezier));
            return ExportResult::Written;
        }
    }
    return ExportResult::NotWritten;
}

void CEdxFile::WriteBezSurf(const CBezSurf& source)
{
    if (source.m_PatchCount <= 0 || source.m_nU <= 0 || source.m_nV <= 0)
        return;
    CBezSurf surface(source);
    // A surface without loops is written with its parameter rectangle.
    if (surface.GetTrimLoopCount() == 0)
        surface.ResetTrimLoops();
    surface.TrimLoopsToSpanParams();
    surface.UnifyPatchDegrees();
    std::unique_ptr<CVertexMatrix> rows(surface.NewControlMatrix());
    std::unique_ptr<CByteArray> du(surface.NewDegreeRowU(0));
    std::unique_ptr<CByteArray> dv(surface.NewDegreeColumnV(0));
    if (!rows || !du || !dv)
        return;

    char head[WRITE_TOKEN_SIZE];
    NumPrintf(head, sizeof head, "{0:UT%d,", int(EDX_TYPE_SURFACE));
    WriteText(head);
    WriteText(RECORD_KEY);
    for (INT_PTR r = 0; r < rows->GetSize(); ++r) {
        if (r > 0)
            WriteText(",");
        WritePoints(*rows->GetAt(r));
    }
    WriteText("},");
    WriteDegrees(*du);
    WriteText(",");
    WriteDegrees(*dv);
    WriteText(",");
    NumPrintf(head, sizeof head, "{{0:UT%d,", int(EDX_TYPE_LOOPS));
    WriteText(head);
    for (int l = 0; l < surface.GetTrimLoopCount(); ++l) {
        if (l > 0)
            WriteText(",0,");
        const CVertexArray& loop = *surface.GetTrimLoop(l);
        for (INT_PTR i = loop.GetSize() - 1; i >= 0; --i) {
            const double uv[EDX_LOOP_VALUES] = {loop[i].x, loop[i].y};
            WritePoint(uv, EDX_LOOP_VALUES);
            if (i > 0)
                WriteText(",");
        }
    }
    WriteText("},6:},{");
    WriteQuotedName(source.GetName());
    WriteText(",3:}");
    const int color = RgbToEdxColor(source.m_Color);
    if (color > 0) {
        NumPrintf(head, sizeof head, ",%d:{1:%d:%d}", EDX_COLOR_FIELD, EDX_COLOR_INDEX_FIELD, color);
        WriteText(head);
    }
    WriteText("}");
}

ExportResult CEdxFile::Surface(CSurface& surface)
{
    if (!m_WriteFlags[EDX_WRITE_SURFACES])
        return ExportResult::Written;
    if (surface.IsBezSurf()) {
        WriteBezSurf(static_cast<const CBezSurf&>(surface));
        return ExportResult::Written;
    }
    if (surface.IsNurbsSurf()) {
        std::unique_ptr<CGeo> bezier(surface.ToBezier(ConversionTolerance(surface, EDX_SURFACE_CONVERSION_SHARE)));
        if (bezier && bezier->IsBezSurf()) {
            // The converted surface carries the source's name and colour.
            auto& converted = static_cast<CBezSurf&>(*bezier);
            converted.SetName(surface.GetName());
            converted.m_Color = surface.m_Color;
            WriteBezSurf(converted);
            return ExportResult::Written;
        }
    }
    return ExportResult::NotWritten;
}

ExportResult CEdxFile::Mesh(CTrirep& object)
{
    CTrirep* mesh = object.GetMesh();
    if (!m_WriteFlags[EDX_WRITE_MESHES] || !mesh || !mesh->GetTriangles() || !mesh->GetVertices())
        return ExportResult::Written;
    const INT_PTR vertexCount = mesh->GetVertices()->GetSize();
    for (INT_PTR i = 0; i < mesh->GetTriangles()->GetSize(); ++i) {
        const CTripel* t = mesh->GetTriangles()->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        bool valid = true;
        for (int c = 0; c < 3; ++c)
            valid = valid && t->m_VertexCorners[c] >= 0 && t->m_VertexCorners[c] < vertexCount;
        if (!valid)
            continue;
        CBezSurf triangle((*mesh->GetVertices())[t->m_VertexCorners[0]], (*mesh->GetVertices())[t->m_VertexCorners[1]],
                          (*mesh->GetVertices())[t->m_VertexCorners[2]], EDX_TRIANGLE_NAME);
        triangle.m_Color = mesh->m_Color;
        WriteBezSurf(triangle);
        if (!StepProgress())
            return ExportResult::Failed;
    }
    return ExportResult::Written;
}

bool CEdxFile::GroupBegin(CGroup& group)
{
    // Groups deeper than the reader takes are not written: their members
    // go into the deepest group written, so that every file written reads
    // back whole.
    if (m_WriteFlags[EDX_WRITE_GROUPS] && ++m_GroupDepth <= EDX_MAX_NESTING) {
        WriteQuotedName(group.GetName(), RECORD_KEY);
        WriteText(",");
    }
    return true;
}

bool CEdxFile::GroupEnd(CGroup&)
{
    if (m_WriteFlags[EDX_WRITE_GROUPS] && m_GroupDepth-- <= EDX_MAX_NESTING)
        WriteText("}");
    return true;
}

bool CEdxFile::Step(CGeo&)
{
    return StepProgress();
}

bool CEdxFile::Export(const CString& path, CGeo* root)
{
    m_LineLength = 0;
    m_Cancel = 0;
    m_GroupDepth = 0;
    if (!CStdioFile::Open(path.GetString(), CFile::modeCreate | CFile::modeWrite | CFile::typeText |
                                                CFile::modeNoInherit | modeReplaceOnClose))
        return false;
    m_BaseName = AfxGetFileName(path.GetString());
    const CString statusText = AfxLoadString(IDS_PROGRESS_WRITING) + m_BaseName;
    g_Progress.BeginSteps(EDX_PROGRESS_KIND_EXPORT, statusText, IDS_PROGRESS_CANCEL,
                          root ? root->GetObjectCount() : 0);
    m_Walk.Reset();
    bool ok = false;
    try {
        ok = m_Walk.Visit(root);
        if (ok) {
            if (m_LineLength > 0)
                FlushLine();
            CStdioFile::Close();
        }
    } catch (const CException&) {
        ok = false;
    }
    if (!ok)
        Abort(); // the target stays as it was
    g_Progress.Command(PROGRESS_STOP, 0);
    if (ok)
        m_Walk.ReportNotWritten();
    return ok;
}
