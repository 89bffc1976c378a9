/*
 * Sets up, archives and keeps in the profile a fixed array of option bytes. One table drives both
 * the defaults and the profile entries, while the archive moves the whole array without consulting
 * it. Loading from the profile offers the current bytes as fallbacks, so what the constructor set
 * lasts wherever no entry is stored.
 */
#include "CInterfaceSettings.h"

#include "LineClasses.h"
#include "platform/CArchive.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

namespace {

// The named bytes: default and the text number of the profile entry (0:
// not kept in the profile), in the order of the profile entries.
struct SInterfaceByte {
    int index;
    BYTE defaultValue;
    UINT keyId;
};

// A row with text number 0 still gets its default in the constructor, but both profile loops pass
// it by, so its value lasts only through the archive.
constexpr SInterfaceByte kInterfaceBytes[] = {
    {IFACE_DECIMALS, 0, 12220},
    {IFACE_POLYLINES, 1, 12910},
    {IFACE_DECIMAL_POINT, 0, 0},
    {IFACE_COLOUR_THICK, 8, 12929},
    {IFACE_COLOUR_THIN, 5, 12928},
    {IFACE_COLOUR_HIDDEN, 7, 12930},
    {IFACE_COLOUR_CENTRE, 7, 12926},
    {IFACE_COLOUR_DIMENSION, 7, 12925},
    {IFACE_COLOUR_DIMENSION_TEXT, 5, 12931},
    {IFACE_COLOUR_PLAIN_TEXT, 5, 12932},
    {IFACE_COLOUR_HATCH, 2, 12933},
    {IFACE_COLOUR_OTHER, 6, 12927},
    {IFACE_HATCH_AS_LINES, 1, 12901},
    {IFACE_TEXT_FONT, 8, 12903},
    {IFACE_DIMENSION_TEXT_MODE, 0, 12902},
    {IFACE_DRAWING_WITH_VIEWS, 0, 0},
    {IFACE_ANNOTATIONS_IN_SUBFIGURES, 0, 0},
};

} // namespace

CInterfaceSettings::CInterfaceSettings()
{
    // The array is zeroed by its member initialiser first, so an index without a row stays 0.
    for (const SInterfaceByte& b : kInterfaceBytes)
        Bytes[size_t(b.index)] = b.defaultValue;
}

void CInterfaceSettings::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.Write(Bytes.data(), INTERFACE_BYTE_COUNT);
        return;
    }
    // Read into a string first: if the read throws, Bytes keeps its old content.
    const std::string in = ar.ReadExact(INTERFACE_BYTE_COUNT, 1);
    std::copy(in.begin(), in.end(), Bytes.begin());
}

BYTE CInterfaceSettings::ColorOfStyle(UINT style) const
{
    const SLineClass& lineClass = LineClassOfStyle(style);
    // The negative index must be caught here, because Byte() casts to size_t and would reach far
    // outside the array.
    return lineClass.colourByte < 0 ? 0 : Byte(lineClass.colourByte);
}

void CInterfaceSettings::LoadDefaults(CProfile& profile)
{
    const CString section = AfxLoadString(IDS_EXCHANGE_INTERFACE);
    for (const SInterfaceByte& b : kInterfaceBytes)
        if (b.keyId)
            Byte(b.index) = BYTE(profile.GetProfileInt(section, AfxLoadString(b.keyId), Byte(b.index)));
}

void CInterfaceSettings::LoadDefaults() { LoadDefaults(AfxGetProfile()); }

void CInterfaceSettings::SaveDefaults(CProfile& profile) const
{
    const CString section = AfxLoadString(IDS_EXCHANGE_INTERFACE);
    for (const SInterfaceByte& b : kInterfaceBytes)
        if (b.keyId)
            profile.WriteProfileInt(section, AfxLoadString(b.keyId), Byte(b.index));
}

void CInterfaceSettings::SaveDefaults() const { SaveDefaults(AfxGetProfile()); }
