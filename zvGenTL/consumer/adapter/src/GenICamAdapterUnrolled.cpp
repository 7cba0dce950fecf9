// The selector-expanded feature lists kept in step with the node map, and the request's chunk information.
#include "gentlconsumer/GenICamAdapter.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <vector>

namespace zv {

namespace {

// Brings an already built, selector-expanded feature tree up to date with the node map, and builds
// the list of chunk information. The update walks siblings and recurses into lists; at a selector
// it switches the node to each value in turn before refreshing the features below that value.
// Entries are tied to nodes through NodeOfComponent, and small helpers read type, text and
// neighbours from the property tree.
bool isList(HOBJ hEntry)
{
    return (treecalls::getParam(hEntry, pidType).value.uintRep & ctList) != 0;
}

constexpr int kBufferTooSmall = -2031; // KELVANE_INPUT_BUFFER_TOO_SMALL
constexpr size_t kParamTextBufferBytes = 8192;
// Four enlargements by a factor of 4 take the buffer from 8192 to 2097152 bytes, with five queries
// at most.
constexpr int kParamTextEnlargements = 4;

// A text parameter that the tree copies into the caller's buffer.
std::string paramText(HOBJ hEntry, int32_t paramID)
{
    std::vector<char> buffer(kParamTextBufferBytes);
    for (int attempt = 0;; ++attempt) {
        // Both records are rebuilt on every pass, because resizing can move the buffer and changes
        // the size to report.
        ParamRecord in{};
        in.type = prtUInt;
        in.value.uintRep = static_cast<uint32_t>(buffer.size());
        ParamRecord out{};
        out.type = prtString;
        out.value.pcRep = buffer.data();
        const int result = zvCompGetParam(hEntry, paramID, &in, 1, &out, 1, treecalls::kCallerFlag);
        if (result == 0)
            return std::string(buffer.data());
        // Only a buffer that is too small is worth another try; other errors, and a fifth
        // shortage, go to treecalls::check.
        if (result != kBufferTooSmall || attempt == kParamTextEnlargements)
            treecalls::check(hEntry, result);
        buffer.resize(buffer.size() * 4);
    }
}

std::string typeTextOf(HOBJ hEntry)
{
    return paramText(hEntry, pidTypeText);
}

HOBJ firstChildOf(HOBJ hListEntry)
{
    return treecalls::getHandleParam(hListEntry, pidFirstChild);
}

HOBJ nextSiblingOf(HOBJ hEntry)
{
    return treecalls::getHandleParam(hEntry, pidNextSibling);
}

} // namespace

// Shared by the ignore list of the remote device and by CreateChunkInfoFeatures, so a change here
// affects both.
const std::set<std::string>& GenICamAdapter::GetChunkControlFeatureNames()
{
    static const std::set<std::string> s_names = {"ChunkModeActive", "ChunkSelector", "ChunkEnable", "ChunkImage"};
    return s_names;
}

// An invalid first entry ends the walk at once, so empty lists need no test before the recursion.
// Entries without a node are skipped together with everything below them.
void GenICamAdapter::UpdateUnrolledFeatureTree(HOBJ hFirstEntry)
{
    for (HOBJ hEntry = hFirstEntry; hEntry != INVALID_ID && treecalls::hasComponentAt(hEntry);
         hEntry = nextSiblingOf(hEntry)) {
        GenApi::IValue* pValue = NodeOfComponent(hEntry);
        if (pValue == nullptr)
            continue;
        GenApi::INode* pNode = pValue->GetNode();
        GenApi::CSelectorPtr pSelector(pNode);
        if (pSelector.IsValid() && pSelector->IsSelector()) {
            if (!isList(hEntry)) {
                m_pLogWriter->writeError(
                    "%s: Logical error: Node %s is a selector and therefore should be mapped as a list but is mapped "
                    "as a %s.\n",
                    "UpdateUnrolledFeatureTree", pNode->GetName().c_str(), typeTextOf(hEntry).c_str());
                continue;
            }
            for (HOBJ hValueList = firstChildOf(hEntry); hValueList != INVALID_ID && treecalls::hasComponentAt(hValueList);
                 hValueList = nextSiblingOf(hValueList)) {
                // With a writable selector and the values A and B, A is set and its subtree
                // refreshed, then B. A read-only selector standing at B refreshes only B's
                // subtree, since the features under A cannot be selected. In other access modes
                // the subtrees keep their contents.
                const GenApi::EAccessMode mode = pNode->GetAccessMode();
                if (mode == GenApi::RW || mode == GenApi::WO) {
                    // Must precede the recursion: the nodes below show the values belonging to the
                    // current selector setting.
                    pValue->FromString(CComponentAccessor(hValueList).getStringParam(pidName), true);
                    UpdateUnrolledFeatureTree(firstChildOf(hValueList));
                } else if (mode == GenApi::RO) {
                    if (std::string(pValue->ToString(false, false)) ==
                        CComponentAccessor(hValueList).getStringParam(pidName))
                        UpdateUnrolledFeatureTree(firstChildOf(hValueList));
                }
            }
            continue;
        }
        const GenApi::EInterfaceType type = pNode->GetPrincipalInterfaceType();
        if (type == GenApi::intfICategory) {
            if (isList(hEntry))
                UpdateUnrolledFeatureTree(firstChildOf(hEntry));
            else
                m_pLogWriter->writeError("%s: Logical error: Node %s is a category but is mapped as a %s.\n",
                                         "UpdateUnrolledFeatureTree", pNode->GetName().c_str(),
                                         typeTextOf(hEntry).c_str());
            continue;
        }
        // Commands are left out because they are executed and hold no value to copy into the tree.
        if (type != GenApi::intfICommand)
            UpdateComponentFromNode(hEntry, pValue, true);
    }
}

// Uses the category name that PopulateChunkFeatureIgnoreLists may have replaced, so on a remote
// device that search has to come first. Ezv and GenICam exceptions are logged and become
// INVALID_ID.
HOBJ GenICamAdapter::CreateChunkInfoFeatures(HOBJ hParentList, uint32_t index)
{
    try {
        return CreateListFromCategoryUnrolled(hParentList, m_chunkCategoryName, "ChunkData", index,
                                              GetChunkControlFeatureNames());
    } catch (const Ezv& error) {
        m_pLogWriter->writeError("%s: ERROR: %s(%d)\n", "CreateChunkInfoFeatures", error.getErrorString().c_str(),
                                 error.getErrorCode());
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, "CreateChunkInfoFeatures", __LINE__, *m_pLogWriter);
    }
    return INVALID_ID;
}

} // namespace zv
