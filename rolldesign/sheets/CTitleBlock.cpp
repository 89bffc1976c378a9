/*
 * Fills a title block from fixed texts and today's date, archives it whole, and keeps its user
 * defaults in a profile section. The archive carries the four bytes and all texts, while the
 * profile leaves out the date. Loading and saving profile bytes share one visitor, so a byte has
 * the same key both ways.
 */
#include "CTitleBlock.h"

#include "platform/CArchive.h"
#include "platform/CTime.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

namespace {

// Defaults of the entries before the date.
constexpr const char* kDefaultTexts[CTitleBlock::Date] = {
    "Painter",  "Title1",   "Title2",   "Company1", "Company2", "Number", "Page",       "change for", "change by",
    "Useage",   "DIN 7168", "DIN 1302", "1:1",      "Weight",   "56NiCrMoV7", "Part", "Die number",
};

// Profile entries: the four bytes, then the entries before the date, by
// the text number of each entry's name.
constexpr UINT kLargeBlockKey = 12721;
constexpr UINT kWideBlockKey = 12722;
constexpr UINT kLargeGridKey = 12723;
constexpr UINT kLanguageKey = 12720;
constexpr UINT kTextKeys[CTitleBlock::Date] = {12733, 12724, 12725, 12727, 12728, 12726, 12734, 12730, 12729,
                                               12738, 12737, 12736, 12640, 12739, 12731, 12735, 12732};
// The bytes' default in the profile, whatever the block holds.
constexpr int kProfileByteDefault = 1;

// Block is deduced as const when saving and as non-const when loading, so a single key list serves
// both.
template <class Block, class Visitor>
void VisitProfileBytes(Block& b, Visitor&& visit)
{
    visit(kLargeBlockKey, b.LargeBlock);
    visit(kWideBlockKey, b.WideBlock);
    visit(kLargeGridKey, b.LargeGrid);
    visit(kLanguageKey, b.Language);
}

} // namespace

CTitleBlock::CTitleBlock()
{
    for (int i = 0; i < Date; ++i)
        Texts[size_t(i)] = kDefaultTexts[i];
    Texts[Date] = CTime::GetCurrentTime().Format(IDS_DATE_FORMAT);
}

void CTitleBlock::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << LargeBlock << WideBlock << LargeGrid << Language;
        for (const CString& text : Texts)
            ar << text;
        return;
    }
    // Reads into a copy and assigns it at the end, so a read that throws half-way leaves this
    // block unchanged.
    CTitleBlock in(*this);
    ar >> in.LargeBlock >> in.WideBlock >> in.LargeGrid >> in.Language;
    for (CString& text : in.Texts)
        ar >> text;
    *this = in;
}

void CTitleBlock::LoadDefaults(CProfile& profile)
{
    const CString section = AfxLoadString(IDS_TITLE_BLOCK);
    // A byte missing from the profile becomes 1, not the constructor's value: an empty profile
    // gives the large grid and English labels, where a new block has 0 for both.
    VisitProfileBytes(*this, [&](UINT key, BYTE& value) {
        value = BYTE(profile.GetProfileInt(section, AfxLoadString(key), kProfileByteDefault));
    });
    // A missing entry clears its text, so constructor defaults such as "1:1" do not survive
    // loading from an empty profile.
    for (int i = 0; i < Date; ++i)
        Texts[size_t(i)] = profile.GetProfileString(section, AfxLoadString(kTextKeys[i]), "");
}

void CTitleBlock::LoadDefaults() { LoadDefaults(AfxGetProfile()); }

void CTitleBlock::SaveDefaults(CProfile& profile) const
{
    const CString section = AfxLoadString(IDS_TITLE_BLOCK);
    VisitProfileBytes(*this, [&](UINT key, BYTE value) {
        profile.WriteProfileInt(section, AfxLoadString(key), value);
    });
    for (int i = 0; i < Date; ++i)
        profile.WriteProfileString(section, AfxLoadString(kTextKeys[i]), Texts[size_t(i)]);
}

void CTitleBlock::SaveDefaults() const { SaveDefaults(AfxGetProfile()); }
