/*
 * Sends message boxes and beeps to one process-wide service, with a stderr fallback while none is
 * installed. The free functions normalise null texts and captions, then call whichever service
 * GetMessageBoxService answers at that moment. The fallback and the recording service share
 * DefaultMessageBoxAnswer, so an unattended run gets the same answer from either.
 */
#include "platform/MessageBox.h"

#include <cstdio>

#include "platform/StringTable.h"

namespace {

// Headless default: the text goes to stderr, the default button answers.
class CStderrMessageBoxService : public IMessageBoxService {
public:
    int Show(const char* text, const char* caption, UINT type, UINT) override
    {
        if (caption && *caption)
            std::fprintf(stderr, "[%s] %s\n", caption, text ? text : "");
        else
            std::fprintf(stderr, "%s\n", text ? text : "");
        return DefaultMessageBoxAnswer(type);
    }
    void Beep(UINT) override {}
};

CStderrMessageBoxService g_stderrService;
IMessageBoxService* g_service = nullptr;

} // namespace

IMessageBoxService* SetMessageBoxService(IMessageBoxService* service)
{
    IMessageBoxService* previous = g_service;
    g_service = service;
    return previous;
}

IMessageBoxService& GetMessageBoxService()
{
    return g_service ? *g_service : g_stderrService;
}

int DefaultMessageBoxAnswer(UINT type)
{
    static const int kOk[] = {IDOK};
    static const int kOkCancel[] = {IDOK, IDCANCEL};
    static const int kAbortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
    static const int kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static const int kYesNo[] = {IDYES, IDNO};
    static const int kRetryCancel[] = {IDRETRY, IDCANCEL};
    static const int kCancelTryContinue[] = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    const int* buttons = kOk;
    size_t count = 1;
    // Masking drops the icon, default-button and modality bits; a button type not listed is
    // treated as MB_OK.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = kOkCancel; count = 2; break;
    case MB_ABORTRETRYIGNORE: buttons = kAbortRetryIgnore; count = 3; break;
    case MB_YESNOCANCEL: buttons = kYesNoCancel; count = 3; break;
    case MB_YESNO: buttons = kYesNo; count = 2; break;
    case MB_RETRYCANCEL: buttons = kRetryCancel; count = 2; break;
    case MB_CANCELTRYCONTINUE: buttons = kCancelTryContinue; count = 3; break;
    default: break;
    }
    // MB_DEFBUTTON2 is 0x0100, so the shift gives index 1, which is IDNO for MB_YESNO.
    // MB_DEFBUTTON3 gives 2, beyond that box's two buttons, and falls back to IDYES.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return buttons[index < count ? index : 0];
}

int AfxMessageBox(const char* text, UINT type, UINT helpId)
{
    return GetMessageBoxService().Show(text ? text : "", nullptr, type, helpId);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId)
{
    CString text;
    if (!AfxLoadString(textId, text))
        text.Format("String %u", textId);
    // UINT(-1), the default argument, means that no help id was given; the text's number then
    // serves as one.
    return GetMessageBoxService().Show(text, nullptr, type, helpId == UINT(-1) ? textId : helpId);
}

int MessageBox(const char* text, const char* caption, UINT type)
{
    // A null caption becomes "" because null would tell the service to use the program's name.
    return GetMessageBoxService().Show(text ? text : "", caption ? caption : "", type, 0);
}

BOOL MessageBeep(UINT type)
{
    GetMessageBoxService().Beep(type);
    return TRUE;
}

int CRecordingMessageBoxService::Show(const char* text, const char* caption, UINT type, UINT helpId)
{
    // hasCaption tells a null caption from an empty one, since both are stored as an empty string.
    m_calls.push_back(Call{CString(text ? text : ""), CString(caption ? caption : ""), caption != nullptr, type, helpId});
    if (m_answers.empty())
        return DefaultMessageBoxAnswer(type);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}
