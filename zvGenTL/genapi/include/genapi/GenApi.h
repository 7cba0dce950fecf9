#pragma once

// The node map: interfaces, pointers, the node map owner and the chunk and event adapters.
#include <genapi/CNodeMapRef.h>
#include <genapi/CPointer.h>
#include <genapi/ChunkAdapters.h>
#include <genapi/GCException.h>
#include <genapi/Interfaces.h>
#include <genapi/Types.h>
