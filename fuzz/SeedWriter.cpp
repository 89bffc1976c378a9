// Writes the seed corpus of the archive entry point and its dictionary:
//
//   archive_fuzz_seeds <seed folder> <dictionary file>
//
// Seeds: one archive of an empty object of every serial class of the layers
// that stores (their names come from the build, see CMakeLists.txt; a class
// that is only read, such as CCseg1, refuses to store and has no seed), the filled objects
// that the archive tests store (geometry/tests/ArchiveSamples.h), and a few
// more: triangles, numbers, strings long enough for the longer length
// prefixes. The dictionary holds
// the object tags and every class name with its length prefix.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "ArchiveSamples.h"
#include "geometry/core/CDoubleArray.h"
#include "geometry/mesh/CTrirep.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "platform/CObArray.h"

using namespace std::string_literals;

namespace {

const char* const kSerialClasses[] = {
#include "SerialClassNames.inc"
};

bool WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<BYTE> Store(const CObject& ob)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << &ob;
    ar.Close();
    return file.Detach();
}

// A triangle array with a null entry among the triangles.
std::unique_ptr<CObject> Triangles()
{
    auto triangles = std::make_unique<CTripelArray>();
    triangles->Add(new CTripel);
    triangles->Add(nullptr);
    triangles->Add(new CTripel);
    return triangles;
}

std::unique_ptr<CObject> Strings()
{
    auto s = std::make_unique<CStringArray>();
    s->Add(CString("short"));
    s->Add(CString(std::string(300, 'x').c_str())); // 0xFF then a WORD
    s->Add(CString());
    return s;
}

std::unique_ptr<CObject> Numbers()
{
    auto d = std::make_unique<CDoubleArray>();
    for (int i = 0; i < 5; ++i)
        d->Add(0.25 * i);
    return d;
}

// One dictionary entry: the bytes as a quoted string with \xNN escapes.
std::string DictEntry(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        char hex[8];
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += char(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <seed folder> <dictionary file>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int written = 0;
    bool ok = true;
    auto put = [&](const std::string& name, const CObject& ob) {
        std::vector<BYTE> bytes;
        try {
            bytes = Store(ob);
        } catch (const CArchiveException& e) {
            if (e.m_cause == CArchiveException::readOnly)
                return; // a class that is only read
            throw;
        }
        ok = WriteFile(folder + "/" + name + ".arc", bytes) && ok;
        ++written;
    };

    std::string dict = "# Archive tags and class names (written by archive_fuzz_seeds)\n";
    // Null, new class, class 1 and 2, big index escape, big count escape.
    for (const std::string& tag : {"\x00\x00"s, "\xFF\xFF"s, "\x01\x80"s, "\x02\x80"s, "\xFF\x7F"s,
                                   "\xFF\xFF\xFF\xFF"s})
        dict += DictEntry(tag) + "\n";
    for (const char* name : kSerialClasses) {
        const std::string n = name;
        dict += DictEntry(std::string{char(n.size()), '\0'} + n) + "\n";
        const std::unique_ptr<CObject> ob(CRuntimeClass::CreateObject(name));
        if (ob)
            put("empty-" + n, *ob);
    }
    // The class of a triangle array's entries, which makes no object alone.
    const std::string triangle = RUNTIME_CLASS(CTripel)->m_lpszClassName;
    dict += DictEntry(std::string{char(triangle.size()), '\0'} + triangle) + "\n";
    // The samples of the archive tests, each as a root object whatever way
    // the tests read it.
    for (const archivesamples::Sample& sample : archivesamples::kSamples) {
        std::string name = sample.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        put(name, *sample.make());
    }
    put("triangles", *Triangles());
    put("strings", *Strings());
    put("numbers", *Numbers());

    std::FILE* f = std::fopen(argv[2], "wb");
    ok = f && std::fwrite(dict.data(), 1, dict.size(), f) == dict.size() && std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds to %s or the dictionary %s\n", argv[1], argv[2]);
        return 1;
    }
    std::printf("%d seed archives in %s\n", written, argv[1]);
    return 0;
}
