// The viewer document's commands: import, delete, the transformations,
// normals, trim loops, colour, picking and selection, statistics, grid and
// snap, settings and export options. Dialogs are reached through
// IQapDocDialogs; each command ends with NotifyChange (the three settings
// commands set the modified flag instead).
#include <chrono>
#include <cmath>
#include <cstdio>

#include "exchange/ExchangeFormats.h"
#include "exchange/vda/CVDAFile.h"
#include "geometry/algorithms/ObjectTransforms.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/mesh/CTripel.h"
#include "geometry/mesh/HugeBlocks.h"
#include "geometry/primitives/CPlane.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/model/ObjectColor.h"
#include "platform/DeviceSwitches.h"

namespace qap {

namespace {

// A direction shorter than this is divided by 1, not by its length.
constexpr double kUnitDivisorTolerance = 1e-20;
// A translation shorter than this is skipped.
constexpr double kNullTranslation = 1e-12;
// The statistics lines are built in buffers of this size.
constexpr size_t kStatisticsLineSize = 128;

// The VDA-FS elements that the import converts. STL facets are read in
// spatial order: the viewer shows the mesh and never writes its triangles
// to an exchange file (its document stores the mesh as it holds it), and
// its counts do not depend on their order.
const SReadOptions kViewerReadOptions = {
    .vdaSwitches = {{VDA_CODE_POINT, 1}, {VDA_CODE_PSET, 1}, {VDA_CODE_CIRCLE, 1}, {VDA_CODE_CURVE, 1},
                    {VDA_CODE_SURF, 1}, {VDA_CODE_CONS, 1}, {VDA_CODE_FACE, 1}, {VDA_CODE_GROUP, 1}},
    .vdaNormalizeTrimLoops = false,
    .stlSpatialOrder = true,
};

// The default filter index of the import dialog.
constexpr int kDefaultCadFormat = 1;

// The names of the copies made by the transformations.
constexpr const char* kTranslateCopy = "Translate";
constexpr const char* kExpandCopy = "Expand";
constexpr const char* kMirrorCopy = "Mirror";
constexpr const char* kRotateCopy = "Rotate";

CVektor UnitDirection(const CVektor& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const double divisor = length < kUnitDivisorTolerance ? 1.0 : length;
    return CVektor(v.x / divisor, v.y / divisor, v.z / divisor);
}

double Length(const CVektor& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Whether the tree holds anything but (empty) groups.
bool HoldsGeometry(CGeo& object)
{
    if (!object.IsGroupArray() && !object.IsGroupList())
        return true;
    auto* group = dynamic_cast<CGroup*>(&object);
    bool found = false;
    if (group)
        group->VisitMembers([&found](CGeo& member) {
            found = HoldsGeometry(member);
            return !found;
        });
    return found;
}

// The first object that is not a group, in list order; null when none.
const CGeo* FirstLeaf(CGeo& object)
{
    if (!object.IsGroupArray() && !object.IsGroupList())
        return &object;
    const CGeo* found = nullptr;
    if (auto* group = dynamic_cast<CGroup*>(&object))
        group->VisitMembers([&found](CGeo& member) {
            found = FirstLeaf(member);
            return found == nullptr;
        });
    return found;
}

// Coordinates beyond this size (millimetres; a million kilometres) are no
// model's: a reader that took the bytes of another kind of file for numbers
// gives such (or infinite) extents.
constexpr double kMaxImportCoordinate = 1e12;

bool WithinModelSpace(const CGeo& object)
{
    const CBox3D box = object.GetBoundingBox();
    const double ends[3][2] = {{box.xmin, box.xmax}, {box.ymin, box.ymax}, {box.zmin, box.zmax}};
    for (const auto& axis : ends) {
        if (axis[0] > axis[1])
            continue; // no extent on this axis
        for (double v : axis)
            if (!std::isfinite(v) || std::fabs(v) > kMaxImportCoordinate)
                return false;
    }
    return true;
}

// The file's name without its folder.
CString FileNameOf(const CString& path)
{
    CString name = path;
    if (TruncateAfterLastBackslash(name))
        return path.Mid(name.GetLength());
    return path;
}

// The statistics formats (English; the language pack's texts 14100 to 14107
// have the same conversions).
constexpr const char* kStatSurfaces = "Surfaces: %d";
constexpr const char* kStatPatches = "Patches: %d";
constexpr const char* kStatMin = "Minimum %c: %.4f";
constexpr const char* kStatMax = "Maximum %c: %.4f";
constexpr const char* kStatSizeX = "Size x: %.4f";
constexpr const char* kStatSizeY = "Size y: %.4f";
constexpr const char* kStatSizeZ = "Size z: %.4f";
constexpr const char* kStatFacets = "Triangles: %d";
constexpr const char* kStatDrawTime = "Draw Time: %5.3f sec";
constexpr const char* kStatPixelPerTriangle = "Pixel/Triangle: %.12g";

template <class... Args>
CString Line(const char* format, Args... args)
{
    char buffer[kStatisticsLineSize];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    return CString(buffer);
}

// Which state a command needs to be enabled (and to run).
enum class Rule {
    Always,
    Geometry,             // the root has at least one member
    GeometryAndSelection  // ... and the selection is not empty
};

struct CommandRow {
    UINT id;
    Rule enable;
    void (CQapDoc::*handler)();
};

// The document's commands: id, enabling rule, handler.
const CommandRow kCommands[] = {
    {ID_IMPORT_CAD, Rule::Always, &CQapDoc::OnImportCad},
    {ID_DELETE_SELECTED, Rule::GeometryAndSelection, &CQapDoc::OnDeleteSelected},
    {ID_TRANSLATE, Rule::GeometryAndSelection, &CQapDoc::OnTranslate},
    {ID_SCALE, Rule::GeometryAndSelection, &CQapDoc::OnScale},
    {ID_MIRROR, Rule::GeometryAndSelection, &CQapDoc::OnMirror},
    {ID_ROTATE, Rule::GeometryAndSelection, &CQapDoc::OnRotate},
    {ID_FLIP_NORMALS, Rule::GeometryAndSelection, &CQapDoc::OnFlipNormals},
    {ID_RESET_TRIM_LOOPS, Rule::GeometryAndSelection, &CQapDoc::OnResetTrimLoops},
    {ID_COLOR_SELECTION, Rule::GeometryAndSelection, &CQapDoc::OnColorSelection},
    {ID_SELECT_ALL, Rule::Geometry, &CQapDoc::OnSelectAll},
    {ID_CLEAR_SELECTION, Rule::Geometry, &CQapDoc::OnClearSelection},
    {ID_PICK_NEXT, Rule::Geometry, &CQapDoc::OnPickNext},
    {ID_REMOVE_PICKED, Rule::Geometry, &CQapDoc::OnRemovePicked},
    {ID_PICK_PREVIOUS, Rule::Geometry, &CQapDoc::OnPickPrevious},
    {ID_ADD_PICKED, Rule::Geometry, &CQapDoc::OnAddPicked},
    {ID_STATISTICS, Rule::Geometry, &CQapDoc::OnStatistics},
    {ID_GRID_SNAP, Rule::Always, &CQapDoc::OnGridSnap},
    {ID_SETTINGS, Rule::Always, &CQapDoc::OnSettings},
    {ID_EXPORT_OPTIONS, Rule::Always, &CQapDoc::OnExportOptions},
};

const CommandRow* FindCommand(UINT id)
{
    for (const CommandRow& row : kCommands) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

} // namespace

void CQapDoc::SetCadReader(int type, CadReader reader)
{
    if (type == FILETYPE_NONE) {
        m_readers.clear();
        return;
    }
    const SFileFormat* format = FindFileFormat(type);
    if (!format || !format->read)
        return;
    if (reader)
        m_readers[type] = std::move(reader);
    else
        m_readers.erase(type);
}

std::unique_ptr<CGroupList> CQapDoc::ReadCadFile(int type, const CString& path) const
{
    const auto replaced = m_readers.find(type);
    if (replaced != m_readers.end())
        return replaced->second(path);
    SReadOptions options = kViewerReadOptions;
    options.stlSpatialOrder = options.stlSpatialOrder && DeviceOn(EDevice::SpatialOrder);
    return ReadExchangeFile(type, path, options);
}

bool CQapDoc::HasGeometry() const
{
    return m_pRoot && m_pRoot->GetMembers().GetCount() > 0;
}

bool CQapDoc::HasSelection() const
{
    return !m_pSelection->GetMembers().IsEmpty();
}

bool CQapDoc::HasGeometryAndSelection() const
{
    return m_pRoot && HasSelection();
}

IQapDocDialogs& CQapDoc::Dialogs() const
{
    if (!m_pDialogs)
        AfxThrowInvalidArgException();
    return *m_pDialogs;
}

bool CQapDoc::OnCommand(UINT id)
{
    const CommandRow* row = FindCommand(id);
    if (!row)
        return false;
    (this->*row->handler)();
    return true;
}

bool CQapDoc::IsCommandEnabled(UINT id) const
{
    const CommandRow* row = FindCommand(id);
    if (!row)
        return false;
    switch (row->enable) {
    case Rule::Always:
        return true;
    case Rule::Geometry:
        return HasGeometry();
    case Rule::GeometryAndSelection:
        return HasGeometry() && HasSelection();
    }
    return false;
}

void CQapDoc::AppendToRoot(std::unique_ptr<CGroupList> group)
{
    m_pRoot->GetMembers().AddTail(std::move(group));
}

void CQapDoc::OnImportCad()
{
    CProfile& profile = AfxGetProfile();
    int filterIndex = int(profile.GetProfileInt(kSettingsSection, kCadFormatEntry, kDefaultCadFormat));
    const CString folder = profile.GetProfileString(kSettingsSection, kCadDirectoryEntry, "");
    CString path;
    if (!Dialogs().OpenCadFile(folder, filterIndex, path))
        return;
    CString chosenFolder = path;
    if (!TruncateAfterLastBackslash(chosenFolder))
        chosenFolder.Empty();
    profile.WriteProfileString(kSettingsSection, kCadDirectoryEntry, chosenFolder);
    profile.WriteProfileInt(kSettingsSection, kCadFormatEntry, filterIndex);

    ImportCadFile(CadFileType(path, filterIndex), path);
}

void CQapDoc::ImportCadFile(int type, const CString& path)
{
    const SFileFormat* format = FindFileFormat(type);
    if (format && !format->read)
        format = nullptr; // a file kind that is not imported
    const auto readStart = std::chrono::steady_clock::now();
    std::unique_ptr<CGroupList> group;
    try {
        group = ReadCadFile(type, path);
    } catch (const std::bad_alloc& e) {
        // No memory, or no room in the table of meshes for one more: the
        // read gave back what it had made; the tree stays as it was and the
        // user is told.
        g_Progress.Command(PROGRESS_STOP, 0);
        CString text;
        text.Format("The file \"%s\" cannot be imported: %s", FileNameOf(path).GetString(),
                    dynamic_cast<const TriangleOwnerTableFull*>(&e) ? e.what() : "out of memory");
        AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_dLastReadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - readStart).count();
    if (group && HoldsGeometry(*group) && WithinModelSpace(*group)) {
        AppendToRoot(std::move(group));
        RebuildMarked(true);
        NotifyChange(CHANGE_GEOMETRY);
        return;
    }
    // Nothing is added: the tree, the views and the changed mark stay as
    // they were.
    if (!group && format) {
        // The reader found nothing of its format, or the file broke: it has
        // told the user why; the tree stays as it was.
        MessageBeep(MB_OK);
    } else {
        // Nothing of the format in the file (or a format not known): the
        // tree stays as it was, and the user is told.
        MessageBeep(MB_OK);
        const CString name = FileNameOf(path);
        CString text;
        if (format)
            text.Format(UINT(IDS_IMPORT_NOTHING_READ), name.GetString(), format->name);
        else
            text.Format(UINT(IDS_IMPORT_UNKNOWN_FORMAT), name.GetString());
        AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
    }
}

int CQapDoc::CadFileType(const CString& path, int filterIndex)
{
    const int type = FileTypeFromExtension(GetFileExtension(path));
    return type == FILETYPE_NONE ? filterIndex : type;
}

void CQapDoc::OnDeleteSelected()
{
    if (!HasGeometryAndSelection())
        return;
    // The selection and the marked array borrow what is deleted: they let
    // go first.
    m_pSelection->GetMembers().RemoveAll();
    m_pMarked->GetMembers().RemoveAll();
    m_pPicked = nullptr;
    m_nPickIndex = -1;
    m_pRoot->RemoveMarked();
    RebuildMarked(false);
    NotifyChange(CHANGE_DELETED);
}

CGeo* CQapDoc::ApplyToSelectionOrCopy(BOOL moveOriginals, const char* copyName,
                                      const std::function<void(CGeo*)>& op)
{
    if (moveOriginals) {
        m_pSelection->GetMembers().ForEachMember(op);
        return m_pSelection.get();
    }
    auto copy = std::make_unique<CGroupList>(m_pSelection->GetMembers(), CString(copyName));
    copy->GetMembers().ForEachMember(op);
    CGroupList* added = copy.get();
    AppendToRoot(std::move(copy));
    added->GetMembers().ForEachMember([this](CGeo* p) { m_pMarked->GetMembers().Add(p); });
    return added;
}

void CQapDoc::OnTranslate()
{
    if (!HasGeometryAndSelection())
        return;
    TranslationValues values;
    values.m_box = m_pSelection->GetBoundingBox();
    if (!Dialogs().Translation(values))
        return;
    const CVektor unit = UnitDirection(values.m_vDirection);
    const CVektor step(unit.x * values.m_dDistance, unit.y * values.m_dDistance, unit.z * values.m_dDistance);
    const bool skip = Length(step) < kNullTranslation;
    ApplyToSelectionOrCopy(values.m_bMoveOriginals, kTranslateCopy, [&](CGeo* p) {
        if (!skip)
            TranslateGeo(p, step);
    });
    NotifyChange(CHANGE_GEOMETRY);
}

void CQapDoc::OnScale()
{
    if (!HasGeometryAndSelection())
        return;
    DilatationValues values;
    if (!Dialogs().Dilatation(values))
        return;
    ApplyToSelectionOrCopy(values.m_bMoveOriginals, kExpandCopy,
                           [&](CGeo* p) { ScaleGeoAbout(p, values.m_vFactors, values.m_ptCentre); });
    NotifyChange(CHANGE_GEOMETRY);
}

void CQapDoc::OnMirror()
{
    if (!HasGeometryAndSelection())
        return;
    MirrorValues values;
    if (!Dialogs().Mirror(values))
        return;
    const CPlane plane(values.m_ptPlanePoint, values.m_vNormal);
    CGeo* mirrored =
        ApplyToSelectionOrCopy(values.m_bMoveOriginals, kMirrorCopy, [&](CGeo* p) { MirrorGeo(p, plane); });
    mirrored->FlipNormal();
    NotifyChange(CHANGE_GEOMETRY);
}

void CQapDoc::OnRotate()
{
    if (!HasGeometryAndSelection())
        return;
    RotationValues values;
    if (!Dialogs().Rotation(values))
        return;
    const CVektor axis = UnitDirection(values.m_vAxis);
    ApplyToSelectionOrCopy(values.m_bMoveOriginals, kRotateCopy,
                           [&](CGeo* p) { RotateGeo(p, values.m_ptAxisPoint, axis, values.m_dAngle); });
    NotifyChange(CHANGE_GEOMETRY);
}

void CQapDoc::OnFlipNormals()
{
    if (!HasSelection())
        return;
    m_pSelection->FlipNormal();
    NotifyChange(CHANGE_ATTRIBUTES);
}

void CQapDoc::OnResetTrimLoops()
{
    if (!HasGeometryAndSelection())
        return;
    m_pSelection->ResetTrimLoops();
    NotifyChange(CHANGE_GEOMETRY);
}

void CQapDoc::OnColorSelection()
{
    if (!HasGeometryAndSelection())
        return;
    CProfile& profile = AfxGetProfile();
    COLORREF custom[kCustomColorCount];
    char entry[32];
    for (int i = 0; i < kCustomColorCount; ++i) {
        std::snprintf(entry, sizeof(entry), kCustomColorEntry, i);
        custom[i] = profile.GetProfileInt(kColorSection, entry, int(kDefaultCustomColor));
    }
    // The chooser starts at the colour of the first selected object.
    COLORREF color = kDefaultCustomColor;
    if (const CGeo* first = FirstLeaf(*m_pSelection))
        color = OwnOrItemColor(*first, nullptr);
    if (!Dialogs().ChooseColor(color, custom))
        return;
    for (int i = 0; i < kCustomColorCount; ++i) {
        std::snprintf(entry, sizeof(entry), kCustomColorEntry, i);
        profile.WriteProfileInt(kColorSection, entry, int(custom[i]));
    }
    m_pSelection->GetMembers().ForEachMember([color](CGeo* p) { p->SetColor(color); });
    NotifyChange(CHANGE_ATTRIBUTES);
}

void CQapDoc::OnSelectAll()
{
    ClearPick();
    CGeoArray& marked = m_pMarked->GetMembers();
    if (marked.GetSize() == 0)
        return;
    CGeoList& selection = m_pSelection->GetMembers();
    selection.RemoveAll();
    marked.ForEachMember([&](CGeo* p) {
        if (p->IsGroupArray())
            static_cast<CGroupArray*>(p)->GetMembers().ForEachMember([&](CGeo* m) { selection.AddTail(m); });
        else if (p->IsGroupList())
            static_cast<CGroupList*>(p)->GetMembers().ForEachMember([&](CGeo* m) { selection.AddTail(m); });
        else
            selection.AddTail(p);
    });
    selection.ForEachMember([](CGeo* p) { p->SetRemoveMark(1); });
    NotifyChange(CHANGE_SELECTION);
}

void CQapDoc::OnClearSelection()
{
    ClearPick();
    m_pSelection->GetMembers().ForEachMember([](CGeo* p) { p->SetRemoveMark(0); });
    NotifyChange(CHANGE_SELECTION);
    m_pSelection->GetMembers().RemoveAll();
}

void CQapDoc::PickStep(int step)
{
    const INT_PTR count = m_pMarked->GetMembers().GetSize();
    if (count < 2)
        return;
    ClearPick();
    m_nPickIndex += step;
    if (m_nPickIndex >= count)
        m_nPickIndex = 0;
    else if (m_nPickIndex < 0)
        m_nPickIndex = int(count - 1);
    m_pPicked = m_pMarked->GetMembers().GetAt(m_nPickIndex);
    if (m_pPicked)
        m_pPicked->SetExtraAttribute(1);
    NotifyChange(CHANGE_PICK);
}

void CQapDoc::OnPickNext()
{
    PickStep(+1);
}

void CQapDoc::OnPickPrevious()
{
    PickStep(-1);
}

void CQapDoc::OnAddPicked()
{
    if (!m_pPicked)
        return;
    if (!m_pPicked->m_RemoveMark) {
        m_pPicked->SetRemoveMark(1);
        m_pSelection->GetMembers().AddHead(m_pPicked);
    }
    NotifyChange(CHANGE_PICKED_SELECTION);
    m_pPicked = nullptr;
    OnPickNext();
}

void CQapDoc::OnRemovePicked()
{
    if (!m_pPicked)
        return;
    if (m_pPicked->m_RemoveMark) {
        m_pPicked->SetRemoveMark(0);
        CGeoList& selection = m_pSelection->GetMembers();
        if (POSITION pos = selection.Find(m_pPicked))
            selection.RemoveAt(pos);
    }
    NotifyChange(CHANGE_PICKED_SELECTION);
    m_pPicked = nullptr;
    OnPickNext();
}

std::vector<CString> CQapDoc::StatisticsLines() const
{
    const int surfaces = m_pRoot->CountKindOf(RUNTIME_CLASS(CSurface));
    const int patches = m_pRoot->GetPatchCount();
    const int facets = m_pRoot->GetFacetCount();
    CBox3D box = m_pRoot->GetBoundingBox();
    if (!box.HasPoints())
        box = CBox3D(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    const double lastFrame = m_views.empty() ? 0.0 : m_views.front()->GetLastFrameSeconds();
    double pixelPerTriangle = 0.0;
    if (facets != 0 && !m_views.empty())
        pixelPerTriangle = m_views.front()->MeasureUnderView(*m_pRoot) / facets;

    std::vector<CString> lines;
    lines.reserve(kStatisticsLineCount);
    lines.push_back(Line(kStatSurfaces, surfaces));
    lines.push_back(Line(kStatPatches, patches));
    const struct {
        char axis;
        double min, max;
    } axes[] = {{'x', box.xmin, box.xmax}, {'y', box.ymin, box.ymax}, {'z', box.zmin, box.zmax}};
    for (const auto& a : axes) {
        lines.push_back(Line(kStatMin, a.axis, a.min));
        lines.push_back(Line(kStatMax, a.axis, a.max));
    }
    lines.push_back(Line(kStatSizeX, box.xmax - box.xmin));
    lines.push_back(Line(kStatSizeY, box.ymax - box.ymin));
    lines.push_back(Line(kStatSizeZ, box.zmax - box.zmin));
    lines.push_back(Line(kStatDrawTime, lastFrame));
    lines.push_back(Line(kStatFacets, facets));
    lines.push_back(Line(kStatPixelPerTriangle, pixelPerTriangle));
    return lines;
}

void CQapDoc::OnStatistics()
{
    Dialogs().ShowStatistics(StatisticsLines());
}

void CQapDoc::OnGridSnap()
{
    GridSnapValues values;
    values.m_bGridOn = m_Settings.m_bGridOn;
    values.m_dGridSpacing = m_Settings.m_dGridSpacing;
    values.m_bSnapOn = m_Settings.m_bSnapOn;
    values.m_dSnapStep = m_Settings.m_dSnapStep;
    Dialogs().GridSnap(values);
    m_Settings.m_bGridOn = values.m_bGridOn;
    m_Settings.m_dGridSpacing = values.m_dGridSpacing;
    m_Settings.m_bSnapOn = values.m_bSnapOn;
    m_Settings.m_dSnapStep = values.m_dSnapStep;
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, HINT_INVALIDATE, nullptr);
}

void CQapDoc::OnSettings()
{
    CGlobalSettings copy(m_Settings);
    bool changed = false;
    if (!Dialogs().Settings(copy, changed))
        return;
    if (m_pRoot && (copy.m_dMeshTolerance != m_Settings.m_dMeshTolerance ||
                    copy.m_dMeshMaxLength != m_Settings.m_dMeshMaxLength))
        m_pRoot->FreeMesh();
    m_Settings = copy;
    if (changed) {
        SetModifiedFlag(true);
        UpdateAllViews(nullptr, HINT_INVALIDATE, nullptr);
    }
}

void CQapDoc::OnExportOptions()
{
    CGlobalSettings copy(m_Settings);
    bool changed = false;
    if (Dialogs().ExportOptions(copy, changed) && changed) {
        m_Settings = copy;
        SetModifiedFlag(true);
    }
}

} // namespace qap
