// The tips of the day: one tip per line of a text file, read one at a time,
// with the reading position and the file's time stamp kept in profile
// section "Tip" so that the next start continues where the last one stopped
// and a new file starts from its beginning.
#pragma once

#include "platform/CString.h"
#include "platform/Profile.h"

#include <cstdio>

namespace brontal {

class CTipReader {
public:
    enum : UINT {
        IDS_TIP_FILE_ABSENT = 14023,  // the tip shown when the file is missing
        IDS_TIP_FILE_CORRUPT = 14024, // the message when it cannot be read
    };

    // Reads the profile, opens the file and reads the first tip. When the
    // file cannot be opened the tip is string IDS_TIP_FILE_ABSENT.
    explicit CTipReader(const char* path = "tips.txt", CProfile& profile = AfxGetProfile());
    // Stores the position behind the last tip shown ("FilePos").
    ~CTipReader();
    CTipReader(const CTipReader&) = delete;
    CTipReader& operator=(const CTipReader&) = delete;

    bool IsFileOpen() const { return m_file != nullptr; }
    const CString& GetTip() const { return m_strTip; }
    bool GetShowAtStartup() const { return m_bStartup; }

    // Reads the next tip, starting over at the end of the file.
    void GetNextTipString();

    // Stores the show-at-start-up choice ("StartUp" 1 means: do not show).
    void StoreShowAtStartup(bool show);

    // The file's creation time as the profile keeps it (ctime form, without
    // trailing blanks and line ends); empty when it cannot be converted.
    static CString TimeStampOf(std::FILE* file);

private:
    CProfile& m_profile;
    std::FILE* m_file = nullptr;
    CString m_strTip;
    bool m_bStartup = true;
};

} // namespace brontal
