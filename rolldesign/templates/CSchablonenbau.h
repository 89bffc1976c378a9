// The template construction set of a pass plan: for every pass that gets
// templates one mid-section template (first list) and a row of cross-section
// templates (second list), named, with repeated outlines marked and
// dimensions built; plus the sheet settings records and what the last sheet
// layout made (placements and the four sheet layers).
//
// Archive (runtime class "CSchablonenbau", versionable schema 0): the
// drawing layout's archive mode is set to the document layout first; then
// DrawingSetting, TitleBlock, InterfaceSettings, BYTE Built, and when Built
// is not 0 the MidSections and Sections arrays as CObArray objects of
// templates. Sheet entries and layers are never archived. Loading reads
// everything into temporaries and takes it over only when the whole record
// was read (a damaged archive raises CArchiveException and leaves the set as
// it was).
#pragma once

#include "CSchablone.h"
#include "OwnedObArray.h"

#include "geometry/core/CBox3D.h"
#include "platform/CObject.h"
#include "rolldesign/sheets/CDrawingSetting.h"
#include "rolldesign/sheets/CInterfaceSettings.h"
#include "rolldesign/sheets/CSheetEntry.h"
#include "rolldesign/sheets/CTitleBlock.h"

#include <memory>
#include <vector>

class CDC;
class CKaliberplan;
class CProfile;
class CWalzprodukt;

// Text number of the name format of mid-section templates (a number
// placeholder for the stand).
inline constexpr UINT IDS_MID_SECTION_NAME = 12089;

// Side codes of the two template sets of a product.
inline constexpr int SIDE_CODE_FIRST = 70;
inline constexpr int SIDE_CODE_SECOND = 74;

class CSchablonenbau : public CObject {
    DECLARE_SERIAL(CSchablonenbau)
public:
    CSchablonenbau();
    CSchablonenbau(const CSchablonenbau&) = delete;
    CSchablonenbau& operator=(const CSchablonenbau&) = delete;
    ~CSchablonenbau() override;

    void Serialize(CArchive& ar) override;

    // Builds every template set of the plan; returns Built (0 when a set
    // failed).
    BYTE BuildTemplates(CKaliberplan& plan);
    // Deletes both lists and their templates and the sheet entries that
    // point at them; Built becomes 0.
    void Clear();

    // Number of template sets (the first list), 0 when not built.
    int GetTemplateCount() const;
    // k = 0: the set's mid-section template; k >= 1: the k-th template of
    // the set in the second list (clamped to the list's last entry). Null
    // when not built or for a set that is not there.
    CSchablone* FindTemplate(int set, int k) const;
    int CountTemplatesOf(int set) const;
    int CountKind1Of(int set) const;
    int CountKind2Of(int set) const;
    // Index of the set's first template in the second list, -1 for none.
    int FirstIndexOf(int set) const;

    // Largest sheet number among the sheet entries, 0 without entries.
    int GetSheetCount() const;
    CBox2D GetPaperBox() const;
    CDrawingSetting GetDrawingSetting() const { return DrawingSetting; }
    CInterfaceSettings GetInterfaceSettings() const { return InterfaceSettings; }

    // Text heights of every annotation: TextHeight[1] for plain texts,
    // TextHeight[0] for every other kind.
    void ApplyTextHeights();
    // The three records from the application profile.
    void LoadDefaults(CProfile& profile);
    void LoadDefaults();

    // Steps of the build, public for the tests and the layout.
    void MarkRepeats();
    void NameTemplates();
    int AnnotateAll();

    // ---- drawing sheets (SheetLayout.cpp, SheetLayers.cpp, SheetDrawing.cpp) ----
    // The paper inset by Distance[0], its left edge at least 15 mm in for
    // papers up to 297 high and 20 mm up to 420.
    CBox2D GetFrameBox() const;
    // The frame box less the 5 mm strips that are switched on.
    CBox2D GetDrawingArea() const;
    double TitleBlockWidth() const;
    double TitleBlockHeight() const;
    void BuildFrameLayer();
    void BuildBorderLayer();
    void BuildCutAndBendLayer();
    void BuildTitleBlockLayer();
    void ClearSheetEntries();
    // Builds the four layers and places the templates on sheets; 0 after a
    // failure, which beeps, shows its message and leaves no entries.
    int LayoutSheets();
    // Draws the entries of one sheet; 1 when entries of later sheets
    // follow, 0 at the end of the list.
    int DrawSheet(CDC* dc, int left, int top, int right, int bottom, int sheet) const;
    // Numbers the IGES views of the entries.
    void PrepareSheetExport();

    int GetMidSectionCount() const { return MidSections ? int(MidSections->GetSize()) : 0; }
    int GetSectionCount() const { return Sections ? int(Sections->GetSize()) : 0; }
    CSchablone* GetMidSection(int i) const { return static_cast<CSchablone*>(MidSections->GetAt(i)); }
    CSchablone* GetSection(int i) const { return static_cast<CSchablone*>(Sections->GetAt(i)); }

    BYTE Built = 0;
    std::vector<std::unique_ptr<CSheetEntry>> SheetEntries;
    std::unique_ptr<COwnedObArray> MidSections;
    std::unique_ptr<COwnedObArray> Sections;
    std::unique_ptr<CSchablone> TitleBlockLayer;
    std::unique_ptr<CSchablone> FrameLayer;
    std::unique_ptr<CSchablone> CutAndBendLayer;
    std::unique_ptr<CSchablone> BorderLayer;
    CDrawingSetting DrawingSetting;
    CTitleBlock TitleBlock;
    CInterfaceSettings InterfaceSettings;

private:
    int ReportLayoutError(UINT id);
    void AddSheetEntry(int sheet, int set, CSchablone* t, const CBox2D& placement);
    // One template set of product P with side code c and set index s.
    int BuildSet(CWalzprodukt& product, int sideCode, int setIndex);
};

// Whether the outlines of two templates agree: the first parts compared at
// the samples of the first half of T's outline, within 0.05. A template
// without parts raises the invalid-argument exception.
bool SameOutline(const CSchablone& t, const CSchablone& u);

// The letters of a template name for a counter value: bijective base 24 in
// the alphabet without I and O (0 "A", 23 "Z", 24 "AA", 600 "AAA").
CString TemplateLetters(int value);
