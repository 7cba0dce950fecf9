#pragma once
/* Image primitives of libfalcrum under their published IPP names and argument orders.
 *
 * Conventions of every image function:
 * - steps are the distances in bytes between the starts of two rows, for 16-bit images too;
 * - the region size gives width and height in pixels; rows are processed independently and,
 *   for regions large enough, in parallel by the library's own threads: as many as the application's
 *   OpenMP settings ask for where they ask for fewer than the processors or set OMP_DYNAMIC, otherwise
 *   one per processor, and one inside a parallel region of the application's that may not nest
 *   another; a thread that another process keeps preempting sits regions out for a while; the call
 *   returns when all are done;
 * - the status is checked in this order: a null pointer gives ippStsNullPtrErr, a width or height
 *   below 1 gives ippStsSizeErr, a step below 1 gives ippStsStepErr; nothing is written then;
 * - source and destination regions must not overlap unless the function works in place (suffix IR). */

#include <stddef.h>

#if defined(FALCRUM_BUILDING)
#define FALCRUM_API __attribute__((visibility("default")))
#else
#define FALCRUM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char Ipp8u;
typedef unsigned short Ipp16u;
typedef unsigned int Ipp32u;
typedef signed int Ipp32s;
typedef unsigned long long Ipp64u;
typedef double Ipp64f;

typedef struct
{
    int width;
    int height;
} IppiSize;

typedef enum
{
    ippStsChannelOrderErr = -60, /* a channel order entry outside 0..channels-1 */
    ippStsStepErr = -16,
    ippStsNullPtrErr = -8,
    ippStsSizeErr = -6,
    ippStsNoErr = 0
} IppStatus;

/* The processor features that ippGetCpuFeatures reports: X(bit value, name). Users print the
 * names of the set bits from this one table. */
#define FALCRUM_CPU_FEATURE_TABLE(X)                                                                                   \
    X(0x00000001ULL, "MMX")                                                                                            \
    X(0x00000002ULL, "SSE")                                                                                            \
    X(0x00000004ULL, "SSE2")                                                                                           \
    X(0x00000008ULL, "SSE3")                                                                                           \
    X(0x00000010ULL, "SSSE3")                                                                                          \
    X(0x00000020ULL, "MOVBE")                                                                                          \
    X(0x00000040ULL, "SSE4.1")                                                                                         \
    X(0x00000080ULL, "SSE4.2")                                                                                         \
    X(0x00000100ULL, "AVX")                                                                                            \
    X(0x00000200ULL, "AES")                                                                                            \
    X(0x00000400ULL, "CLMUL")                                                                                          \
    X(0x00000800ULL, "RDRAND")                                                                                         \
    X(0x00001000ULL, "F16C")                                                                                           \
    X(0x00002000ULL, "AVX2")                                                                                           \
    X(0x00004000ULL, "FMA")                                                                                            \
    X(0x00008000ULL, "BMI1")                                                                                           \
    X(0x00010000ULL, "BMI2")                                                                                           \
    X(0x00020000ULL, "ADX")                                                                                            \
    X(0x00040000ULL, "RDSEED")                                                                                         \
    X(0x00080000ULL, "SHA")                                                                                            \
    X(0x00100000ULL, "POPCNT")                                                                                         \
    X(0x00200000ULL, "AVX512F")                                                                                        \
    X(0x00400000ULL, "AVX512CD")                                                                                       \
    X(0x00800000ULL, "AVX512DQ")                                                                                       \
    X(0x01000000ULL, "AVX512BW")                                                                                       \
    X(0x02000000ULL, "AVX512VL")

/* Writes the feature bits of the running processor (FALCRUM_CPU_FEATURE_TABLE) to *pFeaturesMask and,
 * when pCpuidInfoRegs is not null, the registers EAX, EBX, ECX, EDX of CPUID leaf 1 (zeros when the
 * processor has no CPUID). ippStsNullPtrErr when pFeaturesMask is null. */
FALCRUM_API IppStatus ippGetCpuFeatures(Ipp64u* pFeaturesMask, Ipp32u pCpuidInfoRegs[4]);

/* The library's worker team for the application's own loops: falcrumRunChunks calls
 * pChunk(pContext, k) once for every k in 0..chunkCount-1, on as many threads as falcrumGetTeamSize
 * tells on the calling thread, the calling thread among them, and returns when every call has returned.
 * Each thread starts on its own share of consecutive chunks, so that a loop repeated with the same count
 * finds its data in the same thread's caches; the others take the chunks of a thread that is late. The
 * calls run one after the other on the calling thread while the team serves another caller, for a
 * count above 65535, and inside pChunk. pChunk must return normally (no exception, no longjmp).
 * ippStsNullPtrErr for a null pChunk, ippStsSizeErr for a count below 0; a count of 0 calls nothing. */
typedef void (*FalcrumChunkFunction)(void* pContext, int chunk);
FALCRUM_API IppStatus falcrumRunChunks(int chunkCount, FalcrumChunkFunction pChunk, void* pContext);
/* The threads a region of the calling thread is shared among, as for the image functions. */
FALCRUM_API int falcrumGetTeamSize(void);
/* As ippiCopy_8u_P3C3R and ippiCopy_16u_P3C3R for a part (roiSize) of an image of imageSize pixels that
 * the caller writes part by part: the stores go past the caches where those of the whole image in one
 * call would, and are complete for other threads when the call returns. An imageSize below 1 in either
 * dimension gives ippStsSizeErr. */
FALCRUM_API IppStatus falcrumCopyPart_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize, IppiSize imageSize);
FALCRUM_API IppStatus falcrumCopyPart_16u_P3C3R(const Ipp16u* const pSrc[3], int srcStep, Ipp16u* pDst,
                                                int dstStep, IppiSize roiSize, IppiSize imageSize);

/* Returns a block of length bytes whose address is a multiple of 64, to be given back with ippFree;
 * null when length is below 1 or the memory is exhausted. */
FALCRUM_API void* ippMalloc(int length);
/* Releases a block of ippMalloc; null is ignored. */
FALCRUM_API void ippFree(void* ptr);

/* Copies */
FALCRUM_API IppStatus ippiCopy_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
/* Byte k of every pixel goes to plane k; each plane has dstStep. */
FALCRUM_API IppStatus ippiCopy_8u_C3P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* const pDst[3], int dstStep,
                                        IppiSize roiSize);
FALCRUM_API IppStatus ippiCopy_8u_C4P4R(const Ipp8u* pSrc, int srcStep, Ipp8u* const pDst[4], int dstStep,
                                        IppiSize roiSize);
FALCRUM_API IppStatus ippiCopy_16u_C3P3R(const Ipp16u* pSrc, int srcStep, Ipp16u* const pDst[3], int dstStep,
                                         IppiSize roiSize);
/* Plane k goes to byte k of every pixel; each plane has srcStep. */
FALCRUM_API IppStatus ippiCopy_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst, int dstStep,
                                        IppiSize roiSize);
FALCRUM_API IppStatus ippiCopy_8u_P4C4R(const Ipp8u* const pSrc[4], int srcStep, Ipp8u* pDst, int dstStep,
                                        IppiSize roiSize);
FALCRUM_API IppStatus ippiCopy_16u_P3C3R(const Ipp16u* const pSrc[3], int srcStep, Ipp16u* pDst, int dstStep,
                                         IppiSize roiSize);
/* Bytes 0 to 2 of 4-byte pixels to 3-byte pixels. */
FALCRUM_API IppStatus ippiCopy_8u_AC4C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
/* 3-byte pixels to bytes 0 to 2 of 4-byte pixels; byte 3 keeps its value. */
FALCRUM_API IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
/* pDst addresses the channel to write in the first 3-sample pixel; the other channels keep their values. */
FALCRUM_API IppStatus ippiCopy_8u_C1C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
FALCRUM_API IppStatus ippiCopy_16u_C1C3R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep, IppiSize roiSize);

/* Fills */
FALCRUM_API IppStatus ippiSet_8u_C1R(Ipp8u value, Ipp8u* pDst, int dstStep, IppiSize roiSize);
FALCRUM_API IppStatus ippiSet_16u_C1R(Ipp16u value, Ipp16u* pDst, int dstStep, IppiSize roiSize);
/* pDst addresses the channel to set in the first 3-sample pixel. */
FALCRUM_API IppStatus ippiSet_8u_C3CR(Ipp8u value, Ipp8u* pDst, int dstStep, IppiSize roiSize);
FALCRUM_API IppStatus ippiSet_16u_C3CR(Ipp16u value, Ipp16u* pDst, int dstStep, IppiSize roiSize);

/* Channel swaps: channel k of the result is channel dstOrder[k] of the source. An entry outside
 * 0..channels-1 gives ippStsChannelOrderErr. */
FALCRUM_API IppStatus ippiSwapChannels_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, const int dstOrder[3]);
FALCRUM_API IppStatus ippiSwapChannels_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, const int dstOrder[4]);
/* 4-byte pixels; byte 3 of the destination keeps its value. */
FALCRUM_API IppStatus ippiSwapChannels_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize, const int dstOrder[3]);
FALCRUM_API IppStatus ippiSwapChannels_16u_C3R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                               IppiSize roiSize, const int dstOrder[3]);

/* Bit depths: 8 to 16 bits zero-extends; 16 to 8 bits keeps the low 8 bits (no saturation). */
FALCRUM_API IppStatus ippiConvert_8u16u_C1R(const Ipp8u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                            IppiSize roiSize);
FALCRUM_API IppStatus ippiConvert_16u8u_C1R(const Ipp16u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                            IppiSize roiSize);

/* Logical shifts in place by value bits; the result keeps its low 16 bits (a count above 15 gives 0). */
FALCRUM_API IppStatus ippiLShiftC_16u_C1IR(Ipp32u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize);
FALCRUM_API IppStatus ippiRShiftC_16u_C1IR(Ipp32u value, Ipp16u* pSrcDst, int srcDstStep, IppiSize roiSize);

/* Mean of the region: the sum of all samples divided by width * height. */
FALCRUM_API IppStatus ippiMean_8u_C1R(const Ipp8u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean);
FALCRUM_API IppStatus ippiMean_16u_C1R(const Ipp16u* pSrc, int srcStep, IppiSize roiSize, Ipp64f* pMean);

/* Grey: 0.299 c0 + 0.587 c1 + 0.114 c2 of the samples in memory order, in double, truncated. */
FALCRUM_API IppStatus ippiRGBToGray_8u_C3C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roiSize);
/* 4-byte pixels; byte 3 is ignored. */
FALCRUM_API IppStatus ippiRGBToGray_8u_AC4C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                              IppiSize roiSize);
FALCRUM_API IppStatus ippiRGBToGray_16u_C3C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                              IppiSize roiSize);

/* RGB to YUV 4:4:4, output bytes Y, U, V; every value limited to 0..255. */
FALCRUM_API IppStatus ippiRGBToYUV_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
/* RGB to packed YUV 4:2:2 (Y0, U, Y1, V per pixel pair); width / 2 pairs per row, an odd last pixel
 * is not converted. */
FALCRUM_API IppStatus ippiRGBToYUV422_8u_C3C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize);
/* RGB to planar YUV 4:2:2: planes Y, U, V with a step each; U and V hold width / 2 samples per row. */
FALCRUM_API IppStatus ippiRGBToYUV422_8u_C3P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                               IppiSize roiSize);
FALCRUM_API IppStatus ippiRGBToYUV422_8u_P3R(const Ipp8u* const pSrc[3], int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                             IppiSize roiSize);

/* Packed 4:2:2 (Y0, Cb, Y1, Cr) to planes of width, width / 2 and width / 2 samples, and back. */
FALCRUM_API IppStatus ippiYCbCr422_8u_C2P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                            IppiSize roiSize);
FALCRUM_API IppStatus ippiYCbCr422_8u_P3C2R(const Ipp8u* const pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                            IppiSize roiSize);

/* YUV to RGB with U' = U - 128 and V' = V - 128: R = Y + 1.14 V', G = Y - 0.394 U' - 0.581 V',
 * B = Y + 2.032 U', truncated and limited to 0..255. The 4:2:2 forms convert width / 2 pixel pairs
 * per row and leave the last pixel of an odd width unwritten. */
FALCRUM_API IppStatus ippiYUV422ToRGB_8u_C2C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize);
FALCRUM_API IppStatus ippiYUV422ToRGB_8u_P3C3R(const Ipp8u* const pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                               IppiSize roiSize);
/* 4-byte pixels; byte 3 keeps its value. */
FALCRUM_API IppStatus ippiYUV422ToRGB_8u_P3AC4R(const Ipp8u* const pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                                IppiSize roiSize);
FALCRUM_API IppStatus ippiYUV422ToRGB_8u_P3R(const Ipp8u* const pSrc[3], int srcStep[3], Ipp8u* pDst[3], int dstStep,
                                             IppiSize roiSize);
FALCRUM_API IppStatus ippiYUVToRGB_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);

#ifdef __cplusplus
}
#endif
