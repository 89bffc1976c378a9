#include "viewer/model/CQapDoc.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "geometry/containers/CGroup.h"
#include "geometry/core/GeoConst.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"
#include "platform/MessageBox.h"
#include "platform/TempFile.h"

namespace qap {

namespace {

// The half size of the scene cube of an empty tree, and of the cube around
// a scene that is a single point.
constexpr double kEmptySceneHalfSize = 100.0;
// A side of the scene box shorter than this share of its longest side has
// no extent (a drawing in one plane, a flat plate, a straight line).
constexpr double kFlatSideShare = 1e-9;
// Such a side is widened by this share of the longest side to either side,
// so that the views have a depth to project, clip and light.
constexpr double kFlatSideWidening = 0.05;

constexpr const char* kRootName = "Root";
constexpr const char* kMarkedName = "MarkedArray";
constexpr const char* kSelectionName = "SelectionList";

// Sets the kernel's file version for the geometry read in its scope.
class CurrentFileVersion {
public:
    CurrentFileVersion() : m_saved(g_FileVersion) { g_FileVersion = CURRENT_FILE_VERSION; }
    ~CurrentFileVersion() { g_FileVersion = m_saved; }
    CurrentFileVersion(const CurrentFileVersion&) = delete;
    CurrentFileVersion& operator=(const CurrentFileVersion&) = delete;

private:
    int m_saved;
};

// The objects of a kind in a tree, in its order (borrowed from the tree).
std::vector<CGeo*> ObjectsOfTree(CGroupList& root, CRuntimeClass* kind)
{
    std::vector<CGeo*> objects;
    std::unique_ptr<CGeoArray, void (*)(CGeoArray*)> found(root.CollectKindOf(kind),
                                                          [](CGeoArray* a) { DeleteBorrowed(a); });
    if (found)
        for (INT_PTR i = 0; i < found->GetSize(); ++i)
            objects.push_back(found->GetAt(i));
    return objects;
}

// One of the blocks that may follow the root group: a value per object of
// a kind, in the tree's order, which the objects' own records do not hold.
struct STreeBlock {
    DWORD mark;
    CRuntimeClass* kind;
    // The object's value, and whether a block is needed for it.
    UINT (*value)(const CGeo&);
    bool (*needed)(const CGeo&);
    void (*apply)(CGeo&, UINT);
};

// The meshes' colours; the faces whose neighbours share the points of their
// common edges (the trimmed faces of an IGES file, m_SharedEdgeSampling),
// so that their seams are welded again once the document is read back.
const STreeBlock kTreeBlocks[] = {
    {CQapDoc::kMeshColourMark, RUNTIME_CLASS(CTrirep), [](const CGeo& g) { return UINT(g.m_Color); },
     [](const CGeo& g) { return g.m_Color != GEO_NO_COLOR; }, [](CGeo& g, UINT v) { g.SetColor(COLORREF(v)); }},
    {CQapDoc::kFaceSeamMark, RUNTIME_CLASS(CSurface),
     [](const CGeo& g) { return UINT(static_cast<const CSurface&>(g).m_SharedEdgeSampling ? 1 : 0); },
     [](const CGeo& g) { return static_cast<const CSurface&>(g).m_SharedEdgeSampling; },
     [](CGeo& g, UINT v) { static_cast<CSurface&>(g).m_SharedEdgeSampling = v != 0; }},
};

// Writes each block that holds something: its mark, the number of objects
// of its kind, a value each.
void StoreTreeBlocks(CArchive& ar, CGroupList& root)
{
    for (const STreeBlock& block : kTreeBlocks) {
        const std::vector<CGeo*> objects = ObjectsOfTree(root, block.kind);
        if (std::none_of(objects.begin(), objects.end(), [&](const CGeo* g) { return block.needed(*g); }))
            continue;
        ar << UINT(block.mark) << int(objects.size());
        for (const CGeo* object : objects)
            ar << block.value(*object);
    }
}

// Reads the blocks after the root group. Only bytes that are exactly such
// blocks for this tree (in the order written, each with the tree's number
// of objects of its kind and a value each) are read; any other bytes after
// the tree are left unread, as before the blocks existed (the archive may
// go on with objects of the caller's).
void LoadTreeBlocks(CArchive& ar, CGroupList& root)
{
    constexpr size_t kBlocks = std::size(kTreeBlocks);
    constexpr ULONGLONG kHeadBytes = 2 * sizeof(UINT);
    std::array<std::vector<CGeo*>, kBlocks> objects;
    std::array<ULONGLONG, kBlocks> bytes{};
    for (size_t k = 0; k < kBlocks; ++k) {
        objects[k] = ObjectsOfTree(root, kTreeBlocks[k].kind);
        bytes[k] = objects[k].empty() ? 0 : kHeadBytes + objects[k].size() * sizeof(UINT);
    }
    // Nothing is read unless the bytes left are those of some of the blocks.
    const ULONGLONG left = ar.BytesLeft();
    bool fits = false;
    for (unsigned set = 1; set < (1u << kBlocks) && !fits; ++set) {
        ULONGLONG sum = 0;
        bool possible = true;
        for (size_t k = 0; k < kBlocks; ++k)
            if (set & (1u << k)) {
                possible = possible && bytes[k] > 0;
                sum += bytes[k];
            }
        fits = possible && sum == left;
    }
    if (!fits)
        return;
    std::array<std::vector<UINT>, kBlocks> values;
    size_t next = 0; // blocks come in the order written
    while (ar.BytesLeft() > 0) {
        UINT mark = 0;
        int count = 0;
        ar >> mark >> count;
        size_t k = next;
        while (k < kBlocks && kTreeBlocks[k].mark != mark)
            ++k;
        if (k == kBlocks || count < 0 || size_t(count) != objects[k].size() || bytes[k] == 0 ||
            ar.BytesLeft() < ULONGLONG(count) * sizeof(UINT))
            return;
        values[k].resize(size_t(count));
        for (UINT& value : values[k])
            ar >> value;
        next = k + 1;
    }
    for (size_t k = 0; k < kBlocks; ++k)
        for (size_t i = 0; i < values[k].size(); ++i)
            kTreeBlocks[k].apply(*objects[k][i], values[k][i]);
}

} // namespace

CQapDoc::CQapDoc()
    : m_pOptions(std::make_unique<CDocOptions>()),
      m_pRoot(std::make_unique<CGroupList>(CString(kRootName))),
      m_pMarked(std::make_unique<CGroupArray>(CString(kMarkedName))),
      m_pSelection(std::make_unique<CGroupList>(CString(kSelectionName))),
      m_SceneBox(kEmptySceneHalfSize)
{
}

CQapDoc::~CQapDoc()
{
    // The marked array and the selection borrow their elements from the
    // tree: they are emptied before anything is deleted.
    m_pMarked->GetMembers().RemoveAll();
    m_pSelection->GetMembers().RemoveAll();
    m_pPicked = nullptr;
    m_pRoot.reset();
    m_pMarked.reset();
    m_pSelection.reset();
    m_pOptions.reset();
}

void CQapDoc::AddView(IQapView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CQapDoc::RemoveView(IQapView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CQapDoc::UpdateAllViews(IQapView* sender, int hint, CObject* hintObject)
{
    // A copy: a view may detach itself while it is updated.
    const std::vector<IQapView*> views = m_views;
    for (IQapView* view : views) {
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
    }
}

void CQapDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_Settings.Serialize(ar);
        m_pOptions->Serialize(ar);
        m_pRoot->Serialize(ar);
        StoreTreeBlocks(ar, *m_pRoot);
        return;
    }
    // Everything is read into new objects first: a damaged file leaves the
    // document as it was.
    CGlobalSettings settings(m_Settings);
    auto options = std::make_unique<CDocOptions>(*m_pOptions);
    auto root = std::make_unique<CGroupList>(CString(kRootName));
    settings.Serialize(ar);
    options->Serialize(ar);
    {
        CurrentFileVersion version;
        root->Serialize(ar);
    }
    LoadTreeBlocks(ar, *root);

    m_pMarked->GetMembers().RemoveAll();
    m_pSelection->GetMembers().RemoveAll();
    m_pPicked = nullptr;
    m_nPickIndex = -1;
    m_Settings = settings;
    m_pOptions = std::move(options);
    m_pRoot = std::move(root);

    RebuildMarked(false);
    NotifyChange(CHANGE_GEOMETRY);
}

bool CQapDoc::ReadFrom(const char* path, CString& error)
{
    try {
        CMemFile file(ReadWholeFile(path));
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        SetModifiedFlag(false);
        return true;
    } catch (const CException& e) {
        error.Format("The document \"%s\" cannot be read: %s", path, e.what());
    } catch (const std::bad_alloc&) {
        error.Format("The document \"%s\" cannot be read: out of memory", path);
    }
    return false;
}

std::unique_ptr<CQapDoc> CQapDoc::ReadDocument(const char* path, CString& error)
{
    auto doc = std::make_unique<CQapDoc>();
    if (!doc->ReadFrom(path, error))
        return nullptr;
    return doc;
}

bool CQapDoc::OnOpenDocument(const char* path)
{
    CString error;
    if (!ReadFrom(path, error)) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CQapDoc::OnSaveDocument(const char* path)
{
    try {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        ar.Close();
        WriteFileAtomically(path, file.GetBufferBytes().data(), file.GetBufferBytes().size());
    } catch (const CException& e) {
        CString error;
        error.Format("The document \"%s\" cannot be saved: %s", path, e.what());
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CQapDoc::NotifyChange(int kind)
{
    if (kind == CHANGE_GEOMETRY || kind == CHANGE_GEOMETRY_QUIET)
        UpdateSceneBox();
    if (kind >= CHANGE_GEOMETRY && kind <= CHANGE_ATTRIBUTES)
        SetModifiedFlag(true);
    if ((kind == CHANGE_PICK || kind == CHANGE_PICKED_SELECTION) && m_pPicked)
        UpdateAllViews(nullptr, HINT_HIGHLIGHT_PICKED, m_pPicked);
    if (kind == CHANGE_PICKED_REDRAW || kind == CHANGE_PICKED_SELECTION)
        UpdateAllViews(nullptr, HINT_REDRAW_OBJECT, m_pPicked);
    if (kind == CHANGE_SELECTION && !m_pSelection->GetMembers().IsEmpty())
        UpdateAllViews(nullptr, HINT_REDRAW_OBJECT, m_pSelection.get());
    if (kind == CHANGE_GEOMETRY || kind == CHANGE_GEOMETRY_QUIET)
        UpdateAllViews(nullptr, HINT_REFIT, nullptr);
    else if (kind == CHANGE_DELETED || kind == CHANGE_ATTRIBUTES)
        UpdateAllViews(nullptr, HINT_INVALIDATE, nullptr);
}

namespace {

// A trimmed surface that has neither a mesh nor a display cache answers the
// box of its control points, which is the box of the whole untrimmed
// surface: for a face cut from an unbounded plane, cylinder or cone (whose
// reader gives it a stand-in size) that box swamps the part. Its display
// cache (iso-parameter lines inside the trim loops and the trim boundaries)
// is built now, as the first wireframe drawing would, so that the surface
// answers the extent of what is drawn.
void PrepareTrimmedSurfaceBoxes(CGeo& object)
{
    if (auto* group = dynamic_cast<CGroup*>(&object)) {
        group->VisitMembers([](CGeo& member) {
            PrepareTrimmedSurfaceBoxes(member);
            return true;
        });
        return;
    }
    auto* surface = dynamic_cast<CSurface*>(&object);
    if (!surface || surface->m_pDisplayCache || surface->GetMesh() || surface->GetTrimLoopCount() == 0)
        return;
    if (surface->GetTrimKind() == TRIM_TRIMMED)
        surface->UpdateDisplayCache();
}

// The box that the views fit: the tree's box, its sides without extent
// widened (a single point gets the empty tree's cube about it); the empty
// tree's cube when the tree has no points.
CBox3D SceneBoxWithDepth(const CBox3D& box)
{
    if (!box.HasPoints())
        return CBox3D(kEmptySceneHalfSize);
    CBox3D result = box;
    double* const sides[3][2] = {{&result.xmin, &result.xmax}, {&result.ymin, &result.ymax},
                                 {&result.zmin, &result.zmax}};
    double longest = 0.0;
    for (const auto& side : sides)
        longest = std::max(longest, *side[1] - *side[0]);
    const double widening = longest > 0.0 ? longest * kFlatSideWidening : kEmptySceneHalfSize;
    for (const auto& side : sides)
        if (*side[1] - *side[0] <= longest * kFlatSideShare) {
            *side[0] -= widening;
            *side[1] += widening;
        }
    return result;
}

} // namespace

void CQapDoc::UpdateSceneBox()
{
    if (m_pRoot)
        PrepareTrimmedSurfaceBoxes(*m_pRoot);
    m_SceneBox = SceneBoxWithDepth(m_pRoot ? m_pRoot->GetBoundingBox() : CBox3D());
}

void CQapDoc::ClearPick()
{
    if (m_pRoot)
        m_pRoot->SetExtraAttribute(0);
    m_pPicked = nullptr;
    NotifyChange(CHANGE_PICK);
}

void CQapDoc::RebuildMarked(bool withMeshes)
{
    CGeoArray& marked = m_pMarked->GetMembers();
    marked.RemoveAll();
    if (!m_pRoot)
        return;
    auto append = [&](const CRuntimeClass* cls) {
        std::unique_ptr<CGeoArray, void (*)(CGeoArray*)> found(m_pRoot->CollectKindOf(cls),
                                                              [](CGeoArray* a) { DeleteBorrowed(a); });
        if (found)
            marked.Append(*found);
    };
    append(RUNTIME_CLASS(CSurface));
    if (withMeshes)
        append(RUNTIME_CLASS(CTrirep));
}

} // namespace qap
