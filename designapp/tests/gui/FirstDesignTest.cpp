// A designer's first design, driven through the program's own windows: the
// menu commands a user chooses and the inputs typed into the modal dialogs
// they open, never the model behind the windows' backs. Every step leaves
// a picture in <build>/designapp/screenshots/first-design-*.png, and the
// run fails on any GTK warning or critical, on any message box that a step
// did not expect and on any greyed command that a step needs.
#include "GuiTestSupport.h"

#include "designapp/CBrontalApp.h"
#include "designapp/CBrontalDoc.h"
#include "designapp/CBrontalDocManager.h"
#include "designapp/CBrontalView.h"
#include "designapp/CMainFrame.h"
#include "designapp/common/CSplashWnd.h"
#include "designapp/common/CommandIds.h"
#include "designapp/dialogs/CDlgAusgangsmat.h"
#include "designapp/dialogs/CDlgEditKaliber.h"
#include "designapp/dialogs/GrooveIds.h"
#include "designapp/dialogs/GrooveListCtrl.h"
#include "designapp/dialogs/CDlgFertigprodukt.h"
#include "designapp/dialogs/CDlgSegmentDimension.h"
#include "designapp/dialogs/FinishedProductLogic.h"
#include "designapp/dialogs/SectionControls.h"
#include "designapp/dialogs/StartingMaterialLogic.h"
#include "designapp/dialogs/SegmentDimensionLogic.h"
#include "designapp/dialogs/SheetWindows.h"
#include "rolldesign/pass/CKaliberplan.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Rolls for a 150 mm billet: diameter and bore (their edits on the sheet's
// first page), and segments wide enough for every pass of the schedule.
constexpr int kRollDiameterEdit = 5111;
constexpr int kBoreDiameterEdit = 5112;
constexpr const char* kRollDiameter = "900";
constexpr const char* kBoreDiameter = "300";
constexpr const char* kSegmentWidth = "1000";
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

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        Pump();
        wxMilliSleep(10);
    }
}

// A command from the menu or a tool bar, as a click on it: the command
// must be enabled (the frame's update rule is asked first).
void Choose(UINT id)
{
    wxUpdateUIEvent update(WxId(id));
    update.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(update);
    ASSERT_TRUE(!update.GetSetEnabled() || update.GetEnabled()) << "command " << id << " is greyed";
    wxCommandEvent click(wxEVT_MENU, WxId(id));
    click.SetEventObject(&Frame());
    Frame().ProcessWindowEvent(click);
    Settle();
}

wxDialog* ShownModal()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal() && dialog->IsShown())
            return dialog;
    return nullptr;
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
    Settle();
    Snapshot(Frame(), (std::string("first-design-") + step + ".png").c_str());
}

std::vector<char> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    const std::vector<char> text = Bytes(out);
    return std::string(text.begin(), text.end());
}

// Answers the toolkit's own file chooser as a user does: the path typed,
// then its accept response (a click on its Save button). Other modal
// windows are left to their steps.
class CFileChooserAnswer : public wxModalDialogHook {
public:
    fs::path path;
    bool seen = false;

    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files)
            return wxID_NONE;
        seen = true;
        const wxString typed = wxString::FromUTF8(path.string());
        wxTheApp->CallAfter([files, typed] {
            files->SetPath(typed);
            for (int i = 0; i < 5; ++i) {
                wxYield();
                wxMilliSleep(20);
            }
            using Respond = void (*)(void*, int);
            constexpr int kAccept = -3;
            if (auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response")))
                respond(files->GetHandle(), kAccept);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

TEST(FirstDesign, FromNewDesignToReopenedProject)
{
    REQUIRE_RUNNING_PROGRAM();
    if (!fs::exists(fs::path(PROGRAM_DIR) / "brontal"))
        GTEST_SKIP() << "the program is not built in this build";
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
    const fs::path project = folder / "round-20.prj";

    // File > New.
    Choose(ID_FILE_NEW);
    CBrontalDoc* doc = CBrontalDoc::GetActive();
    ASSERT_NE(doc, nullptr);
    Picture("01-new");

    // The starting stock: a square billet of 150 mm.
    bool seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& sheet = dynamic_cast<CDlgAusgangsmat&>(dialog);
            ASSERT_NE(sheet.Symbol(), nullptr);
            ChooseShape(*sheet.Symbol(), kSquareCommand);
            TypeInto(sheet.GetPage(CDlgAusgangsmat::PAGE_SIZE), IDC_STOCK_SIZE, "150");
            Settle();
            Snapshot(dialog, "first-design-02-starting-stock.png");
            sheet.PressOK();
        },
        &seen);
    Choose(16804);
    ASSERT_TRUE(seen) << "the starting-material sheet did not open";

    // The finished product: a round of 20 mm after the stock's positions,
    // appended in the list and entered in the position editor that its
    // Edit button opens.
    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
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
                    TypeInto(editor, IDC_EP_VALUE1, "20");
                    Settle();
                    Snapshot(editorDialog, "first-design-04-round-20.png");
                    editor.PressOK();
                },
                &editorSeen);
            // A new position after the stock's two, then edited.
            Press(list, IDC_FP_APPEND);
            EXPECT_EQ(positions->GetCount(), 3u);
            Press(list, IDC_FP_EDIT);
            EXPECT_TRUE(editorSeen) << "Edit opened no position editor";
            list.PressOK();
        },
        &seen);
    Choose(16800);
    ASSERT_TRUE(seen) << "the finished-product dialog did not open";

    // Roll dimensions: rolls for the billet, every segment as wide as the
    // widest groove needs.
    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& sheet = dynamic_cast<CPackSheet&>(dialog);
            CSheetPage& roll = sheet.GetPage(CDlgSegmentDimension::PAGE_COMMON);
            TypeInto(roll, kRollDiameterEdit, kRollDiameter);
            TypeInto(roll, kBoreDiameterEdit, kBoreDiameter);
            sheet.Book().SetSelection(size_t(CDlgSegmentDimension::PAGE_BREITE));
            Settle();
            CSheetPage& widths = sheet.GetPage(CDlgSegmentDimension::PAGE_BREITE);
            TypeInto(widths, IDC_SEGMENT_FIRST, kSegmentWidth);
            Press(widths, IDC_SEGMENT_FILL);
            Settle();
            Snapshot(dialog, "first-design-05-roll-dimensions.png");
            sheet.PressOK();
        },
        &seen);
    Choose(16806);
    ASSERT_TRUE(seen) << "the roll dimensions did not open";

    // The groove editor: the new design's schedule is laid out for the
    // process control's pass count; the second pass takes a reduction of
    // 20 % at the first position that the calculation distributes, typed
    // into its cell, then OK.
    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            auto& editor = dynamic_cast<CDlgEditKaliber&>(dialog);
            CGrooveEditorLogic& logic = editor.Logic();
            ASSERT_GT(logic.List().GetItemCount(), 0);
            ASSERT_NE(editor.List(), nullptr);
            editor.List()->ClickItem(logic.List().ItemOf(2, kFirstDistributedPosition));
            Settle();
            TypeInto(editor, IDC_RED_EDIT_FIRST + 1, "20.0");
            Settle();
            Snapshot(dialog, "first-design-06-groove-editor.png");
            Press(editor, wxID_OK);
        },
        &seen);
    Choose(16802);
    ASSERT_TRUE(seen) << "the groove editor did not open";
    EXPECT_NE(doc->Model().GetKaliberplan()->m_bHasPlan, 0);

    // Design > Generate; its warnings, if any, are read and accepted.
    seen = false;
    WhenModalShows(
        [](wxDialog& dialog) {
            Snapshot(dialog, "first-design-07-warnings.png");
            Press(dialog, wxID_OK);
        },
        &seen);
    Choose(16803);
    ASSERT_TRUE(doc->Model().GetKaliberplan()->m_bHas3D) << "the design did not generate";
    Picture("08-generated");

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

    // File > Save As, through the file dialog: the toolkit's own chooser,
    // which the modal hook answers with the project's path.
    CFileChooserAnswer fileAnswer;
    fileAnswer.path = project;
    fileAnswer.Register();
    Choose(ID_FILE_SAVE_AS);
    fileAnswer.Unregister();
    seen = fileAnswer.seen;
    ASSERT_TRUE(seen) << "Save As showed no file dialog";
    ASSERT_TRUE(fs::exists(project));
    EXPECT_FALSE(doc->IsModified());
    const std::vector<char> saved = Bytes(project);
    Picture("20-saved");

    // File > Export 3D in each of the four formats, through the same file
    // chooser (the extension names the format).
    for (const char* extension : {".igs", ".stl", ".vda", ".edx"}) {
        SCOPED_TRACE(extension);
        CFileChooserAnswer exportAnswer;
        exportAnswer.path = folder / (std::string("round-20") + extension);
        exportAnswer.Register();
        Choose(16001);
        exportAnswer.Unregister();
        EXPECT_TRUE(exportAnswer.seen) << "Export 3D showed no file dialog";
        bool written = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            written = written || (entry.path().extension() == extension && entry.file_size() > 0);
        EXPECT_TRUE(written) << "no " << extension << " file";
    }

    EXPECT_TRUE(Boxes().GetCalls().empty()) << "a message box came that no step expected";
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
    EXPECT_EQ(Bytes(project), saved);
}
