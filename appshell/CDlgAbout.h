// The about box (layout 100) of both programs with its pages for the maker's
// address (7820, button 7801) and the authors (7830, button 7803); the
// viewer's box also has the contact page (7840, button 7841).
#pragma once

#include "appshell/CPackDialog.h"

namespace brontal {

class CDlgAbout : public CPackDialog {
public:
    enum : UINT { IDD = 100, IDC_PICTURE = 18017, IDC_ADDRESS = 7801, IDC_AUTHORS = 7803, IDC_CONTACT = 7841 };
    explicit CDlgAbout(wxWindow* parent = nullptr);

    // Sets the picture and centres the box (DoModal calls it).
    bool OnInitDialog() override;

private:
    void OnAddress(wxCommandEvent&);
    void OnAuthors(wxCommandEvent&);
    void OnContact(wxCommandEvent&);
};

class CDlgAboutAdress : public CPackDialog {
public:
    enum : UINT { IDD = 7820 };
    explicit CDlgAboutAdress(wxWindow* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

class CDlgAboutAuthors : public CPackDialog {
public:
    enum : UINT { IDD = 7830 };
    explicit CDlgAboutAuthors(wxWindow* parent = nullptr);
};

// The viewer's contact page: how to reach the maker by e-mail (the text is
// the language pack's).
class CDlgAboutEMail : public CPackDialog {
public:
    enum : UINT { IDD = 7840 };
    explicit CDlgAboutEMail(wxWindow* parent = nullptr);
};

} // namespace brontal
