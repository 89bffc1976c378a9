/*
 * Keeps sections of typed entries (text, 32-bit numbers, bytes) in memory and mirrors them in an
 * ini-like text file that other programs may write too. Lookups compare the file's signature with
 * the one taken at the last load and parse the file again when they differ; FromText and ToText
 * convert between the file's text and m_sections. Writing methods hand an edit function to Change,
 * which locks, reloads, applies the edit to the fresh contents and lets WriteLocked save them.
 * BeginBatch and EndBatch hold the locks over several edits, so that they are saved together. The
 * mutex is recursive because locked methods call one another.
 */
#include "platform/Profile.h"

#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/NumberFormat.h"
#include "platform/TempFile.h"
#include "platform/TextLines.h"

namespace {

// A file larger than this is no profile of ours; it is ignored whole.
constexpr std::streamoff kMaxProfileBytes = 16 * 1024 * 1024;

// Folds only A to Z, whatever the locale: bytes from 0x80 up must match exactly. The lengths are
// compared first, which keeps a[i] in range.
bool EqualNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix.c_str());
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The test e > b stops the second loop on a text of blanks only, which gives an empty result.
std::string TrimSpaces(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Answers -1 for anything but a hex digit; callers test for that before they combine digits.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char kHex[] = "0123456789abcdef";

// The inverse of Unquote. Control characters become escapes, so a value with line breaks still
// takes one line of the file; bytes from 0x80 up pass unchanged.
std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Without the cast a signed char from 0x80 up would be negative and be taken for a
            // control character.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                out += "\\x";
                out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the
// closing quote. False when the text is damaged.
bool Unquote(const std::string& s, size_t& pos, std::string& out)
{
    out.clear();
    ++pos;
    while (pos < s.size()) {
        const char c = s[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape: the text is damaged.
        if (pos >= s.size())
            return false;
        const char e = s[pos++];
        switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Exactly two hex digits belong to the escape: "\x41B" reads as 4 * 16 + 1 = 65, which
            // is 'A', followed by a plain 'B'.
            if (pos + 2 > s.size())
                return false;
            const int hi = HexValue(s[pos]);
            const int lo = HexValue(s[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out += char(hi * 16 + lo);
            pos += 2;
            break;
        }
        // An unknown escape spoils the whole text, so that FromText counts the line as skipped
        // instead of storing a changed value.
        default: return false;
        }
    }
    return false; // no closing quote
}

// A pos at or past the end counts as blank, so callers may pass the position after the last
// character.
bool RestIsBlank(const std::string& s, size_t pos)
{
    for (; pos < s.size(); ++pos)
        if (!IsSpace(s[pos]))
            return false;
    return true;
}

// Tells whether FromText would read the bare name back unchanged; ToText quotes the others. Blanks
// at the ends would be trimmed away, and ']' in a section or '=' in an entry would end the name
// early.
bool PlainName(const std::string& s, bool section)
{
    if (s.empty() || IsSpace(s.front()) || IsSpace(s.back()))
        return false;
    // At the start of a line these would make a header or a comment of the entry. A section name
    // stands behind its '[' and has no such limit.
    if (!section && (s[0] == '[' || s[0] == ';' || s[0] == '#'))
        return false;
    for (const char c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"')
            return false;
        if (section ? c == ']' : c == '=')
            return false;
    }
    return true;
}

// Numbers are held low byte first: the bytes 2C 01 00 00 make 0x12C (300) and are written as
// "dword:0000012c". A type other than REG_DWORD and REG_BINARY is written as text.
std::string EncodeValue(const CProfile::Value& v)
{
    if (v.type == REG_DWORD) {
        DWORD d = 0;
        for (size_t i = 0; i < 4 && i < v.bytes.size(); ++i)
            d |= DWORD(static_cast<unsigned char>(v.bytes[i])) << (8 * i);
        return NumFormat("dword:%08x", d);
    }
    if (v.type == REG_BINARY) {
        std::string out = "hex:";
        for (size_t i = 0; i < v.bytes.size(); ++i) {
            if (i)
                out += ',';
            const auto b = static_cast<unsigned char>(v.bytes[i]);
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
        return out;
    }
    // Text is always quoted, so a string such as "dword:1" comes back as a string and not as a
    // number.
    return Quote(v.bytes);
}

// Reads the forms that EncodeValue writes, and bare text as well. On false, v may be partly filled
// and must not be used.
bool DecodeValue(const std::string& text, CProfile::Value& v)
{
    size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    const std::string rest = text.substr(pos);
    if (!rest.empty() && rest[0] == '"') {
        size_t p = 0;
        v.type = REG_SZ;
        // Only blanks may follow the closing quote.
        return Unquote(rest, p, v.bytes) && RestIsBlank(rest, p);
    }
    if (StartsWithNoCase(rest, "dword:")) {
        const std::string digits = TrimSpaces(rest.substr(6));
        // Eight hex digits fill 32 bits, so the shift below loses nothing. Fewer are accepted:
        // "dword:1f" is 31.
        if (digits.empty() || digits.size() > 8)
            return false;
        DWORD d = 0;
        for (const char c : digits) {
            const int h = HexValue(c);
            if (h < 0)
                return false;
            d = (d << 4) | DWORD(h);
        }
        v.type = REG_DWORD;
        v.bytes.assign(4, '\0');
        // Low byte first on every machine, the order that EncodeValue and GetProfileInt expect.
        for (int i = 0; i < 4; ++i)
            v.bytes[size_t(i)] = char((d >> (8 * i)) & 0xFF);
        return true;
    }
    if (StartsWithNoCase(rest, "hex:")) {
        v.type = REG_BINARY;
        v.bytes.clear();
        const std::string list = TrimSpaces(rest.substr(4));
        // "hex:" with nothing after it is a valid value of zero bytes.
        if (list.empty())
            return true;
        size_t p = 0;
        // With <= a comma at the end is still noticed: for "01," p becomes 3, the size of the
        // list, and the empty piece found there is refused. After the last piece p is size + 1 and
        // the loop ends.
        while (p <= list.size()) {
            size_t comma = list.find(',', p);
            if (comma == std::string::npos)
                comma = list.size();
            const std::string byte = TrimSpaces(list.substr(p, comma - p));
            if (byte.empty() || byte.size() > 2)
                return false;
            int value = 0;
            for (const char c : byte) {
                const int h = HexValue(c);
                if (h < 0)
                    return false;
                value = value * 16 + h;
            }
            v.bytes += char(value);
            p = comma + 1;
        }
        return true;
    }
    // Bare text, as a person may type it: the blanks around it go, and backslashes stay as they
    // are. An empty value is an empty string.
    v.type = REG_SZ;
    v.bytes = TrimSpaces(rest);
    return true;
}

// Tries HOME, then the user database, then a fixed folder, so the result is never empty.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()))
        if (pw->pw_dir && *pw->pw_dir)
            return pw->pw_dir;
    return "/tmp";
}

// Creates each leading part in turn: "/a/b" makes "/a" and then "/a/b". The empty part before the
// first slash is left out.
void MakeFolders(const std::string& folder)
{
    std::string path;
    size_t pos = 0;
    while (pos <= folder.size()) {
        size_t slash = folder.find('/', pos);
        if (slash == std::string::npos)
            slash = folder.size();
        path = folder.substr(0, slash);
        // The result is ignored because mkdir also fails for a folder that already exists. New
        // folders are open to their owner only.
        if (!path.empty())
            (void)::mkdir(path.c_str(), 0700);
        pos = slash + 1;
    }
}

// A bare file name lies in the current folder. A file directly under the root gives an empty text,
// for which MakeFolders does nothing.
std::string ProfileFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Holds an exclusive lock on "<file>.lock" while it lives.
class CFileLock {
public:
    explicit CFileLock(const std::string& file)
    {
        // The lock sits on a file of its own, so it does not depend on the profile existing or
        // staying the same file between saves.
        m_fd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            // flock waits until the other holder lets go; a signal can break the wait off with
            // EINTR, and then it starts again.
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~CFileLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    // A copy would close the same descriptor a second time and give up the lock too early.
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

// The key is part of the path, so a new one switches to another file and replaces the contents in
// memory.
void CProfile::SetRegistryKey(const char* company)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_company = company ? company : "";
    UpdatePath();
}

void CProfile::SetProgramName(const char* program)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_program = program ? program : "";
    UpdatePath();
}

CString CProfile::GetRegistryKey() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return CString(m_company);
}

CString CProfile::GetProgramName() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return CString(m_program);
}

// From here on UpdatePath leaves the path alone, whatever key or program name is set later. Null
// or an empty path means that the contents live in memory only.
void CProfile::SetFilePath(const char* path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_explicitPath = true;
    m_path = path ? path : "";
    m_sections.clear();
    m_signature.clear();
    LoadLocked();
}

CString CProfile::GetFilePath() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return CString(m_path);
}

// Builds the path from the folder, key and program: "/home/u/.config", "Co" and "App" give
// "/home/u/.config/Co/App.ini". Without a program name the path stays empty and nothing is read or
// saved. The caller holds m_mutex.
void CProfile::UpdatePath()
{
    if (m_explicitPath)
        return;
    std::string path;
    if (!m_program.empty()) {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        // Relative folders are not valid there and are ignored.
        std::string base = xdg && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.config";
        // Strips slashes at the end but leaves a lone "/" standing.
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        path = base + "/";
        if (!m_company.empty())
            path += m_company + "/";
        path += m_program + ".ini";
    }
    // An unchanged path keeps the contents, which matters for those that exist in memory only.
    if (path == m_path)
        return;
    m_path = path;
    m_sections.clear();
    m_signature.clear();
    LoadLocked();
}

bool CProfile::Load()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return LoadLocked();
}

// The count belongs to the last load or FromText and does not look at the file again; a save that
// writes the file sets it to 0.
int CProfile::GetSkippedLines() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_skipped;
}

// Joins inode, size and both time stamps, so that a replaced file is noticed even when its size
// stayed the same. A missing file has an empty signature, which makes its appearing or vanishing a
// change as well.
bool CProfile::FileSignature(std::string& signature) const
{
    struct stat st;
    if (m_path.empty() || ::stat(m_path.c_str(), &st) != 0) {
        signature.clear();
        return false;
    }
    signature = NumFormat("%llu:%llu:%lld.%ld:%lld.%ld", (unsigned long long)st.st_ino, (unsigned long long)st.st_size,
                          (long long)st.st_mtim.tv_sec, long(st.st_mtim.tv_nsec), (long long)st.st_ctim.tv_sec,
                          long(st.st_ctim.tv_nsec));
    return true;
}

// The caller holds m_mutex. The old contents are dropped first, so after false the profile is
// empty, as it is for a file that does not exist yet.
bool CProfile::LoadLocked()
{
    m_sections.clear();
    m_skipped = 0;
    m_damagedText.clear();
    m_loadedText.clear();
    m_loadedFile = false;
    // Taken before the file is read: if the file changes during the read, the stored signature is
    // the older one and the next lookup loads again.
    FileSignature(m_signature);
    if (m_path.empty())
        return false;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxProfileBytes) {
        m_skipped = 1; // not a profile: ignored whole, replaced at the next save
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::string text(size_t(size), '\0');
    if (size > 0 && !in.read(text.data(), size)) {
        m_sections.clear();
        return false;
    }
    FromText(text);
    // WriteLocked saves this text as a backup before it overwrites the file, because the skipped
    // lines are not in m_sections.
    if (m_skipped > 0)
        m_damagedText = text;
    m_loadedText = std::move(text);
    m_loadedFile = true;
    return true;
}

// The caller holds m_mutex. A reload clears m_sections, so pointers from FindSection or FindValue
// must not be kept across this call.
void CProfile::RefreshIfChanged()
{
    if (m_path.empty())
        return;
    std::string now;
    FileSignature(now);
    if (now != m_signature)
        LoadLocked();
}

// Replaces the contents and answers the number of lines it could not use. Names that differ only
// in case are one: "[A]", "x=1", "[a]", "X=2" give one section with one entry x of value "2". The
// first spelling and place stay, the last value wins.
int CProfile::FromText(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_sections.clear();
    int skipped = 0;
    Section* current = nullptr;
    for (const std::string& line : SplitTextLines(text)) {
        const std::string trimmed = TrimSpaces(line);
        if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
            continue;
        if (trimmed[0] == '[') {
            std::string name;
            size_t p = 1;
            bool ok = true;
            if (p < trimmed.size() && trimmed[p] == '"') {
                // Unquote leaves p behind the closing quote, where the check below expects the
                // ']'.
                ok = Unquote(trimmed, p, name);
            } else {
                const size_t close = trimmed.find(']', p);
                if (close == std::string::npos) {
                    ok = false;
                } else {
                    name = TrimSpaces(trimmed.substr(p, close - p));
                    p = close;
                }
            }
            ok = ok && !name.empty() && p < trimmed.size() && trimmed[p] == ']' && RestIsBlank(trimmed, p + 1);
            if (!ok) {
                ++skipped;
                current = nullptr; // entries until the next good header are lost with it
                continue;
            }
            // push_back may move the sections, so the pointer is taken anew at each header and
            // never kept over one.
            current = FindSection(name);
            if (!current) {
                m_sections.push_back(Section{name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        // An entry before the first header, or after a damaged one, has no section to go to.
        if (!current) {
            ++skipped;
            continue;
        }
        std::string name;
        size_t p = 0;
        if (trimmed[0] == '"') {
            if (!Unquote(trimmed, p, name)) {
                ++skipped;
                continue;
            }
            while (p < trimmed.size() && IsSpace(trimmed[p]))
                ++p;
            if (p >= trimmed.size() || trimmed[p] != '=') {
                ++skipped;
                continue;
            }
        } else {
            // The first '=' ends the name; later ones belong to the value.
            p = trimmed.find('=');
            if (p == std::string::npos) {
                ++skipped;
                continue;
            }
            name = TrimSpaces(trimmed.substr(0, p));
        }
        Value value;
        // In both branches p stands on the '=', so the value starts one further on.
        if (name.empty() || !DecodeValue(trimmed.substr(p + 1), value)) {
            ++skipped;
            continue;
        }
        bool replaced = false;
        for (Entry& e : current->entries) {
            if (EqualNoCase(e.name, name.c_str())) {
                e.value = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.push_back(Entry{name, value});
    }
    m_skipped = skipped;
    return skipped;
}

// Writes what m_sections holds and no more: comment lines of a loaded file are not kept there and
// do not come back.
std::string CProfile::ToText() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::string out;
    for (const Section& s : m_sections) {
        if (!out.empty())
            out += '\n';
        out += '[';
        out += PlainName(s.name, true) ? s.name : Quote(s.name);
        out += "]\n";
        for (const Entry& e : s.entries) {
            out += PlainName(e.name, false) ? e.name : Quote(e.name);
            out += '=';
            out += EncodeValue(e.value);
            out += '\n';
        }
    }
    return out;
}

// Searches memory only, without a look at the file. The pointer holds until m_sections changes.
CProfile::Section* CProfile::FindSection(const std::string& name)
{
    for (Section& s : m_sections)
        if (EqualNoCase(s.name, name.c_str()))
            return &s;
    return nullptr;
}

// Brings the contents up to date before it searches. The caller must hold m_mutex for as long as
// it uses the pointer, which the next refresh may invalidate.
const CProfile::Value* CProfile::FindValue(const char* section, const char* entry)
{
    if (!section || !entry)
        return nullptr;
    RefreshIfChanged();
    Section* s = FindSection(section);
    if (!s)
        return nullptr;
    for (const Entry& e : s->entries)
        if (EqualNoCase(e.name, entry))
            return &e.value;
    return nullptr;
}

// Changes memory only; saving is left to Change. An entry that exists keeps its place and
// spelling, and its type may change with the value.
void CProfile::SetValue(const std::string& section, const std::string& entry, Value value)
{
    Section* s = FindSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    for (Entry& e : s->entries) {
        if (EqualNoCase(e.name, entry.c_str())) {
            e.value = std::move(value);
            return;
        }
    }
    s->entries.push_back(Entry{entry, std::move(value)});
}

// A section that loses its last entry stays, as an empty header.
bool CProfile::RemoveEntry(const std::string& section, const std::string& entry)
{
    Section* s = FindSection(section);
    if (!s)
        return false;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (EqualNoCase(it->name, entry.c_str())) {
            s->entries.erase(it);
            return true;
        }
    }
    return false;
}

// Takes the subsections along: removing "A" also removes "A\B". The backslash in the prefix keeps
// "AB" out of it.
bool CProfile::RemoveSection(const std::string& section)
{
    const std::string prefix = section + "\\";
    const size_t before = m_sections.size();
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (EqualNoCase(it->name, section.c_str()) || StartsWithNoCase(it->name, prefix))
            it = m_sections.erase(it);
        else
            ++it;
    }
    return m_sections.size() != before;
}

// Runs an edit on the newest contents and saves the result. An edit that answers false is not
// saved, and Change answers false then, as it does when the write fails.
bool CProfile::Change(const std::function<bool(CProfile&)>& edit)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Without a path there is no file to lock or write.
    if (m_path.empty())
        return edit(*this);
    // A second CFileLock would open the lock file again and wait forever for the one that the
    // batch holds.
    if (m_batchDepth > 0) {
        // The file was locked and read when the batch began.
        if (!edit(*this))
            return false;
        m_batchChanged = true;
        return true;
    }
    // The folders come first because the lock file lies in them. The lock comes before the load,
    // so that no other holder of it can write between our read and our write.
    MakeFolders(ProfileFolderOf(m_path));
    CFileLock fileLock(m_path);
    LoadLocked(); // keep what another program wrote meanwhile
    if (!edit(*this))
        return false;
    return WriteLocked();
}

// Must be paired with EndBatch on the same thread: until then other threads wait at the mutex.
void CProfile::BeginBatch()
{
    m_mutex.lock(); // held until the matching EndBatch
    // An inner batch only raises the depth; the outermost one locks and reads the file.
    if (m_batchDepth++ > 0 || m_path.empty())
        return;
    MakeFolders(ProfileFolderOf(m_path));
    m_batchLock = std::make_shared<CFileLock>(m_path);
    LoadLocked(); // keep what another program wrote meanwhile
    m_batchChanged = false;
}

// Inner calls answer true without saving. The outermost one answers whether the save worked, and
// true when no edit asked for one.
bool CProfile::EndBatch()
{
    if (m_batchDepth == 0)
        return false;
    bool written = true;
    if (--m_batchDepth == 0) {
        // The write comes before the file lock is given up, and the mutex is released last.
        if (m_batchChanged && !m_path.empty())
            written = WriteLocked();
        m_batchChanged = false;
        m_batchLock.reset();
    }
    m_mutex.unlock();
    return written;
}

// Writes the contents while the file's lock is held.
bool CProfile::WriteLocked()
{
    std::string text = ToText();
    // Every write goes through a load under the same lock, so the loaded
    // bytes are the file's: when nothing changed (settings saved again as
    // they are, as each closing program does) the file is left as it is and
    // the program does not wait for the disk.
    if (m_loadedFile && m_damagedText.empty() && text == m_loadedText)
        return true;
    // The backup is written first: if that throws, the profile itself is left untouched.
    try {
        if (!m_damagedText.empty())
            WriteFileAtomically((m_path + ".bak").c_str(), m_damagedText);
        WriteFileAtomically(m_path.c_str(), text);
    } catch (const CException&) {
        return false;
    }
    // Memory and file agree again. With the new signature the next lookup does not take our own
    // write for a foreign change.
    m_loadedText = std::move(text);
    m_loadedFile = true;
    m_damagedText.clear();
    m_skipped = 0;
    FileSignature(m_signature);
    return true;
}

// Answers the stored bits as unsigned, so a stored or default -1 comes back as 4294967295. Text
// gives its leading number ("12 px" is 12), or 0 rather than the default when it has none. Bytes
// give the default.
UINT CProfile::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Value* v = FindValue(section, entry);
    if (!v)
        return UINT(defaultValue);
    if (v->type == REG_DWORD && v->bytes.size() == 4) {
        DWORD d = 0;
        for (int i = 0; i < 4; ++i)
            d |= DWORD(static_cast<unsigned char>(v->bytes[size_t(i)])) << (8 * i);
        return d;
    }
    if (v->type == REG_SZ)
        return UINT(ScanInt(v->bytes.c_str()));
    return UINT(defaultValue);
}

CString CProfile::GetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Value* v = FindValue(section, entry);
    if (v && v->type == REG_SZ)
        return CString(v->bytes);
    // Numbers are shown unsigned. The call may reload the contents, so v is not used after it.
    if (v && v->type == REG_DWORD)
        return CString(NumFormat("%u", GetProfileInt(section, entry, 0)));
    return CString(defaultValue ? defaultValue : "");
}

// Doubles are stored as text. A missing or empty entry gives the default, but text without a
// number gives 0, as ScanDouble reads it.
double CProfile::GetProfileDouble(const char* section, const char* entry, double defaultValue)
{
    const CString text = GetProfileString(section, entry, "");
    if (text.IsEmpty())
        return defaultValue;
    const double value = ScanDouble(text.GetString());
    // A number beyond the range of a double would reach the callers'
    // calculations as an infinity: the default serves instead.
    return std::isfinite(value) ? value : defaultValue;
}

// An entry of zero bytes answers false, like a missing one; data is empty in both cases.
bool CProfile::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    data.clear();
    const Value* v = FindValue(section, entry);
    if (!v || v->type != REG_BINARY || v->bytes.empty())
        return false;
    data.assign(v->bytes.begin(), v->bytes.end());
    return true;
}

// On success the caller owns the array and frees it with delete[]. The outputs are set to null and
// 0 at the start, so a failure leaves them that way.
BOOL CProfile::GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes)
{
    if (data)
        *data = nullptr;
    if (bytes)
        *bytes = 0;
    std::vector<BYTE> v;
    if (!data || !bytes || !GetProfileBinary(section, entry, v) || v.size() > 0xFFFFFFFFu)
        return FALSE;
    *data = new BYTE[v.size()];
    std::memcpy(*data, v.data(), v.size());
    *bytes = UINT(v.size());
    return TRUE;
}

// Stores the bit pattern low byte first: -2 becomes FE FF FF FF, and GetProfileInt gives the same
// bits back.
BOOL CProfile::WriteProfileInt(const char* section, const char* entry, int value)
{
    if (!section || !*section || !entry || !*entry)
        return FALSE;
    Value v;
    v.type = REG_DWORD;
    v.bytes.assign(4, '\0');
    for (int i = 0; i < 4; ++i)
        v.bytes[size_t(i)] = char((DWORD(value) >> (8 * i)) & 0xFF);
    const std::string s = section;
    const std::string e = entry;
    return Change([&](CProfile& p) {
        p.SetValue(s, e, v);
        return true;
    }) ? TRUE : FALSE;
}

// A null entry removes the section with its subsections, and a null value removes the entry. Both
// succeed even if there was nothing to remove, unlike DeleteSection and DeleteEntry.
BOOL CProfile::WriteProfileString(const char* section, const char* entry, const char* value)
{
    if (!section || !*section)
        return FALSE;
    const std::string s = section;
    if (!entry)
        return Change([&](CProfile& p) {
            p.RemoveSection(s);
            return true;
        }) ? TRUE : FALSE;
    if (!*entry)
        return FALSE;
    const std::string e = entry;
    if (!value)
        return Change([&](CProfile& p) {
            p.RemoveEntry(s, e);
            return true;
        }) ? TRUE : FALSE;
    Value v;
    v.type = REG_SZ;
    v.bytes = value;
    return Change([&](CProfile& p) {
        p.SetValue(s, e, v);
        return true;
    }) ? TRUE : FALSE;
}

// Keeps 13 significant digits: a third is stored as "0.3333333333333" and 1e20 as "1E+020". Digits
// beyond these are lost.
BOOL CProfile::WriteProfileDouble(const char* section, const char* entry, double value)
{
    return WriteProfileString(section, entry, NumFormat("%.13G", value).c_str());
}

// Null data is accepted only with a count of 0, which stores an empty value of type REG_BINARY.
BOOL CProfile::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes)
{
    if (!section || !*section || !entry || !*entry || (!data && bytes))
        return FALSE;
    Value v;
    v.type = REG_BINARY;
    if (bytes)
        v.bytes.assign(reinterpret_cast<const char*>(data), bytes);
    const std::string s = section;
    const std::string e = entry;
    return Change([&](CProfile& p) {
        p.SetValue(s, e, v);
        return true;
    }) ? TRUE : FALSE;
}

// Hands the section's strings to edit as a list and rebuilds the section from it; entries of other
// types are kept and move to the front. With a="1", n a number and b="2", an edit that drops a and
// adds c leaves n, b, c. The edit runs while the mutex is held.
BOOL CProfile::ChangeSectionStrings(const char* section, const std::function<void(NamedStrings&)>& edit)
{
    if (!section || !*section || !edit)
        return FALSE;
    const std::string name = section;
    return Change([&](CProfile& p) {
        NamedStrings strings;
        std::vector<Entry> others;
        if (Section* s = p.FindSection(name)) {
            for (const Entry& e : s->entries) {
                if (e.value.type == REG_SZ)
                    strings.emplace_back(CString(e.name), CString(e.value.bytes));
                else
                    others.push_back(e);
            }
        }
        edit(strings);
        // The section is created even when the list comes back empty.
        if (!p.FindSection(name))
            p.m_sections.push_back(Section{name, {}});
        Section* s = p.FindSection(name);
        s->entries = std::move(others);
        // SetValue lets the last of several equal names win, and a string replaces a kept entry of
        // the same name.
        for (const auto& [entry, value] : strings)
            if (!entry.IsEmpty())
                p.SetValue(name, entry.std(), Value{REG_SZ, value.std()});
        return true;
    }) ? TRUE : FALSE;
}

DWORD CProfile::GetValueType(const char* section, const char* entry)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Value* v = FindValue(section, entry);
    return v ? v->type : REG_NONE;
}

// Lets callers tell a stored 0 from a missing entry or another type. The lock spans both calls, so
// no other thread can change the entry between them.
bool CProfile::GetDword(const char* section, const char* entry, DWORD& value)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (GetValueType(section, entry) != REG_DWORD)
        return false;
    value = GetProfileInt(section, entry, 0);
    return true;
}

// Only a header of exactly this name counts: "A\B" alone does not make "A" exist.
bool CProfile::SectionExists(const char* section)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    RefreshIfChanged();
    return section && FindSection(section) != nullptr;
}

std::vector<CString> CProfile::GetSectionNames()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    RefreshIfChanged();
    std::vector<CString> names;
    for (const Section& s : m_sections)
        names.emplace_back(s.name);
    return names;
}

std::vector<CString> CProfile::GetEntryNames(const char* section)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    RefreshIfChanged();
    std::vector<CString> names;
    if (!section)
        return names;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            names.emplace_back(e.name);
    return names;
}

// Lists the direct children once each: for "A", the sections "A\B\C", "A\b" and "A\D" give "B" and
// "D". A child is found even if it has no header of its own.
std::vector<CString> CProfile::GetSubSectionNames(const char* section)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    RefreshIfChanged();
    std::vector<CString> names;
    const std::string prefix = std::string(section ? section : "") + "\\";
    for (const Section& s : m_sections) {
        if (!StartsWithNoCase(s.name, prefix))
            continue;
        // When no further backslash follows, find answers npos; the length is then far too large
        // and substr stops at the end of the name.
        const std::string child = s.name.substr(prefix.size(), s.name.find('\\', prefix.size()) - prefix.size());
        bool known = false;
        for (const CString& n : names)
            known = known || EqualNoCase(child, n.GetString());
        if (!known && !child.empty())
            names.emplace_back(child);
    }
    return names;
}

// False also when there was nothing to remove; Change then writes nothing.
BOOL CProfile::DeleteSection(const char* section)
{
    if (!section || !*section)
        return FALSE;
    const std::string s = section;
    return Change([&](CProfile& p) { return p.RemoveSection(s); }) ? TRUE : FALSE;
}

BOOL CProfile::DeleteEntry(const char* section, const char* entry)
{
    if (!section || !entry)
        return FALSE;
    const std::string s = section;
    const std::string e = entry;
    return Change([&](CProfile& p) { return p.RemoveEntry(s, e); }) ? TRUE : FALSE;
}

// Removes an entry like DeleteEntry, but first has the file's present text kept, so that
// WriteLocked puts it into the ".bak" file.
BOOL CProfile::DeleteDamagedEntry(const char* section, const char* entry)
{
    if (!section || !entry)
        return FALSE;
    const std::string s = section;
    const std::string e = entry;
    return Change([&](CProfile& p) {
        if (!p.RemoveEntry(s, e))
            return false;
        // If the load found damaged lines, m_damagedText already holds the whole file.
        if (p.m_damagedText.empty() && !p.m_path.empty()) {
            // The file as it still stands (under the lock that Change holds).
            std::ifstream in(p.m_path, std::ios::binary);
            p.m_damagedText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return true;
    }) ? TRUE : FALSE;
}

// Cuts the program's own prefix off: with "Co" and "App", "Software\Co\App\View\Main" gives
// "View\Main". Other paths come back unchanged, as does the program's key without a backslash at
// its end.
CString CProfile::SectionFromRegistryKey(const char* keyPath) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::string path = keyPath ? keyPath : "";
    const std::string prefix = "Software\\" + m_company + "\\" + m_program + "\\";
    if (StartsWithNoCase(path, prefix))
        return CString(path.substr(prefix.size()));
    return CString(path);
}

// One profile for the whole process, made at the first call; the language guarantees that threads
// calling at once get the same finished object.
CProfile& AfxGetProfile()
{
    static CProfile profile;
    return profile;
}
