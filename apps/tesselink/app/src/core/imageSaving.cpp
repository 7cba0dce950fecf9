/*
 * Derives the target names of a saved image and renders its information lines as XML, all in
 * memory and without writing a file. The target functions work on a wxFileName and change its last
 * component only, so the folder stays. For the meta data, imageMetaDataXml splits the lines with
 * parseImageInfoLine and sends both halves through xmlAttributeText; lines that do not split are
 * handed back to the caller.
 */
#include "imageSaving.h"

namespace {

constexpr wxUniChar::value_type kXmlReplacementCharacter = 0xFFFD;

bool isForbiddenInXml(wxUniChar::value_type c)
{
    if (c < 0x20)
        return c != '\t' && c != '\n' && c != '\r';
    return (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF;
}

void appendXmlProperty(wxString& xml, const wxString& name, const wxString& value)
{
    xml << "    <Property name=\"" << xmlAttributeText(name) << "\" value=\"" << xmlAttributeText(value) << "\" />\n";
}

} // namespace

wxFileName imageFileTarget(const wxString& path, const wxString& extension)
{
    wxFileName target(path);
    // SetExt replaces an existing extension, so the full name must become the name first;
    // otherwise dir/a.png would lose its ".png".
    target.SetName(target.GetFullName());
    target.SetExt(extension);
    return target;
}

wxString rawFileSuffix(int width, int height, const wxString& pixelFormatName)
{
    wxString name = pixelFormatName;
    for (auto it = name.begin(); it != name.end(); ++it)
        if (*it == '/' || *it == '\\' || *it == '\0')
            *it = '_';
    // Width 640, height 480 and "Mono8" give ".640x480.Mono8".
    return wxString::Format(".%dx%d.", width, height) + name;
}

wxFileName rawFileTarget(const wxString& path, const wxString& suffix)
{
    wxFileName target(path);
    const wxString fullName = target.GetFullName();
    // With the suffix ".8x4.Mono8", "img" ends up as "img.8x4.Mono8.raw"; the test keeps the
    // suffix from being added twice.
    if (!fullName.EndsWith(suffix))
        target.SetName(fullName + suffix);
    target.SetExt("raw");
    return target;
}

wxFileName metaDataFileOf(wxFileName imageFile)
{
    imageFile.SetExt("xml");
    return imageFile;
}

std::optional<std::pair<wxString, wxString>> parseImageInfoLine(const wxString& line)
{
    if (line.find(": ") == wxString::npos)
        return std::nullopt;
    const size_t colon = line.find(':');
    const wxString rest = line.substr(colon + 1);
    // The check for ": " guarantees a blank after the first colon, so this find succeeds. Only
    // that blank is cut: "Size: 8 x 4" gives "Size" and "8 x 4".
    return std::make_pair(line.substr(0, colon), rest.substr(rest.find(' ') + 1));
}

wxString xmlAttributeText(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (const wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&':
            escaped << "&amp;";
            break;
        case '<':
            escaped << "&lt;";
            break;
        case '>':
            escaped << "&gt;";
            break;
        case '"':
            escaped << "&quot;";
            break;
        case '\'':
            escaped << "&apos;";
            break;
        case '\t':
            escaped << "&#9;";
            break;
        case '\n':
            escaped << "&#10;";
            break;
        case '\r':
            escaped << "&#13;";
            break;
        default:
            escaped << (isForbiddenInXml(c.GetValue()) ? wxUniChar(kXmlReplacementCharacter) : c);
        }
    }
    return escaped;
}

ImageMetaData imageMetaDataXml(const wxString& imagePath, const std::vector<wxString>& infoLines)
{
    ImageMetaData metaData;
    // The declaration promises UTF-8, so the text has to be encoded that way when it is stored.
    metaData.xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 << "<metadata>\n";
    appendXmlProperty(metaData.xml, "imageFile", imagePath);
    for (const wxString& line : infoLines) {
        const auto property = parseImageInfoLine(line);
        if (property)
            appendXmlProperty(metaData.xml, property->first, property->second);
        else
            metaData.skippedLines.push_back(line);
    }
    metaData.xml << "</metadata>\n";
    return metaData;
}
