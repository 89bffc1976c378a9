// The toolkit's file chooser answered as a user does, for the window tests
// of both programs: in a save chooser a name is typed into the name field
// (in the given folder) and Save pressed; in an open chooser the test asks
// whether the file is listed under the chosen filter (the filter's own
// test of the name, what the chooser's list shows), takes a picture, then
// selects the file and presses Open. One answer per chooser, in order.
#pragma once

#include "appshell/tests/gui/ScreenCapture.h"
#include "appshell/tests/gui/WindowTestEnvironment.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/gdicmn.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace guitest {

class CFileChooserTyping : public wxModalDialogHook {
public:
    struct SAnswer {
        std::filesystem::path folder;
        std::string name;           // typed (save) or selected (open)
        std::string picture;        // a picture of the chooser, when named
        std::string otherName;      // open: a second name to ask the filter about
        bool listed = false;        // open: the filter lists the name (filled in)
        bool otherListed = false;   // open: the filter lists the second name (filled in)
        bool answered = false;      // the chooser came and was answered (filled in)
        std::string filterName;     // the chosen filter's name as shown (filled in)
    };
    std::deque<SAnswer> answers;
    std::deque<SAnswer> done;

    // The next save chooser: name typed in folder.
    void Type(const std::filesystem::path& folder, const std::string& name, const std::string& picture = {})
    {
        SAnswer answer;
        answer.folder = folder;
        answer.name = name;
        answer.picture = picture;
        answers.push_back(answer);
    }
    // The next open chooser: name selected in folder, otherName asked of
    // the filter too.
    void Pick(const std::filesystem::path& folder, const std::string& name, const std::string& picture,
              const std::string& otherName)
    {
        Type(folder, name, picture);
        answers.back().otherName = otherName;
    }

    CFileChooserTyping() { Register(); }
    ~CFileChooserTyping() override { Unregister(); }
    CFileChooserTyping(const CFileChooserTyping&) = delete;
    CFileChooserTyping& operator=(const CFileChooserTyping&) = delete;

    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        // The toolkit's file dialog enters its modal state in two steps:
        // one answer each.
        if (!files || files == m_answered || answers.empty())
            return wxID_NONE;
        m_answered = files;
        SAnswer answer = answers.front();
        answers.pop_front();
        wxTheApp->CallAfter([this, files, answer]() mutable { Answer(*files, answer); });
        return wxID_NONE;
    }
    // A chooser made next may stand at the same address: a closed one is
    // forgotten.
    void Exit(wxDialog* dialog) override
    {
        if (dialog == m_answered)
            m_answered = nullptr;
    }

private:
    struct SFilterInfo {
        int contains;
        const char* filename;
        const char* uri;
        const char* displayName;
        const char* mimeType;
    };
    static constexpr int kFilterFilename = 1 << 0;
    static constexpr int kFilterDisplayName = 1 << 2;
    static constexpr int kResponseAccept = -3;
    static constexpr int kSettleRounds = 10;
    static constexpr int kSettleMs = 30;

    template <class F> static F Toolkit(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name)); }

    static void Settle()
    {
        for (int i = 0; i < kSettleRounds; ++i) {
            wxYield();
            wxMilliSleep(kSettleMs);
        }
    }

    void Answer(wxFileDialog& files, SAnswer& answer)
    {
        void* chooser = files.GetHandle();
        if (void* shown = Toolkit<void* (*)(void*)>("gtk_file_chooser_get_filter")(chooser))
            if (const char* name = Toolkit<const char* (*)(void*)>("gtk_file_filter_get_name")(shown))
                answer.filterName = name;
        const std::string folder = answer.folder.string();
        Toolkit<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder")(chooser, folder.c_str());
        if (files.HasFlag(wxFD_SAVE)) {
            // The name field holds what the user typed, nothing else.
            Toolkit<void (*)(void*, const char*)>("gtk_file_chooser_set_current_name")(chooser, answer.name.c_str());
        } else {
            const std::string path = (answer.folder / answer.name).string();
            void* filter = Toolkit<void* (*)(void*)>("gtk_file_chooser_get_filter")(chooser);
            const SFilterInfo info{kFilterFilename | kFilterDisplayName, path.c_str(), nullptr, answer.name.c_str(),
                                   nullptr};
            auto admits = Toolkit<int (*)(void*, const SFilterInfo*)>("gtk_file_filter_filter");
            answer.listed = filter && admits(filter, &info);
            if (!answer.otherName.empty()) {
                const std::string other = (answer.folder / answer.otherName).string();
                const SFilterInfo otherInfo{kFilterFilename | kFilterDisplayName, other.c_str(), nullptr,
                                            answer.otherName.c_str(), nullptr};
                answer.otherListed = filter && admits(filter, &otherInfo);
            }
            Toolkit<int (*)(void*, const char*)>("gtk_file_chooser_select_filename")(chooser, path.c_str());
        }
        Settle();
        if (!answer.picture.empty())
            // The whole screen: the toolkit's chooser has no rectangle of ours.
            SnapshotRect(wxRect(wxPoint(0, 0), wxGetDisplaySize()), answer.picture.c_str());
        answer.answered = true;
        done.push_back(answer);
        Toolkit<void (*)(void*, int)>("gtk_dialog_response")(chooser, kResponseAccept);
    }

    wxFileDialog* m_answered = nullptr;
};

// One Save As of a table of them: the name typed, the file it must give,
// and whether that file exists already (the program asks before replacing
// it; the test answers Yes).
struct SSaveAsCase {
    const char* typed;
    const char* written;
    bool asksToReplace;
};

// Runs Save As (saveAs sends the command as its menu item does) once per
// case, in order, typing each name into the program's chooser in folder;
// checks the chooser's filter name, the file written, the document's new
// path (documentPath) and the replace question. A picture of the first
// chooser is taken when picture is named.
inline void RunSaveAsCases(CFileChooserTyping& chooser, const std::filesystem::path& folder,
                           const std::vector<SSaveAsCase>& cases, const std::string& filterName,
                           const std::function<void()>& saveAs,
                           const std::function<std::filesystem::path()>& documentPath, const std::string& picture)
{
    for (const SSaveAsCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Boxes().Clear();
        if (c.asksToReplace)
            Boxes().QueueAnswer(IDYES);
        chooser.Type(folder, c.typed, &c == &cases.front() ? picture : std::string());
        const size_t before = chooser.done.size();
        saveAs();
        ASSERT_EQ(chooser.done.size(), before + 1) << "no chooser came";
        EXPECT_EQ(chooser.done.back().filterName, filterName);
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / c.written));
        EXPECT_EQ(documentPath(), folder / c.written);
        ASSERT_EQ(Boxes().GetCalls().size(), c.asksToReplace ? 1u : 0u);
        if (c.asksToReplace) {
            EXPECT_NE(Boxes().GetCalls()[0].text.std().find(std::string(c.written) + " already exists"),
                      std::string::npos);
        }
    }
}

} // namespace guitest
