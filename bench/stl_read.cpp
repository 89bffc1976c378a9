// The STL import alone, as a program of its own: the side that the STL
// bench times as ours. It links only the layers the reader needs, and
// only what of them the import reaches (bench/CMakeLists.txt), so that the
// process measured spends its start and its memory on the reading, not on
// code and tables of the rest of the system.
//   stl_read --import-once file facets openEdges   (-1: not checked)
//   stl_read --import-viewer file
#include <cstdlib>
#include <cstring>

#include "StlImportRun.h"

int main(int argc, char** argv)
{
    using namespace stlimportrun;
    if (argc == 5 && std::strcmp(argv[1], kImportOnce) == 0)
        return ImportOnce(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], kImportViewer) == 0)
        return ImportViewer(argv[2]);
    std::printf("usage: %s %s file facets openEdges | %s file\n", argv[0], kImportOnce, kImportViewer);
    return 2;
}
