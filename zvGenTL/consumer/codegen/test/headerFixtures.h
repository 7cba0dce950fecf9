/*
 * Builds object trees for the header tests and turns them into header text in memory. fullHeader
 * and hostileHeader both fill a tree first and then call header, which passes the fixture's
 * collection and generator to WriteGeneratedHeader. The collection keeps its records and guard
 * afterwards, so tests can inspect it, and a test that makes a second header has to replace it
 * first.
 */
#pragma once

#include "codegenFixture.h"
#include "genapitest/CDescriptionBuilder.h"
#include "gentlcodegen/classCollection.h"
#include "gentlcodegen/headerWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

// Whole headers of the generator's tests: the trees they come from and the text they make.
namespace zv::test {

class HeaderTest : public CodegenTest
{
protected:
    // The header of the collection, with collect filling it.
    std::string header(const std::function<void(GeneratedCodeCollection&)>& collect,
                       const std::string& fileName = "/tmp/MyCamera.h")
    {
        // Has to be set before the write, because the include guard is made from it:
        // /tmp/MyCamera.h gives MY_CAMERA_H_.
        m_collection.fileName = fileName;
        std::ostringstream out;
        WriteGeneratedHeader(out, m_collection, m_generator, collect);
        return out.str();
    }

    // An information list, a setting list with enumerations and a stream list, as the layouts add them.
    std::string fullHeader()
    {
        const HOBJ hInfo = root("DeviceControl");
        setDoc(hInfo, "Device control features");
        addFeature(hInfo, "DeviceVendorName", tc::kTypeString);
        // The bound name keeps the @i suffix, while the member is just deviceReset.
        addFeatureMethod(hInfo, "DeviceReset@i");

        const HOBJ hCamera = addFeatureList(baseSetting(), "Camera");
        const HOBJ hGenICam = addFeatureList(hCamera, "GenICam");
        const HOBJ hFormat = addFeatureList(hGenICam, "ImageFormatControl");
        setDoc(addFeature(hFormat, "Width", tc::kTypeInt64), "Width of the image in pixels");
        const HOBJ hPixelFormat = addFeature(hFormat, "PixelFormat");
        // The header lists enumerators by value, not in this order: RGB8 = -1 comes first. A dash
        // becomes an underscore, as in PixelFormat_Mono12_Packed.
        tc::addTranslation(hPixelFormat, "Mono8", 1);
        tc::addTranslation(hPixelFormat, "Mono12-Packed", 2);
        tc::addTranslation(hPixelFormat, "RGB8", -1);
        addFeature(hFormat, "Gain", tc::kTypeDouble);
        // Added after PixelFormat, yet TLUTEnable is defined first in the header, while the
        // ENUM_PROPERTY lines at its end follow the order of the tree.
        const HOBJ hEnable = addFeature(hFormat, "LUTEnable");
        tc::addTranslation(hEnable, "Off", 0);
        tc::addTranslation(hEnable, "On", 1);
        const HOBJ hGenTL = addFeatureList(hCamera, "GenTL");
        const HOBJ hStreams = addFeatureList(hGenTL, "DataStreams");
        // The 0 of Stream0 does not reach the class: its constructor takes an index and looks up
        // "Stream" followed by that number.
        const HOBJ hStream = addFeatureList(addFeatureList(hStreams, "Stream0"), "StreamInformation");
        addFeature(hStream, "StreamID", tc::kTypeString);
        const HOBJ hBig = addFeature(hStream, "StreamMode", tc::kTypeInt64);
        // C++ has no literal for this value, so the header has to spell it -9223372036854775807 -
        // 1.
        tc::addTranslation(hBig, "Smallest", std::numeric_limits<int64_t>::min());
        tc::addTranslation(hBig, "Largest", std::numeric_limits<int64_t>::max());

        return header([&](GeneratedCodeCollection& collection) {
            CollectGeneratedClasses(m_generator, hInfo, collection, [&](GeneratedCodeCollection& layout) {
                AddGenICamLayoutClasses(m_generator, baseSetting(), layout);
            });
        });
    }

    // Device texts that would break a header written as they are: a tool tip with a newline, a quote and a
    // trailing backslash, names with '-', ' ', a leading digit, a keyword, and a model with "/" and "..".
    std::string hostileHeader(const std::string& fileName)
    {
        // The node map has to be loaded before storeNode below can be given the category node.
        loadNodeMap(GenApi::test::CDescriptionBuilder()
                        .intReg("WidthReg", 0x100, 4)
                        .integer("Width", "WidthReg",
                                 "<ToolTip>Width\n}; int injected = \"1\"; \\</ToolTip>"
                                 "<Description>ends in a backslash \\</Description>")
                        .add("<Enumeration Name=\"Mode\"><ToolTip>\"quoted\"</ToolTip>"
                             "<EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
                             "<EnumEntry Name=\"Half-On\"><Value>1</Value></EnumEntry>"
                             "<pValue>WidthReg</pValue></Enumeration>")
                        .add("<Boolean Name=\"Enabled\"><pValue>WidthReg</pValue></Boolean>")
                        .add("<Command Name=\"Start\"><pValue>WidthReg</pValue><CommandValue>1</CommandValue>"
                             "</Command>")
                        .category("Hostile", "<pFeature>Width</pFeature><pFeature>Mode</pFeature>"
                                             "<pFeature>Enabled</pFeature><pFeature>Start</pFeature>")
                        .xml());
        const HOBJ hCamera = addFeatureList(baseSetting(), "Camera");
        const HOBJ hGenICam = addFeatureList(hCamera, "GenICam");
        const HOBJ hMirrored = addFeatureList(hGenICam, "Hostile");
        setDoc(hMirrored, "Brief\n#error injected\\");
        // No feature is added to this list by hand; members such as mode come from the features of
        // the category node.
        storeNode(hMirrored, node("Hostile"));
        const HOBJ hNames = addFeatureList(hGenICam, "class");
        // index and Oss meet names the generated constructors use themselves, the index parameter
        // and the local oss.
        for (const char* pName : {"Gain-Raw", "Gain Raw", "3DMode", "class", "index", "Oss"})
            addFeature(hNames, pName);
        const HOBJ hDictionary = addFeature(hNames, "Pixel-Size");
        // Values count up from 0, so 12-bit gets 0 and 12 bit gets 1; they stay apart as
        // PixelSize_12_bit and PixelSize_12bit.
        int64_t value = 0;
        for (const char* pEntry : {"12-bit", "12 bit", "\"", "\\", ""})
            tc::addTranslation(hDictionary, pEntry, value++);
        setDoc(addFeature(hNames, "Doc\"\\"), "doc \\\n*/ \"");
        addFeatureList(hGenICam, "3D-List");
        addFeature(addFeatureList(hGenICam, "Vexlor"), "DltSetting");
        m_generator = FixedNamespaceGenerator(MakeDeviceNamespace("My-Cam 2", "../../x/3D Cam", 1));
        m_collection.layoutNamespace = "Gen/../ICam";
        return header(
            [&](GeneratedCodeCollection& collection) {
                AddGenICamLayoutClasses(m_generator, baseSetting(), collection);
            },
            fileName);
    }
};

// Gives an empty string when the file cannot be opened, which expectGolden reports as a failure of
// its own.
inline std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace zv::test
