// The title block of the drawing sheets: its size, grid and label language
// and its eighteen entries. A plain value record inside the template
// construction set.
//
// Archive (called directly by its owner, no class tag): the four bytes
// LargeBlock, WideBlock, LargeGrid, Language, then the eighteen texts in
// entry order, the date included. Profile defaults: section 12719; the four
// bytes load with the fixed default 1 and the entries with an empty
// default; the date is never kept in the profile and keeps the date of
// construction.
#pragma once

#include "platform/CString.h"

#include <array>

class CArchive;
class CProfile;

// Text numbers: the profile section and the date format of a new block.
inline constexpr UINT IDS_TITLE_BLOCK = 12719;
inline constexpr UINT IDS_DATE_FORMAT = 12011;

// Label languages; any other value prints the English labels.
enum ETitleBlockLanguage : BYTE {
    TITLE_LANGUAGE_GERMAN = 0,
    TITLE_LANGUAGE_ENGLISH = 1,
    TITLE_LANGUAGE_FRENCH = 2,
    TITLE_LANGUAGE_CHINESE = 3,
};

class CTitleBlock {
public:
    // Indices of Texts.
    enum EText : int {
        DrawnBy,
        Title1,
        Title2,
        Company1,
        Company2,
        DrawingNumber,
        Sheet,
        ReplacementFor,
        ReplacedBy,
        Usage,
        Tolerance,
        Finish,
        ScaleText,
        Weight,
        Material,
        PartNumber,
        DieNumber,
        Date,
        TEXT_COUNT,
    };

    // The large, wide block on the small grid with German labels, the
    // default entries and the current date in the language's date format.
    CTitleBlock();

    void Serialize(CArchive& ar);

    void LoadDefaults(CProfile& profile);
    void LoadDefaults();
    void SaveDefaults(CProfile& profile) const;
    void SaveDefaults() const;

    BYTE LargeBlock = 1; // 1: 13 rows, 0: 9 rows
    BYTE WideBlock = 1;  // 1: 72 grid columns, 0: 51
    BYTE LargeGrid = 0;  // 1: rows 5.6 mm and columns 3.6 mm, 0: 4.23 and 2.54 mm
    BYTE Language = TITLE_LANGUAGE_GERMAN;
    std::array<CString, TEXT_COUNT> Texts;
};
