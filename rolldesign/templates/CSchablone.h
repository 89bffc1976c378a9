// A groove template: a flat plate whose edge is a groove contour, kept as
// outline parts (curves) with one style word each and the dimension
// annotations of its drawing. The base of the cross-section, mid-section
// and monitor templates.
//
// Archive (runtime class "CSchablone", versionable schema 0):
//   int32 1 (ignored on reading); int32 the part count (0 without a part
//   array); when the count is not 0: BYTE Kind, Name, int32 PassNumber,
//   StandNumber, SetIndex, Number, then the objects Parts (CObArray),
//   PartStyles (CWordArray) and Annotations (CObArray or null).
// Loading reads into temporaries and takes them over only when the whole
// record was read; Origin comes back as zero. A non-zero count needs a
// non-empty part list of curves and one style word per part.
#pragma once

#include "OwnedObArray.h"

#include "geometry/core/CBox3D.h"
#include "geometry/core/CVertex.h"
#include "platform/CArray.h"
#include "platform/CObject.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

class CBem;
class CDC;
class CDrawingSetting;

// An annotation as drawn: its text and the area it covers (model units).
struct SDrawnAnnotation {
    CString text;
    CBox2D extent;
};

// Whether an annotation with that text and extent repeats one of those
// drawn: the same non-empty text over an overlapping area.
bool RepeatsDrawnAnnotation(const std::vector<SDrawnAnnotation>& drawn, const CString& text, const CBox2D& extent);
class CGeo;

// An annotation as a drawing shows it and the sheet output writes it: the
// stored annotation at index, or a copy with its text moved clear of the
// texts and the outline (moved); left out when it repeats one shown before
// in the same picture.
struct SPlacedAnnotation {
    int index = 0;
    std::unique_ptr<CBem> moved;
    bool repeated = false;
};

// The mapping mode and the logical units per millimetre of template and
// sheet drawing, set by the view before it draws or prints sheets.
extern int g_SheetMapMode;
extern double g_SheetUnitsPerMm;

// Template kinds.
enum ETemplateKind : BYTE {
    TEMPLATE_MID_SECTION = 0,
    TEMPLATE_AT_POSITION = 1,
    TEMPLATE_AT_END_STATION = 2,
    TEMPLATE_MID_WAY = 3,
    TEMPLATE_KIND_4 = 4, // accepted by the scale and hatch tables; never built
    TEMPLATE_LAYER_FRAME = 5,
    TEMPLATE_LAYER_BORDER = 6,
    TEMPLATE_LAYER_CUT_AND_BEND = 7,
    TEMPLATE_LAYER_TITLE_BLOCK = 8,
    TEMPLATE_PLAIN = 9,
    TEMPLATE_MONITOR_TURNED = 10,
    TEMPLATE_MONITOR = 11,
    TEMPLATE_MONITOR_CORNERS = 12,
    // Products with flagged sections: the set of side code 74 ...
    TEMPLATE_MID_SECTION_A = 13,
    TEMPLATE_AT_POSITION_A = 17,
    TEMPLATE_AT_END_STATION_A = 18,
    TEMPLATE_MID_WAY_A = 19,
    // ... and the set of side code 70.
    TEMPLATE_MID_SECTION_B = 14,
    TEMPLATE_AT_POSITION_B = 20,
    TEMPLATE_AT_END_STATION_B = 21,
    TEMPLATE_MID_WAY_B = 22,
};

bool IsMidSectionKind(int kind);    // 0, 13, 14
bool IsPositionKind(int kind);      // 1, 17, 20
bool IsEndStationKind(int kind);    // 2, 18, 21
bool IsMidWayKind(int kind);        // 3, 19, 22
bool IsCrossSectionKind(int kind);  // any of the three above

// Style word bits of the outline parts.
enum ETemplateStyle : WORD {
    STYLE_THICK = 0x1,
    STYLE_HIDDEN = 0x2,
    STYLE_THIN_4 = 0x4,
    STYLE_CENTRE = 0x8,
    STYLE_THIN_20 = 0x20,
    STYLE_THIN_40 = 0x40,
    STYLE_BLUE = 0x100,
    STYLE_RED = 0x200,
    STYLE_GREY = 0x400,
    STYLE_HATCHED = 0x8000,
    // The words the builders use.
    STYLE_THIN_LINE = 0x64,
    STYLE_HATCHED_OUTLINE = STYLE_HATCHED | STYLE_THICK,
};

class CSchablone : public CObject {
    DECLARE_SERIAL(CSchablone)
public:
    CSchablone();
    CSchablone(const CSchablone&) = delete;
    CSchablone& operator=(const CSchablone&) = delete;
    ~CSchablone() override;

    void Serialize(CArchive& ar) override;

    // Marks at the given stations (mid-section templates); nothing here.
    virtual void BuildFromPositions(int count, const double* stations, const CString* labels);
    // The automatic dimensions from the outline; nothing here.
    virtual void BuildDimensions();
    // Index in the second list of the template this one repeats; 0 here.
    virtual int GetNumber() const;
    virtual void SetNumber(int number);
    // Station on the roll; 0.0 here.
    virtual double GetStation() const;

    // Union of the parts' 2D boxes, with withAnnotations 1 also of the
    // annotations' extents at the scale. No part: the invalid-argument
    // exception.
    CBox2D GetBoundingBox(int withAnnotations, double scale) const;

    // Draws the parts (hatched where the style word and the drawing layout
    // say so) and, with withAnnotations, the annotations: a model point p
    // lands on origin + (p - extentMin) * scale in device units. Pens by
    // style word; print quality (printing, or a scale of 100 and more) gives
    // widths of LineWidth x g_SheetUnitsPerMm, a hairline otherwise and for
    // centre lines.
    // An annotation that repeats one drawn before it in the same picture
    // (the same text over an overlapping area: the pieces of one arc, or
    // the entry and exit outlines of a groove overlaid) is left out, so
    // that no text is written over its twin. drawn collects what was drawn
    // across several templates of one picture; null: this template alone.
    // With bounds (model units) every text is kept inside them where a
    // place is free.
    void Draw(CDC* dc, const double scale[2], const double extentMin[2], const double origin[2],
              const CDrawingSetting& setting, int withAnnotations, double drawScale,
              std::vector<SDrawnAnnotation>* drawn = nullptr, const CBox2D* bounds = nullptr) const;
    // Where the annotations are shown at the text scale, in order: one
    // placement that the drawing and the sheet output share. drawn as for
    // Draw; bounds as for Draw.
    std::vector<SPlacedAnnotation> PlaceAnnotations(double drawScale, std::vector<SDrawnAnnotation>* drawn,
                                                    const CBox2D* bounds) const;
    // The cell of a sheet placement in the template's model units: the
    // placement's size at the drawing scale from the lower-left corner of
    // the extent (annotations included), which lands on the placement's.
    static CBox2D SheetCellBounds(const CBox2D& extent, const CBox2D& placement, double scale);
    // Draws the template at its placement on a sheet whose rectangle is
    // given in logical units: the lower-left corner of its extent
    // (annotations included) lands on (left + U xmin, bottom + U ymin).
    void DrawOnSheet(CDC* dc, int left, int top, int right, int bottom, const CBox2D& placement,
                     const CDrawingSetting& setting) const;

    // Appends, creating the arrays on first use; the template owns them.
    void AddPart(std::unique_ptr<CGeo> part, WORD style);
    void AddAnnotation(std::unique_ptr<CBem> annotation);

    int GetPartCount() const;
    CGeo* GetPart(int i) const;
    WORD GetPartStyle(int i) const;
    int GetAnnotationCount() const;
    CBem* GetAnnotation(int i) const;
    const CString& GetName() const { return Name; }

    BYTE Kind = TEMPLATE_PLAIN;
    CString Name;
    int PassNumber = 0;
    int StandNumber = 0;
    int SetIndex = 0;
    int Number = 0;
    CVertex Origin;
    std::unique_ptr<COwnedObArray> Parts;
    std::unique_ptr<CWordArray> PartStyles;
    std::unique_ptr<COwnedObArray> Annotations;

protected:
    // The CSchablone part of the archive (subclasses call it first).
    void SerializeTemplate(CArchive& ar);
};
