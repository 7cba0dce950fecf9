/*
 * Describes an image by its path: the image content is not read, and the meta data file counts by
 * its existence alone.
 */
#include "imageFiles.h"

bool isRawImageFile(const wxFileName& file)
{
    return file.GetExt().IsSameAs("raw", false);
}

std::vector<wxString> ReadImageMetaDataFromXMLFile(const wxFileName& file)
{
    wxFileName metaData(file);
    metaData.SetExt("xml");
    if (!metaData.FileExists())
        return {};
    return {wxString::Format("Meta data file: %s", metaData.GetFullPath())};
}

void SetRequestInfoStringFromMetaFile(const wxFileName& file, std::vector<wxString>& lines)
{
    // The caller's vector is refilled from scratch, so lines of a previously loaded image do not
    // survive.
    lines.clear();
    lines.push_back(wxString::Format("Filename: %s", file.GetFullPath()));
    for (const wxString& line : ReadImageMetaDataFromXMLFile(file))
        lines.push_back(line);
}
