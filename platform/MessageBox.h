// Message boxes and beeps through one replaceable service.
//
// Code below the GUI asks the user through AfxMessageBox and MessageBox;
// the GUI plugs real dialogs in with SetMessageBoxService. Without one, a
// headless default writes the text to stderr and answers the default
// button. Tests install a CRecordingMessageBoxService, which keeps every
// call and answers as told.
#pragma once

#include <deque>
#include <vector>

#include "platform/CString.h"

// Buttons.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x0006;
// Icons.
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFBUTTON4 = 0x0300;
// Modality (accepted, no effect here).
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFMASK = 0x0F00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// The sound of MessageBeep for a plain beep.
constexpr UINT MB_SIMPLEBEEP = 0xFFFFFFFFu;

class IMessageBoxService {
public:
    virtual ~IMessageBoxService() = default;
    // Shows the text and answers the button pressed (IDOK, IDYES, ...).
    // caption is null when the program's name is meant.
    virtual int Show(const char* text, const char* caption, UINT type, UINT helpId) = 0;
    virtual void Beep(UINT type) = 0;
};

// Installs a service (null: the headless default); answers the previous
// one (null when the default was in force). The caller keeps ownership.
IMessageBoxService* SetMessageBoxService(IMessageBoxService* service);
IMessageBoxService& GetMessageBoxService();

// The answer of the default button of a box of this type.
int DefaultMessageBoxAnswer(UINT type);

int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
// The text with this number (through the string chain); a missing text
// shows as "String <id>" so that it is noticed.
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = UINT(-1));
// A box with its own caption.
int MessageBox(const char* text, const char* caption, UINT type = MB_OK);
BOOL MessageBeep(UINT type);

// Keeps every call; answers from the queue of answers, or with the default
// button when the queue is empty.
class CRecordingMessageBoxService : public IMessageBoxService {
public:
    struct Call {
        CString text;
        CString caption;
        bool hasCaption;
        UINT type;
        UINT helpId;
    };

    int Show(const char* text, const char* caption, UINT type, UINT helpId) override;
    void Beep(UINT type) override { m_beeps.push_back(type); }

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<Call>& GetCalls() const { return m_calls; }
    const std::vector<UINT>& GetBeeps() const { return m_beeps; }
    void Clear()
    {
        m_calls.clear();
        m_beeps.clear();
        m_answers.clear();
    }

private:
    std::vector<Call> m_calls;
    std::vector<UINT> m_beeps;
    std::deque<int> m_answers;
};

// Installs a service for the lifetime of the scope.
class CMessageBoxServiceScope {
public:
    explicit CMessageBoxServiceScope(IMessageBoxService& service) : m_previous(SetMessageBoxService(&service)) {}
    ~CMessageBoxServiceScope() { SetMessageBoxService(m_previous); }
    CMessageBoxServiceScope(const CMessageBoxServiceScope&) = delete;
    CMessageBoxServiceScope& operator=(const CMessageBoxServiceScope&) = delete;

private:
    IMessageBoxService* m_previous;
};
