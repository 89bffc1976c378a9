// Reading side of CEdxFile: the whole file in memory, parsed with one
// moving cursor into groups, curves and surfaces.
#include "exchange/edx/CEdxFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "exchange/ReaderMessages.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CGeo.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CArray.h"
#include "platform/CFile.h"
#include "platform/CObArray.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TempFile.h"

namespace {

// Whether a trim loop encloses an area (in either direction).
bool EnclosesArea(const CVertexArray& loop)
{
    return loop.GetSize() >= EDX_LEAST_LOOP_POINTS && std::fabs(loop.AreaXY()) >= CSurface::DEGENERATE_AREA;
}

// The loops as read, made fit for the surface: a triangle given without
// its closing point gets it (the surface would take a loop of three points
// as no loop at all, the whole parameter rectangle); false when the outer
// loop cannot enclose an area. Inner loops that cannot are dropped: they
// remove nothing.
bool PrepareLoops(CVertexMatrix& loops)
{
    for (INT_PTR i = loops.GetSize() - 1; i >= 0; --i) {
        CVertexArray& loop = *loops.GetAt(i);
        if (loop.GetSize() == EDX_LEAST_LOOP_POINTS - 1 && !(loop[0] == loop[loop.GetSize() - 1]))
            loop.Add(loop[0]);
        if (EnclosesArea(loop))
            continue;
        if (i == 0)
            return false;
        delete loops.GetAt(i); // the matrix owns its rows
        loops.RemoveAt(i);
    }
    return true;
}

// After the surface has put its loops in order (closed, clamped to its
// parameters, without repeated points): false when the outer loop encloses
// no area; inner loops that enclose none are dropped.
bool KeepLoopsWithArea(CSurface& surface)
{
    const int count = surface.GetTrimLoopCount();
    if (count == 0)
        return true;
    if (!EnclosesArea(*surface.GetTrimLoop(0)))
        return false;
    CVertexMatrix kept;
    for (int i = 0; i < count; ++i)
        if (EnclosesArea(*surface.GetTrimLoop(i)))
            kept.Add(std::make_unique<CVertexArray>(*surface.GetTrimLoop(i)));
    if (kept.GetSize() < count)
        surface.SetTrimLoops(&kept);
    return true;
}

// A number token with its separator and terminator.
constexpr size_t TOKEN_SIZE = 48;
// Largest file read into memory.
constexpr size_t MAX_FILE_SIZE = 0x40000000u;
// The end-of-text mark (Ctrl-Z): a text read ends before it.
constexpr char END_OF_TEXT = 0x1A;

// A set of characters as a table by byte: a run is scanned with one
// look-up per byte. A set of at most WORD_STOPS characters is also looked
// for in whole words (a word holds one of them, or the end, when one of
// its bytes XOR the character's pattern is zero).
constexpr int WORD_STOPS = 3;
constexpr uint64_t BYTE_ONES = 0x0101010101010101ull;
constexpr uint64_t BYTE_HIGHS = 0x8080808080808080ull;

// Non-zero when a byte of w is zero.
constexpr uint64_t ZeroByteIn(uint64_t w)
{
    return (w - BYTE_ONES) & ~w & BYTE_HIGHS;
}

struct CharacterSet {
    bool member[UCHAR_MAX + 1] = {};
    // Each stop repeated in every byte (the first one again where the set
    // has fewer); none when the set has more than WORD_STOPS.
    uint64_t pattern[WORD_STOPS] = {};
    bool words = false;
    constexpr CharacterSet(const char* characters, bool withEnd)
    {
        member[0] = withEnd;
        int count = 0;
        for (const char* c = characters; *c; ++c) {
            member[static_cast<unsigned char>(*c)] = true;
            if (count < WORD_STOPS)
                pattern[count] = BYTE_ONES * static_cast<unsigned char>(*c);
            ++count;
        }
        words = withEnd && count > 0 && count <= WORD_STOPS;
        for (int i = count; words && i < WORD_STOPS; ++i)
            pattern[i] = pattern[0];
    }
    bool Has(char c) const { return member[static_cast<unsigned char>(c)]; }
};

// The bytes of a run looked at one by one before the words.
constexpr ptrdiff_t SHORT_RUN = 16;

// The stops of a set with words, looked for in words: each pattern is read
// once per scan, not once per word.
struct WordStops {
    uint64_t a;
    uint64_t b;
    uint64_t c;
    explicit WordStops(const CharacterSet& set) : a(set.pattern[0]), b(set.pattern[1]), c(set.pattern[2]) {}
    // Non-zero when one of the eight bytes of w is a stop or the end.
    uint64_t In(uint64_t w) const { return ZeroByteIn(w) | ZeroByteIn(w ^ a) | ZeroByteIn(w ^ b) | ZeroByteIn(w ^ c); }
};

// Stops of the scans; the string's end stops every one.
constexpr CharacterSet BRACES("{}", true);
constexpr CharacterSet QUOTE("\"", true);
constexpr CharacterSet BRACES_AND_QUOTE("{}\"", true);
constexpr CharacterSet NUMBER_CHARACTERS("0123456789.-+EeDd", false);
// Inside a point list: a point's mark, or a brace.
constexpr CharacterSet POINT_MARKS_AND_BRACES(".'{}", true);
// Inside a loop list: a point's mark, a brace or the digits of a separator.
constexpr CharacterSet LOOP_STOPS(".'{}0123456789", true);

// The length of the run of s before the first of the stops (or the
// buffer's terminating zero at `end`, or a zero before it), as strcspn.
// Each byte of the run is looked at once, also under the sanitizers'
// strict string checks, whose strcspn measures the whole rest of the
// buffer on every call (a file of many names took minutes). The long runs
// (a group skipped to its end, the text between records) are passed over
// in words of eight bytes, four at a time, while they lie before the end:
// under the fuzzer's instrumentation every comparison of a byte scan is a
// call.
size_t RunBefore(const char* s, const char* end, const CharacterSet& stops)
{
    const char* p = s;
    if (stops.words) {
        // Most runs are short (the text between two marks of a record):
        // their first bytes are looked at one by one. Each byte looked at
        // that is no stop is no zero either, so the next one is still in
        // the buffer.
        for (const char* const first = p + SHORT_RUN; p != first; ++p)
            if (stops.Has(*p))
                return size_t(p - s);
        // Then four words at a time, the last words, and the bytes.
        const WordStops in(stops);
        constexpr ptrdiff_t BLOCK = 4 * sizeof(uint64_t);
        while (end - p >= BLOCK) {
            uint64_t w[4];
            std::memcpy(w, p, sizeof w);
            if ((in.In(w[0]) | in.In(w[1]) | in.In(w[2]) | in.In(w[3])) != 0)
                break;
            p += BLOCK;
        }
        while (end - p >= ptrdiff_t(sizeof(uint64_t))) {
            uint64_t w;
            std::memcpy(&w, p, sizeof w);
            if (in.In(w) != 0)
                break;
            p += sizeof w;
        }
    }
    while (!stops.Has(*p))
        ++p;
    return size_t(p - s);
}

// The first character at or after p that is not white space.
const char* PastBlanks(const char* p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

bool IsNumberStart(char c)
{
    return NUMBER_CHARACTERS.Has(c);
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

int ProgressValue(long long v)
{
    return v > INT_MAX ? INT_MAX : int(v);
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

bool CEdxFile::ReadBuffer(const void* data, size_t size)
{
    // The bytes are read as a text read gives them, up to an end-of-text
    // mark, but without turning each CR LF into LF: to the parser a CR is
    // white space like the LF after it, and a quoted name drops the CR of
    // a CR LF in it (ReadNameInto). So the bytes go into the buffer in one
    // copy, not a line at a time.
    if (!data && size)
        return false;
    if (size > MAX_FILE_SIZE)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (const void* mark = size ? std::memchr(bytes, END_OF_TEXT, size) : nullptr)
        size = size_t(static_cast<const char*>(mark) - bytes);
    try {
        // Not zeroed: the copy fills it and the end is marked below.
        m_Buffer = std::make_unique_for_overwrite<char[]>(size + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (size)
        std::memcpy(m_Buffer.get(), bytes, size);
    m_Buffer[size] = 0;
    m_BufferSize = size;
    m_Cursor = m_Buffer.get();
    m_End = m_Buffer.get() + size;
    return true;
}

void CEdxFile::SkipBlanks()
{
    if (m_Cursor)
        m_Cursor = PastBlanks(m_Cursor);
}

bool CEdxFile::SkipTo(char c)
{
    // Moves onto the next c (a brace) inside the present list: the other
    // brace or the end of the buffer before it fails.
    if (m_Cursor) {
        m_Cursor += RunBefore(m_Cursor, m_End, BRACES);
        if (*m_Cursor != c && (*m_Cursor == '}' || *m_Cursor == '{')) {
            Fail();
            return false;
        }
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
    // The cursor stands after the point's opening "." or "'". The scans of
    // the hot loops run on a local pointer that the cursor takes at the
    // end: each access to a member is checked under the sanitizers.
    const char* p = PastBlanks(m_Cursor);
    if (*p != '(') {
        Fail();
        return false;
    }
    ++p;
    std::fill(values, values + count, 0.0);
    int index = 0;
    for (;;) {
        const char c = *p;
        if (c == 0) {
            m_Cursor = p;
            Fail();
            return false;
        }
        if (c == ')') {
            m_Cursor = p + 1;
            return true;
        }
        if (c == ',') {
            if (++index >= count) {
                Fail();
                return false;
            }
            ++p;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++p;
        } else if (IsNumberStart(c)) {
            if (!ReadNumber(p, values[index])) {
                Fail();
                return false;
            }
            if (!std::isfinite(values[index])) {
                Fail();
                return false;
            }
        } else {
            Fail();
            return false;
        }
    }
}

bool CEdxFile::ReadNumber(const char*& p, double& value) const
{
    // The usual number, digits with a point and an exponent "e" or "E",
    // is read by the library's conversion, which rounds as the scan does:
    // when the run of number characters ends where it stops, that is the
    // number. Anything else in the run (a "d" exponent, a "+" sign, a
    // second point, an exponent without digits) takes the scan, which
    // reads what it can of the run.
    const char* run = p;
    const char* digits = run + (*run == '-');
    if (IsDigit(*digits) || (*digits == '.' && IsDigit(digits[1]))) {
        double v = 0.0;
        const auto [stop, error] = std::from_chars(run, m_End, v);
        if (error == std::errc() && !IsNumberStart(*stop)) {
            if (stop - run > EDX_MAX_NUMBER)
                return false;
            value = v;
            p = stop;
            return true;
        }
    }
    // The number uses only characters of the run, which ends at a
    // character outside it.
    while (IsNumberStart(*p)) {
        if (p - run == EDX_MAX_NUMBER)
            return false;
        ++p;
    }
    value = ScanDouble(run);
    return true;
}

bool CEdxFile::ReadPoints(CVertexArray& points)
{
    // The cursor stands on the list's opening brace.
    ++m_Cursor;
    SkipKey();
    const char* p = m_Cursor;
    m_Points.clear();
    for (;;) {
        // What stands between the points is passed over in one run.
        p += RunBefore(p, m_End, POINT_MARKS_AND_BRACES);
        const char c = *p;
        if (c == 0 || c == '{') {
            m_Cursor = p;
            Fail();
            return false;
        }
        if (c == '}') {
            m_Cursor = p + 1;
            break;
        }
        m_Cursor = ++p;
        double v[EDX_POINT_VALUES];
        if (!ReadTuple(v, EDX_POINT_VALUES))
            return false;
        p = m_Cursor;
        m_Points.emplace_back(v[0], v[1], v[2]);
    }
    TakePoints(points);
    return true;
}

void CEdxFile::TakePoints(CVertexArray& points)
{
    points.SetSize(INT_PTR(m_Points.size()));
    std::copy(m_Points.begin(), m_Points.end(), points.GetData());
    m_Points.clear();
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
    SkipBlanks();
    SkipKey();
    SkipBlanks();
    char type[TOKEN_SIZE];
    NumPrintf(type, sizeof type, "UT%d", int(EDX_TYPE_LOOPS));
    if (std::strncmp(m_Cursor, type, std::strlen(type)) != 0) {
        Fail();
        return false;
    }
    m_Cursor += std::strlen(type);
    m_Points.clear();
    const auto closeLoop = [&](bool last) {
        if (m_Points.empty() && last && loops.GetSize() == 0)
            return true; // an empty loop list: the parameter rectangle
        if (m_Points.size() < 2)
            return false;
        auto loop = std::make_unique<CVertexArray>();
        TakePoints(*loop);
        loops.Add(std::move(loop));
        return true;
    };
    for (;;) {
        m_Cursor += RunBefore(m_Cursor, m_End, LOOP_STOPS);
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
            m_Points.emplace_back(v[0], v[1], 0.0);
        } else if (IsDigit(c)) {
            const char* end = nullptr;
            const int v = ScanInt(m_Cursor, &end);
            m_Cursor = end;
            if (v != 0 || !closeLoop(false)) {
                Fail();
                return false;
            }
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
    return ReadNameInto(&name);
}

bool CEdxFile::SkipName()
{
    return ReadNameInto(nullptr);
}

bool CEdxFile::ReadNameInto(CString* name)
{
    // The cursor stands on the opening quote. Pieces separated only by
    // white space ("...abc"\n"def...") are one name.
    std::string text;
    for (;;) {
        ++m_Cursor;
        // The piece runs to its closing quote (or the buffer's end).
        const size_t run = RunBefore(m_Cursor, m_End, QUOTE);
        // The piece is kept up to the longest name, in runs up to each CR:
        // a CR LF in the name is its line end LF, as a text read gives it.
        const char* const pieceEnd = m_Cursor + run;
        for (const char* c = m_Cursor; name && c < pieceEnd && text.size() < size_t(EDX_MAX_NAME);) {
            const char* const limit = c + std::min(size_t(pieceEnd - c), size_t(EDX_MAX_NAME) - text.size());
            const auto* cr = static_cast<const char*>(std::memchr(c, '\r', size_t(limit - c)));
            text.append(c, size_t((cr ? cr : limit) - c));
            if (!cr)
                break;
            if (!(cr + 1 < pieceEnd && cr[1] == '\n'))
                text += '\r';
            c = cr + 1;
        }
        m_Cursor = pieceEnd;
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
    if (name)
        *name = text.c_str();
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
            // A key read from the file may stand at the largest int: the
            // count stays there (no field of the record lies beyond it).
            if (field < INT_MAX)
                ++field;
        } else if (c == '"') {
            if (!SkipName())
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
            rows.Add(std::move(row));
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
    // A trim that bounds no area leaves no surface: it is left out (and
    // counted for the message after the read), not taken as the whole
    // surface.
    const auto leaveOut = [this]() -> CGeo* {
        ++m_EmptySurfaces;
        m_SurfaceLeftOut = true;
        return nullptr;
    };
    if (!PrepareLoops(loops))
        return leaveOut();
    // Patch (iu, iv) from the rows at the sums of the degrees before it;
    // uniform knots, so the loops' span form is their parameter form.
    std::vector<const CVertex*> rowPoints;
    for (INT_PTR r = 0; r < rows.GetSize(); ++r)
        rowPoints.push_back(rows.GetAt(r)->GetData());
    auto surface = std::make_unique<CBezSurf>(rowPoints.data(), int(du.GetSize()), int(dv.GetSize()), du.GetData(),
                                              dv.GetData(), nullptr, nullptr, &loops, name);
    if (!KeepLoopsWithArea(*surface))
        return leaveOut();
    if (color > 0)
        surface->m_Color = EdxColorToRgb(color);
    return surface.release();
}

const char* CEdxFile::FindGroupEnd(const char* from) const
{
    // Inside the group: depth 1 until its own closing brace. The runs
    // between braces and quotes, and quoted texts, are passed over by the
    // table scan: each byte is looked at once.
    int depth = 1;
    const char* const end = m_End;
    const auto nextStop = [end](const char* q) { return q + RunBefore(q, end, BRACES_AND_QUOTE); };
    for (const char* p = nextStop(from); *p; p = nextStop(p + 1)) {
        if (*p == '"') {
            p += 1 + RunBefore(p + 1, end, QUOTE);
            if (!*p)
                return nullptr;
        } else if (*p == '{') {
            ++depth;
        } else if (--depth == 0) {
            return p;
        }
    }
    return nullptr;
}

bool CEdxFile::ParseRecords(CGroupList& group, int nesting)
{
    // A failure names where the skip to this group's closing brace starts
    // (null: nothing is left to skip to).
    const auto fail = [this](const char* skipFrom) {
        NoteDamage(m_Cursor ? m_Cursor : skipFrom);
        m_SkipFrom = skipFrom;
        return false;
    };
    for (;;) {
        if (!m_Cursor)
            return fail(nullptr);
        g_Progress.Command(PROGRESS_SET_POSITION, ProgressValue(m_Cursor - m_Buffer.get()));
        // The next brace: a closing one ends this group.
        for (;;) {
            m_Cursor += RunBefore(m_Cursor, m_End, BRACES_AND_QUOTE);
            if (*m_Cursor != '"')
                break;
            const char* quote = m_Cursor;
            if (!SkipName())
                return fail(quote);
        }
        if (*m_Cursor == 0) {
            // A group of the file that is still open ends with the file.
            if (nesting > 0) {
                m_EndsInGroup = true;
                NoteDamage(m_Cursor);
            }
            return true;
        }
        if (*m_Cursor == '}') {
            // The root stands for the file, which has no brace of its own:
            // a closing brace there closes nothing (the file's start is
            // missing), and what follows it is not read.
            if (nesting == 0)
                NoteDamage(m_Cursor);
            ++m_Cursor;
            return true;
        }
        const char* recordStart = m_Cursor;
        ++m_Cursor;
        // Line breaks may stand anywhere between the pieces of a record:
        // files of earlier writers put a group's quoted name on the line
        // after its key when the name did not fit the key's line.
        SkipBlanks();
        SkipKey();
        SkipBlanks();
        std::unique_ptr<CGeo> object;
        const char c = *m_Cursor;
        if (c == '"' || c == '{') {
            if (nesting >= EDX_MAX_NESTING) {
                Fail();
                return fail(recordStart);
            }
            ++m_RecordsBegun;
            CString name;
            if (c == '"') {
                if (!ReadName(name))
                    return fail(recordStart);
            } else {
                name = FormatMessageText(IDS_EDX_UNNAMED_GROUP, "d", m_GroupCounter++);
            }
            auto child = std::make_unique<CGroupList>(name);
            if (!ParseRecords(*child, nesting + 1) && !m_Cancel) {
                // A bad record ended the group: the rest of it is dropped,
                // and this group goes on after the group's closing brace.
                // The skip starts at the bad record, so that what the
                // group read before is not scanned again (at every level
                // of a deep nesting).
                const char* close = m_SkipFrom ? FindGroupEnd(m_SkipFrom) : nullptr;
                m_Cursor = close ? close + 1 : nullptr;
            }
            object = std::move(child);
        } else if (c == 'U' && m_Cursor[1] == 'T' && IsDigit(m_Cursor[2])) {
            const char* end = nullptr;
            const int type = ScanInt(m_Cursor + 2, &end);
            m_Cursor = end;
            if (type == EDX_TYPE_CURVE) {
                ++m_RecordsBegun;
                object.reset(ReadCurve());
            } else if (type == EDX_TYPE_SURFACE) {
                ++m_RecordsBegun;
                object.reset(ReadSurface());
                if (!object && std::exchange(m_SurfaceLeftOut, false))
                    continue; // read whole, but it bounds nothing
            } else {
                return fail(recordStart);
            }
            if (object)
                ++m_ObjectsRead;
        } else {
            return fail(recordStart);
        }
        if (!object)
            return fail(recordStart);
        group.GetMembers().AddTail(std::move(object));
        m_Cancel = g_Progress.QueryCancel();
        if (m_Cancel)
            return false;
    }
}

std::unique_ptr<CGroupList> CEdxFile::Import(const CString& path)
{
    CMappedFile input;
    if (!input.Open(path.GetString())) {
        Close();
        return nullptr;
    }
    return ImportBuffer(input.GetData(), input.GetSize(), path);
}

std::unique_ptr<CGroupList> CEdxFile::ImportBuffer(const void* data, size_t size, const CString& path)
{
    Close();
    m_Cancel = 0;
    m_EmptySurfaces = 0;
    m_SurfaceLeftOut = false;
    m_DamageAt = nullptr;
    m_EndsInGroup = false;
    m_RecordsBegun = 0;
    m_ObjectsRead = 0;
    if (!ReadBuffer(data, size))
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
    } catch (const std::bad_alloc&) {
        // So does a point list too long for the memory left.
    }
    if (m_Cancel) {
        g_Progress.Command(PROGRESS_STOP, 0);
        Close();
        return nullptr;
    }
    root->ReduceDegree();
    g_Progress.Command(PROGRESS_STOP, 0);
    const bool keep = ReportDamage(*root);
    if (m_EmptySurfaces > 0)
        ShowReaderError(FormatMessageText(IDS_EDX_EMPTY_SURFACES, "d", m_EmptySurfaces));
    Close();
    if (!keep)
        root.reset();
    return root;
}

bool CEdxFile::ReportDamage(const CGroupList& root)
{
    if (m_RecordsBegun == 0 && !m_DamageAt) {
        ShowReaderError(FormatMessageText(IDS_READER_NO_DATA, "ss", m_BaseName.GetString(), EDX_FORMAT_NAME));
        return false;
    }
    if (!m_DamageAt)
        return true;
    // The damage counts as the file's end when nothing but blanks follows
    // it: a record or group cut off by the end of the file.
    const bool ends = m_EndsInGroup || *PastBlanks(m_DamageAt) == 0;
    const char* const at = ends ? m_End : m_DamageAt;
    const long long line = 1 + std::count(static_cast<const char*>(m_Buffer.get()), at, '\n') -
                           (ends && at > m_Buffer.get() && at[-1] == '\n' ? 1 : 0);
    ShowReaderError(FormatMessageText(ends ? IDS_EDX_FILE_ENDS : IDS_EDX_FILE_BROKEN, "dd",
                                      ProgressValue(line), m_ObjectsRead));
    // A file damaged before anything was read keeps nothing.
    return root.GetMembers().GetCount() > 0;
}
