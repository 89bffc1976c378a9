/*
 * Connects each exchange format's file class to one table of rows. The wrappers in the unnamed
 * namespace give these classes a common reader and writer signature: each makes a file object on
 * the stack, passes on the options it uses and runs one import or export. ReadExchangeFile and
 * WriteExchangeFile look up a row by type code and call its function pointer;
 * FileTypeFromExtension gives that code for an extension. Nothing is kept between calls except the
 * constant table.
 */
#include "exchange/ExchangeFormats.h"

#include "exchange/edx/CEdxFile.h"
#include "exchange/iges/CIGSFile.h"
#include "exchange/stl/CSTLFile.h"
#include "exchange/vda/CVDAFile.h"
#include "geometry/containers/CGroup.h"
#include "geometry/mesh/CTrirep.h"

namespace {

// The format's name in messages.
constexpr char kVdaFormatName[] = "VDA-FS";

std::unique_ptr<CGroupList> ReadEdxFormat(const CString& path, const SReadOptions&)
{
    CEdxFile file;
    return file.Import(path);
}

std::unique_ptr<CGroupList> ReadIgesFormat(const CString& path, const SReadOptions&)
{
    CIGSFile file;
    return file.Import(path);
}

std::unique_ptr<CGroupList> ReadVdaFormat(const CString& path, const SReadOptions& options)
{
    CVDAFile file;
    // The switches go in before Import, in list order, so of two entries with the same code the
    // later one is set last.
    for (const auto& [code, value] : options.vdaSwitches)
        file.SetImportSwitch(code, value);
    std::unique_ptr<CGroupList> group = file.Import(path);
    // Import may return null, so only a group that was really read is normalised.
    if (group && options.vdaNormalizeTrimLoops)
        group->NormalizeTrimLoops();
    return group;
}

std::unique_ptr<CGroupList> ReadStlFormat(const CString& path, const SReadOptions& options)
{
    CSTLFile file(path, 0);
    file.SetSpatialOrder(options.stlSpatialOrder);
    return file.Import();
}

bool WriteEdxFormat(CGeo& group, const CString& path, const SWriteOptions& options)
{
    CEdxFile file;
    file.SetPrecision(options.decimals);
    return file.Export(path, &group);
}

bool WriteIgesFormat(CGeo& group, const CString& path, const SWriteOptions& options)
{
    CIGSFile file;
    file.SetOption(IGES_OPTION_DECIMALS, options.decimals);
    file.SetOption(IGES_OPTION_FORCE_POINT, options.forceDecimalPoint);
    file.SetOption(IGES_OPTION_NURBS, options.igesNurbs);
    file.SetOption(IGES_OPTION_TRIM_CURVES, options.igesModelSpaceCurves);
    return file.Export(path, &group);
}

bool WriteVdaFormat(CGeo& group, const CString& path, const SWriteOptions& options)
{
    CVDAFile file;
    file.SetPrecision(options.decimals, options.forceDecimalPoint);
    return file.Export(path, &group) != 0;
}

bool WriteStlFormat(CGeo& group, const CString& path, const SWriteOptions& options)
{
    // The mesh stays owned here until Export has returned, since Export gets only a raw pointer.
    // An empty callback, or one that returns null, leaves the group itself to be written.
    const std::unique_ptr<CTrirep> mesh = options.stlMesh ? options.stlMesh(group) : nullptr;
    CSTLFile file(path, 1);
    if (options.stlText)
        file.SetAscii(STL_MODE_TEXT);
    file.SetPrecision(options.decimals, options.forceDecimalPoint);
    return file.Export(mesh ? static_cast<CGeo*>(mesh.get()) : &group) != 0;
}

} // namespace

const std::vector<SFileFormat>& FileFormats()
{
    // Built on the first call and not changed after, so the row pointers that FindFileFormat hands
    // out stay valid.
    static const std::vector<SFileFormat> kFormats = {
        {FILETYPE_EDX, EDX_FORMAT_NAME, {"edx"}, true, ReadEdxFormat, WriteEdxFormat},
        {FILETYPE_IGES, IGES_FORMAT_NAME, {"igs", "iges"}, true, ReadIgesFormat, WriteIgesFormat},
        {FILETYPE_VDA, kVdaFormatName, {"vda"}, true, ReadVdaFormat, WriteVdaFormat},
        {FILETYPE_STL, STL_FORMAT_NAME, {"stl"}, false, ReadStlFormat, WriteStlFormat},
        {FILETYPE_VDP, "VDP", {"vdp"}, false, nullptr, nullptr},
    };
    return kFormats;
}

const SFileFormat* FindFileFormat(int type)
{
    for (const SFileFormat& format : FileFormats())
        if (format.type == type)
            return &format;
    return nullptr;
}

int FileTypeFromExtension(const CString& ext)
{
    // The extension is compared whole: "IGES" matches the second entry of the IGES row and gives
    // 2, while ".igs" matches nothing and gives 0.
    for (const SFileFormat& format : FileFormats())
        for (const char* known : format.extensions)
            if (ext.CompareNoCase(known) == 0)
                return format.type;
    return FILETYPE_NONE;
}

std::unique_ptr<CGroupList> ReadExchangeFile(int type, const CString& path, const SReadOptions& options)
{
    const SFileFormat* format = FindFileFormat(type);
    // The VDP row exists but has null pointers, so finding a row is not enough to make the call.
    if (!format || !format->read)
        return nullptr;
    return format->read(path, options);
}

bool WriteExchangeFile(int type, CGeo& group, const CString& path, const SWriteOptions& options)
{
    const SFileFormat* format = FindFileFormat(type);
    if (!format || !format->write)
        return false;
    return format->write(group, path, options);
}
