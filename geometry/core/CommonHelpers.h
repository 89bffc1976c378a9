// Small helpers shared by both programs: rounding and integer powers,
// number texts for drawings and tables, checks and parsing of numbers typed
// by the user, trimming and centring of texts, path and file-type helpers,
// profile writers, a version test, a text shortener with an ellipsis,
// reserved fields in archives and the refresh of every open view.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

class CArchive;
class CDC;
class CProfile;

// ---- numbers ----

// Halves round away from zero: int(x - 0.5) for negative x, else
// int(x + 0.5). Values beyond the int range are clamped to it; not a
// number gives 0.
int RoundToInt(double x);

// x^n by repeated squaring; 1 / x^|n| for negative n; 1 for n = 0.
double IntPower(double x, int n);

// Room that the buffer form of FormatNumber fills at most (terminator
// included).
constexpr int FORMAT_NUMBER_SIZE = 32;

// The text of x for drawings and tables: "%.0f" when x lies within the
// tolerance (1e-6 for precision 0, else 10^-precision) of a non-zero whole
// number; otherwise "%f" for precision 0, else "%.*f" with one trailing "0"
// cut. Always in the C locale.
CString FormatNumber(double x, int precision);
// The same into buf, which has room for FORMAT_NUMBER_SIZE characters; a
// longer text is cut to fit (never past the buffer).
void FormatNumber(char* buf, double x, int precision);

// Leading blanks are skipped, trailing blanks cut off in place. True for a
// decimal number with optional sign, point and exponent ("e"/"E" with its
// own optional sign) that has a mantissa digit and, with an exponent, an
// exponent digit.
BOOL IsNumberText(char* s);
// Leading blanks skipped, trailing blanks cut off in place. True for digits
// with an optional "+" or "-" as first character (a lone sign passes).
BOOL IsIntegerText(char* s);
// A digit or one of ".-+EeDd".
bool IsNumberChar(char ch);
// A digit or one of "-+".
bool IsSignedDigitChar(char ch);

// out := 0; false for a text that is empty after trimming or whose number
// lies beyond the range of a double, else out := its leading number (0 when
// none) and true.
BOOL ParseDouble(const char* str, double& out);
// False unless the text is a number (IsNumberText); false when its run of
// number characters is longer than 100 or its value lies beyond the range
// of a double; else out := its value and true (out is left alone otherwise).
BOOL ParseNumberField(const char* s, double& out);
// Skips to the next digit or sign; false at the end of the text (cursor
// left there). Otherwise out := the integer that starts there, the cursor
// moves past the run of digits and signs, and the result is true.
BOOL ParseNextInt(int& out, const char*& cursor);

// ---- texts (in place on zero-terminated strings) ----

void TrimLeadingBlanks(char* s);
// A text of blanks only keeps one blank.
void TrimTrailingBlanks(char* s);
// TrimLeadingBlanks, then TrimTrailingBlanks.
void TrimBlanks(char* s);
// Removes every leading and every trailing blank.
void TrimBlanksInPlace(char* s);
// Pads the text with (width - len) / 2 blanks on each side; s has room for
// width + 1 characters. Returns the new length (unchanged when the text is
// not shorter than width).
int CenterString(char* s, int width);
// Encloses the text in double quotes when size (the room of s, terminator
// included) holds it: 0; otherwise leaves it and answers 1.
int QuoteString(char* s, int size);
// Replaces the last character of a non-empty text; returns the length.
int SetLastChar(char* s, char ch);
// n copies of ch followed by a terminating zero.
void FillAndTerminate(char* buf, char ch, int n);

// The text when it fits between left and right on the device context,
// otherwise its longest start (whole characters) followed by "..." that
// fits; when none fits, the first character and "...".
CString FitTextWithEllipsis(CDC* dc, const CString& text, int right, int left);

// ---- paths and files ----

// The text after the last "." of the path; empty when there is none.
CString GetFileExtension(const CString& path);
// Cuts the path after its last separator ("\" or "/"; the separator stays)
// and answers TRUE; FALSE and unchanged when there is none.
BOOL TruncateAfterLastBackslash(CString& path);
// The drive (when the path names one) and the directory part of the path,
// with its trailing separator.
CString GetFileDirectory(const CString& path);

// ---- profile, registry and system ----

// Stores x as the profile string "%.13G" (of the program's store when no
// store is given).
BOOL WriteProfileDouble(const char* section, const char* entry, double x);
BOOL WriteProfileDouble(CProfile& profile, const char* section, const char* entry, double x);
// Writes the 16 custom colours as profile ints "CustomColor 0" to
// "CustomColor 15" of section "Color".
void WriteCustomColors(const COLORREF colors[16]);
void WriteCustomColors(CProfile& profile, const COLORREF colors[16]);
// A string value below the shell's file-type root: with a null name the
// key's default value. TRUE when it was stored.
BOOL WriteRegistryString(const char* key, const char* text, const char* name);
// The operating system's version is at least major.minor (a higher major
// version passes whatever the minor); FALSE when the version is unknown.
BOOL IsWindowsVersionAtLeast(DWORD major, DWORD minor);
// Refreshes every view of every open document.
void UpdateAllDocumentViews();

// ---- archives ----

// Reserved-field type codes and the size of one value.
constexpr int RESERVED_BYTE = 0;   // 1 byte
constexpr int RESERVED_INT = 1;    // 4 bytes
constexpr int RESERVED_DWORD = 3;  // 4 bytes
constexpr int RESERVED_DOUBLE = 4; // 8 bytes

// Reads and drops count values of the type's size (1 byte for other codes)
// in chunks of at most 256 bytes; stops at the first short read. Returns
// the bytes read in complete chunks.
LONGLONG SkipArchiveValues(CArchive& ar, int type, int count);
// Writes count zero values of the type (nothing for other codes).
void WriteArchiveZeros(CArchive& ar, int type, int count);
