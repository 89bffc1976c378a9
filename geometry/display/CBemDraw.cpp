// Drawing of the dimension annotations on a device context.
#include "CBem.h"

#include "platform/CDC.h"

void CBem::Draw(CDC*, const double[2], const double[2], const int[2], double) const {}
void CBemText::Draw(CDC*, const double[2], const double[2], const int[2], double) const {}
void CBemHorz::Draw(CDC*, const double[2], const double[2], const int[2], double) const {}
void CBemVert::Draw(CDC*, const double[2], const double[2], const int[2], double) const {}
void CBemRadius::Draw(CDC*, const double[2], const double[2], const int[2], double) const {}
void CBemGuideText::Draw(CDC*, const double[2], const double[2], const int[2], double) const {}
void CBemWinkel::Draw(CDC*, const double[2], const double[2], const int[2], double) const {}
