// Reading side of CIGSFile: records, white space and delimiters, parameter
// tokens, the Global section, the directory, positioning on parameter
// records and the dispatch of each entity to the reader of its type.
//
// Nothing read from the file is trusted: counts are checked against what
// the rest of the file can still hold before anything is allocated, and
// every DE pointer becomes a directory index only when it lies inside the
// directory.
#include "exchange/iges/CIGSFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "exchange/iges/CIgesDirectory.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/core/CommonHelpers.h"
#include "platform/CodePage.h"
#include "platform/NumberFormat.h"

namespace {
// The cursor position that means "no record loaded".
constexpr int kNoRecord = 1000;
// Entries of the parameter record table: no record of that number read
// yet, and a record of that number that could not be read.
constexpr ULONGLONG kUnknownRecord = ~ULONGLONG(0);
constexpr ULONGLONG kBadRecord = ~ULONGLONG(0) - 1;
// The shortest record: 79 characters and the line feed.
constexpr long long kShortestRecord = 80;
// Column 73 (index 72) holds the section letter.
constexpr int kLetterColumn = 72;
// Columns 66 to 72 of a P record hold the DE pointer of its entity.
constexpr int kOwnerColumn = 65;
constexpr int kOwnerWidth = 7;

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsIntegerChar(char c)
{
    return IsDigit(c) || c == '+' || c == '-';
}

bool IsRealChar(char c)
{
    return IsDigit(c) || std::strchr(".-+EeDd", c) != nullptr;
}
} // namespace

void CIGSFile::ResetReadState()
{
    m_ReadLength = 0;
    m_Cursor = kNoRecord;
    m_RecordLetter = 0;
    m_Delimiters[0] = ',';
    m_Delimiters[1] = ';';
    m_DirectorySize = 0;
    m_ParameterOffsets.clear();
    m_MostRecords = 0;
    m_ReadFrontier = 0;
    m_FrontierLetter = 0;
    m_FrontierParameter = 0;
    m_FrontierAtEnd = false;
    m_RecordBad = false;
    m_BadRecordLetter = 0;
    m_RecordReadCount = 0;
    m_DefectSection = IGES_SECTION_NONE;
    m_DefectRecord = 0;
    m_AnyRecord = false;
    m_GlobalFound = false;
    m_LastRecordLetter = 0;
    m_LastRecordNumber = 0;
    m_Lines = EntityLines();
    m_SeekingDelimiter = false;
    m_DamagedEntityCount = 0;
    m_DamagedEntity = 0;
    m_DamagedType = 0;
    m_DamagedLine = 0;
    m_OuterlessTrimCount = 0;
}

int CIGSFile::OpenForRead(const CString& path)
{
    ResetReadState();
    if (path.IsEmpty() || !Open(path, modeRead | typeText | modeNoInherit)) {
        m_ErrorFlag = 1;
        return 0;
    }
    m_MostRecords = static_cast<long long>(GetLength()) / kShortestRecord + 1;
    return 1;
}

int CIGSFile::OpenForRead(const void* data, size_t size, const CString& path)
{
    ResetReadState();
    if (!OpenView(data, size, modeRead | typeText, path)) {
        m_ErrorFlag = 1;
        return 0;
    }
    m_MostRecords = static_cast<long long>(GetLength()) / kShortestRecord + 1;
    return 1;
}

void CIGSFile::NoteDefect(int section, int record)
{
    m_ErrorFlag = 1;
    if (m_DefectSection != IGES_SECTION_NONE)
        return;
    m_DefectSection = section;
    m_DefectRecord = record;
}

long long CIGSFile::RemainingBytes() const
{
    long long rest = 0;
    if (IsOpen())
        rest = static_cast<long long>(GetLength()) - static_cast<long long>(GetPosition());
    if (m_Cursor < m_ReadLength)
        rest += m_ReadLength - m_Cursor;
    return rest < 0 ? 0 : rest;
}

bool CIGSFile::IsCountPlausible(long long count, int minBytesEach) const
{
    if (count < 0)
        return false;
    const long long each = minBytesEach > 0 ? minBytesEach : 1;
    // The last item needs no delimiter after it.
    return count <= (RemainingBytes() + 1) / each;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

int CIGSFile::ReadRecord()
{
    m_Cursor = kNoRecord;
    m_ReadLength = 0;
    m_RecordBad = false;
    if (!IsOpen())
        return 0;
    const ULONGLONG offset = GetPosition();
    if (!CStdioFile::ReadString(m_ReadBuffer, sizeof m_ReadBuffer)) {
        if (offset == m_ReadFrontier)
            m_FrontierAtEnd = true;
        return 0; // end of file
    }
    ++m_RecordReadCount;
    int length = int(std::strlen(m_ReadBuffer));
    const bool hasLineEnd = length > 0 && m_ReadBuffer[length - 1] == '\n';
    bool valid = true;
    if (!hasLineEnd && length == int(sizeof m_ReadBuffer) - 1) {
        // The line is longer than the buffer unless only its line end is
        // left. A longer line is not a record: it is passed over whole.
        char rest[90];
        bool first = true;
        while (CStdioFile::ReadString(rest, sizeof rest)) {
            if (!(first && std::strcmp(rest, "\n") == 0))
                valid = false;
            first = false;
            if (std::strchr(rest, '\n'))
                break;
        }
        if (valid)
            ++length; // the line end that the buffer had no room for
    }
    // At least 80 characters with the line end, and a sequence number.
    long long sequence = 0;
    if (valid && length >= 80) {
        int i = 73;
        while (i < length && m_ReadBuffer[i] == ' ')
            ++i;
        while (i < length && IsDigit(m_ReadBuffer[i])) {
            sequence = sequence * 10 + (m_ReadBuffer[i] - '0');
            if (sequence > INT_MAX)
                sequence = INT_MAX;
            ++i;
        }
    }
    valid = valid && sequence != 0;
    if (valid) {
        m_AnyRecord = true;
        m_SequenceNumber = int(sequence);
        m_RecordLetter = m_ReadBuffer[kLetterColumn];
        m_ReadWidth = m_RecordLetter == 'P' ? 64 : 72;
        m_ReadLength = length;
        m_Cursor = 0;
    } else {
        // The section of a record that cannot be read: its letter when
        // column 73 holds one, else that of the record before it.
        m_RecordBad = true;
        const char letter = length > kLetterColumn ? m_ReadBuffer[kLetterColumn] : 0;
        m_BadRecordLetter = IgesSectionOfLetter(letter) != IGES_SECTION_NONE ? letter : m_RecordLetter;
        m_ErrorFlag = 1;
    }
    if (offset == m_ReadFrontier) {
        m_ReadFrontier = GetPosition();
        IndexRecord(offset, valid);
    }
    return valid ? 1 : 0;
}

// Notes the place of a record read in order from the start of the file: a
// P record under its sequence number, one that cannot be read under the
// number that follows the P record before it.
void CIGSFile::IndexRecord(ULONGLONG offset, bool valid)
{
    int sequence = 0;
    if (valid) {
        m_FrontierLetter = m_RecordLetter;
        if (m_RecordLetter != 'P')
            return;
        sequence = m_SequenceNumber;
    } else {
        const char letter = IgesSectionOfLetter(m_BadRecordLetter) != IGES_SECTION_NONE ? m_BadRecordLetter
                                                                                           : m_FrontierLetter;
        m_FrontierLetter = letter;
        if (letter != 'P' || m_FrontierParameter >= INT_MAX)
            return;
        sequence = m_FrontierParameter + 1;
        NoteDefect(IGES_SECTION_PARAMETER, sequence);
        offset = kBadRecord;
    }
    m_FrontierParameter = sequence;
    // A number beyond what the file can hold is not kept (the table would
    // grow by a number read from the file).
    if (sequence > m_MostRecords)
        return;
    if (size_t(sequence) > m_ParameterOffsets.size())
        m_ParameterOffsets.resize(size_t(sequence), kUnknownRecord);
    ULONGLONG& slot = m_ParameterOffsets[size_t(sequence) - 1];
    if (slot == kUnknownRecord)
        slot = offset;
}

ULONGLONG CIGSFile::ParameterOffset(int sequenceNumber) const
{
    if (sequenceNumber <= 0 || size_t(sequenceNumber) > m_ParameterOffsets.size())
        return kUnknownRecord;
    return m_ParameterOffsets[size_t(sequenceNumber) - 1];
}

bool CIGSFile::IsOwnParameterLine() const
{
    if (m_ReadLength < kOwnerColumn + kOwnerWidth)
        return true;
    long long owner = 0;
    bool digits = false;
    for (int i = kOwnerColumn; i < kOwnerColumn + kOwnerWidth; ++i) {
        const char c = m_ReadBuffer[i];
        if (IsDigit(c)) {
            owner = owner * 10 + (c - '0');
            digits = true;
        } else if (c != ' ') {
            return true; // no number: it names no other entity
        }
    }
    return !digits || owner == m_Lines.entity;
}

void CIGSFile::NoteDamagedLines(int line)
{
    if (m_Lines.damaged)
        return;
    m_Lines.damaged = true;
    m_Lines.damagedLine = line;
}

int CIGSFile::ReadNextRecord()
{
    if (!m_Lines.active)
        return ReadRecord();
    if (m_Lines.closed) {
        if (m_Lines.lacksLine && !m_SeekingDelimiter)
            NoteDamagedLines(m_Lines.next);
        return 0;
    }
    // The entity's data goes on only on its next line: a line removed, a
    // line out of order or another entity's line holds nothing of it.
    const bool within = m_Lines.next <= m_Lines.last;
    const bool read = within && ReadRecord();
    if (read && m_RecordLetter == 'P' && m_SequenceNumber == m_Lines.next && IsOwnParameterLine()) {
        ++m_Lines.next;
        return 1;
    }
    m_Lines.closed = true;
    // A record that was read is not the entity's: it is not taken.
    if (read) {
        m_Cursor = kNoRecord;
        m_ReadLength = 0;
    }
    // The end of the file and a record that cannot be read are told as
    // such; a token that needed a line that is not there damages the entity.
    m_Lines.lacksLine = !within || read;
    if (m_Lines.lacksLine && !m_SeekingDelimiter)
        NoteDamagedLines(m_Lines.next);
    return 0;
}

int CIGSFile::SkipBlanks()
{
    for (;;) {
        if (m_Cursor >= m_ReadWidth) {
            if (!ReadNextRecord())
                return 0;
            continue;
        }
        if (IsSpace(m_ReadBuffer[m_Cursor])) {
            ++m_Cursor;
            continue;
        }
        break;
    }
    const char c = m_ReadBuffer[m_Cursor];
    m_AtParameterDelimiter = c == m_Delimiters[0];
    m_AtRecordDelimiter = c == m_Delimiters[1];
    return 1;
}

// After a token: white space, then one character (the delimiter) unless the
// record has ended. The token itself has been read whatever follows.
int CIGSFile::FinishToken()
{
    m_SeekingDelimiter = true;
    const int found = SkipBlanks();
    m_SeekingDelimiter = false;
    if (!found)
        return 1;
    if (!m_AtRecordDelimiter)
        ++m_Cursor;
    return 1;
}

// ---------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------

// Skips blanks and reads the run of characters that `accept` takes: Failed
// at the end of the section or on a first character it refuses (the error
// flag set), Empty for an empty field (the delimiter not yet passed), Read
// with the run in `text`.
CIGSFile::TokenScan CIGSFile::ScanTokenRun(bool (*accept)(char), std::string& text)
{
    if (!SkipBlanks())
        return TokenScan::Failed;
    if (m_AtParameterDelimiter || m_AtRecordDelimiter)
        return TokenScan::Empty;
    if (!accept(m_ReadBuffer[m_Cursor])) {
        m_ErrorFlag = 1;
        return TokenScan::Failed;
    }
    const int start = m_Cursor;
    while (m_Cursor < m_ReadWidth && accept(m_ReadBuffer[m_Cursor]))
        ++m_Cursor;
    text.assign(m_ReadBuffer + start, size_t(m_Cursor - start));
    return TokenScan::Read;
}

int CIGSFile::ReadIntegerToken(int& value, char* stepped)
{
    value = 0;
    // The token's text in a buffer the reader keeps: no allocation a token.
    std::string& text = m_TokenText;
    switch (ScanTokenRun(IsIntegerChar, text)) {
    case TokenScan::Failed:
        return 0;
    case TokenScan::Empty:
        return stepped ? 1 : FinishToken();
    case TokenScan::Read:
        break;
    }
    value = ScanInt(text.c_str());
    if (!stepped && m_Cursor < m_ReadWidth && m_ReadBuffer[m_Cursor] == '.') {
        // Some writers put integers as "2." or "2.0": the point and its
        // digits belong to the number, not to the next field.
        ++m_Cursor;
        while (m_Cursor < m_ReadWidth && IsDigit(m_ReadBuffer[m_Cursor]))
            ++m_Cursor;
    }
    if (stepped) {
        // Hollerith count: the character after the count (blanks skipped).
        *stepped = 0;
        if (SkipBlanks()) {
            *stepped = m_ReadBuffer[m_Cursor];
            if (!m_AtRecordDelimiter)
                ++m_Cursor;
        }
        return 1;
    }
    return FinishToken();
}

int CIGSFile::ReadInteger(int& value)
{
    return ReadIntegerToken(value, nullptr);
}

int CIGSFile::ReadReal(double& value)
{
    value = 0.0;
    std::string& text = m_TokenText;
    switch (ScanTokenRun(IsRealChar, text)) {
    case TokenScan::Failed:
        return 0;
    case TokenScan::Empty:
        return FinishToken();
    case TokenScan::Read:
        break;
    }
    value = ScanDouble(text.c_str());
    if (!std::isfinite(value)) {
        value = 0.0;
        return 0;
    }
    return FinishToken();
}

int CIGSFile::ReadString(CString& text)
{
    text.Empty();
    if (!SkipBlanks())
        return 0;
    if (m_AtParameterDelimiter || m_AtRecordDelimiter)
        return FinishToken(); // empty field
    int count = 0;
    char stepped = 0;
    if (!ReadIntegerToken(count, &stepped))
        return 0;
    if (count < 0) {
        m_ErrorFlag = 1;
        return 0;
    }
    if (count == 0) {
        // "0H", or a count of 0 that the delimiter already followed.
        if (stepped == 'H')
            FinishToken();
        return 1;
    }
    if (stepped != 'H' || !IsCountPlausible(count, 1)) {
        m_ErrorFlag = 1;
        return 0;
    }
    // The characters may go on over the following records.
    std::string s;
    while (int(s.size()) < count) {
        if (m_Cursor >= m_ReadWidth) {
            if (!ReadNextRecord())
                return 0;
            continue;
        }
        s += m_ReadBuffer[m_Cursor++];
    }
    // Windows-1252 in the file, UTF-8 in memory.
    text = CString(Cp1252ToUtf8(s));
    return FinishToken();
}

int CIGSFile::PointerToIndex(long long pointer) const
{
    if (pointer <= 0 || pointer / 2 >= m_DirectorySize)
        return -1;
    return int(pointer / 2);
}

int CIGSFile::ReadPointer(int& index)
{
    index = -1;
    int value = 0;
    if (!ReadInteger(value))
        return 0;
    index = PointerToIndex(value);
    return index >= 0 ? 1 : 0;
}

int CIGSFile::ReadOptionalPointer(int& index)
{
    index = -1;
    int value = 0;
    if (!ReadInteger(value) || value < 0)
        return 0;
    index = PointerToIndex(value);
    return 1;
}

int CIGSFile::ReadPointerList(int& count, std::vector<int>& indices)
{
    indices.clear();
    if (!ReadInteger(count))
        return 0;
    if (count < 0)
        return 0;
    return ReadPointerArray(count, indices);
}

int CIGSFile::ReadPointerArray(int count, std::vector<int>& indices)
{
    indices.clear();
    if (count <= 0)
        return 1;
    // Every pointer takes at least a digit and a delimiter.
    if (!IsCountPlausible(count, 2))
        return 0;
    indices.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        int index = -1;
        if (!ReadPointer(index)) {
            indices.clear();
            indices.shrink_to_fit();
            return 0;
        }
        indices.push_back(index);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Directory fields
// ---------------------------------------------------------------------------

namespace {
// The value of a fixed field of white space, digits and signs; false for
// any other character.
bool ScanFixedField(const char* text, int width, int& value)
{
    for (int i = 0; i < width; ++i)
        if (!IsSpace(text[i]) && !IsIntegerChar(text[i]))
            return false;
    value = ScanInt(std::string(text, size_t(width)).c_str());
    return true;
}
} // namespace

int CIGSFile::ReadDirectoryField(int field, int& value)
{
    value = 0;
    if (m_ErrorFlag)
        return 0;
    if (field < 0 || field > 8 || m_ReadLength < 80 || !ScanFixedField(m_ReadBuffer + field * 8, 8, value)) {
        m_ErrorFlag = 1;
        return 0;
    }
    return 1;
}

int CIGSFile::ReadStatusField(int pair, int& value)
{
    value = 0;
    if (m_ErrorFlag)
        return 0;
    if (pair < 0 || pair > 3 || m_ReadLength < 80 || !ScanFixedField(m_ReadBuffer + 64 + pair * 2, 2, value)) {
        m_ErrorFlag = 1;
        return 0;
    }
    return 1;
}

int CIGSFile::ReadDirectoryText(int field, char text[9])
{
    text[0] = 0;
    if (field < 0 || field > 9 || m_ReadLength < 80) {
        m_ErrorFlag = 1;
        return 0;
    }
    std::memcpy(text, m_ReadBuffer + field * 8, 8);
    text[8] = 0;
    TrimBlanksInPlace(text);
    return 1;
}

// ---------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------

int CIGSFile::ReadGlobalSection()
{
    m_Delimiters[0] = ',';
    m_Delimiters[1] = ';';
    do {
        if (!ReadRecord())
            return 0;
    } while (m_RecordLetter != 'G');
    m_SectionIndex = IGES_SECTION_GLOBAL;
    m_GlobalFound = true;

    // Fields 1 and 2 may name other delimiters, in force from the next token.
    CString text;
    if (!ReadString(text))
        return 0;
    if (!text.IsEmpty())
        m_Delimiters[0] = text[0];
    if (!ReadString(text))
        return 0;
    if (!text.IsEmpty())
        m_Delimiters[1] = text[0];

    int i = 0;
    double r = 0.0;
    if (!ReadString(text) || !ReadString(text) || !ReadString(text)) // 3, 4, 5
        return 0;
    if (text.Find("Pro/ENGINEER") >= 0)
        m_SenderMode = IGES_SENDER_PROENGINEER;
    else if (text.Find("Catia") >= 0)
        m_SenderMode = IGES_SENDER_CATIA;
    if (!ReadString(text)) // 6
        return 0;
    for (int field = 7; field <= 11; ++field)
        if (!ReadInteger(i))
            return 0;
    if (!ReadString(text) || !ReadReal(r) || !ReadInteger(i) || !ReadString(text) || // 12 to 15
        !ReadInteger(i) || !ReadReal(r) || !ReadString(text) ||                      // 16 to 18
        !ReadReal(r) || !ReadReal(r) || !ReadString(text) || !ReadString(text))      // 19 to 22
        return 0;
    if (m_AtRecordDelimiter)
        return 1;
    int version = 0;
    if (!ReadInteger(version))
        return 0;
    if (version >= 5 && !ReadInteger(i))
        return 0;
    return 1;
}

void CIGSFile::NoteGlobalDefect()
{
    if (!m_RecordBad) {
        // A token of the record read last (the section's tokens may run on
        // into the records after it).
        const int section = IgesSectionOfLetter(m_RecordLetter);
        NoteDefect(section != IGES_SECTION_NONE ? section : IGES_SECTION_GLOBAL, std::max(m_SequenceNumber, 1));
        return;
    }
    // A record that cannot be read: the one after the last good record of
    // its section, or the first of it.
    int section = IgesSectionOfLetter(m_BadRecordLetter);
    if (section == IGES_SECTION_NONE)
        section = m_GlobalFound ? IGES_SECTION_GLOBAL : IGES_SECTION_START;
    const bool after = IgesSectionOfLetter(m_RecordLetter) == section && m_SequenceNumber > 0;
    NoteDefect(section, !after ? 1 : m_SequenceNumber < INT_MAX ? m_SequenceNumber + 1 : INT_MAX);
}

bool IgesLastRecord(const char* bytes, size_t size, char& letter, int& sequence)
{
    letter = 0;
    sequence = 0;
    if (!bytes)
        return false;
    // Lines from the last: [begin, end) without the line end, which the
    // line has when `ended`.
    size_t end = size;
    bool ended = false;
    if (end > 0 && bytes[end - 1] == '\n') {
        --end;
        ended = true;
    }
    for (;;) {
        size_t begin = end;
        while (begin > 0 && bytes[begin - 1] != '\n')
            --begin;
        size_t length = end - begin;
        if (ended && length > 0 && bytes[end - 1] == '\r')
            --length; // CR LF reads as a line feed
        // As ReadRecord takes it: 80 characters at least with the line
        // end, no more than its buffer holds, a sequence number.
        const size_t withEnd = length + (ended ? 1 : 0);
        if (withEnd >= kShortestRecord && length <= 89 &&
            IgesSectionOfLetter(bytes[begin + kLetterColumn]) != IGES_SECTION_NONE) {
            size_t i = begin + 73;
            const size_t stop = begin + length;
            while (i < stop && bytes[i] == ' ')
                ++i;
            long long number = 0;
            while (i < stop && IsDigit(bytes[i])) {
                number = std::min<long long>(number * 10 + (bytes[i] - '0'), INT_MAX);
                ++i;
            }
            if (number != 0) {
                letter = bytes[begin + kLetterColumn];
                sequence = int(number);
                return true;
            }
        }
        if (begin == 0)
            return false;
        end = begin - 1;
        ended = true;
    }
}

CIgesDirectory* CIGSFile::ReadDirectory()
{
    auto directory = std::make_unique<CIgesDirectory>();
    m_DirectorySize = 0;
    int count = 0;
    // Notes where the directory ended at a defect; a record that could not
    // be read is the one after the last good one.
    auto defect = [&](int record) { NoteDefect(m_SectionIndex, record); };
    auto next = [&]() {
        const int last = m_SequenceNumber;
        if (ReadRecord())
            return true;
        // A broken record of the parameter section (or after it) ends the
        // directory normally; the parameter reading notes it under its own
        // section and number. A sequence number read from the file may stand
        // at the largest int already: then the broken record is reported at
        // that number.
        if (m_RecordBad && IgesSectionOfLetter(m_BadRecordLetter) < IGES_SECTION_PARAMETER)
            defect(last < INT_MAX ? last + 1 : last);
        return false;
    };
    try {
        // The entries are appended as they are read: the room grows with
        // them geometrically (grow-by 0), so a short file constructs no
        // thousand empty entries before its first record.
        directory->SetSize(0, 0);
        bool found = false;
        while (!found && next())
            found = m_RecordLetter == 'D';
        if (found) {
            m_SectionIndex = IGES_SECTION_DIRECTORY;
            while (m_RecordLetter == 'D') {
                // Every entry is an odd record and the even one after it;
                // anything else ends the directory as a defect.
                const int first = m_SequenceNumber;
                if (first % 2 == 0) {
                    defect(first);
                    break;
                }
                CIgesDirEntry e;
                ReadDirectoryField(0, e.m_Type);
                ReadDirectoryField(1, e.m_ParameterPointer);
                ReadDirectoryField(2, e.m_Structure);
                ReadDirectoryField(3, e.m_LineFont);
                ReadDirectoryField(4, e.m_Level);
                ReadDirectoryField(5, e.m_View);
                ReadDirectoryField(6, e.m_MatrixPointer);
                ReadDirectoryField(7, e.m_LabelDisplay);
                ReadStatusField(0, e.m_BlankStatus);
                ReadStatusField(1, e.m_SubordinateSwitch);
                ReadStatusField(2, e.m_EntityUse);
                ReadStatusField(3, e.m_Hierarchy);
                if (m_ErrorFlag) {
                    defect(first);
                    break;
                }
                if (!next() || m_RecordLetter != 'D' || m_SequenceNumber % 2 != 0) {
                    // The entry lacks its second record (a broken one has
                    // been noted already).
                    defect(first);
                    break;
                }
                int type = 0;
                ReadDirectoryField(0, type);
                ReadDirectoryField(1, e.m_LineWeight);
                ReadDirectoryField(2, e.m_Color);
                ReadDirectoryField(3, e.m_ParameterLineCount);
                ReadDirectoryField(4, e.m_Form);
                ReadDirectoryText(7, e.m_Label);
                ReadDirectoryField(8, e.m_Subscript);
                if (e.m_Subscript == 0)
                    e.m_Subscript = first;
                e.m_DirectoryPointer = first;
                if (m_ErrorFlag || type != e.m_Type) {
                    defect(m_SequenceNumber);
                    break;
                }
                directory->SetAtGrow(count++, e);
                if (!next())
                    break;
            }
        }
        directory->SetSize(count);
        directory->FreeExtra();
    } catch (const CException&) {
        m_ErrorFlag = 1;
        return nullptr;
    }
    m_DirectorySize = count;
    return directory.release();
}

int CIGSFile::SeekParameterRecord(int sequenceNumber)
{
    if (sequenceNumber <= 0)
        return 0;
    m_SectionIndex = IGES_SECTION_PARAMETER;
    if (m_Cursor != kNoRecord && m_RecordLetter == 'P' && m_SequenceNumber == sequenceNumber) {
        m_Cursor = 0;
        return 1;
    }
    // A record read before is read again at its offset. Any other is looked
    // for by reading on from where reading in order has reached, never from
    // the start again: each record of the file is read in order once.
    if (ParameterOffset(sequenceNumber) == kUnknownRecord && !m_FrontierAtEnd) {
        Seek(LONGLONG(m_ReadFrontier), begin);
        while (!m_FrontierAtEnd && ParameterOffset(sequenceNumber) == kUnknownRecord) {
            const ULONGLONG before = m_ReadFrontier;
            ReadRecord();
            if (m_ReadFrontier == before && !m_FrontierAtEnd)
                return 0; // the file cannot be read on
        }
        if (m_Cursor != kNoRecord && m_RecordLetter == 'P' && m_SequenceNumber == sequenceNumber)
            return 1;
    }
    const ULONGLONG offset = ParameterOffset(sequenceNumber);
    if (offset == kBadRecord)
        return 0; // noted when it was read
    if (offset == kUnknownRecord) {
        // The file has no such record.
        NoteDefect(IGES_SECTION_PARAMETER, sequenceNumber);
        return 0;
    }
    Seek(LONGLONG(offset), begin);
    return ReadRecord() && m_RecordLetter == 'P' && m_SequenceNumber == sequenceNumber ? 1 : 0;
}

int CIGSFile::BeginParameters(CIgesDirEntry& entry)
{
    const int first = entry.m_ParameterPointer;
    if (!SeekParameterRecord(first)) {
        // No record of that number in the whole file: the entity has lost
        // its first line (a record that cannot be read is told as such).
        if (ParameterOffset(first) == kUnknownRecord && first > 0)
            NoteDamagedLines(first);
        return 0;
    }
    if (m_Lines.active) {
        if (!IsOwnParameterLine()) {
            // Another entity's line under this number: none of it is read.
            m_Cursor = kNoRecord;
            m_ReadLength = 0;
            m_Lines.closed = true;
            m_Lines.lacksLine = true;
            NoteDamagedLines(first);
            return 0;
        }
        m_Lines.next = first < INT_MAX ? first + 1 : first;
        m_Lines.closed = false;
    }
    int type = 0;
    return ReadInteger(type) && type == entry.m_Type ? 1 : 0;
}

int CIGSFile::ReadEntity(CIgesDirEntry& entry)
{
    delete entry.m_pItem;
    entry.m_pItem = nullptr;
    // The entity reads its own lines only: from its parameter pointer on,
    // as many as its directory entry counts.
    m_Lines = EntityLines();
    m_Lines.active = true;
    m_Lines.entity = entry.m_DirectoryPointer;
    const long long last = static_cast<long long>(entry.m_ParameterPointer) + entry.m_ParameterLineCount - 1;
    m_Lines.last = entry.m_ParameterLineCount > 0 && last < INT_MAX ? int(last) : INT_MAX;
    int ok = 1;
    try {
        // A type without reader is passed over as parsed.
        const IgesEntityTypeRow* row = FindIgesEntityType(entry.m_Type);
        if (row && row->reader)
            ok = (this->*(row->reader))(entry);
    } catch (const CException&) {
        ok = 0;
    }
    const EntityLines lines = m_Lines;
    m_Lines = EntityLines();
    if (lines.damaged) {
        // Whatever was read of it is dropped: it is named once, with the
        // line it lacks, when the import is through.
        ok = 0;
        delete entry.m_pItem;
        entry.m_pItem = nullptr;
        if (m_DamagedEntityCount++ == 0) {
            m_DamagedEntity = entry.m_DirectoryPointer;
            m_DamagedType = entry.m_Type;
            m_DamagedLine = lines.damagedLine;
        }
        NoteDefect(IGES_SECTION_PARAMETER, lines.damagedLine);
    }
    if (entry.m_pItem)
        entry.m_pItem->m_pEntry = &entry;
    return ok;
}
