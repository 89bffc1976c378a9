// The VDA-FS 2.0 file: fixed records of 80 columns (statement field 1-72,
// sequence number right-aligned in 73-80), statements "name = KEYWORD /
// parameters" continued on the next record after a comma, and a header
// block. One CVDAFile object reads one file (Import) or writes one (Export).
//
// Reading parses every statement into an element kept by name, switches the
// elements on or off by element code, lets elements that use others claim
// them (marking) and converts the rest, in the order of the file. Every
// count read is checked against what is left of the file before anything is
// allocated; orders are 1 to VDA_MAX_ORDER for curves and 1 to
// VDA_MAX_PATCH_ORDER for patches; group nesting is bounded.
//
// Writing goes to a file beside the target that replaces it only when
// complete: an unknown curve or surface kind, a cancel or a file error leave
// an existing file untouched.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exchange/ExportWalk.h"
#include "platform/CStdioFile.h"
#include "platform/CString.h"
#include "platform/Types.h"

class CGeo;
class CGroupList;
class CSpline;
class CVertexArray;
class CVDAItem;
struct VdaTokenCharacters;

// Element codes: the numbers by which elements are switched and counted.
enum VdaElementCode : int {
    VDA_CODE_SET = 0,
    VDA_CODE_POINT = 1,
    VDA_CODE_PSET = 2,
    VDA_CODE_MDI = 3,
    VDA_CODE_CIRCLE = 4,
    VDA_CODE_CURVE = 5,
    VDA_CODE_SURF = 6,
    VDA_CODE_CONS = 7,
    VDA_CODE_FACE = 8,
    VDA_CODE_TOP = 9,
    VDA_CODE_GROUP = 10,
    VDA_CODE_TMAT = 11,
    VDA_CODE_TLIST = 12,
    VDA_CODE_HEADER = 13,
    VDA_CODE_COUNT = 14,
    VDA_CODE_NONE = -1,
};

// Keyword numbers of the keyword table.
enum VdaKeyword : int {
    VDA_KW_POINT = 1,
    VDA_KW_PSET,
    VDA_KW_MDI,
    VDA_KW_CIRCLE,
    VDA_KW_CURVE,
    VDA_KW_SURF,
    VDA_KW_CONS,
    VDA_KW_FACE,
    VDA_KW_TOP,
    VDA_KW_HEADER,
    VDA_KW_BEGINSET,
    VDA_KW_ENDSET,
    VDA_KW_GROUP,
    VDA_KW_TMAT,
    VDA_KW_TLIST,
    VDA_KW_END,
};

constexpr int VDA_STATEMENT_COLUMNS = 72;  // statement field of a record
constexpr int VDA_RECORD_COLUMNS = 80;     // statement field and sequence number
constexpr int VDA_SEQUENCE_DIGITS = 8;     // columns of the sequence number
constexpr int VDA_READ_CHARS = 89;         // characters of a line read at a time
constexpr int VDA_MAX_NAME = 40;           // longest element name
constexpr int VDA_MAX_KEYWORD = 70;        // longest keyword run
constexpr int VDA_MAX_ORDER = 17;          // highest order of a curve segment
constexpr int VDA_MAX_PATCH_ORDER = 16;    // highest patch order the kernel holds
constexpr int VDA_SEQUENCE_STEP = 10;      // first sequence number and step
constexpr int VDA_HEADER_LINES = 20;       // header text records written
constexpr int VDA_MAX_DECIMALS = 16;
constexpr int VDA_MAX_NESTING = 100;       // deepest group nesting marked and built
constexpr int VDA_LINE_BUFFER = 82;        // the record being written
constexpr int VDA_PROGRESS_KIND_IMPORT = 15;
constexpr int VDA_PROGRESS_KIND_EXPORT = 19;
constexpr double VDA_DEFAULT_INT_TOL = 1e-6;      // integer tolerance with 0 decimals
constexpr double VDA_CIRCLE_PLANE_TOL = 1e-6;     // |e.z| of circles parallel to xy
constexpr double VDA_LOOP_JOIN_TOL = 0.001;       // loop parts that meet, closed loops
constexpr double VDA_LOOP_POLYLINE_TOL = 0.01;    // polylines of loop parts
constexpr double VDA_LOOP_POLYLINE_STEP = 1000.0; // no step limit
constexpr double VDA_LOOP_CURVE_TOL = 0.1;       // loop curves traced on the surface
constexpr int VDA_SHORTEST_LOOP = 3;              // points of a loop a surface refuses
// Conversions of NURBS before writing: this share of the bounding box's
// largest side, limited to the range below for rational surfaces.
constexpr double VDA_CONVERSION_SHARE = 0.001;
constexpr double VDA_CONVERSION_MIN = 1e-6;
constexpr double VDA_CONVERSION_MAX = 1.0;

constexpr char VDA_SYSTEM_NAME[] = "TAVRIX";
constexpr char VDA_SYSTEM_PRODUCT[] = "Brontal370";
constexpr char VDA_SYSTEM_TEXT[] = "Brontal370 Version 3.79";
// The header line that names the writing system.
constexpr char VDA_SYSTEM_LABEL[] = "ERZEUGENDES SYSTEM : ";

// The writer's name prefix of an element code; "" outside the table.
const char* VdaNamePrefix(int code);

class CVDAFile : public CStdioFile, private CExportSink {
public:
    CVDAFile();
    ~CVDAFile() override;
    CVDAFile(const CVDAFile&) = delete;
    CVDAFile& operator=(const CVDAFile&) = delete;

    // Elements of the code are converted (1) or not (0) by Import.
    void SetImportSwitch(int code, int value);
    int GetImportSwitch(int code) const;
    // Decimals clamped to 0..16; the integer tolerance becomes 10^-decimals
    // (1e-6 for 0).
    void SetPrecision(int decimals, int forcePoint);
    int GetDecimals() const { return m_Decimals; }
    double GetIntegerTolerance() const { return m_IntTol; }

    // A new group named after the file (owned by the caller), or null when
    // the file cannot be opened, holds a format error or the user cancels.
    // The file's bytes go through ImportBuffer.
    std::unique_ptr<CGroupList> Import(const CString& path);
    // The same for the bytes of a file in memory; `path` names the file in
    // messages and the group. The bytes must stay until it returns.
    std::unique_ptr<CGroupList> ImportBuffer(const void* data, size_t size, const CString& path);
    // Writes the tree of the root object; 0 when the file cannot be
    // created, on an unknown curve or surface kind, a file error or a
    // cancel (the target stays as it was), else 1.
    int Export(const CString& path, CGeo* root);

    // ---- line layout and number rule of the writer ----
    // Appends a text item (at most 72 characters) to the current record,
    // starting a new record when it does not fit; an item ending in a line
    // end ends the record after it.
    int PutText(const char* text);
    // Each value by the number rule, followed by "," or, for the last one,
    // by lastSeparator.
    int WriteNumbers(const double* values, int count, const char* lastSeparator);
    // The text of one value by the number rule (without separator).
    std::string FormatNumber(double value) const;

    // ---- used by the statement readers and the elements ----
    CVDAItem* FindElement(const std::string& name) const;

private:
    struct KeywordEntry;
    static const std::unordered_map<std::string, KeywordEntry>& KeywordTable();

    // ---- writing: the sink of the export walk ----
    // VDA-FS holds points, segments (PSET), infinite lines (MDI), arcs
    // parallel to xy, curves, surfaces and groups; meshes, solids, planes
    // and vectors are left out.
    ExportResult Point(CGeoVertex& point) override;
    ExportResult Segment(CEdge& edge) override;
    ExportResult Line(CLine& line) override;
    ExportResult Arc(CCircle& arc) override;
    ExportResult Spline(CSpline& spline) override;
    ExportResult Surface(CSurface& surface) override;
    bool GroupBegin(CGroup& group) override;
    bool GroupEnd(CGroup& group) override;
    bool Step(CGeo& object) override;
    int WriteObject(CGeo* object);
    int WriteHeader();
    // "head" with the element's number, the values and a line end.
    int WritePointStatement(int code, const char* headFormat, const double* values, int count);
    int WriteCircle(CGeo* object);
    int WriteSpline(CGeo* object);
    int WriteSurface(CGeo* object);
    int WriteCons(const CVertexArray& polygon);
    int WriteRecord();
    int Register(int code);
    bool ShouldWrite(int code) const { return m_Force || m_ExportSwitch[code]; }
    int StepProgress();

    // ---- reading ----
    // RECORD_OK, RECORD_END at the end of the file, RECORD_BAD.
    int ReadRecord();
    bool ReadStatementRecord();
    bool ReadStatement();
    bool ParseStatementHead(std::string& name, const KeywordEntry*& entry);
    bool NextValue();
    // The run of characters from the set at the next value; false (a
    // format error) when there is none.
    bool ReadToken(const VdaTokenCharacters& characters, char* token);
    bool ReadReal(double& value);
    bool ReadReals(double* values, int count);
    bool ReadInt(int& value);
    bool ReadName(std::string& name);
    // A name defined by an earlier statement; code is the kind expected
    // there, which the builders check (a wrong kind builds nothing).
    bool ReadReference(int code, CVDAItem*& item);
    // True when count values (each at least one character) may still stand
    // in the file; a larger count is a format error.
    bool CountFits(long long count);
    long long RemainingBytes() const;
    bool Fail();
    void Store(std::unique_ptr<CVDAItem> item);
    bool ReadPoint(const std::string& name);
    bool ReadPset(const std::string& name);
    bool ReadMdi(const std::string& name);
    bool ReadCircle(const std::string& name);
    bool ReadPoly(int n, bool planar, std::unique_ptr<class CCpoly>& poly);
    bool ReadCurve(const std::string& name);
    bool ReadSurf(const std::string& name);
    bool ReadCons(const std::string& name);
    bool ReadFace(const std::string& name);
    bool ReadTop(const std::string& name);
    bool ReadGroup(const std::string& name);
    bool ReadHeader(const std::string& name);
    bool ReadTmat(const std::string& name);
    bool ReadTlist(const std::string& name);
    bool ReadNothing(const std::string& name);
    void ApplyImportSwitches();
    // Whether a header block names this system (any version) as the writer.
    bool IsOwnFile() const;
    void FreeElements();

    CString m_FileName;
    char m_Record[VDA_READ_CHARS + 1] = {};
    int m_Pos = 0;
    unsigned long m_LastSequence = 0;
    long long m_BytesRead = 0;
    long long m_FileLength = 0;
    int m_Error = 0;
    int m_Cancel = 0;
    std::vector<std::unique_ptr<CVDAItem>> m_Elements;     // in file order
    std::unordered_map<std::string, CVDAItem*> m_ByName;   // the latest of each name
    int m_ImportSwitch[VDA_CODE_COUNT] = {};
    int m_ExportSwitch[VDA_CODE_COUNT] = {};
    int m_Force = 0;
    int m_Counter[VDA_CODE_COUNT] = {};
    char m_Line[VDA_LINE_BUFFER + 1] = {};
    int m_Column = 0;
    std::vector<std::pair<int, int>> m_Registry;
    // Registry entries before each group being written.
    std::vector<size_t> m_GroupStarts;
    CExportWalk m_Walk{*this};
    int m_Decimals = 0;
    double m_IntTol = VDA_DEFAULT_INT_TOL;
    int m_ForcePoint = 1;
};
