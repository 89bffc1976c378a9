// Dimension annotations of the drawing sheets: free texts, horizontal and
// vertical dimensions, radius dimensions, guide texts with a leader and angle
// dimensions. Each carries common settings (flags, text height on paper in
// millimetres, an offset in text heights), four texts (value, second value,
// prefix, suffix) and its defining points in model coordinates of the sheet
// (x and y are used; z is carried along).
//
// Sizes on paper become model lengths through the drawing scale (model units
// per millimetre): s = text height / scale. A text of n characters is taken
// to be 0.59 n s wide.
//
// Archive (every class versionable, schema 0; the guide text schema 1). The
// kind is not stored: the class tag tells it.
//   CBem           WORD flags, double text height, double offset
//   CBemText       base; anchor (3 doubles); DWORD alignment; double angle;
//                  text
//   CBemHorz       base; p1, p2, p3 (9 doubles); WORD flags and double offset
//                  again (read back over the base's); value, second value,
//                  prefix, suffix
//   CBemVert       base; p1, p2, p3; the four texts
//   CBemRadius     base; p1, p2, p3; the four texts
//   CBemGuideText  base; BYTE 1 and the leader points as an archived object
//                  followed by the text, or BYTE 0 alone
//   CBemWinkel     base; the five points (15 doubles); the four texts
// Loading refuses non-finite numbers, a presence byte other than 0 or 1 and
// a leader that is not a point list; the object keeps its values when
// loading fails.
//
// Drawing (CBemDraw.cpp) maps a model point (x, y) to the device point
// (dx + (x - ox) sx, dy + (y - oy) sy) with scale = (sx, sy), origin =
// (ox, oy) and deviceOrigin = (dx, dy).
#pragma once

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Types.h"

#include <memory>

class CDC;
class CGeo;
class CTransMatrix;
class CVertexArray;

// The kinds of annotation (m_nKind).
enum BemKind : BYTE {
    BEM_TEXT = 0,
    BEM_HORZ = 1,
    BEM_VERT = 2,
    BEM_RADIUS = 3,
    BEM_GUIDE_TEXT = 4,
    BEM_ANGLE = 5,
};

// Option bits of m_wFlags.
constexpr WORD BEM_SHORT_EXTENSION_LINES = 1; // horizontal dimension
constexpr WORD BEM_OTHER_ARC = 2;             // angle dimension
constexpr WORD BEM_CENTRE_CROSS = 8;          // radius dimension

// Default text height on paper, millimetres.
constexpr double BEM_DEFAULT_TEXT_HEIGHT = 3.0;
// Width of one character in text heights.
constexpr double BEM_CHAR_WIDTH = 0.59;
// Digits after the point of the measured values.
constexpr int BEM_VALUE_PRECISION = 1;

class CBem : public CObject {
    DECLARE_SERIAL(CBem)
public:
    BYTE m_nKind = BEM_TEXT;
    WORD m_wFlags = 0;
    double m_dTextHeight = BEM_DEFAULT_TEXT_HEIGHT;
    double m_dOffset = 0.0;
    CString m_strValue;
    CString m_strOrigValue;
    CString m_strPrefix;
    CString m_strSuffix;
    // Directory-entry number of the exchange-file entity last written.
    int m_nIgesEntity = 0;

    CBem() = default;
    CBem(const CBem& src);
    CBem& operator=(const CBem&) = delete;
    ~CBem() override = default;

    void Serialize(CArchive& ar) override;

    // The area covered in model units at a drawing scale; the empty box here.
    virtual CBox2D GetExtent(double scale) const;
    // Transforms the stored points; nothing here.
    virtual void Transform(const CTransMatrix& m);
    // Draws the annotation on the device (CBemDraw.cpp); nothing here.
    virtual void Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                      double drawScale) const;

    // A new copy of the same kind (the caller owns it); null for a kind
    // outside 0 to 5.
    CBem* Clone() const;
    // Transform by the translation; nothing for |v| < 1e-12.
    void Translate(const CVektor& v);
    // Prefix + value + suffix: the text a dimension shows.
    CString ComposeText() const;
    // The text height in model units at a drawing scale.
    double ModelTextHeight(double scale) const { return m_dTextHeight / scale; }

protected:
    // Common part of the subclasses' Serialize: the base fields.
    void SerializeBase(CArchive& ar);
    // The four texts in order.
    void SerializeTexts(CArchive& ar);
};

class CBemText : public CBem {
    DECLARE_SERIAL(CBemText)
public:
    CVertex m_ptAnchor;
    // Text alignment: horizontal TA_LEFT (0), TA_RIGHT (2), TA_CENTER (6);
    // vertical TA_TOP (0), TA_BOTTOM (8), TA_BASELINE (24).
    int m_nAlign = 8;
    double m_dAngle = 0.0; // radians
    CString m_strText;

    CBemText();
    CBemText(const CVertex& anchor, int align, double angle, const CString& text);
    CBemText(const CBemText& src) = default;

    void Serialize(CArchive& ar) override;
    CBox2D GetExtent(double scale) const override;
    void Transform(const CTransMatrix& m) override;
    void Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
              double drawScale) const override;

    // The text box relative to the anchor, before the rotation.
    CBox2D GetTextBox(double scale) const;
    // (box xmin, box ymin + a quarter of its height), turned by the angle,
    // plus the anchor.
    CVertex GetTextPoint(double scale) const;
};

// The three-point dimensions share their points and layout.
class CBemThreePoint : public CBem {
public:
    CVertex m_pt1;
    CVertex m_pt2;
    CVertex m_pt3;

    void Transform(const CTransMatrix& m) override;

protected:
    CBemThreePoint() = default;
    CBemThreePoint(const CVertex& p1, const CVertex& p2, const CVertex& p3) : m_pt1(p1), m_pt2(p2), m_pt3(p3) {}
    CBemThreePoint(const CBemThreePoint& src) = default;
    // base; the nine coordinates; with repeat the flags and offset again;
    // the four texts.
    void SerializePoints(CArchive& ar, bool repeatBase);
};

// p1, p2 the measured points; p3.y places the dimension line, p3.x chooses
// the side of a text that does not fit.
class CBemHorz : public CBemThreePoint {
    DECLARE_SERIAL(CBemHorz)
public:
    CBemHorz();
    // The value text is |p1.x - p2.x|.
    CBemHorz(const CVertex& p1, const CVertex& p2, const CVertex& p3);
    CBemHorz(const CBemHorz& src) = default;

    void Serialize(CArchive& ar) override;
    CBox2D GetExtent(double scale) const override;
    // Drawn with the point of the smaller x first (the stored order stays).
    void Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
              double drawScale) const override;
};

// p1, p2 the measured points; p3.x places the dimension line, p3.y chooses
// the side of a text that does not fit.
class CBemVert : public CBemThreePoint {
    DECLARE_SERIAL(CBemVert)
public:
    CBemVert();
    // The value text is |p1.y - p2.y|.
    CBemVert(const CVertex& p1, const CVertex& p2, const CVertex& p3);
    CBemVert(const CBemVert& src) = default;

    void Serialize(CArchive& ar) override;
    CBox2D GetExtent(double scale) const override;
    void Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
              double drawScale) const override;
};

// p1 on the circle (the arrow tip), p2 the leader end where the text goes,
// p3 the centre.
class CBemRadius : public CBemThreePoint {
    DECLARE_SERIAL(CBemRadius)
public:
    CBemRadius();
    // The value text is the distance of p1 and p3 (also kept as the second
    // value), the prefix "R".
    CBemRadius(const CVertex& p1, const CVertex& p2, const CVertex& p3);
    CBemRadius(const CBemRadius& src) = default;

    void Serialize(CArchive& ar) override;
    CBox2D GetExtent(double scale) const override;
    void Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
              double drawScale) const override;
};

// A text at the end of a leader. Fewer than two leader points: the empty
// extent and nothing drawn.
class CBemGuideText : public CBem {
    DECLARE_SERIAL(CBemGuideText)
public:
    // The leader points (owned; null without a leader).
    std::unique_ptr<CVertexArray> m_pPoints;
    CString m_strText;

    CBemGuideText();
    CBemGuideText(const CBemGuideText& src);
    ~CBemGuideText() override;

    void Serialize(CArchive& ar) override;
    CBox2D GetExtent(double scale) const override;
    void Transform(const CTransMatrix& m) override;
    void Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
              double drawScale) const override;

    int GetPointCount() const;
};

// Points 0 and 1 on the first leg, 2 and 3 on the second, 4 on the arc.
class CBemWinkel : public CBem {
    DECLARE_SERIAL(CBemWinkel)
public:
    static constexpr int POINT_COUNT = 5;
    CVertex m_pt[POINT_COUNT];

    CBemWinkel();
    CBemWinkel(const CBemWinkel& src) = default;

    void Serialize(CArchive& ar) override;
    CBox2D GetExtent(double scale) const override;
    void Transform(const CTransMatrix& m) override;
    void Draw(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
              double drawScale) const override;
};

// Shared drawing of the annotations (CBemDraw.cpp). The device mapping of
// both: mirrored in y when sy < 0, scaled uniformly by sx, moved by
// (dx - ox sx, dy - oy sy); drawn through a temporary CDC3D on dc.
// An arrowhead outline (closed triangle of length size, 15 degrees opening)
// with its tip at tip, pointing along dir.
void DrawAnnotationArrow(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                         const CVertex& tip, const CVektor& dir, double size);
// Maps the object in place into device coordinates and draws it in
// wire-frame; callers pass a temporary object.
void DrawAnnotationGeo(CDC* dc, const double scale[2], const double origin[2], const int deviceOrigin[2],
                       CGeo& geo);
// Characters of a text (UTF-8 code points): the n of the width estimate.
int BemCharCount(const CString& text);
