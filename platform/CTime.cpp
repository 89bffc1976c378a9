/*
 * Turns a count of seconds into calendar fields or text and back through the C library. The field
 * readers and Format break the count down afresh through GetLocalTm, so their results follow the
 * process's time zone, while FormatGmt goes through GetGmtTm. Both kinds of text end in FormatTm,
 * whose day and month names depend on the LC_TIME locale, so AfxSetTimeLocale has to run before
 * texts in another language are made.
 */
#include "platform/CTime.h"

#include <clocale>
#include <cstring>
#include <strings.h>
#include <string>

#include "platform/CArchive.h"
#include "platform/StringTable.h"

namespace {

constexpr size_t kMaxTimeText = 128; // the framework's buffer, terminator included

CString FormatTm(const struct tm& tm, const char* format)
{
    if (!format || !*format)
        return CString();
    char buffer[kMaxTimeText];
    // strftime answers 0 when the text and its terminator do not fit, and the buffer's contents
    // are then unspecified, so the count is tested before the buffer is read.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return n == 0 ? CString() : CString(buffer, int(n));
}

} // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = dst;
    // mktime normalises fields outside their range, so 31 April becomes 1 May.
    const time_t t = std::mktime(&tm);
    m_time = LONGLONG(t);
}

CTime CTime::GetCurrentTime()
{
    return CTime(LONGLONG(std::time(nullptr)));
}

bool CTime::GetLocalTm(struct tm* out) const
{
    const time_t t = time_t(m_time);
    return out && localtime_r(&t, out) != nullptr;
}

bool CTime::GetGmtTm(struct tm* out) const
{
    const time_t t = time_t(m_time);
    return out && gmtime_r(&t, out) != nullptr;
}

int CTime::GetYear() const
{
    struct tm tm {};
    return GetLocalTm(&tm) ? tm.tm_year + 1900 : 0;
}

int CTime::GetMonth() const
{
    struct tm tm {};
    return GetLocalTm(&tm) ? tm.tm_mon + 1 : 0;
}

int CTime::GetDay() const
{
    struct tm tm {};
    return GetLocalTm(&tm) ? tm.tm_mday : 0;
}

int CTime::GetHour() const
{
    struct tm tm {};
    // 0 is also midnight; a caller that must tell a failure apart calls GetLocalTm itself.
    return GetLocalTm(&tm) ? tm.tm_hour : 0;
}

int CTime::GetMinute() const
{
    struct tm tm {};
    return GetLocalTm(&tm) ? tm.tm_min : 0;
}

int CTime::GetSecond() const
{
    struct tm tm {};
    return GetLocalTm(&tm) ? tm.tm_sec : 0;
}

int CTime::GetDayOfWeek() const
{
    struct tm tm {};
    return GetLocalTm(&tm) ? tm.tm_wday + 1 : 0;
}

CString CTime::Format(const char* format) const
{
    struct tm tm {};
    return GetLocalTm(&tm) ? FormatTm(tm, format) : CString();
}

CString CTime::Format(UINT formatId) const
{
    CString format;
    if (!AfxLoadString(formatId, format))
        return CString();
    return Format(format.GetString());
}

CString CTime::FormatGmt(const char* format) const
{
    struct tm tm {};
    return GetGmtTm(&tm) ? FormatTm(tm, format) : CString();
}

CArchive& operator<<(CArchive& ar, CTime time)
{
    return ar << time.m_time;
}

CArchive& operator>>(CArchive& ar, CTime& time)
{
    return ar >> time.m_time;
}

bool AfxSetTimeLocale(const char* language)
{
    static const struct {
        const char* language;
        const char* locales[4];
    } kNames[] = {
        {"German", {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de"}},
        {"English", {"en_US.UTF-8", "en_US.utf8", "en_GB.UTF-8", "en_US"}},
        {"French", {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "fr"}},
        {"Chinese", {"zh_CN.UTF-8", "zh_CN.utf8", "zh_CN", "zh"}},
    };
    // A null name would only query setlocale and an empty one would select the environment's
    // locale, so both go straight to "C".
    if (language && *language) {
        for (const auto& entry : kNames) {
            if (strcasecmp(language, entry.language) != 0)
                continue;
            // The first installed name wins, so the order is the order of preference.
            for (const char* name : entry.locales)
                if (std::setlocale(LC_TIME, name))
                    return true;
            std::setlocale(LC_TIME, "C");
            return false;
        }
        if (std::setlocale(LC_TIME, language))
            return true;
    }
    std::setlocale(LC_TIME, "C");
    return false;
}
