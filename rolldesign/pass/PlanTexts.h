// Texts of the pass schedule that carry numbers: why an edit was refused,
// and Generate's error for a position whose reduction the passes cannot
// reach. Each text is asked for by number from the language pack and
// formatted only when its conversions are the ones expected, so that a
// faulty pack never makes the format read wrong arguments.
#pragma once

#include "platform/CString.h"
#include "platform/Types.h"

// The program's name: the mark of a calculated pass table, the creator on
// the drawing sheets and a cell of the text tables.
inline constexpr UINT IDS_PROGRAM_NAME = 12010;

enum EPlanText : UINT {
    // Generate: %d position, %.1f total reduction (%), %d passes, %.1f the
    // most those passes reach (%), %s the limits that cap them.
    IDS_PLAN_REDUCTION_OUT_OF_REACH = 13069,
    // The items of those limits: %s pass, %s and %s the shapes, %.0f the
    // largest reduction (%), the second when the largest reduction any
    // pass takes caps the shapes' limit.
    IDS_PLAN_REACH_LIMIT = 13082,
    IDS_PLAN_REACH_LIMIT_CAPPED = 13083,
    // Refusals of an edit.
    IDS_REFUSE_ABOVE_LARGEST = 13070,   // %s pass, %.1f reduction, %.0f largest (%)
    IDS_REFUSE_BELOW_SHRINKAGE = 13071, // %s pass, %.1f reduction, %.2f shrinkage (%)
    IDS_REFUSE_COUPLED_PASS = 13072,    // %s pass
    IDS_REFUSE_LEAVES_TOO_MUCH = 13073, // %d position, %.1f reduction, %s pass, %.1f left (%)
    IDS_REFUSE_ABOVE_TOTAL = 13074,     // %d position, %.1f reduction, %s pass, %.1f total (%)
    IDS_REFUSE_OUT_OF_REACH = 13075,    // %d position, %.1f the most reached, %.1f needed (%)
    IDS_REFUSE_NOT_SMALLER = 13076,     // %d position
    IDS_REFUSE_VALUE = 13077,           // %s pass, %d position
    IDS_REFUSE_SHAPE = 13078,           // %s pass, %d position
    IDS_REFUSE_NO_MATCH = 13079,        // %d position, %s pass
};

// The text of `id` with the arguments of the given kinds, in order: 's' a
// const char*, 'd' an int, 'f' a double. A text whose conversions are not
// these kinds is answered as it stands; the result holds at most
// PLAN_TEXT_SIZE characters.
inline constexpr size_t PLAN_TEXT_SIZE = 200;
CString FormatPlanText(UINT id, const char* kinds, ...);
// The same with at most `limit` characters.
CString FormatCheckedText(size_t limit, UINT id, const char* kinds, ...);
