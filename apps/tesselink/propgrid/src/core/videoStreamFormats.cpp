#include "videoStreamFormats.h"

Vexlor::acquire::TImageDestinationPixelFormat videoPixelFormatFromFilterIndex(int index)
{
    return index == 1 ? Vexlor::acquire::idpfYUV422Planar : Vexlor::acquire::idpfYUV422Packed;
}

TVideoCodec videoCodecFromFilterIndex(int index)
{
    return index == 1 ? vcH265 : vcH264;
}
