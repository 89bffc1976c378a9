// Writing side of CIGSFile: options, attributes, record assembly, the Start,
// Global and Terminate sections, object dispatch and the export drivers.
#include "exchange/iges/CIGSFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "exchange/ExchangeNumbers.h"
#include "exchange/ExportWalk.h"
#include "exchange/iges/IgesColor.h"
#include "exchange/iges/IgesEntityTypes.h"
#include "geometry/primitives/CEdge.h"
#include "geometry/core/CGeo.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CSpline.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/CTime.h"
#include "platform/CodePage.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TempFile.h"

namespace {
// Letters and names of the sections by their numbers.
const char kSectionLetters[] = "CSGDPT";
// Indexed in step with kSectionLetters. Entries 0 and 5 both read "End", so the name of section 0
// doubles as the fallback in IgesSectionName.
const char* const kSectionNames[] = {"End", "Start", "Global", "Directory", "Parameter", "End"};
// Data columns of a record. The section letter and a 7-column sequence number follow, giving 80
// columns.
constexpr int kRecordDataWidth = 72;
// Parameter records give 8 of the 72 columns to a blank and a 7-column directory pointer: 64 + 8 +
// 8 = 80.
constexpr int kParameterDataWidth = 64;
constexpr UINT kCopyBlock = 60000;
constexpr int kMaxSignificantDigits = 17;

// A Start line: the text cut to the 72 data columns, closed by a line end.
std::string StartLine(const std::string& text)
{
    // Converted before the cut, so the 72 columns are counted on the text that is written.
    std::string line = IgesFileText(text);
    if (line.size() > size_t(kRecordDataWidth))
        line.resize(kRecordDataWidth);
    line += '\n';
    return line;
}
} // namespace

std::string IgesFileText(const std::string& utf8)
{
    return ExchangeAsciiText(utf8);
}

char IgesSectionLetter(int section)
{
    // An out-of-range number gets the letter of section 0 instead of reading past the string.
    return section >= IGES_SECTION_NONE && section <= IGES_SECTION_TERMINATE ? kSectionLetters[section]
                                                                              : kSectionLetters[IGES_SECTION_NONE];
}

int IgesSectionOfLetter(char letter)
{
    // The search starts at Start, so the letter of section 0 gives IGES_SECTION_NONE just as an
    // unknown letter does.
    for (int section = IGES_SECTION_START; section <= IGES_SECTION_TERMINATE; ++section)
        if (kSectionLetters[section] == letter)
            return section;
    return IGES_SECTION_NONE;
}

const char* IgesSectionName(int section)
{
    return section > IGES_SECTION_NONE && section <= IGES_SECTION_TERMINATE ? kSectionNames[section]
                                                                             : kSectionNames[IGES_SECTION_TERMINATE];
}

CIGSFile::CIGSFile()
{
    m_Options[IGES_OPTION_FORCE_POINT] = 1;
}

CIGSFile::~CIGSFile()
{
    // An export that never reached CloseForWrite is dropped here, along with its scratch file.
    AbortWrite();
}

// ---------------------------------------------------------------------------
// Options and attributes
// ---------------------------------------------------------------------------

bool CIGSFile::SetOption(int key, int value)
{
    if (key < 0 || key > 9)
        return false;
    m_Options[key] = value;
    // The tolerance follows the number of decimals: 3 decimals give 0.001, while zero or a
    // negative value gives 1e-6. FormatReal passes both on, so they must change together.
    if (key == IGES_OPTION_DECIMALS)
        m_IntegralTolerance = value > 0 ? std::pow(10.0, -double(value)) : 1e-6;
    return true;
}

int CIGSFile::GetOption(int key) const
{
    // An unknown key reads as 0, which a caller cannot tell from an option set to 0.
    return key >= 0 && key <= 9 ? m_Options[key] : 0;
}

void CIGSFile::SetOptionDouble(int key, double value)
{
    // The tolerance has a member of its own; m_Options[9], set through SetOption, is a separate
    // value. Other keys are ignored.
    if (key == 9)
        m_MeshFaceTolerance = value;
}

namespace {
// Returns the old value so that a caller can set an attribute for a while and put the former one
// back.
int Exchange(int& slot, int value)
{
    const int previous = slot;
    slot = value;
    return previous;
}
} // namespace

// These setters change the values in force, which BeginEntity copies. An entity already begun
// keeps what it was begun with. ResetWriter clears them, so values set before OpenForWrite are
// lost.
int CIGSFile::SetTransformMatrix(int dePointer) { return Exchange(m_Matrix, dePointer); }
int CIGSFile::SetView(int dePointer) { return Exchange(m_View, dePointer); }
int CIGSFile::SetLineFont(int pattern) { return Exchange(m_LineFont, pattern); }
int CIGSFile::SetLevel(int level) { return Exchange(m_Level, level); }
int CIGSFile::SetTextFont(int font) { return Exchange(m_TextFont, font); }
int CIGSFile::SetColor(int igesColor) { return Exchange(m_Color, igesColor); }
int CIGSFile::SetBlankStatus(int blank) { return Exchange(m_BlankStatus, blank); }
int CIGSFile::SetEntityUse(int use) { return Exchange(m_EntityUse, use); }
int CIGSFile::SetHierarchy(int hierarchy) { return Exchange(m_Hierarchy, hierarchy); }

void CIGSFile::ResetStatus()
{
    m_BlankStatus = 0;
    m_PhysicalDepth = 0;
    m_LogicalDepth = 0;
    m_EntityUse = 0;
    m_Hierarchy = 0;
    m_DeStatus = 0;
}

int CIGSFile::GetRecordCount(int section) const
{
    return section >= 0 && section <= 5 ? m_RecordCount[section] : 0;
}

// ---------------------------------------------------------------------------
// Entity framing
// ---------------------------------------------------------------------------

void CIGSFile::BeginEntity(int type)
{
    // Starts an entity by copying the attributes in force into the m_De fields. There is one set
    // of these fields, so an entity must be finished with WriteDirectoryEntry before the next one
    // begins. Form, label and the like are reset here and have to be set afterwards.
    m_DeType = type;
    // The number the next parameter record will get: with 10 records written the entity starts at
    // 11.
    m_DeParameterPointer = m_RecordCount[IGES_SECTION_PARAMETER] + 1;
    m_DeStructure = 0;
    m_DeLineFont = m_LineFont;
    m_DeLevel = m_Level;
    m_DeView = m_View;
    m_DeMatrix = m_Matrix;
    m_DeLabelDisplay = 0;
    // Status aabbccdd: blank, subordinate switch, entity use, hierarchy.
    int status = 0;
    // The parts add up as decimal digit pairs: blanked, both depths above zero, use 2 and
    // hierarchy 1 give 1000000 + 10000 + 20000 + 200 + 1 = 1030201. Use and hierarchy must stay
    // below 100 or they run into the pair to their left.
    if (m_BlankStatus > 0)
        status += 1000000;
    if (m_PhysicalDepth > 0)
        status += 10000;
    if (m_LogicalDepth > 0)
        status += 20000;
    status += 100 * m_EntityUse;
    status += m_Hierarchy;
    m_DeStatus = status;
    // Each entity takes two directory lines, so the entities get the sequence numbers 1, 3, 5 and
    // so on. This number is what other entities use to point at this one.
    m_DeSequence = m_RecordCount[IGES_SECTION_DIRECTORY] + 1;
    m_CurrentEntity = m_DeSequence;
    m_DeLineWeight = 0;
    m_DeColor = m_Color;
    m_DeLineCount = 0;
    m_DeForm = 0;
    m_DeLabel.Empty();
    m_DeSubscript = 0;
}

std::string CIGSFile::EntityHead() const
{
    return std::to_string(m_DeType) + ",";
}

void CIGSFile::SetLabel(const char* label)
{
    // Cut to the 8 columns that the second directory line has for it.
    m_DeLabel = CString(label).Left(8);
}

bool CIGSFile::WriteDirectoryEntry()
{
    // Changing the section closes a parameter record still open. This must come before the line
    // count is taken, or the last record would be missing from it.
    BeginSection(IGES_SECTION_DIRECTORY);
    // First and last record both count: a start at 11 and 13 records written give 3 lines.
    m_DeLineCount = m_RecordCount[IGES_SECTION_PARAMETER] - m_DeParameterPointer + 1;
    char line[160];
    // Nine fields of 8 columns fill the 72 data columns exactly. The second line does so with a
    // 16-column blank field among its 8-column ones.
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%8d%8d%8d%8d\n", m_DeType, m_DeParameterPointer,
                  m_DeStructure, m_DeLineFont, m_DeLevel, m_DeView, m_DeMatrix, m_DeLabelDisplay, m_DeStatus);
    WriteLine(line);
    std::snprintf(line, sizeof line, "%8d%8d%8d%8d%8d%16s%8s%8d\n", m_DeType, m_DeLineWeight, m_DeColor,
                  m_DeLineCount, m_DeForm, "", m_DeLabel.GetString(), m_DeSubscript);
    WriteLine(line);
    // Back to the parameter section, so that the next entity can write its data without choosing a
    // section.
    BeginSection(IGES_SECTION_PARAMETER);
    ++m_EntityCount;
    return true;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

int CIGSFile::BeginSection(int n)
{
    // An unknown section changes nothing; the width in force is returned.
    if (n < 0 || n > 5)
        return m_DataWidth;
    // A record left open belongs to the section it was begun in.
    if (n != m_Section && !m_Record.empty())
        CloseRecord();
    // Set only after the open record is closed, because CloseRecord takes section, letter and
    // width from these members.
    m_Section = n;
    m_SectionLetter = IgesSectionLetter(n);
    m_DataWidth = n == IGES_SECTION_PARAMETER ? kParameterDataWidth : kRecordDataWidth;
    return m_DataWidth;
}

// Pads the open record to the data width, adds the letter and sequence number, and passes it to
// EmitRecord. Numbers run from 1 separately in each section.
void CIGSFile::CloseRecord()
{
    std::string record = m_Record;
    m_Record.clear();
    record.resize(size_t(m_DataWidth), ' ');
    char tail[32];
    if (m_Section == IGES_SECTION_PARAMETER) {
        // Points to the directory entry of the entity being written. That entry does not exist
        // yet, so its number is the directory count plus one; this holds only while an entity's
        // parameters are written before its directory entry.
        std::snprintf(tail, sizeof tail, " %7u", unsigned(m_RecordCount[IGES_SECTION_DIRECTORY] + 1));
        record += tail;
    }
    // A sequence number wider than its 7 columns would break the layout:
    // the section is marked full and the export fails at its end.
    if (m_RecordCount[m_Section] >= IGES_MAX_SEQUENCE) {
        // The first section to fill up is the one reported. Further records are dropped without an
        // error here, and WriteWholeFile tests the mark at the end.
        if (m_FullSection == IGES_SECTION_NONE)
            m_FullSection = m_Section;
        return;
    }
    const int sequence = ++m_RecordCount[m_Section];
    std::snprintf(tail, sizeof tail, "%c%7u\n", m_SectionLetter, unsigned(sequence));
    record += tail;
    EmitRecord(record);
}

void CIGSFile::EmitRecord(const std::string& record)
{
    // Directory and parameter records are produced in turn, entity by entity, but the file needs
    // all directory records first. So Start, Global and Directory go straight to the file, while
    // Parameter and Terminate wait in the scratch file for AppendTempFile.
    if (m_Section >= IGES_SECTION_PARAMETER && m_pScratch)
        m_pScratch->WriteString(record.c_str());
    else
        WriteString(record.c_str());
}

// Adds a text to the open record; a line end at its end closes the record. A text that no longer
// fits starts a new record, so a token is split only if it is wider than a whole record. With 60
// of 64 columns used, a 6-character token moves to the next record.
bool CIGSFile::WriteLine(const char* text)
{
    if (!text)
        return true;
    size_t length = std::strlen(text);
    const bool closeAfter = length > 0 && text[length - 1] == '\n';
    if (closeAfter)
        --length;
    std::string_view rest(text, length);
    const size_t width = size_t(m_DataWidth);
    if (m_Record.size() + rest.size() > width) {
        if (!m_Record.empty())
            CloseRecord();
        // Only a text wider than a whole record gets here with more than a
        // record's worth: it fills whole records and goes on in the next.
        while (rest.size() > width) {
            m_Record.assign(rest.substr(0, width));
            CloseRecord();
            rest.remove_prefix(width);
        }
    }
    m_Record.append(rest);
    // A lone line end with no record open writes nothing, so no blank record arises.
    if (closeAfter && !m_Record.empty())
        CloseRecord();
    return true;
}

std::string CIGSFile::FormatReal(double value) const
{
    ExchangeNumberStyle style;
    // Seventeen significant digits hold every double; more would only
    // lengthen the token beyond its 31 characters.
    style.decimals = std::min(m_Options[IGES_OPTION_DECIMALS], kMaxSignificantDigits);
    style.integralTolerance = m_IntegralTolerance;
    style.forcePoint = m_Options[IGES_OPTION_FORCE_POINT] != 0;
    // Without a number of decimals chosen, every value reads back exactly.
    style.roundTrip = m_Options[IGES_OPTION_DECIMALS] <= 0;
    return FormatExchangeNumber(value, style);
}

// Writes each token together with its separator, so no record starts with a stray comma. Tokens 1,
// 2 and 3 with ';' go out as "1,", "2," and "3;", the last one closing the record.
bool CIGSFile::WriteNumberTokens(const std::vector<std::string>& tokens, char delimiter)
{
    const size_t count = tokens.size();
    for (size_t i = 0; i < count; ++i) {
        std::string token = tokens[i];
        token += i + 1 < count ? ',' : delimiter;
        if (i + 1 == count && delimiter == ';')
            token += '\n';
        WriteLine(token.c_str());
    }
    if (count == 0 && delimiter == ';')
        WriteLine("\n");
    return true;
}

bool CIGSFile::WriteReals(const double* values, int count, char delimiter)
{
    std::vector<std::string> tokens;
    // A null array is treated like an empty one. All values are formatted before the first is
    // written, so a bad value leaves nothing of this list in the records.
    for (int i = 0; i < count && values; ++i) {
        // "NAN." or "INF." would be no number to a reader.
        if (!std::isfinite(values[i])) {
            // The flag lets LeaveObject or ExportArray tell this failure from a cancel and name
            // the object concerned.
            m_NonFinite = true;
            return false;
        }
        tokens.push_back(FormatReal(values[i]));
    }
    return WriteNumberTokens(tokens, delimiter);
}

bool CIGSFile::WriteInts(const int* values, int count, char delimiter)
{
    std::vector<std::string> tokens;
    for (int i = 0; i < count && values; ++i)
        tokens.push_back(std::to_string(values[i]));
    return WriteNumberTokens(tokens, delimiter);
}

bool CIGSFile::WriteHollerith(const CString& text, char delimiter)
{
    std::string token;
    if (text.IsEmpty()) {
        // Empty text is written as a single blank, since a count of zero is avoided.
        token = "1H ";
    } else {
        const std::string bytes = IgesFileText(text.std());
        // The count before the H must match the characters that follow, so it is taken after the
        // conversion: TAVRIX becomes 6HTAVRIX.
        token = std::to_string(bytes.size()) + "H" + bytes;
    }
    token += delimiter;
    if (delimiter == ';')
        token += '\n';
    return WriteLine(token.c_str());
}

bool CIGSFile::WriteComment(const char* text)
{
    // A comment has a record to itself, so data collected so far is closed first. The text is cut
    // to the data width to keep it from running into a second record.
    if (!m_Record.empty())
        CloseRecord();
    std::string line = "$$ ";
    line += IgesFileText(text ? text : "");
    if (line.size() > size_t(m_DataWidth))
        line.resize(size_t(m_DataWidth));
    line += '\n';
    return WriteLine(line.c_str());
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

void CIGSFile::ResetWriter()
{
    // Puts the writer back to its state before the first record. The options and the tolerances
    // are left alone, so they can be set before an export is opened.
    m_Record.clear();
    m_Section = 0;
    m_SectionLetter = IgesSectionLetter(IGES_SECTION_NONE);
    m_DataWidth = kRecordDataWidth;
    m_CurrentEntity = 0;
    m_EntityCount = 0;
    m_Matrix = 0;
    m_View = 0;
    m_LineFont = 1;
    m_Level = 0;
    m_TextFont = 0;
    m_Color = 0;
    ResetStatus();
    for (int& count : m_RecordCount)
        count = 0;
    m_Cancel = 0;
    m_NonFinite = false;
    m_NonFiniteReported = false;
    m_FullSection = IGES_SECTION_NONE;
    m_ColorStack.clear();
}

bool CIGSFile::OpenForWrite(const CString& path)
{
    AbortWrite();
    if (path.IsEmpty())
        return false;
    if (!Open(path, modeCreate | modeWrite | typeText | modeNoInherit | modeReplaceOnClose))
        return false;
    m_BaseName = AfxGetFileName(path);

    // The scratch file has a name of its own, so that two exports never
    // share it.
    try {
        // The path is stored before the file is opened, so that DiscardScratch can remove the file
        // even if opening it fails.
        m_ScratchPath = CreateTempFile("igs");
        m_pScratch = std::make_unique<CStdioFile>();
        if (!m_pScratch->Open(m_ScratchPath, modeCreate | modeReadWrite | typeText | modeNoInherit))
            AfxThrowFileException(CFileException::genericException, -1, m_ScratchPath.std());
    } catch (const CException&) {
        // Both ways to fail end here: the scratch file goes, the target is aborted, and the caller
        // gets false instead of an exception.
        DiscardScratch();
        Abort();
        return false;
    }
    ResetWriter();
    return true;
}

void CIGSFile::DiscardScratch()
{
    if (m_pScratch) {
        // The stream is closed before its file is removed. Members are cleared on the way, so a
        // second call does nothing.
        m_pScratch->Abort();
        m_pScratch.reset();
    }
    if (!m_ScratchPath.IsEmpty()) {
        std::remove(m_ScratchPath);
        m_ScratchPath.Empty();
    }
}

void CIGSFile::AbortWrite()
{
    // Read before DiscardScratch clears the members it is worked out from. It keeps a file that is
    // open for something other than an export from being aborted here.
    const bool writing = m_pScratch != nullptr || !m_ScratchPath.IsEmpty();
    DiscardScratch();
    if (writing && IsOpen())
        Abort();
    m_Record.clear();
}

bool CIGSFile::CloseForWrite()
{
    if (!m_pScratch && m_ScratchPath.IsEmpty())
        return false;
    if (!m_Record.empty())
        CloseRecord();
    DiscardScratch();
    // A cancel seen at the last poll still discards the file, even though all its records were
    // written.
    if (m_Cancel) {
        Abort();
        return false;
    }
    try {
        Close();
    } catch (...) {
        Abort();
        throw;
    }
    return true;
}

bool CIGSFile::AppendTempFile()
{
    if (!m_pScratch)
        return true;
    // The last record has to reach the scratch file before it is rewound, or it would be missing
    // from the copy.
    if (!m_Record.empty())
        CloseRecord();
    m_pScratch->SeekToBegin();
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const UINT n = m_pScratch->Read(block.data(), kCopyBlock);
        if (n == 0)
            break;
        // The copy lands behind the directory records, so this may run only after the last of them
        // is written.
        Write(block.data(), n);
    }
    return true;
}

int CIGSFile::CheckCancel()
{
    // The answer is kept because CloseForWrite and WriteWholeFile look at it later. Each poll
    // replaces the one before, so callers stop at the first nonzero answer.
    m_Cancel = g_Progress.QueryCancel();
    return m_Cancel;
}

// ---------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------

bool CIGSFile::WriteStartSection()
{
    const CString system = AfxLoadString(IDS_IGES_CREATING_SYSTEM);
    const CString date = CTime::GetCurrentTime().Format(IDS_IGES_DATE_FORMAT);
    const std::string stars(72, '*');
    const std::string lines[] = {
        stars,
        "VDAIS VERSION      :4.3",
        "-------CONTACT DATA FROM SENDER--------",
        "SENDING COMPANY    :",
        "OFFICAL IN CHARGE  :",
        "-TELEFON           :",
        "-ADRESS            :",
        "CREATING SYSTEM    :" + system.std(),
        "DATE OF CREATION   :" + date.std(),
        "SENDING FILENAME   :" + m_BaseName.std(),
        "--------INFORMATION ABOUT THE PART------",
        "PROJECT            :Brontal370",
        "OBJECT TAGS        :SET1 = SURF1, SET2 = SURF2",
        "VARIANT            :-",
        "CONFIDENCE         :-",
        "DATE OF EXPIRATION :-",
        "---INFORMATION ABOUT/FOR THE RECEIVER---",
        "RECEIVEING COMPANY :-",
        "ADRESSE/DEPARTMENT :-",
        stars,
    };
    // Each entry becomes one record, which makes 20 Start records; a long file name is cut, not
    // wrapped.
    for (const std::string& line : lines)
        WriteLine(StartLine(line).c_str());
    return !CheckCancel();
}

bool CIGSFile::WriteGlobalSection()
{
    const CString system = AfxLoadString(IDS_IGES_CREATING_SYSTEM);
    // Formatted once, written as the generation and the modification date.
    const CString date = CTime::GetCurrentTime().Format("%Y%m%d.%H%M%S");
    // The two leading commas leave the first two parameters empty, so the standard's default
    // delimiters apply: comma between parameters and semicolon at the end.
    WriteLine(",,6HTAVRIX,");
    WriteHollerith(m_BaseName, ',');
    WriteHollerith(system, ',');
    // Counts in these fixed strings are written by hand. Changing a text means changing the number
    // before its H as well, here 30 characters.
    WriteLine("30HVDAIS Preprocessor Version 4.3,");
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%d,%d,%d,%d,%d,", 32, 38, 6, 308, 15);
    WriteLine(numbers);
    WriteLine("6HTAVRIX,");
    WriteLine("1.0,2,");
    WriteLine("2HMM,");
    WriteLine("32768,10.0,");
    WriteHollerith(date, ',');
    WriteLine("0.1E-9,");
    WriteLine("1000.0,");
    WriteLine("7HUnknown,");
    WriteLine("7HUnknown,");
    WriteLine("41,0,");
    WriteHollerith(date, ',');
    // The line end closes the last Global record; the earlier parameters were packed together into
    // records as they fitted.
    WriteLine("1HA;\n");
    return !CheckCancel();
}

bool CIGSFile::WriteTerminate()
{
    char line[80];
    std::string groups;
    // One group of 8 columns per section, its letter and the record count with leading zeros: 20
    // Start records give S0000020. The counts are final because BeginSection has closed the last
    // parameter record by now.
    for (int section = IGES_SECTION_START; section <= IGES_SECTION_PARAMETER; ++section) {
        std::snprintf(line, sizeof line, "%c%.7u", IgesSectionLetter(section), unsigned(m_RecordCount[section]));
        groups += line;
    }
    groups += '\n';
    WriteLine(groups.c_str());
    return !CheckCancel();
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

bool CIGSFile::WriteObject(CGeo* obj)
{
    return m_Walk.Visit(obj);
}

bool CIGSFile::WriteGroup(CGeo* group)
{
    // No class of the system answers the composite test yet; a composite
    // curve writer is asked here once there is one.
    auto* members = dynamic_cast<CGroup*>(group);
    // An object that is not a group counts as success, since it has no members to write.
    return !members || members->VisitMembers([this](CGeo& member) { return WriteObject(&member); });
}

// ---------------------------------------------------------------------------
// The export sink: the entity writer of each kind of object
// ---------------------------------------------------------------------------

void CIGSFile::EnterObject(CGeo& object)
{
    // An object's colour, when the table has it, holds for the object and
    // everything in it; otherwise the colour in force stays.
    m_ColorStack.push_back(m_Color);
    const int color = RgbToIgesColor(object.m_Color);
    // A negative result means the table has no such colour.
    if (color >= 0)
        m_Color = color;
}

void CIGSFile::LeaveObject(CGeo& object, bool ok)
{
    // Undoes the push of EnterObject, on failure too, so the two calls must come in pairs.
    m_Color = m_ColorStack.back();
    m_ColorStack.pop_back();
    // Enclosing objects fail for the same reason as the inner one; the reported flag keeps them
    // from showing the message again.
    if (!ok && m_NonFinite && !m_NonFiniteReported) {
        // The innermost object that failed is the one named.
        m_NonFiniteReported = true;
        // An unnamed object is named by its kind.
        CString name = object.GetName();
        if (name.IsEmpty())
            name = object.GetRuntimeClass()->m_lpszClassName;
        ShowReaderError(FormatMessageText(IDS_IGES_NOT_FINITE, "s", name.GetString()));
    }
}

bool CIGSFile::Step(CGeo&)
{
    g_Progress.Command(PROGRESS_STEP, 0);
    return !CheckCancel();
}

namespace {
ExportResult ResultOf(bool ok)
{
    return ok ? ExportResult::Written : ExportResult::Failed;
}
} // namespace

ExportResult CIGSFile::Segment(CEdge& edge) { return ResultOf(WriteLineEntity(edge)); }
ExportResult CIGSFile::Arc(CCircle& arc) { return ResultOf(WriteArc(arc)); }
ExportResult CIGSFile::Spline(CSpline& spline) { return ResultOf(WriteSpline(spline)); }
ExportResult CIGSFile::Surface(CSurface& surface) { return ResultOf(WriteTrimmedSurface(surface)); }
ExportResult CIGSFile::Solid(CMSBO& solid) { return ResultOf(WriteSolid(solid)); }
ExportResult CIGSFile::Mesh(CTrirep& mesh) { return ResultOf(WriteMesh(mesh)); }
// Points, infinite lines, planes and vectors are not written: the sink's
// defaults leave them out and the export reports them.

bool CIGSFile::WriteCopiousData(int ip, int form, const CVertexArray& points)
{
    const int n = int(points.GetSize());
    BeginEntity(IGES_COPIOUS_DATA);
    // Must follow BeginEntity, which sets the form back to 0.
    SetForm(form);
    char head[64];
    std::snprintf(head, sizeof head, "%d,%d,%d,", int(IGES_COPIOUS_DATA), ip, n);
    WriteLine(head);
    std::vector<double> values;
    // The planar form has one common z ahead of the pairs, taken from the first point; the z of
    // the others is not written. Points (1,2,5) and (3,4,5) give 5,1,2,3,4.
    if (ip == IGES_COPIOUS_XY && n > 0)
        values.push_back(points[0].z);
    for (int i = 0; i < n; ++i) {
        const CVertex& p = points[i];
        values.push_back(p.x);
        values.push_back(p.y);
        if (ip >= IGES_COPIOUS_XYZ)
            values.push_back(p.z);
        // Each point carries a vector after its coordinates, written as zero, so it takes six
        // values.
        if (ip == IGES_COPIOUS_XYZ_VECTOR) {
            values.push_back(0.0);
            values.push_back(0.0);
            values.push_back(0.0);
        }
    }
    if (!WriteReals(values.data(), int(values.size()), ';'))
        return false;
    return WriteDirectoryEntry();
}

// ---------------------------------------------------------------------------
// Export drivers
// ---------------------------------------------------------------------------

bool CIGSFile::WriteWholeFile(const CString& path, int progressRange, const std::function<bool()>& writeEntities)
{
    // Runs a whole export: the sections in file order, then the scratch copy, then the close. Each
    // step runs only if the one before succeeded, and every way out after opening either closes
    // the file or aborts it, and stops the progress display.
    if (!OpenForWrite(path))
        return false;
    bool ok = false;
    try {
        g_Progress.BeginSteps(IGES_PROGRESS_KIND_EXPORT, AfxLoadString(IDS_PROGRESS_WRITING) + m_BaseName,
                              IDS_PROGRESS_CANCEL, progressRange);
        BeginSection(IGES_SECTION_START);
        ok = WriteStartSection();
        if (ok) {
            BeginSection(IGES_SECTION_GLOBAL);
            ok = WriteGlobalSection();
        }
        if (ok) {
            BeginSection(IGES_SECTION_PARAMETER);
            ok = writeEntities();
        }
        if (ok) {
            BeginSection(IGES_SECTION_TERMINATE);
            ok = WriteTerminate();
        }
        // Tested after the Terminate section, when no more records can come. A full section has
        // lost records, so the export fails even if every writer returned true.
        if (m_FullSection != IGES_SECTION_NONE) {
            ShowReaderError(FormatMessageText(IDS_IGES_SECTION_FULL, "s", IgesSectionName(m_FullSection)));
            ok = false;
        }
        if (ok)
            ok = AppendTempFile();
        if (ok)
            ok = CloseForWrite();
        else
            AbortWrite();
    } catch (...) {
        // The partial output is removed before the exception goes on to the caller.
        AbortWrite();
        g_Progress.Command(PROGRESS_STOP, 0);
        throw;
    }
    g_Progress.Command(PROGRESS_STOP, 0);
    return ok && !m_Cancel;
}

bool CIGSFile::Export(const CString& path, CGeo* root)
{
    m_Walk.Reset();
    const bool ok = WriteWholeFile(path, root ? root->GetObjectCount() : 0, [&] { return WriteObject(root); });
    // Objects left out are reported only for a file that was completed.
    if (ok)
        m_Walk.ReportNotWritten();
    return ok;
}

bool CIGSFile::ExportArray(const CString& path, CObArray* polylines)
{
    // A null array counts as empty and gives a file with no entities.
    const int count = polylines ? int(polylines->GetSize()) : 0;
    return WriteWholeFile(path, count, [&] {
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            // Elements of another class give a null pointer here and are passed over like empty
            // polylines.
            const auto* points = dynamic_cast<const CVertexArray*>(polylines->GetAt(i));
            // A polyline without points has nothing to write.
            if (points && points->GetSize() > 0)
                ok = WriteCopiousData(IGES_COPIOUS_XY, IGES_COPIOUS_FORM_PLANAR_PATH, *points);
            // These polylines are written without EnterObject and LeaveObject, so the message has
            // to be shown here.
            if (!ok && m_NonFinite) {
                // The polyline is named by its number, counted from 1.
                m_NonFiniteReported = true;
                ShowReaderError(
                    FormatMessageText(IDS_IGES_NOT_FINITE, "s", CString(std::to_string(i + 1).c_str()).GetString()));
            }
            // Skipped elements advance the progress too, so that it matches the count given as its
            // range.
            g_Progress.Command(PROGRESS_STEP, 0);
            if (ok && CheckCancel())
                ok = false;
        }
        return ok;
    });
}
