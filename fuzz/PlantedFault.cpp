// A serial class with a deliberate fault, linked only into the entry point
// that checks the fuzz set-up itself (`make fuzz-planted`): it reads an index
// from the file and uses it on a table of four without checking it. A run
// of the archive entry point must find the out-of-bounds read.
#ifdef BRONTAL_FUZZ_PLANTED_FAULT

#include <memory>

#include "platform/CArchive.h"
#include "platform/CObject.h"

class CPlantedFault : public CObject {
    DECLARE_SERIAL(CPlantedFault)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << BYTE(0);
            return;
        }
        BYTE index = 0;
        ar >> index;
        const auto table = std::make_unique<int[]>(4);
        m_value = table[index];
    }

private:
    int m_value = 0;
};

IMPLEMENT_SERIAL(CPlantedFault, CObject, 0)

#endif
