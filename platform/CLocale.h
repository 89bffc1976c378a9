// Formatting in the C locale whatever the process locale is: numbers in
// files and texts always use '.' as the decimal point.
#pragma once

#include <cstdarg>
#include <string>

// vsnprintf/snprintf into a std::string, under the C locale on this thread.
std::string FormatCLocaleV(const char* format, va_list args);
std::string FormatCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Switches this thread to the C locale while it lives.
class CCLocaleScope {
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    void* m_previous;
};
