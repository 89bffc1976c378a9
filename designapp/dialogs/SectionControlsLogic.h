// The rules of the three small cross-section controls of the design dialogs,
// without a window:
//   CQMonitorLogic      the preview of up to four templates, scaled to fit
//                       (window: CQMonitor, class name "QMonitor")
//   CQuerSymbolLogic    the picture of a section code that opens the shape
//                       menu (window: CQuerSymbol, class name "QuerSymbol")
//   CQuertypeMenuLogic  the check and enable states of the shape menu 10080
//                       (window: CQuertypeMenu)
// The windows forward paint, mouse and menu events here; headless tests
// drive these classes with a recording device context and a menu in memory.
#pragma once

#include "designapp/dialogs/ShapeMenuIds.h"

#include "rolldesign/sheets/CDrawingSetting.h"
#include "rolldesign/templates/CSchablone.h"

#include "geometry/core/CBox3D.h"

#include "platform/CString.h"
#include "platform/Types.h"

#include <array>
#include <functional>
#include <map>
#include <memory>

class CDC;

namespace brontal {

// ---- numbers ----

// What the preview asks its parent for when it needs templates (the
// parent may store new ones before the preview paints).
inline constexpr UINT QMONITOR_REQUEST = 0x408;
// What the symbol asks its parent: may the menu open (answer 0: no), and
// may the flags change to the ones it holds now (answer 0: no).
inline constexpr int QUERSYMBOL_QUERY_MENU = 1028;
inline constexpr int QUERSYMBOL_CHANGED = -2;

// The picture cell of the large strips, and the frame around it.
inline constexpr int SYMBOL_CELL_WIDTH = 54;
inline constexpr int SYMBOL_CELL_HEIGHT = 44;
inline constexpr int SYMBOL_CELLS_PER_STRIP = 36;
inline constexpr int SYMBOL_PICTURE_INSET = 4;  // the cell is drawn at (4, 4)
inline constexpr int SYMBOL_FRAME_MARGIN = 8;   // AdjustSize: the cell plus 8 each way

// The shape menu's index (menu position) to shape type; its commands are
// kShapeMenuCommands (ShapeMenuIds.h).
inline constexpr std::array<int, 7> kShapeMenuTypes = {1, 8, 3, 2, 4, 5, 6};

// The shape type of a shape command (16930 .. 16936); 0 for any other.
int ShapeTypeFromCommand(int command);

// ---- the preview ----

class CQMonitorLogic {
public:
    static constexpr int TEMPLATE_COUNT = 4;
    // The annotation text is fitted to this height, in font character
    // heights, and a fit that needs a smaller scale is given up.
    static constexpr double ANNOTATION_TEXT_HEIGHT = 3.5;
    static constexpr double MIN_FIT_SCALE = 0.001;
    static constexpr double FIT_SCALE_TOL = 1e-6;
    // A fit that has not settled after this many rounds takes its last
    // values.
    static constexpr int MAX_FIT_ROUNDS = 100;

    // What one paint did, for the window and for tests.
    struct SPaint {
        bool requested = false; // the parent was asked for templates
        bool drawn = false;     // something was drawn
        double scale = 0.0;
        double textScale = 1.0;
        bool fitGivenUp = false;
        CBox2D box;
    };

    CQMonitorLogic() = default;
    CQMonitorLogic(const CQMonitorLogic&) = delete;
    CQMonitorLogic& operator=(const CQMonitorLogic&) = delete;

    // The templates must be asked for again before the next paint.
    void SetDirty() { m_bDirty = true; }
    bool IsDirty() const { return m_bDirty; }
    void ClearTemplates();

    // Template slots 0 .. 3; the preview owns what it is given.
    void SetTemplate(int index, std::unique_ptr<CSchablone> pattern);
    CSchablone* GetTemplate(int index) const;
    // Present: given and with parts (a template without parts counts as
    // absent).
    bool HasTemplate(int index) const;

    // Paints a client area of width x height. requestTemplates asks the
    // parent (it may call SetTemplate). charHeight is the character height
    // of the drawing font on this device (only read when annotations are
    // fitted); the caller selects that font.
    SPaint Paint(CDC& dc, int width, int height, const std::function<void()>& requestTemplates,
                 const std::function<int()>& charHeight);

    // show 1: template 1; show 2: template 2; show 3: templates 3 and 4.
    std::array<int, 3> m_show = {1, 1, 1};
    // 1: the scale is fitted with the annotation texts included.
    int m_bFitAnnotations = 1;
    CDrawingSetting m_setting;
    // What the drawn sizes measure and at which temperature: written along
    // the bottom of the control, below the picture, broken into lines of
    // the control's width (none when empty).
    CString m_caption;

private:
    bool m_bDirty = true;
    std::array<std::unique_ptr<CSchablone>, TEMPLATE_COUNT> m_templates;
};

// Texts of the preview's caption.
enum EPreviewCaptionText : UINT {
    IDS_SIZES_COLD = 13189,
    IDS_SIZES_HOT = 13190,
    IDS_SIZE_WIDTH_DIAMETER = 13191,
    IDS_SIZE_WIDTH_CORNERS = 13192,
    IDS_SIZE_WIDTH_ACROSS = 13193,
};

// The preview's caption for a section of the given flags: the temperature
// of its sizes (hot: at rolling temperature) and what its width measures
// (a round's diameter, a square's or diamond's across the corners).
CString PreviewSizeCaption(int sectionFlags, bool hot);

// ---- the shape menu ----

// The items of the shape menu's popup (submenu 0), by command number or by
// position.
class IShapeMenuItems {
public:
    virtual ~IShapeMenuItems() = default;
    virtual int GetItemCount() const = 0;
    // Unchecks the item at that position (a separator is left alone).
    virtual void UncheckPosition(int position) = 0;
    virtual void CheckPosition(int position, bool on) = 0;
    virtual void Check(int command, bool on) = 0;
    virtual void Enable(int command, bool on) = 0;
};

class CQuertypeMenuLogic {
public:
    explicit CQuertypeMenuLogic(IShapeMenuItems& items) : m_items(items) {}

    // Stores the flags, then CheckItems and EnableOptionItems.
    void SetSectionFlags(int flags);
    int GetSectionFlags() const { return m_flags; }
    void CheckItems();
    void EnableOptionItems();
    // Only the shapes that IsShapeOffered allows for the flags stay enabled.
    void UpdateItems();
    // Whether a restricted shape choice offers the shape type for the flags:
    // the present shape, lens and oval for each other, and with bit 0x800
    // (a restricted kind) lens, box and oval as well.
    static bool IsShapeOffered(int flags, int type);
    // Only round, square and flat; no option items.
    void RestrictToBasicShapes();

private:
    IShapeMenuItems& m_items;
    int m_flags = 0;
};

// A menu in memory for tests: checks and enables by command, positions
// 0..6 the shape commands, 7 a separator, 8..10 the option commands.
class CMemoryShapeMenu : public IShapeMenuItems {
public:
    static constexpr int SEPARATOR = 0;
    CMemoryShapeMenu();
    int GetItemCount() const override { return int(m_commands.size()); }
    void UncheckPosition(int position) override;
    void CheckPosition(int position, bool on) override;
    void Check(int command, bool on) override;
    void Enable(int command, bool on) override;
    bool IsChecked(int command) const;
    bool IsEnabled(int command) const;

private:
    std::array<int, 11> m_commands;
    std::map<int, bool> m_checked;
    std::map<int, bool> m_enabled;
};

// ---- the shape symbol ----

// What the symbol needs of its window: ask the parent, repaint, open the
// menu.
class IQuerSymbolHost {
public:
    virtual ~IQuerSymbolHost() = default;
    // Sends the parent the notification; its answer.
    virtual long NotifyParent(int code) = 0;
    virtual void Invalidate() = 0;
    // Opens the shape menu on these flags, restricted to the basic shapes
    // when asked; the menu's commands come back through OnCommand.
    virtual void ShowMenu(int flags, bool restricted) = 0;
};

class CQuerSymbolLogic {
public:
    explicit CQuerSymbolLogic(IQuerSymbolHost& host) : m_host(host) {}

    // Stores the flags and finds their picture; repaints when it changed.
    void SetSectionFlags(int flags);
    int GetSectionFlags() const { return m_flags; }
    // The picture's x in the pair of strips (cell index x 54), -1 for none.
    int GetPictureOffset() const { return m_offset; }
    // The strip (0 or 1) and the x in it of the picture; false for none.
    bool GetPictureSource(int& strip, int& x) const;

    // Sets the new flags and asks the parent; refused: the old flags back.
    void ChangeFlags(int flags);
    // Asks the parent, then opens the menu.
    void ShowTypeMenu();
    // A command of the shape menu.
    void OnCommand(int command);
    // Focus changes; answer whether the frame must be repainted.
    bool SetFocused(bool on);
    bool IsFocused() const { return m_bFocus; }

    // 1: the menu offers only round, square and flat.
    int m_bRestrictedMenu = 0;

private:
    IQuerSymbolHost& m_host;
    int m_offset = 0;
    int m_flags = 1;
    bool m_bFocus = false;
};

} // namespace brontal
