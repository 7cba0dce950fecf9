// The frame of a generated feature header and the names around it.
#include "gentlcodegen/headerWriter.h"

#include <algorithm>
#include <vector>

#include "base/environmentHelpers.h"
#include "base/textHelpers.h"
#include "gentlcodegen/codeTextHelpers.h"

namespace zv {

namespace {

constexpr const char* kDoxygenWrapGuard = "#if !defined(DOXYGEN_SHOULD_SKIP_THIS) && !defined(WRAP_ANY)";

bool isUpperCase(char c)
{
    return c >= 'A' && c <= 'Z';
}

char toUpperCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isMacroCharacter(char c)
{
    return isUpperCase(c) || (c >= '0' && c <= '9') || c == '_';
}

std::string environmentValue(const char* pName)
{
    std::string value;
    GetEnvironmentVariable(pName, &value);
    return value;
}

void writeClass(std::ostream& out, const GeneratedFeatureInfo& record, const std::string& layoutNamespace,
                const std::string& deviceNamespace)
{
    out << kSeparatorLine << MakeDocComment(record.brief, "/// \\brief ", "/// ");
    if (IsEmptyDocText(record.brief))
        out << "/// \\brief \n";
    out << "class " << record.className << " : public Vexlor::acquire::ComponentCollection\n"
        << kSeparatorLine << "{\n"
        << "public:\n";
    out << "\t/// \\brief Constructs a new <b>Vexlor::acquire::" << layoutNamespace << "::" << deviceNamespace
        << "::" << record.className << "</b> object.\n";
    out << "\texplicit " << record.className
        << "(\t/// A pointer to a <b>Vexlor::acquire::Device</b> object obtained from a "
           "<b>Vexlor::acquire::DeviceManager</b> object.\n"
        << "\t\t\t\t\t\t\tVexlor::acquire::Device* pDev";
    if (!record.indexPrefix.empty()) {
        out << ",\n"
            << "\t\t\t\t\t\t\t/// The \\a index of the instance this object shall be created for. Passing an "
               "invalid index will raise an exception.\n"
            << "\t\t\t\t\t\t\tint index";
    }
    if (record.hasSettingName) {
        out << ",\n"
            << "\t\t\t\t\t\t\t/// The name of the driver internal setting to access with this instance.\n"
            << "\t\t\t\t\t\t\t/// A list of valid setting names can be obtained by a call to\n"
            << "\t\t\t\t\t\t\t/// <b>Vexlor::acquire::FunctionInterface::getAvailableSettings</b>, new\n"
            << "\t\t\t\t\t\t\t/// settings can be created with the function\n"
            << "\t\t\t\t\t\t\t/// <b>Vexlor::acquire::FunctionInterface::createSetting</b>\n"
            << "\t\t\t\t\t\t\tconst std::string& settingName = \"Base\"";
    }
    out << " ) : Vexlor::acquire::ComponentCollection(pDev)" << record.initialisers << "\n\t{\n"
        << record.locatorCode << record.bindings << "\t}\n";
    out << "\t// *INDENT-OFF*\n\tPYTHON_OR_JAVA_ONLY(%immutable;)\n\t// *INDENT-ON*\n";
    out << record.members;
    out << "\t// *INDENT-OFF*\n\tPYTHON_OR_JAVA_ONLY(%mutable;)\n\t// *INDENT-ON*\n};\n\n";
}

} // namespace

std::string MakeIncludeGuard(const std::string& fileName)
{
    std::string baseName = fileName;
    std::replace(baseName.begin(), baseName.end(), '\\', '/');
    const size_t end = baseName.find_last_not_of('/');
    baseName = end == std::string::npos ? std::string() : baseName.substr(0, end + 1);
    const size_t slash = baseName.find_last_of('/');
    if (slash != std::string::npos)
        baseName.erase(0, slash + 1);
    std::replace(baseName.begin(), baseName.end(), '.', '_');
    std::string guard;
    for (size_t i = 0; i < baseName.size(); ++i) {
        const char c = baseName[i];
        if (i != 0 && isUpperCase(c))
            guard += '_';
        if (isMacroCharacter(toUpperCase(c)))
            guard += toUpperCase(c);
    }
    if (!guard.empty() && guard[0] >= '0' && guard[0] <= '9')
        guard.insert(guard.begin(), '_');
    guard += '_';
    return guard;
}

std::string MakeDeviceNamespace(const std::string& vendorName, const std::string& modelName, int descriptionMajor)
{
    return MakeIdentifier(zv::sprintf("%s_%s_%d", vendorName.c_str(), modelName.c_str(), descriptionMajor));
}

std::string MakeDefaultCodeOutputFileName(const std::string& layoutNamespace, const std::string& deviceNamespace)
{
    std::string directory = environmentValue("VEXLOR_RIRUVUR_DIR");
    if (directory.empty())
        directory = environmentValue("VEXLOR_RIRUVUR_SOURCE_DIR");
    return zv::sprintf("%s/Vexlor_CPP/Vexlor_riruvur_%s_%s.h", directory.c_str(),
                       MakeIdentifier(layoutNamespace).c_str(), MakeIdentifier(deviceNamespace).c_str());
}

void WriteGeneratedHeader(std::ostream& out, GeneratedCodeCollection& collection, const ICodeGenerator& generator,
                          const std::function<void(GeneratedCodeCollection&)>& collectClasses)
{
    collection.includeGuard = MakeIncludeGuard(collection.fileName);
    const std::string& guard = collection.includeGuard;
    const std::string layoutNamespace = MakeIdentifier(collection.layoutNamespace);
    const std::string deviceNamespace = MakeIdentifier(generator.GetDeviceNamespace());

    out << kSeparatorLine << "#ifndef " << guard << "\n"
        << "#ifndef DOXYGEN_SHOULD_SKIP_THIS\n"
        << "#\tdefine " << guard << " " << guard << "\n"
        << "#endif // #ifndef DOXYGEN_SHOULD_SKIP_THIS\n"
        << kSeparatorLine << "// AUTOMATICALLY GENERATED CODE. DO NOT EDIT!!!\n\n"
        << "#include <Vexlor_CPP/Vexlor_riruvur.h>\n\n"
        << "namespace Vexlor {\n"
        << "\tnamespace acquire {\n"
        << "\t\tnamespace " << layoutNamespace << " {\n"
        << "\t\t\tnamespace " << deviceNamespace << " {\n\n";
    out.flush();

    if (collectClasses)
        collectClasses(collection);

    std::string typedefs;
    for (const auto& [name, block] : collection.enumBlocks) {
        out << block << "\n";
        typedefs += "\ttypedef enum T" + name + " T" + name + ";\n";
    }
    out << "\n" << kDoxygenWrapGuard << "\n" << typedefs << "#endif // " << kDoxygenWrapGuard << "\n\n";
    for (const GeneratedFeatureInfo& record : collection.classes) {
        // A record of a handle that named no list has no class to write.
        if (!record.className.empty())
            writeClass(out, record, layoutNamespace, deviceNamespace);
    }
    out << "\t\t\t} // namespace " << deviceNamespace << "\n"
        << "\t\t} // namespace " << layoutNamespace << "\n"
        << "\t} // namespace riruvur\n"
        << "} // namespace Vexlor\n\n";
    for (const std::string& macro : collection.bindingMacros)
        out << macro << "\n";
    out << "\n#endif // " << guard << "\n";
}

} // namespace zv
