// The file formats that the programs exchange geometry in, one row a
// format: its type code, its name in messages, its extensions, whether it
// can hold curves, its reader and its writer. The import, export, drop and
// file-dialog paths of both programs find a format here by its code or by
// a file's extension, so that a further format is one more row.
//
// The type codes are stored in documents and in the profile (the last
// import format, the file dialogs' type memory): their values never change.
#pragma once

#include "platform/CString.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CGeo;
class CGroupList;
class CTrirep;

// File-type codes of the import, export and drop paths.
constexpr int FILETYPE_NONE = 0;
constexpr int FILETYPE_EDX = 1;
constexpr int FILETYPE_IGES = 2;
constexpr int FILETYPE_VDA = 3;
constexpr int FILETYPE_STL = 4;
// A file kind of its own with a code of the same numbering; nothing reads
// or writes it here.
constexpr int FILETYPE_VDP = 6;

// What a reader is asked to take from a file.
struct SReadOptions {
    // VDA-FS: element codes and whether they are converted (1) or left (0),
    // set in this order over the reader's defaults.
    std::vector<std::pair<int, int>> vdaSwitches;
    // VDA-FS: the trim loops of the group read are normalised.
    bool vdaNormalizeTrimLoops = false;
    // STL: the facets of a binary file are read in a spatially coherent
    // order, not the file's (a reader that only shows the mesh).
    bool stlSpatialOrder = false;
};

// How a writer writes. The switches are handed to the writers as they are
// given (0 off, else on).
struct SWriteOptions {
    int decimals = 0;             // significant digits of reals (0: the format's default)
    int forceDecimalPoint = 0;    // a real without point gets one
    int igesNurbs = 0;            // IGES: curves and surfaces as NURBS entities
    int igesModelSpaceCurves = 0; // IGES: Bezier surfaces always trimmed, with model-space loops
    bool stlText = false;         // STL: text, else binary
    // STL: the mesh written for the group; without it the group's own
    // meshes and surfaces are written.
    std::function<std::unique_ptr<CTrirep>(CGeo& group)> stlMesh;
};

// A new group named after the file, owned by the caller; null when nothing
// was read (the reader has told the user why).
using ExchangeReader = std::unique_ptr<CGroupList> (*)(const CString& path, const SReadOptions& options);
// Writes the group to the file; false when nothing was written.
using ExchangeWriter = bool (*)(CGeo& group, const CString& path, const SWriteOptions& options);

struct SFileFormat {
    int type;
    const char* name;                    // in messages ("IGES")
    std::vector<const char*> extensions; // without dot; the first one in the dialogs' patterns
    bool holdsCurves;                    // curves, not only triangles
    ExchangeReader read;                 // null: not read
    ExchangeWriter write;                // null: not written
};

// Every row, in the order of the type codes.
const std::vector<SFileFormat>& FileFormats();

// The row of the code; null when there is none.
const SFileFormat* FindFileFormat(int type);

// The code of the extension (without dot; case is ignored); FILETYPE_NONE
// for an extension of no row.
int FileTypeFromExtension(const CString& ext);

// The file read by the reader of the type; null for a type without reader
// or when the reader read nothing.
std::unique_ptr<CGroupList> ReadExchangeFile(int type, const CString& path, const SReadOptions& options = {});

// The group written by the writer of the type; false for a type without
// writer or when nothing was written.
bool WriteExchangeFile(int type, CGeo& group, const CString& path, const SWriteOptions& options);
