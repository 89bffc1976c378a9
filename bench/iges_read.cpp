// The IGES import alone, as a program of its own: the side that the IGES
// import bench times as ours. Linked as stl_read is (bench/CMakeLists.txt):
// only the layers and the code that the reader reaches.
//   iges_read --import-once file
#include <cstdio>
#include <cstring>

#include "IgesImportRun.h"

int main(int argc, char** argv)
{
    using namespace igesimportrun;
    if (argc == 3 && std::strcmp(argv[1], kImportOnce) == 0)
        return ImportOnce(argv[2]);
    std::printf("usage: %s %s file\n", argv[0], kImportOnce);
    return 2;
}
