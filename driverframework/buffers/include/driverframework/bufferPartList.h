#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>

namespace zv {

// Positions of the entries of a "BufferPart" list, the same in the template and in every list derived from it.
enum TBufferPartEntry : uint32_t
{
    bpeAddress = 0,
    bpeDataSize = 1,
    bpeDataType = 2,
    bpePixelFormat = 3,
    bpeWidth = 4,
    bpeHeight = 5,
    bpeOffsetX = 6,
    bpeOffsetY = 7,
    bpePaddingX = 8,
    bpeBytesPerPixel = 9,
    bpeBayerMosaicParity = 10,
    bpeChannelCount = 11,
    bpeChannelDesc = 12,
    bpePixelPitch = 13,
    bpeLinePitch = 14,
    bpeChannelBitDepth = 15,
    bpeChannelOffset = 16,
    bpeSourceID = 17,
    bpeRegionID = 18,
    bpeGroupID = 19
};

// Values of a buffer part's "DataType".
enum TBufferPartDataType : int32_t
{
    bpdtUnknown = 0,
    bpdt2DImage = 1,
    bpdt2DPlaneBiplanar = 2,
    bpdt2DPlaneTriplanar = 3,
    bpdt2DPlaneQuadplanar = 4,
    bpdt3DImage = 5,
    bpdt3DPlaneBiplanar = 6,
    bpdt3DPlaneTriplanar = 7,
    bpdt3DPlaneQuadplanar = 8,
    bpdtConfidenceMap = 9,
    bpdtGenICamChunkData = 10,
    bpdtJPEG = 1000,
    bpdtJPEG2000 = 1001,
    bpdtGenDCGenICamChunkData = 0x4000,
    bpdtGenDCGenICamXML = 0x4001,
    bpdtGenDC2DImage = 0x4200,
    bpdtGenDCJPEG = 0x4201,
    bpdtGenDCJPEG2000 = 0x4202,
    bpdtGenDCH264 = 0x4203
};

// Creates the read-only "BufferPart" template and appends it to the list that hParent (a list component) refers
// to; the handle of the new entry. A list that cannot be created or registered is deleted and EInvalidListID
// thrown; other property-tree errors throw their exception.
HOBJ CreateBufferPartList(HOBJ hParent);

} // namespace zv
