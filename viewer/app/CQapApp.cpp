#include "viewer/app/CQapApp.h"

#include "appshell/CArtwork.h"
#include "appshell/CDocTemplateString.h"
#include "appshell/CPerspektiveWnd.h"
#include "appshell/CSplashWnd.h"
#include "viewer/app/CMainFrame.h"
#include "viewer/app/CQapDocManager.h"
#include "viewer/app/CQapDocument.h"
#include "viewer/app/LaunchEnvironment.h"
#include "viewer/model/CQapDoc.h"
#include "viewer/model/ViewerUnits.h"

#include "exchange/ExchangeFormats.h"
#include "geometry/containers/CGroup.h"
#include "viewer/view/CQapView.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace qap {

namespace {
// The benchmark's file type by its extension: IGES for .igs and .iges,
// else STL.
int BenchFileType(const char* path)
{
    const wxString ext = wxFileName(wxString::FromUTF8(path)).GetExt();
    return FileTypeFromExtension(CString(ext.utf8_string())) == FILETYPE_IGES ? FILETYPE_IGES : FILETYPE_STL;
}
// How long the process has run: the system's count of its start (in clock
// ticks since boot) against the time since boot now; negative when not
// known.
double SecondsSinceProcessStart()
{
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat)
        return -1.0;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    // The fields after the command's name (in parentheses, may hold spaces):
    // the 22nd field of the line is the start time.
    const char* rest = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long startTicks = 0;
    if (!rest || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                             &startTicks) != 1)
        return -1.0;
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1.0;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    const double sinceStart = double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(startTicks) / ticks;
    return sinceStart;
}
} // namespace

namespace {
std::string& LauncherFolder()
{
    static std::string folder;
    return folder;
}
} // namespace

CQapApp::CQapApp() : brontal::CShellApp("qap", "Qap", IDS_SUPPORT_MESSAGE) {}

void CQapApp::SetLauncherFolder(const std::string& folder)
{
    LauncherFolder() = folder;
}

CMainFrame* CQapApp::GetMainFrame() const
{
    return static_cast<CMainFrame*>(m_pMainFrame);
}

bool CQapApp::LoadLanguagePack(const std::string& programDir)
{
    using brontal::CLanguagePack;
    return LoadPack(programDir, CLanguagePack::ViewerPacks(), CLanguagePack::ViewerFailureMessage(),
                    MB_OK | MB_TASKMODAL);
}

bool CQapApp::InitInstance()
{
    InstallServices();

    // 1. The profile under "Kavul", named after the program file; the
    // program folder is the launcher's (LaunchEnvironment.h).
    if (GetProgramDir().empty())
        SetProgramDir(ProgramFolder(LauncherFolder(), wxStandardPaths::Get().GetExecutablePath().utf8_string()));
    OpenProfile();

    // 2. and 3. The command line and the splash.
    m_cmdInfo = CQapCommandLine::Parse(CommandLineWords());
    brontal::CSplashWnd::SetPicture(&brontal::CArtwork::ViewerSplash, "Qap");
    brontal::CSplashWnd::EnableAtStartup(SplashAtStartup(m_cmdInfo));
    brontal::CSplashWnd::ShowAtStartup(nullptr);

    // 4. The language pack.
    if (!LoadLanguagePack(m_strProgramDir))
        return false;

    // 5. to 7. Recent files, the font, the unit.
    auto* manager = new CQapDocManager;
    m_pDocManager = manager;
    manager->SetMaxDocsOpen(1000);
    manager->LoadRecentFiles();
    LoadFontFromProfile(kFontSection, g_font);
    LoadUnits();

    // 8. The perspective field's window class exists with the toolkit.
    // 9. The document template (resource 129).
    CString templateText;
    templateText.LoadString(IDR_QAPTYPE);
    // The description without the pattern it may end with: the file
    // dialogs add the pattern themselves.
    const brontal::CDocTemplateString tpl = brontal::CDocTemplateString::Parse(templateText);
    const wxString ext = wxString::FromUTF8(tpl.ExtensionWithoutDot().GetString());
    const CString description = tpl.FilterDescription();
    new wxDocTemplate(m_pDocManager,
                      description.IsEmpty() ? wxString("Qap Documents") : wxString::FromUTF8(description.GetString()),
                      ext.empty() ? wxString("*.*") : "*." + ext, wxString(), ext,
                      wxString::FromUTF8(tpl.fields[brontal::CDocTemplateString::regFileTypeId].GetString()),
                      "Qap View",
                      CLASSINFO(CQapDocument), CLASSINFO(CQapView));

    // 10. The main frame.
    if (!StartMainFrame(new CMainFrame(m_pDocManager)))
        return false;
    SetUnitPaneRefreshHook([this] {
        if (CMainFrame* frame = GetMainFrame())
            frame->UpdateUnitPane();
    });

    // 12. The command line: a new empty document, or the named file.
    if (m_cmdInfo.m_action == CQapCommandLine::Action::NewDocument) {
        if (!m_pDocManager->CreateNewDocument())
            return false;
    } else if (!ext.empty() && !IsDocumentFileName(m_cmdInfo.m_strPath, ext.utf8_string())) {
        // An exchange file (or any other) is no document: say how to read it
        // rather than the toolkit's "format could not be determined".
        brontal::CSplashWnd::Hide();
        CString text;
        text.Format(UINT(IDS_NOT_A_DOCUMENT), wxFileName(wxString::FromUTF8(m_cmdInfo.m_strPath))
                                                  .GetFullName()
                                                  .utf8_string()
                                                  .c_str());
        AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    } else if (!m_pDocManager->CreateDocument(wxString::FromUTF8(m_cmdInfo.m_strPath), wxDOC_SILENT)) {
        return false;
    }

    // 13. The unit pane filled; maximised, the splash on top.
    GetMainFrame()->UpdateUnitPane();
    ShowMainFrame();
    if (const char* bench = std::getenv("QAP_BENCH")) {
        m_strBenchmark = bench;
        Bind(wxEVT_IDLE, &CQapApp::RunBenchmarkWhenDrawn, this);
    }
    return true;
}

void CQapApp::RunBenchmarkWhenDrawn(wxIdleEvent& event)
{
    event.Skip();
    auto* view = m_pDocManager ? dynamic_cast<CQapView*>(m_pDocManager->GetCurrentView()) : nullptr;
    if (!view || view->m_nFrames == 0) {
        event.RequestMore();
        return;
    }
    Unbind(wxEVT_IDLE, &CQapApp::RunBenchmarkWhenDrawn, this);
    // The file of the measurement is imported as the import command does,
    // into the shaded view.
    view->OnDisplayMode(int(ID_MODE_SHADED));
    // The picture's size in pixels ("<width>x<height>"), so that a
    // comparison draws as many pixels as the other program.
    int width = 0, height = 0;
    if (const char* size = std::getenv("QAP_BENCH_SIZE");
        size && std::sscanf(size, "%dx%d", &width, &height) == 2 && width > 0 && height > 0 && view->GetCanvas()) {
        view->GetCanvas()->SetSize(width, height);
    }
    const int framesBefore = view->m_nFrames;
    const auto importStart = std::chrono::steady_clock::now();
    double readSeconds = 0.0;
    if (const char* file = std::getenv("QAP_BENCH_FILE")) {
        if (CQapDoc* doc = view->Doc()) {
            doc->ImportCadFile(BenchFileType(file), file);
            readSeconds = doc->LastReadSeconds();
        }
    }
    // The import's refit draws the first frame of the file; a frame is
    // drawn here only when it did not.
    if (view->m_nFrames == framesBefore)
        view->Redraw();
    const double firstFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
    std::printf("first shaded frame: %.3f s after start (scene pass %.3f s, %d x %d pixels)\n", firstFrame,
                view->LastFrameSeconds(), view->m_cx, view->m_cy);
    // Where the time went: the program's start (from the process's own
    // start, as the system counts it), the file's read, and the rest of the
    // import up to the first frame (the scene pass and the frame around it).
    auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    const auto now = std::chrono::steady_clock::now();
    const double sinceStart = SecondsSinceProcessStart();
    const double beforeApp = sinceStart < 0.0 ? -1.0 : sinceStart - seconds(m_started, now);
    std::printf("split: before the application %.3f s, start-up %.3f s, read %.3f s, after the read to the first "
                "frame %.3f s\n",
                beforeApp, seconds(m_started, importStart), readSeconds,
                seconds(importStart, now) - readSeconds);
    // The renderer measured (Mesa's software renderer under Xvfb).
    if (view->MakeCurrent()) {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::printf("renderer: %s\n", renderer ? renderer : "unknown");
    }
    if (m_strBenchmark == "turn") {
        view->Redraw(); // the display lists are built: the turn measures drawing alone
        const int culledBefore = g_nCulledMeshDraws;
        const long long sentBefore = g_nSentMeshIndices;
        const auto start = std::chrono::steady_clock::now();
        constexpr int kSteps = CQapView::kAnimationSteps;
        for (int i = 0; i < kSteps; ++i)
            view->RotateBy(1, 0, CQapView::kAnimationIncrement, false);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("turn of 90 degrees: %d frames in %.3f s, %.1f frames per second\n", kSteps, seconds,
                    kSteps / seconds);
        std::printf("meshes drawn with their hidden faces culled: %d\n", g_nCulledMeshDraws - culledBefore);
        std::printf("triangles sent per frame: %.0f\n", double(g_nSentMeshIndices - sentBefore) / 3.0 / kSteps);
    }
    std::fflush(stdout);
    for (wxDocument* doc : m_pDocManager->GetDocumentsVector())
        doc->Modify(false);
    m_pMainFrame->Close(true);
}

int CQapApp::ExitInstance()
{
    {
        CProfileBatch batch(AfxGetProfile());
        brontal::WriteFontToProfile(kFontSection, g_font);
        SaveUnits();
    }
    SetUnitPaneRefreshHook(nullptr);
    return EndInstance();
}

} // namespace qap
