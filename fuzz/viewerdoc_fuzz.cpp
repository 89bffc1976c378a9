// Entry point: the viewer's document reader.
//
// The input is written to a file and read as the viewer opens a document:
// a new document reads the settings, the export options and the geometry
// tree. The read answers a document or null with an error text and never
// raises; a document that was read must store again. An exception, a
// crash, a sanitizer report, a leak or a hang is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "viewer/model/CQapDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brontalfuzz::SetUp();
    const std::string& path = brontalfuzz::WriteInputFile(data, size, "input.qap");
    CString error;
    std::unique_ptr<qap::CQapDoc> doc = qap::CQapDoc::ReadDocument(path.c_str(), error);
    if (doc) {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        doc->Serialize(ar);
        ar.Close();
    }
    return 0;
}
