// Reading and writing of EDX files; see CEdxFile.h.
#include "exchange/edx/CEdxFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "exchange/ReaderMessages.h"
#include "exchange/ExchangeNumbers.h"
#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CGeo.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/CArray.h"
#include "platform/CObArray.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TempFile.h"

namespace {

constexpr COLORREF EDX_COLORS[EDX_COLOR_COUNT] = {
    RGB(255, 255, 255), RGB(102, 255, 255), RGB(255, 0, 0),   RGB(255, 0, 171),
    RGB(0, 255, 0),     RGB(128, 0, 255),   RGB(255, 255, 0), RGB(0, 0, 255),
    RGB(255, 0, 255),   RGB(255, 0, 84),    RGB(255, 171, 0), RGB(191, 255, 0),
    RGB(0, 255, 148),   RGB(0, 148, 255),   RGB(89, 166, 166), RGB(156, 201, 201),
};

// A number token with its separator and terminator.
constexpr size_t TOKEN_SIZE = 48;
// Largest file read into memory.
constexpr ULONGLONG MAX_FILE_SIZE = 0x40000000ull;
// Block size of the file read.
constexpr UINT READ_BLOCK = 1u << 20;
// Key of the typed records and groups written.
constexpr char RECORD_KEY[] = "{0:";

bool IsNumberStart(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) || (c != 0 && std::strchr(".-+EeDd", c) != nullptr);
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

int ProgressValue(long long v)
{
    return v > INT_MAX ? INT_MAX : int(v);
}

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

long long SumOf(const CByteArray& degrees)
{
    long long sum = 0;
    for (INT_PTR i = 0; i < degrees.GetSize(); ++i)
        sum += degrees[i];
    return sum;
}

bool DegreesInRange(const CByteArray& degrees, bool arcs)
{
    if (degrees.GetSize() == 0)
        return false;
    for (INT_PTR i = 0; i < degrees.GetSize(); ++i) {
        const int d = degrees[i];
        if ((d < 1 || d > EDX_MAX_DEGREE) && !(arcs && d == EDX_ARC_DEGREE))
            return false;
    }
    return true;
}

} // namespace

int RgbToEdxColor(COLORREF color)
{
    if (color & GEO_NO_COLOR)
        return 0;
    int best = 1;
    long long bestSum = LLONG_MAX;
    for (int i = 1; i < EDX_COLOR_COUNT; ++i) {
        const long long dr = int(GetRValue(color)) - int(GetRValue(EDX_COLORS[i]));
        const long long dg = int(GetGValue(color)) - int(GetGValue(EDX_COLORS[i]));
        const long long db = int(GetBValue(color)) - int(GetBValue(EDX_COLORS[i]));
        const long long sum = dr * dr + dg * dg + db * db;
        if (sum == 0)
            return i;
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return best;
}

COLORREF EdxColorToRgb(int index)
{
    return EDX_COLORS[std::clamp(index, 0, EDX_COLOR_COUNT - 1)];
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

CEdxFile::CEdxFile() = default;

CEdxFile::~CEdxFile()
{
    // An export is over when Export returns: a file still open here is a
    // read, or an export cut short, which must not replace its target.
    if (IsOpen())
        Abort();
}

void CEdxFile::SetPrecision(int decimals)
{
    m_Decimals = decimals;
    m_Tolerance = decimals == 0 ? EDX_DEFAULT_TOLERANCE : 1.0 / IntPower(10.0, decimals);
}

void CEdxFile::SetWriteFlag(int index, int value)
{
    if (index >= 0 && index < EDX_WRITE_FLAG_COUNT)
        m_WriteFlags[index] = value;
}

void CEdxFile::Close()
{
    if (IsOpen())
        CStdioFile::Close();
    m_Buffer.reset();
    m_BufferSize = 0;
    m_Cursor = nullptr;
    m_GroupCounter = 0;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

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

void CEdxFile::WriteQuotedName(const CString& name)
{
    std::string quoted(1, '"');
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
    // reopened on the next line.
    std::string rest = quoted;
    while (size_t(m_LineLength) + rest.size() > size_t(EDX_LINE_LENGTH)) {
        if (m_LineLength >= EDX_LINE_LENGTH - 2)
            FlushLine();
        const size_t n = size_t(EDX_LINE_LENGTH - 1 - m_LineLength);
        std::memcpy(m_Line + m_LineLength, rest.data(), n);
        m_LineLength += int(n);
        m_Line[m_LineLength++] = '"';
        FlushLine();
        // The last character taken becomes the next line's opening quote.
        rest[n - 1] = '"';
        rest.erase(0, n - 1);
    }
    WriteText(rest.c_str());
}

void CEdxFile::WriteNumbers(const double* values, int count)
{
    ExchangeNumberStyle style;
    style.decimals = m_Decimals;
    style.integralTolerance = m_Tolerance;
    style.nearZeroKeepsDigits = true;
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
        char token[TOKEN_SIZE];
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
    char head[TOKEN_SIZE];
    NumPrintf(head, sizeof head, "{0:UT%d,", int(EDX_TYPE_CURVE));
    WriteText(head);
    WritePoints(*points);
    WriteText(",");
    WriteDegrees(*degrees);
    WriteText("}");
}

bool CEdxFile::WriteCurve(CGeo* curve)
{
    if (!m_WriteFlags[EDX_WRITE_CURVES])
        return true;
    if (curve->IsCseg()) {
        WriteChain(static_cast<const CCseg&>(*curve));
    } else if (curve->IsCnurb()) {
        std::unique_ptr<CGeo> bezier(curve->ToBezier(EDX_CURVE_CONVERSION_TOL));
        if (bezier && bezier->IsCseg())
            WriteChain(static_cast<const CCseg&>(*bezier));
    }
    return true;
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

    char head[TOKEN_SIZE];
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

bool CEdxFile::WriteSurface(CGeo* surface)
{
    if (!m_WriteFlags[EDX_WRITE_SURFACES])
        return true;
    if (surface->IsBezSurf()) {
        WriteBezSurf(static_cast<const CBezSurf&>(*surface));
    } else if (surface->IsNurbsSurf()) {
        const CBox3D box = surface->GetBoundingBox();
        // A flat surface's box has no depth but still its size.
        const double side = box.HasPoints() ? box.MaxExtent() : 0.0;
        std::unique_ptr<CGeo> bezier(surface->ToBezier(EDX_SURFACE_CONVERSION_SHARE * side));
        if (bezier && bezier->IsBezSurf()) {
            // The converted surface carries the source's name and colour.
            auto& converted = static_cast<CBezSurf&>(*bezier);
            converted.SetName(surface->GetName());
            converted.m_Color = surface->m_Color;
            WriteBezSurf(converted);
        }
    }
    return true;
}

bool CEdxFile::WriteMesh(CTrirep* mesh)
{
    if (!m_WriteFlags[EDX_WRITE_MESHES] || !mesh || !mesh->m_pTriangles || !mesh->m_pVertices)
        return true;
    const INT_PTR vertexCount = mesh->m_pVertices->GetSize();
    for (INT_PTR i = 0; i < mesh->m_pTriangles->GetSize(); ++i) {
        const CTripel* t = mesh->m_pTriangles->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        bool valid = true;
        for (int c = 0; c < 3; ++c)
            valid = valid && t->m_VertexCorners[c] >= 0 && t->m_VertexCorners[c] < vertexCount;
        if (!valid)
            continue;
        CBezSurf triangle((*mesh->m_pVertices)[t->m_VertexCorners[0]], (*mesh->m_pVertices)[t->m_VertexCorners[1]],
                          (*mesh->m_pVertices)[t->m_VertexCorners[2]], EDX_TRIANGLE_NAME);
        triangle.m_Color = mesh->m_Color;
        WriteBezSurf(triangle);
        if (!StepProgress())
            return false;
    }
    return true;
}

bool CEdxFile::WriteGroup(CGeo* group)
{
    const bool record = m_WriteFlags[EDX_WRITE_GROUPS] != 0;
    if (record) {
        WriteText(RECORD_KEY);
        WriteQuotedName(group->GetName());
        WriteText(",");
    }
    bool ok = true;
    if (auto* array = dynamic_cast<CGroupArray*>(group)) {
        for (INT_PTR i = 0; ok && i < array->GetMembers().GetSize(); ++i)
            ok = WriteObject(array->GetMembers().GetAt(i));
    } else if (auto* list = dynamic_cast<CGroupList*>(group)) {
        for (POSITION pos = list->GetMembers().GetHeadPosition(); ok && pos;)
            ok = WriteObject(list->GetMembers().GetNext(pos));
    }
    if (record && ok)
        WriteText("}");
    return ok;
}

bool CEdxFile::WriteObject(CGeo* object)
{
    if (!object || !(object->m_Visible & 1))
        return true;
    bool ok = true;
    if (object->IsGroup())
        ok = WriteGroup(object);
    else if (object->IsSpline())
        ok = WriteCurve(object);
    else if (object->IsSurface())
        ok = WriteSurface(object);
    else if (object->IsTrirep())
        ok = WriteMesh(object->GetMesh());
    return ok && StepProgress();
}

bool CEdxFile::Export(const CString& path, CGeo* root)
{
    m_LineLength = 0;
    m_Cancel = 0;
    if (!CStdioFile::Open(path.GetString(), CFile::modeCreate | CFile::modeWrite | CFile::typeText |
                                                CFile::modeNoInherit | modeReplaceOnClose))
        return false;
    m_BaseName = AfxGetFileName(path.GetString());
    const CString statusText = AfxLoadString(IDS_PROGRESS_WRITING) + m_BaseName;
    g_Progress.BeginSteps(EDX_PROGRESS_KIND_EXPORT, statusText, IDS_PROGRESS_CANCEL,
                          root ? root->GetObjectCount() : 0);
    bool ok = false;
    try {
        ok = WriteObject(root);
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
    return ok;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

bool CEdxFile::ReadBuffer(const CString& path)
{
    if (!CStdioFile::Open(path.GetString(), CFile::modeRead | CFile::typeText | CFile::modeNoInherit))
        return false;
    try {
        const ULONGLONG length = CStdioFile::GetLength();
        if (length > MAX_FILE_SIZE) {
            CStdioFile::Close();
            return false;
        }
        // Text mode only shortens (CR LF becomes LF): the length is room
        // enough.
        m_Buffer = std::make_unique<char[]>(size_t(length) + 1);
        size_t filled = 0;
        while (filled < size_t(length)) {
            const UINT n = Read(m_Buffer.get() + filled, UINT(std::min<size_t>(READ_BLOCK, size_t(length) - filled)));
            if (n == 0)
                break;
            filled += n;
        }
        m_Buffer[filled] = 0;
        m_BufferSize = filled;
        CStdioFile::Close();
    } catch (const CException&) {
        Abort();
        m_Buffer.reset();
        return false;
    }
    m_Cursor = m_Buffer.get();
    return true;
}

void CEdxFile::SkipBlanks()
{
    while (m_Cursor && *m_Cursor && std::isspace(static_cast<unsigned char>(*m_Cursor)))
        ++m_Cursor;
}

bool CEdxFile::SkipTo(char c)
{
    // Moves onto the next c inside the present list: a closing brace or the
    // end of the buffer before it fails.
    while (m_Cursor && *m_Cursor && *m_Cursor != c) {
        if (*m_Cursor == '}' || *m_Cursor == '{') {
            Fail();
            return false;
        }
        ++m_Cursor;
    }
    if (!m_Cursor || *m_Cursor != c) {
        Fail();
        return false;
    }
    return true;
}

bool CEdxFile::SkipKey()
{
    // A numeric key: its digits and the colon after them.
    const char* p = m_Cursor;
    while (IsDigit(*p))
        ++p;
    if (p != m_Cursor && *p == ':')
        m_Cursor = p + 1;
    return true;
}

bool CEdxFile::ReadTuple(double* values, int count)
{
    // The cursor stands after the point's opening "." or "'".
    SkipBlanks();
    if (*m_Cursor != '(') {
        Fail();
        return false;
    }
    ++m_Cursor;
    std::fill(values, values + count, 0.0);
    int index = 0;
    for (;;) {
        const char c = *m_Cursor;
        if (c == 0) {
            Fail();
            return false;
        }
        if (c == ')') {
            ++m_Cursor;
            return true;
        }
        if (c == ',') {
            if (++index >= count) {
                Fail();
                return false;
            }
            ++m_Cursor;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++m_Cursor;
        } else if (IsNumberStart(c)) {
            char token[EDX_MAX_NUMBER + 1];
            int n = 0;
            while (IsNumberStart(*m_Cursor)) {
                if (n == EDX_MAX_NUMBER) {
                    Fail();
                    return false;
                }
                token[n++] = *m_Cursor++;
            }
            token[n] = 0;
            const double v = ScanDouble(token);
            if (!std::isfinite(v)) {
                Fail();
                return false;
            }
            values[index] = v;
        } else {
            Fail();
            return false;
        }
    }
}

bool CEdxFile::ReadPoints(CVertexArray& points)
{
    // The cursor stands on the list's opening brace.
    ++m_Cursor;
    SkipKey();
    for (;;) {
        const char c = *m_Cursor;
        if (c == 0 || c == '{') {
            Fail();
            return false;
        }
        if (c == '}') {
            ++m_Cursor;
            return true;
        }
        ++m_Cursor;
        if (c != '.' && c != '\'')
            continue;
        double v[EDX_POINT_VALUES];
        if (!ReadTuple(v, EDX_POINT_VALUES))
            return false;
        points.Add(CVertex(v[0], v[1], v[2]));
    }
}

bool CEdxFile::ReadBytes(CByteArray& bytes)
{
    if (!SkipTo('{'))
        return false;
    ++m_Cursor;
    for (;;) {
        const char c = *m_Cursor;
        if (c == 0 || c == '{') {
            Fail();
            return false;
        }
        if (c == '}') {
            ++m_Cursor;
            return true;
        }
        if (IsDigit(c) || ((c == '-' || c == '+') && IsDigit(m_Cursor[1]))) {
            const char* end = nullptr;
            const int v = ScanInt(m_Cursor, &end);
            m_Cursor = end;
            // Degrees are bytes: anything else fails the list.
            if (v < 0 || v > UCHAR_MAX) {
                Fail();
                return false;
            }
            bytes.Add(BYTE(v));
        } else {
            ++m_Cursor;
        }
    }
}

bool CEdxFile::ReadLoops(CVertexMatrix& loops)
{
    // {{0:UT1034,<points>,0,<points>},6:}
    if (!SkipTo('{'))
        return false;
    ++m_Cursor;
    SkipBlanks();
    if (*m_Cursor != '{') {
        Fail();
        return false;
    }
    ++m_Cursor;
    SkipKey();
    char type[TOKEN_SIZE];
    NumPrintf(type, sizeof type, "UT%d", int(EDX_TYPE_LOOPS));
    if (std::strncmp(m_Cursor, type, std::strlen(type)) != 0) {
        Fail();
        return false;
    }
    m_Cursor += std::strlen(type);
    auto loop = std::make_unique<CVertexArray>();
    const auto closeLoop = [&](bool last) {
        if (loop->GetSize() == 0 && last && loops.GetSize() == 0)
            return true; // an empty loop list: the parameter rectangle
        if (loop->GetSize() < 2)
            return false;
        loops.Add(loop.release());
        loop = std::make_unique<CVertexArray>();
        return true;
    };
    for (;;) {
        const char c = *m_Cursor;
        if (c == 0 || c == '{') {
            Fail();
            return false;
        }
        if (c == '}') {
            ++m_Cursor;
            if (!closeLoop(true)) {
                Fail();
                return false;
            }
            break;
        }
        if (c == '.' || c == '\'') {
            ++m_Cursor;
            double v[EDX_LOOP_VALUES];
            if (!ReadTuple(v, EDX_LOOP_VALUES))
                return false;
            loop->Add(CVertex(v[0], v[1], 0.0));
        } else if (IsDigit(c)) {
            const char* end = nullptr;
            const int v = ScanInt(m_Cursor, &end);
            m_Cursor = end;
            if (v != 0 || !closeLoop(false)) {
                Fail();
                return false;
            }
        } else {
            ++m_Cursor;
        }
    }
    // The rest of the list (",6:") up to its closing brace.
    if (!SkipTo('}'))
        return false;
    ++m_Cursor;
    return true;
}

bool CEdxFile::ReadName(CString& name)
{
    // The cursor stands on the opening quote. Pieces separated only by
    // white space ("...abc"\n"def...") are one name.
    std::string text;
    for (;;) {
        ++m_Cursor;
        while (*m_Cursor && *m_Cursor != '"') {
            if (text.size() < size_t(EDX_MAX_NAME))
                text += *m_Cursor;
            ++m_Cursor;
        }
        if (*m_Cursor != '"') {
            Fail();
            return false;
        }
        ++m_Cursor;
        const char* after = m_Cursor;
        while (*after && std::isspace(static_cast<unsigned char>(*after)))
            ++after;
        if (*after != '"')
            break;
        m_Cursor = after;
    }
    name = text.c_str();
    return true;
}

int CEdxFile::ReadColorIndex()
{
    // After the name record: top-level fields counted from
    // EDX_FIRST_COUNTED_FIELD (a key sets the count, a comma raises it);
    // inside the colour field the inner key names the inner field. Ends
    // after the record's closing brace; -1 when the record does not end.
    int field = EDX_FIRST_COUNTED_FIELD;
    int level = 0;
    int inner = -1;
    int index = 0;
    for (;;) {
        const char c = *m_Cursor;
        if (c == 0) {
            Fail();
            return -1;
        }
        if (c == '{') {
            ++level;
            inner = -1;
        } else if (c == '}') {
            if (level == 0) {
                ++m_Cursor;
                return index;
            }
            --level;
        } else if (c == ',' && level == 0) {
            ++field;
        } else if (c == '"') {
            CString skipped;
            if (!ReadName(skipped))
                return -1;
            continue;
        } else if (IsDigit(c)) {
            const char* end = nullptr;
            const int v = ScanInt(m_Cursor, &end);
            m_Cursor = end;
            if (*m_Cursor == ':') {
                if (level == 0)
                    field = v;
                else if (level == 1 && field == EDX_COLOR_FIELD) {
                    inner = v;
                    if (inner == EDX_COLOR_INDEX_FIELD) {
                        ++m_Cursor;
                        if (IsDigit(*m_Cursor)) {
                            index = ScanInt(m_Cursor, &end);
                            m_Cursor = end;
                        }
                        continue;
                    }
                }
                ++m_Cursor;
            }
            continue;
        }
        ++m_Cursor;
    }
}

CGeo* CEdxFile::ReadCurve()
{
    CVertexArray points;
    CByteArray degrees;
    if (!SkipTo('{') || !ReadPoints(points) || !ReadBytes(degrees))
        return nullptr;
    // The record's closing brace.
    if (!SkipTo('}'))
        return nullptr;
    ++m_Cursor;

    bool arcs = false;
    for (INT_PTR i = 0; i < degrees.GetSize(); ++i)
        arcs = arcs || degrees[i] == EDX_ARC_DEGREE;
    if (!DegreesInRange(degrees, arcs))
        return nullptr;
    std::unique_ptr<CGeo> curve;
    if (!arcs) {
        if (points.GetSize() != SumOf(degrees) + 1)
            return nullptr;
        curve = std::make_unique<CCseg>(points, degrees);
    } else {
        // Lines from k to k + 1, arcs from k (start), k + 1 (centre), k + 3
        // (end) with the signed radius -z of point k + 2, cubics over k to
        // k + 3.
        long long needed = 1;
        for (INT_PTR i = 0; i < degrees.GetSize(); ++i)
            needed += degrees[i] == 1 ? 1 : 3;
        if (points.GetSize() != needed)
            return nullptr;
        std::vector<std::unique_ptr<CGeo>> pieces;
        CObArray chain;
        int k = 0;
        for (INT_PTR i = 0; i < degrees.GetSize(); ++i) {
            const int d = degrees[i];
            if (d == 1) {
                pieces.push_back(std::make_unique<CEdge>(points[k], points[k + 1]));
                k += 1;
            } else if (d == EDX_ARC_DEGREE) {
                pieces.push_back(std::make_unique<CCircle>(points[k + 1], points[k], points[k + 3], -points[k + 2].z));
                k += 3;
            } else {
                pieces.push_back(std::make_unique<CCseg>(1, &points[k], 3));
                k += 3;
            }
            chain.Add(pieces.back().get());
        }
        curve.reset(MakeCsegFromCurves(chain));
        if (!curve)
            return nullptr;
    }
    curve->m_Color = EDX_CURVE_COLOR;
    return curve.release();
}

CGeo* CEdxFile::ReadSurface()
{
    // The row list: point lists until its closing brace.
    CVertexMatrix rows;
    if (!SkipTo('{'))
        return nullptr;
    ++m_Cursor;
    SkipKey();
    for (;;) {
        const char c = *m_Cursor;
        if (c == 0) {
            Fail();
            return nullptr;
        }
        if (c == '}') {
            ++m_Cursor;
            break;
        }
        if (c == '{') {
            auto row = std::make_unique<CVertexArray>();
            if (!ReadPoints(*row))
                return nullptr;
            rows.Add(row.release());
        } else {
            ++m_Cursor;
        }
    }
    CByteArray du;
    CByteArray dv;
    CVertexMatrix loops;
    if (!ReadBytes(du) || !ReadBytes(dv) || !ReadLoops(loops))
        return nullptr;
    // The name record: the first quoted text before its closing brace.
    CString name;
    if (!SkipTo('{'))
        return nullptr;
    ++m_Cursor;
    while (*m_Cursor && *m_Cursor != '}' && *m_Cursor != '"' && *m_Cursor != '{')
        ++m_Cursor;
    if (*m_Cursor == '"' && !ReadName(name))
        return nullptr;
    if (!SkipTo('}'))
        return nullptr;
    ++m_Cursor;
    const int color = ReadColorIndex();
    if (color < 0)
        return nullptr;

    // Everything indexed is checked before the surface is built.
    if (!DegreesInRange(du, false) || !DegreesInRange(dv, false))
        return nullptr;
    const long long rowLength = SumOf(du) + 1;
    if (rows.GetSize() != SumOf(dv) + 1)
        return nullptr;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        if (rows.GetAt(r)->GetSize() != rowLength)
            return nullptr;
    // Patch (iu, iv) from the rows at the sums of the degrees before it;
    // uniform knots, so the loops' span form is their parameter form.
    std::vector<const CVertex*> rowPoints;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        rowPoints.push_back(rows.GetAt(r)->GetData());
    auto surface = std::make_unique<CBezSurf>(rowPoints.data(), int(du.GetSize()), int(dv.GetSize()), du.GetData(),
                                              dv.GetData(), nullptr, nullptr, &loops, name);
    if (color > 0)
        surface->m_Color = EdxColorToRgb(color);
    return surface.release();
}

const char* CEdxFile::FindClosingBrace(const char* open) const
{
    int depth = 0;
    for (const char* p = open; *p; ++p) {
        if (*p == '"') {
            p = std::strchr(p + 1, '"');
            if (!p)
                return nullptr;
        } else if (*p == '{') {
            ++depth;
        } else if (*p == '}' && --depth == 0) {
            return p;
        }
    }
    return nullptr;
}

bool CEdxFile::ParseRecords(CGroupList& group, int nesting)
{
    for (;;) {
        if (!m_Cursor)
            return false;
        g_Progress.Command(PROGRESS_SET_POSITION, ProgressValue(m_Cursor - m_Buffer.get()));
        // The next brace: a closing one ends this group.
        while (*m_Cursor && *m_Cursor != '{' && *m_Cursor != '}') {
            if (*m_Cursor == '"') {
                CString skipped;
                if (!ReadName(skipped))
                    return false;
                continue;
            }
            ++m_Cursor;
        }
        if (*m_Cursor == 0)
            return true;
        if (*m_Cursor == '}') {
            ++m_Cursor;
            return true;
        }
        const char* recordStart = m_Cursor;
        ++m_Cursor;
        SkipKey();
        std::unique_ptr<CGeo> object;
        const char c = *m_Cursor;
        if (c == '"' || c == '{') {
            if (nesting >= EDX_MAX_NESTING) {
                Fail();
                return false;
            }
            CString name;
            if (c == '"') {
                if (!ReadName(name))
                    return false;
            } else {
                name = FormatMessageText(IDS_EDX_UNNAMED_GROUP, "d", m_GroupCounter++);
            }
            auto child = std::make_unique<CGroupList>(name);
            if (!ParseRecords(*child, nesting + 1) && !m_Cancel) {
                // A bad record ended the group: the rest of it is dropped,
                // and this group goes on after the group's closing brace.
                const char* close = FindClosingBrace(recordStart);
                m_Cursor = close ? close + 1 : nullptr;
            }
            object = std::move(child);
        } else if (c == 'U' && m_Cursor[1] == 'T' && IsDigit(m_Cursor[2])) {
            const char* end = nullptr;
            const int type = ScanInt(m_Cursor + 2, &end);
            m_Cursor = end;
            if (type == EDX_TYPE_CURVE)
                object.reset(ReadCurve());
            else if (type == EDX_TYPE_SURFACE)
                object.reset(ReadSurface());
            else
                return false;
        } else {
            return false;
        }
        if (!object)
            return false;
        group.GetMembers().AddTail(object.release());
        m_Cancel = g_Progress.QueryCancel();
        if (m_Cancel)
            return false;
    }
}

CGroupList* CEdxFile::Import(const CString& path)
{
    Close();
    m_Cancel = 0;
    if (!ReadBuffer(path))
        return nullptr;
    m_BaseName = AfxGetFileName(path.GetString());
    const CString statusText = AfxLoadString(IDS_PROGRESS_READING) + m_BaseName;
    g_Progress.BeginSteps(EDX_PROGRESS_KIND_IMPORT, statusText, IDS_PROGRESS_CANCEL, ProgressValue(m_BufferSize));

    auto root = std::make_unique<CGroupList>(m_BaseName);
    m_GroupCounter = 0;
    try {
        ParseRecords(*root, 0);
    } catch (const CException&) {
        // A point list or loop that the kernel refuses ends the reading;
        // what was read stays.
    }
    if (m_Cancel) {
        g_Progress.Command(PROGRESS_STOP, 0);
        Close();
        return nullptr;
    }
    root->ReduceDegree();
    g_Progress.Command(PROGRESS_STOP, 0);
    Close();
    return root.release();
}
