// Printing as a user does, for the window tests of both programs: the
// toolkit's print dialog answered with the printer "Print to File", a PDF
// file and (optionally) a paper, then the file's pages read back with
// poppler's tools: pdfinfo (page count and size), pdftoppm (a page as a
// picture) and pdftotext (the words with their boxes).
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/printdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace pdftest {

namespace fs = std::filesystem;

inline constexpr double kPointsPerMm = 72.0 / 25.4;

// The toolkit's functions, looked up in the running program (the toolkit is
// loaded with it).
template <class F> F Toolkit(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

inline void PumpEvents()
{
    if (wxTheApp) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Answers the toolkit's print dialog as a user who prints to a PDF file:
// the printer "Print to File", the file's name, the output format PDF and,
// when paperWidthMm is set, that paper (width and height in millimetres as
// on the Page Setup tab; else the paper the dialog starts with stays), then
// Print. Waits for the dialog and for its printer list with a timer of the
// toolkit's event loop, within a time limit. Records the paper the dialog
// started with (millimetres, the orientation applied).
class CPrintToPdfAnswer : public wxModalDialogHook {
public:
    fs::path path;
    double paperWidthMm = 0.0;
    double paperHeightMm = 0.0;
    bool seen = false;
    bool printed = false;
    double startWidthMm = 0.0;
    double startHeightMm = 0.0;

    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<wxPrintDialogBase*>(dialog) || m_timer.IsRunning())
            return wxID_NONE;
        seen = true;
        m_chosen = false;
        m_start = std::chrono::steady_clock::now();
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        m_timer.Start(kLookEveryMs);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { m_timer.Stop(); }

private:
    static constexpr auto kWithin = std::chrono::seconds(20);
    static constexpr int kLookEveryMs = 50;
    static constexpr int kResponseOk = -5;
    static constexpr int kResponseCancel = -6;
    static constexpr int kUnitMm = 3;
    static constexpr const char* kFilePrinter = "Print to File";

    struct SList {
        void* data;
        SList* next;
        SList* prev;
    };

    void* FindDialog() const
    {
        auto toplevels = Toolkit<SList* (*)()>("gtk_window_list_toplevels");
        auto nameOf = Toolkit<const char* (*)(void*)>("gtk_widget_get_name");
        auto visible = Toolkit<int (*)(void*)>("gtk_widget_get_visible");
        auto freeList = Toolkit<void (*)(SList*)>("g_list_free");
        if (!toplevels || !nameOf || !visible || !freeList)
            return nullptr;
        SList* all = toplevels();
        void* found = nullptr;
        for (SList* l = all; l && !found; l = l->next)
            if (std::string(nameOf(l->data)) == "GtkPrintUnixDialog" && visible(l->data))
                found = l->data;
        freeList(all);
        return found;
    }

    void Choose(void* dialog)
    {
        auto getSetup = Toolkit<void* (*)(void*)>("gtk_print_unix_dialog_get_page_setup");
        auto paperWidth = Toolkit<double (*)(void*, int)>("gtk_page_setup_get_paper_width");
        auto paperHeight = Toolkit<double (*)(void*, int)>("gtk_page_setup_get_paper_height");
        if (void* start = getSetup(dialog)) {
            startWidthMm = paperWidth(start, kUnitMm);
            startHeightMm = paperHeight(start, kUnitMm);
        }
        auto newSettings = Toolkit<void* (*)()>("gtk_print_settings_new");
        auto set = Toolkit<void (*)(void*, const char*, const char*)>("gtk_print_settings_set");
        auto setSettings = Toolkit<void (*)(void*, void*)>("gtk_print_unix_dialog_set_settings");
        auto unref = Toolkit<void (*)(void*)>("g_object_unref");
        void* settings = newSettings();
        set(settings, "printer", kFilePrinter);
        set(settings, "output-file-format", "pdf");
        set(settings, "output-uri", ("file://" + path.string()).c_str());
        set(settings, "output-dir", ("file://" + path.parent_path().string()).c_str());
        set(settings, "output-basename", path.stem().string().c_str());
        setSettings(dialog, settings);
        unref(settings);
        if (paperWidthMm > 0.0 && paperHeightMm > 0.0) {
            auto newSetup = Toolkit<void* (*)()>("gtk_page_setup_new");
            auto newPaper =
                Toolkit<void* (*)(const char*, const char*, double, double, int)>("gtk_paper_size_new_custom");
            auto setPaper = Toolkit<void (*)(void*, void*)>("gtk_page_setup_set_paper_size_and_default_margins");
            auto freePaper = Toolkit<void (*)(void*)>("gtk_paper_size_free");
            auto setSetup = Toolkit<void (*)(void*, void*)>("gtk_print_unix_dialog_set_page_setup");
            void* setup = newSetup();
            void* paper = newPaper("sheet", "sheet", paperWidthMm, paperHeightMm, kUnitMm);
            setPaper(setup, paper);
            freePaper(paper);
            setSetup(dialog, setup);
            unref(setup);
        }
        m_chosen = true;
    }

    bool FilePrinterSelected(void* dialog) const
    {
        auto selected = Toolkit<void* (*)(void*)>("gtk_print_unix_dialog_get_selected_printer");
        auto nameOf = Toolkit<const char* (*)(void*)>("gtk_printer_get_name");
        void* printer = selected ? selected(dialog) : nullptr;
        return printer && std::string(nameOf(printer)) == kFilePrinter;
    }

    void Look()
    {
        void* dialog = FindDialog();
        if (std::chrono::steady_clock::now() - m_start > kWithin) {
            m_timer.Stop();
            ADD_FAILURE() << "the print dialog did not offer printing to a file in time";
            if (dialog)
                Toolkit<void (*)(void*, int)>("gtk_dialog_response")(dialog, kResponseCancel);
            return;
        }
        if (!dialog)
            return;
        if (!m_chosen) {
            Choose(dialog);
            return;
        }
        if (!FilePrinterSelected(dialog))
            return;
        m_timer.Stop();
        printed = true;
        Toolkit<void (*)(void*, int)>("gtk_dialog_response")(dialog, kResponseOk);
    }

    wxTimer m_timer;
    std::chrono::steady_clock::time_point m_start;
    bool m_chosen = false;
};

inline std::vector<char> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits, with the event loop running, until the file is complete: a PDF
// file ends with its end-of-file marker.
inline bool WaitForPdf(const fs::path& pdf, std::chrono::seconds within = std::chrono::seconds(30))
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < within) {
        if (fs::exists(pdf)) {
            const std::vector<char> bytes = FileBytes(pdf);
            const std::string tail(bytes.end() - std::min<ptrdiff_t>(ptrdiff_t(bytes.size()), 32), bytes.end());
            if (tail.find("%%EOF") != std::string::npos)
                return true;
        }
        PumpEvents();
        wxMilliSleep(20);
    }
    return false;
}

// What a command prints; empty when it cannot run.
inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline bool HasPopplerTools()
{
    return std::system("command -v pdftoppm >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1 && "
                       "command -v pdfinfo >/dev/null 2>&1") == 0;
}

inline std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// What pdfinfo says of a PDF file.
inline std::string PdfInfo(const fs::path& pdf)
{
    return CommandOutput("pdfinfo " + Quoted(pdf));
}

struct SPdfPages {
    int count = 0;
    double widthPt = 0.0; // of the first page, as shown (turned pages turned)
    double heightPt = 0.0;
};

inline SPdfPages PdfPages(const fs::path& pdf)
{
    SPdfPages pages;
    const std::string info = CommandOutput("pdfinfo -f 1 -l 1 " + Quoted(pdf));
    std::smatch m;
    if (std::regex_search(info, m, std::regex("Pages: +([0-9]+)")))
        pages.count = std::stoi(m[1].str());
    if (std::regex_search(info, m, std::regex("Page +1 size: +([0-9.]+) x ([0-9.]+) pts")))
        pages = {pages.count, std::stod(m[1].str()), std::stod(m[2].str())};
    if (std::regex_search(info, m, std::regex("Page +1 rot: +(90|270)")))
        std::swap(pages.widthPt, pages.heightPt);
    return pages;
}

// Page `page` (from 1) of the PDF as a picture of `dpi` dots per inch,
// written to `png` (kept for a look) and read back; not Ok on failure.
inline wxImage RasterisePage(const fs::path& pdf, int page, int dpi, const fs::path& png)
{
    fs::remove(png);
    const fs::path stem = png.parent_path() / png.stem();
    CommandOutput("pdftoppm -png -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " -r " +
                  std::to_string(dpi) + " " + Quoted(pdf) + " " + Quoted(stem));
    wxImage image;
    if (fs::exists(png))
        image.LoadFile(png.string(), wxBITMAP_TYPE_PNG);
    return image;
}

// A word on a page and its box in points from the page's top left corner.
struct SPdfWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

inline std::vector<SPdfWord> PdfWords(const fs::path& pdf, int page)
{
    const std::string html = CommandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                           std::to_string(page) + " " + Quoted(pdf) + " -");
    std::vector<SPdfWord> words;
    const std::regex word(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[5].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str()),
                         std::stod((*it)[3].str()), std::stod((*it)[4].str())});
    return words;
}

// A rectangle on a picture, in pixels.
struct SPixelBox {
    int left, top, right, bottom; // right and bottom excluded
};

// Pixels darker than paper (any channel below the threshold) in the box.
inline int InkIn(const wxImage& image, SPixelBox box)
{
    constexpr int kPaper = 200;
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, image.GetWidth());
    box.bottom = std::min(box.bottom, image.GetHeight());
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += image.GetRed(x, y) < kPaper || image.GetGreen(x, y) < kPaper || image.GetBlue(x, y) < kPaper;
    return n;
}

} // namespace pdftest
