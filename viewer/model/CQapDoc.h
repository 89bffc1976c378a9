// CQapDoc: the viewer's document model.
//
// One geometry tree read from exchange files (m_pRoot, which owns every
// geometry object), the settings and export defaults that travel with it,
// and the user's picking and selection state.
//
// Ownership invariant: every object reachable from m_pMarked, m_pSelection
// or m_pPicked is a member (at any depth) of m_pRoot. The marked array and
// the selection hold borrowed pointers; they are emptied before they are
// deleted, and the root is deleted before them.
// Object state lives in the CGeo attributes: the remove mark means
// selected (set exactly on the objects of m_pSelection), the extra attribute
// means picked (1 on m_pPicked, 0 elsewhere).
//
// File (little-endian archive, no header, no version): the settings (1041
// bytes) and the options (800 bytes) without class tags, then the root
// group's own Serialize from byte 1841. Blocks of values that the objects'
// own records do not hold may follow the root group, each only when it
// holds something: when a mesh of the tree has a colour, the meshes'
// colours (the mark kMeshColourMark, the number of meshes in the tree's
// order, one colour (DWORD) each); when a face of the tree came from an
// exchange file whose faces share their edges (m_SharedEdgeSampling, set by
// the IGES reader), the faces' flags (kFaceSeamMark, the number of surfaces
// in the tree's order, 1 or 0 each), so that their seams are welded again
// after the document is read back. A file without the blocks (every file
// written before they existed) reads as before, and so do bytes after the
// tree that are not exactly such blocks. Geometry is read in the current
// kernel file version. Saving writes a temporary file beside the target and
// renames it only when the archive is complete; a file that cannot be read
// gives an error and leaves no half-loaded document.
//
// Every change reaches the views only through NotifyChange (kinds below).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "geometry/core/CBox3D.h"
#include "platform/CString.h"
#include "platform/Types.h"
#include "viewer/model/CDocOptions.h"
#include "viewer/model/CGlobalSettings.h"
#include "viewer/model/QapDocInterfaces.h"

class CArchive;
class CGeo;
class CGroupArray;
class CGroupList;

namespace qap {

// The kinds of NotifyChange.
enum ChangeKind : int {
    CHANGE_GEOMETRY = 1,         // added or transformed: refit
    CHANGE_DELETED = 2,          // geometry deleted
    CHANGE_GEOMETRY_QUIET = 3,   // refit (no command sends it)
    CHANGE_ATTRIBUTES = 4,       // colour, normals
    CHANGE_PICK = 5,             // pick cleared or moved
    CHANGE_PICKED_REDRAW = 6,    // redraw the picked object (no command sends it)
    CHANGE_PICKED_SELECTION = 7, // selection changed by the picked object
    CHANGE_SELECTION = 8         // selection changed as a whole
};

// The document's commands.
enum QapDocCommand : UINT {
    ID_IMPORT_CAD = 16000,
    ID_DELETE_SELECTED = 15005,
    ID_TRANSLATE = 15006,
    ID_SCALE = 15007,
    ID_MIRROR = 15008,
    ID_ROTATE = 15009,
    ID_FLIP_NORMALS = 15020,
    ID_RESET_TRIM_LOOPS = 15021,
    ID_COLOR_SELECTION = 15022,
    ID_SELECT_ALL = 15023,
    ID_CLEAR_SELECTION = 15024,
    ID_PICK_NEXT = 15025,
    ID_REMOVE_PICKED = 15026,
    ID_PICK_PREVIOUS = 15027,
    ID_ADD_PICKED = 15028,
    ID_STATISTICS = 15040,
    ID_GRID_SNAP = 15044,
    ID_SETTINGS = 15045,
    ID_EXPORT_OPTIONS = 15046
};

// Texts of the commands: the statistics formats and the import dialog
// (string ids of the language pack; English defaults when it has none).
enum QapDocText : UINT {
    IDS_IMPORT_TITLE = 12170,
    IDS_IMPORT_FILTER = 12172,
    IDS_STAT_SURFACES = 14100,
    IDS_STAT_PATCHES = 14101,
    IDS_STAT_MIN = 14102,
    IDS_STAT_MAX = 14103,
    IDS_STAT_SIZE_X = 14104,
    IDS_STAT_SIZE_Y = 14105,
    IDS_STAT_SIZE_Z = 14106,
    IDS_STAT_FACETS = 14107,
    IDS_IMPORT_NOTHING_READ = 14230,  // %s: file name, %s: the format's name
    IDS_IMPORT_UNKNOWN_FORMAT = 14231 // %s: file name
};

// Profile entries of the commands.
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kCadFormatEntry = "CAD Format";
inline constexpr const char* kCadDirectoryEntry = "CAD Directory";
inline constexpr const char* kColorSection = "Color";
inline constexpr const char* kCustomColorEntry = "CustomColor %d";
inline constexpr COLORREF kDefaultCustomColor = 0xFFFFFF;

// The number of lines of the statistics.
inline constexpr int kStatisticsLineCount = 14;

// A reader of one CAD format: a new group named after the file, or null.
using CadReader = std::function<std::unique_ptr<CGroupList>(const CString& path)>;

class CQapDoc {
public:
    CQapDoc();
    ~CQapDoc();
    CQapDoc(const CQapDoc&) = delete;
    CQapDoc& operator=(const CQapDoc&) = delete;

    // ---- state (read by views and dialogs) ----
    CGlobalSettings m_Settings;
    std::unique_ptr<CDocOptions> m_pOptions;
    std::unique_ptr<CGroupList> m_pRoot;
    CGeo* m_pPicked = nullptr;              // not owned
    std::unique_ptr<CGroupArray> m_pMarked; // elements not owned
    int m_nPickIndex = -1;
    std::unique_ptr<CGroupList> m_pSelection; // elements not owned
    CBox3D m_SceneBox;

    // ---- the framework document's parts ----
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    void AddView(IQapView* view);
    void RemoveView(IQapView* view);
    const std::vector<IQapView*>& GetViews() const { return m_views; }
    // Every view but the sender gets OnUpdate(sender, hint, object).
    void UpdateAllViews(IQapView* sender, int hint, CObject* hintObject);

    // ---- file ----
    // Writes or reads the file layout. Reading takes effect only when the
    // whole file was read (the archive exception passes to the caller),
    // then the after-load steps run.
    void Serialize(CArchive& ar);
    // The marks of the blocks after the root group: the mesh colours
    // ("QMCL" in the file) and the faces whose seams are welded ("QSES").
    static constexpr DWORD kMeshColourMark = 0x4C434D51;
    static constexpr DWORD kFaceSeamMark = 0x53455351;
    // Reads the file into this (new) document; false after a message box
    // with the error (the caller discards the document).
    bool OnOpenDocument(const char* path);
    // Writes the file atomically; true and not modified on success, false
    // after a message box with the error (the old file stays, the document
    // stays modified).
    bool OnSaveDocument(const char* path);
    // Reads a document from a file: null with the error text when it cannot
    // be read.
    static std::unique_ptr<CQapDoc> ReadDocument(const char* path, CString& error);

    // ---- model operations ----
    void NotifyChange(int kind);
    void UpdateSceneBox();
    void ClearPick();
    // Replaces the marked array's contents by all surfaces of the tree and,
    // with meshes, appends all meshes.
    void RebuildMarked(bool withMeshes);

    // ---- commands ----
    // The dialogs of the commands (not owned; the GUI installs them).
    void SetDialogs(IQapDocDialogs* dialogs) { m_pDialogs = dialogs; }
    // Replaces the reader of a CAD format that has one (tests); a null
    // reader gives the format's own back, type 0 all of them.
    void SetCadReader(int type, CadReader reader);
    // Runs a command; false when the document has no such command.
    bool OnCommand(UINT id);
    bool IsCommandEnabled(UINT id) const;

    void OnImportCad();
    void OnDeleteSelected();
    void OnTranslate();
    void OnScale();
    void OnMirror();
    void OnRotate();
    void OnFlipNormals();
    void OnResetTrimLoops();
    void OnColorSelection();
    void OnSelectAll();
    void OnClearSelection();
    void OnPickNext();
    void OnPickPrevious();
    void OnAddPicked();
    void OnRemovePicked();
    void OnStatistics();
    void OnGridSnap();
    void OnSettings();
    void OnExportOptions();

    // The 14 lines of the statistics.
    std::vector<CString> StatisticsLines() const;
    // The import command once the file is chosen: reads the file with the
    // reader of the type into a new group of the tree, or tells the user
    // why nothing was added; then refits the views.
    void ImportCadFile(int type, const CString& path);
    // How long the last import's reader took, in seconds.
    double LastReadSeconds() const { return m_dLastReadSeconds; }
    // Reads the file with the reader of the type (null for types without).
    std::unique_ptr<CGroupList> ReadCadFile(int type, const CString& path) const;
    // The import's type of a file: by its extension, else the filter index
    // chosen in the dialog.
    static int CadFileType(const CString& path, int filterIndex);

private:
    // Reads the file into this document; false with the error text.
    bool ReadFrom(const char* path, CString& error);
    bool HasGeometry() const;
    bool HasSelection() const;
    bool HasGeometryAndSelection() const;
    // Appends a new group to the root, which owns it from then on (deleted
    // when the root cannot grow).
    void AppendToRoot(std::unique_ptr<CGroupList> group);
    // Transforms the selection in place, or a copy named `copyName` that is
    // added to the tree and the marked array; answers the group transformed.
    CGeo* ApplyToSelectionOrCopy(BOOL moveOriginals, const char* copyName,
                                 const std::function<void(CGeo*)>& op);
    void PickStep(int step);
    IQapDocDialogs& Dialogs() const;

    bool m_bModified = false;
    double m_dLastReadSeconds = 0.0;
    std::vector<IQapView*> m_views;
    IQapDocDialogs* m_pDialogs = nullptr;
    std::map<int, CadReader> m_readers; // by type: the readers that replace the formats' own
};

} // namespace qap
