/*
 * Constructs, clears and archives the first-contact record, whose settings and results share one
 * array of doubles addressed by index. Code that adds a value must therefore watch the range that
 * ResetResults clears.
 */
#include "CErstkontakt.h"

#include "platform/CArchive.h"

#include <cstring>
#include <string>

IMPLEMENT_SERIAL(CErstkontakt, CObject, VERSIONABLE_SCHEMA | 0)

CErstkontakt::CErstkontakt() { m_flags[CONTACT_FLAG_MARKER] = CONTACT_MARKER_VALUE; }

// Delegating first sets the marker byte and zeroes the rest, so only the settings are filled in
// here.
CErstkontakt::CErstkontakt(BYTE stlFlag, double heightOffset, double baseAngle, const CString& file)
    : CErstkontakt()
{
    m_flags[CONTACT_FLAG_STL_STOCK] = stlFlag;
    m_values[CONTACT_HEIGHT_OFFSET] = heightOffset;
    m_values[CONTACT_BASE_ANGLE] = baseAngle;
    m_strFile = file;
}

void CErstkontakt::ResetResults()
{
    // Clears indices 2, 3 and 4.
    for (int i = 0; i < CONTACT_RESULT_COUNT; ++i)
        m_values[size_t(CONTACT_RESULT_FIRST + i)] = 0.0;
}

void CErstkontakt::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << CONTACT_ARCHIVE_VERSION;
        ar.Write(m_flags.data(), CONTACT_FLAG_COUNT);
        for (double v : m_values)
            ar << v;
        ar << m_strFile;
        return;
    }
    // Read into a copy so that a damaged record leaves this one unchanged.
    CErstkontakt in;
    int version = 0;
    ar >> version;
    const std::string flags = ar.ReadExact(CONTACT_FLAG_COUNT, 1);
    // Overwrites the constructor's marker too, so a loaded record carries the marker byte of its
    // archive.
    std::memcpy(in.m_flags.data(), flags.data(), CONTACT_FLAG_COUNT);
    for (double& v : in.m_values)
        ar >> v;
    ar >> in.m_strFile;
    *this = in;
}
