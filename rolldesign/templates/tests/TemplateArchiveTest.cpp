// Archive layouts of the templates and of the construction set, against
// bytes built by hand from the documented layout.

#include "TemplateTestSupport.h"

#include "rolldesign/templates/CMittelschnitt.h"
#include "rolldesign/templates/CSMonitor.h"
#include "rolldesign/templates/CSQuerschnitt.h"
#include "rolldesign/templates/CSchablonenbau.h"

#include "geometry/display/CBem.h"
#include "geometry/primitives/CEdge.h"
#include "platform/Exceptions.h"

#include <memory>

using namespace templates_test;

namespace {

// The bytes of the three records in the document layout.
Bytes RecordBytes(CSchablonenbau& set)
{
    // The order of the three appends matters: the expected bytes of a set begin with exactly this
    // sequence. The damaged-list cases also put it in front of their tails, so that loading gets
    // past the records and fails in the lists.
    Bytes out;
    Append(out, StoreDirect(set.DrawingSetting));
    Append(out, StoreDirect(set.TitleBlock));
    Append(out, StoreDirect(set.InterfaceSettings));
    return out;
}

CEdge SampleEdge() { return CEdge(CVertex(0.0, 0.0, 0.0), CVertex(3.0, 4.0, 0.0)); }

// A set of one mid-section template with one part and one cross-section
// template without parts.
void FillSample(CSchablonenbau& set)
{
    // The values chosen here are repeated as literals in SampleBytes and in the round-trip test,
    // so a change here has to be made there too. The section's number and the mid-section
    // template's set index are left as constructed.
    auto mid = std::make_unique<CMittelschnitt>();
    mid->Kind = TEMPLATE_MID_SECTION;
    mid->Name = "M";
    mid->PassNumber = 2;
    mid->StandNumber = 3;
    mid->AddPart(std::make_unique<CEdge>(SampleEdge()), STYLE_THICK);
    mid->HalfHeight = 1.5;
    mid->Depth = 2.5;
    mid->SegmentAngle = 0.5;
    auto section = std::make_unique<CSQuerschnitt>();
    section->Station = 0.25;
    section->LengthCoordinate = 10.0;
    set.MidSections = std::make_unique<COwnedObArray>();
    set.Sections = std::make_unique<COwnedObArray>();
    set.MidSections->Add(std::move(mid));
    set.Sections->Add(std::move(section));
    set.Built = 1;
}

// Classes and objects share one running index, starting at 1, and a new class takes one index
// before its object takes the next. A later object of a known class writes only 0x8000 plus the
// class index: CObArray is class 1, so its tag is 0x8001. Adding or moving an object shifts the
// indices after it, including the object numbers noted below.
Bytes SampleBytes(CSchablonenbau& set)
{
    Bytes out = RecordBytes(set);
    out.push_back(1); // Built
    // First list: CObArray (class 1, object 2), one element.
    PutNewClass(out, 0, "CObArray");
    Put(out, WORD(1));
    // CMittelschnitt (class 3, object 4).
    PutNewClass(out, 0, "CMittelschnitt");
    // The second int is the part count, and it decides the shape of the record. With one part, the
    // kind, name, numbers, parts, styles and annotations follow; with zero parts they are left
    // out, as in the cross-section record at the end of this function.
    Put(out, int(1));
    Put(out, int(1)); // one part
    out.push_back(0); // Kind
    PutAscii(out, "M");
    Put(out, int(2));
    Put(out, int(3));
    Put(out, int(0));
    Put(out, int(0));
    // Parts: known class CObArray (object 5), one edge (class 6, object 7).
    Put(out, WORD(0x8001));
    Put(out, WORD(1));
    PutNewClass(out, 1, "CEdge");
    CEdge edge = SampleEdge();
    Append(out, StoreDirect(edge));
    // Styles: CWordArray (class 8, object 9).
    PutNewClass(out, 0, "CWordArray");
    // One style word for the one part: the first WORD is the count, the second is STYLE_THICK.
    // Styles lie in an array parallel to the parts, so the two counts have to agree.
    Put(out, WORD(1));
    Put(out, WORD(1));
    Put(out, WORD(0)); // no annotations
    // The mid-section template's own doubles come after the part of the layout it shares with the
    // other templates: half height, depth, segment angle.
    Put(out, 1.5);
    Put(out, 2.5);
    Put(out, 0.5);
    // Second list: CObArray again (object 10), one CSQuerschnitt without parts.
    Put(out, WORD(0x8001));
    Put(out, WORD(1));
    PutNewClass(out, 0, "CSQuerschnitt");
    Put(out, int(1));
    Put(out, int(0));
    // The -1 is the section's number, which means that it repeats no other template. Since there
    // are no parts, it follows the zero count directly.
    Put(out, int(-1));
    Put(out, 0.25);
    Put(out, 10.0);
    return out;
}

} // namespace

TEST(TemplateArchive, UnbuiltSetIsTheRecordsAndAZeroByte)
{
    ArchiveModeScope modes;
    CSchablonenbau set;
    Bytes expected = RecordBytes(set);
    // An unbuilt set stores no list at all, not even a null tag, so a reader must test this byte
    // before it looks for lists.
    expected.push_back(0);
    EXPECT_EQ(StoreDirect(set), expected);
}

TEST(TemplateArchive, StoringSetsTheDocumentLayoutFirst)
{
    ArchiveModeScope modes;
    CSchablonenbau set;
    const Bytes documentLayout = StoreDirect(set);
    // The mode is static, shared by all settings objects. Storing has to switch it to the document
    // layout itself; otherwise the records would follow whatever mode the last user left behind.
    // The last check shows that the mode stays switched afterwards.
    CDrawingSetting::SetProfileMode(SETTINGS_ARCHIVE_DATABASE);
    EXPECT_EQ(StoreDirect(set), documentLayout);
    EXPECT_EQ(CDrawingSetting::GetProfileMode(), SETTINGS_ARCHIVE_DOCUMENT);
}

TEST(TemplateArchive, BuiltSetMatchesTheLayoutByteForByte)
{
    ArchiveModeScope modes;
    CSchablonenbau set;
    FillSample(set);
    // SampleBytes takes the record bytes from the same set, so what is really held against
    // handwritten values is the Built byte and the two lists.
    EXPECT_EQ(StoreDirect(set), SampleBytes(set));
}

TEST(TemplateArchive, BuiltSetRoundTrips)
{
    ArchiveModeScope modes;
    CSchablonenbau set;
    FillSample(set);
    set.DrawingSetting.Scale[0] = 0.25;
    set.TitleBlock.Texts[CTitleBlock::Title1] = "Rail";
    // The origin is moved here only to show that it is not archived: the loaded template has the
    // default vertex again, and the bytes carry no trace of (5, 6, 0).
    static_cast<CSchablone*>(set.MidSections->GetAt(0))->Origin = CVertex(5.0, 6.0, 0.0);
    const Bytes bytes = StoreDirect(set);

    CSchablonenbau back;
    LoadDirect(back, bytes);
    ASSERT_EQ(back.Built, 1);
    ASSERT_EQ(back.GetMidSectionCount(), 1);
    ASSERT_EQ(back.GetSectionCount(), 1);
    EXPECT_EQ(back.DrawingSetting.Scale[0], 0.25);
    EXPECT_EQ(back.TitleBlock.Texts[CTitleBlock::Title1], CString("Rail"));
    const auto* mid = dynamic_cast<CMittelschnitt*>(back.GetMidSection(0));
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->Kind, TEMPLATE_MID_SECTION);
    EXPECT_EQ(mid->Name, CString("M"));
    EXPECT_EQ(mid->PassNumber, 2);
    EXPECT_EQ(mid->StandNumber, 3);
    EXPECT_EQ(mid->Origin, CVertex());
    ASSERT_EQ(mid->GetPartCount(), 1);
    EXPECT_EQ(mid->GetPartStyle(0), STYLE_THICK);
    EXPECT_EQ(mid->GetPart(0)->GetEndPoint(), CVertex(3.0, 4.0, 0.0));
    EXPECT_EQ(mid->GetAnnotationCount(), 0);
    EXPECT_EQ(mid->HalfHeight, 1.5);
    EXPECT_EQ(mid->Depth, 2.5);
    EXPECT_EQ(mid->SegmentAngle, 0.5);
    const auto* section = dynamic_cast<CSQuerschnitt*>(back.GetSection(0));
    ASSERT_NE(section, nullptr);
    // Without parts the kind and name are not stored.
    EXPECT_EQ(section->Kind, TEMPLATE_PLAIN);
    EXPECT_EQ(section->GetNumber(), -1);
    EXPECT_EQ(section->Station, 0.25);
    EXPECT_EQ(section->LengthCoordinate, 10.0);
    // Storing the loaded set again also covers stored fields that have no check of their own
    // above.
    EXPECT_EQ(StoreDirect(back), bytes);
}

// The monitor class writes itself under the class name CSchablone, so its dynamic type is lost on
// loading and only Kind still tells that it was a monitor template. Code that handles loaded
// templates must therefore go by Kind and not by a cast to CSMonitor.
TEST(TemplateArchive, MonitorTemplateComesBackAsPlainTemplateOfItsKind)
{
    CSMonitor monitor;
    monitor.Kind = TEMPLATE_MONITOR;
    monitor.Name = "Q";
    monitor.AddPart(std::make_unique<CEdge>(SampleEdge()), STYLE_THICK | STYLE_BLUE);
    monitor.AddAnnotation(std::make_unique<CBemText>(CVertex(1.0, 2.0, 0.0), 8, 0.0, CString("x")));
    const Bytes bytes = StoreObject(&monitor);
    Bytes head;
    PutNewClass(head, 0, "CSchablone");
    // Without this check, the range below could run past the end of a short result.
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(head.size())), head);

    std::unique_ptr<CObject> back(LoadObject(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRuntimeClass(), RUNTIME_CLASS(CSchablone));
    const auto& t = static_cast<const CSchablone&>(*back);
    EXPECT_EQ(t.Kind, TEMPLATE_MONITOR);
    EXPECT_EQ(t.Name, CString("Q"));
    EXPECT_EQ(t.GetPartStyle(0), STYLE_THICK | STYLE_BLUE);
    ASSERT_EQ(t.GetAnnotationCount(), 1);
    EXPECT_EQ(static_cast<CBemText*>(t.GetAnnotation(0))->m_strText, CString("x"));
}

TEST(TemplateArchive, TruncatedSetRaisesAndKeepsWhatItHad)
{
    ArchiveModeScope modes;
    CSchablonenbau source;
    FillSample(source);
    const Bytes bytes = StoreDirect(source);
    // Each proper prefix is tried, from zero bytes to one byte short, with a fresh target each
    // time. Even when the cut lies behind the complete records, the target must keep its scale of
    // 0.125, so loading may hand over its results only after the last byte has been read.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        CSchablonenbau target;
        target.DrawingSetting.Scale[0] = 0.125;
        EXPECT_THROW(LoadDirect(target, Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(n))),
                     CArchiveException);
        EXPECT_EQ(target.Built, 0);
        EXPECT_EQ(target.DrawingSetting.Scale[0], 0.125);
        EXPECT_EQ(target.GetMidSectionCount(), 0);
    }
}

TEST(TemplateArchive, DamagedListsAreRefused)
{
    ArchiveModeScope modes;
    CSchablonenbau source;
    FillSample(source);
    const Bytes records = RecordBytes(source);

    struct Case {
        const char* what;
        Bytes tail;
    };
    std::vector<Case> cases;
    {
        // Built, but the first list is null.
        Bytes t{1};
        // A zero WORD is the tag of a null object. A set marked as built needs both lists, so null
        // is not taken as an empty list.
        Put(t, WORD(0));
        Put(t, WORD(0));
        cases.push_back({"null list", t});
    }
    {
        // The second list refers back to the first.
        Bytes t{1};
        PutNewClass(t, 0, "CObArray");
        Put(t, WORD(0));
        // Tag 2 is the object index of the first list, since its class took index 1. Accepting it
        // would give one array two owners, as MidSections and Sections each own their list.
        Put(t, WORD(2));
        cases.push_back({"list back-reference", t});
    }
    {
        // A list element that is not a template.
        Bytes t{1};
        PutNewClass(t, 0, "CObArray");
        Put(t, WORD(1));
        // CWordArray is a class the archive can create, so the refusal has to come from checking
        // the element's type and not from an unknown class name.
        PutNewClass(t, 0, "CWordArray");
        Put(t, WORD(0));
        cases.push_back({"foreign element", t});
    }
    {
        // A null element.
        Bytes t{1};
        PutNewClass(t, 0, "CObArray");
        Put(t, WORD(1));
        Put(t, WORD(0));
        cases.push_back({"null element", t});
    }
    {
        // A template with one part but no style words.
        Bytes t{1};
        PutNewClass(t, 0, "CObArray");
        Put(t, WORD(1));
        PutNewClass(t, 0, "CSchablone");
        Put(t, int(1));
        Put(t, int(1));
        t.push_back(1);
        PutAscii(t, "A");
        for (int i = 0; i < 4; ++i)
            Put(t, int(0));
        Put(t, WORD(0x8001));
        Put(t, WORD(1));
        PutNewClass(t, 1, "CEdge");
        CEdge edge = SampleEdge();
        Append(t, StoreDirect(edge));
        PutNewClass(t, 0, "CWordArray");
        Put(t, WORD(0));
        Put(t, WORD(0));
        // The empty second list completes the set, so the load cannot fail merely because the
        // bytes run out. Only the mismatch of one part against zero styles is left to refuse.
        PutNewClass(t, 0, "CObArray"); // would be the second list
        Put(t, WORD(0));
        cases.push_back({"styles out of step", t});
    }
    {
        // A huge element count.
        Bytes t{1};
        PutNewClass(t, 0, "CObArray");
        // 0xFFFF announces that the real count follows as a DWORD, here 2147483647 elements with
        // no bytes behind it. The expected error is an archive exception, not a failed allocation.
        Put(t, WORD(0xFFFF));
        Put(t, DWORD(0x7FFFFFFF));
        cases.push_back({"huge count", t});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = records;
        Append(bytes, c.tail);
        CSchablonenbau target;
        // The target is already built, so a refused load must leave its old lists in place and not
        // just avoid adding new ones.
        FillSample(target);
        EXPECT_THROW(LoadDirect(target, bytes), CArchiveException);
        EXPECT_EQ(target.Built, 1);
        EXPECT_EQ(target.GetMidSectionCount(), 1);
    }
}

TEST(TemplateArchive, NonFiniteStationIsRefused)
{
    CSQuerschnitt section;
    // Storing accepts the NaN; the finite check belongs to loading, where the exception is
    // expected.
    section.Station = std::numeric_limits<double>::quiet_NaN();
    const Bytes bytes = StoreObject(&section);
    EXPECT_THROW(std::unique_ptr<CObject>(LoadObject(bytes)), CArchiveException);
}
