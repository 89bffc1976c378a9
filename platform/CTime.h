// Points in time as seconds since 1 January 1970 UTC (64 bits), shown in
// local time.
#pragma once

#include <ctime>

#include "platform/CString.h"

class CArchive;

class CTime {
public:
    CTime() = default;
    CTime(LONGLONG time) : m_time(time) {}
    // Local date and time; dst < 0 lets the C library decide about daylight
    // saving. A date that cannot be represented gives the time -1.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CTime GetCurrentTime();

    LONGLONG GetTime() const { return m_time; }
    // Broken-down local (or UTC) time; false when the time cannot be shown.
    bool GetLocalTm(struct tm* out) const;
    bool GetGmtTm(struct tm* out) const;
    int GetYear() const;
    int GetMonth() const;     // 1 to 12
    int GetDay() const;       // 1 to 31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday to 7 = Saturday

    // The local time through strftime, in the process's time locale (the
    // program sets it with AfxSetTimeLocale). As in the framework, a result
    // longer than 127 characters, or a time that cannot be shown, gives an
    // empty text.
    CString Format(const char* format) const;
    // The same with the format text of this number (the language's date
    // format, for example); empty when there is no such text.
    CString Format(UINT formatId) const;
    CString FormatGmt(const char* format) const;

    friend bool operator==(CTime a, CTime b) { return a.m_time == b.m_time; }
    friend auto operator<=>(CTime a, CTime b) { return a.m_time <=> b.m_time; }

    // The 64-bit value, low double word first.
    friend CArchive& operator<<(CArchive& ar, CTime time);
    friend CArchive& operator>>(CArchive& ar, CTime& time);

private:
    LONGLONG m_time = 0;
};

// Sets the C library's time locale (LC_TIME) from a language name as the
// original run-time library knew them ("German", "English", "French",
// "Chinese"), or from a locale name as it stands. Falls back to "C" and
// answers false when no matching locale is installed.
bool AfxSetTimeLocale(const char* language);
