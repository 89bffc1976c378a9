// The design document's model: what one open design holds, its file and its
// commands, without any window. The window layer's document (CBrontalDoc) is
// a thin shell over it: file names, title, the modified flag's display and
// the views.
//
// Members (all owned, null after construction): the pass plan, the geometry
// of the last imported CAD file (never written), the mass distribution, the
// template construction, the export options and the surface-check marks
// (created on first use of the surface check, never written).
//
// File (little-endian archive):
//   0  WORD   magic 0x4D53
//   2  WORD   version, 280
//   4  int64  time of saving, seconds since 1970 UTC
//   12 WORD   1
//   14 the pass plan, the mass distribution, the template construction and
//      the export options, each as an object with its class tag (schema 0).
// A file that does not begin with the magic is read from its first byte as
// that layout without magic and version (kernel file version 0 while it is
// read). A file with the magic and another version is refused. The kernel
// file version is set for the duration of each load and restored after it,
// so one file always reads the same way whatever was read before.
//
// Loading reads into new objects and installs them only when the whole file
// was read: a damaged file raises the archive's exception and leaves the
// document as it was. Saving writes the archive to a temporary file beside
// the target and renames it over the target only when it was written
// completely; a failed save leaves the old file and the modified flag.
#pragma once

#include "designapp/document/DesignDocCommandIds.h"
#include "designapp/document/DesignDocInterfaces.h"

#include "exchange/ReaderMessages.h"

#include "platform/CObArray.h"
#include "platform/CString.h"
#include "platform/Exceptions.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CArchive;
class CGeo;
class CGroupList;
class CTrirep;
class CTriParams;
class CKaliberplan;
class CMarkArray;
class CMassenverteilung;
class CSchablonenbau;
class CVertexArray;
class CWalzprodukt;
class CFertigprodukt;

namespace brontal {

class CDocOptions;
struct SOutputItem;

// The header of the file.
inline constexpr WORD DESIGN_FILE_MAGIC = 0x4D53;
inline constexpr WORD DESIGN_FILE_VERSION = 280;
// The WORD after the save time.
inline constexpr WORD DESIGN_FILE_MARK = 1;
// The kernel file version of a file without the header.
inline constexpr int DESIGN_FILE_VERSION_HEADERLESS = 0;

// Texts of the document (language pack).
enum EDesignDocText : UINT {
    IDS_MASS_ITEM_PASS_FORMAT = 12090,   // name of a pass row's mass item ("%s")
    IDS_GENERATE_STATUS = 12150,         // progress text of the generation
    IDS_GENERATE_DONE = 13084,           // status line after a generation: %d passes
    IDS_STOCK_REPLACES_PLAN = 13087,     // question before a new stock replaces a laid-out plan
    IDS_MASS_NO_POLYGON = 12234,
    IDS_MASS_DERIVE_NOTICE = 12235,      // after a derivation that added its curve (none possible: 12236)
    IDS_MASS_NO_PICKING_VIEW = 12237,
    IDS_MASS_PICK_PROMPT = 12249,        // status-bar prompt while the outline polygon is picked
    IDS_CAD_FILE_EMPTY = 13011,          // "%s": the imported file held no geometry
    IDS_CAD_TYPE_UNKNOWN = 13013,        // "%s": no CAD type for the file's extension
    IDS_NOT_AVAILABLE = 13080,
    IDS_EXPORT_WRITE_FAILED = 13300,     // "%s": a file of the 3D export could not be written
    IDS_EXPORT_DIGITS_TOO_FEW = 13301,   // digits, file, largest coordinate, rounding, allowed, digits needed
    IDS_EXPORT_OPEN_EDGES = 13302,       // file, facets, open and overused edges: a closed body's mesh came out open
    IDS_FILE_VERSION_REFUSED = 13081,
    IDS_CAD_STAT_SURFACES = 14100,       // the statistics lines of the imported geometry
    IDS_CAD_STAT_PATCHES = 14101,
    IDS_CAD_STAT_MIN = 14102,            // axis letter, minimum
    IDS_CAD_STAT_MAX = 14103,            // axis letter, maximum
    IDS_CAD_STAT_EXTENT_X = 14104,
    IDS_CAD_STAT_EXTENT_Y = 14105,
    IDS_CAD_STAT_EXTENT_Z = 14106,
    IDS_CAD_STAT_FACETS = 14107,
    IDS_MASS_SUFFIX_COLD = 14120,        // appended when the distribution's flag is set
    IDS_MASS_SUFFIX_HOT = 14121,
};

// Dialog results the handlers test.
inline constexpr int DIALOG_OK = 1;              // IDOK
inline constexpr int GROOVE_EDITOR_INSTALL = 1;  // the groove editor's OK
inline constexpr int WARNINGS_CANCEL = 0;        // the warning list's cancel

// Mass-list kinds and colours of the items taken from the pass plan.
inline constexpr int MASS_ITEM_KIND_CHART = 4;
inline constexpr int MASS_ITEM_KIND_FINISHED = 5;
inline constexpr int MASS_ITEM_KIND_PASS = 6;        // row 0; rows 1 to 6 follow
inline constexpr int MASS_ITEM_KIND_PASS_LAST = 12;  // row 6
inline constexpr int MASS_ITEM_KIND_SUPERSEDED = 13;
inline constexpr int MASS_ITEM_KIND_PASS_FAR = 14;   // row 7; rows 8 on follow
inline constexpr COLORREF MASS_COLOR_FINISHED = 0xFF0000;   // RGB(0, 0, 255)
inline constexpr COLORREF MASS_COLOR_STOCK = 0x808080;      // RGB(128, 128, 128)
inline constexpr COLORREF MASS_COLOR_PASS = 0xFF9C9C;       // RGB(156, 156, 255)
inline constexpr COLORREF MASS_COLOR_SUPERSEDED = 0x8C8C50; // RGB(80, 140, 140)
inline constexpr const char* MASS_SUPERSEDED_SUFFIX = "_old";
// Thinning of an outline taken from the pass plan.
inline constexpr double MASS_OUTLINE_THIN_TOL = 0.01;
// The kind of the mass item of pass row i.
int MassItemKindOfRow(int row);

// Profile keys of the chart colours (in the mass distribution's section,
// IDS_MASS_DISTRIBUTION).
inline constexpr const char* MASS_COLOR1_KEY = "Color1";
inline constexpr const char* MASS_COLOR2_KEY = "Color2";

// Phases of the generation's progress display, in percent.
inline constexpr int GENERATE_PHASE_WEIGHTS[] = {5, 40, 15, 40};

// The outline of a pass-table row or the finished product as a mass curve
// source (a new point array, null when there is none).
using OutlineSampler = std::function<std::unique_ptr<CVertexArray>(CWalzprodukt& row)>;
// Results of CDesignDocument::ImportCadFile.
enum ECadImportResult : int {
    CAD_IMPORT_OK = 0,
    CAD_IMPORT_NOTHING_READ = 1,
    CAD_IMPORT_EMPTY = IDS_CAD_FILE_EMPTY,
    CAD_IMPORT_UNKNOWN_TYPE = IDS_CAD_TYPE_UNKNOWN,
};
// The twelve statistics lines of imported geometry (a box of zeros when
// there is none or it is empty).
CStringArray BuildCadStatisticsLines(const CGroupList* geometry);
// The file of one pass in a per-pass export: "_" and the pass name (path
// separators in it made "_") before the last dot of the file name, or at
// the end when the file name has none.
CString PassFileName(const CString& path, const CString& passName);

// The triangulation parameters of the STL export from the export options
// (a mesh length of 0 stands for its default).
CTriParams ExportMeshParams(const CDocOptions& options);

// How far a written coordinate may lie from the model's: the sewing
// tolerance that receiving systems commonly import surfaces with (mm).
inline constexpr double EXPORT_COORDINATE_ACCURACY = 0.01;
// How far a coordinate of at most `magnitude` (mm, absolute) moves when the
// format (1 EDX, 2 IGES, 3 VDA-FS, 4 STL) writes it with the options'
// number format: the half unit of its last significant digit, or the
// distance within which a value is written as an integer, whichever is
// larger. 0 where the numbers are exact (the formats' default) or not
// written as text (binary STL).
double ExportRoundingStep(int type, const CDocOptions& options, double magnitude);
// How far the export lets a written coordinate move: the mesh tolerance for
// a text STL (its facets may already lie that far from the surfaces), else
// EXPORT_COORDINATE_ACCURACY.
double ExportAllowedRounding(int type, const CDocOptions& options);
// The fewest significant digits that keep coordinates up to `magnitude`
// within the allowed rounding (at most 16).
int ExportDigitsNeeded(int type, const CDocOptions& options, double magnitude);

// What the STL export's mesh of a written file holds: its facets, the
// edges that only one facet uses and those that more than two use.
struct SExportMeshReport {
    int facets = 0;
    int openEdges = 0;
    int overusedEdges = 0;
};
// Writes the group in the format (1 EDX, 2 IGES, 3 VDA-FS, 4 STL) with the
// writer options of the export options; false when nothing was written.
// For STL the report, when given, gets the figures of the mesh written.
bool WriteExportGroup(CGeo& group, int type, const CDocOptions& options, const CString& path,
                      SExportMeshReport* report = nullptr);

class CDesignDocument {
public:
    CDesignDocument();
    ~CDesignDocument();
    CDesignDocument(const CDesignDocument&) = delete;
    CDesignDocument& operator=(const CDesignDocument&) = delete;

    // ---- members ----
    WORD m_wVersion = 0;
    std::unique_ptr<CKaliberplan> m_pKaliberplan;
    std::unique_ptr<CGroupList> m_pCadGeometry;
    std::unique_ptr<CMassenverteilung> m_pMassenverteilung;
    std::unique_ptr<CSchablonenbau> m_pSchablonenbau;
    std::unique_ptr<CDocOptions> m_pDocOptions;
    std::unique_ptr<CMarkArray> m_pSurfaceMarks;

    CKaliberplan* GetKaliberplan() const { return m_pKaliberplan.get(); }
    CGroupList* GetCadGeometry() const { return m_pCadGeometry.get(); }
    CMassenverteilung* GetMassenverteilung() const { return m_pMassenverteilung.get(); }
    CSchablonenbau* GetSchablonenbau() const { return m_pSchablonenbau.get(); }
    CDocOptions* GetDocOptions() const { return m_pDocOptions.get(); }
    CMarkArray* GetSurfaceMarks() const { return m_pSurfaceMarks.get(); }

    // ---- the framework document's parts ----
    bool IsModified() const { return m_bModified; }
    // Tells the listener when the flag changes.
    void SetModifiedFlag(bool modified = true);
    void SetModifiedListener(std::function<void(bool)> listener) { m_modifiedListener = std::move(listener); }
    const CString& GetTitle() const { return m_strTitle; }
    // Keeps the title and tells the views (their text-table header).
    void SetTitle(const CString& title);
    void SetViews(IDesignViews* views) { m_pViews = views; }
    void SetDialogs(IDesignDialogs* dialogs) { m_pDialogs = dialogs; }
    IDesignDialogs* GetDialogs() const { return m_pDialogs; }
    // Null restores the program's progress reporter.
    void SetProgressSink(ProgressSink sink);
    void SetOutlineSampler(OutlineSampler sampler);
    void UpdateAllViews();

    // ---- file ----
    // Writes the file, or reads it into new objects and installs them when
    // the whole file was read. A version other than 280 after the magic
    // raises CDesignVersionException; damaged data the archive's exception.
    void Serialize(CArchive& ar);
    // A fresh design: imported geometry dropped, new plan, mass distribution
    // (items recomputed), template construction and export options from
    // the profile; the marks stay. Not modified. Answers true.
    bool OnNewDocument();
    // Reads the file into this document. False after a message box: 13081
    // (error icon) for a refused version, a clear error for a file that is
    // empty, damaged or unreadable, and one that says so for a file that
    // is no design project at all; the document is then unchanged.
    bool OnOpenDocument(const char* path);
    // Whether the bytes begin as a design file does: the header (or, in the
    // older layout, none), the save time and mark, then the pass plan's
    // class introduced by name.
    static bool IsDesignFileStart(const std::vector<BYTE>& bytes);
    // Writes the file atomically. True and not modified on success; false
    // after an error message, with the old file and the modified flag kept.
    bool OnSaveDocument(const char* path);
    // The archive bytes of the document (what a save writes).
    std::vector<BYTE> GetFileBytes();
    // Reads a design from bytes; the document stays unchanged when they do
    // not hold one (the archive's or the version exception passes).
    void LoadFromBytes(const BYTE* data, size_t size, const char* fileName = "");
    // 0 when the options equal the document's (bytes and doubles; the texts
    // are not compared); else a copy replaces them, modified, answers 1.
    int SetDocOptions(const CDocOptions& options);

    // ---- commands ----
    // Runs a document command; false when it is none of the document's.
    bool OnCommand(UINT id);
    // The enabling table of commands 16000, 16001, 16801, 16802, 16803,
    // 16817, 16970 and 16993; nothing for other commands.
    std::optional<bool> IsCommandEnabled(UINT id) const;

    void OnDeriveMass();
    // 16000: asks for a CAD file through the dialogs and imports it.
    void OnImportCad();
    // Reads the file (type 1 EDX, 2 IGES, 3 VDA-FS, 4 STL; 0 by the
    // extension) and, when it held geometry, replaces the imported geometry
    // and shows its statistics. Answers an ECadImportResult.
    int ImportCadFile(const CString& path, int type);
    // The statistics of the imported geometry through the dialogs.
    void ShowCadStatistics();
    // Files dropped on the main frame: each is imported in turn until one
    // has no CAD type. False when none was handed to the import (the
    // caller then opens them as documents).
    bool ImportDroppedFiles(const CStringArray& paths);
    // The position of pass row i along the export axis, by the export
    // options' arrangement: by the rows' segment widths (0), all at 0 (1),
    // or spaced evenly (2). A missing row raises the invalid-argument error.
    double GetPassOffset(int i) const;
    // 16001: asks for the file, its type and the export options through
    // the dialogs, takes the options and writes the files.
    void OnExport3D();
    // The export's files: one at the path, or with per-pass output (the
    // options' file per pass, any content but the finished part) one per
    // pass row named by PassFileName; a row without bodies writes none. A
    // file that fails or is cancelled ends the export (its target keeps
    // what it held; a failure other than a cancel is said with message
    // 13300). When the number format cannot hold a file's coordinates
    // within the allowed rounding, message 13301 says so with the figures
    // and no file at all is written. An STL file of closed bodies (solid
    // faces) whose mesh is not closed (edges of one facet or of more than
    // two) is written and said with message 13302. Answers the number of
    // files written.
    int Export3DFiles(const CString& path, int type);
    // The bodies of pass row `pass`, or of all rows when it is negative, as
    // the export options select them (DesignDocOutput.h). A plan without
    // row 0 or its first position, or (arranged by widths, all rows)
    // without row 1 raises the invalid-argument error.
    std::vector<SOutputItem> Plan3DOutput(int pass) const;
    // A new group "3D-Output" of the bodies built and placed; the caller
    // owns it.
    std::unique_ptr<CGroupList> Build3DOutput(int pass);
    // 16817: lays the templates out on sheets, numbers their views, asks for
    // the file and writes the sheets as IGES.
    void OnExportTemplatesIges();
    void OnMassList();
    void OnNotAvailable();
    void OnMassStandard();
    void OnRecomputeMass();
    void OnFinishedProduct();
    void OnEditGroove();
    void OnGenerate();
    void OnStartingMaterial();
    void OnLimitReduction();
    void OnRollSegments();
    void OnDrawingLayout();
    void OnTitleBlock();
    void OnExchangeInterface();
    void OnProcessControl();
    void OnMassPolygon();
    void OnSurfaceCheck();
    void OnFirstContact();

    // Hands the product to the plan; 0 when the plan refuses it. Else the
    // mass lists are cut to its positions, the mass items recomputed, the
    // templates cleared, modified; answers 1.
    int ApplyFinishedProduct(const CFertigprodukt& product, int flag);
    // Rebuilds the mass-list items of the passes from the pass plan.
    void RecomputeMassItems(int flag);
    void RecomputeMassDistribution();

private:
    int Progress(int code, INT_PTR value = 0);
    // A design without a schedule gets a new pass table for the requested
    // pass count (the process control's), when its stock and product
    // allow one; true when it was laid out (templates cleared, modified).
    bool LayOutScheduleIfNone();
    void ClearTemplates();

    bool m_bModified = false;
    CString m_strTitle;
    std::function<void(bool)> m_modifiedListener;
    IDesignViews* m_pViews = nullptr;
    IDesignDialogs* m_pDialogs = nullptr;
    ProgressSink m_progress;
    OutlineSampler m_outlineSampler;
};

// A file with the magic and a version this program does not read: an
// archive exception (bad schema), so that whoever reads archives treats it
// as a file it cannot read.
class CDesignVersionException : public CArchiveException {
public:
    explicit CDesignVersionException(WORD version) : CArchiveException(badSchema), m_version(version) {}
    WORD m_version;
};

// The outline of a row as the pass plan samples it.
std::unique_ptr<CVertexArray> SampleRowOutline(CWalzprodukt& row);

} // namespace brontal
