#include "appshell/CDlgAbout.h"

#include "appshell/CArtwork.h"

#include <wx/statbmp.h>

namespace brontal {

namespace {

// Gives the picture control 18017 the about picture, when the layout has one.
void SetPicture(CPackDialog& dialog)
{
    if (auto* picture = dialog.GetItem<wxStaticBitmap>(CDlgAbout::IDC_PICTURE))
        picture->SetBitmap(CArtwork::GetBitmap(CArtwork::IDB_ABOUT));
}

} // namespace

CDlgAbout::CDlgAbout(wxWindow* parent) : CPackDialog(parent, IDD)
{
    if (!IsLoaded())
        return;
    Bind(wxEVT_BUTTON, &CDlgAbout::OnAddress, this, IDC_ADDRESS);
    Bind(wxEVT_BUTTON, &CDlgAbout::OnAuthors, this, IDC_AUTHORS);
    // Only the viewer's layout has the contact button.
    Bind(wxEVT_BUTTON, &CDlgAbout::OnContact, this, IDC_CONTACT);
}

bool CDlgAbout::OnInitDialog()
{
    SetPicture(*this);
    Layout();
    Fit();
    // On the main window, where the user looks (not in the middle of a
    // large screen, away from a smaller main window).
    CentreOnParent();
    return true;
}

void CDlgAbout::OnAddress(wxCommandEvent&)
{
    CDlgAboutAdress dialog;
    dialog.DoModal();
}

void CDlgAbout::OnAuthors(wxCommandEvent&)
{
    CDlgAboutAuthors dialog;
    dialog.DoModal();
}

void CDlgAbout::OnContact(wxCommandEvent&)
{
    CDlgAboutEMail dialog;
    dialog.DoModal();
}

CDlgAboutAdress::CDlgAboutAdress(wxWindow* parent) : CPackDialog(parent, IDD) {}

bool CDlgAboutAdress::OnInitDialog()
{
    SetPicture(*this);
    return true;
}

CDlgAboutAuthors::CDlgAboutAuthors(wxWindow* parent) : CPackDialog(parent, IDD) {}

CDlgAboutEMail::CDlgAboutEMail(wxWindow* parent) : CPackDialog(parent, IDD) {}

} // namespace brontal
