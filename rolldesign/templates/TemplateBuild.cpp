#include "CSchablonenbau.h"

BYTE CSchablonenbau::BuildTemplates(CKaliberplan&) { return Built; }

int CSchablonenbau::BuildSet(CWalzprodukt&, int, int) { return 0; }

void CSchablonenbau::MarkRepeats() {}

void CSchablonenbau::NameTemplates() {}

int CSchablonenbau::AnnotateAll() { return Built ? 1 : 0; }

bool SameOutline(const CSchablone&, const CSchablone&) { return false; }
