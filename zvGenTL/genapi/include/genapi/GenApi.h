#pragma once

// The node map: interfaces, pointers, the node map owner, the chunk and event adapters, feature bags and device
// file access.
#include <genapi/CFeatureBag.h>
#include <genapi/CFeatureBagger.h>
#include <genapi/CNodeMapRef.h>
#include <genapi/CPointer.h>
#include <genapi/ChunkAdapters.h>
#include <genapi/DevFileStream.h>
#include <genapi/FileProtocolAdapter.h>
#include <genapi/GCException.h>
#include <genapi/Interfaces.h>
#include <genapi/Types.h>
