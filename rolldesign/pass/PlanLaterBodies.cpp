// Stand-ins for the 3D results of the pass plan until their code lands: the
// real bodies are defined in their own source files and these step aside
// (weak symbols). Each does nothing and reports nothing built.
#include "rolldesign/pass/CKaliberplan.h"
#include "rolldesign/pass/CWalzprodukt.h"
