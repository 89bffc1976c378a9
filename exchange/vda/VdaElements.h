// The elements of a VDA-FS file as the reader keeps them between parsing and
// conversion. Every element owns its arrays and curves; references to other
// elements are plain pointers into the reader's element list, which outlives
// every element that refers to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/vda/CVDAFile.h"
#include "geometry/core/CVertex.h"
#include "platform/CObject.h"

class CCpoly;
class CGeo;

// Bounds of one conversion: the nesting depth of groups and faces, and a
// budget of built elements, so that groups sharing members cannot make the
// work grow beyond a multiple of the file's size. `ownFile`: the header
// names this system as the writer, whose PSET of two points is one segment.
struct VdaBuildContext {
    int depth = 0;
    long long budget = 0;
    bool ownFile = false;
};

class CVDAItem : public CObject {
public:
    CVDAItem(std::string name, int code) : m_Name(std::move(name)), m_Code(code) {}
    ~CVDAItem() override;

    // Marks the elements this one uses as referenced (and theirs in turn);
    // depth bounds the nesting of groups.
    virtual void MarkReferences(int depth);
    // Marks this element referenced; the first time also the elements it
    // uses (up to the nesting bound).
    void Mark(int depth);
    // A new kernel object, or null (also beyond the bounds of the context).
    virtual CGeo* BuildGeometry(VdaBuildContext& context) const;

    std::string m_Name;
    int m_Switch = 1;
    int m_Referenced = 0;
    int m_Code;
};

class CVDA_POINT : public CVDAItem {
public:
    CVDA_POINT(std::string name, const CVertex& p) : CVDAItem(std::move(name), VDA_CODE_POINT), m_Point(p) {}
    CGeo* BuildGeometry(VdaBuildContext& context) const override;
    CVertex m_Point;
};

class CVDA_PSET : public CVDAItem {
public:
    explicit CVDA_PSET(std::string name) : CVDAItem(std::move(name), VDA_CODE_PSET) {}
    CGeo* BuildGeometry(VdaBuildContext& context) const override;
    std::vector<CVertex> m_Points;
};

class CVDA_MDI : public CVDAItem {
public:
    explicit CVDA_MDI(std::string name) : CVDAItem(std::move(name), VDA_CODE_MDI) {}
    std::vector<CVertex> m_Points;
    std::vector<CVertex> m_Directions;
};

class CVDA_CIRCLE : public CVDAItem {
public:
    explicit CVDA_CIRCLE(std::string name) : CVDAItem(std::move(name), VDA_CODE_CIRCLE) {}
    CGeo* BuildGeometry(VdaBuildContext& context) const override;
    CVertex m_Center;
    CVektor m_E1;
    CVektor m_E2;
    double m_Radius = 0.0;
    double m_A1 = 0.0;
    double m_A2 = 0.0;
};

class CVDA_CURVE : public CVDAItem {
public:
    CVDA_CURVE(std::string name, std::unique_ptr<CCpoly> poly);
    ~CVDA_CURVE() override;
    CGeo* BuildGeometry(VdaBuildContext& context) const override;
    std::unique_ptr<CCpoly> m_Poly;
};

// One patch: its point counts and power-basis coefficients, i running
// fastest.
struct VdaPatch {
    int iord = 0;
    int jord = 0;
    std::vector<CVertex> coefficients;
};

class CVDA_SURF : public CVDAItem {
public:
    explicit CVDA_SURF(std::string name) : CVDAItem(std::move(name), VDA_CODE_SURF) {}
    CGeo* BuildGeometry(VdaBuildContext& context) const override;
    int m_nps = 0;
    int m_npt = 0;
    std::vector<double> m_S;
    std::vector<double> m_T;
    std::vector<VdaPatch> m_Patches; // s index running fastest
};

class CVDA_CONS : public CVDAItem {
public:
    CVDA_CONS(std::string name, CVDAItem* surface, CVDAItem* curve, std::unique_ptr<CCpoly> poly);
    ~CVDA_CONS() override;
    void MarkReferences(int depth) override;
    CVDAItem* m_Surface;
    CVDAItem* m_Curve;
    double m_S1 = 0.0;
    double m_S2 = 0.0;
    std::unique_ptr<CCpoly> m_Poly; // coefficients (u, v, 0)
};

struct VdaLoopEntry {
    CVDAItem* cons = nullptr;
    double w1 = 0.0;
    double w2 = 0.0;
};

class CVDA_FACE : public CVDAItem {
public:
    CVDA_FACE(std::string name, CVDAItem* surface) : CVDAItem(std::move(name), VDA_CODE_FACE), m_Surface(surface) {}
    void MarkReferences(int depth) override;
    CGeo* BuildGeometry(VdaBuildContext& context) const override;
    CVDAItem* m_Surface;
    std::vector<std::vector<VdaLoopEntry>> m_Loops;
};

struct VdaTopSide {
    CVDAItem* face = nullptr;
    std::vector<VdaLoopEntry> entries;
};

class CVDA_TOP : public CVDAItem {
public:
    explicit CVDA_TOP(std::string name) : CVDAItem(std::move(name), VDA_CODE_TOP) {}
    std::vector<VdaTopSide> m_Sides; // two per pair
    std::vector<int> m_Flags;        // one per pair
};

class CVDA_GROUP : public CVDAItem {
public:
    explicit CVDA_GROUP(std::string name) : CVDAItem(std::move(name), VDA_CODE_GROUP) {}
    void MarkReferences(int depth) override;
    CGeo* BuildGeometry(VdaBuildContext& context) const override;
    std::vector<CVDAItem*> m_Members;
};

class CVDA_HEADER : public CVDAItem {
public:
    explicit CVDA_HEADER(std::string name) : CVDAItem(std::move(name), VDA_CODE_HEADER) {}
    std::vector<std::string> m_Lines;
};
