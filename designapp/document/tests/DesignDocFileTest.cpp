// The design document's file: the header byte for byte, the members through
// a save and a reopen, the refused versions, the file without a header,
// damaged and empty files, and a save that fails half-way.
#include "DesignDocTestSupport.h"

#include "geometry/containers/CGroup.h"
#include "geometry/core/GeoConst.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/CTime.h"
#include "rolldesign/mass/CMassenverteilung.h"
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/ParameterIds.h"
#include "rolldesign/sheets/CDocOptions.h"
#include "rolldesign/sheets/CDrawingSetting.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

using namespace brontal;
using namespace doctest;
namespace fs = std::filesystem;

namespace {

// Byte offsets of the header.
constexpr size_t kTimeOffset = 4;
constexpr size_t kMarkOffset = 12;
constexpr size_t kBodyOffset = 14;

std::vector<BYTE> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path TestPath(const char* name)
{
    const fs::path dir = fs::path(TEST_BINARY_DIR) / "design-doc-tests";
    fs::create_directories(dir);
    return dir / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + name);
}

// The bytes of a file apart from the save time.
std::vector<BYTE> WithoutTime(std::vector<BYTE> bytes)
{
    if (bytes.size() >= kMarkOffset)
        std::fill(bytes.begin() + kTimeOffset, bytes.begin() + kMarkOffset, BYTE(0));
    return bytes;
}

// The pass plan sets the fillet radius of the finished product's position 0
// to 0 when it is read (a new plan's is 1): the design as a load makes it,
// so that a reopened design equals it byte for byte.
void AsLoaded(CDesignDocument& doc)
{
    doc.GetKaliberplan()->GetFinishedProduct()->SetPositionValue(0, ID_FILLET_RADIUS, 0.0);
}

// A design with a pass table, mass items, templates and changed options.
void MakeRichDesign(CDesignDocument& doc)
{
    CKaliberplan& plan = *doc.GetKaliberplan();
    AsLoaded(doc);
    ASSERT_EQ(plan.BuildPassTable(), 1);
    ASSERT_NE(plan.HasPlan(), 0);
    doc.SetOutlineSampler([](CWalzprodukt&) {
        auto outline = std::make_unique<CVertexArray>();
        outline->Add(CVertex(0.0, 10.0, 0.0));
        outline->Add(CVertex(50.0, 12.0, 0.0));
        outline->Add(CVertex(100.0, 8.0, 0.0));
        return outline;
    });
    doc.RecomputeMassItems(0);
    ASSERT_GT(doc.GetMassenverteilung()->GetItems().GetSize(), 0);
    CSchablonenbau& templates = *doc.GetSchablonenbau();
    if (!templates.BuildTemplates(plan)) {
        // One set of templates, as the construction lays them out.
        templates.MidSections = std::make_unique<COwnedObArray>();
        templates.MidSections->Add(new CSchablone);
        templates.Sections = std::make_unique<COwnedObArray>();
        templates.Sections->Add(new CSchablone);
        templates.Sections->Add(new CSchablone);
        templates.Built = 1;
    }
    CDocOptions options = *doc.GetDocOptions();
    options.m_nNumberFormat = 4;
    options.m_dMeshTolerance = 0.25;
    doc.SetDocOptions(options);
}

// The body of a saved file without its magic and version, with the drawing
// layout in the layout before paper sizes were stored: paper format code
// less one and the landscape byte, no width and height.
std::vector<BYTE> HeaderlessOldLayout(const std::vector<BYTE>& file)
{
    std::vector<BYTE> body(file.begin() + kTimeOffset, file.end());
    const std::string name = "CSchablonenbau";
    const auto at = std::search(body.begin(), body.end(), name.begin(), name.end());
    EXPECT_NE(at, body.end());
    const auto layout = at + std::ptrdiff_t(name.size());
    *layout = BYTE(*layout - 1);
    body.erase(layout + 2, layout + 2 + 2 * sizeof(double));
    return body;
}

} // namespace

TEST(DesignDocFile, HeaderOfASavedNewDocument)
{
    CDocumentFixture f;
    EXPECT_EQ(f.doc.m_wVersion, 0);
    const LONGLONG before = CTime::GetCurrentTime().GetTime();
    const std::vector<BYTE> bytes = f.doc.GetFileBytes();
    const LONGLONG after = CTime::GetCurrentTime().GetTime();
    ASSERT_GT(bytes.size(), kBodyOffset + 18);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 4), (std::vector<BYTE>{0x53, 0x4D, 0x18, 0x01}));
    LONGLONG saved = 0;
    std::memcpy(&saved, bytes.data() + kTimeOffset, sizeof saved); // little-endian: low double word first
    EXPECT_GE(saved, before);
    EXPECT_LE(saved, after);
    EXPECT_EQ(bytes[kMarkOffset], 1);
    EXPECT_EQ(bytes[kMarkOffset + 1], 0);
    const std::vector<BYTE> tag{0xFF, 0xFF, 0x00, 0x00, 0x0C, 0x00, 'C', 'K', 'a', 'l', 'i', 'b', 'e', 'r', 'p', 'l', 'a', 'n'};
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + kBodyOffset, bytes.begin() + std::ptrdiff_t(kBodyOffset + tag.size())), tag);
    EXPECT_EQ(f.doc.m_wVersion, DESIGN_FILE_VERSION);
    // The four classes follow in order, each introduced with schema 0.
    for (const std::string name : {"CMassenverteilung", "CSchablonenbau", "CDocOptions"}) {
        SCOPED_TRACE(name);
        std::vector<BYTE> expected{0xFF, 0xFF, 0x00, 0x00, BYTE(name.size()), 0x00};
        expected.insert(expected.end(), name.begin(), name.end());
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()), bytes.end());
    }
}

TEST(DesignDocFile, GeneratedDesignSurvivesSaveAndReopen)
{
    CDocumentFixture f;
    MakeRichDesign(f.doc);
    const fs::path path = TestPath("rich.prj");
    ASSERT_TRUE(f.doc.OnSaveDocument(path.c_str()));
    EXPECT_FALSE(f.doc.IsModified());

    CDocumentFixture g;
    g.doc.SetModifiedFlag(true);
    ASSERT_TRUE(g.doc.OnOpenDocument(path.c_str()));
    EXPECT_FALSE(g.doc.IsModified());
    EXPECT_EQ(g.doc.m_wVersion, DESIGN_FILE_VERSION);
    EXPECT_EQ(g.doc.GetMassenverteilung()->GetItems().GetSize(), f.doc.GetMassenverteilung()->GetItems().GetSize());
    EXPECT_EQ(g.doc.GetSchablonenbau()->Built, 1);
    EXPECT_EQ(g.doc.GetSchablonenbau()->GetSectionCount(), f.doc.GetSchablonenbau()->GetSectionCount());
    EXPECT_EQ(g.doc.GetDocOptions()->m_nNumberFormat, 4);
    EXPECT_EQ(g.doc.GetDocOptions()->m_dMeshTolerance, 0.25);
    EXPECT_EQ(g.doc.GetKaliberplan()->GetPassCount(), f.doc.GetKaliberplan()->GetPassCount());
    EXPECT_EQ(WithoutTime(g.doc.GetFileBytes()), WithoutTime(ReadFile(path)));
    EXPECT_TRUE(f.boxes.GetCalls().empty());
    EXPECT_TRUE(g.boxes.GetCalls().empty());
}

TEST(DesignDocFile, OtherVersionsAreRefusedAndTheFileKept)
{
    for (const WORD version : {WORD(279), WORD(281)}) {
        SCOPED_TRACE(version);
        CDocumentFixture source;
        std::vector<BYTE> bytes = source.doc.GetFileBytes();
        bytes[2] = BYTE(version & 0xFF);
        bytes[3] = BYTE(version >> 8);
        const fs::path path = TestPath("version.prj");
        WriteFile(path, bytes);

        CDocumentFixture f;
        const std::vector<BYTE> before = WithoutTime(f.doc.GetFileBytes());
        AfxGetLanguageStringTable().Set(IDS_FILE_VERSION_REFUSED, "This design was written by another version.");
        f.boxes.Clear();
        EXPECT_FALSE(f.doc.OnOpenDocument(path.c_str()));
        ASSERT_EQ(f.boxes.GetCalls().size(), 1u);
        EXPECT_EQ(f.boxes.GetCalls()[0].text, "This design was written by another version.");
        EXPECT_EQ(f.boxes.GetCalls()[0].type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(ReadFile(path), bytes);
        EXPECT_EQ(WithoutTime(f.doc.GetFileBytes()), before);
    }
}

TEST(DesignDocFile, HeaderlessBodyReadsTheSameWhateverWasReadBefore)
{
    CDocumentFixture source;
    source.doc.GetSchablonenbau()->DrawingSetting.PaperFormat = PAPER_FORMAT_A1;
    source.doc.GetSchablonenbau()->DrawingSetting.UpdatePaperSize();
    AsLoaded(source.doc);
    const std::vector<BYTE> file = source.doc.GetFileBytes();
    const std::vector<BYTE> body = HeaderlessOldLayout(file);

    // Read first in a fresh state (the kernel's version at its start value),
    // then right after a file with the header.
    const int versionAtStart = g_FileVersion;
    std::vector<BYTE> results[2];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            CDesignDocument withHeader;
            withHeader.LoadFromBytes(file.data(), file.size());
            EXPECT_EQ(withHeader.m_wVersion, DESIGN_FILE_VERSION);
        }
        CDesignDocument doc;
        ASSERT_NO_THROW(doc.LoadFromBytes(body.data(), body.size()));
        EXPECT_EQ(doc.m_wVersion, DESIGN_FILE_VERSION);
        EXPECT_EQ(g_FileVersion, versionAtStart);
        const CDrawingSetting& layout = doc.GetSchablonenbau()->DrawingSetting;
        EXPECT_EQ(layout.PaperFormat, PAPER_FORMAT_A1);
        EXPECT_EQ(layout.PaperWidth, source.doc.GetSchablonenbau()->DrawingSetting.PaperWidth);
        EXPECT_EQ(layout.PaperHeight, source.doc.GetSchablonenbau()->DrawingSetting.PaperHeight);
        results[round] = WithoutTime(doc.GetFileBytes());
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], WithoutTime(file));
}

TEST(DesignDocFile, EmptyDamagedAndTruncatedFilesGiveAnErrorAndChangeNothing)
{
    CDocumentFixture source;
    MakeRichDesign(source.doc);
    const std::vector<BYTE> file = source.doc.GetFileBytes();

    CDocumentFixture f;
    const std::vector<BYTE> before = WithoutTime(f.doc.GetFileBytes());
    const CKaliberplan* plan = f.doc.GetKaliberplan();
    for (size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_THROW(f.doc.LoadFromBytes(file.data(), length), CException);
        ASSERT_EQ(f.doc.GetKaliberplan(), plan);
    }
    EXPECT_EQ(WithoutTime(f.doc.GetFileBytes()), before);

    // Through the file: a message that names the file, nothing changed.
    const fs::path empty = TestPath("empty.prj");
    WriteFile(empty, {});
    const fs::path cut = TestPath("cut.prj");
    WriteFile(cut, std::vector<BYTE>(file.begin(), file.begin() + std::ptrdiff_t(file.size() / 2)));
    for (const fs::path& path : {empty, cut}) {
        SCOPED_TRACE(path.string());
        f.boxes.Clear();
        EXPECT_FALSE(f.doc.OnOpenDocument(path.c_str()));
        ASSERT_EQ(f.boxes.GetCalls().size(), 1u);
        EXPECT_NE(f.boxes.GetCalls()[0].text.std().find(path.string()), std::string::npos);
        EXPECT_EQ(f.doc.GetKaliberplan(), plan);
    }
}

TEST(DesignDocFile, EachMemberIsReadWithACheckOfItsClass)
{
    CDocOptions options;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << DESIGN_FILE_MAGIC << DESIGN_FILE_VERSION << LONGLONG(0) << DESIGN_FILE_MARK;
        ar.WriteObject(&options); // where the pass plan belongs
        ar.Close();
    }
    CDesignDocument doc;
    try {
        doc.LoadFromBytes(file.GetBufferBytes().data(), file.GetBufferBytes().size());
        ADD_FAILURE() << "read";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    EXPECT_EQ(doc.GetKaliberplan(), nullptr);
}

TEST(DesignDocFile, FailedSaveKeepsTheOldFileAndTheModifiedFlag)
{
    CDocumentFixture f;
    const fs::path path = TestPath("kept.prj");
    ASSERT_TRUE(f.doc.OnSaveDocument(path.c_str()));
    const std::vector<BYTE> old = ReadFile(path);
    MakeRichDesign(f.doc);
    ASSERT_TRUE(f.doc.IsModified());

    // A full disk: the write stops after a few bytes.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{64, limit.rlim_max};
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    f.boxes.Clear();
    const bool saved = f.doc.OnSaveDocument(path.c_str());
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_EQ(ReadFile(path), old);
    ASSERT_EQ(f.boxes.GetCalls().size(), 1u);
    EXPECT_NE(f.boxes.GetCalls()[0].text.std().find(path.string()), std::string::npos);
    // Nothing is left beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        files += entry.path().filename().string().find("FailedSave") == 0 ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST(DesignDocFile, ImportedGeometryStaysThroughALoadAndGoesWithANewDesign)
{
    CDocumentFixture f;
    const std::vector<BYTE> file = f.doc.GetFileBytes();
    f.doc.m_pCadGeometry = std::make_unique<CGroupList>(CString("imported"));
    CGroupList* geometry = f.doc.GetCadGeometry();
    f.doc.LoadFromBytes(file.data(), file.size());
    EXPECT_EQ(f.doc.GetCadGeometry(), geometry);
    f.doc.OnNewDocument();
    EXPECT_EQ(f.doc.GetCadGeometry(), nullptr);
    EXPECT_NE(f.doc.GetKaliberplan(), nullptr);
    EXPECT_NE(f.doc.GetMassenverteilung(), nullptr);
    EXPECT_NE(f.doc.GetSchablonenbau(), nullptr);
    EXPECT_NE(f.doc.GetDocOptions(), nullptr);
}

TEST(DesignDocFile, SetDocOptionsComparesBytesAndDoublesNotTexts)
{
    CDocumentFixture f;
    ASSERT_FALSE(f.doc.IsModified());
    CDocOptions texts = *f.doc.GetDocOptions();
    texts.m_strName = "another name";
    texts.m_strDescription = "another description";
    EXPECT_EQ(f.doc.SetDocOptions(texts), 0);
    EXPECT_FALSE(f.doc.IsModified());
    EXPECT_NE(f.doc.GetDocOptions()->m_strName, texts.m_strName);

    CDocOptions changed = *f.doc.GetDocOptions();
    changed.m_reservedDoubles[0] = 1.0;
    EXPECT_EQ(f.doc.SetDocOptions(changed), 1);
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_TRUE(f.doc.GetDocOptions()->IsEqual(changed));
}

TEST(DesignDocFile, SerializeSetsBothArchiveModesToTheDocumentLayout)
{
    CDocumentFixture f;
    const std::vector<BYTE> expected = WithoutTime(f.doc.GetFileBytes());
    CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DATABASE);
    CDocOptions::SetProfileMode(SETTINGS_ARCHIVE_DATABASE);
    EXPECT_EQ(WithoutTime(f.doc.GetFileBytes()), expected);
    EXPECT_EQ(CDrawingSetting::GetProfileMode(), SETTINGS_ARCHIVE_DOCUMENT);
    EXPECT_EQ(CDocOptions::GetProfileMode(), SETTINGS_ARCHIVE_DOCUMENT);
}

TEST(DesignDocFile, KeptFilesReadOrAreRefused)
{
    struct Case {
        const char* file;
        bool reads;
        int passes;       // the pass plan's pass count
        BYTE numberFormat; // of the export options
    };
    const Case cases[] = {
        {"new-design.prj", true, 0, 0},
        {"pass-table.prj", true, PLAN_DEFAULT_PASS_COUNT, 4},
        {"headerless.prj", true, 0, 0},
        {"version-281.prj", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CDocumentFixture f;
        const bool read = f.doc.OnOpenDocument((fs::path(TEST_DATA_DIR) / c.file).c_str());
        EXPECT_EQ(read, c.reads);
        if (!read)
            continue;
        EXPECT_TRUE(f.boxes.GetCalls().empty());
        EXPECT_EQ(f.doc.GetKaliberplan()->GetPassCount(), c.passes);
        EXPECT_EQ(f.doc.GetDocOptions()->m_nNumberFormat, c.numberFormat);
        EXPECT_EQ(f.doc.GetSchablonenbau()->DrawingSetting.PaperFormat, PAPER_FORMAT_A1);
    }
}

// Whatever a design file loads must save a file that loads again to the
// same bytes. This mutation of a headerless file holds a roll value that is
// not a finite number: the sections store the plan's roll values, and their
// reader refuses such a number, so the file is refused when first read.
TEST(DesignDocFile, HeaderlessPlanSavesWhatItReadsAgain)
{
    CDesignDocument doc;
    const std::vector<BYTE> file = ReadFile(fs::path(TEST_DATA_DIR) / "headerless-plan-roundtrip.prj");
    EXPECT_THROW(doc.LoadFromBytes(file.data(), file.size()), CArchiveException);

    const std::vector<BYTE> headerless = ReadFile(fs::path(TEST_DATA_DIR) / "headerless.prj");
    ASSERT_NO_THROW(doc.LoadFromBytes(headerless.data(), headerless.size()));
    const std::vector<BYTE> saved = doc.GetFileBytes();
    CDesignDocument again;
    ASSERT_NO_THROW(again.LoadFromBytes(saved.data(), saved.size()));
    EXPECT_EQ(WithoutTime(again.GetFileBytes()), WithoutTime(saved));
}

// A mass-list curve of finite values whose area is beyond the range of a
// double: reading the design recomputes the items' totals, and the save
// must not store an infinite total, which its reader refuses.
TEST(DesignDocFile, MassCurveWhoseAreaOverflowsSavesWhatItReads)
{
    const std::vector<BYTE> file = ReadFile(fs::path(TEST_DATA_DIR) / "mass-total-overflow.prj");
    CDesignDocument doc;
    ASSERT_NO_THROW(doc.LoadFromBytes(file.data(), file.size()));
    const std::vector<BYTE> saved = doc.GetFileBytes();
    CDesignDocument again;
    ASSERT_NO_THROW(again.LoadFromBytes(saved.data(), saved.size()));
    EXPECT_EQ(WithoutTime(again.GetFileBytes()), WithoutTime(saved));
}

// A file that is no design project at all says so in the program's words;
// a project that is cut short or damaged keeps the message that it cannot be
// read. Either way the document is unchanged.
TEST(DesignDocFile, AFileThatIsNoProjectSaysSo)
{
    CDocumentFixture source;
    const std::vector<BYTE> project = source.doc.GetFileBytes();
    const std::vector<BYTE> headerless = ReadFile(fs::path(TEST_DATA_DIR) / "headerless.prj");
    auto text = [](const std::string& s) { return std::vector<BYTE>(s.begin(), s.end()); };
    auto half = [](const std::vector<BYTE>& bytes) {
        return std::vector<BYTE>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        bool project;
    } const cases[] = {
        {"a text file", text("abc\ndef\n"), false},
        {"a text STL file", text("solid part\nendsolid part\n"), false},
        {"the header alone", std::vector<BYTE>(project.begin(), project.begin() + 4), false},
        {"a project cut in half", half(project), true},
        {"an older project cut in half", half(headerless), true},
    };
    CDocumentFixture f;
    const CKaliberplan* plan = f.doc.GetKaliberplan();
    const fs::path path = TestPath("notaproject.prj");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CDesignDocument::IsDesignFileStart(c.bytes), c.project);
        WriteFile(path, c.bytes);
        f.boxes.Clear();
        EXPECT_FALSE(f.doc.OnOpenDocument(path.c_str()));
        ASSERT_EQ(f.boxes.GetCalls().size(), 1u);
        const std::string shown = f.boxes.GetCalls()[0].text.std();
        EXPECT_NE(shown.find(path.string()), std::string::npos);
        EXPECT_EQ(shown.find("is not a design project of Brontal") != std::string::npos, !c.project) << shown;
        EXPECT_EQ(shown.find("Archive error") != std::string::npos, c.project) << shown;
        EXPECT_EQ(f.doc.GetKaliberplan(), plan);
    }
    EXPECT_TRUE(CDesignDocument::IsDesignFileStart(project));
    EXPECT_TRUE(CDesignDocument::IsDesignFileStart(headerless));
}
