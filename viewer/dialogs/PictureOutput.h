// The window side of the viewer's picture output: the save dialog of the
// bitmap export with its size button, the picture put on the clipboard,
// and the printed page drawn in tiles with a border. The pictures come
// from an ITileRenderer (viewer/output/TiledPicture.h), which the view
// implements with OpenGL.
//
// How the view puts out its picture (its GL context current, a
// CGLTileRenderer whose draw function renders the display mode with the
// matrices the tile loaded, never the view's own projection or stereo
// images, so that each tile shows its own part):
//   export 16116   AskBitmapExport with the client size, MaxTileViewport,
//                  ExportBitmapFile; an error goes to a message box;
//   copy 57634     RenderTiled of the client size in one tile of the larger
//                  side, the axes overlay in the draw function,
//                  CopyPictureToClipboard;
//   printing       CTiledPrintout with the printer scheme, white clear
//                  colour and g_bPrinting set in m_prepare (cleared in
//                  m_finish), printed by the toolkit's printer.
#pragma once

#include <functional>

#include <wx/print.h>

#include "platform/CString.h"
#include "viewer/dialogs/CGLTileRenderer.h"
#include "viewer/output/TiledPicture.h"

class wxWindow;

namespace brontal {
class CFileDialogExt;
}

namespace qap {

enum PictureOutputId : UINT {
    IDS_BITMAP_FILTER = 14220,
    IDS_BITMAP_TITLE = 14221,
    IDD_BITMAP_SAVE_EXTRA = 1400, // the save dialog's extra part (a panel)
    IDC_BITMAP_SIZE_BUTTON = 1301
};

// The size button of the save dialog: the bitmap-size dialog on the size,
// which takes the new size when it ends with a change.
void OnBitmapSizeButton(wxWindow* parent, PixelSize& size);

// The save dialog of the bitmap export (filter 14220, title 14221) with its
// size button; run through the dialog host. True with the path and the
// size (the proposed one, or the one chosen with the button). False when
// cancelled or when the pack lacks the extra part 1400.
bool AskBitmapExport(wxWindow* parent, PixelSize& size, CString& path);

// The screen's resolution in pixels per metre (1000 x pixels / mm).
void ScreenPixelsPerMetre(int& x, int& y);

// Command 16116 after the view has made its renderer: the save dialog with
// the proposed size, then the bitmap of the chosen size (raised to 100
// pixels a side) written through a temporary file; a failure is shown in a
// message box and leaves no file at the path. False when cancelled or
// failed.
bool RunBitmapExport(wxWindow* parent, const PixelSize& proposed, const ModelWindow& window, int maxViewportWidth,
                     int maxViewportHeight, ITileRenderer& renderer);

// Puts a picture on the clipboard as a bitmap; false when the clipboard
// cannot be opened.
bool CopyPictureToClipboard(const CDibImage& picture);

// The page metrics a printout reports (device pixels and millimetres of
// the printable area, the paper's rectangle around it).
PageMetrics PrintoutPageMetrics(const wxPrintout& printout);

// One printed page: the view's picture, rendered in tiles and drawn as one
// picture, inside the margins, on white, with a black border (a fresh
// printer context's pen). Nothing is drawn in a print preview. `prepare` and `finish` run around the tiles (the view
// switches to the printer scheme and stops its own drawing meanwhile).
class CTiledPrintout : public wxPrintout {
public:
    CTiledPrintout(const wxString& title, ITileRenderer& renderer, const ModelWindow& window);

    std::function<void()> m_prepare;
    std::function<void()> m_finish;

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
    void OnPreparePrinting() override {}

    // The target rectangle of the last page printed, in DC pixels.
    const PixelRect& LastTarget() const { return m_lastTarget; }
    int LastTileEdge() const { return m_lastEdge; }

private:
    // Draws the tiles one by one (for a picture too large to be put
    // together).
    void DrawTiles(wxDC& dc, const PixelRect& target, const ModelWindow& window, int edge);

    ITileRenderer& m_renderer;
    ModelWindow m_window;
    PixelRect m_lastTarget{0, 0, 0, 0};
    int m_lastEdge = 0;
};

namespace detail {
// Constructs the renderer before the printout that refers to it.
struct GLTileRendererHolder {
    explicit GLTileRendererHolder(GLTileScene scene) : m_glRenderer(std::move(scene)) {}
    CGLTileRenderer m_glRenderer;
};
} // namespace detail

// A printout drawn by its own OpenGL tile renderer on the current context
// (the view's printing and print preview; `m_prepare` makes the context
// current).
class CGLTilePrintout : private detail::GLTileRendererHolder, public CTiledPrintout {
public:
    CGLTilePrintout(const wxString& title, GLTileScene scene, const ModelWindow& window)
        : GLTileRendererHolder(std::move(scene)), CTiledPrintout(title, m_glRenderer, window)
    {
    }
};

} // namespace qap
