// The viewer document's model and file: a new document, the byte layout of
// the file, round trips, the after-load steps, damaged files and the atomic
// save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "QapDocTestSupport.h"
#include "geometry/curves/CCircle.h"
#include "geometry/primitives/CEdge.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/Exceptions.h"
#include "viewer/model/CPoint3DArray.h"

using namespace qap;
using namespace qaptest;

namespace {

// Checks the document's binary format from both ends: StoreDoc and LoadDoc run Serialize over
// memory, while ReadDocument, OnOpenDocument and OnSaveDocument go through files. The bytes are
// settings, options and the root's tree, then a block of mesh colours and a block of welded-face
// marks if the tree has such values. FillDistinct supplies values that show up a swapped or
// shifted field. Other tests cut or damage the bytes and check the error and the document left
// behind. Storing a loaded document again must give the same bytes, which catches losses that no
// field check covers.
std::vector<BYTE> StoreDoc(CQapDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    // Closed before the bytes are taken, so that nothing the archive still holds back can be
    // missing from them.
    ar.Close();
    return file.GetBufferBytes();
}

// Loads into a document that already exists, so fields that are not in the file keep the values
// they had before the call. The round-trip test relies on this.
void LoadDoc(CQapDoc& doc, const std::vector<BYTE>& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    doc.Serialize(ar);
}

// Copies the value out with memcpy because the fields are packed without alignment, such as the
// double at offset 2. The offset is not checked: offset + sizeof(T) must lie within the bytes.
template <class T>
T At(const std::vector<BYTE>& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

// The running test's name is part of the path, so tests in this file do not overwrite one
// another's files, while a repeated call in one test gives the same path. Outside a running test
// current_test_info() is null, so call it from a test body.
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            (std::string("viewer_model_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + name))
        .string();
}

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Settings with a distinct value in every stored field.
void FillDistinct(CGlobalSettings& s)
{
    s.m_bCullBackFaces = 0x11;
    s.m_bImageOption = 0x12;
    s.m_dMeshTolerance = 0.25;
    s.m_dMeshMaxLength = 777.5;
    s.m_dSpareLength = 1.5;
    s.m_dGridSpacing = 12.5;
    s.m_dSnapStep = 0.75;
    s.m_bGridOn = 0x21;
    s.m_bSnapOn = 0x22;
    // Not stored in the file. A new document has 1 here, so the 0 lets the round-trip test see
    // that a load does not bring this value over.
    s.m_bSpareFlagA = 0;
    s.m_bSpareFlagB = 0x31;
    s.m_bSpareFlagC = 0x32;
    for (int i = 0; i < CGlobalSettings::kSpareFlagCount; ++i)
        s.m_bySpareFlags[i] = BYTE(0x40 + i);
    s.m_bSpareFlagD = 0x33;
    s.m_nNumberFormat = 0x01020304;
    s.m_bForceDecimalPoint = 0x05060708;
    s.m_bIgesNurbs = 0;
    s.m_bIgesModelSpaceCurves = 0;
    for (int i = 0; i < CGlobalSettings::kReservedSize; ++i)
        s.m_byReserved[i] = BYTE(i * 7);
}

} // namespace

TEST(QapDocModel, NewDocumentHasEmptyTreeSelectionAndMarkedArrayAndTheHundredBox)
{
    CQapDoc doc;
    EXPECT_STREQ(doc.m_pRoot->GetName(), "Root");
    EXPECT_EQ(doc.m_pRoot->GetMembers().GetCount(), 0);
    EXPECT_STREQ(doc.m_pSelection->GetName(), "SelectionList");
    EXPECT_EQ(doc.m_pSelection->GetMembers().GetCount(), 0);
    EXPECT_STREQ(doc.m_pMarked->GetName(), "MarkedArray");
    EXPECT_EQ(doc.m_pMarked->GetMembers().GetSize(), 0);
    EXPECT_EQ(doc.m_nPickIndex, -1);
    EXPECT_EQ(doc.m_pPicked, nullptr);
    EXPECT_EQ(Bounds(doc.m_SceneBox), HundredBox());
    EXPECT_FALSE(doc.IsModified());
}

TEST(QapDocModel, SettingsDefaultsFollowTheUnitTakenAtConstruction)
{
    // The constructor reads the global unit, so it is switched around the two constructions and
    // put back before the checks; tests that run later find the unit unchanged.
    const int saved = g_nUnits;
    g_nUnits = UNIT_INCH;
    CGlobalSettings inch;
    g_nUnits = UNIT_MM;
    CGlobalSettings mm;
    g_nUnits = saved;
    EXPECT_DOUBLE_EQ(mm.m_dMeshTolerance, 0.1);
    EXPECT_DOUBLE_EQ(mm.m_dGridSpacing, 10.0);
    EXPECT_DOUBLE_EQ(mm.m_dSnapStep, 0.5);
    // Round inch values, kept in millimetres like every length.
    EXPECT_DOUBLE_EQ(inch.m_dMeshTolerance, 0.1 * 0.04 * 25.4);
    EXPECT_DOUBLE_EQ(inch.m_dSpareLength, 0.1 * 0.04 * 25.4);
    // 10 mm times 0.04 is a round 0.4 inch, which is kept as 10.16 mm. In the same way the snap
    // step becomes 0.02 inch or 0.508 mm. The largest mesh length does not follow the unit.
    EXPECT_DOUBLE_EQ(inch.m_dGridSpacing, 10.0 * 0.04 * 25.4);
    EXPECT_DOUBLE_EQ(inch.m_dSnapStep, 0.5 * 0.04 * 25.4);
    EXPECT_DOUBLE_EQ(inch.m_dMeshMaxLength, 1000.0);
    EXPECT_DOUBLE_EQ(mm.m_dMeshMaxLength, 1000.0);
}

TEST(QapDocModel, AssignmentCopiesAllButTheSpareTolerance)
{
    CGlobalSettings a;
    FillDistinct(a);
    a.m_dSpareTolerance = 9.0;
    // Built first and assigned afterwards, because initialising b from a would call the copy
    // constructor and not the operator under test. The spare tolerance therefore keeps the 0.001
    // of the constructor.
    CGlobalSettings b;
    b = a;
    EXPECT_EQ(std::memcmp(b.m_byReserved, a.m_byReserved, sizeof(a.m_byReserved)), 0);
    EXPECT_EQ(b.m_bSpareFlagA, a.m_bSpareFlagA);
    EXPECT_EQ(b.m_bIgesNurbs, a.m_bIgesNurbs);
    EXPECT_EQ(b.m_dMeshMaxLength, a.m_dMeshMaxLength);
    EXPECT_EQ(b.m_dSpareTolerance, 0.001);
}

TEST(QapDocFile, GoldenLayoutOfSettingsOptionsAndRoot)
{
    CQapDoc doc;
    FillDistinct(doc.m_Settings);
    doc.m_pOptions->m_nOption[0] = 0xA1A2A3A4;
    doc.m_pOptions->m_nOption[99] = 0xB1B2B3B4;
    doc.m_pOptions->m_dValue[0] = 3.25;
    doc.m_pOptions->m_dValue[49] = -8.5;
    const std::vector<BYTE> bytes = StoreDoc(doc);

    // The offsets are written as plain numbers so that a change of the layout fails here even if
    // storing and loading still agree. The flags up to offset 52 take one byte, and the two fields
    // at 53 and 57 take four. The file's order is not the order in which FillDistinct sets the
    // fields: the largest mesh length comes at 36, after the grid and snap flags.
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(At<double>(bytes, 2), 0.25);
    EXPECT_EQ(At<double>(bytes, 10), 1.5);
    EXPECT_EQ(At<double>(bytes, 18), 12.5);
    EXPECT_EQ(At<double>(bytes, 26), 0.75);
    EXPECT_EQ(bytes[34], 0x21);
    EXPECT_EQ(bytes[35], 0x22);
    EXPECT_EQ(At<double>(bytes, 36), 777.5);
    EXPECT_EQ(bytes[44], 0x31);
    EXPECT_EQ(bytes[45], 0x32);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bytes[46 + i], 0x40 + i);
    EXPECT_EQ(bytes[52], 0x33);
    EXPECT_EQ(At<DWORD>(bytes, 53), 0x01020304u);
    EXPECT_EQ(At<DWORD>(bytes, 57), 0x05060708u);
    for (int i = 0; i < 980; ++i)
        ASSERT_EQ(bytes[61 + i], BYTE(i * 7)) << i;

    // Options: 100 DWORDs from 1041, 50 doubles from 1441.
    EXPECT_EQ(At<DWORD>(bytes, 1041), 0xA1A2A3A4u);
    // The last entry of each array is checked too, which fixes the lengths: 1041 + 100 * 4 = 1441
    // and 1441 + 50 * 8 = 1841, where the tree starts.
    EXPECT_EQ(At<DWORD>(bytes, 1041 + 99 * 4), 0xB1B2B3B4u);
    EXPECT_EQ(At<double>(bytes, 1441), 3.25);
    EXPECT_EQ(At<double>(bytes, 1441 + 49 * 8), -8.5);

    // The root group's own layout from 1841: its name, then the member count.
    CMemFile rootFile;
    {
        CArchive ar(&rootFile, CArchive::store);
        doc.m_pRoot->Serialize(ar);
        ar.Close();
    }
    const std::vector<BYTE>& root = rootFile.GetBufferBytes();
    // The size leaves no room for anything after the tree. This tree has no meshes or faces, so
    // neither of the optional blocks is written.
    ASSERT_EQ(bytes.size(), 1841 + root.size());
    EXPECT_TRUE(std::equal(root.begin(), root.end(), bytes.begin() + 1841));
    EXPECT_EQ(bytes[1841], 4); // "Root"
    EXPECT_EQ(bytes[1842], 'R');
}

TEST(QapDocFile, RoundTripKeepsTheStoredValuesAndTheTree)
{
    CQapDoc doc;
    FillDistinct(doc.m_Settings);
    doc.m_pOptions->m_nOption[5] = 42;
    doc.m_pOptions->m_dValue[7] = 6.5;
    doc.m_pRoot->GetMembers().AddTail(MakeSquare(1.0, "a"));
    doc.m_pRoot->GetMembers().AddTail(MakeSquare(2.0, "b"));
    const std::vector<BYTE> bytes = StoreDoc(doc);

    CQapDoc back;
    // The stored document has 0 here, so finding 1 after the load shows that the value was left
    // alone.
    back.m_Settings.m_bIgesNurbs = 1;
    LoadDoc(back, bytes);
    const CGlobalSettings& s = back.m_Settings;
    EXPECT_EQ(s.m_bCullBackFaces, 0x11);
    EXPECT_EQ(s.m_bImageOption, 0x12);
    EXPECT_EQ(s.m_dMeshTolerance, 0.25);
    EXPECT_EQ(s.m_dMeshMaxLength, 777.5);
    EXPECT_EQ(s.m_dSpareLength, 1.5);
    EXPECT_EQ(s.m_dGridSpacing, 12.5);
    EXPECT_EQ(s.m_dSnapStep, 0.75);
    EXPECT_EQ(s.m_bGridOn, 0x21);
    EXPECT_EQ(s.m_bSnapOn, 0x22);
    EXPECT_EQ(s.m_bSpareFlagB, 0x31);
    EXPECT_EQ(s.m_bSpareFlagC, 0x32);
    EXPECT_EQ(s.m_bySpareFlags[5], 0x45);
    EXPECT_EQ(s.m_bSpareFlagD, 0x33);
    EXPECT_EQ(s.m_nNumberFormat, 0x01020304u);
    EXPECT_EQ(s.m_bForceDecimalPoint, 0x05060708u);
    EXPECT_EQ(std::memcmp(s.m_byReserved, doc.m_Settings.m_byReserved, sizeof(s.m_byReserved)), 0);
    // Not in the file: they keep what the new document gave them.
    EXPECT_EQ(s.m_bIgesNurbs, 1u);
    EXPECT_EQ(s.m_bSpareFlagA, 1);
    EXPECT_EQ(back.m_pOptions->m_nOption[5], 42u);
    EXPECT_EQ(back.m_pOptions->m_dValue[7], 6.5);
    EXPECT_EQ(back.m_pRoot->GetMembers().GetCount(), 2);
    // The box is worked out anew from the loaded tree: the unit squares at z = 1 and z = 2 span 0
    // to 1 in x and y and 1 to 2 in z.
    EXPECT_EQ(Bounds(back.m_SceneBox), (std::vector<double>{0.0, 1.0, 0.0, 1.0, 1.0, 2.0}));
    EXPECT_EQ(StoreDoc(back), bytes);
}

TEST(QapDocFile, EmptyTreeGetsTheHundredBoxAfterALoad)
{
    CQapDoc doc;
    const std::vector<BYTE> bytes = StoreDoc(doc);
    CQapDoc back;
    // A box other than the expected one, so that a load which leaves the box untouched does not
    // pass.
    back.m_SceneBox = CBox3D(0.0, 1.0, 0.0, 1.0, 0.0, 1.0);
    LoadDoc(back, bytes);
    EXPECT_EQ(Bounds(back.m_SceneBox), HundredBox());
}

TEST(QapDocFile, AfterALoadOnlySurfacesAreMarkedAndNothingIsPickedOrSelected)
{
    CQapDoc doc;
    auto* group = new CGroupList(CString("import"));
    group->GetMembers().AddTail(MakeSquare(0.0));
    group->GetMembers().AddTail(MakeMesh());
    doc.m_pRoot->GetMembers().AddTail(group);
    // With true the mesh is marked as well, which gives 2. The load below does its own marking and
    // ends with the surface alone, so the marked array is rebuilt and not carried over by the
    // file.
    doc.RebuildMarked(true);
    ASSERT_EQ(doc.m_pMarked->GetMembers().GetSize(), 2);

    CQapDoc back;
    CFakeView view;
    back.AddView(&view);
    LoadDoc(back, StoreDoc(doc));
    ASSERT_EQ(back.m_pMarked->GetMembers().GetSize(), 1);
    EXPECT_TRUE(back.m_pMarked->GetMembers().GetAt(0)->IsSurface());
    EXPECT_EQ(back.m_pPicked, nullptr);
    EXPECT_EQ(back.m_nPickIndex, -1);
    EXPECT_EQ(back.m_pSelection->GetMembers().GetCount(), 0);
    EXPECT_EQ(view.updates, (std::vector<Update>{{HINT_REFIT, nullptr}}));
}

TEST(QapDocFile, ADocumentHoldingAPointArraySavesAndReloads)
{
    CQapDoc doc;
    doc.m_pRoot->GetMembers().AddTail(MakeSquare(0.0));
    const std::vector<BYTE> plain = StoreDoc(doc);

    // A file that names the class inside the tree: the root's member count
    // becomes 2 and a tagged CPoint3DArray follows the surface. The kernel's
    // containers hold only geometry, so the array is placed in a document
    // as the only non-geometry object an archive can name: on its own in an
    // archive after the document, read back by class name.
    CPoint3DArray points;
    points.Add(CVertex(1, 2, 3));
    points.Add(CVertex(4, 5, 6));
    points.SetSize(2, 8);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar << static_cast<CObject*>(&points);
        ar.Close();
    }
    std::vector<BYTE> bytes = file.GetBufferBytes();
    ASSERT_GT(bytes.size(), plain.size());
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    CQapDoc back;
    // The document must stop reading exactly at the end of its tree. The bytes that follow are not
    // one of its blocks, so they have to stay unread for ReadObject to find the array's class name
    // at the current position.
    back.Serialize(ar);
    std::unique_ptr<CObject> read(ar.ReadObject(nullptr));
    ASSERT_NE(read, nullptr);
    auto* array = dynamic_cast<CPoint3DArray*>(read.get());
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetSize(), 2);
    EXPECT_EQ(array->GetAt(1).z, 6.0);
    EXPECT_EQ(array->GetGrowBy(), 8);
}

TEST(QapDocFile, PointArrayRejectsCountsBeyondTheFileAndNonFinitePoints)
{
    // The bytes are written by hand as count, grow-by and three doubles a point. In the first case
    // the count asks for 3 * 24 = 72 bytes and 48 are there. In the last one the sizes fit, so the
    // infinite x is the one reason to refuse it.
    struct Case {
        const char* name;
        int count;
        int growBy;
        int pointsStored;
        double x;
    } cases[] = {
        {"count beyond the data", 3, 0, 2, 1.0},
        {"negative count", -1, 0, 0, 1.0},
        {"negative grow-by", 1, -5, 1, 1.0},
        {"infinite coordinate", 1, 0, 1, INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar << c.count << c.growBy;
            for (int i = 0; i < c.pointsStored; ++i)
                ar << c.x << 0.0 << 0.0;
            ar.Close();
        }
        CMemFile in(file.GetBufferBytes().data(), file.GetBufferBytes().size());
        CArchive ar(&in, CArchive::load);
        CPoint3DArray points;
        // This point must survive the failed load, so the array may not be emptied or resized
        // before the whole input has been accepted.
        points.Add(CVertex(9, 9, 9));
        EXPECT_THROW(points.Serialize(ar), CArchiveException);
        ASSERT_EQ(points.GetSize(), 1);
        EXPECT_EQ(points.GetAt(0).x, 9.0);
    }
}

// Cuts the file at each length from 0 to one byte short of the whole, so a cut falls inside every
// field once. The mesh must stay without a colour: a colour block would come after the tree, and a
// file cut inside that block opens without an error, as the test of incomplete blocks shows. The
// whole file is read at the end to prove that the cuts alone caused the errors.
TEST(QapDocFile, EveryPrefixOfAValidFileGivesAClearErrorAndNoDocument)
{
    CQapDoc doc;
    auto* group = new CGroupList(CString("g"));
    group->GetMembers().AddTail(MakeSquare(0.0));
    group->GetMembers().AddTail(MakeMesh());
    doc.m_pRoot->GetMembers().AddTail(group);
    const std::vector<BYTE> bytes = StoreDoc(doc);
    const std::string path = TempPath(".qap");
    for (size_t n = 0; n < bytes.size(); ++n) {
        WriteBytes(path, std::vector<BYTE>(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)));
        CString error;
        std::unique_ptr<CQapDoc> read = CQapDoc::ReadDocument(path.c_str(), error);
        ASSERT_EQ(read, nullptr) << n;
        ASSERT_FALSE(error.IsEmpty()) << n;
    }
    WriteBytes(path, bytes);
    CString error;
    EXPECT_NE(CQapDoc::ReadDocument(path.c_str(), error), nullptr) << error.GetString();
    std::remove(path.c_str());
}

TEST(QapDocFile, ADamagedFileShowsAnErrorAndLeavesTheDocumentAsItWas)
{
    ScopedMessageBoxes boxes;
    CQapDoc doc;
    doc.m_pRoot->GetMembers().AddTail(MakeSquare(0.0));
    std::vector<BYTE> bytes = StoreDoc(doc);
    std::memset(bytes.data() + 2, 0xFF, 8); // the mesh tolerance becomes NaN
    const std::string path = TempPath(".qap");
    WriteBytes(path, bytes);
    CQapDoc target;
    target.m_pRoot->GetMembers().AddTail(MakeSquare(5.0));
    EXPECT_FALSE(target.OnOpenDocument(path.c_str()));
    ASSERT_EQ(boxes.service.GetCalls().size(), 1u);
    EXPECT_EQ(target.m_pRoot->GetMembers().GetCount(), 1);
    // The target never changed its settings, so a fresh object gives the expected value. Had the
    // NaN from the file got through, this would fail, since NaN equals nothing.
    EXPECT_DOUBLE_EQ(target.m_Settings.m_dMeshTolerance, CGlobalSettings().m_dMeshTolerance);
    std::remove(path.c_str());
}

TEST(QapDocFile, SaveReplacesTheFileAtomicallyAndAFailedSaveKeepsTheOldFile)
{
    ScopedMessageBoxes boxes;
    CQapDoc doc;
    doc.m_pRoot->GetMembers().AddTail(MakeSquare(0.0));
    const std::string path = TempPath(".qap");
    // Three old bytes stand in the way, so the save has to replace an existing file and not merely
    // create one.
    WriteBytes(path, {1, 2, 3});
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadBytes(path), StoreDoc(doc));

    // A target in a folder that does not exist: the save fails, the
    // document stays modified.
    const std::string bad = TempPath("_missing_folder/doc.qap");
    // The successful save cleared the flag, so it is set again to show that a failed save leaves
    // it on. One message box over both saves means that the first showed none.
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(bad.c_str()));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(boxes.service.GetCalls().size(), 1u);
    EXPECT_EQ(ReadBytes(path), StoreDoc(doc));
    std::remove(path.c_str());
}

// The sample document kept in data/sample.qap (the seed of the document
// reader's fuzz entry point): a surface, a mesh and a group of an edge and
// an arc. The file is what a save of that document writes; reading it gives
// a document that stores the same bytes. Set QAP_SAMPLE_WRITE to a folder
// to write the file anew after a deliberate change of the layout.
TEST(QapDocFile, TheKeptSampleDocumentIsWhatASaveWritesAndReadsBackWhole)
{
    CQapDoc doc;
    doc.m_pRoot->GetMembers().AddTail(MakeSquare(0.0));
    doc.m_pRoot->GetMembers().AddTail(MakeMesh());
    auto group = std::make_unique<CGroupArray>(CString("edge and arc"));
    group->GetMembers().Add(std::make_unique<CEdge>(CVertex(0, 0, 0), CVertex(3, 1, 0)));
    group->GetMembers().Add(std::make_unique<CCircle>(CVertex(1, 1, 0), CVertex(2, 1, 0), CVertex(1, 2, 0), 1.0));
    doc.m_pRoot->GetMembers().AddTail(std::move(group));
    const std::vector<BYTE> bytes = StoreDoc(doc);
    // In this mode the file is written and the test ends, because comparing it with the bytes just
    // written would prove nothing.
    if (const char* folder = std::getenv("QAP_SAMPLE_WRITE")) {
        WriteBytes(std::string(folder) + "/sample.qap", bytes);
        return;
    }
    const std::string path = std::string(TEST_DATA_DIR) + "/sample.qap";
    EXPECT_EQ(ReadBytes(path), bytes);
    CString error;
    const std::unique_ptr<CQapDoc> read = CQapDoc::ReadDocument(path.c_str(), error);
    ASSERT_NE(read, nullptr) << error.GetString();
    EXPECT_EQ(read->m_pRoot->GetMembers().GetCount(), 3);
    EXPECT_EQ(StoreDoc(*read), bytes);
}

// Meshes keep the colours given to them through a save and a reload, and
// through a second save (each mesh its own: one at the top of the tree, one
// inside a group, one without a colour). A document without mesh colours
// is written as before (no block), so that files written before read alike.
TEST(QapDocFile, MeshColoursSurviveSaveAndReopen)
{
    constexpr COLORREF kOrange = RGB(0xFF, 0x80, 0x00);
    constexpr COLORREF kBlue = RGB(0x00, 0x40, 0xFF);
    // Black has the value 0, so the last case shows that 0 counts as a colour and that
    // GEO_NO_COLOR alone means none. The block flag tells whether at least one mesh has a colour,
    // which is what makes the save write the block.
    struct Case {
        const char* what;
        COLORREF top, nested, third;
        bool block;
    } const cases[] = {
        {"no mesh coloured", GEO_NO_COLOR, GEO_NO_COLOR, GEO_NO_COLOR, false},
        {"the top mesh orange", kOrange, GEO_NO_COLOR, GEO_NO_COLOR, true},
        {"two colours, one without", kOrange, kBlue, GEO_NO_COLOR, true},
        {"black is a colour", RGB(0, 0, 0), kBlue, kOrange, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CQapDoc doc;
        doc.m_pRoot->GetMembers().AddTail(MakeSquare(0.0));
        CTrirep* top = MakeMesh();
        top->SetColor(c.top);
        doc.m_pRoot->GetMembers().AddTail(top);
        auto* group = new CGroupList(CString("imported"));
        CTrirep* nested = MakeMesh();
        nested->SetColor(c.nested);
        group->GetMembers().AddTail(nested);
        CTrirep* third = MakeMesh();
        third->SetColor(c.third);
        group->GetMembers().AddTail(third);
        doc.m_pRoot->GetMembers().AddTail(group);

        CQapDoc plain; // the same tree without colours
        plain.m_pRoot->GetMembers().AddTail(MakeSquare(0.0));
        plain.m_pRoot->GetMembers().AddTail(MakeMesh());
        auto* plainGroup = new CGroupList(CString("imported"));
        plainGroup->GetMembers().AddTail(MakeMesh());
        plainGroup->GetMembers().AddTail(MakeMesh());
        plain.m_pRoot->GetMembers().AddTail(plainGroup);
        const std::vector<BYTE> plainBytes = StoreDoc(plain);

        const std::vector<BYTE> bytes = StoreDoc(doc);
        if (!c.block) {
            EXPECT_EQ(bytes, plainBytes);
        } else {
            // The block: mark, three meshes, their colours in tree order.
            ASSERT_EQ(bytes.size(), plainBytes.size() + 4 + 4 + 3 * 4);
            // The tree's bytes are the same with and without colours; the colours stand in the
            // block alone, 4 + 4 + 3 * 4 = 20 bytes at the end.
            EXPECT_TRUE(std::equal(plainBytes.begin(), plainBytes.end(), bytes.begin()));
            const size_t at = plainBytes.size();
            EXPECT_EQ(At<UINT>(bytes, at), 0x4C434D51u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + at), 4), "QMCL");
            EXPECT_EQ(At<int>(bytes, at + 4), 3);
            // A mesh without a colour has its entry too, holding GEO_NO_COLOR. The entries carry
            // no names, so it is their position that ties a colour to its mesh.
            EXPECT_EQ(At<UINT>(bytes, at + 8), UINT(c.top));
            EXPECT_EQ(At<UINT>(bytes, at + 12), UINT(c.nested));
            EXPECT_EQ(At<UINT>(bytes, at + 16), UINT(c.third));
        }
        CQapDoc back;
        LoadDoc(back, bytes);
        // The collected meshes still belong to the tree of back, so the array goes through
        // DeleteBorrowed and not a plain delete. It lists them in tree order, the order of the
        // block.
        std::unique_ptr<CGeoArray, void (*)(CGeoArray*)> meshes(
            back.m_pRoot->CollectKindOf(RUNTIME_CLASS(CTrirep)), [](CGeoArray* a) { DeleteBorrowed(a); });
        ASSERT_NE(meshes, nullptr);
        ASSERT_EQ(meshes->GetSize(), 3);
        EXPECT_EQ(meshes->GetAt(0)->m_Color, c.top);
        EXPECT_EQ(meshes->GetAt(1)->m_Color, c.nested);
        EXPECT_EQ(meshes->GetAt(2)->m_Color, c.third);
        EXPECT_EQ(StoreDoc(back), bytes) << "a second save writes the same file";
    }
}

// Bytes after the tree are taken as mesh colours only when they are exactly
// the block for this tree; anything else is left unread, as before the
// block existed: the file opens and the mesh keeps no colour.
TEST(QapDocFile, OnlyAWholeMeshColourBlockIsRead)
{
    CQapDoc doc;
    doc.m_pRoot->GetMembers().AddTail(MakeMesh());
    const std::vector<BYTE> plain = StoreDoc(doc);
    // Appends four-byte words in the machine's byte order to a copy of the plain file, which
    // matches the block's layout of mark, count and colours.
    auto withTail = [&](std::vector<UINT> words) {
        std::vector<BYTE> bytes = plain;
        const size_t at = bytes.size();
        bytes.resize(at + words.size() * sizeof(UINT));
        std::memcpy(bytes.data() + at, words.data(), words.size() * sizeof(UINT));
        return bytes;
    };
    constexpr UINT kMark = CQapDoc::kMeshColourMark;
    constexpr COLORREF kColour = 0x0080FF;
    // The tree has one mesh, so the block must be exactly three words with a count of 1. Two
    // colours with a count of 2 agree with each other but not with the tree. The count 0x7FFFFFFF
    // times 4 does not fit in 32 bits, so it has to be compared with the number of meshes before
    // it is used as a size. A good block followed by more bytes is refused as a whole, not read up
    // to its end.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        COLORREF colour;
    } const cases[] = {
        {"one mesh, one colour", withTail({kMark, 1, kColour}), kColour},
        {"no block", plain, GEO_NO_COLOR},
        {"other bytes after the tree", withTail({0x12345678, 1, kColour}), GEO_NO_COLOR},
        {"two colours for one mesh", withTail({kMark, 2, kColour, kColour}), GEO_NO_COLOR},
        {"a count that does not fit the tree", withTail({kMark, 0x7FFFFFFF, kColour}), GEO_NO_COLOR},
        {"the colour missing", withTail({kMark, 1}), GEO_NO_COLOR},
        {"the colour twice", withTail({kMark, 1, kColour, kMark, 1, kColour}), GEO_NO_COLOR},
        {"bytes after the block", withTail({kMark, 1, kColour, 0}), GEO_NO_COLOR},
    };
    const std::string path = TempPath(".qap");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        CString error;
        std::unique_ptr<CQapDoc> read = CQapDoc::ReadDocument(path.c_str(), error);
        ASSERT_NE(read, nullptr) << error.GetString();
        ASSERT_EQ(read->m_pRoot->GetMembers().GetCount(), 1);
        EXPECT_EQ(read->m_pRoot->GetMembers().GetHead()->m_Color, c.colour);
    }
    std::remove(path.c_str());
}

// The faces of an exchange file whose seams are welded keep that mark
// through Save and reopen (the views weld them again), in their own block
// after the mesh colours; a tree without such a face writes no block.
TEST(QapDocFile, WeldedFacesStayWeldedAfterSaveAndReopen)
{
    constexpr COLORREF kOrange = RGB(0xFF, 0x80, 0x00);
    // The face block takes 4 bytes for its mark, 4 for the count and 4 for each of the two faces,
    // 16 in all. The colour block of the one mesh takes 12, so the last case adds 28 bytes. In the
    // second case the face block follows the tree directly, and a load has to find it without a
    // colour block in front.
    struct Case {
        const char* what;
        bool first, second; // the two faces' marks
        COLORREF mesh;
        size_t blockBytes; // after the plain tree
    } const cases[] = {
        {"no face welded", false, false, GEO_NO_COLOR, 0},
        {"the second face welded", false, true, GEO_NO_COLOR, 4 + 4 + 2 * 4},
        {"both welded and a coloured mesh", true, true, kOrange, (4 + 4 + 4) + (4 + 4 + 2 * 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto build = [&](bool marks) {
            auto doc = std::make_unique<CQapDoc>();
            CBezSurf* first = MakeSquare(0.0, "a");
            CBezSurf* second = MakeSquare(1.0, "b");
            CTrirep* mesh = MakeMesh();
            if (marks) {
                first->m_SharedEdgeSampling = c.first;
                second->m_SharedEdgeSampling = c.second;
                mesh->SetColor(c.mesh);
            }
            auto* group = new CGroupList(CString("model"));
            group->GetMembers().AddTail(first);
            group->GetMembers().AddTail(second);
            doc->m_pRoot->GetMembers().AddTail(group);
            doc->m_pRoot->GetMembers().AddTail(mesh);
            return doc;
        };
        const std::vector<BYTE> plainBytes = StoreDoc(*build(false));
        const std::vector<BYTE> bytes = StoreDoc(*build(true));
        ASSERT_EQ(bytes.size(), plainBytes.size() + c.blockBytes);
        EXPECT_TRUE(std::equal(plainBytes.begin(), plainBytes.end(), bytes.begin()));
        if (c.blockBytes > 0) {
            // The position is counted back from the end because the face block comes last, and the
            // colour block in front of it may or may not be there.
            const size_t at = bytes.size() - (4 + 4 + 2 * 4);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + at), 4), "QSES");
            EXPECT_EQ(At<int>(bytes, at + 4), 2);
            // An unwelded face has its entry as well, so the second case stores 0 and then 1, and
            // the position in tree order tells which face is meant.
            EXPECT_EQ(At<UINT>(bytes, at + 8), c.first ? 1u : 0u);
            EXPECT_EQ(At<UINT>(bytes, at + 12), c.second ? 1u : 0u);
        }
        CQapDoc back;
        LoadDoc(back, bytes);
        std::unique_ptr<CGeoArray, void (*)(CGeoArray*)> faces(
            back.m_pRoot->CollectKindOf(RUNTIME_CLASS(CSurface)), [](CGeoArray* a) { DeleteBorrowed(a); });
        ASSERT_NE(faces, nullptr);
        ASSERT_EQ(faces->GetSize(), 2);
        EXPECT_EQ(static_cast<CSurface*>(faces->GetAt(0))->m_SharedEdgeSampling, c.first);
        EXPECT_EQ(static_cast<CSurface*>(faces->GetAt(1))->m_SharedEdgeSampling, c.second);
        std::unique_ptr<CGeoArray, void (*)(CGeoArray*)> meshes(
            back.m_pRoot->CollectKindOf(RUNTIME_CLASS(CTrirep)), [](CGeoArray* a) { DeleteBorrowed(a); });
        ASSERT_NE(meshes, nullptr);
        ASSERT_EQ(meshes->GetSize(), 1);
        // Read after the faces to show that the two blocks do not disturb each other: the mesh
        // stays orange in the last case and without a colour in the second.
        EXPECT_EQ(meshes->GetAt(0)->m_Color, c.mesh);
        EXPECT_EQ(StoreDoc(back), bytes) << "a second save writes the same file";
    }
}
