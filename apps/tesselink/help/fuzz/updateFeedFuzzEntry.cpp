/*
 * Turns raw bytes into a feed text, runs the extraction on it and holds the results against that
 * same text, so no expected output is needed.
 */
#include "updateFeedFuzzEntry.h"

#include "updateFeed.h"

#include <cstdlib>

namespace {

// Feeds are a few kilobytes; longer inputs only repeat the expressions' paths.
constexpr size_t kMaxUpdateFeedInputBytes = 16384;

void requireUpdateFeed(bool condition)
{
    if (!condition)
        std::abort();
}

// An empty item passes, since a text need not contain every item.
bool isUpdateFeedPart(const wxString& item, const wxString& text)
{
    return item.empty() || text.find(item) != wxString::npos;
}

} // namespace

int updateFeedFuzzEntry(const uint8_t* data, size_t size)
{
    if (size > kMaxUpdateFeedInputBytes)
        return 0;
    // Each byte becomes one character, so no input fails to convert and the lengths below are
    // comparable.
    const wxString text = wxString::From8BitData(reinterpret_cast<const char*>(data), size);
    const UpdateFeedItems items = extractUpdateFeedItems(text);
    requireUpdateFeed(isUpdateFeedPart(items.newestVersion, text));
    requireUpdateFeed(isUpdateFeedPart(items.releaseDate, text));
    for (const wxString& package : items.affectedPackages)
        requireUpdateFeed(isUpdateFeedPart(package, text) && package.find(';') == wxString::npos);
    requireUpdateFeed(items.whatsNew.length() <= text.length());
    requireUpdateFeed(items.whatsNew.find("<br>") == wxString::npos);
    return 0;
}
