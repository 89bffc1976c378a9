// Writes the seed corpus of the archive entry point and its dictionary:
//
//   fuzz_seed_writer <seed folder> <dictionary file>
//
// Seeds: one archive of an empty object of every serial class of the layers
// (their names come from the build, see CMakeLists.txt), and archives of
// filled objects as the tests write them: nested groups of both kinds
// holding every primitive, a mesh, point arrays and matrices, knot vectors,
// strings long enough for the longer length prefixes. The dictionary holds
// the object tags and every class name with its length prefix.
#include <cstdio>
#include <memory>
#include <string>

#include "geometry/CConic.h"
#include "geometry/CDoubleArray.h"
#include "geometry/CEdge.h"
#include "geometry/CGeoVektor.h"
#include "geometry/CGeoVertex.h"
#include "geometry/CGroup.h"
#include "geometry/CKnotenvektor.h"
#include "geometry/CLine.h"
#include "geometry/CPlane.h"
#include "geometry/CTrirep.h"
#include "geometry/CVertexArray.h"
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

CVertexArray Points(int n)
{
    CVertexArray pts;
    for (int i = 0; i < n; ++i)
        pts.Add(CVertex(i, 2.0 * i, -0.5 * i));
    return pts;
}

std::unique_ptr<CObject> Tree()
{
    auto root = std::make_unique<CGroupList>(CString("Root"));
    auto* sub = new CGroupArray(CString("Sub"));
    sub->GetMembers().Add(new CEdge(CVertex(0, 0, 0), CVertex(1, 2, 3)));
    sub->GetMembers().Add(new CLine(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    auto* inner = new CGroupList(CString("Inner"));
    inner->GetMembers().AddTail(new CPlane(CVertex(0, 0, 0), CVektor(0, 0, 1)));
    inner->GetMembers().AddTail(new CGeoVertex(CVertex(5, 5, 5)));
    inner->GetMembers().AddTail(new CGeoVektor(CVektor(1, 1, 0)));
    inner->GetMembers().AddTail(new CEdge(CVertex(1, 1, 1), CVertex(2, 2, 2)));
    sub->GetMembers().Add(inner);
    root->GetMembers().AddTail(sub);
    root->GetMembers().AddTail(new CConic(CVertex(0, 0, 0), CVertex(1, 1, 0)));
    return root;
}

std::unique_ptr<CObject> Mesh()
{
    auto mesh = std::make_unique<CTrirep>();
    mesh->m_pVertices = new CVertexArray(Points(4));
    mesh->m_pParamPoints = new CVertexArray(Points(4));
    mesh->m_pNormals = new CVektorArray;
    mesh->m_pNormals->Add(CVektor(0, 0, 1));
    mesh->m_pTriangles = new CTripelArray;
    for (int t = 0; t < 2; ++t) {
        auto* tri = new CTripel;
        for (int c = 0; c < 3; ++c)
            tri->m_VertexCorners[c] = tri->m_ParamCorners[c] = t + c;
        mesh->m_pTriangles->Add(tri);
    }
    mesh->SetTriangleOwner();
    return mesh;
}

std::unique_ptr<CObject> Matrix()
{
    auto m = std::make_unique<CVertexMatrix>();
    m->Add(new CVertexArray(Points(3)));
    m->Add(new CVertexArray(Points(3)));
    return m;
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
        ok = WriteFile(folder + "/" + name + ".arc", Store(ob)) && ok;
        ++written;
    };

    std::string dict = "# Archive tags and class names (written by fuzz_seed_writer)\n";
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
    put("tree", *Tree());
    put("mesh", *Mesh());
    put("matrix", *Matrix());
    put("polygon", CPolygon(CVektor(0, 0, 1), new CVertexArray(Points(4))));
    put("points-2d", CPoint2DArray(Points(4)));
    const double knots[] = {0, 0, 0, 0.5, 1, 1, 1};
    put("knots", CKnotenvektor(knots, 7, 3));
    put("knots-uniform", CKnotenvektor(nullptr, 7, 3));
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
