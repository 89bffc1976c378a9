#include "designapp/document/CDesignDocument.h"

#include "geometry/core/CVertexArray.h"
#include "rolldesign/pass/CWalzprodukt.h"

namespace brontal {

std::unique_ptr<CVertexArray> SampleRowOutline(CWalzprodukt& /*row*/)
{
    // The row's sampled outline comes with the products' 3D geometry.
    return nullptr;
}

} // namespace brontal
