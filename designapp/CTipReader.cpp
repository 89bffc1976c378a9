/*
 * Reads tips from a text file line by line and keeps its place between runs in the profile. The
 * constructor goes on at the stored position when the file's time stamp matches the stored one, or
 * else starts at 0, and reads a tip at once. Between calls the place is held by the open file
 * itself, and the destructor stores it.
 */
#include "designapp/CTipReader.h"

#include "platform/MessageBox.h"

#include <sys/stat.h>

#include <ctime>

namespace brontal {

namespace {

constexpr const char* kSection = "Tip";
constexpr int kLineBytes = 1000; // one line: at most 999 characters and the terminator

bool IsTipLine(const char* line)
{
    // The first character decides: indented and empty lines and those starting with a semicolon
    // are no tips.
    return line[0] != ' ' && line[0] != '\t' && line[0] != '\n' && line[0] != '\r' && line[0] != ';';
}

} // namespace

CTipReader::CTipReader(const char* path, CProfile& profile) : m_profile(profile)
{
    // Stored the other way round: a missing entry or 0 means show, 1 means do not show.
    m_bStartup = m_profile.GetProfileInt(kSection, "StartUp", 0) == 0;
    const long position = long(int(m_profile.GetProfileInt(kSection, "FilePos", 0)));

    m_file = std::fopen(path, "r");
    if (!m_file) {
        m_strTip.LoadString(IDS_TIP_FILE_ABSENT);
        return;
    }

    const CString stamp = TimeStampOf(m_file);
    if (stamp.IsEmpty())
        return; // the file stays open without a tip
    long start = position;
    if (stamp != m_profile.GetProfileString(kSection, "TimeStamp", "")) {
        // The old position belongs to the former content and could fall into the middle of a line.
        start = 0;
        m_profile.WriteProfileString(kSection, "TimeStamp", stamp);
    }
    if (std::fseek(m_file, start, SEEK_SET) != 0)
        AfxMessageBox(IDS_TIP_FILE_CORRUPT, MB_OK);
    else
        GetNextTipString();
}

CTipReader::~CTipReader()
{
    if (m_file) {
        const long position = std::ftell(m_file);
        // ftell answers -1 on failure; the position stored before is then kept.
        if (position >= 0)
            m_profile.WriteProfileInt(kSection, "FilePos", int(position));
        std::fclose(m_file);
    }
}

CString CTipReader::TimeStampOf(std::FILE* file)
{
    struct stat info {};
    if (fstat(fileno(file), &info) != 0)
        return CString();
    char buffer[26 + 64] = {};
    const time_t created = info.st_ctime;
    if (!ctime_r(&created, buffer))
        return CString();
    CString stamp(buffer);
    // ctime_r ends its text with a newline, which has to go before the stamp is compared and
    // stored.
    stamp.TrimRight(" \t\r\n");
    return stamp;
}

void CTipReader::GetNextTipString()
{
    if (!m_file)
        return;
    char line[kLineBytes];
    // At most one pass round the file: a file with no tip line at all must
    // not keep us reading for ever.
    bool wrapped = false;
    for (;;) {
        if (std::fgets(line, sizeof line, m_file)) {
            if (IsTipLine(line)) {
                m_strTip = line;
                return;
            }
            continue;
        }
        // A second end of file means that the lines before the starting position have been tried
        // as well.
        if (wrapped) {
            m_strTip.LoadString(IDS_TIP_FILE_ABSENT);
            return;
        }
        wrapped = true;
        // Clears a read error too, which fseek would leave set along with the end-of-file mark it
        // resets.
        std::clearerr(m_file);
        if (std::fseek(m_file, 0, SEEK_SET) != 0)
            AfxMessageBox(IDS_TIP_FILE_CORRUPT, MB_OK);
    }
}

void CTipReader::StoreShowAtStartup(bool show)
{
    m_bStartup = show;
    m_profile.WriteProfileInt(kSection, "StartUp", show ? 0 : 1);
}

} // namespace brontal
