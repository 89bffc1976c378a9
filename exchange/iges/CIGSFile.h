// The IGES file: one object writes a file or reads one.
//
// Writing produces the fixed 80-column layout: Start (S), Global (G),
// Directory Entry (D), Parameter Data (P) and Terminate (T) records, each
// 80 characters and CR LF. Directory records go straight to the output
// file; parameter and terminate records go to a scratch file that is
// appended behind the directory once it is complete. The output is written
// to a new file beside the target and replaces the target only when the
// file is complete (CloseForWrite); a cancel, a failed writer or a file
// error leave an existing target untouched.
//
// Reading takes the same layout leniently: records, the Global section's
// delimiters, the directory and the parameter tokens, then two passes over
// the directory (parse every entity, then build the top-level geometry on
// demand). See Import.
#pragma once

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "exchange/ExportWalk.h"
#include "exchange/ReaderMessages.h"
#include "platform/CStdioFile.h"
#include "platform/CString.h"

class CBem;
class CBemGuideText;
class CBemRadius;
class CBemText;
class CBemThreePoint;
class CBemWinkel;
class CBezSurf;
class CBox2D;
class CCircle;
class CCnurb;
class CCpoly;
class CCseg;
class CEdge;
class CGeo;
class CGeoArray;
class CNurbsSurf;
class CSpline;
class CSurface;
class CTrirep;
class CGroupList;
class CIgesDirEntry;
class CMSBO;
class CIgesDirectory;
class CObArray;
class CVertex;
class CVektor;
class CVertexArray;

// What the Global section says about the sending system.
enum IgesSenderMode {
    IGES_SENDER_NONE = 0,
    IGES_SENDER_PROENGINEER = 1, // native system field contains "Pro/ENGINEER"
    IGES_SENDER_CATIA = 2,       // native system field contains "Catia"
};

// Section numbers, for writing and reading alike; the letter of section n
// is "CSGDPT"[n] (IgesSectionLetter), its name in messages IgesSectionName.
enum IgesSection {
    IGES_SECTION_NONE = 0,
    IGES_SECTION_START = 1,
    IGES_SECTION_GLOBAL = 2,
    IGES_SECTION_DIRECTORY = 3,
    IGES_SECTION_PARAMETER = 4,
    IGES_SECTION_TERMINATE = 5,
};

// The bytes of a text in a written file: IGES is 7-bit ASCII, and texts are
// UTF-8 in memory (ExchangeAsciiText, which the VDA-FS writer shares).
std::string IgesFileText(const std::string& utf8);

// The letter in column 73 of the section's records ('C' for none).
char IgesSectionLetter(int section);
// The section of a record letter (IGES_SECTION_NONE for another letter).
int IgesSectionOfLetter(char letter);
// The section's name in messages ("Start", ..., "End"; "End" also for a
// number outside 1 to 5).
const char* IgesSectionName(int section);

// Language texts of the IGES reader and writer (the texts that every
// exchange format uses are in ReaderMessages.h).
enum : UINT {
    IDS_IGES_CREATING_SYSTEM = 12010, // creating system (Start and Global)
    IDS_IGES_DATE_FORMAT = 12011,     // strftime format of the Start date
    IDS_IGES_RECORD_DEFECT = 13010,   // %s: section name, %d: sequence number, %d: objects read
    IDS_IGES_ENDS_EARLY = 13049,      // %d: last record, %s: its section's name, %d: objects read
    IDS_IGES_FAILED_ENTITIES = 13019, // %d: number of entities not read
    IDS_IGES_NOT_FINITE = 13020,      // %s: name of the object written
    IDS_IGES_SECTION_FULL = 13021,    // %s: section name
    // %d: DE pointer, %d: type and %d: the record of the first entity whose
    // parameter lines are damaged, %d: objects read
    IDS_IGES_DAMAGED_LINES = 13057,
    IDS_IGES_OUTERLESS_TRIM = 13058,  // %d: trimmed surfaces without their outer boundary
};

// Interpretation flags of copious data (106), and its form of planar
// paths (x, y pairs with a common z).
enum IgesCopiousInterpretation : int {
    IGES_COPIOUS_XY = 1,        // x, y with a common z
    IGES_COPIOUS_XYZ = 2,       // x, y, z
    IGES_COPIOUS_XYZ_VECTOR = 3 // x, y, z and a vector (written as zero)
};
constexpr int IGES_COPIOUS_FORM_PLANAR_PATH = 11;

// Option keys of the writer (SetOption).
enum IgesWriterOption : int {
    IGES_OPTION_NURBS = 5,          // curves and surfaces as 126 / 128
    IGES_OPTION_TRIM_CURVES = 6,    // Bezier surfaces always trimmed, with model-space loops
    IGES_OPTION_FORCE_POINT = 7,    // reals always written with a decimal point
    IGES_OPTION_DECIMALS = 8,       // significant digits of reals (0: "%G")
};

// Composite curve members this long or shorter are left out.
constexpr double kCompositeMinMemberLength = 0.001;
// Tolerance of the model-space loop curves traced on a surface.
constexpr double kTrimLoopCurveTolerance = 0.1;

// Drawing sheets: the IGES colour number of the texts of dimension
// annotations (initially 5), and how angle annotations mark degrees:
// IGES_DEGREE_SYMBOL_FONT appends "$" and writes the text in the symbol font
// (text font index 11), IGES_DEGREE_PERCENT_CODE appends "%%d".
enum IgesDegreeSignMode : int {
    IGES_DEGREE_SYMBOL_FONT = 0,
    IGES_DEGREE_PERCENT_CODE = 1,
};
extern int g_AnnotationTextColor;
extern int g_DegreeSignMode;

// Text fonts of general notes: index 0 to IGES_TEXT_FONT_COUNT - 1 (the
// writer's text font attribute); the language text of index i, shown in
// the export dialog, is IDS_IGES_TEXT_FONT_FIRST + i.
constexpr int IGES_TEXT_FONT_COUNT = 13;
constexpr UINT IDS_IGES_TEXT_FONT_FIRST = 12585;
// The symbol font whose "$" is the degree sign.
constexpr int IGES_TEXT_FONT_SYMBOL = 11;
// The IGES font code of a text font index; code 1 (standard block) for an
// index outside the list.
int IgesTextFontCode(int index);

// Raises a status depth counter for its lifetime.
class IgesDepthGuard {
public:
    explicit IgesDepthGuard(int& counter);
    ~IgesDepthGuard();
    IgesDepthGuard(const IgesDepthGuard&) = delete;
    IgesDepthGuard& operator=(const IgesDepthGuard&) = delete;

private:
    int& m_Counter;
};

class CIGSFile;

// Sets a current attribute (SetEntityUse, SetHierarchy, ...) for its
// lifetime and restores the previous value when it goes.
class IgesAttributeGuard {
public:
    IgesAttributeGuard(CIGSFile& file, int (CIGSFile::*setter)(int), int value);
    ~IgesAttributeGuard();
    IgesAttributeGuard(const IgesAttributeGuard&) = delete;
    IgesAttributeGuard& operator=(const IgesAttributeGuard&) = delete;

private:
    CIGSFile& m_File;
    int (CIGSFile::*m_Setter)(int);
    int m_Previous;
};

// Highest sequence number that the 7 columns of a record hold.
constexpr int IGES_MAX_SEQUENCE = 9999999;

// Progress kinds of the IGES import and export.
// The format's name in the message of a file without IGES data.
constexpr char IGES_FORMAT_NAME[] = "IGES";
constexpr int IGES_PROGRESS_KIND_IMPORT = 14;
constexpr int IGES_PROGRESS_KIND_EXPORT = 18;

class CIGSFile : public CStdioFile, private CExportSink {
public:
    CIGSFile();
    ~CIGSFile() override;
    CIGSFile(const CIGSFile&) = delete;
    CIGSFile& operator=(const CIGSFile&) = delete;

    // ---------------------------------------------------------------
    // Writing
    // ---------------------------------------------------------------

    // Option keys 0 to 9: 5 NURBS output, 6 trimmed Bezier surfaces with
    // model-space loops, 7 force a decimal point (default 1), 8 number of
    // decimals (precision and integral tolerance 10^-n; 0 means "%G" and
    // 1e-6). Other keys are stored only. A key outside 0..9 is refused
    // (false, nothing changes).
    bool SetOption(int key, int value);
    // The stored value; 0 for a key outside 0..9.
    int GetOption(int key) const;
    // Key 9 sets the mesh face tolerance; other keys are ignored.
    void SetOptionDouble(int key, double value);
    double GetMeshFaceTolerance() const { return m_MeshFaceTolerance; }

    // Current attributes, in force for every entity begun while they hold.
    // Each setter answers the previous value.
    int SetTransformMatrix(int dePointer);
    int SetView(int dePointer);
    int SetLineFont(int pattern);
    int SetLevel(int level);
    int SetTextFont(int font);
    int SetColor(int igesColor);
    int GetColor() const { return m_Color; }
    int SetBlankStatus(int blank);
    int SetEntityUse(int use);
    int SetHierarchy(int hierarchy);
    // Clears blank status, both subordinate depth counters, entity use,
    // hierarchy and the status number.
    void ResetStatus();

    // Starts an entity of the type: its directory fields come from the
    // current attributes; the DE pointer (D record count + 1) becomes the
    // current entity number.
    void BeginEntity(int type);
    // The entity's form number (0 unless set after BeginEntity).
    void SetForm(int form) { m_DeForm = form; }
    // Sets the label of the entity being written (at most 8 characters).
    void SetLabel(const char* label);
    // Writes the two D records of the entity begun last and returns to the
    // parameter section.
    bool WriteDirectoryEntry();

    // Selects section n (1 to 5) and answers its data width (64 for the
    // parameter section, 72 otherwise). A record still being assembled in
    // the previous section is closed first.
    int BeginSection(int n);
    // Places a text by the record-assembly rule: a text that does not fit
    // the rest of the record starts a new one; a text longer than a whole
    // record continues over as many records as it needs; a line feed at
    // the end closes the record after the text.
    bool WriteLine(const char* text);
    bool WriteReals(const double* values, int count, char delimiter);
    bool WriteInts(const int* values, int count, char delimiter);
    bool WriteHollerith(const CString& text, char delimiter);
    // "$$ " and the text as one record of the current section.
    bool WriteComment(const char* text);

    // The text of one real by the number rule (without delimiter).
    std::string FormatReal(double value) const;

    bool OpenForWrite(const CString& path);
    bool WriteStartSection();
    bool WriteGlobalSection();
    bool WriteTerminate();
    // Copies the parameter and terminate records behind the directory.
    bool AppendTempFile();
    // Completes a file written with OpenForWrite: removes the scratch file
    // and, unless the user cancelled, puts the new file in place of the
    // target (true). After a cancel the new file is discarded (false).
    bool CloseForWrite();
    // Discards everything written since OpenForWrite; the target stays as
    // it was. Never raises.
    void AbortWrite();

    // Asks the progress reporter whether the user cancelled; keeps and
    // answers the answer (non-zero once cancelled).
    int CheckCancel();

    // One geometry object and everything in it; false when a writer failed
    // or the user cancelled.
    bool WriteObject(CGeo* obj);
    // The members of a group, in order; the first failure ends it.
    bool WriteGroup(CGeo* group);
    // Copious data 106 with interpretation flag ip (IgesCopiousInterpretation)
    // and the form number.
    bool WriteCopiousData(int ip, int form, const CVertexArray& points);

    // ---- geometry entity writers (IgesWriteGeometry.cpp, IgesWriteSurfaces.cpp) ----
    // Each writes the entities it refers to, then its own; true when all
    // succeeded. Afterwards GetCurrentEntity is the DE pointer of the
    // entity written last (the one that stands for the object).
    bool WriteLineEntity(const CEdge& edge);            // 110
    bool WriteArc(const CCircle& arc);                  // 100, counter-clockwise
    // Bezier chains, polynomial and NURBS curves; false for another kind.
    bool WriteSpline(const CSpline& spline);
    // A Bezier chain through a temporary polynomial (112) or NURBS (126) copy.
    bool WriteCurveObject(const CSpline& chain);
    // A Bezier chain written as exactly that curve: a 112 that reads back
    // as the chain, else a 126 that keeps every breakpoint (the curve of a
    // face's edge that other faces share).
    bool WriteExactChain(const CCseg& chain);
    bool WriteParametricSpline(const CCpoly& curve);    // 112, or 126 by the options
    bool WriteNurbsCurve(const CCnurb& curve);          // 126
    // One curve alone, else a 102 of the members longer than
    // kCompositeMinMemberLength.
    bool WriteObjectArray(const CGeoArray& curves);
    bool WriteCompositeCurve(const int* dePointers, int count); // 102
    // Bezier and NURBS surfaces, untrimmed; false for another kind.
    bool WriteSurface(const CSurface& surface);
    bool WriteBezierSurface(const CBezSurf& surface);   // 114, or 128 by the options
    bool WriteNurbsSurface(const CNurbsSurf& surface);  // 128
    // The surface, and for a trimmed one its 142 loops and the 144.
    bool WriteTrimmedSurface(const CSurface& surface);
    // One trimmed planar surface per face of the mesh; false on a cancel.
    bool WriteMesh(CTrirep& mesh);
    // Whether curves and surfaces of this largest degree go out as NURBS.
    bool UsesNurbsOutput(int maxDegree) const;

    // ---- solid boundary model writers (IgesWriteSolids.cpp) ----
    // A manifold solid (186) over one shell (514, form 2 while the model's
    // shell is open) of faces (510), each face its untrimmed surface and
    // its loops (508) of edge uses with parameter-space curves (106 form
    // 11); the edges are the model's edge curves in one edge list (504,
    // form 1) and the edges that collapse to a point a vertex list (502,
    // form 1). Each answers true when all its entities were written; the
    // DE pointer of the entity written last is then GetCurrentEntity.
    bool WriteSolid(const CMSBO& model);                              // 186
    bool WriteShell(const CMSBO& model);                              // 514
    // The points of the model's point edges as a vertex list; vertexList
    // is its DE pointer, 0 when the model has no point edge (nothing written).
    bool WriteVertexObjects(const CMSBO& model, int& vertexList);
    // The edge curves (every entry but the points), the vertex list of
    // their ends and the edge list; edgeList is its DE pointer, 0 when the
    // model has no curve edge (nothing written).
    bool WriteEdgeList(const CMSBO& model, int& edgeList);
    // Face `face` of the model with its loops, referring to the vertex list
    // of the point edges and to the edge list (DE pointers, 0 for none);
    // edgeNumbers holds each edge curve's place in them (see NumberEdges in
    // the source), counted once for the whole model.
    bool WriteFace(const CMSBO& model, int face, int vertexList, int edgeList,
                   const std::vector<int>& edgeNumbers); // 510
    bool WriteLoop(const CMSBO& model, int face, int loop, int vertexList, int edgeList,
                   const std::vector<int>& edgeNumbers); // 508
    bool WriteVertexList(const CVertexArray& points);                 // 502 form 1

    // ---- drawing and annotation writers (IgesWriteDrawing.cpp) ----
    // Each returns true, or false when a writer failed; the DE pointer of
    // the entity written is then GetCurrentEntity.
    // 410 with its four bounding planes (108) and its name (406 form 15).
    bool WriteView(int viewNumber, double scale, const CBox2D& viewBox, const CString& name);
    // 404: the views with their origins on the drawing, the annotations and
    // up to three properties (zero pointers are left out).
    bool WriteDrawing(const std::vector<int>& views, const std::vector<CVertex>& origins,
                      const std::vector<int>& annotations, const int properties[3]);
    // 406 of the form: form 17 (units) writes the unit flag 2 before the text.
    bool WriteProperty(int form, const CString& text);
    // 406 of the form (16): the x and y extent of the box.
    bool WriteDrawingSize(int form, const CBox2D& box);
    // 308 definition of the members ("SUB" when the name is empty).
    bool WriteSubfigure(const CString& name, int count, const int* members);
    bool WriteSubfigureInstance(int subfigure, const CVertex& translation, double scale); // 408
    // 230 hatching of the boundary curve; the reals are written by "%G".
    bool WriteSectionedArea(int boundary, double angle, double distance);
    // 106 form 12: a cross of 0.8 by 0.8 about the point, drawn as one path.
    bool WriteCentreCross(const CVertex& point);
    // One annotation by its kind, drawn at the scale; its DE pointer goes
    // to the annotation's m_nIgesEntity. False for an unknown kind. A guide
    // text with fewer than two leader points writes nothing (true).
    bool WriteAnnotation(CBem& annotation, double scale);
    // Annotation primitives.
    bool WriteGeneralNote(const CBemText& text, double scale);               // 212
    bool WriteLeader(const CVertex& head, const CVertex& tail, double arrowSize); // 214
    bool WriteWitnessLine(const CVertex& start, const CVertex& end);         // 106 form 40
    bool WriteGeneralLabel(int note, int leader);                              // 210
    bool WriteLinearDimension(int note, int leader1, int leader2, int witness1, int witness2); // 216
    bool WriteRadiusDimension(int note, int leader, const CVertex& centre);   // 222
    bool WriteAngularDimension(int note, int witness1, int witness2, const CVertex& vertex, double radius,
                               int leader1, int leader2);                      // 202
    // Writers that no export uses at present.
    bool WritePlane(const CVektor& normal, double distance, const CVertex& point, double displaySize); // 108
    bool WritePoint(const CVertex& point, int symbol);                        // 116
    bool WriteTransformation(const double matrix[12]);                        // 124, rows of 3x4
    bool WritePolylinePath(const CVertexArray& points);                       // 112, linear
    bool WriteCentreMarkSymbol(const CVertex& centre);                        // 228
    bool WriteCrossSubfigure();                                                // 308 "CROSS"

    // Writes a whole file from one object tree. False when the file cannot
    // be opened, a writer failed or the user cancelled; then an existing
    // file of that name stays as it was. File errors raise CFileException
    // after the partial output was discarded.
    bool Export(const CString& path, CGeo* root);
    // The same for an array of CVertexArray polylines, each written as
    // copious data (planar path, form 11).
    bool ExportArray(const CString& path, CObArray* polylines);
    // Opens the output, writes the Start and Global sections, the entities
    // (writeEntities), the Terminate record and the scratch file, and commits
    // the file only when all of it succeeded; the export drivers share it
    // (also the drawing-sheet output of the design program).
    bool WriteWholeFile(const CString& path, int progressRange, const std::function<bool()>& writeEntities);
    // Entities written between these two belong to another (a subfigure's
    // members): their status is physically dependent.
    void RaisePhysicalDepth() { ++m_PhysicalDepth; }
    void LowerPhysicalDepth() { m_PhysicalDepth = m_PhysicalDepth > 0 ? m_PhysicalDepth - 1 : 0; }

    // State for entity writers and tests.
    int GetCurrentEntity() const { return m_CurrentEntity; }
    int GetEntityCount() const { return m_EntityCount; }
    int GetRecordCount(int section) const;
    int GetSection() const { return m_Section; }
    const CString& GetBaseName() const { return m_BaseName; }
    const CString& GetScratchPath() const { return m_ScratchPath; }

    // ---------------------------------------------------------------
    // Reading
    // ---------------------------------------------------------------

    // Reads the file into a new group list named after the file (owned by
    // the caller), or null when nothing could be read: the file's bytes go
    // through ImportBuffer.
    std::unique_ptr<CGroupList> Import(const CString& path);
    // The same for the bytes of a file in memory; `path` names the file in
    // messages and the list. The bytes must stay until it returns.
    std::unique_ptr<CGroupList> ImportBuffer(const void* data, size_t size, const CString& path);

    // Record and token layer. All answer 1 on success and 0 on failure.
    int OpenForRead(const CString& path);
    int OpenForRead(const void* data, size_t size, const CString& path);
    int ReadRecord();
    int ReadGlobalSection();
    // The whole directory (a new object, even after a defect); its size
    // bounds every DE pointer read afterwards.
    CIgesDirectory* ReadDirectory();
    int SeekParameterRecord(int sequenceNumber);
    int ReadEntity(CIgesDirEntry& entry);
    int SkipBlanks();
    int ReadInteger(int& value);
    int ReadReal(double& value);
    int ReadString(CString& text);
    // A required pointer: the directory index p/2 of a DE pointer p that
    // lies inside the directory; anything else gives -1 and failure.
    int ReadPointer(int& index);
    // An optional pointer: 0 or a pointer outside the directory gives -1
    // and success; a negative value gives -1 and failure.
    int ReadOptionalPointer(int& index);
    // A count, then that many required pointers. A count that is negative
    // or larger than the rest of the file can hold fails.
    int ReadPointerList(int& count, std::vector<int>& indices);
    int ReadPointerArray(int count, std::vector<int>& indices);
    int ReadDirectoryField(int field, int& value);
    int ReadDirectoryText(int field, char text[9]);
    int ReadStatusField(int pair, int& value);

    // Whether the rest of the file can hold count items of at least
    // minBytesEach characters each (the check before any allocation by a
    // count read from the file). A negative count never can.
    bool IsCountPlausible(long long count, int minBytesEach) const;
    // Directory index of a DE pointer, or -1 when it lies outside the
    // directory read last.
    int PointerToIndex(long long pointer) const;

    // Reader state for entity readers and tests.
    int GetErrorFlag() const { return m_ErrorFlag; }
    int GetFailedCount() const { return m_FailedCount; }
    // Entities whose parameter lines are damaged, and the DE pointer of the
    // first of them (0 for none).
    int GetDamagedEntityCount() const { return m_DamagedEntityCount; }
    int GetDamagedEntity() const { return m_DamagedEntity; }
    int GetOuterlessTrimCount() const { return m_OuterlessTrimCount; }
    int GetSenderMode() const { return m_SenderMode; }
    int GetSequenceNumber() const { return m_SequenceNumber; }
    // Section and record number of the first defective record met since
    // OpenForRead (a record that cannot be read, a parameter record that is
    // missing, or the record at which the directory ended early); 0 for
    // both when there was none.
    int GetDefectSection() const { return m_DefectSection; }
    int GetDefectRecord() const { return m_DefectRecord; }
    char GetRecordLetter() const { return m_RecordLetter; }
    char GetParameterDelimiter() const { return m_Delimiters[0]; }
    char GetRecordDelimiter() const { return m_Delimiters[1]; }
    int IsAtRecordDelimiter() const { return m_AtRecordDelimiter; }
    // Column (1-based) of the reading position in the current record.
    int GetColumn() const { return m_Cursor + 1; }
    // Number of records read since OpenForRead (the cost of positioning).
    long long GetRecordReadCount() const { return m_RecordReadCount; }

    // count reals in a row; the first that fails fails the read.
    int ReadReals(double* values, int count);
    // x, y and z as three reals.
    int ReadPoint(CVertex& p);

    // Parameter readers of the entity types (one per type read).
    int ReadT100(CIgesDirEntry& entry);
    int ReadT102(CIgesDirEntry& entry);
    int ReadT104(CIgesDirEntry& entry);
    int ReadT106(CIgesDirEntry& entry);
    int ReadT108(CIgesDirEntry& entry);
    int ReadT110(CIgesDirEntry& entry);
    int ReadT112(CIgesDirEntry& entry);
    int ReadT114(CIgesDirEntry& entry);
    int ReadT116(CIgesDirEntry& entry);
    int ReadT118(CIgesDirEntry& entry);
    int ReadT120(CIgesDirEntry& entry);
    int ReadT122(CIgesDirEntry& entry);
    int ReadT123(CIgesDirEntry& entry);
    int ReadT124(CIgesDirEntry& entry);
    int ReadT126(CIgesDirEntry& entry);
    int ReadT128(CIgesDirEntry& entry);
    int ReadT140(CIgesDirEntry& entry);
    int ReadT141(CIgesDirEntry& entry);
    int ReadT142(CIgesDirEntry& entry);
    int ReadT143(CIgesDirEntry& entry);
    int ReadT144(CIgesDirEntry& entry);
    int ReadT190(CIgesDirEntry& entry);
    int ReadT192(CIgesDirEntry& entry);
    int ReadT194(CIgesDirEntry& entry);
    int ReadT196(CIgesDirEntry& entry);
    int ReadT198(CIgesDirEntry& entry);
    int ReadT212(CIgesDirEntry& entry);
    int ReadT308(CIgesDirEntry& entry);
    int ReadT314(CIgesDirEntry& entry);
    int ReadT402(CIgesDirEntry& entry);
    int ReadT406(CIgesDirEntry& entry);
    int ReadT408(CIgesDirEntry& entry);
    int ReadT186(CIgesDirEntry& entry);
    int ReadT502(CIgesDirEntry& entry);
    int ReadT504(CIgesDirEntry& entry);
    int ReadT508(CIgesDirEntry& entry);
    int ReadT510(CIgesDirEntry& entry);
    int ReadT514(CIgesDirEntry& entry);

private:
    // ---- writer ----
    // The export sink: segments, arcs, splines, surfaces, solids, meshes
    // and the members of groups are written; points, infinite lines,
    // planes and vectors are left out. An object's colour holds for it and
    // for what it holds.
    void EnterObject(CGeo& object) override;
    void LeaveObject(CGeo& object, bool ok) override;
    bool Step(CGeo& object) override;
    ExportResult Segment(CEdge& edge) override;
    ExportResult Arc(CCircle& arc) override;
    ExportResult Spline(CSpline& spline) override;
    ExportResult Surface(CSurface& surface) override;
    ExportResult Solid(CMSBO& solid) override;
    ExportResult Mesh(CTrirep& mesh) override;
    // The type number of the entity begun last, with its delimiter: the
    // head of its parameter record.
    std::string EntityHead() const;
    void ResetWriter();
    // The parts of the annotation kinds (IgesWriteDrawing.cpp).
    bool WriteAnnotationNote(const CBem& bem, const CVertex& anchor, int align, double angle, const CString& text,
                             double scale, int& note);
    bool WriteLinearAnnotation(const CBemThreePoint& bem, bool vertical, double scale);
    bool WriteRadiusAnnotation(const CBemRadius& bem, double scale);
    bool WriteGuideAnnotation(const CBemGuideText& bem, double scale);
    bool WriteAngleAnnotation(const CBemWinkel& bem, double scale);
    void CloseRecord();
    void EmitRecord(const std::string& record);
    void DiscardScratch();
    bool WriteNumberTokens(const std::vector<std::string>& tokens, char delimiter);

    int m_Cancel = 0;
    // A real that is not finite was refused (the writer failed), and the
    // section whose records ran past IGES_MAX_SEQUENCE (IGES_SECTION_NONE
    // while none did). Either makes the export fail with a message.
    bool m_NonFinite = false;
    bool m_NonFiniteReported = false;
    int m_FullSection = IGES_SECTION_NONE;
    std::unique_ptr<CStdioFile> m_pScratch;
    CExportWalk m_Walk{*this};
    // Colours in force outside the objects being written.
    std::vector<int> m_ColorStack;
    CString m_BaseName;
    CString m_ScratchPath;
    std::string m_Record;
    double m_IntegralTolerance = 1e-6;
    int m_Options[10] = {};
    double m_MeshFaceTolerance = 0.001;
    char m_SectionLetter = 'C';
    int m_Section = 0;
    int m_DataWidth = 72;
    int m_CurrentEntity = 0;
    int m_EntityCount = 0;

    // Records written per section number 0 to 5.
    int m_RecordCount[6] = {};
    // Current attributes.
    int m_Matrix = 0;
    int m_View = 0;
    int m_LineFont = 1;
    int m_Level = 0;
    int m_TextFont = 0;
    int m_Color = 0;
    // Directory fields of the entity being written.
    int m_DeType = 0;
    int m_DeParameterPointer = 0;
    int m_DeStructure = 0;
    int m_DeLineFont = 0;
    int m_DeLevel = 0;
    int m_DeView = 0;
    int m_DeMatrix = 0;
    int m_DeLabelDisplay = 0;
    // Status inputs: an entity writer raises the physically-dependent
    // counter (and for parameter-space curves the logically-dependent one)
    // around the entities that belong to another.
    int m_BlankStatus = 0;
    int m_PhysicalDepth = 0;
    int m_LogicalDepth = 0;
    int m_EntityUse = 0;
    int m_Hierarchy = 0;
    int m_DeStatus = 0;
    int m_DeSequence = 0;
    int m_DeLineWeight = 0;
    int m_DeColor = 0;
    int m_DeLineCount = 0;
    int m_DeForm = 0;
    CString m_DeLabel;
    int m_DeSubscript = 0;

    // ---- reader ----
    // Tells the user, in one message, what came of an import that read
    // `objects` objects (or `failed` before a result): nothing of IGES in
    // the file, where it ends early or is damaged, or how many entities
    // could not be read; true when a message was shown.
    bool ReportImportOutcome(int objects, bool failed);
    // Notes the record at which the Global section failed as the defect.
    void NoteGlobalDefect();
    long long RemainingBytes() const;
    void ResetReadState();
    void NoteDefect(int section, int record);
    void IndexRecord(ULONGLONG offset, bool valid);
    ULONGLONG ParameterOffset(int sequenceNumber) const;
    enum class TokenScan { Failed, Empty, Read };
    TokenScan ScanTokenRun(bool (*accept)(char), std::string& text);
    int ReadIntegerToken(int& value, char* stepped);
    int StepOverDelimiter();
    int FinishToken();
    int BeginParameters(CIgesDirEntry& entry);
    // The record after the current one, for a token that goes on past the
    // end of a record. While an entity is parsed, only its own next line
    // is taken: the P record of the next sequence number, within the
    // entity's line count, whose DE pointer column names the entity. Any
    // other record ends the entity's data (ReadRecord otherwise).
    int ReadNextRecord();
    // Whether the current P record's DE pointer column (66 to 72) names the
    // entity being parsed; a blank column names no other.
    bool IsOwnParameterLine() const;
    // The entity being parsed lacks the line of this sequence number.
    void NoteDamagedLines(int line);

    int m_ErrorFlag = 0;
    int m_FailedCount = 0;
    int m_SenderMode = IGES_SENDER_NONE;
    int m_SectionIndex = IGES_SECTION_START; // section being read, for messages
    int m_SequenceNumber = -1;
    char m_ReadBuffer[90] = {};
    int m_ReadLength = 0;
    int m_Cursor = 0;
    char m_RecordLetter = 0;
    int m_ReadWidth = 72;
    int m_AtParameterDelimiter = 0;
    int m_AtRecordDelimiter = 0;
    char m_Delimiters[2] = {',', ';'};
    // The text of the number token being read, kept from token to token.
    std::string m_TokenText;
    int m_DirectorySize = 0;
    // The file's own mapping while Import reads it (null for bytes a caller
    // gives): its pages go back once every entity was parsed.
    CMappedFile* m_pInputMapping = nullptr;
    // Whether the record read last could not be read (as opposed to the end
    // of the file), and the letter of its section (column 73, or that of
    // the record before it when column 73 holds no section letter).
    bool m_RecordBad = false;
    char m_BadRecordLetter = 0;
    // File offsets of the P records by sequence number (index n - 1 for P
    // record n), of every P record read so far, whatever breaks lie between
    // them; kUnknownRecord where no record of that number was read yet,
    // kBadRecord where the record of that number could not be read. So every
    // entity finds its record directly, and a damaged record fails only the
    // entity that owns it.
    std::vector<ULONGLONG> m_ParameterOffsets;
    // Highest P sequence number the file's length leaves room for.
    long long m_MostRecords = 0;
    // The file has been read in order up to this offset; the letter and the
    // P sequence number of the last record read there; whether that reading
    // reached the end of the file.
    ULONGLONG m_ReadFrontier = 0;
    char m_FrontierLetter = 0;
    int m_FrontierParameter = 0;
    bool m_FrontierAtEnd = false;
    long long m_RecordReadCount = 0;
    // The first defective record (section, sequence number).
    int m_DefectSection = IGES_SECTION_NONE;
    int m_DefectRecord = 0;
    // Whether a record that can be read was met, and a G record.
    bool m_AnyRecord = false;
    bool m_GlobalFound = false;
    // The last whole record of the file (IgesLastRecord), found when the
    // import starts: a file whose last record is not a T record has been
    // cut short.
    char m_LastRecordLetter = 0;
    int m_LastRecordNumber = 0;
    // The parameter lines of the entity being parsed (ReadEntity): its DE
    // pointer, its last line (INT_MAX when the directory gives no line
    // count) and the line that must come next; `closed` once a record that
    // is not its next line came up, `damaged` when a token needed that line.
    struct EntityLines {
        bool active = false;
        int entity = 0;
        int last = 0;
        int next = 0;
        bool closed = false;
        bool lacksLine = false; // closed at a line that is not there
        bool damaged = false;
        int damagedLine = 0;
    };
    EntityLines m_Lines;
    // Set while a token looks for the delimiter after it: a record that is
    // not the entity's own then only ends its data, it is no damage.
    bool m_SeekingDelimiter = false;
    // The entities whose parameter lines are damaged: how many, and the
    // first of them (DE pointer, type, the line it lacks).
    int m_DamagedEntityCount = 0;
    int m_DamagedEntity = 0;
    int m_DamagedType = 0;
    int m_DamagedLine = 0;
    // Trimmed surfaces (144) that ask for an outer boundary and name none:
    // each is read with its surface's own boundary as the outer one, and
    // the import tells of them once. Counted by the 144 reader.
    int m_OuterlessTrimCount = 0;
};

// The last line of the bytes of an IGES file that is a whole record (the
// record layout of ReadRecord, with a section letter in column 73): its
// letter and sequence number; false when no line is one.
bool IgesLastRecord(const char* bytes, size_t size, char& letter, int& sequence);
