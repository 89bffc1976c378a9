// CVDAFile: the keyword table, the record and statement parser, the
// statement readers and the conversion of the elements into geometry.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "exchange/ReaderMessages.h"
#include "exchange/vda/CVDAFile.h"
#include "exchange/vda/VdaElements.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/containers/CGeoArray.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TempFile.h"

// The characters of a token kind as a table by byte: a token is scanned
// with one look-up per character.
struct VdaTokenCharacters {
    // The constructor is constexpr, so the two sets declared below are filled at compile time and
    // a scan needs no set-up. Entries not named in the string stay false, and so does the one for
    // the terminating zero.
    bool member[256] = {};
    constexpr explicit VdaTokenCharacters(const char* characters)
    {
        for (const char* c = characters; *c; ++c)
            member[static_cast<unsigned char>(*c)] = true;
    }
    // The cast matters because plain char may be signed: a byte such as 0xE4 would otherwise index
    // the table at a negative position.
    bool Has(char c) const { return member[static_cast<unsigned char>(c)]; }
};

namespace {

constexpr double RADIANS_PER_DEGREE = M_PI / 180.0;
constexpr int POINT_VALUES = 3;
constexpr int CIRCLE_VALUES = 12;
constexpr int TMAT_VALUES = 12;
constexpr int MDI_VALUES = 6;
constexpr int LOOP_ENTRY_VALUES = 3;      // CONS name, w1, w2
constexpr int BUILD_BUDGET_FACTOR = 4;    // builds allowed per element
constexpr int BUILD_BUDGET_MINIMUM = 1000;
constexpr char COMMENT_MARK[] = "$$";
constexpr char REAL_CHARS[] = "0123456789.-+EeDd";
constexpr char INT_CHARS[] = "0123456789-+";

constexpr VdaTokenCharacters REAL_SET(REAL_CHARS);
constexpr VdaTokenCharacters INT_SET(INT_CHARS);

// RECORD_END is the plain end of the input and leaves m_Error alone, while RECORD_BAD is returned
// only after Fail() has set it. ImportBuffer stops on both and tells them apart by that flag.
enum RecordResult : int { RECORD_OK, RECORD_END, RECORD_BAD };

bool IsComment(const char* record)
{
    return std::strncmp(record, COMMENT_MARK, 2) == 0;
}

double Distance(const CVertex& a, const CVertex& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

} // namespace

// The number steers the parser, which needs it to know the keywords without a slash and the one
// that ends the file. The code is what a stored element carries and what the import switches go
// by. VDA_CODE_NONE stands here with the keywords whose readers store nothing.
struct CVDAFile::KeywordEntry {
    int number;
    int code;
    bool (CVDAFile::*reader)(const std::string& name);
};

// The table is built on first use and lives until the program ends, so ParseStatementHead can hand
// out pointers to its entries. The look-up is exact: "Point" does not match "POINT", and a keyword
// that is not in the table fails the whole import.
const std::unordered_map<std::string, CVDAFile::KeywordEntry>& CVDAFile::KeywordTable()
{
    static const std::unordered_map<std::string, KeywordEntry> table = {
        {"POINT", {VDA_KW_POINT, VDA_CODE_POINT, &CVDAFile::ReadPoint}},
        {"PSET", {VDA_KW_PSET, VDA_CODE_PSET, &CVDAFile::ReadPset}},
        {"MDI", {VDA_KW_MDI, VDA_CODE_MDI, &CVDAFile::ReadMdi}},
        {"CIRCLE", {VDA_KW_CIRCLE, VDA_CODE_CIRCLE, &CVDAFile::ReadCircle}},
        {"CURVE", {VDA_KW_CURVE, VDA_CODE_CURVE, &CVDAFile::ReadCurve}},
        {"SURF", {VDA_KW_SURF, VDA_CODE_SURF, &CVDAFile::ReadSurf}},
        {"CONS", {VDA_KW_CONS, VDA_CODE_CONS, &CVDAFile::ReadCons}},
        {"FACE", {VDA_KW_FACE, VDA_CODE_FACE, &CVDAFile::ReadFace}},
        {"TOP", {VDA_KW_TOP, VDA_CODE_TOP, &CVDAFile::ReadTop}},
        {"HEADER", {VDA_KW_HEADER, VDA_CODE_HEADER, &CVDAFile::ReadHeader}},
        {"BEGINSET", {VDA_KW_BEGINSET, VDA_CODE_NONE, &CVDAFile::ReadNothing}},
        {"ENDSET", {VDA_KW_ENDSET, VDA_CODE_NONE, &CVDAFile::ReadNothing}},
        {"GROUP", {VDA_KW_GROUP, VDA_CODE_GROUP, &CVDAFile::ReadGroup}},
        {"TMAT", {VDA_KW_TMAT, VDA_CODE_NONE, &CVDAFile::ReadTmat}},
        {"TLIST", {VDA_KW_TLIST, VDA_CODE_NONE, &CVDAFile::ReadTlist}},
        {"END", {VDA_KW_END, VDA_CODE_NONE, &CVDAFile::ReadNothing}},
    };
    return table;
}

// ---------------------------------------------------------------------------
// Elements
// ---------------------------------------------------------------------------

CVDAItem::~CVDAItem() = default;

void CVDAItem::MarkReferences(int) {}

// Flags this element as part of another one, then passes the flag on to what it refers to. A
// flagged element is built inside its owner, and ImportBuffer does not convert it a second time at
// the top level.
void CVDAItem::Mark(int depth)
{
    // Stopping at an element already flagged keeps the walk short when many groups share the same
    // members: its references are not followed again.
    if (m_Referenced)
        return;
    m_Referenced = 1;
    // The depth limit bounds the recursion, since a file can chain groups inside groups for as
    // long as it likes.
    if (depth < VDA_MAX_NESTING)
        MarkReferences(depth + 1);
}

// The default for elements that yield no geometry. A null result is not an error: the group, the
// face and the import loop test for it and go on without the element.
CGeo* CVDAItem::BuildGeometry(VdaBuildContext&) const
{
    return nullptr;
}

CGeo* CVDA_POINT::BuildGeometry(VdaBuildContext&) const
{
    return new CGeoVertex(m_Point);
}

CGeo* CVDA_PSET::BuildGeometry(VdaBuildContext& context) const
{
    if (m_Points.empty())
        return nullptr;
    if (m_Points.size() == 1)
        return new CGeoVertex(m_Points[0]);
    // Our writer writes each segment as a PSET of its two ends: read back as
    // the segment, not as a group around it that would add a level with
    // every store and load.
    if (m_Points.size() == 2 && context.ownFile)
        return new CEdge(m_Points[0], m_Points[1]);
    // More than two points, or two from a foreign file, become a chain of edges between
    // neighbours: four points give three edges. The chain is not closed back to the first point.
    auto group = std::make_unique<CGroupArray>(CString(m_Name.c_str()));
    for (size_t i = 1; i < m_Points.size(); ++i)
        group->GetMembers().Add(std::make_unique<CEdge>(m_Points[i - 1], m_Points[i]));
    return group.release();
}

// Only arcs in a plane parallel to xy are converted. For a tilted one the result is null, so it is
// missing from the model without stopping the import.
CGeo* CVDA_CIRCLE::BuildGeometry(VdaBuildContext&) const
{
    if (std::fabs(m_E1.z) >= VDA_CIRCLE_PLANE_TOL || std::fabs(m_E2.z) >= VDA_CIRCLE_PLANE_TOL)
        return nullptr;
    const CVektor normal = CrossProduct(m_E1, m_E2);
    if (normal.z == 0.0)
        return nullptr; // e1 and e2 do not span a plane
    // The sense of e1 towards e2 decides both the axis and the sign of the radius. With e1 =
    // (1,0,0) and e2 = (0,-1,0), normal.z is 1 * -1 - 0 * 0 = -1, so the axis is (0,0,-1) and the
    // radius is negated. Both must change together, or the ends would no longer suit the
    // orientation of the circle.
    const CVektor axis(0.0, 0.0, normal.z > 0.0 ? 1.0 : -1.0);
    const double radius = normal.z > 0.0 ? m_Radius : -m_Radius;
    const CVektor start = m_E1.Rotate(axis, m_A1 * RADIANS_PER_DEGREE);
    const CVektor end = m_E1.Rotate(axis, m_A2 * RADIANS_PER_DEGREE);
    auto arc = std::make_unique<CCircle>(m_Center, radius);
    arc->SetEndsByDirections(start, end);
    return arc.release();
}

CVDA_CURVE::CVDA_CURVE(std::string name, std::unique_ptr<CCpoly> poly)
    : CVDAItem(std::move(name), VDA_CODE_CURVE), m_Poly(std::move(poly))
{
}

CVDA_CURVE::~CVDA_CURVE() = default;

CGeo* CVDA_CURVE::BuildGeometry(VdaBuildContext&) const
{
    return new CCseg(*m_Poly);
}

CGeo* CVDA_SURF::BuildGeometry(VdaBuildContext&) const
{
    // A grid of bilinear patches over the breakpoints, whose patches are
    // then replaced by the ones read.
    const int nu = m_nps;
    const int nv = m_npt;
    // The net is sized in full before the row pointers are taken, because growing it later would
    // leave them dangling. For 2 by 3 patches it has 3 * 4 = 12 nodes, and the node in row 1,
    // column 2 is entry 1 * 3 + 2 = 5.
    std::vector<CVertex> net(size_t(nu + 1) * size_t(nv + 1));
    std::vector<const CVertex*> rows(size_t(nv + 1));
    for (int r = 0; r <= nv; ++r) {
        for (int c = 0; c <= nu; ++c)
            net[size_t(r) * size_t(nu + 1) + size_t(c)] = CVertex(c, r, 0.0);
        rows[size_t(r)] = &net[size_t(r) * size_t(nu + 1)];
    }
    const std::vector<BYTE> du(size_t(nu), BYTE(1));
    const std::vector<BYTE> dv(size_t(nv), BYTE(1));
    auto surface = std::make_unique<CBezSurf>(rows.data(), nu, nv, du.data(), dv.data(), m_S.data(), m_T.data(),
                                              nullptr, CString(m_Name.c_str()));
    for (size_t p = 0; p < m_Patches.size(); ++p) {
        const VdaPatch& source = m_Patches[p];
        // The index i runs fastest in the stored coefficients: with iord = 4, the one at i = 2, j
        // = 1 is entry 1 * 4 + 2 = 6. ReadSurf fills them in file order, so the two have to agree.
        CPatch patch(source.iord, source.jord);
        for (int j = 0; j < source.jord; ++j)
            for (int i = 0; i < source.iord; ++i)
                patch.SetControlPoint(i, j, source.coefficients[size_t(j) * size_t(source.iord) + size_t(i)]);
        // Until this call the patch holds the polynomial coefficients in the places of its control
        // points. The conversion needs the complete set, so it comes after both loops and before
        // the patch is copied into the surface.
        patch.FromPowerBasis(1.0, 1.0);
        *surface->GetPatch(int(p)) = patch;
    }
    return surface.release();
}

CVDA_CONS::CVDA_CONS(std::string name, CVDAItem* surface, CVDAItem* curve, std::unique_ptr<CCpoly> poly)
    : CVDAItem(std::move(name), VDA_CODE_CONS), m_Surface(surface), m_Curve(curve), m_Poly(std::move(poly))
{
}

CVDA_CONS::~CVDA_CONS() = default;

void CVDA_CONS::MarkReferences(int)
{
    // The curve is part of the boundary segment; it is only marked.
    m_Curve->m_Referenced = 1;
}

// The surface and the boundary segments are flagged through Mark, so each segment in turn flags
// its curve. A face that is switched on therefore keeps its surface from appearing a second time,
// untrimmed.
void CVDA_FACE::MarkReferences(int depth)
{
    m_Surface->Mark(depth);
    for (const auto& loop : m_Loops)
        for (const VdaLoopEntry& entry : loop)
            entry.cons->Mark(depth);
}

// Builds the surface, turns each loop into one closed polygon from the parameter curves of its
// segments, and trims the surface with the polygons. If no loop yields a usable polygon, the
// surface is returned untrimmed.
CGeo* CVDA_FACE::BuildGeometry(VdaBuildContext& context) const
{
    if (m_Surface->m_Code != VDA_CODE_SURF)
        return nullptr;
    // ReadReference accepts an element of any kind, so the codes are tested here. The static_cast
    // to CVDA_CONS below depends on it.
    for (const auto& loop : m_Loops)
        for (const VdaLoopEntry& entry : loop)
            if (entry.cons->m_Code != VDA_CODE_CONS)
                return nullptr;
    std::unique_ptr<CGeo> surface(m_Surface->BuildGeometry(context));
    if (!surface || !surface->IsSurface())
        return nullptr;
    CVertexMatrix loops;
    for (const auto& loop : m_Loops) {
        auto polygon = std::make_unique<CVertexArray>();
        for (const VdaLoopEntry& entry : loop) {
            const auto& cons = static_cast<const CVDA_CONS&>(*entry.cons);
            CCpoly part(*cons.m_Poly);
            // The trim takes an ascending range, so the direction is restored afterwards by
            // reversing the points. For w1 = 2 and w2 = 0.5 the part from 0.5 to 2 is cut out and
            // then turned round to run from 2 to 0.5.
            part.TrimToRange(std::min(entry.w1, entry.w2), std::max(entry.w1, entry.w2));
            std::unique_ptr<CVertexArray> points(part.ToPolyline(0, VDA_LOOP_POLYLINE_TOL, VDA_LOOP_POLYLINE_STEP));
            if (!points || points->GetSize() == 0)
                continue;
            if (entry.w1 > entry.w2)
                points->Reverse();
            // Where a segment starts at the end of the one before, the shared corner is kept once:
            // the last point is replaced by the new first one and copying starts at index 1.
            // Segments of 5 and 4 points that meet give 8 points. If they do not meet, both ends
            // stay and the polygon bridges the gap.
            INT_PTR first = 0;
            if (polygon->GetSize() > 0 &&
                Distance((*polygon)[polygon->GetSize() - 1], (*points)[0]) < VDA_LOOP_JOIN_TOL) {
                polygon->SetAt(polygon->GetSize() - 1, (*points)[0]);
                first = 1;
            }
            for (INT_PTR i = first; i < points->GetSize(); ++i)
                polygon->Add((*points)[i]);
        }
        if (polygon->GetSize() < 2)
            continue;
        // A loop whose ends meet within the tolerance is closed directly. Otherwise the ends lie
        // apart and the gap is closed by way of a corner.
        if (polygon->IsClosed(VDA_LOOP_JOIN_TOL))
            polygon->CloseLoop();
        else
            polygon->CloseWithCorner();
        loops.Add(std::move(polygon));
    }
    if (loops.GetSize() > 0)
        static_cast<CSurface&>(*surface).SetTrimLoops(&loops);
    return surface.release();
}

void CVDA_GROUP::MarkReferences(int depth)
{
    for (CVDAItem* member : m_Members)
        member->Mark(depth);
}

// Members are built anew for each group that names them. Groups that name a smaller group twice
// would double the work with each level, so the nesting depth and the shared budget both limit it.
CGeo* CVDA_GROUP::BuildGeometry(VdaBuildContext& context) const
{
    auto group = std::make_unique<CGroupArray>(CString(m_Name.c_str()));
    // At the depth limit the group is still returned, but empty.
    if (context.depth >= VDA_MAX_NESTING)
        return group.release();
    ++context.depth;
    for (CVDAItem* member : m_Members) {
        // A member that is switched off is left out even when its group is converted. Once the
        // budget is used up, the remaining members are skipped too and the group keeps what it
        // has.
        if (!member->m_Switch || context.budget <= 0)
            continue;
        --context.budget;
        if (CGeo* built = member->BuildGeometry(context))
            group->GetMembers().Add(built);
    }
    --context.depth;
    return group.release();
}

// ---------------------------------------------------------------------------
// Records and values
// ---------------------------------------------------------------------------

bool CVDAFile::Fail()
{
    // Returning false lets a reader record the error and leave in one statement. The flag stays
    // set until the next ImportBuffer.
    m_Error = 1;
    return false;
}

// Reads one line, cuts off the line end and checks the sequence number in the last columns.
// Comment lines and header text pass through here as well, so they must be numbered like the rest.
int CVDAFile::ReadRecord()
{
    if (!ReadString(m_Record, VDA_READ_CHARS + 1))
        return RECORD_END;
    m_BytesRead = (long long)GetPosition();
    g_Progress.Command(PROGRESS_SET_POSITION, int(std::min<long long>(m_BytesRead, INT_MAX)));
    size_t length = std::strlen(m_Record);
    while (length > 0 && (m_Record[length - 1] == '\n' || m_Record[length - 1] == '\r'))
        m_Record[--length] = '\0';
    m_Pos = 0;
    // The other parsing methods address m_Record by column without looking at its length, so a
    // short line has to be refused here.
    if (length < size_t(VDA_RECORD_COLUMNS) || !std::isdigit(static_cast<unsigned char>(m_Record[VDA_RECORD_COLUMNS - 1]))) {
        Fail();
        return RECORD_BAD;
    }
    // The number is gathered from its last digit leftwards and stops at the first character that
    // is no digit, so leading blanks are allowed. For " 120" the sum is 0 * 1 + 2 * 10 + 1 * 100 =
    // 120.
    unsigned long sequence = 0;
    unsigned long scale = 1;
    for (int i = VDA_RECORD_COLUMNS - 1;
         i >= VDA_RECORD_COLUMNS - VDA_SEQUENCE_DIGITS && std::isdigit(static_cast<unsigned char>(m_Record[i])); --i) {
        sequence += scale * unsigned(m_Record[i] - '0');
        scale *= 10;
    }
    // Numbers must rise but need not be consecutive: 10 followed by 20 is accepted, 20 followed by
    // 20 is not. m_LastSequence changes only after this test, so a message about a bad record
    // gives the number of the last good one.
    if (sequence == 0 || sequence <= m_LastSequence) {
        Fail();
        return RECORD_BAD;
    }
    m_LastSequence = sequence;
    return RECORD_OK;
}

// Fetches the continuation of a statement, passing over comments in between. Here the end of the
// file is an error, unlike between two statements.
bool CVDAFile::ReadStatementRecord()
{
    for (;;) {
        const int result = ReadRecord();
        if (result != RECORD_OK)
            return Fail(); // a statement cut off by the end of the file
        if (!IsComment(m_Record))
            return true;
    }
}

// An upper limit for the characters still to come: the bytes after the current record plus the
// unread columns of its statement field. With 1000 bytes in the file, 800 read and m_Pos at 10,
// that is 200 + VDA_STATEMENT_COLUMNS - 10.
long long CVDAFile::RemainingBytes() const
{
    return std::max(0LL, m_FileLength - m_BytesRead) + std::max(0, VDA_STATEMENT_COLUMNS - m_Pos);
}

// Each value takes at least one character, so a count above the remaining bytes cannot be met. The
// readers test this before they reserve memory, which keeps a tiny file from asking for gigabytes.
// Negative counts fail here too.
bool CVDAFile::CountFits(long long count)
{
    if (count < 0 || count > RemainingBytes())
        return Fail();
    return true;
}

// Moves m_Pos to the next value, going on to further records where needed. Blanks and commas both
// separate, and a run of them counts as one separator, so "1,,2" yields two values.
bool CVDAFile::NextValue()
{
    for (;;) {
        while (m_Pos < VDA_STATEMENT_COLUMNS && (m_Record[m_Pos] == ' ' || m_Record[m_Pos] == ','))
            ++m_Pos;
        if (m_Pos < VDA_STATEMENT_COLUMNS)
            return true;
        // The field is used up: the statement goes on only after a comma.
        int last = VDA_STATEMENT_COLUMNS - 1;
        while (last >= 0 && m_Record[last] == ' ')
            --last;
        if (last < 0 || m_Record[last] != ',')
            return Fail();
        if (!ReadStatementRecord())
            return false;
    }
}

// Takes the longest run of allowed characters at the next value. A token ends with the statement
// field at the latest, so a number cannot be split over two records, and a buffer of
// VDA_STATEMENT_COLUMNS + 1 characters is sufficient.
bool CVDAFile::ReadToken(const VdaTokenCharacters& characters, char* token)
{
    if (!NextValue())
        return false;
    const int start = m_Pos;
    while (m_Pos < VDA_STATEMENT_COLUMNS && characters.Has(m_Record[m_Pos]))
        ++m_Pos;
    if (m_Pos == start)
        return Fail();
    std::memcpy(token, m_Record + start, size_t(m_Pos - start));
    token[m_Pos - start] = '\0';
    return true;
}

bool CVDAFile::ReadReal(double& value)
{
    char token[VDA_STATEMENT_COLUMNS + 1];
    if (!ReadToken(REAL_SET, token))
        return false;
    value = ScanDouble(token);
    // Infinite values and NaN stop the import here, so the comparisons of parameters further on
    // deal with finite numbers only.
    return std::isfinite(value) ? true : Fail();
}

bool CVDAFile::ReadReals(double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!ReadReal(values[i]))
            return false;
    return true;
}

bool CVDAFile::ReadInt(int& value)
{
    char token[VDA_STATEMENT_COLUMNS + 1];
    if (!ReadToken(INT_SET, token))
        return false;
    value = ScanInt(token);
    return true;
}

bool CVDAFile::ReadName(std::string& name)
{
    if (!NextValue())
        return false;
    if (!std::isalpha(static_cast<unsigned char>(m_Record[m_Pos])))
        return Fail();
    const int start = m_Pos;
    while (m_Pos < VDA_STATEMENT_COLUMNS && std::isalnum(static_cast<unsigned char>(m_Record[m_Pos])))
        ++m_Pos;
    if (m_Pos - start > VDA_MAX_NAME)
        return Fail();
    name.assign(m_Record + start, size_t(m_Pos - start));
    return true;
}

CVDAItem* CVDAFile::FindElement(const std::string& name) const
{
    const auto it = m_ByName.find(name);
    return it == m_ByName.end() ? nullptr : it->second;
}

// The element has to be stored already, so references point backwards only. As an element is
// stored after its own references are read, it can never reach itself, and the graph has no
// cycles. The expected code passed by the callers is not compared with the element found.
bool CVDAFile::ReadReference(int, CVDAItem*& item)
{
    std::string name;
    if (!ReadName(name))
        return false;
    item = FindElement(name);
    return item ? true : Fail();
}

// The vector owns the elements and the map only points at them. A repeated name redirects the map
// to the newer element, but the older one stays alive, so references already resolved to it remain
// valid. The readers store as their last step, so a half-read element never gets in.
void CVDAFile::Store(std::unique_ptr<CVDAItem> item)
{
    m_ByName[item->m_Name] = item.get();
    m_Elements.push_back(std::move(item));
}

// Splits "name = KEYWORD /" and leaves m_Pos at the first value. For "P1 = POINT / 1,2,3" the name
// is P1 and reading goes on behind the slash. Only the first record of the statement is searched.
bool CVDAFile::ParseStatementHead(std::string& name, const KeywordEntry*& entry)
{
    const char* field = m_Record;
    const char* equals = static_cast<const char*>(std::memchr(field, '=', VDA_STATEMENT_COLUMNS));
    if (!equals)
        return Fail();
    // The name is found backwards from the equals sign: blanks are skipped first, then letters and
    // digits are taken as far as they reach.
    int end = int(equals - field);
    while (end > 0 && field[end - 1] == ' ')
        --end;
    int start = end;
    while (start > 0 && std::isalnum(static_cast<unsigned char>(field[start - 1])))
        --start;
    if (start == end || end - start > VDA_MAX_NAME)
        return Fail();
    name.assign(field + start, size_t(end - start));
    int pos = int(equals - field) + 1;
    while (pos < VDA_STATEMENT_COLUMNS && field[pos] == ' ')
        ++pos;
    const int keywordStart = pos;
    while (pos < VDA_STATEMENT_COLUMNS && std::isalpha(static_cast<unsigned char>(field[pos])))
        ++pos;
    if (pos == keywordStart || pos - keywordStart > VDA_MAX_KEYWORD)
        return Fail();
    const auto it = KeywordTable().find(std::string(field + keywordStart, size_t(pos - keywordStart)));
    if (it == KeywordTable().end())
        return Fail();
    entry = &it->second;
    const int keyword = entry->number;
    // These three keywords have no values and so no slash; with the others a missing slash is an
    // error.
    if (keyword != VDA_KW_BEGINSET && keyword != VDA_KW_ENDSET && keyword != VDA_KW_END) {
        while (pos < VDA_STATEMENT_COLUMNS && field[pos] == ' ')
            ++pos;
        if (pos >= VDA_STATEMENT_COLUMNS || field[pos] != '/')
            return Fail();
        ++pos;
    }
    m_Pos = pos;
    return true;
}

// ---------------------------------------------------------------------------
// Statement readers
// ---------------------------------------------------------------------------

bool CVDAFile::ReadPoint(const std::string& name)
{
    double v[POINT_VALUES];
    if (!ReadReals(v, POINT_VALUES))
        return false;
    Store(std::make_unique<CVDA_POINT>(name, CVertex(v[0], v[1], v[2])));
    return true;
}

bool CVDAFile::ReadPset(const std::string& name)
{
    int n = 0;
    // The product is formed in long long because it can exceed an int: 1,000,000,000 points would
    // need 3,000,000,000 values.
    if (!ReadInt(n) || !CountFits((long long)n * POINT_VALUES))
        return false;
    auto item = std::make_unique<CVDA_PSET>(name);
    item->m_Points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        double v[POINT_VALUES];
        if (!ReadReals(v, POINT_VALUES))
            return false;
        item->m_Points.emplace_back(v[0], v[1], v[2]);
    }
    Store(std::move(item));
    return true;
}

bool CVDAFile::ReadMdi(const std::string& name)
{
    int n = 0;
    if (!ReadInt(n) || !CountFits((long long)n * MDI_VALUES))
        return false;
    auto item = std::make_unique<CVDA_MDI>(name);
    for (int i = 0; i < n; ++i) {
        double v[MDI_VALUES];
        if (!ReadReals(v, MDI_VALUES))
            return false;
        item->m_Points.emplace_back(v[0], v[1], v[2]);
        item->m_Directions.emplace_back(v[3], v[4], v[5]);
    }
    Store(std::move(item));
    return true;
}

bool CVDAFile::ReadCircle(const std::string& name)
{
    double v[CIRCLE_VALUES];
    if (!ReadReals(v, CIRCLE_VALUES))
        return false;
    auto item = std::make_unique<CVDA_CIRCLE>(name);
    item->m_Center = CVertex(v[0], v[1], v[2]);
    item->m_Radius = v[3];
    item->m_E1 = CVektor(v[4], v[5], v[6]);
    item->m_E2 = CVektor(v[7], v[8], v[9]);
    item->m_A1 = v[10];
    item->m_A2 = v[11];
    Store(std::move(item));
    return true;
}

// Reads the parameters and then, for each of the n segments, its order and coefficients. Planar
// curves have two coordinates and get z = 0. Two spatial segments need at least 3 + 2 * (1 + 3) =
// 11 values, which is the amount tested before anything is allocated.
bool CVDAFile::ReadPoly(int n, bool planar, std::unique_ptr<CCpoly>& poly)
{
    const int dimensions = planar ? 2 : 3;
    // n + 1 parameters and per segment at least the order and one value per
    // coordinate.
    if (n < 1 || !CountFits((long long)n + 1 + (long long)n * (1 + dimensions)))
        return n < 1 ? Fail() : false;
    std::vector<double> knots(size_t(n) + 1);
    if (!ReadReals(knots.data(), n + 1))
        return false;
    // The parameters must rise strictly; two equal ones would make a segment of zero length.
    for (int i = 0; i < n; ++i)
        if (!(knots[size_t(i) + 1] > knots[size_t(i)]))
            return Fail();
    std::vector<BYTE> degrees(static_cast<size_t>(n));
    std::vector<CVertex> coefficients;
    for (int i = 0; i < n; ++i) {
        int k = 0;
        if (!ReadInt(k))
            return false;
        // The limit on k also protects the fixed array below, which has room for VDA_MAX_ORDER
        // values in each of three coordinates.
        if (k < 1 || k > VDA_MAX_ORDER || !CountFits((long long)k * dimensions))
            return Fail();
        degrees[size_t(i)] = BYTE(k - 1);
        double values[VDA_MAX_ORDER * POINT_VALUES];
        if (!ReadReals(values, k * dimensions))
            return false;
        // The values come sorted by coordinate, not by point. With k = 3, entries 0 to 2 are x, 3
        // to 5 are y and 6 to 8 are z, so coefficient 1 is made of entries 1, 4 and 7.
        for (int j = 0; j < k; ++j)
            coefficients.emplace_back(values[size_t(j)], values[size_t(k + j)], planar ? 0.0 : values[size_t(2 * k + j)]);
    }
    poly = std::make_unique<CCpoly>(n, degrees.data(), knots.data(), coefficients.data());
    return true;
}

bool CVDAFile::ReadCurve(const std::string& name)
{
    int n = 0;
    std::unique_ptr<CCpoly> poly;
    if (!ReadInt(n) || !ReadPoly(n, false, poly))
        return false;
    Store(std::make_unique<CVDA_CURVE>(name, std::move(poly)));
    return true;
}

bool CVDAFile::ReadSurf(const std::string& name)
{
    auto item = std::make_unique<CVDA_SURF>(name);
    if (!ReadInt(item->m_nps) || !ReadInt(item->m_npt))
        return false;
    // Widened before the product is formed, and each count is tested alone first so that absurd
    // values do not reach the multiplication. For 2 by 3 patches the least amount is 2 + 3 + 2 + 6
    // * 5 = 37 values.
    const long long nps = item->m_nps;
    const long long npt = item->m_npt;
    // Parameters, then per patch two orders and three coefficients.
    if (nps < 1 || npt < 1 || !CountFits(nps) || !CountFits(npt) || !CountFits(nps + npt + 2 + nps * npt * 5))
        return Fail();
    item->m_S.resize(size_t(nps) + 1);
    item->m_T.resize(size_t(npt) + 1);
    if (!ReadReals(item->m_S.data(), int(nps) + 1) || !ReadReals(item->m_T.data(), int(npt) + 1))
        return false;
    for (const std::vector<double>* knots : {&item->m_S, &item->m_T})
        for (size_t i = 1; i < knots->size(); ++i)
            if (!((*knots)[i] > (*knots)[i - 1]))
                return Fail();
    item->m_Patches.resize(size_t(nps * npt));
    std::vector<double> values; // of one patch, kept for the next
    for (VdaPatch& patch : item->m_Patches) {
        if (!ReadInt(patch.iord) || !ReadInt(patch.jord))
            return false;
        if (patch.iord < 1 || patch.iord > VDA_MAX_PATCH_ORDER || patch.jord < 1 || patch.jord > VDA_MAX_PATCH_ORDER)
            return Fail();
        // Orders differ from patch to patch, so the number of coefficients is worked out and
        // tested for each one.
        const int count = patch.iord * patch.jord;
        if (!CountFits(3LL * count))
            return false;
        values.resize(size_t(count) * 3);
        if (!ReadReals(values.data(), 3 * count))
            return false;
        patch.coefficients.reserve(size_t(count));
        // As with curves, all x values come first, then all y, then all z, which is why the
        // offsets are 0, count and 2 * count.
        for (int i = 0; i < count; ++i)
            patch.coefficients.emplace_back(values[size_t(i)], values[size_t(count + i)],
                                            values[size_t(2 * count + i)]);
    }
    Store(std::move(item));
    return true;
}

// The chain of calls follows the order of the values in the file and stops at the first failure.
// The polynomial is read as planar because it runs in the two parameters of the surface; the face
// builder uses it for its loops.
bool CVDAFile::ReadCons(const std::string& name)
{
    CVDAItem* surface = nullptr;
    CVDAItem* curve = nullptr;
    double s[2];
    int n = 0;
    std::unique_ptr<CCpoly> poly;
    if (!ReadReference(VDA_CODE_SURF, surface) || !ReadReference(VDA_CODE_CURVE, curve) || !ReadReals(s, 2) ||
        !ReadInt(n) || !ReadPoly(n, true, poly))
        return false;
    auto item = std::make_unique<CVDA_CONS>(name, surface, curve, std::move(poly));
    item->m_S1 = s[0];
    item->m_S2 = s[1];
    Store(std::move(item));
    return true;
}

bool CVDAFile::ReadFace(const std::string& name)
{
    CVDAItem* surface = nullptr;
    int m = 0;
    if (!ReadReference(VDA_CODE_SURF, surface) || !ReadInt(m) || !CountFits(2LL * m))
        return false;
    auto item = std::make_unique<CVDA_FACE>(name, surface);
    item->m_Loops.resize(size_t(m));
    for (auto& loop : item->m_Loops) {
        int n = 0;
        if (!ReadInt(n) || !CountFits((long long)n * LOOP_ENTRY_VALUES))
            return false;
        loop.resize(size_t(n));
        for (VdaLoopEntry& entry : loop)
            if (!ReadReference(VDA_CODE_CONS, entry.cons) || !ReadReal(entry.w1) || !ReadReal(entry.w2))
                return false;
    }
    Store(std::move(item));
    return true;
}

bool CVDAFile::ReadTop(const std::string& name)
{
    int n = 0;
    // Per pair two sides of at least a face and a count, and the flag.
    if (!ReadInt(n) || !CountFits(5LL * n))
        return false;
    auto item = std::make_unique<CVDA_TOP>(name);
    for (int pair = 0; pair < n; ++pair) {
        for (int side = 0; side < 2; ++side) {
            VdaTopSide topSide;
            int m = 0;
            if (!ReadReference(VDA_CODE_FACE, topSide.face) || !ReadInt(m) ||
                !CountFits((long long)m * LOOP_ENTRY_VALUES))
                return false;
            topSide.entries.resize(size_t(m));
            for (VdaLoopEntry& entry : topSide.entries)
                if (!ReadReference(VDA_CODE_CONS, entry.cons) || !ReadReal(entry.w1) || !ReadReal(entry.w2))
                    return false;
            // Each pair adds two sides and one flag, so pair i owns m_Sides[2 * i] and m_Sides[2 *
            // i + 1] together with m_Flags[i].
            item->m_Sides.push_back(std::move(topSide));
        }
        int flag = 0;
        if (!ReadInt(flag))
            return false;
        item->m_Flags.push_back(flag);
    }
    Store(std::move(item));
    return true;
}

bool CVDAFile::ReadGroup(const std::string& name)
{
    int n = 0;
    if (!ReadInt(n) || !CountFits(n))
        return false;
    auto item = std::make_unique<CVDA_GROUP>(name);
    item->m_Members.resize(size_t(n));
    for (CVDAItem*& member : item->m_Members)
        if (!ReadReference(VDA_CODE_NONE, member))
            return false;
    Store(std::move(item));
    return true;
}

bool CVDAFile::ReadHeader(const std::string& name)
{
    int n = 0;
    // Each header line fills a record of its own, so the count is weighed against whole records
    // instead of single characters.
    if (!ReadInt(n) || n < 0 || (long long)n * VDA_RECORD_COLUMNS > RemainingBytes())
        return Fail();
    auto item = std::make_unique<CVDA_HEADER>(name);
    item->m_Lines.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // ReadRecord is used directly because these lines are free text: one that begins with the
        // comment mark is still a header line and has to be counted.
        if (ReadRecord() != RECORD_OK)
            return Fail();
        item->m_Lines.emplace_back(m_Record, size_t(VDA_STATEMENT_COLUMNS));
    }
    Store(std::move(item));
    return true;
}

// The values are read and dropped. Skipping them unread would not do: a continuation record would
// then be taken for a new statement and fail for want of an equals sign.
bool CVDAFile::ReadTmat(const std::string&)
{
    double v[TMAT_VALUES];
    return ReadReals(v, TMAT_VALUES);
}

// The names are consumed for the same reason, without being looked up, so they need not belong to
// stored elements.
bool CVDAFile::ReadTlist(const std::string&)
{
    std::string name;
    int n = 0;
    if (!ReadName(name) || !ReadInt(n) || !CountFits(n))
        return false;
    for (int i = 0; i < n; ++i)
        if (!ReadName(name))
            return false;
    return true;
}

bool CVDAFile::ReadNothing(const std::string&)
{
    return true;
}

// Returns false both after an error and at the END statement. The caller stops in either case, and
// m_Error tells whether the elements may be converted.
bool CVDAFile::ReadStatement()
{
    std::string name;
    const KeywordEntry* entry = nullptr;
    if (!ParseStatementHead(name, entry) || !(this->*entry->reader)(name))
        return false;
    return entry->number != VDA_KW_END;
}

// ---------------------------------------------------------------------------
// Import
// ---------------------------------------------------------------------------

void CVDAFile::ApplyImportSwitches()
{
    for (const auto& item : m_Elements)
        item->m_Switch = GetImportSwitch(item->m_Code);
    // MarkReferences is called instead of Mark so that the starting element is not flagged itself.
    // An element that is switched off starts no walk: with faces off, their surfaces are converted
    // on their own unless something else flags them.
    for (const auto& item : m_Elements)
        if (item->m_Switch)
            item->MarkReferences(0);
}

// Looks for our system label at the start of a header line. The answer changes how CVDA_PSET
// converts two points.
bool CVDAFile::IsOwnFile() const
{
    std::string system = std::string(VDA_SYSTEM_LABEL) + VDA_SYSTEM_PRODUCT;
    for (char& c : system)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& item : m_Elements) {
        if (item->m_Code != VDA_CODE_HEADER)
            continue;
        // The character after the label must not be a letter or digit, so a longer product name
        // that merely begins with ours does not count. The line itself is compared as it stands,
        // against the label in capitals.
        for (const std::string& line : static_cast<const CVDA_HEADER&>(*item).m_Lines)
            if (line.compare(0, system.size(), system) == 0 &&
                (line.size() == system.size() || !std::isalnum(static_cast<unsigned char>(line[system.size()]))))
                return true;
    }
    return false;
}

void CVDAFile::FreeElements()
{
    m_ByName.clear();
    m_Elements.clear();
}

std::unique_ptr<CGroupList> CVDAFile::Import(const CString& path)
{
    CMappedFile input;
    if (!input.Open(path.GetString())) {
        ShowReaderError(FormatMessageText(IDS_READER_CANNOT_OPEN, "s", AfxGetFileName(path.GetString()).GetString()));
        return nullptr;
    }
    std::unique_ptr<CGroupList> group = ImportBuffer(input.GetData(), input.GetSize(), path);
    CStdioFile::Abort(); // the view of the bytes ends before they are unmapped
    return group;
}

// Works in two passes: first all statements are parsed into elements, then the elements are
// converted, since only the complete file shows which of them are parts of others. The result is
// null after an error or a cancel, and only the error brings a message.
std::unique_ptr<CGroupList> CVDAFile::ImportBuffer(const void* data, size_t size, const CString& path)
{
    // The object may be used for several files, so what the last import left behind is cleared
    // before anything is read.
    m_Error = 0;
    m_Cancel = 0;
    m_LastSequence = 0;
    m_BytesRead = 0;
    FreeElements();
    m_FileName = AfxGetFileName(path.GetString());
    if (!CStdioFile::OpenView(data, size, CFile::modeRead | CFile::typeText, path.GetString())) {
        ShowReaderError(FormatMessageText(IDS_READER_CANNOT_OPEN, "s", m_FileName.GetString()));
        return nullptr;
    }
    m_FileLength = (long long)GetLength();
    const CString statusText = AfxLoadString(IDS_PROGRESS_READING) + m_FileName;
    g_Progress.BeginSteps(VDA_PROGRESS_KIND_IMPORT, statusText, IDS_PROGRESS_CANCEL,
                          int(std::min<long long>(m_FileLength, INT_MAX)));
    try {
        for (;;) {
            const int result = ReadRecord();
            // The end of the input without an END statement leaves m_Error at 0, so the elements
            // read up to there are converted.
            if (result != RECORD_OK)
                break;
            if (IsComment(m_Record))
                continue;
            if (!ReadStatement())
                break;
            m_Cancel = g_Progress.QueryCancel();
            if (m_Cancel)
                break;
        }
    } catch (const CException&) {
        m_Error = 1; // a curve the kernel refuses
    }
    CStdioFile::Close();

    std::unique_ptr<CGroupList> group;
    if (m_Error) {
        ShowReaderError(FormatMessageText(IDS_READER_FORMAT_ERROR, "d", int(m_LastSequence)));
    } else if (!m_Cancel) {
        group = std::make_unique<CGroupList>(m_FileName);
        g_Progress.BeginSteps(VDA_PROGRESS_KIND_IMPORT, CString("Convert:") + m_FileName, IDS_PROGRESS_CANCEL,
                              int(m_Elements.size()));
        ApplyImportSwitches();
        VdaBuildContext context;
        // The budget grows with the file and is shared by the loop below and the nested groups: 10
        // elements give 10 * 4 + 1000 = 1040 builds. Ordinary sharing of members fits in, while
        // repeated nesting is cut off.
        context.budget = (long long)m_Elements.size() * BUILD_BUDGET_FACTOR + BUILD_BUDGET_MINIMUM;
        context.ownFile = IsOwnFile();
        try {
            for (const auto& item : m_Elements) {
                if (g_Progress.QueryCancel()) {
                    group.reset();
                    break;
                }
                const int code = item->m_Code;
                const bool converted = code == VDA_CODE_POINT || code == VDA_CODE_PSET || code == VDA_CODE_CIRCLE ||
                                       code == VDA_CODE_CURVE || code == VDA_CODE_SURF || code == VDA_CODE_FACE ||
                                       code == VDA_CODE_GROUP;
                // A name taken over by a later statement is converted only
                // through its references.
                if (converted && item->m_Switch && !item->m_Referenced && FindElement(item->m_Name) == item.get() &&
                    context.budget > 0) {
                    // Counted before the build, so an element that yields nothing uses up budget
                    // as well.
                    --context.budget;
                    std::unique_ptr<CGeo> built(item->BuildGeometry(context));
                    if (built) {
                        built->ReduceDegree();
                        group->GetMembers().AddTail(std::move(built));
                    }
                }
                g_Progress.Command(PROGRESS_STEP);
            }
        } catch (const CException&) {
            group.reset(); // geometry the kernel refuses: nothing half-built
            ShowReaderError(FormatMessageText(IDS_READER_FORMAT_ERROR, "d", int(m_LastSequence)));
        }
    }
    FreeElements();
    g_Progress.Command(PROGRESS_STOP, 0);
    return group;
}
