// What the window tests of the viewer's dialogs use: the running toolkit
// with the viewer's English pack (GuiMain.cpp), a parent window, a dialog
// host that shows every dialog modeless and lets the test drive it, and
// pictures of a window written to <build>/viewer/dialogs/screenshots/.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "appshell/tests/gui/WindowTestEnvironment.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "viewer/dialogs/DialogHost.h"

namespace dlgtest {

// The parent of the dialogs (a frame shown for the whole run).
wxWindow* Parent();
// The recorded message boxes (cleared by each DriveScope).
using guitest::Boxes;
// Lets the X server map and paint what was shown.
void Settle();
// Writes the picture of a shown window; answers it.
wxImage Snapshot(wxWindow& window, const char* name);

// The control of that number in a window, failing the test when it is not
// there or not of that class.
template <class T>
T& Control(wxWindow& window, int id)
{
    T* control = dynamic_cast<T*>(window.FindWindow(id));
    if (!control) {
        ADD_FAILURE() << "no control " << id;
        static T* none = nullptr;
        return *none;
    }
    return *control;
}

// Typing into an edit: the text and the modified flag.
inline void Type(wxWindow& window, int id, const char* text)
{
    auto& edit = Control<wxTextCtrl>(window, id);
    edit.ChangeValue(wxString::FromUTF8(text));
    edit.MarkDirty();
}
inline std::string Text(wxWindow& window, int id)
{
    return Control<wxTextCtrl>(window, id).GetValue().utf8_string();
}
// A click on a button of the window (the event goes up to the dialog).
void Click(wxWindow& window, int id);
// A click on a check box: its state turns and the window hears of it.
void ClickCheck(wxWindow& window, int id);

// Drivers of the dialogs that the code under test runs: each dialog the
// host is asked to run is shown modeless and handed to the next driver,
// which presses its buttons; the host answers the dialog's end code. A
// dialog without a driver fails the test and ends with 0.
using Driver = std::function<void(wxDialog&)>;
class DriveScope {
public:
    DriveScope();
    ~DriveScope();
    void Then(Driver driver) { m_drivers.push_back(std::move(driver)); }
    // Answers of the colour dialog: the colour to pick (none: cancel).
    void PickColor(COLORREF colour) { m_colours.push_back(colour); }
    // Answer of the file dialog: path and 0-based filter (empty: cancel).
    void ChooseFile(const char* path, int filterIndex)
    {
        m_path = path;
        m_filter = filterIndex;
    }
    int DialogsRun() const { return m_runs; }
    bool AllDriven() const { return m_drivers.empty(); }

private:
    qap::DialogHost m_previous;
    std::deque<Driver> m_drivers;
    std::deque<COLORREF> m_colours;
    std::string m_path;
    int m_filter = 0;
    int m_runs = 0;
    int m_depth = 0;
};

} // namespace dlgtest
