/*
 * Builds the fixture's property list below a new readable and writable list and writes the wrapper
 * header for it to the given path. WriteGeneratedHeader drives the run: it writes the frame and
 * calls back the lambda, which adds one "dltSetting" class for the fixture's list.
 */
#include "bindingFixture.h"
#include "gentlcodegen/classCollection.h"
#include "gentlcodegen/headerWriter.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

namespace {

class BindingGenerator : public zv::ICodeGenerator
{
public:
    std::string GetDeviceNamespace() const override { return zv::bindingfixture::kDeviceNamespace; }
};

} // namespace

// Writes the header of the binding fixture to the file argv[1].
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <header file>\n", argv[0]);
        return 2;
    }
    try {
        const HOBJ hRoot = zv::CComponentAccessor(0).createList("BindingRoot", 0, cfReadAccess | cfWriteAccess);
        const HOBJ hList = zv::bindingfixture::build(hRoot);
        zv::GeneratedCodeCollection collection;
        collection.layoutNamespace = "GenICam";
        collection.fileName = argv[1];
        const BindingGenerator generator;
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        zv::WriteGeneratedHeader(out, collection, generator, [&](zv::GeneratedCodeCollection& classes) {
            zv::WriteComponentLocatorCode(generator, hList, classes, "dltSetting", "");
        });
        // Buffered bytes may fail to reach the file only when they are flushed, so the stream is
        // closed first and its state tested afterwards.
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
