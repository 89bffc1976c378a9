// Display names of the groove shapes and section kinds.
//
// Three tables of texts, empty until first use and then filled once from the
// language texts (AfxLoadString): the shape names and the short shape labels
// of the product drawing, both in shape order (SectionCodes.h), and the ten
// section-kind names. A language loaded later does not change them.
#pragma once

#include "platform/CString.h"

// Text numbers of the three tables (first entry; the others follow).
inline constexpr UINT IDS_SHAPE_LABEL_FIRST = 12250;  // 12250 .. 12256
inline constexpr UINT IDS_SECTION_KIND_FIRST = 12260; // 12260 .. 12269
inline constexpr UINT IDS_SHAPE_NAME_FIRST = 12280;   // 12280 .. 12286

// Fills the three tables once; later calls do nothing.
void LoadShapeNames();

// The shape name of the flags word's type code. A type code outside the
// shape order is the caller's to avoid (it answers an empty text).
const CString& ShapeTypeName(int flags);
// The first type code in shape order whose name equals the text, ignoring
// case; 0 when none does and for an empty text.
int ShapeTypeFromName(const char* text);
// The shape label of the flags word's type code (empty outside the order).
const CString& ShapeLabel(int flags);
// The name of the flags word's section kind (SectionKindIndex).
const CString& SectionKindName(int flags);
// Length of the longest shape name (CString::GetLength).
int GetMaxShapeNameLength();
