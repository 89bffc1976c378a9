// The IGES directory as read: one CIgesDirEntry per entity, each with the
// entity record (a CIgesItem subclass) that its parameter reader made, and
// the on-demand building of the entities' geometry.
#pragma once

#include "geometry/core/CVertex.h"
#include "platform/CArray.h"
#include "platform/CString.h"
#include "platform/Types.h"

#include <memory>

class CGeo;
class CIgesDirectory;
class CIgesDirEntry;
class CTransMatrix;

// Base of the entity records. The record owns the geometry it built.
class CIgesItem {
public:
    CIgesItem() = default;
    CIgesItem(const CIgesItem&) = delete;
    CIgesItem& operator=(const CIgesItem&) = delete;
    virtual ~CIgesItem();

    // Builds the record's geometry, taking copies of the entities it refers
    // to from the directory. The base builds nothing.
    virtual void BuildGeometry(CIgesDirectory* directory);
    // Applies the matrix to the geometry, when there is one.
    void TransformGeometry(const CTransMatrix& m);

    CIgesDirEntry* m_pEntry = nullptr; // the entry that owns this record
    CGeo* m_pGeometry = nullptr;       // owned; null until built
};

// One directory entry: the two D records of an entity. A plain value in
// the directory array; the directory owns the records the entries point to.
class CIgesDirEntry {
public:
    int m_Type = 0;
    int m_ParameterPointer = 0;
    int m_Structure = 0;
    int m_LineFont = 0;
    int m_Level = 0;
    int m_View = 0;
    int m_MatrixPointer = 0;
    int m_LabelDisplay = 0;
    int m_BlankStatus = 0;
    int m_SubordinateSwitch = 0;
    int m_EntityUse = 0;
    int m_Hierarchy = 0;
    int m_LineWeight = 0;
    int m_Color = 0;
    int m_ParameterLineCount = 0;
    int m_Form = 0;
    char m_Label[9] = {};
    int m_Subscript = 0;
    // The sequence number of the entry's first D record: the DE pointer
    // that its parameter lines carry in columns 66 to 72.
    int m_DirectoryPointer = 0;
    int m_Built = 0;
    int m_Building = 0;            // set while BuildGeometry runs (cycle guard)
    CIgesItem* m_pItem = nullptr;  // owned by the directory

    // 1 for the entity types the reader parses (those with a reader in the
    // type table, IgesEntityTypes.h), else 0.
    int IsKnownType() const;
    // An independent entity that is not annotation or "other", and is a
    // definition only when its type's rule allows (subfigure definitions).
    int IsTopLevel() const;
    // Progress weight of the type (0 for types not read).
    int GetProgressWeight() const;
    // Visibility passes to group members: hierarchy 0 and not type 402.
    int IsHierarchyGlobal() const;

    // Builds the geometry once, then applies matrix (not for 408), colour,
    // name and visibility. A reference to an entry that is being built, or
    // one nested deeper than the directory's limit, is left unbuilt.
    void EnsureBuilt(CIgesDirectory* directory);
    // A new copy of the built geometry (caller owns), or null.
    CGeo* GetGeometryCopy(CIgesDirectory* directory);
    // The built geometry itself, which the entry no longer holds; null when
    // it was not built (or was taken already).
    std::unique_ptr<CGeo> TakeGeometry();
    // Transforms the geometry by the one 124 entity the matrix field names.
    void ApplyMatrix(CIgesDirectory* directory);

    // The colour of the colour field: table colours for 1 to 8, the colour
    // of a colour definition entity for a negated pointer, else white.
    COLORREF GetColor(const CIgesDirectory* directory) const;
    void ApplyColor(const CIgesDirectory* directory);
    void ApplyName();
    void ApplyVisibility();
};

class CIgesDirectory : public CArray<CIgesDirEntry, const CIgesDirEntry&> {
public:
    // Deepest chain of references followed while building.
    static constexpr int MaxBuildDepth = 256;

    CIgesDirectory() = default;
    ~CIgesDirectory() override;
    CIgesDirectory(const CIgesDirectory&) = delete;
    CIgesDirectory& operator=(const CIgesDirectory&) = delete;

    // The entry at the index, or null outside the directory.
    CIgesDirEntry* GetEntry(int index);
    const CIgesDirEntry* GetEntry(int index) const;

    // Start point / unit start direction of a copy of the geometry at the
    // index (ORIGIN / zero vector when there is none).
    CVertex GetPointAt(int index);
    CVektor GetUnitDirectionAt(int index);

    // Depth of the builds in progress (EnsureBuilt).
    int m_BuildDepth = 0;
};
