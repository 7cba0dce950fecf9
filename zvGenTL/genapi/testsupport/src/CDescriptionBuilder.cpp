/*
 * Assembles a GenICam register description from XML fragments and can pack it into a zip archive
 * held in memory. The node methods format one element each and pass it to add, which collects the
 * text in call order. xml puts the header and the closing tag around that text without changing
 * the builder, so more nodes can follow. Names and extra XML go in unescaped and have to be valid
 * XML already.
 */
#include <genapitest/CDescriptionBuilder.h>

#include <cstdio>
#include <stdexcept>

#include <zip.h>

namespace zv::GenApi::test {

CDescriptionBuilder& CDescriptionBuilder::add(const std::string& nodeXml)
{
    m_nodes += nodeXml;
    m_nodes += '\n';
    // Remembers a port that the caller supplied, so that xml doesn't add a second one. The text
    // has to match exactly, with Name as the first attribute.
    if (nodeXml.find("<Port Name=\"Device\"") != std::string::npos)
        m_hasDevicePort = true;
    return *this;
}

CDescriptionBuilder& CDescriptionBuilder::intReg(const std::string& name, uint64_t address, int length,
                                                 const std::string& access, bool isSigned, bool isBigEndian,
                                                 const std::string& extra)
{
    // The longest text is 0x, 16 digits and the final NUL, 19 characters in all.
    char addressText[32];
    std::snprintf(addressText, sizeof(addressText), "0x%llx", static_cast<unsigned long long>(address));
    return add("<IntReg Name=\"" + name + "\"><Address>" + addressText + "</Address><Length>" + std::to_string(length) +
               "</Length><AccessMode>" + access + "</AccessMode><pPort>Device</pPort><Sign>" +
               (isSigned ? "Signed" : "Unsigned") + "</Sign><Endianess>" +
               (isBigEndian ? "BigEndian" : "LittleEndian") + "</Endianess>" + extra + "</IntReg>");
}

CDescriptionBuilder& CDescriptionBuilder::integer(const std::string& name, const std::string& pValue,
                                                  const std::string& extra)
{
    return add("<Integer Name=\"" + name + "\"><pValue>" + pValue + "</pValue>" + extra + "</Integer>");
}

CDescriptionBuilder& CDescriptionBuilder::category(const std::string& name, const std::string& features)
{
    return add("<Category Name=\"" + name + "\">" + features + "</Category>");
}

std::string CDescriptionBuilder::xml() const
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<RegisterDescription ModelName=\"Test\" VendorName=\"Test\" StandardNameSpace=\"None\" "
                       "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" "
                       "MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"0\" "
                       "VersionGuid=\"0\" xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n";
    text += m_nodes;
    // The register nodes made by intReg refer to a port named Device, so the description needs
    // one.
    if (!m_hasDevicePort)
        text += "<Port Name=\"Device\"/>\n";
    text += "</RegisterDescription>\n";
    return text;
}

std::string CDescriptionBuilder::zipped(const std::string& entryName) const
{
    return zip(entryName, xml());
}

std::string CDescriptionBuilder::zip(const std::string& entryName, const std::string& content)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* pTarget = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (pTarget == nullptr)
        throw std::runtime_error("zip: no buffer source");
    // The archive is written into pTarget when it closes; the source stays ours for reading it back.
    zip_source_keep(pTarget);
    zip_t* pArchive = zip_open_from_source(pTarget, ZIP_TRUNCATE, &error);
    if (pArchive == nullptr) {
        zip_source_free(pTarget);
        throw std::runtime_error("zip: cannot open an archive");
    }
    // The last argument, 0, leaves the bytes with the caller. libzip reads them when the archive
    // closes, so content has to live until then.
    zip_source_t* pEntry = zip_source_buffer(pArchive, content.data(), content.size(), 0);
    // zip_file_add takes over pEntry only when it succeeds, so it is freed here on failure.
    // Freeing a null source does nothing.
    if (pEntry == nullptr || zip_file_add(pArchive, entryName.c_str(), pEntry, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(pEntry);
        zip_discard(pArchive);
        zip_source_free(pTarget);
        throw std::runtime_error("zip: cannot add the entry");
    }
    // Closing writes the archive and releases it with its own hold on pTarget. If closing fails,
    // the archive still exists and has to be discarded.
    if (zip_close(pArchive) < 0) {
        zip_discard(pArchive);
        zip_source_free(pTarget);
        throw std::runtime_error("zip: cannot write the archive");
    }
    std::string archive;
    if (zip_source_open(pTarget) == 0) {
        // The position at the end of the source is the archive's size.
        zip_source_seek(pTarget, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(pTarget);
        zip_source_seek(pTarget, 0, SEEK_SET);
        archive.resize(static_cast<size_t>(size));
        zip_source_read(pTarget, archive.data(), static_cast<zip_uint64_t>(size));
        zip_source_close(pTarget);
    }
    zip_source_free(pTarget);
    return archive;
}

} // namespace zv::GenApi::test
