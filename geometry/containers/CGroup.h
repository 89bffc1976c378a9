// Named groups of geometry. A group is itself a geometry object: the
// document's geometry tree is a CGroupList whose members are objects and
// further groups.
//
// CGroup holds only the name. CGroupArray and CGroupList own a member
// container (and through it the members) and answer the virtual operations
// by applying them to their members in member order; the group itself is
// never tested or counted. Null members (left by deep copies of objects that
// are not copied) are skipped by every forwarded operation.
//
// Archive layouts: CGroup the name (string layout); CGroupArray and
// CGroupList the name, then the member container's contents in place (count
// and tagged objects, not the container as an object of its own).
#pragma once

#include <functional>
#include "geometry/core/CGeo.h"
#include "geometry/containers/CGeoArray.h"

#include <memory>

class CGroup : public CGeo {
    DECLARE_SERIAL(CGroup)
public:
    CString m_Name;

    CGroup() = default;
    explicit CGroup(const CString& name);
    // The name only; the base attributes are those of a new object.
    CGroup(const CGroup& src);
    // The name only.
    CGroup& operator=(const CGroup& src);

    void Serialize(CArchive& ar) override;

    int IsGroup() const override;
    CString GetName() const override;
    void SetName(const CString& name) override;

    // The member walk: calls visit with each member in member order (null
    // members skipped) until a call answers false; answers false then, else
    // true. A group of this class alone has no members.
    virtual bool VisitMembers(const std::function<bool(CGeo&)>& visit);
};

// The forwarding that the two group classes share: the member container
// (MEMBERS, a CGeoArray or CGeoList, owned) and every virtual operation that
// both answer the same way over their members. GROUP is the group class
// itself, for the conversions that build a new group of the same class.
template <class GROUP, class MEMBERS>
class CGroupOf : public CGroup {
public:
    ~CGroupOf() override;

    MEMBERS& GetMembers() { return *m_pMembers; }
    const MEMBERS& GetMembers() const { return *m_pMembers; }

    bool VisitMembers(const std::function<bool(CGeo&)>& visit) override;

    // The name, then the member container's contents in place.
    void Serialize(CArchive& ar) override;

    void FreeMesh() override;
    void FreeCutSeries() override;
    // Every member reversed, then the order of the members.
    void Reverse() override;
    int GetObjectCount() const override;
    void SetColor(COLORREF color) override;
    void SetVisible(int flags) override;
    void SetRemoveMark(int mark) override;
    void SetExtraAttribute(int value) override;
    void BuildTriangleTree() override;
    void FreeTriangleTree() override;
    void Triangulate(const CTriParams& params) override;
    CBox3D GetBoundingBox() const override;
    int GetPatchCount() const override;
    int GetFacetCount() const override;
    int CountKindOf(const CRuntimeClass* pClass) const override;
    CGeo* GetNthKindOf(const CRuntimeClass* pClass, int n) override;
    CVertex GetClosestPointTo(const CGeo& other) const override;
    double GetMeasure(int kind, double a, double b, double c) const override;
    CGeoArray* CollectKindOf(const CRuntimeClass* pClass) override;
    CGeoList* CollectKindOfList(const CRuntimeClass* pClass) override;
    CGeoArray* CollectTypeCode(int code) override;
    CGeoList* CollectTypeCodeList(int code) override;
    CGeoArray* CollectAll() override;
    CGeoList* CollectAllList() override;
    // Deletes the marked members (from the last to the first); the others
    // remove their own marked members.
    void RemoveMarked() override;
    void FlipNormal() override;
    void Transform(const CTransMatrix& m) override;
    void ReduceDegree() override;
    void CropToTrimLoops() override;
    void NormalizeTrimLoops() override;
    void ClampTrimLoops() override;
    void ReverseU() override;
    void ReverseV() override;
    void MapDistanceFromLine(const CLine& line, const CVektor& direction) override;
    CGeo* ToBezier(double tolerance) const override;
    CGeo* ToNurbs() const override;
    int NumberName(const CString& prefix, int index) override;
    CVertexMatrix* ToPolylineMatrix(int count, double tolerance, double step) const override;
    CVertexMatrix* GetCutPolylines(int plane) const override;

protected:
    // Takes over the container (null: a new empty one); should the group
    // fail to build, the container is deleted.
    explicit CGroupOf(std::unique_ptr<MEMBERS> members, const CString& name = CString());
    // Name and a deep copy of the members.
    CGroupOf(const CGroupOf& src);
    // Name; deletes its own members and deep-copies the source's.
    void Assign(const CGroupOf& src);

    std::unique_ptr<MEMBERS> m_pMembers;
};

class CGroupArray : public CGroupOf<CGroupArray, CGeoArray> {
    DECLARE_SERIAL(CGroupArray)
public:
    CGroupArray();
    explicit CGroupArray(const CString& name);
    // Takes over the array as its members (null: a new empty array), also
    // when the group fails to build.
    explicit CGroupArray(std::unique_ptr<CGeoArray> members, const CString& name = CString());
    explicit CGroupArray(CGeoArray* members);
    CGroupArray(CGeoArray* members, const CString& name);
    // Lettering: the text's characters in the stroke font side by side (each
    // advancing the pen by its outline's largest x; a blank adds nothing),
    // scaled to the height, turned about z by the angle (radians) and moved
    // to the position; named with the text. Defined with the font
    // (StrokeFont.cpp).
    CGroupArray(const CString& text, const CVertex& position, double height, double angle);
    // Name and a deep copy of the members.
    CGroupArray(const CGroupArray& src);
    CGroupArray& operator=(const CGroupArray& src);

    int IsGroupArray() const override;
    void CutByPlanes(const CVertexArray& points, const CVektor& normal) override;
};

class CGroupList : public CGroupOf<CGroupList, CGeoList> {
    DECLARE_SERIAL(CGroupList)
public:
    CGroupList();
    explicit CGroupList(const CString& name);
    // Deep copies of the objects.
    explicit CGroupList(const CGeoArray& src, const CString& name = CString());
    explicit CGroupList(const CGeoList& src, const CString& name = CString());
    // The objects of the array are shared, not copied: empty the member list
    // before the group is deleted.
    CGroupList(const CGeoArray& src, CGeoShallow, const CString& name = CString());
    // Takes over the list as its members (null: a new empty list), also
    // when the group fails to build.
    explicit CGroupList(std::unique_ptr<CGeoList> members, const CString& name = CString());
    explicit CGroupList(CGeoList* members, const CString& name = CString());
    // Name and a deep copy of the members.
    CGroupList(const CGroupList& src);
    CGroupList& operator=(const CGroupList& src);

    // The first position of the member list.
    POSITION GetFirstPosition() const { return m_pMembers->GetHeadPosition(); }

    int IsGroupList() const override;
    void ResetTrimLoops() override;
    // Also one progress step after each member.
    void CutByPlanes(const CVertexArray& points, const CVektor& normal) override;
};

extern template class CGroupOf<CGroupArray, CGeoArray>;
extern template class CGroupOf<CGroupList, CGeoList>;
