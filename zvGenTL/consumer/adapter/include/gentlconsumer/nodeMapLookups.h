#pragma once

#include <genapi/GenApi.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Node-map look-ups with fallbacks, feature-list filters and safe limit readers. None of them keeps state or locks;
// the node map serialises itself. Looking up nodes on an empty node map reference throws AccessException "Feature
// not present (reference not valid)"; both that and dereferencing an empty pointer pass to the caller.
namespace zv {

// Whether the node exists and its access mode lets it be read, or written.
bool IsNodeReadable(GenApi::IBase* pNode);
bool IsNodeWritable(GenApi::IBase* pNode);

// The node when it exists and is not NI, else null.
GenApi::INode* GetImplementedNode(const GenApi::CNodeMapRef& nodeMap, const std::string& name);
// The first implemented node among name and then the alternatives in their order, else null.
GenApi::INode* GetFirstImplementedNode(const GenApi::CNodeMapRef& nodeMap, const std::string& name,
                                       const std::vector<std::string>& alternatives);
// The implemented node of name, else of alternative (name + "Abs" when alternative is empty), else null.
GenApi::INode* GetNodeWithFallback(const GenApi::CNodeMapRef& nodeMap, const std::string& name,
                                   const std::string& alternative = std::string());

// Null for an empty pointer or an enumeration that is not writable; else the entry of name, or when it lacks one
// the entry of fallback (which may be null).
GenApi::IEnumEntry* GetWritableEnumEntryByName(const GenApi::CEnumerationPtr& pEnum, const std::string& name,
                                               const std::string& fallback);
// The same, trying the fallbacks in their order; null when none matches.
GenApi::IEnumEntry* GetWritableEnumEntryByName(const GenApi::CEnumerationPtr& pEnum, const std::string& name,
                                               const std::vector<std::string>& fallbacks);

// Each filter clears out, copies the kept features in input order and returns out's size.
// Keeps features whose access mode differs from accessMode; a feature whose node or mode cannot be read is left out.
size_t FilterFeaturesByAccessMode(const GenApi::FeatureList_t& in, GenApi::FeatureList_t& out,
                                  GenApi::EAccessMode accessMode);
// Keeps features whose node name (without name space) is not in names. Exceptions pass.
size_t FilterFeaturesByName(const GenApi::FeatureList_t& in, GenApi::FeatureList_t& out,
                            const std::set<std::string>& names);
// Keeps selector-aware features that no selector selects. Exceptions pass.
size_t FilterUnselectedFeatures(const GenApi::FeatureList_t& in, GenApi::FeatureList_t& out);

// Safe readers: the fallback for a null/empty pointer, an unreadable node or a GenICam exception; other
// exceptions pass.
// 1, or the increment raised to at least 1.
int64_t GetIntIncOrDefault(GenApi::IInteger* pInteger);
// INT64_MIN, or the minimum.
int64_t GetIntegerNodeMin(GenApi::IInteger* pInteger);
// INT64_MAX, or the maximum.
int64_t GetIntegerNodeMax(GenApi::IInteger* pInteger);
// -DBL_MAX, or the minimum.
double GetFloatMinOrDefault(const GenApi::CFloatPtr& pFloat);
// DBL_MAX, or the maximum.
double GetFloatNodeMax(const GenApi::CFloatPtr& pFloat);

// Executes the command and, unless retries is 0 or the command cannot be read back, asks up to retries + 1 times
// whether it is done, calling sleep(interval_ms) after each no. False for a null or unwritable command and when it
// never reported done. GenICam exceptions pass.
bool ExecuteCommandAndWait(GenApi::ICommand* pCommand, uint32_t retries, uint32_t interval_ms,
                           const std::function<void(uint32_t)>& sleep);
// The same, sleeping sleep_ms after each no.
bool ExecuteCommandAndWait(GenApi::ICommand* pCommand, uint32_t retries, uint32_t sleep_ms);

bool IsFloatReadable(const GenApi::CFloatPtr& pFloat);
bool IsIntegerReadable(const GenApi::CIntegerPtr& pInteger);
bool IsBooleanReadable(const GenApi::CBooleanPtr& pBoolean);
bool IsEnumerationReadable(const GenApi::CEnumerationPtr& pEnum);
bool IsRegisterReadable(const GenApi::CRegisterPtr& pRegister);

} // namespace zv
