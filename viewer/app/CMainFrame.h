// The viewer's main window: menu, five dockable tool bars (400, 402, 403 and
// 404 at the top, 406 at the left), the status bar with the progress display
// and the panes of the cursor coordinates and the length unit, the window
// sizes, the font command, the tool-bar options and the progress message of
// the global progress reporter.
#pragma once

#include "appshell/CMainFrameBase.h"
#include "viewer/app/QapCommands.h"

#include <array>
#include <memory>

class CVertex;

namespace qap {

class CQapDocDialogs;

class CMainFrame : public brontal::CMainFrameBase {
public:
    // The five bars, their buttons as the command table places them.
    static const ToolbarDefArray& ToolbarDefs();

    explicit CMainFrame(wxDocManager* manager);
    ~CMainFrame() override;

    bool OnCreate() override;

    // Panes 1 to 3: "x: ...", "y: ...", "z: ..." ("%s %-9.2f"); emptied for null.
    void ShowCoordinates(const CVertex* point);
    // Pane 4: the length unit's name.
    void UpdateUnitPane();
    static CString FormatCoordinate(const char* label, double value);

    bool GetColorButtons() const { return m_bColorButtons != 0; }

    void ApplyToolbarOptions(const BarVisibility& show, bool toolTips, bool colourButtons, bool bigButtons);
    void ShowToolbarOptions();
    void ChooseFont();
    // Command 15043: the colour-setup dialogs; a changed setup goes to
    // every open view.
    void ColorSetups();
    // Command 16116: the bitmap export of the active view.
    void ExportBitmap();
    // Command 57634: the active view's picture on the clipboard.
    void CopyPicture();

protected:
    const ToolbarDefArray& Defs() const override { return ToolbarDefs(); }
    UINT CommandTextId(UINT command) const override;
    wxBitmap ToolGlyph(int command) const override;
    wxItemKind ToolKind(int command) const override;
    std::optional<bool> CommandEnables(int command, const brontal::SCommandState& state) const override;
    void BindCommands() override;
    void SaveToolbarState() override;
    // The new window's initial update: it frames the document's scene.
    void InitialUpdate(wxView* view) override;

private:
    BOOL m_bColorButtons = TRUE;
    // The dialogs of every document's commands, parented to this frame.
    std::unique_ptr<CQapDocDialogs> m_pDocDialogs;
};

} // namespace qap
