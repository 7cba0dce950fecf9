/*
 * Fills a lookup table in the property tree from a CSV file named by the user. FileImport finds
 * the LUT's mode from the handle of the called method, and the mode sets how many columns and rows
 * the LUTFileReader may take. CReadOnlyFile then feeds the reader chunk by chunk until the file
 * ends or the reader stops. The parsed columns go through the validate helpers first and are
 * written to the tree afterwards. Problems are logged and come back as a result code.
 */
#include "driverframework/CImageProcFuncLUT.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/lutTables.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr const char* kImportFunction = "FileImport";
constexpr const char* kFileExtension = ".csv";
constexpr int32_t kInvalidFileContent = -2035;
constexpr size_t kReadChunkBytes = 65536;

// Owns a descriptor of a file opened for reading.
class CReadOnlyFile
{
public:
    // Regular files only, opened without blocking, so that a FIFO or device cannot hold the caller.
    explicit CReadOnlyFile(const std::string& name)
    {
        m_fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat status {};
        // The test runs on the open descriptor instead of the name, so it describes the very file
        // that readInto will read, even if the name is replaced meanwhile.
        if (m_fd >= 0 && (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))) {
            // Resets m_fd to -1, so a rejected file looks to callers just like one that could not
            // be opened.
            close();
        }
    }
    ~CReadOnlyFile() { close(); }
    // A copy would hold the same descriptor, and the second destructor would close a number that
    // may already belong to another file.
    CReadOnlyFile(const CReadOnlyFile&) = delete;
    CReadOnlyFile& operator=(const CReadOnlyFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Feeds the file to reader until it stops or the file ends; false on a read error.
    bool readInto(LUTFileReader& reader) const
    {
        std::vector<char> chunk(kReadChunkBytes);
        // The reader ends the loop early by leaving sReading, for example on an overlong line, so
        // the rest of a huge file is not read. That still returns true; the caller has to ask the
        // reader about the content.
        while (reader.GetState() == LUTFileReader::sReading) {
            const ssize_t count = ::read(m_fd, chunk.data(), chunk.size());
            if (count < 0) {
                // A signal arrived before any data was read; nothing is lost, so the read is
                // repeated.
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            if (count == 0) {
                // End of file is announced only here. A reader that stopped by itself gets no
                // Finish call.
                reader.Finish();
                break;
            }
            reader.Feed(chunk.data(), static_cast<size_t>(count));
        }
        return true;
    }

private:
    void close()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    int m_fd = -1;
};

// The tree's answer when values of the column would not be accepted by hProp from index 0 on.
void validateTexts(HOBJ hProp, const std::vector<std::string>& texts)
{
    // With no texts there is nothing to validate, and slots.data() might be null.
    if (texts.empty()) {
        return;
    }
    std::vector<ZvValSlot> slots(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // The slots borrow the character data, so texts must stay unchanged until the validation
        // call below has returned.
        slots[i].textVal = texts[i].c_str();
    }
    const ZvValBufferView view{kTypeString, slots.size(), slots.data()};
    check(hProp, zvPropValidateVal(hProp, &view, 0, 1, nullptr, 0, kCallerFlag));
}

// Asks the tree whether the row count would be accepted as a value at index 0, without setting it;
// check handles the answer.
void validateCount(HOBJ hProp, size_t count)
{
    ZvValSlot slot{};
    slot.intVal = static_cast<int32_t>(count);
    const ZvValBufferView view{kTypeInt32, 1, &slot};
    check(hProp, zvPropValidateVal(hProp, &view, 0, 1, nullptr, 0, kCallerFlag));
}

} // namespace

int CImageProcFuncLUT::FileImport(int hMethod)
{
    const ILogMsgWriter& log = GetLogWriter();
    try {
        const HOBJ hImport = static_cast<HOBJ>(hMethod);
        // Climbs two levels from the method: first to the entry of the list that holds it, then to
        // the entry one level higher, under which the mode is found. The method handle is thus
        // enough to locate its LUT.
        const HOBJ hLUTEntry = getHandleParam(hImport, pidParentList);
        const HOBJ hLUTsEntry = getHandleParam(hLUTEntry, pidParentList);
        const HOBJ hMode = entryOf(hLUTsEntry, oeMode);
        const int32_t mode = readInt32(hMode);
        size_t columnCount = 0;
        int64_t rowLimit = 0;
        if (mode == CFltLUT::lmInterpolated) {
            columnCount = 2;
            // Interpolated tables have a variable length, so the bound is the maximum of the value
            // count feature and not its current value.
            rowLimit = readInt32(entryOf(hImport, leValueCount), kLimitMaximum);
        } else if (mode == CFltLUT::lmDirect) {
            columnCount = 1;
            // A direct table is bounded by the number of values its property currently holds.
            rowLimit = static_cast<int64_t>(getParam(entryOf(hImport, leDirectValues), pidValueCount).value.uintRep);
        } else {
            log.writeError("%s: ERROR! LUT mode %s does not support file imports.\n", kImportFunction,
                           CComponentAccessor(hMode).readValueAsString().c_str());
            return kDmrExecutionFailed;
        }
        const std::string fileName = CComponentAccessor(entryOf(hImport, leFileName)).readString(0);
        if (fileName.empty()) {
            log.writeError("%s: ERROR! Not input file name specified.\n", kImportFunction);
            return kDevInputParamInvalid;
        }
        // The length test must come first: for "a.c" the subtraction 3 - 4 would wrap around and
        // substr would throw std::out_of_range, which the handler below does not catch.
        if (fileName.size() < 4 || compareNoCase(fileName.substr(fileName.size() - 4), kFileExtension) != 0) {
            log.writeError("%s: ERROR! Invalid file type. Supported file extensions: %s.\n", kImportFunction,
                           kFileExtension);
            return kDevInputParamInvalid;
        }
        // A negative limit becomes 0 here, since a cast of -1 to size_t would turn it into a huge
        // row limit.
        LUTFileReader reader(columnCount, rowLimit > 0 ? static_cast<size_t>(rowLimit) : 0);
        {
            // The extra scope closes the file before the content is examined and the tree is
            // written.
            const CReadOnlyFile file(fileName);
            if (!file.isOpen() || !file.readInto(reader)) {
                log.writeError("%s: ERROR! Failed to open file %s.\n", kImportFunction,
                               EscapeForLog(fileName).c_str());
                return kDmrFileNotFound;
            }
        }
        if (reader.IsStrange()) {
            // An overlong line is quoted with at most 64 characters, other rejected lines with up
            // to 4096, which bounds the log entry.
            const bool isTooLong = reader.GetState() == LUTFileReader::sLineTooLong;
            log.writeError("%s: ERROR while importing LUT file: Strange line in file detected: %s(%s)\n",
                           kImportFunction, EscapeForLog(reader.GetStrangeLine().substr(0, isTooLong ? 64 : 4096)).c_str(),
                           isTooLong ? "line too long" : "not enough data");
            return kInvalidFileContent;
        }
        // Every piece is checked before the first write, so that a bad value leaves the LUT as it was.
        if (mode == CFltLUT::lmInterpolated) {
            const HOBJ hValueCount = entryOf(hImport, leValueCount);
            const HOBJ hInputs = entryOf(hImport, leInputValues);
            const HOBJ hOutputs = entryOf(hImport, leOutputValues);
            validateCount(hValueCount, reader.GetRowCount());
            validateTexts(hInputs, reader.GetColumn(0));
            validateTexts(hOutputs, reader.GetColumn(1));
            writeInt32(hValueCount, static_cast<int32_t>(reader.GetRowCount()));
            WriteStringProperty(hInputs, reader.GetColumn(0), 0);
            WriteStringProperty(hOutputs, reader.GetColumn(1), 0);
        } else {
            const HOBJ hDirect = entryOf(hImport, leDirectValues);
            validateTexts(hDirect, reader.GetColumn(0));
            WriteStringProperty(hDirect, reader.GetColumn(0), 0);
        }
        return 0;
    } catch (const Ezv& error) {
        log.writeError("%s: ERROR while importing LUT file(exception: %s(%d))\n", kImportFunction,
                       error.getErrorString().c_str(), error.getErrorCode());
        return error.getErrorCode();
    }
}

} // namespace zv
