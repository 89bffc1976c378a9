// The drawing layout of the drawing sheets: paper, the sheet elements that
// are drawn, scales, distances, line widths, hatching, frame strips and text
// heights. A plain value record, embedded in the template construction set
// and stored by name in the profile database.
//
// Archive (called directly by its owner, no class tag), little-endian:
//  - database layout only (the class's process-wide archive mode, see
//    SettingsArchiveMode.h): int32 1 (ignored on reading), Name,
//    Description;
//  - BYTE PaperFormat, BYTE Landscape, double PaperWidth, PaperHeight;
//  - 14 BYTEs ShowElement, 3 doubles Scale, 6 Distance, 4 LineWidth,
//    5 BYTEs HatchOn, 5 doubles HatchAngle, 5 HatchSpacing, 6 BYTEs
//    FrameFlags, 5 doubles TextHeight, BYTE CentreMarks.
// The body is 268 bytes. A document of file version below 276, read in the
// document layout, holds the older paper block: a paper code counted from 0
// and the orientation, no size (the size comes from the paper table). A
// paper code above 31 read from anywhere becomes the custom size 0 x 0.
// Loading reads into a copy: a damaged record leaves this one as it was.
#pragma once

#include "SettingsArchiveMode.h"
#include "platform/CString.h"

#include <array>

class CArchive;
class CProfile;

inline constexpr int SHOW_ELEMENT_COUNT = 14;
inline constexpr int SCALE_COUNT = 3;
inline constexpr int DISTANCE_COUNT = 6;
inline constexpr int LINE_WIDTH_COUNT = 4;
inline constexpr int HATCH_CLASS_COUNT = 5;
inline constexpr int FRAME_FLAG_COUNT = 6;
inline constexpr int TEXT_HEIGHT_COUNT = 5;

// Bytes of the body in the current layout.
inline constexpr int DRAWING_SETTING_BODY_SIZE = 268;
// Document versions from this one on hold the current paper block.
inline constexpr int DRAWING_SETTING_SIZED_PAPER_VERSION = 276;

// Paper format codes: 0 the custom size, 1 to 31 a row of the paper table.
inline constexpr int PAPER_FORMAT_CUSTOM = 0;
inline constexpr int PAPER_FORMAT_A1 = 4;
inline constexpr int PAPER_FORMAT_LAST = 31;
// Width and height match a paper format within this distance (mm).
inline constexpr double PAPER_MATCH_TOLERANCE = 0.1;

// ShowElement indices.
enum EShowElement : int {
    SHOW_TEMPLATE_SET_1 = 0, // .. 4: template sets 0 to 4
    SHOW_MID_SECTIONS = 5,
    SHOW_AUXILIARY = 6,      // edited and stored, read by no layout step
    SHOW_SECTIONS_AT_POSITION = 7,
    SHOW_SECTIONS_AT_END = 8,
    SHOW_SECTIONS_BETWEEN = 9,
    SHOW_TITLE_BLOCK = 10,
    SHOW_FRAME = 11,
    SHOW_CUT_AND_BEND_MARKS = 12,
    SHOW_BORDER = 13,
};

// LineWidth indices.
enum ELineWidth : int {
    LINE_WIDTH_THICK = 0,
    LINE_WIDTH_THIN = 1,
    LINE_WIDTH_CENTRE = 2,
    LINE_WIDTH_DIMENSION = 3,
};

// FrameFlags indices.
enum EFrameFlag : int {
    FRAME_MARGIN_STRIP = 0, // a 5 mm strip on all four sides; overrides 2 to 5
    FRAME_PUNCH_MARKS = 1,
    FRAME_ZONES_TOP = 2,
    FRAME_ZONES_BOTTOM = 3,
    FRAME_ZONES_LEFT = 4,
    FRAME_ZONES_RIGHT = 5,
};

// Distance and TextHeight indices that the layout reads.
enum EDistance : int { DISTANCE_FRAME_INSET = 0, DISTANCE_MID_SECTION = 1, DISTANCE_SECTIONS = 3,
                       DISTANCE_ABOVE_TITLE = 4, DISTANCE_LEFT_OF_TITLE = 5 };
enum ETextHeight : int { TEXT_HEIGHT_DIMENSION = 0, TEXT_HEIGHT_PLAIN = 1 };

// Text numbers: the profile section, the first word of a stored layout's
// name, and the paper format names (code 0 to 31 in order).
inline constexpr UINT IDS_DRAWING_LAYOUT = 12500;
inline constexpr UINT IDS_DRAWING_NAME = 12630;
inline constexpr UINT IDS_PAPER_FORMAT_FIRST = 12598;

// The paper table: the text number of a code's name, and its width and
// height in an orientation (the long side is the width in landscape). A
// code outside 0 to 31 has no name (0) and the size 0 x 0, as the custom
// size has.
UINT PaperFormatNameId(int code);
double PaperFormatWidth(int code, int landscape);
double PaperFormatHeight(int code, int landscape);
// The first code 1 to 31 whose width and height in that orientation both
// lie within PAPER_MATCH_TOLERANCE of the values; 0 when none does.
int FindPaperFormat(double width, double height, int landscape);

class CDrawingSetting {
public:
    // The defaults: "Drawing Setting", ISO A1 840 x 594 in landscape, every
    // element but the section templates at positions and the border, scales
    // 0.5, and the distances, widths, hatching and text heights of the
    // program's first layout.
    CDrawingSetting();

    void Serialize(CArchive& ar);

    // The archive layout of the whole process (SETTINGS_ARCHIVE_DOCUMENT or
    // SETTINGS_ARCHIVE_DATABASE).
    static void SetProfileMode(int mode);
    static int GetProfileMode();

    // Custom size: nothing; a code above 31: the custom size 0 x 0;
    // otherwise width and height from the paper table in the orientation.
    void UpdatePaperSize();

    // Scale of a template kind: mid-sections (0, 13, 14) Scale[0], kind 4
    // Scale[1], cross-sections (1 to 3, 17 to 22) Scale[2], any other 1.0.
    double GetScale(int kind) const;
    // Hatching of a template kind by its hatch class; a kind without one
    // gives switch 0, angle 45 and spacing 10.
    void GetHatch(int kind, BYTE& on, double& angle, double& spacing) const;
    // Pen of an outline part by its style word (see LineClasses.h): thick
    // solid LineWidth[0], thin solid [1], centre dash-dot [2], hidden dotted
    // [1], else solid 0.
    void GetLineStyle(UINT style, int& penStyle, double& width) const;

    // Name "<paper> WxH" and a description of the main values, one
    // labelled line each.
    void FormatDescription();

    // Every field from the profile with its current value as default, then
    // the paper size from the format.
    void LoadDefaults(CProfile& profile);
    void LoadDefaults();
    void SaveDefaults(CProfile& profile) const;
    void SaveDefaults() const;

    CString Name;
    CString Description;
    BYTE PaperFormat;
    BYTE Landscape;
    double PaperWidth;
    double PaperHeight;
    std::array<BYTE, SHOW_ELEMENT_COUNT> ShowElement;
    std::array<double, SCALE_COUNT> Scale;
    std::array<double, DISTANCE_COUNT> Distance;
    std::array<double, LINE_WIDTH_COUNT> LineWidth;
    std::array<BYTE, HATCH_CLASS_COUNT> HatchOn;
    std::array<double, HATCH_CLASS_COUNT> HatchAngle;
    std::array<double, HATCH_CLASS_COUNT> HatchSpacing;
    std::array<BYTE, FRAME_FLAG_COUNT> FrameFlags;
    std::array<double, TEXT_HEIGHT_COUNT> TextHeight;
    BYTE CentreMarks;
};
