// The EDX file: the system's own brace-structured text format for
// free-form geometry. One object writes one file (Export) or reads one
// (Import).
//
// Grammar as written (no separators between records, cut into lines of at
// most EDX_LINE_LENGTH characters):
//   group    {0:"name",<members>}              (with writer flag 4)
//   curve    {0:UT1024,{0:<points>},{d1,d2,...}}
//   surface  {0:UT1042,{0:{0:<points>},...},{du...},{dv...},
//            {{0:UT1034,<loop>,0,<loop>},6:},{"name",3:}[,8:{1:4:c}]}
//   point    .(x,y,z) with trailing coordinates within the tolerance left
//            out: .(1.5,2) and .() for the origin; loop points .(u,v) in
//            span form (span index plus the local parameter), each loop's
//            points in reverse order, the outer loop first.
// A quoted name too long for a line is cut: the line ends with a closing
// quote and the next one starts with an opening quote; the reader joins the
// pieces again.
//
// Reading keeps the whole file in memory and parses it with one moving
// cursor. Everything that is indexed is validated first: degrees 1 to 16
// (19, an arc, in the mixed form of curves), point counts against degree
// lists, rows against both degree lists, loops of at least two points,
// numbers of at most EDX_MAX_NUMBER characters, names of at most
// EDX_MAX_NAME, groups nested at most EDX_MAX_NESTING deep. A bad record
// ends the group that holds it: what was read before is kept, the rest of
// that group is skipped, and its parent goes on after it. The first place
// where the file broke off, or that it ended inside a record or group, is
// reported with its line and the number of curves and surfaces read; a file
// in which no record begins is refused with a message (an IGES file given
// to the EDX filter, say).
//
// The writer writes groups at most EDX_MAX_NESTING deep (the root's own
// group counts): the members of deeper groups go into the deepest group
// written, so that every file written reads back whole.
//
// Writing goes to a file beside the target that replaces it only when
// complete: a cancel or a file error leave an existing file untouched.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/ExportWalk.h"
#include "geometry/core/CVertex.h"
#include "platform/CStdioFile.h"
#include "platform/CString.h"
#include "platform/Types.h"

class CBezSurf;
class CByteArray;
class CCseg;
class CGeo;
class CGroupList;
class CTrirep;
class CVertexArray;
class CVertexMatrix;

// Type numbers of the typed records.
enum EdxRecordType : int {
    EDX_TYPE_CURVE = 1024,
    EDX_TYPE_LOOPS = 1034,
    EDX_TYPE_SURFACE = 1042,
};

// Indexes of the writer kind flags (0 and 1 are read by nothing).
enum EdxWriteFlag : int {
    EDX_WRITE_CURVES = 2,
    EDX_WRITE_SURFACES = 3,
    EDX_WRITE_GROUPS = 4,
    EDX_WRITE_MESHES = 5,
    EDX_WRITE_FLAG_COUNT = 6,
};

constexpr int EDX_COLOR_COUNT = 16;        // entries of the colour table
constexpr int EDX_LINE_LENGTH = 80;        // longest line written
constexpr int EDX_LINE_BUFFER = 120;       // the line being assembled
constexpr int EDX_MAX_NUMBER = 100;        // longest number read
constexpr int EDX_MAX_NAME = 256;          // longest name read; a written name with its quotes
constexpr int EDX_MAX_DEGREE = 16;         // highest Bezier degree of a segment or patch
constexpr int EDX_ARC_DEGREE = 19;         // the degree code of an arc in a curve's degree list
constexpr int EDX_MAX_NESTING = 200;       // deepest group nesting read
constexpr int EDX_POINT_VALUES = 3;        // values of a point tuple
constexpr int EDX_LOOP_VALUES = 2;         // values of a loop point tuple
constexpr int EDX_COLOR_FIELD = 8;         // record field of the colour
constexpr int EDX_COLOR_INDEX_FIELD = 4;   // inner field of the colour index
constexpr int EDX_FIRST_COUNTED_FIELD = 4; // field number after a surface's name record
constexpr double EDX_DEFAULT_TOLERANCE = 1e-6;
// Conversions before writing: NURBS curves within this tolerance, NURBS
// surfaces within this share of their bounding box's largest side.
constexpr double EDX_CURVE_CONVERSION_TOL = 0.001;
constexpr double EDX_SURFACE_CONVERSION_SHARE = 0.001;

constexpr int EDX_PROGRESS_KIND_IMPORT = 18;
constexpr int EDX_PROGRESS_KIND_EXPORT = 20;
// Name of unnamed groups read; %d the group counter.
constexpr UINT IDS_EDX_UNNAMED_GROUP = 361;
// Message of a read that left out surfaces whose outer trim loop encloses
// no area; %d their number.
constexpr UINT IDS_EDX_EMPTY_SURFACES = 13029;
// Messages of a damaged file: %d the line, %d the curves and surfaces read.
// The file ends inside a record or an open group:
constexpr UINT IDS_EDX_FILE_ENDS = 13014;
// A record breaks off (a bad or unknown record, a closing brace that closes
// nothing):
constexpr UINT IDS_EDX_FILE_BROKEN = 13015;
// The format's name in the message of a file without records.
constexpr char EDX_FORMAT_NAME[] = "EDX";
// The fewest points of a trim loop around an area: a closed triangle.
constexpr INT_PTR EDX_LEAST_LOOP_POINTS = 4;
// Colour of every curve read.
constexpr COLORREF EDX_CURVE_COLOR = RGB(255, 255, 0);
// Name of the surfaces written for a mesh's triangles.
constexpr char EDX_TRIANGLE_NAME[] = "Tri";

// The index 1 .. 15 of the table colour nearest to the colour (smallest
// sum of squared differences of red, green and blue; an exact match at
// once, the lower index on equal sums); 0 for "no colour" (GEO_NO_COLOR).
int RgbToEdxColor(COLORREF color);
// The table colour of the index clamped to 0 .. 15.
COLORREF EdxColorToRgb(int index);

class CEdxFile : public CStdioFile, private CExportSink {
public:
    CEdxFile();
    ~CEdxFile() override;
    CEdxFile(const CEdxFile&) = delete;
    CEdxFile& operator=(const CEdxFile&) = delete;

    // Decimals n: the tolerance becomes 10^-n (1e-6 for n = 0).
    void SetPrecision(int decimals);
    void SetWriteFlag(int index, int value);

    // Writes the tree of the root object; false when the file cannot be
    // created, on a file error or after a cancel (the target stays as it
    // was in all three cases).
    bool Export(const CString& path, CGeo* root);
    // Reads the file: a new group named after the file, owned by the
    // caller; null when the file cannot be read or the user cancelled.
    // The file's bytes go through ImportBuffer.
    std::unique_ptr<CGroupList> Import(const CString& path);
    // The same for the bytes of a file in memory; `path` names the file
    // and the group.
    std::unique_ptr<CGroupList> ImportBuffer(const void* data, size_t size, const CString& path);

    // Releases the read buffer and resets the cursor and the group counter.
    void Close() override;

private:
    // ---- writing: the sink of the export walk ----
    // EDX holds curves (Bezier chains; segments as straight chains, arcs in
    // the mixed form, polynomial and NURBS curves converted), Bezier
    // surfaces (NURBS surfaces converted), meshes as triangle surfaces and
    // named groups; points, infinite lines, solids and the rest are left
    // out.
    ExportResult Segment(CEdge& edge) override;
    ExportResult Arc(CCircle& arc) override;
    ExportResult Spline(CSpline& curve) override;
    ExportResult Surface(CSurface& surface) override;
    ExportResult Mesh(CTrirep& mesh) override;
    bool GroupBegin(CGroup& group) override;
    bool GroupEnd(CGroup& group) override;
    bool Step(CGeo& object) override;
    void WriteChain(const CCseg& chain);
    void WriteBezSurf(const CBezSurf& source);
    bool StepProgress();
    void WriteNumbers(const double* values, int count);
    void WritePoint(const double* values, int count);
    void WritePoints(const CVertexArray& points);
    void WriteDegrees(const CByteArray& degrees);
    // The name in double quotes after the lead, on one line when it fits.
    void WriteQuotedName(const CString& name, const char* lead = "");
    void WriteText(const char* text);
    void FlushLine();

    // ---- reading ----
    // Copies the bytes into the read buffer, ended by a zero.
    bool ReadBuffer(const void* data, size_t size);
    // Parses the records of a group into it; false when a bad record, the
    // nesting limit or a cancel ended it before its closing brace.
    bool ParseRecords(CGroupList& group, int nesting);
    // The brace that closes the group that holds the record at `from`
    // (nested braces counted, quoted texts skipped), or null.
    const char* FindGroupEnd(const char* from) const;
    CGeo* ReadCurve();
    CGeo* ReadSurface();
    bool ReadPoints(CVertexArray& points);
    // Moves the points gathered in m_Points into the (empty) array.
    void TakePoints(CVertexArray& points);
    // A point tuple "(a,b,c)" of up to count values after its opening
    // "." or "'"; missing values are 0.
    bool ReadTuple(double* values, int count);
    // The number at p (a run of number characters): its value, and p moves
    // past the run; false when the run is longer than EDX_MAX_NUMBER.
    bool ReadNumber(const char*& p, double& value) const;
    bool ReadBytes(CByteArray& bytes);
    bool ReadLoops(CVertexMatrix& loops);
    bool ReadName(CString& name);
    // Moves past a quoted name as ReadName does, keeping nothing.
    bool SkipName();
    bool ReadNameInto(CString* name);
    int ReadColorIndex();
    // c is '{' or '}'.
    bool SkipTo(char c);
    bool SkipKey();
    void SkipBlanks();
    // Ends the reading at the cursor, which is where the file is damaged.
    void Fail()
    {
        NoteDamage(m_Cursor);
        m_Cursor = nullptr;
    }
    // Keeps the first place where the file was found damaged.
    void NoteDamage(const char* at)
    {
        if (at && !m_DamageAt)
            m_DamageAt = at;
    }
    // After the parse: a message on a damaged file or one without records;
    // false when nothing is to be kept.
    bool ReportDamage(const CGroupList& root);

    // Reading.
    std::unique_ptr<char[]> m_Buffer;
    // The buffer's terminating zero: the scans read whole words before it.
    const char* m_End = nullptr;
    const char* m_Cursor = nullptr;
    // The points of the list being read: each list takes its array whole
    // at its end, one block of the final size.
    std::vector<CVertex> m_Points;
    // Where ParseRecords' failure asks the skip of its group to start.
    const char* m_SkipFrom = nullptr;
    size_t m_BufferSize = 0;
    int m_GroupCounter = 0;
    CString m_BaseName;
    int m_Cancel = 0;
    // Surfaces left out of this read because their outer loop bounds no
    // area, and whether the last surface record read was one.
    int m_EmptySurfaces = 0;
    bool m_SurfaceLeftOut = false;
    // The first place where the file is damaged (null: none); whether the
    // file ended inside a group; the records begun (groups, curves and
    // surfaces) and the curves and surfaces read.
    const char* m_DamageAt = nullptr;
    bool m_EndsInGroup = false;
    int m_RecordsBegun = 0;
    int m_ObjectsRead = 0;
    // Writing.
    char m_Line[EDX_LINE_BUFFER + 2] = {};
    int m_LineLength = 0;
    int m_GroupDepth = 0; // of the group being written; the root's is 1
    int m_Decimals = 0;
    double m_Tolerance = EDX_DEFAULT_TOLERANCE;
    int m_WriteFlags[EDX_WRITE_FLAG_COUNT] = {1, 1, 1, 1, 1, 1};
    CExportWalk m_Walk{*this};
};
