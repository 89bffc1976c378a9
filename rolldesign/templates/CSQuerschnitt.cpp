/*
 * Stores a cross-section template by putting three numbers of its own behind the base record, and
 * answers the number and station queries from them.
 */
#include "CSQuerschnitt.h"

#include "platform/CArchive.h"
#include "rolldesign/pass/CQuerschnitt.h"

IMPLEMENT_SERIAL(CSQuerschnitt, CSchablone, VERSIONABLE_SCHEMA | 0)

CSQuerschnitt::CSQuerschnitt() = default;

void CSQuerschnitt::Serialize(CArchive& ar)
{
    ar.GetObjectSchema();
    if (ar.IsStoring()) {
        SerializeTemplate(ar);
        ar << RepeatOf << Station << LengthCoordinate;
        return;
    }
    SerializeTemplate(ar);
    int repeatOf = -1;
    ar >> repeatOf;
    // Read into locals first, so that a refused number leaves the three members as they were.
    const double station = ReadFiniteValue(ar);
    const double length = ReadFiniteValue(ar);
    RepeatOf = repeatOf;
    Station = station;
    LengthCoordinate = length;
}

int CSQuerschnitt::GetNumber() const { return RepeatOf; }

void CSQuerschnitt::SetNumber(int number) { RepeatOf = number; }

double CSQuerschnitt::GetStation() const { return Station; }

