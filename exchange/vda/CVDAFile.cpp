// CVDAFile: settings, the line layout, the number rule and the writer.
#include "exchange/vda/CVDAFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>

#include "exchange/ReaderMessages.h"
#include "exchange/vda/VdaElements.h"
#include "exchange/ExchangeNumbers.h"
#include "exchange/ExportWalk.h"
#include "geometry/core/CBox3D.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CGeo.h"
#include "geometry/primitives/CGeoVertex.h"
#include "geometry/containers/CGroup.h"
#include "geometry/primitives/CLine.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/core/CDoubleArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TempFile.h"

namespace {

// The same NURBS curve without the control points whose basis functions
// vanish on its parameter range (a reader that keeps the knots and points of
// a longer curve leaves them, as an IGES 126 entity whose range starts
// inside its knots), its end knots moved to the range's ends, which changes
// nothing on the range; null when it has no such points. The Bezier form is
// found for this curve where it is not found for the original.
std::unique_ptr<CCnurb> VdaCurveWithinRange(const CCnurb& curve)
{
    // Order, point count and knot count must agree (knots = points + order), because the index
    // tests below read u[first + k] and u[last - 1] on the strength of it. Any other curve gives
    // null, the same answer as a curve with nothing to drop.
    const int k = curve.m_Order;
    const int n = curve.m_PointCount;
    if (k < 2 || n < k || curve.m_Knots.GetKnotCount() != n + k)
        return nullptr;
    const std::unique_ptr<double[]> u(curve.m_Knots.NewKnotArray());
    const double a = curve.m_StartParam;
    const double b = curve.m_EndParam;
    // Point i acts on [u(i), u(i + k)].
    int first = 0;
    int last = n; // the points [first, last) stay
    // Each step drops a leading point whose support ends at or before a. At least k points stay,
    // the fewest a curve of order k can have. Order 4 with knots 0,0,0,0,1,1,1,2,2,2,2 and range
    // [1, 2]: first moves to 3 and points 3 to 6 stay.
    while (last - first > k && u[first + k] <= a)
        ++first;
    // The last point kept has index last - 1, and its support begins at u[last - 1]; at or beyond
    // b it has no effect on the range.
    while (last - first > k && u[last - 1] >= b)
        --last;
    if (first == 0 && last == n)
        return nullptr;
    CDoubleArray knots;
    // The points kept need their number plus k knots, so the run goes from u[first] to u[last + k
    // - 1]. In the example that is 0,1,1,1,2,2,2,2, and moving the first knot to a makes it
    // 1,1,1,1,2,2,2,2, a single Bezier span.
    for (int i = first; i < last + k; ++i)
        knots.Add(u[i]);
    knots[0] = a;
    knots[knots.GetSize() - 1] = b;
    CDoubleArray weights;
    CVertexArray points;
    for (int i = first; i < last; ++i) {
        points.Add(curve.m_pPoints[i]);
        weights.Add(curve.GetWeight(i));
    }
    // The weights are handed over only if the original curve has them, so a curve without weights
    // does not become a rational one here.
    return std::make_unique<CCnurb>(k, knots, curve.m_pWeights ? &weights : nullptr, points, curve.m_Name);
}

constexpr int TOKEN_SIZE = 128;
constexpr double DEGREES_PER_RADIAN = 180.0 / M_PI;
constexpr double HALF_TURN_DEGREES = 180.0;

// The writer's name prefixes by element code.
constexpr const char* NAME_PREFIXES[VDA_CODE_COUNT] = {"SET", "PO", "PS", "MD", "CI", "CUR", "SUR",
                                                       "CON", "FAC", "TOP", "GR", "TM", "TL", ""};

// Import switches on at construction.
constexpr int DEFAULT_IMPORT_ON[] = {VDA_CODE_CURVE, VDA_CODE_SURF, VDA_CODE_CONS, VDA_CODE_FACE, VDA_CODE_GROUP};

// A title centred in a record of dashes.
std::string DashTitle(const char* title)
{
    // The title overwrites dashes instead of being inserted, so the length stays 72. A title of 22
    // characters starts after (72 - 22) / 2 = 25 dashes. It must not be longer than 72, or the
    // start position would be negative before the cast.
    std::string line(VDA_STATEMENT_COLUMNS, '-');
    const int length = int(std::strlen(title));
    line.replace(size_t((VDA_STATEMENT_COLUMNS - length) / 2), size_t(length), title);
    return line;
}

} // namespace

const char* VdaNamePrefix(int code)
{
    // VDA_CODE_HEADER lies inside the table but has an empty prefix too, so an empty result does
    // not prove that the code is out of range.
    return code >= 0 && code < VDA_CODE_COUNT ? NAME_PREFIXES[code] : "";
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

CVDAFile::CVDAFile()
{
    // The switches not named in the list keep the 0 of their member initializer, so points, point
    // sets, lines and circles are not converted until SetImportSwitch turns them on. For writing,
    // every code starts switched on.
    for (int code : DEFAULT_IMPORT_ON)
        m_ImportSwitch[code] = 1;
    std::fill(std::begin(m_ExportSwitch), std::end(m_ExportSwitch), 1);
    KeywordTable(); // built once, on first use
}

CVDAFile::~CVDAFile()
{
    // A file still open here is a read, or a write cut short, which must
    // not replace its target.
    if (IsOpen())
        Abort();
}

// A code outside the table is ignored, and GetImportSwitch answers 0 for it, so an unknown code
// behaves like one switched off.
void CVDAFile::SetImportSwitch(int code, int value)
{
    if (code >= 0 && code < VDA_CODE_COUNT)
        m_ImportSwitch[code] = value;
}

int CVDAFile::GetImportSwitch(int code) const
{
    return code >= 0 && code < VDA_CODE_COUNT ? m_ImportSwitch[code] : 0;
}

void CVDAFile::SetPrecision(int decimals, int forcePoint)
{
    // Zero decimals does not mean rounding to whole numbers: FormatNumber then asks for text that
    // reads back exactly, and the tolerance is the fixed 1e-6. With 3 decimals the tolerance is
    // 0.001; a request for 20 is cut to 16.
    m_Decimals = std::clamp(decimals, 0, VDA_MAX_DECIMALS);
    m_IntTol = m_Decimals == 0 ? VDA_DEFAULT_INT_TOL : std::pow(10.0, -m_Decimals);
    m_ForcePoint = forcePoint;
}

// ---------------------------------------------------------------------------
// Line layout and numbers
// ---------------------------------------------------------------------------

int CVDAFile::WriteRecord()
{
    // Room for 80 columns, the line end and the terminating zero. The statement field is filled
    // with blanks first, so a short record still has its sequence number in columns 73 to 80.
    char record[VDA_RECORD_COLUMNS + 2];
    std::memset(record, ' ', VDA_STATEMENT_COLUMNS);
    // VDA-FS is ASCII: a byte beyond it (which no text put here should
    // hold) would be half a character, so it becomes '_'.
    for (int i = 0; i < m_Column; ++i) {
        const auto c = static_cast<unsigned char>(m_Line[i]);
        record[i] = c < 0x80 ? char(std::toupper(c)) : '_';
    }
    // The step is added before printing and Export starts from 0, so the first record carries 10,
    // the second 20.
    m_LastSequence += VDA_SEQUENCE_STEP;
    NumPrintf(record + VDA_STATEMENT_COLUMNS, sizeof record - VDA_STATEMENT_COLUMNS, "%8lu\n", m_LastSequence);
    WriteString(record);
    // Only the column is reset; old characters stay in m_Line, which is harmless because the loop
    // above reads no further than m_Column.
    m_Column = 0;
    return 1;
}

// An item is never split between records: with 70 columns used, the five characters "12.5," would
// reach 75, so the record is written first and the item opens the next one. An item that fills
// column 72 exactly still fits, and its record goes out with the next item or line end. Text
// beyond 72 characters is cut off.
int CVDAFile::PutText(const char* text)
{
    size_t length = std::strlen(text);
    const bool endsRecord = length > 0 && text[length - 1] == '\n';
    if (endsRecord)
        --length;
    length = std::min<size_t>(length, VDA_STATEMENT_COLUMNS);
    if (m_Column > 0 && m_Column + int(length) > VDA_STATEMENT_COLUMNS)
        WriteRecord();
    std::memcpy(m_Line + m_Column, text, length);
    m_Column += int(length);
    // A line end on an empty record writes nothing, so a "\n" sent after an item that already
    // ended its record leaves no blank record.
    if (endsRecord && m_Column > 0)
        WriteRecord();
    return 1;
}

std::string CVDAFile::FormatNumber(double value) const
{
    ExchangeNumberStyle style;
    style.decimals = m_Decimals;
    style.integralTolerance = m_IntTol;
    style.forcePoint = m_ForcePoint != 0;
    // Without a number of decimals chosen, every value reads back exactly.
    style.roundTrip = m_Decimals == 0;
    return FormatExchangeNumber(value, style);
}

int CVDAFile::WriteNumbers(const double* values, int count, const char* lastSeparator)
{
    for (int i = 0; i < count; ++i) {
        std::string item = FormatNumber(values[i]);
        // The separator joins the number before PutText sees it, so the two stay in the same
        // record and no record begins with a lone comma. With a count of 0 nothing is written,
        // lastSeparator included.
        item += i + 1 < count ? "," : lastSeparator;
        PutText(item.c_str());
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------

int CVDAFile::WriteHeader()
{
    const std::string stars(VDA_STATEMENT_COLUMNS, '*');
    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%d.%m.%Y", &local);
    // The file holds ASCII only, one byte a column: the file name in ASCII,
    // cut to what the 72 columns leave after the label.
    static constexpr char FILE_LABEL[] = "SENDE-FILENAME     : ";
    // sizeof counts the terminating zero, hence the - 1: the label takes 21 columns and leaves 51
    // for the name. The conversion to ASCII comes before the cut, so the cut cannot fall inside a
    // multibyte character.
    const std::string fileName = ExchangeAsciiText(std::string(m_FileName.GetString()))
                                     .substr(0, VDA_STATEMENT_COLUMNS - (sizeof FILE_LABEL - 1));
    // The first entry is the statement itself and announces VDA_HEADER_LINES text records; the 20
    // entries after it are those records. Adding or removing one means changing the constant as
    // well, and none may exceed 72 characters, or PutText cuts it.
    const std::string lines[] = {
        NumFormat("%s = HEADER/%d", VDA_SYSTEM_NAME, VDA_HEADER_LINES),
        stars,
        "VDAFS VERSION      : 2.0",
        DashTitle("ANGABEN UEBER DEN ABSENDER"),
        "SENDERFIRMA        :",
        "ANSPRECHPARTNER    :",
        "-TELEFON           :",
        "-ADRESSE           :",
        std::string(VDA_SYSTEM_LABEL) + VDA_SYSTEM_TEXT,
        std::string("ERSTELLUNGSDATUM   : ") + date,
        FILE_LABEL + fileName,
        DashTitle("ANGABEN UEBER DAS TEIL"),
        std::string("PROJEKT            : ") + VDA_SYSTEM_NAME + " EXPORT",
        "OBJEKTKENNUNG      : SET1 = SURF1, SET2 = SURF2",
        "VARIANTE           :",
        "VERTRAULICHKEIT    :",
        "GUELTIGKEITSDATUM  :",
        DashTitle("ANGABEN UEBER/FUER DEN EMPFAENGER"),
        "EMPFAENGERFIRMA    :",
        "EMPFAENGERNAME/ABT.:",
        stars,
    };
    for (const std::string& line : lines)
        PutText((line + "\n").c_str());
    return 1;
}

// Notes the element just numbered as a member for the enclosing group, so it must run before the
// counter of that code moves on. While m_Force is set, the elements are parts of a face and not
// members of their own, so they are left out.
int CVDAFile::Register(int code)
{
    if (!m_Force)
        m_Registry.emplace_back(code, m_Counter[code]);
    return 1;
}

int CVDAFile::StepProgress()
{
    g_Progress.Command(PROGRESS_STEP);
    m_Cancel = g_Progress.QueryCancel();
    // The result is 1 to go on and 0 after a cancel; Step passes it to the export walk.
    return m_Cancel == 0;
}

int CVDAFile::WritePointStatement(int code, const char* headFormat, const double* values, int count)
{
    // An element switched off counts as handled: it returns success, uses up no number and enters
    // no group.
    if (!ShouldWrite(code))
        return 1;
    PutText(NumFormat(headFormat, ++m_Counter[code]).c_str());
    // The last value is followed by a blank, since a comma would continue the statement on the
    // next record.
    WriteNumbers(values, count, " ");
    PutText("\n");
    return Register(code);
}

int CVDAFile::WriteCircle(CGeo* object)
{
    // The caller has checked the export switch already; this method writes unconditionally. The
    // cast relies on the object being a CCircle.
    const auto& arc = static_cast<const CCircle&>(*object);
    double e1x = 1.0;
    double a1 = arc.GetStartAngle() * DEGREES_PER_RADIAN;
    double a2 = arc.GetEndAngle() * DEGREES_PER_RADIAN;
    if (arc.m_Radius < 0.0) {
        // With e1 = (-1, 0, 0) and e2 = (0, 1, 0) the plane's normal points
        // down; measured from e1 towards e2 the angle theta is 180 - theta.
        e1x = -1.0;
        // An arc from 90 to 0 degrees becomes one from 90 to 180. Its end at 180 lies on -e1 = (1,
        // 0, 0), the same point as angle 0 before the mirroring.
        a1 = HALF_TURN_DEGREES - a1;
        a2 = HALF_TURN_DEGREES - a2;
    }
    char head[TOKEN_SIZE];
    NumPrintf(head, sizeof head, "CI%d = CIRCLE / ", ++m_Counter[VDA_CODE_CIRCLE]);
    PutText(head);
    // Twelve values: centre, absolute radius, the two axis directions, then start and end angle in
    // degrees. Both axes have z = 0, so the circle is parallel to xy.
    const double values[] = {arc.m_Center.x, arc.m_Center.y, arc.m_Center.z, std::fabs(arc.m_Radius), e1x, 0.0, 0.0,
                             0.0, 1.0, 0.0, a1, a2};
    WriteNumbers(values, int(std::size(values)), " ");
    PutText("\n");
    return Register(VDA_CODE_CIRCLE);
}

// Returns 0 for a curve that cannot be brought into a polynomial chain, which makes the whole
// export fail. The conversion runs before the switch is tested, so such a curve fails even with
// curves switched off. WriteSurface also calls this for the boundary curves of a face.
int CVDAFile::WriteSpline(CGeo* object)
{
    std::unique_ptr<CGeo> converted;
    const CGeo* chain = object;
    if (object->IsCnurb()) {
        const double tolerance = ConversionTolerance(*object, VDA_CONVERSION_SHARE);
        // ToBezier hands over a new object, kept in converted so that chain stays valid to the end
        // of the method. If the first attempt gives null, the curve reduced to its range gets a
        // second one with the same tolerance.
        converted.reset(object->ToBezier(tolerance));
        if (!converted) {
            if (const std::unique_ptr<CCnurb> within = VdaCurveWithinRange(static_cast<const CCnurb&>(*object)))
                converted.reset(within->ToBezier(tolerance));
        }
        chain = converted.get();
    }
    if (!chain || !(chain->IsCseg() || chain->IsCpoly()))
        return 0;
    if (!ShouldWrite(VDA_CODE_CURVE))
        return 1;
    // The statement holds the power form: a polynomial curve as it is, a
    // Bezier chain converted exactly.
    const CCpoly poly = chain->IsCpoly() ? CCpoly(static_cast<const CCpoly&>(*chain)) : CCpoly(*chain);
    const int n = poly.m_SegmentCount;
    // Checked before the counter is raised, so a refused curve takes no number, and the loop below
    // can read breakpoints 0 to n.
    if (n <= 0 || poly.m_Knots.GetSpanCount() < n)
        return 0;
    char head[TOKEN_SIZE];
    NumPrintf(head, sizeof head, "CUR%d = CURVE / %d,", ++m_Counter[VDA_CODE_CURVE], n);
    PutText(head);
    std::vector<double> breakpoints(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        breakpoints[size_t(i)] = poly.m_Knots.GetBreakpoint(i);
    WriteNumbers(breakpoints.data(), n + 1, ",");
    PutText("\n");
    std::vector<double> values;
    for (int i = 0; i < n; ++i) {
        const int order = poly.GetSegmentDegree(i) + 1;
        NumPrintf(head, sizeof head, "%d,", order);
        PutText(head);
        values.clear();
        // All x coefficients of a segment come first, then all y, then all z. A cubic segment has
        // order 4 and so gives 12 values.
        for (int axis = 0; axis < 3; ++axis)
            for (int j = 0; j < order; ++j) {
                const CVertex c = poly.GetCoefficient(i, j);
                values.push_back(axis == 0 ? c.x : axis == 1 ? c.y : c.z);
            }
        // Each segment but the last ends in a comma, which carries the statement over to the next
        // record.
        WriteNumbers(values.data(), int(values.size()), i + 1 < n ? "," : " ");
        PutText("\n");
    }
    return Register(VDA_CODE_CURVE);
}

int CVDAFile::WriteCons(const CVertexArray& polygon)
{
    // The polygon lies in the surface's parameter plane, so only x and y are used. The statement
    // names the latest SUR and CUR numbers, so surface and loop curve must be written before this
    // call.
    const int n = int(polygon.GetSize());
    if (n < 2)
        return 1;
    char head[TOKEN_SIZE];
    NumPrintf(head, sizeof head, "CON%d = CONS / SUR%d, CUR%d, 0.,%d.,", ++m_Counter[VDA_CODE_CONS],
              m_Counter[VDA_CODE_SURF], m_Counter[VDA_CODE_CURVE], n - 1);
    PutText(head);
    NumPrintf(head, sizeof head, "%d,", n - 1);
    PutText(head);
    std::vector<double> params(static_cast<size_t>(n));
    // Point i gets parameter i: five points give four segments with breakpoints 0 to 4, matching
    // the range 0 to n - 1 in the head.
    for (int i = 0; i < n; ++i)
        params[size_t(i)] = i;
    WriteNumbers(params.data(), n, ",");
    PutText("\n");
    for (int i = 1; i < n; ++i) {
        PutText("2, ");
        const CVertex& a = polygon[i - 1];
        const CVertex& b = polygon[i];
        // Each side is a linear segment, a + t(b - a) with t from 0 to 1, hence order 2. From (0,
        // 0) to (2, 1) the values are 0, 2 for x and 0, 1 for y.
        const double values[] = {a.x, b.x - a.x, a.y, b.y - a.y};
        WriteNumbers(values, int(std::size(values)), i + 1 < n ? "," : " ");
    }
    PutText("\n");
    return Register(VDA_CODE_CONS);
}

int CVDAFile::WriteSurface(CGeo* object)
{
    std::unique_ptr<CBezSurf> surface;
    if (object->IsBezSurf()) {
        // A copy, because the trim loops are changed below and the caller's surface must stay as
        // it is.
        surface = std::make_unique<CBezSurf>(static_cast<const CBezSurf&>(*object));
    } else if (object->IsNurbsSurf()) {
        double tolerance = 0.0;
        // A surface that is not rational is converted with tolerance 0. For a rational one the
        // tolerance is a share of its size within fixed limits, and a $$ comment record states the
        // value used.
        if (object->IsRational()) {
            tolerance = ConversionTolerance(*object, VDA_CONVERSION_SHARE, VDA_CONVERSION_MIN, VDA_CONVERSION_MAX);
            const std::string text =
                NumFormat("$$ Convert from rational to nonrational with Tolerance = %f\n", tolerance);
            PutText(text.c_str());
        }
        std::unique_ptr<CGeo> bezier(object->ToBezier(tolerance));
        if (!bezier || !bezier->IsBezSurf())
            return 0;
        // The type has been checked above, so ownership can pass to the typed pointer; on the
        // failure path the unique_ptr deletes the converted object.
        surface.reset(static_cast<CBezSurf*>(bezier.release()));
    } else {
        return 0;
    }
    if (surface->m_PatchCount <= 0 || surface->m_nU <= 0 || surface->m_nV <= 0)
        return 0;
    // The statement numbers the patch borders 0, 1, 2 and so on, so the loops must be in the same
    // parameters before WriteCons writes them.
    surface->TrimLoopsToSpanParams();
    if (!ShouldWrite(VDA_CODE_SURF))
        return 1;
    std::unique_ptr<CBezSurf> power(surface->ToPowerBasis());
    if (!power)
        return 0;
    char head[TOKEN_SIZE];
    NumPrintf(head, sizeof head, "SUR%d = SURF / %d,%d,", ++m_Counter[VDA_CODE_SURF], power->m_nU, power->m_nV);
    PutText(head);
    // Three patches in u give the four borders 0, 1, 2, 3; the same holds for v below.
    for (int i = 0; i <= power->m_nU; ++i) {
        const double u = i;
        WriteNumbers(&u, 1, ",");
    }
    for (int i = 0; i <= power->m_nV; ++i) {
        const double v = i;
        WriteNumbers(&v, 1, ",");
    }
    PutText("\n");
    std::vector<double> values;
    for (int p = 0; p < power->m_PatchCount; ++p) {
        const CPatch& patch = *power->GetPatch(p);
        const int cu = patch.GetDegreeU() + 1;
        const int cv = patch.GetDegreeV() + 1;
        NumPrintf(head, sizeof head, "%d,%d,", cu, cv);
        PutText(head);
        values.clear();
        // One axis after the other, with u running fastest inside each. A patch with cu = 4 and cv
        // = 3 gives 12 values per axis, 36 in all.
        for (int axis = 0; axis < 3; ++axis)
            for (int row = 0; row < cv; ++row)
                for (int column = 0; column < cu; ++column) {
                    const CVertex c = patch.GetControlPoint(column, row);
                    values.push_back(axis == 0 ? c.x : axis == 1 ? c.y : c.z);
                }
        WriteNumbers(values.data(), int(values.size()), p + 1 < power->m_PatchCount ? "," : " ");
        PutText("\n");
    }
    // The surface is registered at once and its entry is replaced further down if a FACE follows,
    // so either outcome leaves one entry.
    Register(VDA_CODE_SURF);

    const int kind = surface->GetTrimLoopCount() > 0 ? surface->GetTrimKind() : TRIM_NONE;
    if ((kind != TRIM_WITH_HOLES && kind != TRIM_TRIMMED) || !ShouldWrite(VDA_CODE_FACE))
        return 1;
    const int loops = surface->GetTrimLoopCount();
    std::vector<int> consNumbers;
    std::vector<int> pointCounts;
    const int savedForce = m_Force;
    // The face needs its curves and CONS even when those codes are switched off, and they must not
    // appear as group members. m_Force does both, through ShouldWrite and Register.
    m_Force = 1;
    for (int l = 0; l < loops; ++l) {
        const CVertexArray& loop = *surface->GetTrimLoop(l);
        // An empty loop bounds nothing and has no CONS to name: the FACE
        // lists only the loops written.
        if (loop.GetSize() == 0)
            continue;
        // The loop's curve traced on the surface.
        std::unique_ptr<CCseg> curve(surface->GetTrimLoopCurve(l, VDA_LOOP_CURVE_TOL));
        if (curve && !WriteSpline(curve.get()))
            return 0;
        // A loop of three points or fewer bounds no area. The surface keeps
        // such a loop when it is what is left after closing and clamping a
        // longer one, but a loop read that short gives the knot rectangle:
        // its last point written again reads back as the loop it is.
        CVertexArray written(loop);
        // Filled up to four points: a loop of two gets its last point twice more. This also keeps
        // WriteCons above its minimum of two points, so each loop that gets here has a CONS number
        // of its own.
        while (written.GetSize() <= VDA_SHORTEST_LOOP)
            written.Add(written[written.GetSize() - 1]);
        WriteCons(written);
        // The counter holds just the latest number, while the FACE statement names the CONS of all
        // loops after they are written, so number and point count are kept here.
        consNumbers.push_back(m_Counter[VDA_CODE_CONS]);
        pointCounts.push_back(int(written.GetSize()));
    }
    m_Force = savedForce;
    const int faceLoops = int(consNumbers.size());
    // With no loop written there is no FACE, and the surface keeps its own registry entry.
    if (faceLoops == 0)
        return 1;
    NumPrintf(head, sizeof head, "FAC%d = FACE / SUR%d, %d,\n", ++m_Counter[VDA_CODE_FACE], m_Counter[VDA_CODE_SURF],
              faceLoops);
    PutText(head);
    for (int l = 0; l < faceLoops; ++l) {
        // Each loop is one CONS used over its full range, 0 to points - 1, the same range
        // WriteCons gave it.
        NumPrintf(head, sizeof head, "1, CON%d, 0., %d.%s", consNumbers[size_t(l)], pointCounts[size_t(l)] - 1,
                  l + 1 < faceLoops ? "," : "");
        PutText(head);
    }
    PutText("\n");
    // The face takes the place of its surface in the registry, so a group names FAC and not the
    // SUR beneath it.
    if (!m_Force && !m_Registry.empty())
        m_Registry.back() = {VDA_CODE_FACE, m_Counter[VDA_CODE_FACE]};
    return 1;
}

bool CVDAFile::GroupBegin(CGroup&)
{
    // Entries added from this size on belong to the group. The starts form a stack, so groups can
    // nest.
    m_GroupStarts.push_back(m_Registry.size());
    return true;
}

bool CVDAFile::GroupEnd(CGroup&)
{
    const size_t before = m_GroupStarts.back();
    // Popped before the early return, so the stack stays level with the nesting even when the
    // group is not written.
    m_GroupStarts.pop_back();
    // With groups switched off the members stay registered and pass to the enclosing group; an
    // empty group writes no statement.
    if (!ShouldWrite(VDA_CODE_GROUP) || m_Registry.size() == before)
        return true;
    const int entries = int(m_Registry.size() - before);
    char head[TOKEN_SIZE];
    NumPrintf(head, sizeof head, "GR%d = GROUP / %d,", ++m_Counter[VDA_CODE_GROUP], entries);
    PutText(head);
    for (size_t i = before; i < m_Registry.size(); ++i) {
        NumPrintf(head, sizeof head, "%s%d%s", VdaNamePrefix(m_Registry[i].first), m_Registry[i].second,
                  i + 1 < m_Registry.size() ? "," : "\n");
        PutText(head);
    }
    // The members give way to the group's own entry. With PO1, then an inner group of PO2 and PO3,
    // the inner one is written as GR1 = GROUP / 2,PO2,PO3; the registry then holds PO1 and GR1 for
    // the outer group.
    m_Registry.resize(before);
    return Register(VDA_CODE_GROUP) != 0;
}

ExportResult CVDAFile::Point(CGeoVertex& point)
{
    const CVertex& p = point.m_Point;
    const double values[] = {p.x, p.y, p.z};
    WritePointStatement(VDA_CODE_POINT, "PO%d = POINT / ", values, int(std::size(values)));
    return ExportResult::Written;
}

ExportResult CVDAFile::Segment(CEdge& edge)
{
    const double values[] = {edge.m_StartPoint.x, edge.m_StartPoint.y, edge.m_StartPoint.z,
                             edge.m_EndPoint.x,   edge.m_EndPoint.y,   edge.m_EndPoint.z};
    WritePointStatement(VDA_CODE_PSET, "PS%d = PSET / 2,", values, int(std::size(values)));
    return ExportResult::Written;
}

ExportResult CVDAFile::Line(CLine& line)
{
    const double values[] = {line.m_Point.x,     line.m_Point.y,     line.m_Point.z,
                             line.m_Direction.x, line.m_Direction.y, line.m_Direction.z};
    WritePointStatement(VDA_CODE_MDI, "MD%d = MDI / 1,", values, int(std::size(values)));
    return ExportResult::Written;
}

ExportResult CVDAFile::Arc(CCircle& arc)
{
    // The switch is tested here because WriteCircle does not do it; an arc switched off counts as
    // written.
    if (ShouldWrite(VDA_CODE_CIRCLE) && !WriteCircle(&arc))
        return ExportResult::Failed;
    return ExportResult::Written;
}

ExportResult CVDAFile::Spline(CSpline& spline)
{
    return WriteSpline(&spline) ? ExportResult::Written : ExportResult::Failed;
}

ExportResult CVDAFile::Surface(CSurface& surface)
{
    return WriteSurface(&surface) ? ExportResult::Written : ExportResult::Failed;
}

// VDA-FS has no statement for meshes, solids, planes or vectors: the sink's
// defaults leave them out and the export reports them.

bool CVDAFile::Step(CGeo&)
{
    return StepProgress() != 0;
}

int CVDAFile::WriteObject(CGeo* object)
{
    return m_Walk.Visit(object) ? 1 : 0;
}

int CVDAFile::Export(const CString& path, CGeo* root)
{
    // One object can export several times, so numbering, sequence and group state start afresh.
    // m_Force is cleared too, since a surface that failed within its loops leaves it set.
    m_Cancel = 0;
    m_LastSequence = 0;
    m_Column = 0;
    m_Force = 0;
    std::fill(std::begin(m_Counter), std::end(m_Counter), 0);
    m_Registry.clear();
    m_GroupStarts.clear();
    m_Walk.Reset();
    if (!CStdioFile::Open(path.GetString(), CFile::modeCreate | CFile::modeWrite | CFile::typeText |
                                                CFile::modeNoInherit | modeReplaceOnClose))
        return 0;
    // Set before WriteHeader, which puts this name into the header.
    m_FileName = AfxGetFileName(path.GetString());
    const CString statusText = AfxLoadString(IDS_PROGRESS_WRITING) + m_FileName;
    const int count = root ? root->GetObjectCount() : 0;
    g_Progress.BeginSteps(VDA_PROGRESS_KIND_EXPORT, statusText, IDS_PROGRESS_CANCEL, count);
    m_Registry.reserve(size_t(std::max(count, 0)) * 2);
    int ok = 0;
    try {
        WriteHeader();
        char head[TOKEN_SIZE];
        // The set's number is kept so that BEGINSET and ENDSET carry the same name.
        const int set = ++m_Counter[VDA_CODE_SET];
        NumPrintf(head, sizeof head, "SET%d = BEGINSET\n", set);
        PutText(head);
        ok = WriteObject(root);
        if (ok) {
            NumPrintf(head, sizeof head, "SET%d = ENDSET\n", set);
            PutText(head);
            NumPrintf(head, sizeof head, "%s = END\n", VDA_SYSTEM_NAME);
            PutText(head);
            // Closing replaces the target, so it comes after the END statement and only when the
            // walk succeeded. It stays inside the try so that a CException raised while closing
            // also counts as a failed export.
            CStdioFile::Close();
        }
    } catch (const CException&) {
        ok = 0;
    }
    if (!ok)
        Abort(); // the target stays as it was
    // Ends the progress display after success and failure alike; the report of objects left out
    // follows only for a file that was completed.
    g_Progress.Command(PROGRESS_STOP, 0);
    if (ok)
        m_Walk.ReportNotWritten();
    return ok;
}
