// The STL triangle file: one object reads one file or writes one.
//
// Text form: "solid", "facet normal", "outer loop", three "vertex" lines,
// "endloop", "endfacet", "endsolid" (keywords in any case). Binary form
// (little-endian): an 80-byte header, a 32-bit facet count and 50-byte
// facet records (normal, three corners as 32-bit floats, an attribute word).
//
// Reading yields one triangle mesh holding every facet of every solid of
// the file, cleaned for display (Import, wrapped in a group named after the
// file) or for the pass-design calculation (ImportMesh). Writing (Export)
// writes the meshes of an object tree through a file beside the target that
// replaces it only when complete: a cancel, a file error or a tree without
// any active facet leave an existing file untouched.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "exchange/ExchangeNumbers.h"
#include "exchange/ExportWalk.h"
#include "exchange/ReaderMessages.h"
#include "geometry/core/CVertex.h"
#include "platform/CStdioFile.h"
#include "platform/CString.h"

class CExactPointTable;
class CGeo;
class CGroupList;
class CTrirep;
class CVektor;
struct OrderedStlBytes;

// The file form: the framework's text and binary open flags.
enum StlMode : int {
    STL_MODE_NONE = 0,
    STL_MODE_TEXT = 0x4000,   // CFile::typeText
    STL_MODE_BINARY = 0x8000, // CFile::typeBinary
};

// Codes of the text keywords.
enum StlKeywordCode : int {
    STL_KEY_SOLID = 1,
    STL_KEY_FACET = 2,
    STL_KEY_OUTER = 3,
    STL_KEY_VERTEX = 4,
    STL_KEY_ENDLOOP = 5,
    STL_KEY_ENDFACET = 6,
    STL_KEY_ENDSOLID = 7,
    STL_KEY_END = 8,
};

constexpr int STL_HEADER_SIZE = 80;           // bytes of the binary header
constexpr int STL_COUNT_SIZE = 4;             // bytes of the facet count
constexpr int STL_RECORD_SIZE = 50;           // bytes of one facet record
constexpr int STL_ATTRIBUTE_WORD = 10;        // attribute word of written records
constexpr int STL_MAX_FACETS = 100000000;     // largest facet count read from a binary file
constexpr int STL_DETECT_SIZE = 1024;         // bytes looked at to tell text from binary
constexpr int STL_LINE_SIZE = 90;             // the part of a text line read at once (a longer one is read on)
constexpr int STL_MAX_KEYWORD = 70;           // longest keyword read
constexpr int STL_MAX_WORD = 39;              // longest word read
constexpr int STL_SHORT_NUMBER = 63;          // numbers up to this length are converted without allocating
// A binary file of fewer facets is read and cleaned on the calling thread
// alone: below it, a helper thread (the normals' merge, the pages of the
// mesh's arrays, the slices of a pass) costs more to start than the work
// it takes over.
constexpr size_t STL_LEAST_THREADED_FACETS = 8192;
constexpr int STL_OUTPUT_LINE = 80;           // longest text line written
constexpr int STL_LINES_PER_FACET = 7;        // lines of one text facet, for sizing the mesh
constexpr size_t STL_TEXT_COUNT_BLOCK = size_t(1) << 16; // bytes of a text file counted at once
constexpr int STL_CLEANUP_STEPS = 9;          // progress steps of the clean-up phase
constexpr double STL_DEFAULT_TOLERANCE = 1e-6;
// The largest coordinate of a binary record that a file of real parts
// holds (a planet's size in millimetres). A record beyond it, or with a
// coordinate that is not a finite number, is no facet: the file is not
// binary STL (a picture or an archive given the extension) and is refused
// whole. The binary writer leaves out facets beyond it, so that what it
// writes reads back.
constexpr double STL_MOST_COORDINATE = 1e15;
// The first records of a binary file that must look like facets (besides
// the coordinates above, a normal of unit length, zero, not given, or along
// the facet's own) before the file is read as binary STL: its count is no
// sign, since writers that cannot seek back leave it 0.
constexpr int STL_PROBE_RECORDS = 16;
// How far a stored normal's length may be from 1, and its direction's
// cosine from that of the corners' cross product, for it to be a normal.
constexpr double STL_NORMAL_LENGTH_TOLERANCE = 1e-3;

// Names of the facets an export leaves out, in its report of what it did
// not write: a facet whose corners the file's numbers cannot tell apart (a
// reader merges them and drops the facet), and one whose corners lie beyond
// the range of the file's numbers (a binary record's floats).
enum : unsigned {
    IDS_STL_FACET_COLLAPSED = 13026,
    IDS_STL_FACET_OUT_OF_RANGE = 13027,
    IDS_STL_FACET_DUPLICATE = 13028, // on the same three points as an earlier one
    // %d: the facets read from a text file that ends inside its solid.
    IDS_STL_ENDS_BEFORE_ENDSOLID = 13048,
    // %s: the file name. A file without any facet, and one whose facets
    // all lose their area when their corners are merged.
    IDS_STL_NO_FACETS = 13061,
    IDS_STL_NO_FACETS_WITH_AREA = 13062,
    // %d bytes after facet %d that make no whole record (the count agrees).
    IDS_STL_STRAY_BYTES = 13063,
};

// Progress kinds and phase weights (percent) of the import and export.
constexpr int STL_PROGRESS_KIND_IMPORT = 23;
constexpr int STL_PROGRESS_KIND_EXPORT = 19;

// One entry of the keyword table.
class CSTLFile;
struct CSTLKeyword {
    const char* text; // upper case
    int code;         // StlKeywordCode
    int (CSTLFile::*handler)();
};

// The keyword of the given upper-case text, or null. The table is a
// constant of the program: any number of file objects may use it at once.
const CSTLKeyword* FindStlKeyword(const char* upperText);

// Text or binary from the first bytes of a file (at most STL_DETECT_SIZE)
// and the file's size: STL_MODE_NONE when nothing was read; binary when the
// size is exactly header + count + count records for the count (at least 1)
// in bytes 80 to 83; without a control byte other than white space, text
// when the bytes start, after white space, with "solid" in any case, or
// when they contain "vertex" in any case; binary
// when any byte is a control character or 0x80 and above; otherwise text
// when fewer than STL_DETECT_SIZE bytes were given, binary when that many.
int DetectStlMode(const unsigned char* bytes, size_t count, unsigned long long fileSize);
// Whether a file taken as binary is text of another kind: its count does
// not give its size, and the first bytes after the count (count of them
// given) hold no zero byte, which the records of a binary file hold in
// their attribute words and in most of their numbers. Such a file is
// refused with a message instead of being read as facets of its letters.
bool IsForeignText(const unsigned char* bytes, size_t count, unsigned long long fileSize);
// Whether the first bytes of a file (count of them given) are the
// signature of a kind of file that is no STL (a picture, a document, an
// archive, a program).
bool StartsWithForeignSignature(const unsigned char* bytes, size_t count);
// Whether the twelve numbers of a binary record (normal, three corners)
// can be a facet: corners finite within STL_MOST_COORDINATE; with
// `checkNormal`, also a normal that is not given (not finite), zero, of
// unit length or along the corners' cross product.
bool IsPlausibleRecord(const float numbers[12], bool checkNormal);
// The little-endian float at p (the numbers of a binary record).
float GetFloatLE(const unsigned char* p);
// The format's name in the message of a file without STL data.
constexpr char STL_FORMAT_NAME[] = "STL";

class CSTLFile : public CStdioFile, private CExportSink {
public:
    CSTLFile(const CString& path, int write);
    ~CSTLFile() override;
    CSTLFile(const CSTLFile&) = delete;
    CSTLFile& operator=(const CSTLFile&) = delete;

    // STL_MODE_TEXT writes text; without a call the file is binary.
    void SetAscii(int mode) { m_Mode = mode; }
    // Decimals n (significant digits of non-integral values, 0 for the
    // default format), integral tolerance 10^-n, forced decimal point.
    void SetPrecision(int decimals, int forcePoint);
    // Import reads the facets of a binary file in a spatially coherent
    // order instead of the file's (FacetOrder.h): for a reader that only
    // shows the mesh, where the order of the triangles cannot be seen and
    // the cleaning runs faster on a mesh whose neighbours lie together.
    void SetSpatialOrder(bool on) { m_SpatialOrder = on; }

    // Reads the file: a new group named by the base name holding the one
    // mesh, owned by the caller, or null. The file's bytes go through
    // ImportBuffer.
    std::unique_ptr<CGroupList> Import();
    // Reads the file: the cleaned mesh, owned by the caller, or null (the
    // bytes go through ImportMeshBuffer).
    std::unique_ptr<CTrirep> ImportMesh();
    // The same two for the bytes of a file in memory, named by the path
    // given at construction. The bytes must stay until they return.
    std::unique_ptr<CGroupList> ImportBuffer(const void* data, size_t size);
    std::unique_ptr<CTrirep> ImportMeshBuffer(const void* data, size_t size);
    // Writes the meshes of the object tree (meshes, surfaces' meshes, the
    // faces of solid boundary models, group members; a surface without mesh is triangulated with the default
    // parameters first); 1 when the file was written, 0 when nothing was written
    // (no active facet, the file cannot be created, a file error, a cancel).
    int Export(CGeo* object);

    void Close() override;

    int GetMode() const { return m_Mode; }
    int GetLineCount() const { return m_LineCount; }
    // Facets read from the file, before cleaning.
    int GetFacetsRead() const { return m_FacetsRead; }
    bool HasSyntaxError() const { return m_SyntaxError != 0; }

    // Keyword handlers: 1 on success, 0 on a defect.
    int OnSolid();
    int OnFacet();
    int OnOuterLoop();
    int OnVertex();
    int OnEndLoop();
    int OnEndFacet();
    int OnEndSolid();

private:
    void ResetState();
    bool Open();
    // Opens the bytes for reading in the mode they show.
    bool OpenInput(const void* data, size_t size);
    // The file's bytes in m_Input; false when it cannot be read.
    bool MapInput();
    // Opens the file when its first bytes show text: read through the
    // file's buffer instead of a mapping of it. False (nothing open) for
    // any other file.
    bool OpenTextFile();
    // The rest of Import and ImportMesh once the input is open (`ordered`:
    // the facets in spatial order being read, let go after the reading).
    std::unique_ptr<CGroupList> ImportOpened(OrderedStlBytes& ordered);
    std::unique_ptr<CTrirep> ImportMeshOpened();
    // The lines of an open text file for sizing its mesh: its line ends
    // plus one.
    long long CountLineEnds();
    CTrirep* ReadMesh();
    CTrirep* ReadTextMesh();
    CTrirep* ReadBinaryMesh();
    // Adds the facet of the corners in m_Corners as facet i, corners that
    // are bit-for-bit equal to earlier ones sharing their vertex.
    void AddFacet(CTrirep& mesh, CExactPointTable& points, int i, const CVektor& normal);
    // Gives the pages of the file's own mapping before byte `end` back to
    // the system (nothing for a caller's bytes); without `end`, those that
    // the text reading has passed.
    void ReleaseReadInput(size_t end);
    void ReleaseReadInput();
    // Refuses bytes taken as binary that are not binary STL: null, and
    // the one message of a file without STL data in place of every other.
    CTrirep* RefuseBinary();
    // The mesh of the facets read, its arrays cut to them; null without any.
    CTrirep* Finish(std::unique_ptr<CTrirep> mesh, int added);
    bool ReadLine();
    bool SkipBlanks();
    bool ReadKeyword(char* keyword);
    bool ReadWord();
    bool ReadNumber(double& value);
    bool ReadTriple(double v[3]);
    void ReportPosition();
    int CheckCancel();
    void ReportSyntaxError() const;
    // Shows what the reading found wrong: the syntax error, and where the
    // file and its facet count disagree or the file ends inside a facet.
    void ReportReadDefects() const;
    // Tells that the facets read all lost their area in the cleaning.
    void ReportNoFacetsWithArea();

    // The export sink: STL holds triangles only (meshes, the meshes of
    // surfaces, the faces of solids); it writes hidden objects too.
    bool WritesHiddenObjects() const override { return true; }
    ExportResult Surface(CSurface& surface) override;
    ExportResult Mesh(CTrirep& mesh) override;
    ExportResult Solid(CMSBO& solid) override;
    bool Step(CGeo& object) override;
    bool WriteObject(CGeo* object);
    bool WriteSurface(CGeo* surface);
    // Every face of a solid boundary model, as WriteSurface.
    bool WriteMSBO(CGeo* model);
    bool WriteMesh(CTrirep* mesh);
    // Whether the file's numbers hold the corners in m_Corners: the corners
    // as the file stores them (floats, or the text's numbers read back) in
    // `stored`, all finite; a facet that does not fit is counted as not
    // written.
    bool CornersFit(CVertex stored[3]);
    // After the counting pass: what the reader makes of the facets that
    // fit. It merges corners closer than its merging distance, drops the
    // facets that this makes degenerate, and of facets on the same three
    // points keeps the first (copies that the tree itself holds, such as a
    // surface written twice, are written). The writer leaves those out and writes
    // every corner as the point that stands for it, so that the file reads
    // back facet for facet as it was written.
    void DecideFacets();
    void WriteFacet();
    void WriteHeader();
    void WriteNumbers(const double* values, int count);
    // Tokens separated by one blank, the line ended after the last.
    void WriteTokens(const std::string* tokens, int count);
    ExchangeNumberStyle TextNumberStyle() const;
    void WriteText(const char* text);

    CString m_BaseName;
    CString m_FullPath;
    CMappedFile m_Input; // the file's bytes while Import or ImportMesh reads them
    // The bytes read are m_Input's own: passed pages are given back.
    bool m_ReleaseInput = false;
    // The bytes being read (m_Input's or a caller's), while they are read.
    const unsigned char* m_InputBytes = nullptr;
    // The bytes read are a copy of our own (the facets in spatial order):
    // the second pass over binary records gives back the pages it has
    // passed (m_OwnedReleased bytes so far).
    const unsigned char* m_OwnedInput = nullptr;
    size_t m_OwnedReleased = 0;
    int m_Write = 0;
    int m_Cancel = 0;
    int m_Decimals = 0;
    double m_Tolerance = STL_DEFAULT_TOLERANCE;
    int m_ForcePoint = 1;
    int m_Mode = STL_MODE_BINARY;
    char m_OutputLine[STL_OUTPUT_LINE + 2] = {};
    int m_OutputLength = 0;
    const char* m_Cursor = nullptr;
    long long m_FileLength = 0;
    long long m_CharsRead = 0;
    int m_LineCount = 0;
    // The current text line: read into m_Line, or, when it is longer,
    // gathered whole in m_LongLine; m_LineEnd ends its text (line end
    // removed).
    char m_Line[STL_LINE_SIZE] = {};
    std::string m_LongLine;
    const char* m_LineEnd = nullptr;
    int m_SyntaxError = 0;
    // The last ReadLine met the end of the file.
    bool m_EndOfFile = false;
    // What the reader noted about the file beyond syntax errors: the facet
    // count of a binary header that the file's size contradicts (the first
    // facet where they disagree, the count announced, the facets held) and
    // the facet inside which the file ends; 0 where there is nothing.
    int m_CountFacet = 0;
    long long m_CountAnnounced = 0;
    long long m_CountHeld = 0;
    int m_EndsInsideFacet = 0;
    // Bytes after the last whole record of a binary file whose count
    // agrees with its records (0: none).
    int m_StrayBytes = 0;
    // The file holds no facet at all, or none that keeps an area when the
    // cleaning merges its corners.
    bool m_NoFacets = false;
    bool m_NoFacetsWithArea = false;
    // A text file ends after its last facet without the endsolid of its solid.
    bool m_EndsBeforeEndSolid = false;
    // The bytes are not STL: refused whole, nothing read.
    bool m_NotStl = false;
    int m_FacetsRead = 0;
    double m_Normal[3] = {0, 0, 0};
    double m_Vertex[3] = {0, 0, 0};
    CVertex m_Corners[3];
    // The text tokens of the corners being written (text mode).
    std::string m_CornerTokens[3][3];
    // The facets that fit, three corners each, as the file holds them and
    // as the tree holds them; the point that stands for each corner
    // when the file is read; each facet's fate; the next facet to write.
    enum : char { FACET_WRITTEN, FACET_COLLAPSED, FACET_DUPLICATE };
    std::vector<CVertex> m_FilePoints;
    std::vector<CVertex> m_FileOriginals;
    std::vector<int> m_FileRepresentative;
    std::vector<char> m_FileFacets;
    size_t m_FileFacet = 0;
    // Export: counting pass (nothing written) and facets met.
    bool m_CountOnly = false;
    // Import asks the progress reporter for a cancel; ImportMesh, which
    // runs without progress, does not (a cancel left from an earlier
    // operation must not cut its reading short).
    bool m_CancelAllowed = false;
    bool m_SpatialOrder = false;
    long long m_FacetCount = 0;
    CExportWalk m_Walk{*this};
};
