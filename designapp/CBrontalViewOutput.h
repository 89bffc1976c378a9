// Printing and the clipboard copy of the design program's main view.
//
// CMainViewPrintout prints through the toolkit's printing framework (print,
// preview, or a PostScript file): a header line with the document and view
// title, margins from the paper edge, and the page drawer of the view's
// mode, which tells whether more pages follow. The copy puts the view's
// picture on the clipboard as an SVG picture and as a bitmap.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

#include <wx/dataobj.h>
#include <wx/print.h>

#include <climits>
#include <memory>

class CDC;
class wxDocument;

namespace brontal {

class CWxDC;
class CBrontalView;
class CMainView;
class CTextTableView;

// The path of a document's file; empty while it was never saved or read.
CString DocumentFilePath(wxDocument* doc);

// The clipboard format of the SVG picture.
wxDataFormat SvgClipboardFormat();

class CMainViewPrintout : public wxPrintout {
public:
    explicit CMainViewPrintout(CBrontalView& view);

    // Counts the pages before the job starts: the toolkit's print dialog
    // asks for the number of pages once, before the first is drawn.
    void OnPreparePrinting() override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page >= 1 && page <= m_lastPage; }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;

    // Pages printed (the last page of the job once it ended).
    int GetLastPage() const { return m_lastPage; }
    int GetPagesPrinted() const { return m_printed; }

    // Pages asked for at most (the job ends earlier when the drawer says so).
    static constexpr int kMaxPages = 999;

private:
    // The device of the page in the printer's pixels (scaled to a
    // preview's bitmap); null without a device.
    std::unique_ptr<CWxDC> PageDC();
    // The rectangle that the mode's page drawer gets on the printer page.
    RECT PageRect(UINT mode);
    // The mode's pages: one a sheet, the text tables' pages, else one.
    int CountPages();
    // The text tables laid out again for the screen.
    void LayOutTablesForScreen(CTextTableView& tables);
    // The mode's page drawer; true when more pages follow.
    bool DrawPage(CMainView& logic, CDC& dc, const RECT& page, int number);

    CBrontalView& m_view;
    int m_lastPage = kMaxPages;
    int m_printed = 0;
};

// The print data set to the paper and orientation of the drawing layout
// when the view shows the drawing sheets (mode 16010, templates built);
// false, data unchanged, otherwise.
bool SheetPrintPaper(CBrontalView& view, wxPrintData& data);

// Command 57634: the view's picture on the clipboard (SVG and bitmap);
// false when the clipboard cannot be opened.
bool CopyViewToClipboard(CBrontalView& view);

} // namespace brontal
