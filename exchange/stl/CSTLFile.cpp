// Reading and writing of STL files; see CSTLFile.h.
#include "exchange/stl/CSTLFile.h"
#include "exchange/ExchangeNumbers.h"
#include "exchange/stl/FacetOrder.h"
#include "exchange/ExportWalk.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cfloat>
#include <climits>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "geometry/core/CGeo.h"
#include "geometry/containers/CGeoArray.h"
#include "geometry/containers/CGroup.h"
#include "geometry/core/CProgressReporter.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CommonHelpers.h"
#include "geometry/mesh/CMSBO.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/CoincidentPoints.h"
#include "geometry/mesh/HugeBlocks.h"
#include "geometry/surfaces/CSurface.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/TempFile.h"
#include "platform/ThreadSlices.h"

namespace {

constexpr CSTLKeyword g_STLKeywords[] = {
    {"SOLID", STL_KEY_SOLID, &CSTLFile::OnSolid},
    {"FACET", STL_KEY_FACET, &CSTLFile::OnFacet},
    {"OUTER", STL_KEY_OUTER, &CSTLFile::OnOuterLoop},
    {"VERTEX", STL_KEY_VERTEX, &CSTLFile::OnVertex},
    {"ENDLOOP", STL_KEY_ENDLOOP, &CSTLFile::OnEndLoop},
    {"ENDFACET", STL_KEY_ENDFACET, &CSTLFile::OnEndFacet},
    {"ENDSOLID", STL_KEY_ENDSOLID, &CSTLFile::OnEndSolid},
    {"END", STL_KEY_END, &CSTLFile::OnEndSolid},
};

// Phase weights (percent) of the import: text files count their lines
// first; the clean-up counts STL_CLEANUP_STEPS steps.
constexpr int TEXT_PHASE_WEIGHTS[] = {20, 50, 30};
constexpr int BINARY_PHASE_WEIGHTS[] = {50, 50};
// Binary facet records taken as one block (their corners are gathered for
// the point table, which asks for slots ahead).
constexpr int BINARY_RECORDS_PER_READ = 1024;
// The first pass over binary records (their normals) reads stretches of
// this many records, each in at most BINARY_NORMAL_SLICES slices on threads
// of their own, of at least STL_LEAST_THREADED_FACETS records each.
constexpr int BINARY_NORMAL_STRETCH = 1 << 16;
constexpr int BINARY_NORMAL_SLICES = 8;
// The fewest lines of a text facet: its "outer" line and three vertex lines.
constexpr int STL_LEAST_LINES_PER_FACET = 4;

// Whether a binary read of this many facets hands work to helper threads.
bool UsesHelperThreads(size_t facets)
{
    return facets >= STL_LEAST_THREADED_FACETS && HardwareThreads() > 1;
}

// The distinct corners expected of n facets: a closed mesh has about half
// a vertex per facet (the point table grows when a file has more).
int ExpectedVertices(int facets)
{
    return facets / 2 + 16;
}

// The room taken for the vertices of n facets: a vertex per facet, twice
// what a closed mesh needs, so that a mesh with open or unshared parts
// rarely makes the array move. Room that is not filled costs no memory,
// and the mesh gives it back when the reading ends.
int VertexRoom(int facets)
{
    return facets + 16;
}

constexpr char PRODUCT_TEXT[] = "Brontal370";
constexpr char VERSION_TEXT[] = " Version ";
constexpr char VERSION_NUMBER[] = "3.79";
constexpr size_t HEADER_BUFFER = 256;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsStlNumberChar(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) || (c != 0 && std::strchr(".-+EeDd", c) != nullptr);
}

int ProgressValue(long long v)
{
    return v > INT_MAX ? INT_MAX : int(v);
}

int32_t GetInt32LE(const unsigned char* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void PutInt32LE(unsigned char* p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    p[0] = u & 0xFF;
    p[1] = (u >> 8) & 0xFF;
    p[2] = (u >> 16) & 0xFF;
    p[3] = (u >> 24) & 0xFF;
}

void PutFloatLE(unsigned char* p, double v)
{
    const float f = float(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutInt32LE(p, int32_t(bits));
}

// A coordinate as a binary record holds it: rounded to a float. The
// rounding goes through a volatile float because g++ 12 at -O2 drops the
// rounding of a pair of coordinates that it converts together.
double AsStoredFloat(double v)
{
    const volatile float f = float(v);
    return f;
}

CVertex AsStoredFloats(const CVertex& p)
{
    return CVertex(AsStoredFloat(p.x), AsStoredFloat(p.y), AsStoredFloat(p.z));
}

// The facet normal that a file holds: the cross product of the edges from
// the first corner. Where a component would not fit the file's numbers
// (above `most`, or not finite: the corners of a large facet), the corners
// are first scaled by a power of two that brings them within 1, so that the
// product keeps its direction and fits: a reader takes a non-finite normal
// for a damaged record and stops there. Scaling by a power of two is exact,
// so that the same corners always give the same normal.
CVektor StorableNormal(const CVertex corners[3], double most)
{
    const auto cross = [](const CVertex& a, const CVertex& b, const CVertex& c) {
        return CrossProduct(b - a, c - a);
    };
    const CVektor n = cross(corners[0], corners[1], corners[2]);
    const auto fits = [most](double x) { return std::isfinite(x) && std::fabs(x) <= most; };
    if (fits(n.x) && fits(n.y) && fits(n.z))
        return n;
    double largest = 0.0;
    for (int c = 0; c < 3; ++c)
        largest = std::max({largest, std::fabs(corners[c].x), std::fabs(corners[c].y), std::fabs(corners[c].z)});
    int exponent = 0;
    std::frexp(largest, &exponent); // largest < 2^exponent
    const auto scaled = [exponent](const CVertex& p) {
        return CVertex(std::ldexp(p.x, -exponent), std::ldexp(p.y, -exponent), std::ldexp(p.z, -exponent));
    };
    return cross(scaled(corners[0]), scaled(corners[1]), scaled(corners[2]));
}

bool ContainsNoCase(const unsigned char* bytes, size_t count, const char* word)
{
    const size_t n = std::strlen(word);
    for (size_t i = 0; i + n <= count; ++i) {
        size_t k = 0;
        while (k < n && std::tolower(bytes[i + k]) == word[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// The signatures of files of other kinds that are given the extension .stl
// by mistake (a binary STL header is free text, but none starts so).
struct SForeignSignature {
    const char* bytes;
    size_t size;
};
constexpr SForeignSignature FOREIGN_SIGNATURES[] = {
    {"\x89PNG\r\n\x1a\n", 8}, // PNG picture
    {"\xff\xd8\xff", 3},         // JPEG picture
    {"GIF87a", 6},                // GIF picture
    {"GIF89a", 6},
    {"II*\0", 4},                 // TIFF picture
    {"MM\0*", 4},
    {"%PDF-", 5},                 // PDF document
    {"%!PS", 4},                  // PostScript document
    {"PK\x03\x04", 4},            // ZIP archive (and the office documents)
    {"\x1f\x8b", 2},              // gzip archive
    {"7z\xbc\xaf\x27\x1c", 6},     // 7-Zip archive
    {"Rar!\x1a\x07", 6},           // RAR archive
    {"\x7f" "ELF", 4},             // program
    {"MZ", 2},                    // Windows program
};

// Gives the whole pages of a block of our own before byte `end` back to the
// system, a step at a time (one system call per step): `released` bytes
// from the block's first whole page were given back before; answers the
// bytes given back now. The pages read as zeros afterwards: only for bytes
// that are not read again.
size_t ReleasePassedPages(const void* block, size_t end, size_t released)
{
    constexpr size_t kStep = size_t(1) << 18;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = uintptr_t(block);
    const uintptr_t first = (start + page - 1) / page * page;
    const uintptr_t upto = (start + end) / page * page;
    if (upto < first + released + kStep)
        return released;
    madvise(reinterpret_cast<void*>(first + released), upto - first - released, MADV_DONTNEED);
    return upto - first;
}

// Sets up the import's weighted phases, each over its range, and starts.
void BeginImportProgress(const CString& statusText, bool text, long long fileLength)
{
    const int* weights = text ? TEXT_PHASE_WEIGHTS : BINARY_PHASE_WEIGHTS;
    const int phases = text ? int(std::size(TEXT_PHASE_WEIGHTS)) : int(std::size(BINARY_PHASE_WEIGHTS));
    CString question;
    question.LoadString(IDS_PROGRESS_CANCEL);
    question += "\n";
    question += statusText;
    g_Progress.Command(PROGRESS_RESET);
    g_Progress.Command(PROGRESS_SET_KIND, STL_PROGRESS_KIND_IMPORT);
    g_Progress.Command(PROGRESS_SET_STATUS_TEXT, reinterpret_cast<INT_PTR>(statusText.GetString()));
    g_Progress.Command(PROGRESS_SET_CANCEL_TEXT, reinterpret_cast<INT_PTR>(question.GetString()));
    g_Progress.Command(PROGRESS_SET_PHASE_COUNT, phases);
    for (int i = 0; i < phases; ++i) {
        g_Progress.Command(PROGRESS_SELECT_PHASE, i);
        g_Progress.Command(PROGRESS_SET_PHASE_WEIGHT, weights[i]);
        g_Progress.Command(PROGRESS_SET_RANGE, i == phases - 1 ? STL_CLEANUP_STEPS : ProgressValue(fileLength));
    }
    g_Progress.Command(PROGRESS_COMPUTE_PHASE_STARTS);
    g_Progress.Command(PROGRESS_SET_STEP, 1);
    g_Progress.Command(PROGRESS_START, 0);
    g_Progress.Command(PROGRESS_SELECT_PHASE, 0);
}

} // namespace

float GetFloatLE(const unsigned char* p)
{
    const uint32_t bits = uint32_t(GetInt32LE(p));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool StartsWithForeignSignature(const unsigned char* bytes, size_t count)
{
    for (const SForeignSignature& sig : FOREIGN_SIGNATURES)
        if (count >= sig.size && std::memcmp(bytes, sig.bytes, sig.size) == 0)
            return true;
    return false;
}

bool IsPlausibleRecord(const float numbers[12], bool checkNormal)
{
    for (int k = 3; k < 12; ++k)
        if (!(std::fabs(numbers[k]) <= STL_MOST_COORDINATE)) // false for NaN
            return false;
    if (!checkNormal)
        return true;
    const CVektor n(numbers[0], numbers[1], numbers[2]);
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
        return true; // no normal given: the facet's own is taken
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length == 0.0 || std::fabs(length - 1.0) <= STL_NORMAL_LENGTH_TOLERANCE)
        return true;
    // A normal of another length along the facet's own, as writers that
    // store the corners' cross product give it.
    const CVertex a(numbers[3], numbers[4], numbers[5]);
    const CVertex b(numbers[6], numbers[7], numbers[8]);
    const CVertex c(numbers[9], numbers[10], numbers[11]);
    const CVektor own = CrossProduct(b - a, c - a);
    const double ownLength = std::sqrt(own.x * own.x + own.y * own.y + own.z * own.z);
    if (!(ownLength > 0.0) || !std::isfinite(ownLength))
        return false;
    const double cosine = (n.x * own.x + n.y * own.y + n.z * own.z) / (length * ownLength);
    return std::fabs(cosine) >= 1.0 - STL_NORMAL_LENGTH_TOLERANCE;
}

const CSTLKeyword* FindStlKeyword(const char* upperText)
{
    for (const CSTLKeyword& k : g_STLKeywords)
        if (std::strcmp(k.text, upperText) == 0)
            return &k;
    return nullptr;
}

// The triangles of the blocks of facets whose corners the reader has found
// in the point table, made on a thread of their own while the reader finds
// the corners of the next blocks: making them (and the system giving their
// pages) took about as long as the point table. The blocks pass through a
// ring of kRingBlocks: the reader waits while the ring is full, the maker
// while it is empty. The maker alone touches the triangles until Finish.
// Without a thread (a small file), the reader makes each block's triangles
// itself.
class StlTriangleMaker {
public:
    static constexpr int kRingBlocks = 8;

    // The state of a merge of the facet normals that runs beside the
    // making: the triangles are made on their facet's own normal until it
    // has ended well, then the triangles made so far are put on the merged
    // normals at once, and the later ones are made on them; the new
    // indices that are passed are given back to the system as the making
    // goes (the peak of the read comes at its end).
    enum MergeState { MERGE_RUNNING, MERGE_DONE, MERGE_FAILED };
    struct MergedNormals {
        const std::atomic<int>* state = nullptr;
        int* newIndex = nullptr; // a new index per facet
        int facets = 0;
    };

    // With a run (CTrirep::ReserveFacets), the triangles are made in it.
    StlTriangleMaker(CTrirep& mesh, size_t blockRecords, const MergedNormals& merged, void* run)
        : m_mesh(mesh), m_blockRecords(blockRecords), m_ring(kRingBlocks * 3 * blockRecords), m_merged(merged),
          m_run(run)
    {
        try {
            if (UsesHelperThreads(size_t(merged.facets)))
                m_thread = std::thread([this] { Serve(); });
        } catch (const std::exception&) {
            // made on the reader's thread
        }
    }
    // The thread ends on every way out (the blocks handed over are made).
    ~StlTriangleMaker() { Close(); }
    StlTriangleMaker(const StlTriangleMaker&) = delete;
    StlTriangleMaker& operator=(const StlTriangleMaker&) = delete;

    // Room for the corner indices of the next block (3 per facet), or null
    // when the maker failed (Finish tells why).
    int* NextBlock()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_handed - m_made < kRingBlocks || m_failure; });
        return m_failure ? nullptr : Slot(m_handed);
    }

    // Hands over the block of NextBlock: facets [first, first + count), on
    // vertices below vertexCount.
    void Hand(int first, int count, INT_PTR vertexCount)
    {
        if (!m_thread.joinable()) {
            m_blocks[0] = {first, count, vertexCount};
            Make(0);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_blocks[size_t(m_handed % kRingBlocks)] = {first, count, vertexCount};
            ++m_handed;
        }
        m_work.notify_one();
    }

    // Waits until the blocks handed over are made; rethrows the maker's
    // failure.
    void Finish()
    {
        Close();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    // Whether the triangles were put on the merged normals (all of them,
    // once Finish has returned).
    bool TookMergedNormals() const { return m_tookMerged; }

private:
    struct Block {
        int first = 0, count = 0;
        INT_PTR vertexCount = 0;
    };

    int* Slot(long long block) { return m_ring.data() + size_t(block % kRingBlocks) * 3 * m_blockRecords; }

    void Make(long long block)
    {
        const Block& b = m_blocks[size_t(block % kRingBlocks)];
        const int* corners = Slot(block);
        if (!m_tookMerged && m_merged.state && m_merged.state->load(std::memory_order_acquire) == MERGE_DONE) {
            // The triangles made so far are the blocks before this one.
            m_mesh.TakeMergedFacetNormals(m_merged.newIndex, m_merged.facets);
            m_tookMerged = true;
        }
        if (m_run) {
            for (int r = 0; r < b.count; ++r)
                m_mesh.AddFacetInRun(m_run, b.first + r, corners + 3 * size_t(r), b.vertexCount);
        } else {
            m_mesh.SetTriangleCount(b.first + b.count); // the block's slots at once
            for (int r = 0; r < b.count; ++r)
                m_mesh.AddFacetOnOwnNormal(b.first + r, corners + 3 * size_t(r), b.vertexCount);
        }
        if (!m_tookMerged)
            return;
        const CTripelArray& triangles = *m_mesh.GetTriangles();
        for (int i = b.first; i < b.first + b.count; ++i) {
            CTripel* t = triangles.GetAt(i);
            std::fill(t->m_NormalCorners, t->m_NormalCorners + 3, m_merged.newIndex[size_t(i)]);
        }
        ReleasePassedIndices(size_t(b.first + b.count));
    }

    // Gives the whole pages of the new indices before facet `end` back
    // to the system, a step at a time (an array small enough for the heap
    // keeps its pages).
    void ReleasePassedIndices(size_t end)
    {
        const size_t bytes = size_t(m_merged.facets) * sizeof(int);
        if (bytes < SCRATCH_MAPPED_SIZE)
            return;
        m_releasedIndexBytes = ReleasePassedPages(m_merged.newIndex, end * sizeof(int), m_releasedIndexBytes);
    }

    void Serve() noexcept
    {
        for (long long block = 0;; ++block) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_work.wait(lock, [this, block] { return m_handed > block || m_closed; });
                if (m_handed <= block)
                    return;
            }
            try {
                Make(block);
            } catch (...) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_failure = std::current_exception();
                m_room.notify_one();
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_made;
            }
            m_room.notify_one();
        }
    }

    void Close() noexcept
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_work.notify_one();
        m_thread.join();
    }

    CTrirep& m_mesh;
    const size_t m_blockRecords;
    std::vector<int> m_ring;
    std::array<Block, kRingBlocks> m_blocks;
    std::mutex m_mutex;
    std::condition_variable m_work; // the maker waits for blocks
    std::condition_variable m_room; // the reader waits for room in the ring
    long long m_handed = 0;         // blocks handed over
    long long m_made = 0;           // blocks made
    bool m_closed = false;          // no more blocks come
    const MergedNormals m_merged;
    void* const m_run; // the triangles' run, or null
    bool m_tookMerged = false;        // the maker's own
    size_t m_releasedIndexBytes = 0; // the new indices' bytes given back, from their first page
    std::exception_ptr m_failure;
    std::thread m_thread;
};

int DetectStlMode(const unsigned char* bytes, size_t count, unsigned long long fileSize)
{
    if (count == 0)
        return STL_MODE_NONE;
    constexpr size_t countEnd = STL_HEADER_SIZE + STL_COUNT_SIZE;
    if (count >= countEnd) {
        const long long n = GetInt32LE(bytes + STL_HEADER_SIZE);
        if (n >= 1 && fileSize == countEnd + (unsigned long long)n * STL_RECORD_SIZE)
            return STL_MODE_BINARY;
    }
    // Text holds no control byte but its white space; binary records do
    // (their numbers, their attribute words). A binary header may start
    // with "solid" and hold "vertex": with such bytes beside them, and a
    // count that does not give the size (a writer that could not seek
    // back, a cut file), the bytes are still binary.
    bool controlBytes = false;
    for (size_t k = 0; k < count && !controlBytes; ++k)
        controlBytes = (bytes[k] < 32 && !IsBlank(char(bytes[k]))) || bytes[k] == 127;
    size_t i = 0;
    while (i < count && IsBlank(char(bytes[i])))
        ++i;
    if (!controlBytes && count - i >= 5 && ContainsNoCase(bytes + i, 5, "solid"))
        return STL_MODE_TEXT;
    if (!controlBytes && ContainsNoCase(bytes, count, "vertex"))
        return STL_MODE_TEXT;
    for (size_t k = 0; k < count; ++k)
        if (bytes[k] >= 0x80 || bytes[k] < 32 || bytes[k] == 127)
            return STL_MODE_BINARY;
    return count < size_t(STL_DETECT_SIZE) ? STL_MODE_TEXT : STL_MODE_BINARY;
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

CSTLFile::CSTLFile(const CString& path, int write)
{
    ResetState();
    m_FullPath = path;
    m_Write = write;
    m_BaseName = AfxGetFileName(path.GetString());
}

CSTLFile::~CSTLFile()
{
    try {
        Close();
    } catch (const CException&) {
        // Destruction never raises; a file that fails to close is gone.
    }
}

void CSTLFile::ResetState()
{
    m_Cancel = 0;
    m_SyntaxError = 0;
    m_EndOfFile = false;
    m_CountFacet = 0;
    m_CountAnnounced = 0;
    m_CountHeld = 0;
    m_EndsInsideFacet = 0;
    m_StrayBytes = 0;
    m_NoFacets = false;
    m_NoFacetsWithArea = false;
    m_EndsBeforeEndSolid = false;
    m_NotStl = false;
    m_LineCount = 0;
    m_CharsRead = 0;
    m_FileLength = 0;
    m_Cursor = nullptr;
    m_Mode = STL_MODE_BINARY;
    m_Decimals = 0;
    m_Tolerance = STL_DEFAULT_TOLERANCE;
    m_ForcePoint = 1;
    m_OutputLength = 0;
    m_OutputLine[0] = 0;
}

void CSTLFile::SetPrecision(int decimals, int forcePoint)
{
    m_Decimals = decimals;
    m_Tolerance = 1.0 / IntPower(10.0, decimals);
    m_ForcePoint = forcePoint;
}

void CSTLFile::Close()
{
    if (IsOpen())
        CStdioFile::Close();
    m_Cursor = nullptr;
    m_FileLength = 0;
}

int CSTLFile::CheckCancel()
{
    m_Cancel = m_CancelAllowed ? g_Progress.QueryCancel() : 0;
    return m_Cancel;
}

void CSTLFile::ReportSyntaxError() const
{
    ShowReaderError(FormatMessageText(IDS_READER_FORMAT_ERROR, "d", m_LineCount));
}

void CSTLFile::ReportReadDefects() const
{
    if (m_NotStl) {
        // One message: what was found wrong says nothing more to the user.
        ShowReaderError(FormatMessageText(IDS_READER_NO_DATA, "ss", m_BaseName.GetString(), STL_FORMAT_NAME));
        return;
    }
    bool told = false;
    const auto tell = [&told](const CString& text) {
        ShowReaderError(text);
        told = true;
    };
    if (m_SyntaxError) {
        ReportSyntaxError();
        told = true;
    }
    // A file that ends inside a record is told so; where its count and
    // its size part only when it ends between records, or when it holds
    // more records than its count (bytes after them are then no news).
    if (m_CountFacet > 0 && m_EndsInsideFacet == 0)
        tell(FormatMessageText(IDS_READER_COUNT_DISAGREES, "ddd", m_CountFacet, int(m_CountAnnounced),
                               int(std::min<long long>(m_CountHeld, INT_MAX))));
    if (m_EndsInsideFacet > 0)
        tell(FormatMessageText(IDS_READER_ENDS_IN_FACET, "d", m_EndsInsideFacet));
    if (m_StrayBytes > 0)
        tell(FormatMessageText(IDS_STL_STRAY_BYTES, "dd", m_StrayBytes, m_FacetsRead));
    if (m_EndsBeforeEndSolid)
        tell(FormatMessageText(IDS_STL_ENDS_BEFORE_ENDSOLID, "d", m_FacetsRead));
    // Nothing to show and nothing said: the user is told that the file
    // holds nothing, not left to wonder why nothing happened.
    if (m_NoFacets && !told)
        ShowReaderError(FormatMessageText(IDS_STL_NO_FACETS, "s", m_BaseName.GetString()));
}

void CSTLFile::ReportNoFacetsWithArea()
{
    m_NoFacetsWithArea = true;
    ShowReaderError(FormatMessageText(IDS_STL_NO_FACETS_WITH_AREA, "s", m_BaseName.GetString()));
}

bool IsForeignText(const unsigned char* bytes, size_t count, unsigned long long fileSize)
{
    constexpr size_t countEnd = STL_HEADER_SIZE + STL_COUNT_SIZE;
    if (count >= countEnd) {
        const long long n = GetInt32LE(bytes + STL_HEADER_SIZE);
        if (n >= 1 && fileSize == countEnd + (unsigned long long)n * STL_RECORD_SIZE)
            return false;
    }
    // A header and count without records is an empty binary file.
    if (count <= countEnd)
        return false;
    for (size_t k = countEnd; k < count; ++k)
        if (bytes[k] == 0)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

bool CSTLFile::MapInput()
{
    if (m_Input.Open(m_FullPath.GetString()))
        return true;
    m_SyntaxError = 1;
    return false;
}

bool CSTLFile::OpenInput(const void* data, size_t size)
{
    m_Write = 0;
    // Only the file's own mapping gives back what was read, never a
    // caller's bytes.
    m_ReleaseInput = data != nullptr && data == m_Input.GetData();
    m_InputBytes = static_cast<const unsigned char*>(data);
    const int mode = DetectStlMode(static_cast<const unsigned char*>(data),
                                   std::min<size_t>(size, size_t(STL_DETECT_SIZE)), size);
    if (mode == STL_MODE_NONE) {
        // An empty file.
        m_SyntaxError = 1;
        m_NoFacets = true;
        ShowReaderError(FormatMessageText(IDS_STL_NO_FACETS, "s", m_BaseName.GetString()));
        return false;
    }
    if (mode == STL_MODE_BINARY &&
        IsForeignText(static_cast<const unsigned char*>(data), std::min<size_t>(size, size_t(STL_DETECT_SIZE)), size)) {
        ShowReaderError(FormatMessageText(IDS_READER_NO_DATA, "ss", m_BaseName.GetString(), STL_FORMAT_NAME));
        m_SyntaxError = 1;
        return false;
    }
    m_Mode = mode;
    if (!CStdioFile::OpenView(data, size, UINT(mode), m_FullPath.GetString())) {
        ShowReaderError(FormatMessageText(IDS_READER_CANNOT_OPEN, "s", m_BaseName.GetString()));
        return false;
    }
    m_FileLength = (long long)CStdioFile::GetLength();
    return true;
}

bool CSTLFile::Open()
{
    const bool opened = CStdioFile::Open(m_FullPath.GetString(), UINT(m_Mode) | CFile::modeCreate | CFile::modeWrite |
                                                                     CFile::modeNoInherit | modeReplaceOnClose);
    if (!opened)
        ShowReaderError(FormatMessageText(IDS_READER_CANNOT_OPEN, "s", m_BaseName.GetString()));
    return opened;
}

// ---------------------------------------------------------------------------
// Text lines and tokens
// ---------------------------------------------------------------------------

void CSTLFile::ReportPosition()
{
    g_Progress.Command(PROGRESS_SET_POSITION, ProgressValue(m_CharsRead));
}

bool CSTLFile::ReadLine()
{
    for (;;) {
        if (!ReadString(m_Line, STL_LINE_SIZE)) {
            m_EndOfFile = true;
            return false;
        }
        const char* text = m_Line;
        size_t len = std::strlen(m_Line);
        if (len == size_t(STL_LINE_SIZE - 1) && m_Line[len - 1] != '\n') {
            // A line longer than the buffer (numbers of many digits, a long
            // solid name): its rest is read on and the line taken whole.
            CString rest;
            CStdioFile::ReadString(rest);
            m_LongLine.assign(m_Line, len);
            m_LongLine.append(rest.GetString(), size_t(rest.GetLength()));
            text = m_LongLine.c_str();
            len = std::strlen(text);
        }
        m_CharsRead += (long long)len + 1;
        while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r'))
            --len;
        size_t i = 0;
        while (i < len && IsBlank(text[i]))
            ++i;
        if (i == len)
            continue; // blank lines carry nothing
        ++m_LineCount;
        ReportPosition();
        m_Cursor = text;
        m_LineEnd = text + len;
        return true;
    }
}

bool CSTLFile::SkipBlanks()
{
    while (m_Cursor < m_LineEnd && IsBlank(*m_Cursor))
        ++m_Cursor;
    if (m_Cursor >= m_LineEnd) {
        m_SyntaxError = 1;
        return false;
    }
    return true;
}

bool CSTLFile::ReadKeyword(char* keyword)
{
    if (!SkipBlanks())
        return false;
    int n = 0;
    while (m_Cursor < m_LineEnd && std::isalpha(static_cast<unsigned char>(*m_Cursor))) {
        if (n == STL_MAX_KEYWORD) {
            m_SyntaxError = 1;
            return false;
        }
        keyword[n++] = char(std::toupper(static_cast<unsigned char>(*m_Cursor++)));
    }
    keyword[n] = 0;
    if (n == 0) {
        m_SyntaxError = 1;
        return false;
    }
    return true;
}

bool CSTLFile::ReadWord()
{
    if (!SkipBlanks())
        return false;
    int n = 0;
    while (m_Cursor < m_LineEnd && !IsBlank(*m_Cursor)) {
        if (++n > STL_MAX_WORD) {
            m_SyntaxError = 1;
            return false;
        }
        ++m_Cursor;
    }
    return true;
}

bool CSTLFile::ReadNumber(double& value)
{
    if (!SkipBlanks())
        return false;
    const char* start = m_Cursor;
    while (m_Cursor < m_LineEnd && IsStlNumberChar(*m_Cursor))
        ++m_Cursor;
    const size_t n = size_t(m_Cursor - start);
    if (n == 0) {
        m_SyntaxError = 1;
        return false;
    }
    // A number of any length is read (many digits are no defect).
    char shortToken[STL_SHORT_NUMBER + 1];
    std::string longToken;
    const char* token = shortToken;
    if (n <= size_t(STL_SHORT_NUMBER)) {
        std::memcpy(shortToken, start, n);
        shortToken[n] = 0;
    } else {
        longToken.assign(start, n);
        token = longToken.c_str();
    }
    value = ScanDouble(token);
    if (!std::isfinite(value)) {
        m_SyntaxError = 1;
        return false;
    }
    return true;
}

bool CSTLFile::ReadTriple(double v[3])
{
    for (int k = 0; k < 3; ++k)
        if (!ReadNumber(v[k]))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Keyword handlers
// ---------------------------------------------------------------------------

int CSTLFile::OnSolid()
{
    return 1; // the solid's name is not kept
}

int CSTLFile::OnFacet()
{
    double n[3];
    if (!ReadWord() || !ReadTriple(n))
        return 0;
    std::copy(n, n + 3, m_Normal);
    return 1;
}

int CSTLFile::OnVertex()
{
    double v[3];
    if (!ReadWord() || !ReadTriple(v))
        return 0;
    std::copy(v, v + 3, m_Vertex);
    return 1;
}

int CSTLFile::OnOuterLoop()
{
    for (CVertex& corner : m_Corners) {
        // The end of the file inside the loop is reported as such.
        if (!ReadLine())
            return 0;
        if (!OnVertex())
            return 0;
        corner = CVertex(m_Vertex[0], m_Vertex[1], m_Vertex[2]);
    }
    return 1;
}

int CSTLFile::OnEndLoop()
{
    return 1;
}

int CSTLFile::OnEndFacet()
{
    return 1;
}

int CSTLFile::OnEndSolid()
{
    return 1;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

CTrirep* CSTLFile::ReadTextMesh()
{
    g_Progress.Command(PROGRESS_SELECT_PHASE, 0);
    const long long lines = CountLineEnds();
    Seek(0, CFile::begin);
    m_LineCount = 0;
    m_CharsRead = 0;
    m_EndOfFile = false;
    g_Progress.Command(PROGRESS_NEXT_PHASE);

    const int estimate = int(std::min<long long>(lines / STL_LINES_PER_FACET, STL_MAX_FACETS));
    // Every facet takes its "outer" line and three vertex lines at least:
    // the most facets the file can hold gives the room of a run of
    // triangles (no slot array, no record of its own per triangle). Room
    // never filled takes no memory, and its pages go back at the end.
    const int most = int(std::min<long long>(lines / STL_LEAST_LINES_PER_FACET, STL_MAX_FACETS));
    auto mesh = std::make_unique<CTrirep>();
    PageFiller unstarted; // the run's pages come as its triangles are made
    void* const run = mesh->ReserveFacets(most, VertexRoom(estimate), &unstarted, true);
    int added = 0;
    // The triangle array owns the run from its first triangle on; a run
    // that took none goes back whole, on every way out.
    struct UnusedRun {
        void* run;
        const int& added;
        size_t bytes;
        ~UnusedRun()
        {
            if (run && added == 0)
                UnmapHugeBlock(run, bytes);
        }
    } unusedRun{run, added, size_t(most) * CTripel::RunStride()};
    auto points = std::make_unique<CExactPointTable>(mesh->ReaderVertices(), ExpectedVertices(estimate));
    // Facets are numbered from 1 as they begin (at "facet", or at "outer"
    // without one); one is open from its beginning to its "endfacet".
    int facet = 0;
    bool open = false;
    // A solid is open from its "solid" (or a facet outside any) to its
    // "endsolid": a file that ends while one is open has been cut.
    bool inSolid = false;
    char keyword[STL_MAX_KEYWORD + 1];
    while (ReadLine()) {
        const CSTLKeyword* entry = nullptr;
        while (!entry) {
            if (!ReadKeyword(keyword))
                break;
            entry = FindStlKeyword(keyword);
        }
        if (!entry)
            break; // a line without keyword is a defect (flag set)
        if (entry->code == STL_KEY_FACET || (entry->code == STL_KEY_OUTER && !open)) {
            ++facet;
            open = true;
            inSolid = true;
        } else if (entry->code == STL_KEY_ENDFACET) {
            open = false;
        } else if (entry->code == STL_KEY_SOLID) {
            inSolid = true;
        } else if (entry->code == STL_KEY_ENDSOLID || entry->code == STL_KEY_END) {
            inSolid = false;
        }
        if (!(this->*entry->handler)())
            break;
        if (entry->code == STL_KEY_OUTER) {
            const CVektor normal(m_Normal[0], m_Normal[1], m_Normal[2]);
            if (!run) {
                AddFacet(*mesh, *points, added++, normal);
            } else if (added < most) {
                const int corners[3] = {points->Add(m_Corners[0]), points->Add(m_Corners[1]),
                                        points->Add(m_Corners[2])};
                mesh->SetFacetNormal(added, m_Corners, normal);
                mesh->AddFacetInRun(run, added, corners, mesh->GetVertexCount());
                ++added;
            } else {
                m_SyntaxError = 1; // more facets than lines for them: no STL
                break;
            }
            ReleaseReadInput();
        }
        if (CheckCancel())
            break;
    }
    if (open && m_EndOfFile)
        m_EndsInsideFacet = facet;
    else if (inSolid && m_EndOfFile)
        m_EndsBeforeEndSolid = true;
    points.reset(); // before the arrays are cut: the table is no longer needed
    if (run && added > 0)
        CTripel::ReleaseRunTail(run, size_t(added), size_t(most));
    return Finish(std::move(mesh), added);
}

long long CSTLFile::CountLineEnds()
{
    // The lines only size the mesh: their ends are counted in blocks of
    // raw bytes, without reading them as lines (a file that ends without
    // one counts its last line too).
    long long ends = 0;
    if (m_InputBytes) {
        ends = std::count(m_InputBytes, m_InputBytes + m_FileLength, '\n');
    } else {
        CFile raw;
        if (!raw.Open(m_FullPath.GetString(), CFile::modeRead | CFile::modeNoInherit))
            return 0;
        std::vector<char> block(STL_TEXT_COUNT_BLOCK);
        for (UINT n; (n = raw.Read(block.data(), UINT(block.size()))) > 0;) {
            ends += std::count(block.data(), block.data() + n, '\n');
            m_CharsRead += n;
            ReportPosition();
        }
    }
    return ends + 1;
}

CTrirep* CSTLFile::ReadBinaryMesh()
{
    unsigned char head[STL_HEADER_SIZE + STL_COUNT_SIZE];
    if (Read(head, sizeof head) != sizeof head) {
        m_NoFacets = true; // too short for a header and a count
        return nullptr;
    }
    m_CharsRead += sizeof head;
    ++m_LineCount;
    // The count is not trusted: a writer that cannot seek back leaves it
    // 0, a cut file holds fewer records. Whether the bytes are binary STL
    // is told by its records (and a header that is no other kind of file's
    // signature). The records the file holds are read (up to
    // STL_MAX_FACETS), and where the count and the records part the user
    // is told once: the facet where they part with both counts, the facet
    // a cut file ends inside, or the bytes after the last record.
    if (StartsWithForeignSignature(head, sizeof head))
        return RefuseBinary();
    const int32_t n = GetInt32LE(head + STL_HEADER_SIZE);
    const long long body = std::max<long long>(0, m_FileLength - (long long)sizeof head);
    const long long held = body / STL_RECORD_SIZE;
    const int stray = int(body % STL_RECORD_SIZE);
    const int room = int(std::min<long long>(held, STL_MAX_FACETS));
    if (held != n) {
        m_CountFacet = int(std::clamp<long long>(n, 0, room)) + 1;
        m_CountAnnounced = n;
        m_CountHeld = held;
    }
    if (stray > 0 && held < STL_MAX_FACETS) {
        if (n > held)
            m_EndsInsideFacet = room + 1; // cut inside a record
        else if (n == held)
            m_StrayBytes = stray;
    }
    if (room == 0) {
        m_NoFacets = true;
        return nullptr;
    }
    for (int i = 0; i < std::min(room, STL_PROBE_RECORDS); ++i) {
        float f[12];
        for (int k = 0; k < 12; ++k)
            f[k] = GetFloatLE(m_InputBytes + sizeof head + size_t(i) * STL_RECORD_SIZE + 4 * size_t(k));
        if (!IsPlausibleRecord(f, true))
            return RefuseBinary();
    }
    auto mesh = std::make_unique<CTrirep>();
    mesh->ReserveFacets(room, VertexRoom(room), nullptr, true);
    // The records are taken straight from the bytes (the file's size holds
    // them all) a block at a time; cancel and progress are looked at once
    // per block.
    const unsigned char* records = m_InputBytes + sizeof head;
    const size_t blockRecords = size_t(std::min(room, BINARY_RECORDS_PER_READ));
    std::vector<CVertex> corners(3 * blockRecords);
    const auto cornersOf = [&](const unsigned char* record, int r) {
        for (int c = 0; c < 3; ++c) {
            const unsigned char* p = record + 12 * (c + 1);
            corners[3 * size_t(r) + size_t(c)] = CVertex(GetFloatLE(p), GetFloatLE(p + 4), GetFloatLE(p + 8));
        }
    };

    // First pass: the facet normals, merged while the triangles are made
    // (all normals and their merge take far less room than the triangles).
    // A record whose corners are not finite numbers within
    // STL_MOST_COORDINATE is no facet: the file is refused whole at the
    // first one. A normal that is not a finite number is taken as none
    // given (the facet's own is computed from its corners), as is a short
    // one. The records are read a stretch at a time, each stretch in
    // slices on several threads (each slice writes the normals of its own
    // facets and finds its first record that is no facet); cancel and
    // progress are looked at once per stretch. The system gives the
    // normals' pages on a thread of its own. The file's pages are given back
    // as they are passed, in both passes (the second reads them again from
    // the system's cache).
    int facets = 0;
    PageFiller normalPages;
    normalPages.Add(mesh->m_pNormals->GetData(), size_t(room) * sizeof(SNormal3f));
    if (UsesHelperThreads(size_t(room)))
        normalPages.Start();
    {
        const size_t slices = std::min(HardwareThreads(), size_t(BINARY_NORMAL_SLICES));
        std::vector<int> firstBad(slices);
        while (facets < room) {
            if (CheckCancel())
                return nullptr;
            const int from = facets;
            const int end = std::min(room, facets + BINARY_NORMAL_STRETCH);
            // The stretch's normals made at once (a facet then finds its place).
            mesh->m_pNormals->SetSize(end);
            CTrirep& target = *mesh;
            const size_t count = size_t(end - from);
            const size_t used = std::clamp<size_t>(count / STL_LEAST_THREADED_FACETS, 1, slices);
            RunSlices(count, used, used, [&](size_t slice, size_t begin, size_t last) {
                firstBad[slice] = end;
                for (int i = from + int(begin); i < from + int(last); ++i) {
                    const unsigned char* record = records + size_t(i) * STL_RECORD_SIZE;
                    float f[12];
                    for (int k = 0; k < 12; ++k)
                        f[k] = GetFloatLE(record + 4 * k);
                    if (!IsPlausibleRecord(f, false)) {
                        firstBad[slice] = i;
                        return;
                    }
                    const bool normalGiven = std::isfinite(f[0]) && std::isfinite(f[1]) && std::isfinite(f[2]);
                    const CVertex c[3] = {{f[3], f[4], f[5]}, {f[6], f[7], f[8]}, {f[9], f[10], f[11]}};
                    target.SetFacetNormal(i, c, normalGiven ? CVektor(f[0], f[1], f[2]) : CVektor(0, 0, 0));
                }
            });
            facets = *std::min_element(firstBad.begin(), firstBad.begin() + std::ptrdiff_t(used));
            if (facets < end) {
                normalPages.Stop();
                return RefuseBinary();
            }
            ReleaseReadInput(sizeof head + size_t(facets) * STL_RECORD_SIZE);
        }
    }
    normalPages.Wait();
    // The normals of the facets read (a block that stopped early made more).
    mesh->m_pNormals->SetSize(facets);
    ScratchVector<int> normalOf(static_cast<size_t>(facets));

    // Second pass: the triangles. The file's size told the facets: the
    // system gives the pages of the triangles and of the vertices (as far
    // as a closed mesh fills them) on a thread of its own while the records
    // are read. It ends before the mesh, on every way out.
    if (m_ReleaseInput)
        m_Input.RestartRelease();
    // The triangles are made one after another in a run of their own (no
    // slot array); the slots of the run that a read that stopped early or
    // failed did not fill give their pages back once the filler has ended
    // (it is declared after this, so that it ends first on every way out).
    struct RunTail {
        void* run;
        size_t room;
        const CTrirep* mesh;
        void Release()
        {
            if (run)
                CTripel::ReleaseRunTail(run, size_t(mesh->GetTriangleCount()), room);
            run = nullptr;
        }
        ~RunTail() { Release(); }
    } runTail{nullptr, size_t(facets), mesh.get()};
    PageFiller filler;
    runTail.run = mesh->ReserveFacets(facets, VertexRoom(room), &filler, true);
    filler.Add(mesh->GetVertices()->GetData(), size_t(ExpectedVertices(facets)) * sizeof(CVertex));
    // The point table's pages first: taken while the filler runs, they
    // waited for its pages.
    auto points = std::make_unique<CExactPointTable>(mesh->ReaderVertices(), ExpectedVertices(facets));
    // The facet normals are merged on a thread of their own while the
    // point table finds the corners' vertices: the triangles are made on
    // their facet's own normal until the merge has ended, then the maker
    // puts them on the merged ones and makes the rest on them, giving back
    // the new indices it has passed; when the triangles are done first,
    // they are put on the merged normals after the merge. The merge
    // touches the normals only. Without a thread, it runs here first. The
    // thread ends before the mesh and the new indices go, on every way
    // out. The filler starts when the merge has ended: the triangles'
    // pages, given ahead all at once, would add to the merge's scratch and
    // its normals not yet merged on the peak memory.
    std::exception_ptr mergeFailure;
    std::atomic<bool> merged{false};
    std::atomic<int> mergeState{StlTriangleMaker::MERGE_RUNNING};
    const auto mergeNormals = [&mesh, &normalOf, &mergeFailure, &merged, &mergeState]() noexcept {
        try {
            mesh->MergeFacetNormals(normalOf.data());
            mergeState.store(StlTriangleMaker::MERGE_DONE, std::memory_order_release);
        } catch (...) {
            mergeFailure = std::current_exception();
            mergeState.store(StlTriangleMaker::MERGE_FAILED, std::memory_order_release);
        }
        merged.store(true, std::memory_order_release);
    };
    std::jthread merging;
    try {
        if (UsesHelperThreads(size_t(facets)))
            merging = std::jthread(mergeNormals);
    } catch (const std::exception&) {
    }
    if (!merging.joinable())
        mergeNormals();
    int added = 0;
    bool makerTookNormals = false;
    // A mapped file's records are copied out a block at a time: the
    // mapping's pages, faulted in again, would come in the system cache's
    // blocks (up to megabytes for a file just written) on the peak of the
    // read.
    std::vector<unsigned char> copied(m_ReleaseInput ? blockRecords * STL_RECORD_SIZE : 0);
    {
        StlTriangleMaker maker(*mesh, blockRecords, {&mergeState, normalOf.data(), facets}, runTail.run);
        while (added < facets && !CheckCancel()) {
            if (merged.load(std::memory_order_acquire) && UsesHelperThreads(size_t(facets)))
                filler.Start(); // once
            int* cornerIndices = maker.NextBlock();
            if (!cornerIndices)
                break;
            const int count = std::min(facets - added, BINARY_RECORDS_PER_READ);
            const unsigned char* block = records + size_t(added) * STL_RECORD_SIZE;
            const size_t bytes = size_t(count) * STL_RECORD_SIZE;
            // (A copy that falls short, of a file cut meanwhile, leaves the
            // block to the mapping, as before.)
            if (!copied.empty() && m_Input.CopyOut(sizeof head + size_t(added) * STL_RECORD_SIZE, copied.data(),
                                                   bytes) == bytes)
                block = copied.data();
            for (int r = 0; r < count; ++r)
                cornersOf(block + size_t(r) * STL_RECORD_SIZE, r);
            points->Add(corners.data(), 3 * count, cornerIndices);
            maker.Hand(added, count, mesh->GetVertexCount());
            added += count;
            m_LineCount += count;
            m_CharsRead += (long long)count * STL_RECORD_SIZE;
            ReportPosition();
            ReleaseReadInput(sizeof head + size_t(added) * STL_RECORD_SIZE);
            if (m_OwnedInput) // (read for the last time)
                m_OwnedReleased = ReleasePassedPages(m_OwnedInput, sizeof head + size_t(added) * STL_RECORD_SIZE,
                                                     m_OwnedReleased);
        }
        maker.Finish();
        makerTookNormals = maker.TookMergedNormals();
    }
    points.reset(); // before the arrays are cut: the table is no longer needed
    // The blocks of records and corners go, and the heap gives their pages
    // back to the system: the vertex merge and the cleaning that follow
    // peak on the whole mesh.
    std::vector<unsigned char>().swap(copied);
    std::vector<CVertex>().swap(corners);
    // The merge of the normals often takes longer than the reading: the
    // vertices, which it does not touch, are merged meanwhile, as the
    // cleaning would merge them first (the triangles are all there, every
    // vertex a corner of one). The filler has ended first: the merge cuts
    // the vertices' room.
    // The merged normals are put on the triangles (unless the maker did)
    // once the merge has ended; when it has ended before the vertices are
    // merged, that is done first and the new indices go back before the
    // vertex merge's scratch is taken.
    bool normalsTaken = false;
    const auto takeNormals = [&] {
        if (merging.joinable())
            merging.join();
        if (mergeFailure)
            std::rethrow_exception(mergeFailure);
        if (!makerTookNormals)
            mesh->TakeMergedFacetNormals(normalOf.data(), facets);
        ScratchVector<int>().swap(normalOf);
        normalsTaken = true;
    };
    if (added == facets) {
        filler.Wait();
        if (merged.load(std::memory_order_acquire))
            takeNormals();
        mesh->MergeReadVertices();
        mesh->SetFlags(MESH_READ_VERTICES_MERGED);
    }
    if (!normalsTaken)
        takeNormals();
    // Before the room left is given back; a read that stopped early leaves
    // the room it did not fill without pages.
    if (added < facets) {
        filler.Stop();
        CTripel::ReleaseUnusedSlots();
    } else {
        filler.Wait();
    }
    runTail.Release();
    return Finish(std::move(mesh), added);
}

CTrirep* CSTLFile::RefuseBinary()
{
    m_NotStl = true;
    m_CountFacet = 0;
    m_EndsInsideFacet = 0;
    m_StrayBytes = 0;
    return nullptr;
}

void CSTLFile::ReleaseReadInput(size_t end)
{
    if (m_ReleaseInput)
        m_Input.ReleaseBefore(end);
}

void CSTLFile::ReleaseReadInput()
{
    if (m_ReleaseInput) // (the position of a file read through its buffer asks the system)
        ReleaseReadInput(size_t(GetPosition()));
}

void CSTLFile::AddFacet(CTrirep& mesh, CExactPointTable& points, int i, const CVektor& normal)
{
    const int corners[3] = {points.Add(m_Corners[0]), points.Add(m_Corners[1]), points.Add(m_Corners[2])};
    mesh.AddFacetOnVertices(i, corners, normal);
}

CTrirep* CSTLFile::Finish(std::unique_ptr<CTrirep> mesh, int added)
{
    m_FacetsRead = added;
    if (added == 0) {
        m_NoFacets = true;
        return nullptr;
    }
    // The arrays hold what was read and take no more room: a file that ends
    // early leaves none behind, and the vertices take the room that their
    // count needs (it was guessed). Cut now, while nothing else is held,
    // this costs less peak memory than in the cleaning.
    // (The triangles were made with their owner.)
    mesh->SetTriangleCount(added);
    mesh->Compact();
    return mesh.release();
}

CTrirep* CSTLFile::ReadMesh()
{
    std::unique_ptr<CTrirep> mesh;
    try {
        mesh.reset(m_Mode == STL_MODE_TEXT ? ReadTextMesh() : ReadBinaryMesh());
    } catch (const CException&) {
        // A file that cannot be read on ends the reading like a defect.
        m_SyntaxError = 1;
    }
    try {
        Close();
    } catch (const CException&) {
        Abort();
    }
    return mesh.release();
}

bool CSTLFile::OpenTextFile()
{
    unsigned char first[STL_DETECT_SIZE];
    UINT got = 0;
    unsigned long long size = 0;
    try {
        CFile probe;
        if (!probe.Open(m_FullPath.GetString(), CFile::modeRead | CFile::modeNoInherit))
            return false;
        for (UINT n = 1; got < sizeof first && n > 0; got += n)
            n = probe.Read(first + got, UINT(sizeof first) - got);
        size = probe.GetLength();
        probe.Close();
    } catch (const CException&) {
        return false; // read as any other file, which tells what is wrong
    }
    if (DetectStlMode(first, got, size) != STL_MODE_TEXT)
        return false;
    m_Write = 0;
    m_ReleaseInput = false;
    m_InputBytes = nullptr;
    if (!CStdioFile::Open(m_FullPath.GetString(), UINT(STL_MODE_TEXT) | CFile::modeRead | CFile::modeNoInherit))
        return false;
    m_Mode = STL_MODE_TEXT;
    m_FileLength = (long long)CStdioFile::GetLength();
    return true;
}

std::unique_ptr<CGroupList> CSTLFile::Import()
{
    // Text is read through the file's own buffer: the memory the reading
    // takes beside the mesh is that window, not the file's size.
    if (OpenTextFile()) {
        OrderedStlBytes none;
        return ImportOpened(none);
    }
    if (!MapInput())
        return nullptr;
    std::unique_ptr<CGroupList> list = ImportBuffer(m_Input.GetData(), m_Input.GetSize());
    m_Input.Close();
    return list;
}

std::unique_ptr<CGroupList> CSTLFile::ImportBuffer(const void* data, size_t size)
{
    // The facets in spatial order are read in place of the file's bytes,
    // whose mapping is then given back at once.
    OrderedStlBytes ordered;
    if (m_SpatialOrder) {
        std::function<void(size_t)> release;
        StlInputReader read;
        if (data != nullptr && data == m_Input.GetData()) {
            release = [this](size_t end) { m_Input.ReleaseBefore(end); };
            read = [this](size_t offset, void* buffer, size_t bytes) { return m_Input.CopyOut(offset, buffer, bytes); };
        }
        ordered = OrderStlFacets(data, size, size_t(STL_MAX_FACETS), release, read);
    }
    if (ordered.bytes) {
        // The copy is ours: the reading gives back its pages as it passes
        // them for the last time.
        m_OwnedInput = ordered.bytes.get();
        if (data == m_Input.GetData())
            m_Input.Close();
        data = ordered.bytes.get();
        size = ordered.size;
    }
    if (!OpenInput(data, size))
        return nullptr;
    return ImportOpened(ordered);
}

std::unique_ptr<CGroupList> CSTLFile::ImportOpened(OrderedStlBytes& ordered)
{
    const bool text = m_Mode == STL_MODE_TEXT;
    const CString statusText = AfxLoadString(IDS_PROGRESS_READING) + m_BaseName;
    BeginImportProgress(statusText, text, m_FileLength);
    m_CancelAllowed = true;

    std::unique_ptr<CTrirep> mesh(ReadMesh());
    // The file's mapping is not needed for the cleaning: giving it back
    // first lowers the peak memory by the file's size.
    m_Input.Close();
    ordered.bytes.reset();
    m_OwnedInput = nullptr;
    const bool cancelled = CheckCancel() != 0;
    m_CancelAllowed = false;
    if (cancelled) {
        g_Progress.Command(PROGRESS_STOP, 0);
        return nullptr;
    }
    ReportReadDefects();

    g_Progress.Command(PROGRESS_NEXT_PHASE);
    std::unique_ptr<CGroupList> list;
    if (mesh) {
        mesh->CleanReadStlFile([] { g_Progress.Command(PROGRESS_STEP); });
        if (mesh->GetFacetCount() == 0) {
            ReportNoFacetsWithArea();
            mesh.reset();
        }
    }
    if (mesh) {
        list = std::make_unique<CGroupList>(m_BaseName);
        list->GetMembers().AddTail(std::move(mesh)); // the list's only member
    }
    g_Progress.Command(PROGRESS_STOP, 0);
    return list;
}

std::unique_ptr<CTrirep> CSTLFile::ImportMesh()
{
    if (OpenTextFile()) // as in Import
        return ImportMeshOpened();
    if (!MapInput())
        return nullptr;
    std::unique_ptr<CTrirep> mesh = ImportMeshBuffer(m_Input.GetData(), m_Input.GetSize());
    m_Input.Close();
    return mesh;
}

std::unique_ptr<CTrirep> CSTLFile::ImportMeshBuffer(const void* data, size_t size)
{
    if (!OpenInput(data, size))
        return nullptr;
    return ImportMeshOpened();
}

std::unique_ptr<CTrirep> CSTLFile::ImportMeshOpened()
{
    std::unique_ptr<CTrirep> mesh(ReadMesh());
    m_Input.Close(); // as in ImportBuffer
    ReportReadDefects();
    if (mesh) {
        mesh->CleanReadStlIntoMesh({});
        if (mesh->GetFacetCount() == 0) {
            ReportNoFacetsWithArea();
            mesh.reset();
        }
    }
    return mesh;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

void CSTLFile::WriteText(const char* text)
{
    size_t len = std::strlen(text);
    const bool endLine = len > 0 && text[len - 1] == '\n';
    if (endLine)
        --len;
    if (m_OutputLength > 0 && size_t(m_OutputLength) + len > size_t(STL_OUTPUT_LINE)) {
        m_OutputLine[m_OutputLength] = '\n';
        CStdioFile::Write(m_OutputLine, UINT(m_OutputLength + 1));
        m_OutputLength = 0;
    }
    // A single text never exceeds a line (numbers and keywords are short).
    len = std::min(len, size_t(STL_OUTPUT_LINE - m_OutputLength));
    std::memcpy(m_OutputLine + m_OutputLength, text, len);
    m_OutputLength += int(len);
    if (endLine) {
        m_OutputLine[m_OutputLength] = '\n';
        CStdioFile::Write(m_OutputLine, UINT(m_OutputLength + 1));
        m_OutputLength = 0;
    }
}

ExchangeNumberStyle CSTLFile::TextNumberStyle() const
{
    ExchangeNumberStyle style;
    style.decimals = m_Decimals;
    style.integralTolerance = m_Tolerance;
    style.exactIntegersOnly = m_Decimals <= 0;
    style.forcePoint = m_ForcePoint != 0;
    return style;
}

void CSTLFile::WriteTokens(const std::string* tokens, int count)
{
    for (int i = 0; i < count; ++i) {
        std::string token = tokens[i];
        token += i + 1 < count ? ' ' : '\n';
        WriteText(token.c_str());
    }
}

void CSTLFile::WriteNumbers(const double* values, int count)
{
    const ExchangeNumberStyle style = TextNumberStyle();
    std::vector<std::string> tokens;
    for (int i = 0; i < count; ++i)
        tokens.push_back(FormatExchangeNumber(values[i], style));
    WriteTokens(tokens.data(), count);
}

void CSTLFile::WriteHeader()
{
    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%d.%m.%Y", &local);
    char buffer[HEADER_BUFFER] = {};
    std::snprintf(buffer, sizeof buffer, "%s%s%s, Date: %s, File: %s", PRODUCT_TEXT, VERSION_TEXT, VERSION_NUMBER,
                  date, m_BaseName.GetString());
    CStdioFile::Write(buffer, STL_HEADER_SIZE);
}

void CSTLFile::WriteFacet()
{
    ++m_FacetCount;
    if (m_CountOnly)
        return;
    if (m_Mode == STL_MODE_TEXT) {
        WriteText("facet normal ");
        WriteNumbers(m_Normal, 3);
        WriteText("outer loop\n");
        for (const auto& tokens : m_CornerTokens) {
            WriteText("vertex ");
            WriteTokens(tokens, 3);
        }
        WriteText("endloop\n");
        WriteText("endfacet\n");
        return;
    }
    unsigned char record[STL_RECORD_SIZE];
    for (int k = 0; k < 3; ++k)
        PutFloatLE(record + 4 * k, m_Normal[k]);
    for (int c = 0; c < 3; ++c) {
        PutFloatLE(record + 12 + 12 * c, m_Corners[c].x);
        PutFloatLE(record + 16 + 12 * c, m_Corners[c].y);
        PutFloatLE(record + 20 + 12 * c, m_Corners[c].z);
    }
    record[48] = STL_ATTRIBUTE_WORD & 0xFF;
    record[49] = (STL_ATTRIBUTE_WORD >> 8) & 0xFF;
    CStdioFile::Write(record, sizeof record);
}

bool CSTLFile::CornersFit(CVertex stored[3])
{
    const auto finite = [](const CVertex& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    for (const CVertex& p : m_Corners)
        if (!finite(p)) {
            m_Walk.CountNotWritten(IDS_STL_FACET_OUT_OF_RANGE);
            return false;
        }
    if (m_Mode == STL_MODE_TEXT) {
        const ExchangeNumberStyle style = TextNumberStyle();
        for (int c = 0; c < 3; ++c) {
            const double v[3] = {m_Corners[c].x, m_Corners[c].y, m_Corners[c].z};
            double back[3];
            for (int k = 0; k < 3; ++k)
                back[k] = ScanDouble(FormatExchangeNumber(v[k], style).c_str());
            stored[c] = CVertex(back[0], back[1], back[2]);
        }
    } else {
        for (int c = 0; c < 3; ++c)
            stored[c] = AsStoredFloats(m_Corners[c]);
    }
    // A binary record beyond the reader's largest coordinate would make
    // the whole file unreadable.
    const auto fits = [this, &finite](const CVertex& p) {
        const double most = m_Mode == STL_MODE_TEXT ? DBL_MAX : STL_MOST_COORDINATE;
        return finite(p) && std::fabs(p.x) <= most && std::fabs(p.y) <= most && std::fabs(p.z) <= most;
    };
    for (int c = 0; c < 3; ++c)
        if (!fits(stored[c])) {
            m_Walk.CountNotWritten(IDS_STL_FACET_OUT_OF_RANGE);
            return false;
        }
    return true;
}

void CSTLFile::DecideFacets()
{
    const int points = int(m_FilePoints.size());
    m_FileRepresentative = CoincidentVertexRepresentatives(m_FilePoints.data(), points);
    // The same merging at the tree's own precision tells copies that the
    // tree holds (a surface written twice) from facets that only the file's
    // numbers make one.
    const std::vector<int> treeRepresentative = CoincidentVertexRepresentatives(m_FileOriginals.data(), points);
    const size_t facets = m_FilePoints.size() / 3;
    m_FileFacets.assign(facets, FACET_WRITTEN);
    const auto key = [](const std::vector<int>& r, size_t f) {
        std::array<int, 3> k = {r[3 * f], r[3 * f + 1], r[3 * f + 2]};
        std::sort(k.begin(), k.end());
        return k;
    };
    // As the reader cleans what it reads: a facet two of whose corners
    // merge is dropped; of facets on the same three points (in any order)
    // the first stays, with the tree's own copies of it.
    std::vector<std::pair<std::array<int, 3>, size_t>> keys;
    keys.reserve(facets);
    for (size_t f = 0; f < facets; ++f) {
        const std::array<int, 3> k = key(m_FileRepresentative, f);
        if (k[0] == k[1] || k[1] == k[2])
            m_FileFacets[f] = FACET_COLLAPSED;
        else
            keys.emplace_back(k, f);
    }
    std::sort(keys.begin(), keys.end());
    for (size_t first = 0; first < keys.size();) {
        size_t end = first + 1;
        while (end < keys.size() && keys[end].first == keys[first].first)
            ++end;
        const std::array<int, 3> kept = key(treeRepresentative, keys[first].second);
        for (size_t k = first + 1; k < end; ++k)
            if (key(treeRepresentative, keys[k].second) != kept)
                m_FileFacets[keys[k].second] = FACET_DUPLICATE;
        first = end;
    }
}

bool CSTLFile::WriteMesh(CTrirep* mesh)
{
    if (!mesh || !mesh->GetTriangles() || !mesh->GetVertices())
        return true;
    const bool text = m_Mode == STL_MODE_TEXT && !m_CountOnly;
    if (text)
        WriteText("solid name\n");
    mesh->SetTriangleOwner();
    const INT_PTR vertexCount = mesh->GetVertices()->GetSize();
    const CVertex* vertices = mesh->GetVertices()->GetData();
    for (INT_PTR i = 0; i < mesh->GetTriangles()->GetSize(); ++i) {
        const CTripel* t = mesh->GetTriangles()->GetAt(i);
        if (!t || !t->m_Active)
            continue;
        bool valid = true;
        for (int c = 0; c < 3; ++c) {
            const int k = t->m_VertexCorners[c];
            valid = valid && k >= 0 && k < vertexCount;
        }
        if (!valid)
            continue;
        for (int c = 0; c < 3; ++c)
            m_Corners[c] = vertices[t->m_VertexCorners[c]];
        CVertex stored[3];
        if (!CornersFit(stored))
            continue;
        if (m_CountOnly) {
            // The corners as the file holds them, for DecideFacets.
            for (int c = 0; c < 3; ++c) {
                m_FilePoints.push_back(stored[c]);
                m_FileOriginals.push_back(m_Corners[c]);
            }
            continue;
        }
        const size_t f = m_FileFacet++;
        if (f >= m_FileFacets.size())
            return false; // the tree changed between the passes
        if (m_FileFacets[f] != FACET_WRITTEN) {
            m_Walk.CountNotWritten(m_FileFacets[f] == FACET_COLLAPSED ? IDS_STL_FACET_COLLAPSED
                                                                      : IDS_STL_FACET_DUPLICATE);
            continue;
        }
        // Every corner is written as the point that stands for it when the
        // file is read: what is written reads back as it stands.
        for (int c = 0; c < 3; ++c) {
            const size_t p = size_t(m_FileRepresentative[3 * f + size_t(c)]);
            m_Corners[c] = m_Mode == STL_MODE_TEXT ? m_FileOriginals[p] : m_FilePoints[p];
        }
        CVektor n;
        if (m_Mode == STL_MODE_TEXT) {
            // A normal that the text's numbers hold when rounded to the
            // decimals (at most half the largest double).
            n = StorableNormal(m_Corners, DBL_MAX / 2);
            const ExchangeNumberStyle style = TextNumberStyle();
            for (int c = 0; c < 3; ++c) {
                const double v[3] = {m_Corners[c].x, m_Corners[c].y, m_Corners[c].z};
                for (int k = 0; k < 3; ++k)
                    m_CornerTokens[c][k] = FormatExchangeNumber(v[k], style);
            }
        } else {
            // A binary record holds the corners as floats (as they are
            // now): the normal is taken from those, so that a file read
            // back and written again gets the same normals.
            n = StorableNormal(m_Corners, FLT_MAX);
        }
        m_Normal[0] = n.x;
        m_Normal[1] = n.y;
        m_Normal[2] = n.z;
        WriteFacet();
    }
    if (text)
        WriteText("endsolid name\n");
    return true;
}

bool CSTLFile::WriteSurface(CGeo* surface)
{
    // A surface that has no mesh yet is triangulated first (the counting
    // pass does it, so both passes write the same facets).
    if (!surface->GetMesh())
        surface->Triangulate(CTriParams());
    return WriteMesh(surface->GetMesh());
}

bool CSTLFile::WriteMSBO(CGeo* model)
{
    const auto* solid = dynamic_cast<const CMSBO*>(model);
    if (!solid)
        return true;
    for (int i = 0; i < solid->GetFaceCount(); ++i)
        if (CSurface* face = solid->GetFace(i); face && !WriteSurface(face))
            return false;
    return true;
}

// ---- the export sink: STL holds triangles only ----

ExportResult CSTLFile::Surface(CSurface& surface)
{
    if (!WriteSurface(&surface))
        return ExportResult::Failed;
    // A surface that cannot be triangulated has no facets to write.
    return surface.GetMesh() ? ExportResult::Written : ExportResult::NotWritten;
}

ExportResult CSTLFile::Mesh(CTrirep& mesh)
{
    return WriteMesh(mesh.GetMesh()) ? ExportResult::Written : ExportResult::Failed;
}

ExportResult CSTLFile::Solid(CMSBO& solid)
{
    return WriteMSBO(&solid) ? ExportResult::Written : ExportResult::Failed;
}

// Points, curves, lines, planes and vectors have no triangles: the sink's
// defaults leave them out and the export reports them.

bool CSTLFile::Step(CGeo&)
{
    if (m_CountOnly)
        return true;
    g_Progress.Command(PROGRESS_STEP);
    return !CheckCancel();
}

bool CSTLFile::WriteObject(CGeo* object)
{
    return m_Walk.Visit(object);
}

int CSTLFile::Export(CGeo* object)
{
    m_Write = 1;
    // Counting pass: the facet count of the binary form, and no file at all
    // for a tree without any active facet.
    m_CountOnly = true;
    m_Walk.Reset();
    m_FilePoints.clear();
    m_FileOriginals.clear();
    WriteObject(object);
    m_CountOnly = false;
    if (m_FilePoints.size() > size_t(INT_MAX))
        return 0; // beyond any file's facet count
    DecideFacets();
    // Binary records are written from the points as the file holds them,
    // text from the points as the tree holds them: the other list goes.
    std::vector<CVertex>().swap(m_Mode == STL_MODE_TEXT ? m_FilePoints : m_FileOriginals);
    long long facets = 0;
    for (const char state : m_FileFacets) {
        if (state == FACET_WRITTEN)
            ++facets;
        else
            m_Walk.CountNotWritten(state == FACET_COLLAPSED ? IDS_STL_FACET_COLLAPSED : IDS_STL_FACET_DUPLICATE);
    }
    if (facets == 0 || facets > INT_MAX) {
        // What was left out is all there was.
        if (facets == 0)
            m_Walk.ReportNotWritten();
        return 0;
    }
    if (!Open())
        return 0;

    const CString statusText = AfxLoadString(IDS_PROGRESS_WRITING) + m_BaseName;
    g_Progress.BeginSteps(STL_PROGRESS_KIND_EXPORT, statusText, IDS_PROGRESS_CANCEL, object->GetObjectCount());
    m_CancelAllowed = true;
    bool ok = false;
    try {
        m_FacetCount = 0;
        m_FileFacet = 0;
        m_Walk.Reset();
        m_OutputLength = 0;
        if (m_Mode != STL_MODE_TEXT) {
            WriteHeader();
            unsigned char count[STL_COUNT_SIZE];
            PutInt32LE(count, int32_t(facets));
            CStdioFile::Write(count, sizeof count);
        }
        ok = WriteObject(object) && m_FacetCount == facets;
        if (ok)
            CStdioFile::Close();
    } catch (const CException&) {
        ok = false;
    }
    m_CancelAllowed = false;
    if (!ok)
        Abort(); // the target stays as it was
    Close();
    g_Progress.Command(PROGRESS_STOP, 0);
    if (ok)
        m_Walk.ReportNotWritten();
    return ok ? 1 : 0;
}
