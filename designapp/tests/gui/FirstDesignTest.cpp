// A designer's first design, driven through the program's own windows: the
// menu commands a user chooses and the inputs typed into the modal dialogs
// they open, never the model behind the windows' backs. Every step leaves
// a picture in <build>/designapp/screenshots/first-design-*.png, and the
// run fails on any GTK warning or critical, on any message box that a step
// did not expect and on any greyed command that a step needs.
#include "GuiTestSupport.h"
#include "appshell/tests/gui/PrintToPdf.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalDocManager.h"
#include "designapp/CBrontalView.h"
#include "designapp/CMainFrame.h"
#include "appshell/CSplashWnd.h"
#include "appshell/CommandIds.h"
#include "appshell/DialogFit.h"
#include "platform/StringTable.h"
#include "designapp/dialogs/CDlgAusgangsmat.h"
#include "designapp/dialogs/CDlgExportOption.h"
#include "designapp/dialogs/CDlgEditKaliber.h"
#include "designapp/dialogs/GrooveIds.h"
#include "designapp/dialogs/GrooveListCtrl.h"
#include "designapp/dialogs/CDlgFertigprodukt.h"
#include "designapp/dialogs/CDlgPropertySheetLayout.h"
#include "designapp/dialogs/CDlgSettingsSheets.h"
#include "designapp/dialogs/CDlgSegmentDimension.h"
#include "designapp/dialogs/CDlgSurfcheck.h"
#include "designapp/dialogs/ProcessControlLogic.h"
#include "designapp/dialogs/FinishedProductLogic.h"
#include "designapp/dialogs/SectionControls.h"
#include "designapp/dialogs/StartingMaterialLogic.h"
#include "designapp/dialogs/SegmentDimensionLogic.h"
#include "designapp/dialogs/SettingsSheetLogic.h"
#include "designapp/dialogs/SheetWindows.h"
#include "designapp/CBrontalViewOutput.h"
#include "designapp/document/tests/StlFacetsSupport.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/iges/tests/IgesTestSupport.h"
#include "exchange/stl/tests/AdmeshSupport.h"
#include "geometry/containers/CGroup.h"
#include "geometry/surfaces/CSurface.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/SectionCodes.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/printdlg.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace brontal;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

// The README's design: a square billet of 100 mm rolled to a round of
// 50 mm in five passes.
constexpr const char* kStockSide = "100";
constexpr const char* kProductDiameter = "50";
constexpr double kProductArea = 1963.495; // pi 50^2 / 4
constexpr double kProductAreaTol = 0.01;
constexpr int kPassCount = 5;
// Rolls for the billet: diameter and bore (their edits on the sheet's
// first page), and segments wide enough for every pass of the schedule.
constexpr int kRollDiameterEdit = 5111;
constexpr int kBoreDiameterEdit = 5112;
constexpr const char* kRollDiameter = "460";
constexpr const char* kBoreDiameter = "200";
constexpr const char* kSegmentWidth = "250";
// In the groove editor: the first pass made an oval pass from the shape
// menu, then its reduction typed, 40 %.
constexpr int kChangedShapePass = 1;
constexpr int kChangedShape = SECTION_OVAL;
// The shape menu's commands follow the shape order.
constexpr int kChangedShapeCommand =
    ID_SHAPE_FIRST + int(std::find(kShapeOrder.begin(), kShapeOrder.end(), kChangedShape) - kShapeOrder.begin());
constexpr int kTypedPass = 1;
constexpr const char* kTypedReduction = "40.0";
constexpr double kTypedReductionValue = 0.40;
// First 12 %: taken, but the rest leaves pass 3 (round into square) above
// its maximum, which the line above the buttons says.
constexpr const char* kLowReduction = "12";
constexpr double kLowReductionValue = 0.12;
constexpr const char* kLowReductionShown = "12.0";
constexpr const char* kLowReductionNotice = "pass 3 at 44.7 % above its 15.0 % maximum";
// What the other passes (2 to 5) then take, as their fields show it.
constexpr const char* kLowReductionRest[] = {"16.3", "44.7", "33.9", "25.7"};
// Values that cannot be taken: above 60 %, letters, an empty field.
constexpr const char* kRefusedTexts[] = {"70", "abc", ""};
// The list of Generate's errors and warnings.
constexpr int kGenerateListBox = 5201;
constexpr double kReductionTol = 1e-9;
// A pass's real reduction may pass its limits by this much.
constexpr double kLimitTol = 1e-6;
// The program runs in a main window of 1024 x 768, and every dialog it
// opens must fit that screen.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The surface check's mark kinds come as menu commands from here.
constexpr int kMarkKindCommand = 33009;
// How long a started copy of the program may take to show its window.
constexpr auto kStartWithin = std::chrono::seconds(30);
// The first position whose reductions the calculation distributes (the
// stock's two come before it).
constexpr int kFirstDistributedPosition = 2;
// The shape menu's round and square.
constexpr int kRoundCommand = 16930;
constexpr int kSquareCommand = 16933;
// How often the driver looks for the modal window a command opens.
constexpr int kModalTries = 200;
// The drawing sheets' scale of the cross-section templates: the sections
// of rolls of 900 mm on A3 paper.
constexpr const char* kSectionScale = "0.10";
constexpr int kSectionScaleEdit = 8053;
// The drawing sheets: A3 landscape, their title and date.
constexpr int kPaperA3 = 2;
constexpr double kA3LongMm = 420.0;
constexpr double kA3ShortMm = 297.0;
constexpr double kPaperToleranceMm = 0.1;
constexpr const char* kDrawingTitle = "Round 50 mm";
constexpr const char* kDrawingDate = "15.12.2026";
// PDF sizes are in points of 1/72 inch; pdfinfo prints them rounded.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kPdfSizeTolerancePt = 1.0;

void PumpSettle()
{
    for (int i = 0; i < 5; ++i) {
        Pump();
        wxMilliSleep(10);
    }
}

// A command from the menu, as a click on it: the command must be an item
// of the frame's menus and enabled (the frame's update rule is asked first).
void Choose(UINT id)
{
    wxMenuBar* menus = Frame().GetMenuBar();
    ASSERT_TRUE(menus && menus->FindItem(WxId(id))) << "command " << id << " is in no menu";
    wxUpdateUIEvent update(WxId(id));
    update.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(update);
    ASSERT_TRUE(!update.GetSetEnabled() || update.GetEnabled()) << "command " << id << " is greyed";
    wxCommandEvent click(wxEVT_MENU, WxId(id));
    click.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(click);
    PumpSettle();
}

// The innermost modal window: the last one opened (a dialog opened from
// another stays above it, which stays shown).
wxDialog* ShownModal()
{
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
        if (auto* dialog = dynamic_cast<wxDialog*>(*it); dialog && dialog->IsModal() && dialog->IsShown())
            return dialog;
    return nullptr;
}

// Where the toolkit shows a window: its own window's place and size (the
// file chooser's size is the toolkit's own, not known to the window
// class).
wxRect ShownRect(wxWindow& window)
{
    using GetWindow = void* (*)(void*);
    using GetOrigin = int (*)(void*, int*, int*);
    using GetExtent = int (*)(void*);
    auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    auto getOrigin = reinterpret_cast<GetOrigin>(dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
    auto getWidth = reinterpret_cast<GetExtent>(dlsym(RTLD_DEFAULT, "gdk_window_get_width"));
    auto getHeight = reinterpret_cast<GetExtent>(dlsym(RTLD_DEFAULT, "gdk_window_get_height"));
    void* shown = getWindow && window.GetHandle() ? getWindow(window.GetHandle()) : nullptr;
    if (!shown || !getOrigin || !getWidth || !getHeight)
        return window.GetScreenRect();
    int x = 0, y = 0;
    getOrigin(shown, &x, &y);
    return wxRect(x, y, getWidth(shown), getHeight(shown));
}

// The window lies wholly on the work area of its screen.
void ExpectOnScreen(wxTopLevelWindow& window)
{
    const wxRect area = ScreenWorkArea(&window);
    const wxRect rect = ShownRect(window);
    EXPECT_TRUE(area.Contains(rect)) << window.GetTitle() << ": " << rect.width << " x " << rect.height << " at ("
                                     << rect.x << ", " << rect.y << ") on a work area of " << area.width << " x "
                                     << area.height << " at (" << area.x << ", " << area.y << ")";
}

// Runs `act` on the modal window that the next command opens, inside its
// modal loop, as a user would work in it; `act` ends it (OK or Cancel).
// `seen` tells afterwards whether a modal window came.
void WhenModalShows(std::function<void(wxDialog&)> act, bool* seen, int tries = kModalTries)
{
    wxTheApp->CallAfter([act = std::move(act), seen, tries] {
        if (wxDialog* dialog = ShownModal()) {
            for (int i = 0; i < 3; ++i) {
                wxYield();
                wxMilliSleep(10);
            }
            *seen = true;
            // Every dialog fits a screen of 1024 x 768: its size, or for a
            // maximised one (which takes the display's size) its layout's;
            // and it lies wholly on the screen's work area.
            const wxSize size = dialog->IsMaximized() ? dialog->GetBestSize() : dialog->GetSize();
            EXPECT_LE(size.x, kScreenWidth) << dialog->GetTitle();
            EXPECT_LE(size.y, kScreenHeight) << dialog->GetTitle();
            ExpectOnScreen(*dialog);
            act(*dialog);
        } else if (tries > 0) {
            wxMilliSleep(10);
            WhenModalShows(act, seen, tries - 1);
        }
    });
}

template <class T> T* Find(wxWindow& parent, int id)
{
    return dynamic_cast<T*>(parent.FindWindow(id));
}

void TypeInto(wxWindow& parent, int id, const char* text)
{
    auto* edit = Find<wxTextCtrl>(parent, id);
    ASSERT_NE(edit, nullptr) << "edit " << id;
    edit->SetFocus();
    edit->ChangeValue(text);
    edit->MarkDirty();
    wxFocusEvent lost(wxEVT_KILL_FOCUS, id);
    lost.SetEventObject(edit);
    edit->ProcessWindowEvent(lost);
}

// A shape from the shape symbol's menu.
void ChooseShape(CQuerSymbol& symbol, int command)
{
    wxCommandEvent choice(wxEVT_MENU, command);
    choice.SetEventObject(&symbol);
    symbol.GetEventHandler()->ProcessEvent(choice);
}

void Press(wxWindow& parent, int id)
{
    wxWindow* w = parent.FindWindow(id);
    ASSERT_NE(w, nullptr) << "button " << id;
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(w);
    w->ProcessWindowEvent(e);
}

void Picture(const char* step)
{
    PumpSettle();
    Snapshot(Frame(), (std::string("first-design-") + step + ".png").c_str());
}

// Says on the test's output that a check was left out, and why.
void Note(const std::string& text)
{
    std::printf("[   NOTE   ] %s\n", text.c_str());
    std::fflush(stdout);
}

// The exported IGES file read by DRAW, which must transfer the faces that
// the file holds (as our reader counts them) and find no failing entity.
void CheckIgesWithDraw(const fs::path& file)
{
    if (igestest::FindDraw().empty()) {
        Note("DRAW (package occt-draw) is not installed: the exported IGES file is not checked by it");
        return;
    }
    CIGSFile reader;
    const std::unique_ptr<CGroupList> back(reader.Import(CString(file.string().c_str())));
    ASSERT_NE(back, nullptr);
    const int faces = back->CountKindOf(RUNTIME_CLASS(CSurface));
    ASSERT_GT(faces, 0);
    igestest::TempFolder scratch;
    const std::string out = igestest::RunDraw(igestest::DrawCheckScript(file.string()), scratch);
    igestest::ExpectNoDrawComplaints(out);
    EXPECT_EQ(igestest::DrawShapeCount(out, "FACE"), faces) << out;
}

// The exported STL file with the export's default options checked by
// admesh: no degenerate facet and no edge run backwards. The defaults write
// the side surfaces of the products (without their end faces) and the
// groove surfaces of the roll segments: open surfaces by nature, whose
// borders leave facets with an open edge, and which touch each other (a
// product lies in its groove), so that admesh turns facets where they meet.
// Their counts are shown, not failed; the closed products are checked by
// CheckClosedStl.
void CheckStlWithAdmesh(const fs::path& file)
{
    if (!admeshtest::HasAdmesh()) {
        Note("admesh is not installed: the exported STL file is not checked by it");
        return;
    }
    const std::string report = admeshtest::RunAdmesh(file.string());
    using admeshtest::ReportValue;
    EXPECT_GT(ReportValue(report, "Number of facets"), 0.0) << report;
    EXPECT_EQ(ReportValue(report, "Degenerate facets"), 0.0) << report;
    EXPECT_EQ(ReportValue(report, "Backwards edges"), 0.0) << report;
    const double open = ReportValue(report, "Total disconnected facets");
    const double reversed = ReportValue(report, "Facets reversed");
    if (open != 0.0 || reversed != 0.0)
        Note(file.filename().string() + ": admesh finds " + std::to_string(int(open)) +
             " facets with an open edge and turns " + std::to_string(int(reversed)) + " facets");
}

// An STL file of closed bodies (products and segments with their solid
// faces): every edge pairs exactly with one other facet's edge run the
// other way, and the facets face outward; admesh finds nothing to mend.
void CheckClosedStl(const fs::path& file)
{
    stlfacets::ExpectClosedAndOutward(file.string());
    if (!admeshtest::HasAdmesh())
        return;
    const std::string report = admeshtest::RunAdmesh(file.string());
    using admeshtest::ReportValue;
    EXPECT_EQ(ReportValue(report, "Degenerate facets"), 0.0) << report;
    EXPECT_EQ(ReportValue(report, "Total disconnected facets"), 0.0) << report;
    EXPECT_EQ(ReportValue(report, "Backwards edges"), 0.0) << report;
    EXPECT_EQ(ReportValue(report, "Facets reversed"), 0.0) << report;
    EXPECT_GT(ReportValue(report, "Volume"), 0.0) << report;
}

// A button among a window's descendants.
wxButton* FindButton(wxWindow* parent)
{
    if (!parent)
        return nullptr;
    if (auto* button = dynamic_cast<wxButton*>(parent))
        return button;
    for (wxWindow* child : parent->GetChildren())
        if (wxButton* button = FindButton(child))
            return button;
    return nullptr;
}

// The export-option sheet shown modally (the file chooser is modal too).
CDlgExportOption* ShownExportSheet()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* sheet = dynamic_cast<CDlgExportOption*>(w); sheet && sheet->IsModal() && sheet->IsShown())
            return sheet;
    return nullptr;
}

// A radio button chosen, or a check box set, as a click does.
void SetChoice(wxWindow& page, int id, bool on)
{
    wxWindow* w = page.FindWindow(id);
    ASSERT_NE(w, nullptr) << "control " << id;
    wxCommandEvent e(wxEVT_NULL, id);
    e.SetEventObject(w);
    e.SetInt(on ? 1 : 0);
    if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
        radio->SetValue(true);
        e.SetEventType(wxEVT_RADIOBUTTON);
    } else if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
        box->SetValue(on);
        e.SetEventType(wxEVT_CHECKBOX);
    }
    w->ProcessWindowEvent(e);
}

// Runs `act` on the export-option sheet once it shows, inside its modal
// loop.
void WhenExportSheetShows(std::function<void(CDlgExportOption&)> act, std::shared_ptr<bool> seen,
                          int tries = kModalTries)
{
    wxTheApp->CallAfter([act = std::move(act), seen, tries] {
        if (CDlgExportOption* sheet = ShownExportSheet()) {
            PumpSettle();
            *seen = true;
            act(*sheet);
        } else if (tries > 0) {
            wxMilliSleep(10);
            WhenExportSheetShows(act, seen, tries - 1);
        }
    });
}

// In the export's file chooser: the options button, and in the sheet it
// opens the content, the body kind and the file split, then OK.
void ChooseExportOptions(wxFileDialog& files, int content, int body, bool filePerPass, const char* picture)
{
    wxButton* options = FindButton(files.GetExtraControl());
    ASSERT_NE(options, nullptr) << "the export dialog has no options button";
    auto seen = std::make_shared<bool>(false);
    WhenExportSheetShows(
        [=](CDlgExportOption& sheet) {
            SetChoice(sheet.GetPage(CDlgExportOption::PAGE_ELEMENTS), content, true);
            sheet.SetActivePage(CDlgExportOption::PAGE_SOLID);
            SetChoice(sheet.GetPage(CDlgExportOption::PAGE_SOLID), body, true);
            sheet.SetActivePage(CDlgExportOption::PAGE_DATEI);
            SetChoice(sheet.GetPage(CDlgExportOption::PAGE_DATEI), IDC_FILE_PER_PASS, filePerPass);
            PumpSettle();
            if (picture)
                Snapshot(sheet, (std::string("first-design-") + picture + ".png").c_str());
            sheet.PressOK();
        },
        seen);
    wxCommandEvent click(wxEVT_BUTTON, options->GetId());
    click.SetEventObject(options);
    options->ProcessWindowEvent(click);
    EXPECT_TRUE(*seen) << "the options button opened no export-option sheet";
}

// The files of an export that chose `path`: the file itself, or one file per
// pass row beside it with the same extension.
std::vector<fs::path> ExportedFiles(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension && entry.file_size() > 0)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Starts the program as `brontal args...` with the given settings folder
// and its start measurement, which ends it once the window is drawn;
// answers what it printed.
std::string RunProgram(const std::vector<std::string>& args, const fs::path& config)
{
    const fs::path program = fs::path(PROGRAM_DIR) / "brontal";
    const fs::path out = config / "program-output.txt";
    std::vector<std::string> env{"BRONTAL_BENCH=start", "XDG_CONFIG_HOME=" + config.string(), "NO_AT_BRIDGE=1"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && entry.rfind("BRONTAL_BENCH=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore{program.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argStore[0].c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return "(could not start)";
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < kStartWithin)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return "(did not end)";
    }
    const std::vector<char> text = pdftest::FileBytes(out);
    return std::string(text.begin(), text.end());
}

// Answers the toolkit's own file chooser as a user does: the path typed,
// then its accept response (a click on its Save button). Other modal
// windows are left to their steps.
class CFileChooserAnswer : public wxModalDialogHook {
public:
    fs::path path;
    bool seen = false;
    // What the user does in the chooser after typing the path.
    std::function<void(wxFileDialog&)> beforeAccept;
    // A picture of the chooser, when named.
    std::string picture;

    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        // The toolkit's file dialog enters its modal state in two steps:
        // one answer each.
        if (!files || files == m_answered)
            return wxID_NONE;
        m_answered = files;
        seen = true;
        const wxString typed = wxString::FromUTF8(path.string());
        wxTheApp->CallAfter([files, typed, before = beforeAccept, picture = picture] {
            files->SetPath(typed);
            for (int i = 0; i < 5; ++i) {
                wxYield();
                wxMilliSleep(20);
            }
            // The chooser lies on the screen, its name field and buttons
            // with it.
            ExpectOnScreen(*files);
            if (!picture.empty())
                SnapshotRect(ShownRect(*files), picture.c_str());
            if (before)
                before(*files);
            using Respond = void (*)(void*, int);
            constexpr int kAccept = -3;
            if (auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response")))
                respond(files->GetHandle(), kAccept);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    wxFileDialog* m_answered = nullptr;
};

using pdftest::CPrintToPdfAnswer;

// What pdfinfo says of a PDF file; empty when pdfinfo is not installed.
std::string PdfInfo(const fs::path& pdf)
{
    if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0)
        return {};
    std::string out;
    if (FILE* p = popen(("pdfinfo '" + pdf.string() + "' 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

} // namespace

TEST(FirstDesign, FromNewDesignToReopenedProject)
{
    REQUIRE_RUNNING_PROGRAM();
    ASSERT_TRUE(fs::exists(fs::path(PROGRAM_DIR) / "brontal")) << "the program is not built";
    CStderrCapture stderrText;
    // However a step fails, the program's end asks no question about the
    // design (the run would wait for an answer).
    struct SForget {
        ~SForget()
        {
            if (IsRunning())
                for (wxDocument* d : Frame().GetDocumentManager()->GetDocumentsVector())
                    d->Modify(false);
        }
    } forget;
    CSplashWnd::Hide();
    Boxes().Clear();
    const fs::path folder = fs::path(ConfigDir()) / "first-design";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path project = folder / "round-50.prj";

    // The main window at 1024 x 768 (Window menu), so that every dialog
    // of the design is seen as on such a screen.
    Choose(ID_WINDOW_SIZE_1024);
    PumpSettle();

    // 1. File > New.
    Choose(ID_FILE_NEW);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    Picture("01-new");
    auto plan = [doc]() { return doc->Model().GetKaliberplan(); };

    // 2. The starting stock: a square billet of 100 mm.
    bool seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& sheet = dynamic_cast<CDlgAusgangsmat&>(dialog);
            ASSERT_NE(sheet.Symbol(), nullptr);
            ChooseShape(*sheet.Symbol(), kSquareCommand);
            TypeInto(sheet.GetPage(CDlgAusgangsmat::PAGE_SIZE), IDC_STOCK_SIZE, kStockSide);
            PumpSettle();
            Snapshot(dialog, "first-design-02-starting-stock.png");
            sheet.PressOK();
        },
        &seen);
    Choose(16804);
    ASSERT_TRUE(seen) << "the starting-material sheet did not open";
    ASSERT_NE(plan()->GetStartingStock(), nullptr);
    EXPECT_EQ(plan()->GetStartingStock()->m_nKind, SECTION_SQUARE);
    EXPECT_DOUBLE_EQ(plan()->GetStartingStock()->m_dSize, std::stod(kStockSide));

    // 3. The finished product: a round of 50 mm after the stock's
    // positions, appended in the list and entered in the position editor
    // that its Edit button opens; the list stays open with the new
    // position.
    seen = false;
    bool listStayed = false;
    WhenModalShows(
        [&listStayed](wxDialog& dialog) {
            auto& list = dynamic_cast<CDlgFertigprodukt&>(dialog);
            auto* positions = Find<wxListBox>(list, IDC_FP_LIST);
            ASSERT_NE(positions, nullptr);
            Snapshot(dialog, "first-design-03-finished-product.png");
            bool editorSeen = false;
            WhenModalShows(
                [](wxDialog& editorDialog) {
                    auto& editor = dynamic_cast<CDlgEditFertigProd&>(editorDialog);
                    Press(editor, IDC_EP_LAST);
                    ASSERT_NE(editor.Symbol(), nullptr);
                    ChooseShape(*editor.Symbol(), kRoundCommand);
                    TypeInto(editor, IDC_EP_VALUE1, kProductDiameter);
                    PumpSettle();
                    Snapshot(editorDialog, "first-design-04-round-50.png");
                    editor.PressOK();
                },
                &editorSeen);
            // A new position after the stock's two, then edited.
            Press(list, IDC_FP_APPEND);
            EXPECT_EQ(positions->GetCount(), 3u);
            Press(list, IDC_FP_EDIT);
            EXPECT_TRUE(editorSeen) << "Edit opened no position editor";
            PumpSettle();
            // The list is still shown; its OK below takes the product
            // (checked after the dialog).
            listStayed = list.IsShown();
            EXPECT_EQ(positions->GetCount(), 3u);
            Snapshot(dialog, "first-design-04b-finished-product.png");
            list.PressOK();
        },
        &seen);
    Choose(16800);
    ASSERT_TRUE(seen) << "the finished-product dialog did not open";
    EXPECT_TRUE(listStayed) << "the finished-product list closed after the position editor";
    ASSERT_NE(plan()->GetFinishedProduct(), nullptr);
    ASSERT_EQ(plan()->GetFinishedProduct()->GetPositionCount(), 3);
    EXPECT_EQ(SectionType(plan()->GetFinishedProduct()->GetPosition(kFirstDistributedPosition)->GetSection()->m_nFlags),
              SECTION_ROUND);
    EXPECT_NEAR(plan()->GetFinishedProduct()->GetPosition(kFirstDistributedPosition)->GetSection()->m_dNominalArea,
                kProductArea, kProductAreaTol);

    // 4. Process control: five passes, no coupled passes (as it opens).
    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto* none = Find<wxRadioButton>(dialog, IDC_COUPLED_NONE);
            auto* five = Find<wxRadioButton>(dialog, IDC_PASS_COUNT_FIRST + kPassCount - 1);
            ASSERT_TRUE(none && five);
            EXPECT_TRUE(none->GetValue());
            EXPECT_TRUE(five->GetValue());
            Snapshot(dialog, "first-design-05a-process-control.png");
            Press(dialog, wxID_OK);
        },
        &seen);
    Choose(16819);
    ASSERT_TRUE(seen) << "the process control did not open";
    EXPECT_EQ(plan()->GetRequestedPassCount(), kPassCount);
    EXPECT_EQ(plan()->GetFirstStandPassCount(), 0);

    // Roll dimensions: rolls for the billet, every segment as wide as the
    // first one.
    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& sheet = dynamic_cast<CPackSheet&>(dialog);
            CSheetPage& roll = sheet.GetPage(CDlgSegmentDimension::PAGE_COMMON);
            TypeInto(roll, kRollDiameterEdit, kRollDiameter);
            TypeInto(roll, kBoreDiameterEdit, kBoreDiameter);
            sheet.Book().SetSelection(size_t(CDlgSegmentDimension::PAGE_BREITE));
            PumpSettle();
            CSheetPage& widths = sheet.GetPage(CDlgSegmentDimension::PAGE_BREITE);
            TypeInto(widths, IDC_SEGMENT_FIRST, kSegmentWidth);
            Press(widths, IDC_SEGMENT_FILL);
            PumpSettle();
            Snapshot(dialog, "first-design-05-roll-dimensions.png");
            sheet.PressOK();
        },
        &seen);
    Choose(16806);
    ASSERT_TRUE(seen) << "the roll dimensions did not open";
    const CWalzenabmessung* rolls = plan()->GetRollDimensions();
    ASSERT_NE(rolls, nullptr);
    EXPECT_DOUBLE_EQ(rolls->m_values[ROLL_DIAMETER], std::stod(kRollDiameter));
    EXPECT_DOUBLE_EQ(rolls->m_values[ROLL_BORE_DIAMETER], std::stod(kBoreDiameter));
    for (int stand = 0; stand < ROLL_STAND_COUNT; ++stand)
        EXPECT_DOUBLE_EQ(rolls->m_values[size_t(ROLL_SEGMENT_WIDTH_1 + stand)], std::stod(kSegmentWidth));

    // 5. The groove editor lays the schedule out; the first pass at the
    // first distributed position becomes an oval pass from the shape menu,
    // then takes 40 % typed on the Reductions page; then OK.
    seen = false;
    int menuShape = 0;
    WhenModalShows(
        [&menuShape](wxDialog& dialog) {
            auto& editor = dynamic_cast<CDlgEditKaliber&>(dialog);
            CGrooveEditorLogic& logic = editor.Logic();
            ASSERT_GT(logic.List().GetItemCount(), 0);
            ASSERT_NE(editor.List(), nullptr);
            CKaliberplan& working = logic.Working();
            Snapshot(dialog, "first-design-06a-groove-editor-laid-out.png");
            // Its button row is on the screen.
            for (int id : {int(IDC_GROOVE_MODE), int(wxID_OK), int(wxID_CANCEL), int(IDC_GROOVE_APPLY),
                           int(IDC_GROOVE_HELP)}) {
                wxWindow* button = dialog.FindWindow(id);
                ASSERT_NE(button, nullptr) << id;
                EXPECT_TRUE(ScreenWorkArea(&dialog).Contains(button->GetScreenRect())) << "button " << id;
            }
            // The shape menu on pass 1's cell.
            editor.SetMenuChooser([](int, EShapeMenuAccess, const wxPoint&) { return kChangedShapeCommand; });
            editor.List()->ClickItem(logic.List().ItemOf(kChangedShapePass, kFirstDistributedPosition));
            PumpSettle();
            editor.List()->KeyMenu();
            PumpSettle();
            menuShape = SectionType(working.GetSectionFlags(kChangedShapePass, kFirstDistributedPosition));
            EXPECT_TRUE(logic.RefusalReason().IsEmpty()) << logic.RefusalReason().GetString();
            // 12 typed into pass 1's field: taken, and the line above the
            // buttons names the pass that the rest leaves above its limit.
            const int typedEdit = IDC_RED_EDIT_FIRST + kTypedPass - 1;
            auto* field = Find<wxTextCtrl>(editor, typedEdit);
            ASSERT_NE(field, nullptr);
            wxWindow* reasonLine = editor.FindWindow(IDC_GROOVE_REASON);
            ASSERT_NE(reasonLine, nullptr);
            TypeInto(editor, typedEdit, kLowReduction);
            PumpSettle();
            EXPECT_NEAR(working.GetPosition(kTypedPass, kFirstDistributedPosition)->m_dReduction, kLowReductionValue,
                        kReductionTol);
            for (int k = 0; k < int(std::size(kLowReductionRest)); ++k) {
                auto* other = Find<wxTextCtrl>(editor, typedEdit + 1 + k);
                ASSERT_NE(other, nullptr);
                EXPECT_EQ(other->GetValue(), kLowReductionRest[k]) << "pass " << kTypedPass + 1 + k;
            }
            const auto shownReason = [reasonLine] {
                wxString text = reasonLine->GetLabel();
                text.Replace("\n", " ");
                return text;
            };
            EXPECT_TRUE(shownReason().Contains(kLowReductionNotice)) << shownReason();
            EXPECT_FALSE(logic.HasOpenRefusal());
            Snapshot(dialog, "first-design-06b-groove-editor-limits.png");
            // Values that cannot be taken are put back, and the line says why.
            for (const char* refused : kRefusedTexts) {
                SCOPED_TRACE(std::string("typed \"") + refused + "\"");
                const int refusals = logic.Refusals();
                TypeInto(editor, typedEdit, refused);
                PumpSettle();
                EXPECT_EQ(field->GetValue(), kLowReductionShown);
                EXPECT_NEAR(working.GetPosition(kTypedPass, kFirstDistributedPosition)->m_dReduction,
                            kLowReductionValue, kReductionTol);
                EXPECT_EQ(logic.Refusals(), refusals + 1);
                EXPECT_FALSE(logic.RefusalReason().IsEmpty());
            }
            // OK then says so once instead of closing.
            Press(editor, wxID_OK);
            PumpSettle();
            EXPECT_TRUE(editor.IsShown()) << "OK closed the editor after a value that was not taken";
            EXPECT_TRUE(shownReason().Contains(wxString::FromUTF8(AfxLoadString(IDS_GROOVE_OK_REFUSED).GetString())))
                << shownReason();
            Snapshot(dialog, "first-design-06c-groove-editor-ok-refused.png");
            // 40 typed in place of the 12: the other passes take the rest
            // within their limits and the line clears.
            TypeInto(editor, typedEdit, kTypedReduction);
            PumpSettle();
            EXPECT_NEAR(working.GetPosition(kTypedPass, kFirstDistributedPosition)->m_dReduction,
                        kTypedReductionValue, kReductionTol);
            EXPECT_TRUE(logic.RefusalReason().IsEmpty()) << logic.RefusalReason().GetString();
            Snapshot(dialog, "first-design-06-groove-editor.png");
            Press(editor, wxID_OK);
        },
        &seen);
    Choose(16802);
    ASSERT_TRUE(seen) << "the groove editor did not open";
    EXPECT_EQ(menuShape, kChangedShape) << "the shape menu did not change the shape";
    ASSERT_NE(plan()->HasPlan(), 0);
    ASSERT_EQ(plan()->GetPassCount(), kPassCount);
    // The document's plan holds the typed reduction and the shape.
    EXPECT_NEAR(plan()->GetPosition(kTypedPass, kFirstDistributedPosition)->m_dReduction, kTypedReductionValue,
                kReductionTol);
    EXPECT_EQ(SectionType(plan()->GetSectionFlags(kChangedShapePass, kFirstDistributedPosition)), kChangedShape);
    // Every pass's real reduction (from the areas) lies within its limits.
    for (int j = kFirstDistributedPosition; j < plan()->GetRow(0).GetPositionCount(); ++j) {
        std::vector<double> lower, upper;
        plan()->GetPassLimits(j, lower, upper);
        for (int i = 1; i <= plan()->GetPassCount(); ++i) {
            SCOPED_TRACE("pass " + std::to_string(i) + ", position " + std::to_string(j + 1));
            const double real = 1.0 - plan()->GetSectionArea(i, j) / plan()->GetSectionArea(i - 1, j);
            EXPECT_GE(real, lower[size_t(i)] - kLimitTol);
            EXPECT_LE(real, upper[size_t(i)] + kLimitTol);
        }
    }

    // 6. Design > Generate: no error and no warning with these values.
    seen = false;
    std::string generateTexts;
    WhenModalShows(
        [&generateTexts](wxDialog& dialog) {
            if (auto* texts = Find<wxListBox>(dialog, kGenerateListBox))
                for (unsigned i = 0; i < texts->GetCount(); ++i)
                    generateTexts += texts->GetString(i).ToStdString() + "\n";
            Snapshot(dialog, "first-design-07-generate-messages.png");
            Press(dialog, wxID_OK);
        },
        &seen);
    Choose(16803);
    EXPECT_FALSE(seen) << "Generate showed errors or warnings:\n" << generateTexts;
    ASSERT_TRUE(plan()->Has3D()) << "the design did not generate";
    Picture("08-generated");
    // Generate again, with nothing changed: the same, no error and no
    // warning, and the exports stay offered.
    Choose(16803);
    EXPECT_FALSE(seen) << "the second Generate showed errors or warnings:\n" << generateTexts;
    ASSERT_TRUE(plan()->HasCurrent3D()) << "the second Generate left no current 3D results";
    for (const UINT id : {16001u, 16817u}) {
        wxUpdateUIEvent update(WxId(id));
        update.SetEventObject(&Frame());
        Frame().ProcessWindowEvent(update);
        EXPECT_TRUE(!update.GetSetEnabled() || update.GetEnabled()) << "command " << id << " is greyed";
    }
    Picture("08b-generated-again");

    // 7. Design > Surface Check: three marks added, the first one's item
    // selected and its mark deleted, then one more added.
    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& check = dynamic_cast<CDlgSurfcheck&>(dialog);
            for (int k = 0; k < 3; ++k)
                check.AddMark(kMarkKindCommand);
            PumpSettle();
            wxPropertyGrid* grid = check.Grid();
            ASSERT_NE(grid, nullptr);
            wxPropertyGridIterator first = grid->GetIterator(wxPG_ITERATE_PROPERTIES);
            ASSERT_FALSE(first.AtEnd());
            grid->SelectProperty(*first);
            check.DeleteMark();
            PumpSettle();
            check.AddMark(kMarkKindCommand);
            PumpSettle();
            Snapshot(dialog, "first-design-08b-surface-check.png");
            check.PressCancel();
        },
        &seen);
    Choose(16970);
    EXPECT_TRUE(seen) << "the surface check did not open";
    // The check ran over the marks and reported what it found.
    EXPECT_FALSE(Boxes().GetCalls().empty()) << "the surface check reported nothing";
    Boxes().Clear();

    // Every view mode of the design window.
    const struct {
        UINT mode;
        const char* name;
    } modes[] = {
        {16005, "08-finished-product"}, {16006, "09-pass-rows"}, {16007, "10-3d-products"},
        {16008, "11-roll-segments"},    {16009, "12-mass-chart"}, {16010, "13-templates"},
        {16011, "14-text-tables"},        {16012, "15-imported-geometry"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        // A mode with nothing to show says so in its notice: read, closed.
        seen = false;
        WhenModalShows([](wxDialog& dialog) { dialog.EndModal(wxID_OK); }, &seen, 20);
        Choose(m.mode);
        CBrontalView* view = CBrontalView::GetActive();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetViewMode(), m.mode);
        Picture(m.name);
    }
    Choose(16005);

    // The mass distribution: its list and its settings, looked at and
    // closed with Cancel.
    const struct {
        UINT command;
        const char* picture;
    } massDialogs[] = {{16791, "first-design-16-mass-list.png"}, {16796, "first-design-17-mass-settings.png"}};
    for (const auto& m : massDialogs) {
        SCOPED_TRACE(m.command);
        seen = false;
        WhenModalShows(
            [&m](wxDialog& dialog) {
                Snapshot(dialog, m.picture);
                Press(dialog, wxID_CANCEL);
            },
            &seen);
        Choose(m.command);
        EXPECT_TRUE(seen) << "the dialog did not open";
    }

    // The drawing sheets of the templates that Generate built: their paper
    // set to A3 landscape in the drawing layout, the title block filled in,
    // the first sheet shown in the templates mode.
    CSchablonenbau* templates = doc->Model().GetSchablonenbau();
    ASSERT_TRUE(templates && templates->Built) << "Generate built no templates";
    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& sheet = dynamic_cast<CDlgPropertySheetLayout&>(dialog);
            CSheetPage& paper = sheet.GetPage(CDlgPropertySheetLayout::PAGE_PAPIER);
            auto* formats = Find<wxChoice>(paper, IDC_PAPER_FORMAT);
            ASSERT_NE(formats, nullptr);
            formats->SetSelection(kPaperA3);
            wxCommandEvent chosen(wxEVT_CHOICE, IDC_PAPER_FORMAT);
            chosen.SetEventObject(formats);
            chosen.SetInt(kPaperA3);
            formats->ProcessWindowEvent(chosen);
            wxWindow* landscape = paper.FindWindow(IDC_PAPER_LANDSCAPE);
            ASSERT_NE(landscape, nullptr);
            wxCommandEvent click(wxEVT_RADIOBUTTON, IDC_PAPER_LANDSCAPE);
            click.SetEventObject(landscape);
            click.SetInt(1);
            landscape->ProcessWindowEvent(click);
            PumpSettle();
            Snapshot(dialog, "first-design-18-drawing-layout.png");
            sheet.Book().SetSelection(size_t(CDlgPropertySheetLayout::PAGE_SCALE));
            PumpSettle();
            TypeInto(sheet.GetPage(CDlgPropertySheetLayout::PAGE_SCALE), kSectionScaleEdit, kSectionScale);
            PumpSettle();
            sheet.PressOK();
        },
        &seen);
    Choose(16812);
    ASSERT_TRUE(seen) << "the drawing layout did not open";
    const CDrawingSetting& layout = templates->GetDrawingSetting();
    EXPECT_NEAR(layout.PaperWidth, kA3LongMm, kPaperToleranceMm);
    EXPECT_NEAR(layout.PaperHeight, kA3ShortMm, kPaperToleranceMm);

    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& sheet = dynamic_cast<CDlgTitleblock&>(dialog);
            ASSERT_TRUE(sheet.SetActivePage(CDlgTitleblock::PAGE_MAIN));
            PumpSettle();
            CSheetPage& main = sheet.GetPage(CDlgTitleblock::PAGE_MAIN);
            TypeInto(main, TITLE_MAIN_EDITS[0], kDrawingTitle);
            TypeInto(main, IDC_DATE, kDrawingDate);
            PumpSettle();
            Snapshot(dialog, "first-design-19-title-block.png");
            sheet.PressOK();
        },
        &seen);
    Choose(16814);
    ASSERT_TRUE(seen) << "the title block did not open";
    EXPECT_EQ(templates->TitleBlock.Texts[0], CString(kDrawingTitle));
    Choose(16010);
    Picture("21-drawing-sheet");

    // File > Print of the templates mode prints the drawing sheets, one a
    // page: through the toolkit's print dialog to a PDF file on A3 paper.
    const fs::path pdf = folder / "round-50-sheets.pdf";
    CPrintToPdfAnswer printAnswer;
    printAnswer.path = pdf;
    printAnswer.paperWidthMm = layout.PaperWidth;
    printAnswer.paperHeightMm = layout.PaperHeight;
    printAnswer.Register();
    Choose(ID_FILE_PRINT);
    printAnswer.Unregister();
    ASSERT_TRUE(printAnswer.seen) << "Print showed no print dialog";
    ASSERT_TRUE(printAnswer.printed);
    ASSERT_TRUE(pdftest::WaitForPdf(pdf)) << "no complete PDF file";
    EXPECT_EQ(std::string(pdftest::FileBytes(pdf).data(), 5), "%PDF-");
    const std::string info = PdfInfo(pdf);
    if (info.empty()) {
        Note("pdfinfo (package poppler-utils) is not installed: the PDF's page size is not checked");
    } else {
        std::smatch size, pages;
        ASSERT_TRUE(std::regex_search(info, size, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) << info;
        EXPECT_NEAR(std::stod(size[1].str()), layout.PaperWidth * kPointsPerMm, kPdfSizeTolerancePt) << info;
        EXPECT_NEAR(std::stod(size[2].str()), layout.PaperHeight * kPointsPerMm, kPdfSizeTolerancePt) << info;
        ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages: +([0-9]+)"))) << info;
        EXPECT_EQ(std::stoi(pages[1].str()), templates->GetSheetCount()) << "one page a sheet";
    }

    // File > Export Templates as IGES writes the sheets through the file
    // chooser.
    const fs::path sheetIges = folder / "round-50-sheets.igs";
    {
        CFileChooserAnswer sheetAnswer;
        sheetAnswer.path = sheetIges;
        sheetAnswer.Register();
        Choose(16817);
        sheetAnswer.Unregister();
        EXPECT_TRUE(sheetAnswer.seen) << "the sheet export showed no file dialog";
        EXPECT_TRUE(fs::exists(sheetIges) && fs::file_size(sheetIges) > 0);
    }

    // Edit > Copy puts the sheet on the clipboard, as an SVG picture and a
    // bitmap, which are read back from it.
    Choose(ID_EDIT_COPY);
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(SvgClipboardFormat()));
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxCustomDataObject svg(SvgClipboardFormat());
    EXPECT_TRUE(wxTheClipboard->GetData(svg));
    const std::string svgText(static_cast<const char*>(svg.GetData()), svg.GetSize());
    EXPECT_NE(svgText.find("<svg"), std::string::npos);
    EXPECT_NE(svgText.find("<path"), std::string::npos) << "the sheet's lines";
    wxBitmapDataObject copied;
    EXPECT_TRUE(wxTheClipboard->GetData(copied));
    EXPECT_TRUE(copied.GetBitmap().IsOk());
    wxTheClipboard->Close();
    Choose(16005);

    // File > Export 3D as STL with the options button of the file chooser:
    // the products and the roll segments, with their solid faces, one file
    // per pass. Each product and each segment is a closed body. A second
    // export sets the options back.
    const fs::path products = folder / "products";
    fs::create_directories(products);
    {
        CFileChooserAnswer productAnswer;
        productAnswer.path = products / "round-50.stl";
        productAnswer.picture = "first-design-19a-export-3d-chooser.png";
        productAnswer.beforeAccept = [](wxFileDialog& files) {
            ChooseExportOptions(files, IDC_CONTENT_BOTH, IDC_SOLID_FACES, true, "19b-export-options");
        };
        productAnswer.Register();
        Choose(16001);
        productAnswer.Unregister();
        EXPECT_TRUE(productAnswer.seen) << "Export 3D showed no file dialog";
        const std::vector<fs::path> files = ExportedFiles(products, ".stl");
        // Row i's file holds the product entering pass i with that pass's
        // segments: one file for each pass after the stock row.
        EXPECT_EQ(int(files.size()), doc->Model().GetKaliberplan()->GetRowCount() - 1) << "one file per pass";
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.string());
            CheckClosedStl(file);
        }
        fs::remove_all(products);
        fs::create_directories(products);
        CFileChooserAnswer backAnswer;
        backAnswer.path = products / "round-50.stl";
        backAnswer.beforeAccept = [](wxFileDialog& files) {
            ChooseExportOptions(files, IDC_CONTENT_BOTH, IDC_SOLID_SURFACES, false, nullptr);
        };
        backAnswer.Register();
        Choose(16001);
        backAnswer.Unregister();
        EXPECT_TRUE(fs::exists(products / "round-50.stl"));
        fs::remove_all(products);
    }

    // File > Save As, through the file dialog: the toolkit's own chooser,
    // which the modal hook answers with the project's path.
    CFileChooserAnswer fileAnswer;
    fileAnswer.path = project;
    fileAnswer.picture = "first-design-20a-save-as-chooser.png";
    fileAnswer.Register();
    Choose(ID_FILE_SAVE_AS);
    fileAnswer.Unregister();
    seen = fileAnswer.seen;
    ASSERT_TRUE(seen) << "Save As showed no file dialog";
    ASSERT_TRUE(fs::exists(project));
    EXPECT_FALSE(doc->IsModified());
    const std::vector<char> saved = pdftest::FileBytes(project);
    Picture("20-saved");

    // File > Export 3D in each of the four formats, through the same file
    // chooser (the extension names the format).
    for (const char* extension : {".igs", ".stl", ".vda", ".edx"}) {
        SCOPED_TRACE(extension);
        CFileChooserAnswer exportAnswer;
        exportAnswer.path = folder / (std::string("round-50") + extension);
        exportAnswer.Register();
        Choose(16001);
        exportAnswer.Unregister();
        EXPECT_TRUE(exportAnswer.seen) << "Export 3D showed no file dialog";
        const std::vector<fs::path> files = ExportedFiles(folder, extension);
        EXPECT_FALSE(files.empty()) << "no " << extension << " file";
        // Read by other programs: the IGES file by DRAW, the STL by admesh.
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.string());
            if (std::string(extension) == ".igs" && file.filename() != sheetIges.filename())
                CheckIgesWithDraw(file);
            if (std::string(extension) == ".stl")
                CheckStlWithAdmesh(file);
        }
    }

    EXPECT_FALSE(doc->IsModified()) << "the exports changed the design";

    for (const auto& call : Boxes().GetCalls())
        ADD_FAILURE() << "a message box came that no step expected: " << call.text.GetString();
    const std::string warnings = stderrText.Text();
    EXPECT_EQ(warnings.find("Gtk-WARNING"), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("Gtk-CRITICAL"), std::string::npos) << warnings;

    // The program ends (as File > Exit closes its main window), then
    // `brontal -l` reopens the project unchanged (the new copy reads the
    // same settings: the recent list names the project).
    ShutDown();
    const fs::path config = folder / "config";
    fs::create_directories(config / "Kavul");
    const fs::path ini = fs::path(ConfigDir()) / "Kavul" / "designapp_gui_tests.ini";
    ASSERT_TRUE(fs::exists(ini));
    fs::copy_file(ini, config / "Kavul" / "brontal.ini", fs::copy_options::overwrite_existing);
    const std::string reopened = RunProgram({"-l"}, config);
    EXPECT_NE(reopened.find("document: " + project.string() + " unchanged"), std::string::npos) << reopened;
    EXPECT_EQ(pdftest::FileBytes(project), saved);
}

// The README's warning case: a 150 mm square to a 20 mm round in five
// passes is more than five passes reach. Generate shows it as an error
// that names the position, its total reduction, the pass count and what
// the passes reach, and builds nothing.
TEST(FirstDesign, TotalOutOfReachIsGenerateError)
{
    REQUIRE_RUNNING_PROGRAM();
    ASSERT_TRUE(fs::exists(fs::path(PROGRAM_DIR) / "brontal")) << "the program is not built";
    struct SForget {
        ~SForget()
        {
            if (IsRunning())
                for (wxDocument* d : Frame().GetDocumentManager()->GetDocumentsVector())
                    d->Modify(false);
        }
    } forget;
    CSplashWnd::Hide();
    Boxes().Clear();
    Choose(ID_FILE_NEW);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    bool seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& sheet = dynamic_cast<CDlgAusgangsmat&>(dialog);
            ASSERT_NE(sheet.Symbol(), nullptr);
            ChooseShape(*sheet.Symbol(), kSquareCommand);
            TypeInto(sheet.GetPage(CDlgAusgangsmat::PAGE_SIZE), IDC_STOCK_SIZE, "150");
            sheet.PressOK();
        },
        &seen);
    Choose(16804);
    ASSERT_TRUE(seen);
    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& list = dynamic_cast<CDlgFertigprodukt&>(dialog);
            bool editorSeen = false;
            WhenModalShows(
                [](wxDialog& editorDialog) {
                    auto& editor = dynamic_cast<CDlgEditFertigProd&>(editorDialog);
                    Press(editor, IDC_EP_LAST);
                    ChooseShape(*editor.Symbol(), kRoundCommand);
                    TypeInto(editor, IDC_EP_VALUE1, "20");
                    editor.PressOK();
                },
                &editorSeen);
            Press(list, IDC_FP_APPEND);
            Press(list, IDC_FP_EDIT);
            EXPECT_TRUE(editorSeen);
            PumpSettle();
            list.PressOK();
        },
        &seen);
    Choose(16800);
    ASSERT_TRUE(seen);
    seen = false;
    std::vector<std::string> texts;
    WhenModalShows(
        [&texts](wxDialog& dialog) {
            if (auto* list = Find<wxListBox>(dialog, kGenerateListBox))
                for (unsigned i = 0; i < list->GetCount(); ++i)
                    texts.push_back(list->GetString(i).ToStdString());
            Snapshot(dialog, "first-design-generate-error.png");
            Press(dialog, wxID_OK);
        },
        &seen);
    Choose(16803);
    ASSERT_TRUE(seen) << "Generate showed no errors";
    EXPECT_FALSE(doc->Model().GetKaliberplan()->Has3D());
    const std::string expected = "Position 3: a total reduction of 98.6 % in 5 passes is more than these passes reach";
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [&](const std::string& t) { return t.rfind(expected, 0) == 0; }))
        << "texts: " << ::testing::PrintToString(texts);
    Boxes().Clear();
}

// Cancel, Escape and the close box leave the first design's sheets at
// once, whatever their fields hold: "abc" typed into a number field, then
// a real click on Cancel (the field loses the focus to the button), the
// Escape key, or the window closed as the close box closes it. No message
// comes and nothing is taken.
TEST(FirstDesign, CancelLeavesSheetsAtOnce)
{
    REQUIRE_RUNNING_PROGRAM();
    struct SForget {
        ~SForget()
        {
            if (IsRunning())
                for (wxDocument* d : Frame().GetDocumentManager()->GetDocumentsVector())
                    d->Modify(false);
        }
    } forget;
    CSplashWnd::Hide();
    Choose(ID_FILE_NEW);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    // What the sheets would change: the stock's size, the roll diameter.
    const auto stockSize = [doc] {
        const auto* stock = doc->Model().GetKaliberplan()->GetStartingStock();
        return stock ? stock->m_dSize : -1.0;
    };
    const auto rollDiameter = [doc] {
        const CWalzenabmessung* rolls = doc->Model().GetKaliberplan()->GetRollDimensions();
        return rolls ? rolls->m_values[ROLL_DIAMETER] : -1.0;
    };
    const double stockBefore = stockSize(), rollsBefore = rollDiameter();
    enum class ELeave { CancelClick, Escape, CloseBox };
    const struct {
        const char* sheet;
        UINT command;
        int page;
        int edit;
    } sheets[] = {{"Drawing Layout > Paper > Width", 16812, CDlgPropertySheetLayout::PAGE_PAPIER, IDC_PAPER_WIDTH_MM},
                  {"Starting Material", 16804, CDlgAusgangsmat::PAGE_SIZE, IDC_STOCK_SIZE},
                  {"Roll Segments", 16806, CDlgSegmentDimension::PAGE_COMMON, kRollDiameterEdit}};
    for (const auto& c : sheets) {
        for (ELeave leave : {ELeave::CancelClick, ELeave::Escape, ELeave::CloseBox}) {
            SCOPED_TRACE(std::string(c.sheet) + ", leaving by " +
                         (leave == ELeave::CancelClick ? "Cancel" : leave == ELeave::Escape ? "Escape" : "close box"));
            Boxes().Clear();
            bool seen = false, leftAtOnce = false;
            int code = 0;
            WhenModalShows(
                [&](wxDialog& dialog) {
                    auto& sheet = dynamic_cast<CPackSheet&>(dialog);
                    ASSERT_TRUE(sheet.SetActivePage(c.page));
                    PumpSettle();
                    auto* edit = Find<wxTextCtrl>(sheet.GetPage(c.page), c.edit);
                    ASSERT_NE(edit, nullptr);
                    edit->SetFocus();
                    edit->ChangeValue("abc");
                    edit->MarkDirty();
                    PumpSettle();
                    wxUIActionSimulator user;
                    // The pointer over the sheet: without a window manager
                    // the keys go to the window under it.
                    user.MouseMove(edit->GetScreenRect().GetPosition() + wxPoint(4, 4));
                    PumpSettle();
                    if (leave == ELeave::CancelClick) {
                        wxWindow* cancel = dialog.FindWindow(wxID_CANCEL);
                        ASSERT_NE(cancel, nullptr);
                        const wxRect r = cancel->GetScreenRect();
                        user.MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
                        PumpSettle();
                        user.MouseClick();
                    } else if (leave == ELeave::Escape) {
                        user.Char(WXK_ESCAPE);
                    } else {
                        dialog.Close();
                    }
                    PumpSettle();
                    leftAtOnce = !dialog.IsShown();
                    // A sheet that stayed is left for the next case.
                    for (int tries = 0; dialog.IsShown() && tries < 3; ++tries) {
                        sheet.PressCancel();
                        PumpSettle();
                    }
                    code = dialog.GetReturnCode();
                },
                &seen);
            Choose(c.command);
            ASSERT_TRUE(seen) << "the sheet did not open";
            EXPECT_TRUE(leftAtOnce) << "the sheet stayed open";
            EXPECT_EQ(code, IDCANCEL);
            EXPECT_TRUE(Boxes().GetCalls().empty()) << "a message came: " << Boxes().GetCalls().front().text.GetString();
        }
    }
    EXPECT_EQ(stockSize(), stockBefore) << "Cancel took the starting material";
    EXPECT_EQ(rollDiameter(), rollsBefore) << "Cancel took the roll dimensions";
    Boxes().Clear();
}
