/*
 * Runs message boxes, host hooks and time archiving without a real window and compares the results
 * with fixed values. A recorder takes over from the headless default for as long as its scope
 * object lives. Calls made inside the block land in the recorder's lists, which are read after the
 * block, so the recorder is declared outside it. The time test writes through one archive and
 * reads the same memory file through a second.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/CTime.h"
#include "platform/HostHooks.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

namespace {

TEST(MessageBox, DefaultButtonAnswers)
{
    // The answer follows from the button set and the default-button flag together: MB_YESNO with
    // MB_DEFBUTTON2 picks the second of Yes and No, so IDNO. The icon bits do not change it.
    const struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONSTOP, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK}, // no third button: the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
    // Without a service the headless default answers the default button.
    EXPECT_EQ(AfxMessageBox("headless question", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST(MessageBox, RecordingServiceKeepsCallsAndAnswersAsTold)
{
    AfxGetLanguageStringTable().Set(13007, "Error");
    CRecordingMessageBoxService sink;
    {
        CMessageBoxServiceScope scope(sink);
        // A queued answer serves one call: the first question takes IDYES, and the same question
        // asked again falls back to its default button, IDNO.
        sink.QueueAnswer(IDYES);
        EXPECT_EQ(AfxMessageBox("Cancel?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDYES);
        EXPECT_EQ(AfxMessageBox("Cancel?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
        EXPECT_EQ(AfxMessageBox(13007u, MB_ICONSTOP), IDOK);
        AfxMessageBox(99999u);
        EXPECT_EQ(MessageBox("Syntax error in line 3", "Error", MB_ICONERROR), IDOK);
        MessageBeep(MB_ICONEXCLAMATION);
    }
    // The table is reached through a global function and outlives this test, so it is emptied
    // before other tests look up texts.
    AfxGetLanguageStringTable().Clear();
    ASSERT_EQ(sink.GetCalls().size(), 5u);
    EXPECT_EQ(sink.GetCalls()[0].text, "Cancel?");
    EXPECT_EQ(sink.GetCalls()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_FALSE(sink.GetCalls()[0].hasCaption);
    EXPECT_EQ(sink.GetCalls()[2].text, "Error");
    EXPECT_EQ(sink.GetCalls()[2].helpId, 13007u);
    EXPECT_EQ(sink.GetCalls()[3].text, "String 99999");
    EXPECT_TRUE(sink.GetCalls()[4].hasCaption);
    EXPECT_EQ(sink.GetCalls()[4].caption, "Error");
    EXPECT_EQ(sink.GetBeeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    // The scope put the headless default back.
    EXPECT_EQ(&GetMessageBoxService() == &sink, false);
}

TEST(HostHooks, HeadlessDefaultsAndRecording)
{
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    // The headless registry reports the write as done but keeps nothing, so the read after it
    // fails.
    EXPECT_TRUE(RegSetClassesRootString(".prj", "", "Brontal.Document"));
    CString value;
    EXPECT_FALSE(RegGetClassesRootString(".prj", "", value));
    OSVERSIONINFO info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwOSVersionInfoSize, sizeof info);

    CRecordingHostHooks hooks;
    int window = 0;
    // The pointer serves only as a non-null identity to compare. No CWnd lies behind it, so
    // nothing may call through it.
    hooks.m_mainWindow = reinterpret_cast<CWnd*>(&window);
    hooks.m_onMessage = [](const CRecordingHostHooks::Message& m) { return LRESULT(m.wParam * 10); };
    {
        CHostHooksScope scope(hooks);
        EXPECT_EQ(AfxGetMainWnd(), hooks.m_mainWindow);
        EXPECT_EQ(SendMessage(AfxGetMainWnd(), WM_PROGRESS, 8, 25), 80);
        EXPECT_EQ(SendMessage(nullptr, WM_PROGRESS, 8, 30), 0); // no window: nothing sent
        hooks.SetKeyDown(VK_ESCAPE, true);
        EXPECT_NE(GetAsyncKeyState(VK_ESCAPE), 0);
        hooks.SetKeyDown(VK_ESCAPE, false);
        EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
        AfxUpdateAllViews();
        EXPECT_TRUE(RegSetClassesRootString("Brontal.Document", "", "Pass design"));
        EXPECT_TRUE(RegGetClassesRootString("Brontal.Document", "", value));
        EXPECT_EQ(value, "Pass design");
    }
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // Only the send with a window is recorded: lParam 25 is from the first call, and the
    // null-window call with 30 left no entry.
    ASSERT_EQ(hooks.m_messages.size(), 1u);
    EXPECT_EQ(hooks.m_messages[0].message, 0x405u);
    EXPECT_EQ(hooks.m_messages[0].lParam, 25);
    EXPECT_EQ(hooks.m_viewUpdates, 1);
}

TEST(TimeArchive, StoresTheSixtyFourBitValueLowWordFirst)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << CTime(1700000000) << CTime(-1);
        // Closing flushes what the archive still buffers, so the file's bytes are complete before
        // they are compared.
        ar.Close();
    }
    // 1700000000 is 0x6553F100, which gives 00 F1 53 65 and then a high word of zeros. For -1 the
    // high word must be FF too, or it would read back as a large positive time.
    const std::vector<BYTE> expected = {0x00, 0xF1, 0x53, 0x65, 0x00, 0x00, 0x00, 0x00,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(file.GetBufferBytes(), expected);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CTime a;
    CTime b;
    ar >> a >> b;
    EXPECT_EQ(a.GetTime(), 1700000000);
    EXPECT_EQ(b.GetTime(), -1);
}

} // namespace
