#pragma once

/* The C interface of libquandor, the device manager. Plain C.
 *
 * Every function that returns an int returns 0 on success or a negative error code: a TDMR_ERROR (-2100 to -2199)
 * or a property-tree code (-2000 to -2099). A failure stores code and text as the calling thread's last error,
 * which DMR_GetLastError reads; a successful call leaves the last error alone. Out arguments are written only on
 * success. */

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define QUANDOR_API __attribute__((visibility("default")))
#else
#define QUANDOR_API
#endif

/* Enumerations that callers fill with any int: in C++ their underlying type is fixed to int, so that every int is
 * a value of them, as it is in C. */
#ifdef __cplusplus
#define QUANDOR_INT_ENUM(name) enum name : int
#else
#define QUANDOR_INT_ENUM(name) enum name
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes of the device manager (DMR_) and of the drivers (DEV_). */
typedef enum TDMR_ERROR
{
    DMR_NO_ERROR = 0,
    DMR_DEV_NOT_FOUND = -2100,
    DMR_INIT_FAILED = -2101,
    DMR_DRV_ALREADY_IN_USE = -2102,
    DMR_DEV_CANNOT_OPEN = -2103,
    DMR_NOT_INITIALIZED = -2104,
    DMR_DRV_CANNOT_OPEN = -2105,
    DMR_DEV_REQUEST_QUEUE_EMPTY = -2106,
    DMR_DEV_REQUEST_CREATION_FAILED = -2107,
    DMR_INVALID_PARAMETER = -2108,
    DMR_EXPORTED_SYMBOL_NOT_FOUND = -2109,
    DEV_UNKNOWN_ERROR = -2110,
    DEV_HANDLE_INVALID = -2111,
    DEV_INPUT_PARAM_INVALID = -2112,
    DEV_WRONG_INPUT_PARAM_COUNT = -2113,
    DEV_CREATE_SETTING_FAILED = -2114,
    DEV_REQUEST_CANT_BE_UNLOCKED = -2115,
    DEV_INVALID_REQUEST_NUMBER = -2116,
    DEV_LOCKED_REQUEST_IN_QUEUE = -2117,
    DEV_NO_FREE_REQUEST_AVAILABLE = -2118,
    DEV_WAIT_FOR_REQUEST_FAILED = -2119,
    DEV_UNSUPPORTED_PARAMETER = -2120,
    DEV_INVALID_RTC_NUMBER = -2121,
    DMR_INTERNAL_ERROR = -2122,
    DMR_INPUT_BUFFER_TOO_SMALL = -2123,
    DEV_INTERNAL_ERROR = -2124,
    DMR_LIBRARY_NOT_FOUND = -2125,
    DMR_FUNCTION_NOT_IMPLEMENTED = -2126,
    DMR_FEATURE_NOT_AVAILABLE = -2127,
    DMR_EXECUTION_PROHIBITED = -2128,
    DMR_FILE_NOT_FOUND = -2129,
    DEV_SENSOR_TYPE_ERROR = -2131,
    DMR_CAMERA_DESCRIPTION_INVALID = -2132,
    DMR_NEWER_LIBRARY_REQUIRED = -2133,
    DMR_TIMEOUT = -2134,
    DMR_WAIT_ABANDONED = -2135,
    DMR_EXECUTION_FAILED = -2136,
    DEV_REQUEST_ALREADY_IN_USE = -2137,
    DEV_REQUEST_BUFFER_INVALID = -2138,
    DEV_REQUEST_BUFFER_MISALIGNED = -2139,
    DEV_ACCESS_DENIED = -2140,
    DMR_PRELOAD_CHECK_FAILED = -2141,
    DMR_CAMERA_DESCRIPTION_INVALID_PARAMETER = -2142,
    DMR_FILE_ACCESS_ERROR = -2143,
    DMR_INVALID_QUEUE_SELECTION = -2144,
    DMR_ACQUISITION_ENGINE_BUSY = -2145,
    DMR_BUSY = -2146,
    DMR_OUT_OF_MEMORY = -2147,
    DMR_LAST_ASSIGNED_ERROR_CODE = -2148,
    DMR_LAST_VALID_ERROR_CODE = -2199
} TDMR_ERROR;

/* ---- Initialisation and shut-down ---- */

/* Loads the driver plug-ins and lets them enumerate their devices on the first call; every call that returns 0
 * stores the handle of the "Devices" list in *pHDevList and must be matched by one DMR_Close. Results: 0,
 * DMR_INVALID_PARAMETER, DMR_INIT_FAILED (nothing stays initialised). */
QUANDOR_API int DMR_Init(int32_t* pHDevList);
/* Drops one initialisation reference; the last one closes open devices, unloads the plug-ins and removes the
 * lists. Results: 0, DMR_NOT_INITIALIZED. */
QUANDOR_API int DMR_Close(void);

/* ---- The device list ---- */

/* Device handles are the entries of the "Devices" list; driver handles the interface lists of open devices. Every
 * device function brings the device manager's view of the list up to date first. Results besides those named:
 * DMR_NOT_INITIALIZED before DMR_Init, DMR_INVALID_PARAMETER for a null pointer, DMR_DEV_NOT_FOUND for a device
 * handle that names no usable device. */

/* The number of entries of the "Devices" list; *pDevCnt is 0 after any failure past the pointer test. Results: 0,
 * DMR_INTERNAL_ERROR. */
QUANDOR_API int DMR_GetDeviceCount(uint32_t* pDevCnt);
/* Lets every plug-in that takes part enumerate its devices again and rebuilds the per-driver "Devices" lists. Both
 * arguments must be 0 (DEV_INPUT_PARAM_INVALID). Results: 0, DMR_INTERNAL_ERROR. */
QUANDOR_API int DMR_UpdateDeviceList(int32_t reserved, int32_t reserved2);

/* Search mode: the low byte selects the property compared with pSearchString (1 "Serial", 2 "Family" or else
 * "DeviceFamilyName", 3 "Product" or else "DeviceModelName"); DMR_SEARCH_BY_DEVICE_ID adds the device-ID test. */
#define DMR_SEARCH_BY_SERIAL 1
#define DMR_SEARCH_BY_FAMILY 2
#define DMR_SEARCH_BY_PRODUCT 3
#define DMR_SEARCH_BY_DEVICE_ID 0x8000

/* Finds a device: in "Devices" order the devNr-th device (from 0) whose property matches pSearchString, where the
 * wildcard character stands for one character and a pattern ending in it also for any rest ("AB*"); with
 * DMR_SEARCH_BY_DEVICE_ID the first matching device whose "DeviceID" is devNr. *pHDev is -1 unless found.
 * Results: 0, DMR_DEV_NOT_FOUND, DEV_INPUT_PARAM_INVALID (search mode), DMR_INTERNAL_ERROR. */
QUANDOR_API int DMR_GetDevice(int32_t* pHDev, int32_t searchMode, const char* pSearchString, uint32_t devNr,
                              char wildcard);
/* As DMR_GetDevice, with the device ID compared as text with pDeviceID (needed with DMR_SEARCH_BY_DEVICE_ID); without
 * that flag the first matching device. */
QUANDOR_API int DMR_GetDeviceWithStringID(int32_t* pHDev, int32_t searchMode, const char* pSearchString,
                                          const char* pDeviceID, char wildcard);

/* Info types of DMR_GetDeviceInfoEx. */
#define DMR_DEVICE_INFO_RECORD 0
#define DMR_DEVICE_INFO_IN_USE 1
#define DMR_DEVICE_INFO_DRIVER_LIST 2
#define DMR_DEVICE_INFO_RECORD_SIZE 200

/* *pInfoSize: in the size of pInfo, out the size of the information. Type 0: the 200-byte record (serial, family,
 * product: char[38] each; firmware version, device ID: int32; family name, model name: char[38] each; 2 zero
 * bytes), as much as fits, bytes beyond 200 zeroed; type 1: int32 1 when another process uses the device; type 2:
 * int32 handle of the device's driver list in "Drivers". A null pInfo only asks for the size. Results: 0,
 * DMR_INPUT_BUFFER_TOO_SMALL (types 1 and 2 below 4 bytes), -2029 for another type. */
QUANDOR_API int DMR_GetDeviceInfoEx(int32_t hDev, int32_t infoType, void* pInfo, size_t* pInfoSize);
/* The device's driver handle, -1 while it is closed. Result: 0. */
QUANDOR_API int DMR_GetDriverHandle(int32_t hDev, int32_t* pHDrv);

/* ---- Opening and closing devices ---- */

/* Opens the device through its plug-in and stores the driver handle in *pHDrv. Unless the plug-in guards its
 * devices itself, the device stays reserved for this process until it is closed. Results: 0,
 * DMR_DRV_ALREADY_IN_USE (another process holds it), DMR_DRV_CANNOT_OPEN or the plug-in's device-manager code,
 * DMR_INTERNAL_ERROR. */
QUANDOR_API int DMR_OpenDevice(int32_t hDev, int32_t* pHDrv);
/* Closes the device hDev opened under hDrv. Results: 0, DMR_DEV_NOT_FOUND (hDrv is not an open driver handle of
 * hDev; nothing is closed). */
QUANDOR_API int DMR_CloseDevice(int32_t hDrv, int32_t hDev);

/* ---- Image buffer records ---- */

/* Pixel formats of image buffers; 19 is not assigned. */
typedef QUANDOR_INT_ENUM(TImageBufferPixelFormat){ibpfAuto = -1,
                                                  ibpfRaw = 0,
                                                  ibpfMono8 = 1,
                                                  ibpfMono16 = 2,
                                                  ibpfRGBx888Packed = 3,
                                                  ibpfYUV422Packed = 4,
                                                  ibpfRGBx888Planar = 5,
                                                  ibpfMono10 = 6,
                                                  ibpfMono12 = 7,
                                                  ibpfMono14 = 8,
                                                  ibpfRGB888Packed = 9,
                                                  ibpfYUV444Planar = 10,
                                                  ibpfMono32 = 11,
                                                  ibpfYUV422Planar = 12,
                                                  ibpfRGB101010Packed = 13,
                                                  ibpfRGB121212Packed = 14,
                                                  ibpfRGB141414Packed = 15,
                                                  ibpfRGB161616Packed = 16,
                                                  ibpfYUV422_UYVYPacked = 17,
                                                  ibpfMono12Packed_V2 = 18,
                                                  ibpfYUV422_10Packed = 20,
                                                  ibpfYUV422_UYVY_10Packed = 21,
                                                  ibpfBGR888Packed = 22,
                                                  ibpfBGR101010Packed_V2 = 23,
                                                  ibpfYUV444_UYVPacked = 24,
                                                  ibpfYUV444_UYV_10Packed = 25,
                                                  ibpfYUV444Packed = 26,
                                                  ibpfYUV444_10Packed = 27,
                                                  ibpfMono12Packed_V1 = 28,
                                                  ibpfYUV411_UYYVYY_Packed = 29,
                                                  ibpfRGB888Planar = 30} TImageBufferPixelFormat;

/* The records cross the library boundary: little-endian, packed with 4-byte alignment. */
#pragma pack(push, 4)

/* One colour channel of an image: 8208 bytes. Writers copy at most 8192 bytes of the description and fill the rest
 * of those 8192 bytes with zero bytes. */
typedef struct ChannelData
{
    int32_t iChannelOffset; /* bytes from vpData to the channel's plane; 0 for every channel of a packed format,
                             * whose samples lie in each pixel in the format's memory order (RGB888Packed: blue,
                             * green, red) */
    int32_t iLinePitch;     /* bytes from one line of the channel to the next */
    int32_t iPixelPitch;    /* bytes from one sample of the channel to the next in a line */
    char szChannelDesc[8196];
} ChannelData;

/* One image: 40 bytes. vpData belongs to the library only when DMR_AllocImageBuffer or DMR_CopyImageBuffer
 * allocated it; a descriptor filled from a request points into the driver's buffer. */
typedef struct ImageBuffer
{
    int32_t iBytesPerPixel;
    int32_t iHeight; /* lines */
    int32_t iWidth;  /* pixels */
    TImageBufferPixelFormat pixelFormat;
    int32_t iSize; /* bytes of pixel data */
    void* vpData;
    int32_t iChannelCount;
    ChannelData* pChannels; /* iChannelCount records, or NULL */
} ImageBuffer;

#pragma pack(pop)

/* ---- Image buffer descriptors ---- */

/* Descriptors and their channel arrays are allocated by the library and released by DMR_ReleaseImageRequestBufferDesc
 * or DMR_ReleaseImageBuffer only. Results besides 0: DMR_INVALID_PARAMETER, DEV_INPUT_PARAM_INVALID, DMR_OUT_OF_MEMORY.
 */

/* A zeroed descriptor with channelCount zeroed channel records (none for 0 or less) into *ppBuffer; a descriptor
 * already there is overwritten, not released. */
QUANDOR_API int DMR_AllocImageRequestBufferDesc(ImageBuffer** ppBuffer, int channelCount);
/* Copies the 40 bytes of *pSrc (vpData then refers to the same pixels) and its channel records into *ppDst,
 * allocating a descriptor when *ppDst is NULL and replacing its channel array otherwise. flags must be 0. */
QUANDOR_API int DMR_CopyImageRequestBufferDesc(const ImageBuffer* pSrc, ImageBuffer** ppDst, int flags);
/* DMR_CopyImageRequestBufferDesc, then a copy of the source's iSize pixel bytes that the copy owns (vpData NULL for
 * an iSize of 0 or less). */
QUANDOR_API int DMR_CopyImageBuffer(const ImageBuffer* pSrc, ImageBuffer** ppDst, int flags);
/* Releases the channel array and the descriptor, not the pixels, and sets *ppBuffer to NULL. */
QUANDOR_API int DMR_ReleaseImageRequestBufferDesc(ImageBuffer** ppBuffer);
/* Frees the pixels a descriptor of DMR_AllocImageBuffer or DMR_CopyImageBuffer owns, then releases the descriptor.
 * Never for a descriptor filled from a request. */
QUANDOR_API int DMR_ReleaseImageBuffer(ImageBuffer** ppBuffer);
/* A descriptor with channel records and an uninitialised pixel block for an image of the format and size. Refuses
 * with DMR_INVALID_PARAMETER, allocating nothing: a width or height below 1, an unknown format, ibpfRaw, ibpfAuto,
 * an odd width for Mono12Packed_V1/V2, a width that is no multiple of 4 for YUV411_UYYVYY_Packed, an image of more
 * than INT_MAX bytes. */
QUANDOR_API int DMR_AllocImageBuffer(ImageBuffer** ppBuffer, TImageBufferPixelFormat pixelFormat, int width,
                                     int height);

/* ---- Acquisition and image requests ---- */

/* hDrv is the driver handle of an open device; DMR_DEV_NOT_FOUND (last error untouched) for any other. Failures
 * of the driver arrive as its codes (DEV_NO_FREE_REQUEST_AVAILABLE, DEV_WAIT_FOR_REQUEST_FAILED, ...);
 * DMR_FEATURE_NOT_AVAILABLE when the driver lacks the function. */

QUANDOR_API int DMR_AcquisitionStart(int32_t hDrv);
QUANDOR_API int DMR_AcquisitionStop(int32_t hDrv);
/* Queues a request of the request control requestCtrlNr; its number goes to *pRequestUsed unless that is NULL. */
QUANDOR_API int DMR_ImageRequestSingle(int32_t hDrv, int requestCtrlNr, int* pRequestUsed);
/* Waits for the next finished request in result queue queueNr and stores its number (0 is request 0). A failure
 * has the last error text "Failed to wait on buffer". */
QUANDOR_API int DMR_ImageRequestWaitFor(int32_t hDrv, int timeout_ms, int queueNr, int* pRequestNr);
/* Gives a finished request back to the driver; its image is no longer valid afterwards. */
QUANDOR_API int DMR_ImageRequestUnlock(int32_t hDrv, int requestNr);
QUANDOR_API int DMR_ImageRequestReset(int32_t hDrv, int requestCtrlNr, int mode);
/* reserved must be 0 and pReserved NULL (DEV_INPUT_PARAM_INVALID, checked first). */
QUANDOR_API int DMR_ImageRequestConfigure(int32_t hDrv, int requestNr, int reserved, void* pReserved);
/* The number of finished requests waiting in result queue queueNr. A failure has the last error text "Failed to
 * query the result queue element count". */
QUANDOR_API int DMR_ImageRequestResultQueueElementCount(int32_t hDrv, int queueNr, int* pElementCount);

/* ---- Reading requests ---- */

/* Information of a finished request: 64 bytes, packed with 4-byte alignment. Values the driver does not deliver
 * keep their start values: -1, and 0.0 for missingData_pc. The first 28 bytes are the record of
 * DMR_GetImageRequestInfo. */
#pragma pack(push, 4)
typedef struct RequestInfo
{
    int32_t frameID;
    int32_t frameNr;
    int32_t exposeStart_us;
    int32_t exposeTime_us;
    int32_t transferDelay_us;
    double gain_dB;
    int32_t timeStamp_us; /* low 32 bits */
    double imageAverage;
    int32_t videoChannel;
    int32_t cameraOutputUsed;
    int32_t lineCounter;
    double missingData_pc;
    int32_t reserved;
} RequestInfo;

/* Result and state of a request, with the driver's values. */
typedef struct RequestResult
{
    int32_t result;
    int32_t state;
} RequestResult;
#pragma pack(pop)

/* The request value DMR_GetImageRequestParamS writes as text. */
typedef QUANDOR_INT_ENUM(TImageRequestParam){irpPixelFormat = 0, irpResult = 1, irpState = 2,
                                             irpCameraOutputUsed = 3} TImageRequestParam;

/* Image file formats; any other value takes the format from the file name. */
typedef QUANDOR_INT_ENUM(TImageFileFormat){iffAuto = -1, iffBMP = 1, iffJPEG = 2, iffPNG = 13,
                                           iffTIFF = 18} TImageFileFormat;

/* requestNr names a request of the open device hDrv: DEV_INVALID_REQUEST_NUMBER when there is no such request.
 * Pointers of the request's pixels stay valid until the request is unlocked. */

/* The request's image description into *ppBuffer (allocated when NULL; its channel array is kept when the channel
 * count matches); the pixels are not copied. Release with DMR_ReleaseImageRequestBufferDesc. */
QUANDOR_API int DMR_GetImageRequestBuffer(int32_t hDrv, int requestNr, ImageBuffer** ppBuffer);
/* Each field of the request's image description through every pointer that is not NULL. */
QUANDOR_API int DMR_GetImageRequestBufferData(int32_t hDrv, int requestNr, int* pBytesPerPixel, int* pChannelCount,
                                              int* pHeight, int* pWidth, int* pSize, int* pPixelFormat, void** ppData);
/* One channel record through every pointer that is not NULL; the description is cut to channelDescSize bytes
 * with its last byte zero (channelDescSize 0 with a pChannelDesc: DMR_INVALID_PARAMETER). */
QUANDOR_API int DMR_GetImageRequestBufferChannelData(int32_t hDrv, int requestNr, int channelNr, int* pChannelOffset,
                                                     int* pLinePitch, int* pPixelPitch, char* pChannelDesc,
                                                     size_t channelDescSize);
/* Copies the rectangle x, y, width, height of the request's image row after row without gaps into pBuf, taking
 * each row at the line pitch of its channel; RGBx888Planar and RGB888Planar count as one image of stacked planes
 * (y up to iChannelCount * iHeight). DMR_INPUT_BUFFER_TOO_SMALL when bufSize is below the bytes copied;
 * DMR_INVALID_PARAMETER for a rectangle outside the image or beyond iSize, and for Mono12Packed_V1/V2,
 * YUV411_UYYVYY_Packed and YUV422Planar. 0 without copying for a request without pixels. */
QUANDOR_API int DMR_GetImageRequestBufferImageData(int32_t hDrv, int requestNr, int x, int y, int width, int height,
                                                   void* pBuf, size_t bufSize);
/* The reverse copy: pData holds the rows of the rectangle without gaps, written at the line pitch into the
 * request's image (height up to iHeight for every format). */
QUANDOR_API int DMR_SetImageRequestBufferImageData(int32_t hDrv, int requestNr, int x, int y, int width, int height,
                                                   const void* pData);
/* The first 28 bytes of the request's RequestInfo. */
QUANDOR_API int DMR_GetImageRequestInfo(int32_t hDrv, int requestNr, RequestInfo* pInfo);
/* The first min(infoSize, 64) bytes of the RequestInfo; both reserved values must be 0. */
QUANDOR_API int DMR_GetImageRequestInfoEx(int32_t hDrv, int requestNr, void* pInfo, size_t infoSize, int reserved,
                                          int reserved2);
QUANDOR_API int DMR_GetImageRequestResult(int32_t hDrv, int requestNr, RequestResult* pResult);
/* The first min(resultSize, 8) bytes of the RequestResult; both reserved values must be 0. */
QUANDOR_API int DMR_GetImageRequestResultEx(int32_t hDrv, int requestNr, void* pResult, size_t resultSize, int reserved,
                                            int reserved2);
/* One request value as text into pBuf of bufSize bytes; DMR_INPUT_BUFFER_TOO_SMALL when it does not fit. */
QUANDOR_API int DMR_GetImageRequestParamS(int32_t hDrv, int requestNr, TImageRequestParam param, char* pBuf,
                                          size_t bufSize);
/* Saves the request's image to the file through DMR_SaveImageBuffer. */
QUANDOR_API int DMR_ImageRequestSave(int32_t hDrv, int requestNr, const char* pFileName, TImageFileFormat format);

/* ---- Image files ---- */

/* Image files are written and read through FreeImage (libfreeimage.so.3), loaded on the first call; a call that
 * cannot load it returns DMR_LIBRARY_NOT_FOUND and the next call tries again. */

/* Writes the image as BMP, JPEG, PNG or TIFF; iffAuto and other values take the format from the file name. BMP and
 * JPEG files hold 8 bits per sample (deeper samples shifted down); PNG and TIFF keep 16-bit grey and 48-bit RGB
 * (samples of 10 to 14 bits shifted up to 16). YUV images are written as RGB. The top line of the image is the top
 * line of the file. Results: 0, DMR_INVALID_PARAMETER (null pointers), DEV_INPUT_PARAM_INVALID (a size of 0 or
 * less, a line or channel outside the iSize bytes at vpData, a format that cannot be written), DMR_INTERNAL_ERROR
 * (no format for the name, FreeImage failed), DMR_LIBRARY_NOT_FOUND. */
QUANDOR_API int DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format);
/* Reads an image file into a new buffer of DMR_AllocImageBuffer at *ppBuffer, which must be NULL; the caller
 * releases it with DMR_ReleaseImageBuffer. 8-bit grey files give ibpfMono8, 16-bit grey ibpfMono16, 24-bit colour
 * ibpfRGB888Packed, 32-bit ibpfRGBx888Packed, 48-bit ibpfRGB161616Packed; format is not used. Results: 0,
 * DEV_INPUT_PARAM_INVALID (*ppBuffer not NULL), DMR_INVALID_PARAMETER, DMR_FILE_ACCESS_ERROR (no readable image
 * file), DEV_UNSUPPORTED_PARAMETER (any other kind of image: fewer bits, colour palettes, 16-bit colour, floating
 * point or 32-bit integer samples), DMR_LIBRARY_NOT_FOUND; nothing is allocated after a failure. */
QUANDOR_API int DMR_LoadImageBuffer(ImageBuffer** ppBuffer, const char* pFileName, TImageFileFormat format);

/* ---- Video streams ---- */

/* Video files are written through FFmpeg 5 (libavcodec.so.59, libavformat.so.59, libavutil.so.57,
 * libswscale.so.6), looked for in VEXLOR_RIRUVUR_FFMPEG_DIR when it is set and then on the loader's search path, and
 * loaded by the first video call. A call that cannot load it returns DMR_FEATURE_NOT_AVAILABLE or
 * DMR_EXPORTED_SYMBOL_NOT_FOUND with the places tried; DMR_InitVideoStreamAPI then keeps answering
 * DMR_FEATURE_NOT_AVAILABLE, the other functions try again. All functions may be called from any thread; calls on
 * the streams are serialised. */

/* Codecs; the values are FFmpeg's codec identifiers. H.264 and H.265 are written into MP4 files (".mp4"), MPEG-2 as
 * an elementary stream (".m2v"). */
typedef QUANDOR_INT_ENUM(TVideoCodec){vcMPEG2 = 2, vcH264 = 27, vcH265 = 173} TVideoCodec;
/* An open video stream; NULL is never one. */
typedef void* HDMR_VIDEO_STREAM;

/* Loads FFmpeg. Both arguments must be 0 (DEV_INPUT_PARAM_INVALID). */
QUANDOR_API int DMR_InitVideoStreamAPI(void* pReserved, size_t reserved);
/* Creates the local file pFileName, with the codec's extension appended unless the name ends with it (case
 * sensitive), for images of width x height pixels at 25 frames per second. quality_pc (0 to 100, else
 * DMR_INVALID_PARAMETER) sets the constant rate factor of H.264 and H.265 (51 - quality_pc * 0.51; 100 is lossless),
 * bitrate (kbit/s) the rate of MPEG-2. Results: 0, DMR_INVALID_PARAMETER, -2029 (unknown codec), DEV_INTERNAL_ERROR
 * (FFmpeg refused; a file already created stays). */
QUANDOR_API int DMR_OpenVideoStream(const char* pFileName, uint32_t width, uint32_t height, TVideoCodec codec,
                                    uint32_t quality_pc, uint32_t bitrate, HDMR_VIDEO_STREAM* pHVideoStream);
/* Encodes what is left and finishes the file, also of a paused stream. A handle that is not open gives -2029. */
QUANDOR_API int DMR_CloseVideoStream(HDMR_VIDEO_STREAM hVideoStream);
/* Encodes one ibpfYUV422Packed or ibpfYUV422Planar image of the stream's size. timestamp_us is the image's time in
 * microseconds, INT64_MIN when it has none (the previous one + 40 ms); times spent paused are taken out, and a time
 * that does not rise is moved just behind the previous image's, so that every image is kept. Results: 0 (an image
 * FFmpeg fails to encode or write is logged and dropped), DMR_INVALID_PARAMETER, DEV_INPUT_PARAM_INVALID (another
 * format or size, a line outside the iSize bytes at vpData), DMR_EXECUTION_PROHIBITED while paused, -2029. */
QUANDOR_API int DMR_SaveImageBufferToVideoStream(HDMR_VIDEO_STREAM hVideoStream, const ImageBuffer* pBuffer,
                                                 int64_t timestamp_us);
/* Pauses a running stream (DMR_BUSY when paused) and resumes a paused one (DMR_EXECUTION_PROHIBITED when running). */
QUANDOR_API int DMR_PauseVideoStream(HDMR_VIDEO_STREAM hVideoStream);
QUANDOR_API int DMR_ResumeVideoStream(HDMR_VIDEO_STREAM hVideoStream);
/* 0 when paused, DMR_NOT_INITIALIZED when running; neither sets the last error. */
QUANDOR_API int DMR_IsVideoStreamPaused(HDMR_VIDEO_STREAM hVideoStream);
/* DMR_SaveImageBufferToVideoStream of the request's image and its "TimeStamp_us". */
QUANDOR_API int DMR_ImageRequestSaveToVideoStream(int32_t hDrv, int requestNr, HDMR_VIDEO_STREAM hVideoStream);

/* ---- The legacy imaging library's image type ---- */

/* Buffers of the legacy imaging library dolvent, which is loaded on the first call from the loader's search path
 * ("libdolvent.so"). Without it every call returns DMR_LIBRARY_NOT_FOUND, and only the first sets the last error.
 * A handle is a signed 64-bit value, -1 for none; the caller owns it and frees it with dolvent's DLV_BufFree. A
 * handle passed in is freed and replaced, unless mode holds DMR_VEXLOR_MODE_REUSE: then it is checked (size, bands,
 * data type, Bayer usage; DEV_INTERNAL_ERROR on a mismatch, the buffer untouched) and filled.
 * DMR_VEXLOR_MODE_ATTACH gives the image's own memory to a new buffer instead of copying where the format allows;
 * packed formats of three or four channels are then rearranged in that memory into planes (plane k at k * width *
 * height samples): the image's own layout is lost. YUV 4:2:2 and 4:1:1 images become three full-resolution planes,
 * the 12-bit packed formats 16-bit samples. A buffer that uses an image's memory lives in it: reused without
 * DMR_VEXLOR_MODE_ATTACH it is filled there. After a failure past the allocation the new handle is left in *phBuffer
 * with incomplete content. */
#define DMR_VEXLOR_MODE_ATTACH 0x1
#define DMR_VEXLOR_MODE_REUSE 0x2

/* The request's image as a dolvent buffer (Bayer images with the request's parity). Results: 0, DMR_DEV_NOT_FOUND
 * (last error untouched), DMR_INVALID_PARAMETER, DEV_INPUT_PARAM_INVALID, DEV_UNSUPPORTED_PARAMETER,
 * DEV_INTERNAL_ERROR, DMR_LIBRARY_NOT_FOUND. */
QUANDOR_API int DMR_GetVexlorRequestBufferEx(int32_t hDrv, int requestNr, int64_t* phBuffer, uint32_t mode);
/* Any image as a dolvent buffer, without Bayer parity; pReserved and reservedSize must be 0 (DEV_INPUT_PARAM_INVALID).
 * Results as those of DMR_GetVexlorRequestBufferEx, and DMR_INTERNAL_ERROR for an unexpected failure inside. */
QUANDOR_API int DMR_BuildVexlorImage(const ImageBuffer* pBuffer, int64_t* phBuffer, uint32_t mode, void* pReserved,
                                     size_t reservedSize);

/* ---- Error names, versions and the last error ---- */

/* The name of a TDMR_ERROR, else the property tree's text for the code. Static text; never fails. */
QUANDOR_API const char* DMR_ErrorCodeToString(int errorCode);
/* query 0: this library's version; 1: the property tree's version as found by the first DMR_Init ("" before,
 * "LIBRARY-NOT-FOUND" when unreadable); anything else "UNKNOWN QUERY(<query>)" in a buffer of the calling thread
 * that its next such call overwrites. */
QUANDOR_API const char* DMR_GetVersion(int query);
/* The calling thread's last error, with the size handshake of the property tree's last-error read. */
QUANDOR_API int DMR_GetLastError(int32_t* pErrorCode, char* pErrorText, size_t* pErrorTextSize);

/* This library's version text, "<major>.<minor>.<sub-minor>.<build>". */
QUANDOR_API const char* GetVersion(void);

/* ---- Settings, lists and camera descriptions ---- */

/* Functions taking hDrv return DMR_DEV_NOT_FOUND for a driver handle of no open device (last error untouched unless
 * said), DMR_INVALID_PARAMETER for a null pointer argument, DMR_FEATURE_NOT_AVAILABLE when the driver lacks the
 * method, and otherwise the driver method's result. */

/* List kinds of DMR_FindList. */
typedef enum TDeviceListType
{
    dltUndefined = -1,
    dltSetting = 0,
    dltRequest = 1,
    dltRequestCtrl = 2,
    dltInfo = 3,
    dltStatistics = 4,
    dltSystemSettings = 5,
    dltIOSubSystem = 6,
    dltRTCtr = 7,
    dltCameraDescriptions = 8,
    dltDeviceSpecificData = 9,
    dltImageMemoryManager = 12,
    dltDeviceDriver = 13
} TDeviceListType;

/* Scope of stored settings. */
typedef enum TScope
{
    sGlobal = 0,
    sUser = 1
} TScope;

/* Creates a setting (or request control) pName derived from pParentName; *phList (when not null) receives the new
 * list's handle, -1 when the driver wrote none, whatever the result. */
QUANDOR_API int DMR_CreateSetting(int32_t hDrv, const char* pName, const char* pParentName, int32_t* phList);
QUANDOR_API int DMR_CreateRequestControl(int32_t hDrv, const char* pName, const char* pParentName, int32_t* phList);
/* Deletes the user-created setting (type dltSetting) or request control (dltRequestCtrl) pName. "Base", a null
 * name, a name holding '/' and any other type give DMR_INVALID_PARAMETER and delete nothing. */
QUANDOR_API int DMR_DeleteList(int32_t hDrv, const char* pName, int32_t type);
/* The handle of a list of the device of kind type (dltRTCtr: program listIndex), or of the entry pName in it when
 * pName is not null. dltDeviceDriver looks pName up in "Drivers" (hDrv unused, -1 when not found). Results: 0,
 * -2029 for a null phList, DMR_DEV_NOT_FOUND (with last error), DMR_INVALID_PARAMETER for an unknown type,
 * DMR_FEATURE_NOT_AVAILABLE for a list the device lacks or a path that is missing. */
QUANDOR_API int DMR_FindList(int32_t hDrv, const char* pName, int32_t type, int32_t listIndex, int32_t* phList);
/* Load and save the setting pName with the property tree's storage flags (sfFile, sfRAM, ...) and scope. With sfNative
 * (and not sfRAM) a name without '/' and '\' is a device text (family, product, serial number): it names the setting
 * in the data directory's settings folder, where the driver's automatic load looks; likewise for DMR_IsSettingAvailable
 * and DMR_DeleteSetting. */
QUANDOR_API int DMR_LoadSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);
QUANDOR_API int DMR_SaveSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);
/* The device's default setting; scope is not used by the load. DMR_SaveSettingToDefault accepts sUser only
 * (DEV_INPUT_PARAM_INVALID otherwise). */
QUANDOR_API int DMR_LoadSettingFromDefault(int32_t hDrv, int32_t scope);
QUANDOR_API int DMR_SaveSettingToDefault(int32_t hDrv, int32_t scope);
/* 0 when the setting pName is stored, else the property tree's code. No device involved. */
QUANDOR_API int DMR_IsSettingAvailable(const char* pName, int32_t storageFlags, int32_t scope);
/* Deletes the stored setting pName and a companion pName + "_SettingHierarchy" when one exists; a native setting is
 * deleted from the file store. */
QUANDOR_API int DMR_DeleteSetting(const char* pName, int32_t storageFlags, int32_t scope);
/* Methods of a camera description of the device's "CameraDescriptions" list: DMR_FEATURE_NOT_AVAILABLE without that
 * list, DMR_CAMERA_DESCRIPTION_INVALID for a handle that is no description of the device. */
QUANDOR_API int DMR_ExportCameraDescription(int32_t hDrv, int32_t hCameraDescription);
QUANDOR_API int DMR_ImportCameraDescription(int32_t hDrv, int32_t hCameraDescription);
QUANDOR_API int DMR_CopyCameraDescription(int32_t hDrv, int32_t hCameraDescription, const char* pNewName);
/* Methods of a hardware real-time controller program found when the device was opened; DEV_INVALID_RTC_NUMBER for
 * any other handle. */
QUANDOR_API int DMR_LoadRTCtrProgram(int32_t hDrv, int32_t hRTCtrProgram);
QUANDOR_API int DMR_SaveRTCtrProgram(int32_t hDrv, int32_t hRTCtrProgram);
/* Refreshes the digital inputs when the device has an I/O subsystem; 0 otherwise too. */
QUANDOR_API int DMR_UpdateDigitalInputs(int32_t hDrv);

/* ---- Per-device functions ---- */

/* These work on a device handle, also while the device is closed: DMR_NOT_INITIALIZED before DMR_Init,
 * DMR_DEV_NOT_FOUND for an unknown device, DMR_FEATURE_NOT_AVAILABLE when the plug-in lacks the method, else the
 * method's result. */
QUANDOR_API int DMR_SetDeviceID(int32_t hDev, int32_t newID);
/* Runs on the calling thread for as long as the update takes. */
QUANDOR_API int DMR_UpdateFirmware(int32_t hDev);
/* *phEntry (when not null) receives the new user data entry's handle. */
QUANDOR_API int DMR_CreateUserDataEntry(int32_t hDev, int32_t* phEntry);
/* hEntry: an entry of the device's user data or a component inside one; any other handle gives
 * DMR_INVALID_PARAMETER and deletes nothing. */
QUANDOR_API int DMR_DeleteUserDataEntry(int32_t hDev, int32_t hEntry);
QUANDOR_API int DMR_WriteUserDataToHardware(int32_t hDev);

/* ---- Object functions ---- */

/* Generic access to any component of the property tree by handle, with the rights of an application. Results: 0 or
 * the property tree's code; own argument checks give -2029 (invalid input) and a text too short for its buffer
 * -2031 (buffer too small). Handles are the 32-bit component handles; -1 is none. */

/* Queries of OBJ_GetSWithInplaceConstruction. */
typedef enum TOBJ_StringQuery
{
    sqObjName = 0,
    sqObjDocString = 1,
    sqListContentDescriptor = 2,
    sqPropVal = 3,
    sqPropFormatString = 4,
    sqMethParamString = 5,
    sqObjDisplayName = 6
} TOBJ_StringQuery;

/* Changed-callback: the changed component and the user data given at creation. */
typedef void (*TOBJ_ChangedCallback)(uint32_t hObj, void* pUserData);
/* Allocator of OBJ_GetSWithInplaceConstruction: returns a new buffer holding a copy of pText (size bytes, the
 * terminating zero included), which the caller owns. */
typedef char* (*TOBJ_StringAllocator)(const char* pText, size_t size);

/* Attributes; the out value is written whatever the result and meaningful only when it is 0. */
QUANDOR_API int OBJ_GetFirstSibling(int32_t hObj, int32_t* phFirstSibling);
QUANDOR_API int OBJ_GetNextSibling(int32_t hObj, int32_t* phNextSibling);
QUANDOR_API int OBJ_GetLastSibling(int32_t hObj, int32_t* phLastSibling);
/* The first entry of the list hObj stands for; nothing is written when hObj is no list. */
QUANDOR_API int OBJ_GetFirstChild(int32_t hObj, int32_t* phFirstChild);
QUANDOR_API int OBJ_GetParent(int32_t hObj, int32_t* phParent);
QUANDOR_API int OBJ_GetDictSize(int32_t hObj, int32_t* pDictSize);
QUANDOR_API int OBJ_GetFlags(int32_t hObj, int32_t* pFlags);
QUANDOR_API int OBJ_GetElementCount(int32_t hObj, int32_t* pElementCount);
QUANDOR_API int OBJ_GetType(int32_t hObj, int32_t* pType);
QUANDOR_API int OBJ_GetVisibility(int32_t hObj, int32_t* pVisibility);
QUANDOR_API int OBJ_GetRepresentation(int32_t hObj, int32_t* pRepresentation);
QUANDOR_API int OBJ_IsDefault(int32_t hObj, int32_t* pResult);
/* constant: a limit index (-1 max, -2 min, -3 step, -4 default). */
QUANDOR_API int OBJ_IsConstantDefined(int32_t hObj, int32_t constant, int32_t* pResult);
QUANDOR_API int OBJ_GetChangedCounter(int32_t hObj, uint32_t* pChangedCounter);
QUANDOR_API int OBJ_GetChangedCounterAttr(int32_t hObj, uint32_t* pChangedCounter);
/* 0 is written when the query fails. */
QUANDOR_API int OBJ_GetMaxValCount(int32_t hObj, uint32_t* pValCount);
QUANDOR_API int OBJ_GetValCount(int32_t hObj, uint32_t* pValCount);
QUANDOR_API int OBJ_GetBinaryBufferSize(int32_t hObj, uint32_t* pBufSize, int32_t index);
QUANDOR_API int OBJ_GetBinaryBufferMaxSize(int32_t hObj, uint32_t* pBufSize);

/* Texts into a caller buffer of bufSize bytes (not 0): a text that does not fit arrives truncated and terminated
 * with -2031; a component without the text gives 0 and leaves the buffer alone. */
QUANDOR_API int OBJ_GetName(int32_t hObj, char* pBuf, size_t bufSize);
QUANDOR_API int OBJ_GetDisplayName(int32_t hObj, char* pBuf, size_t bufSize);
QUANDOR_API int OBJ_GetDocString(int32_t hObj, char* pBuf, size_t bufSize);
QUANDOR_API int OBJ_GetContentDesc(int32_t hObj, char* pBuf, size_t bufSize);
QUANDOR_API int OBJ_GetFormatString(int32_t hObj, char* pBuf, size_t bufSize);
/* A method's parameter list, truncated silently. */
QUANDOR_API int OBJ_GetSParamList(int32_t hObj, char* pBuf, size_t bufSize);
/* Texts formatted by the property tree, with its buffer rules. */
QUANDOR_API int OBJ_GetTypeS(int32_t hObj, char* pBuf, int32_t bufSize);
QUANDOR_API int OBJ_GetVisibilityS(int32_t hObj, char* pBuf, int32_t bufSize);
QUANDOR_API int OBJ_GetRepresentationS(int32_t hObj, char* pBuf, int32_t bufSize);
QUANDOR_API int OBJ_GetFlagsS(int32_t hObj, const char* pSeparator, char* pBuf, int32_t bufSize);
QUANDOR_API int OBJ_VisibilityToString(int32_t visibility, char* pBuf, int32_t bufSize);
QUANDOR_API int OBJ_RepresentationToString(int32_t representation, char* pBuf, int32_t bufSize);

/* Entry index of the translation dictionary: its text into pTranslation (bufSize bytes, not 0 for a buffer; a
 * text that does not fit is not copied and gives -2031) and its value through pValue when not null. */
QUANDOR_API int OBJ_GetIDictEntry(int32_t hObj, char* pTranslation, size_t bufSize, int32_t* pValue, int32_t index);
QUANDOR_API int OBJ_GetFDictEntry(int32_t hObj, char* pTranslation, size_t bufSize, double* pValue, int32_t index);
QUANDOR_API int OBJ_GetI64DictEntry(int32_t hObj, char* pTranslation, size_t bufSize, int64_t* pValue, int32_t index);
/* The first valCount entries: texts into the non-null slots of pTranslations (translationStringSize bytes each, a
 * text that does not fit is skipped with -2031, the values still stored), values into pValues when not null. */
QUANDOR_API int OBJ_GetIDictEntries(int32_t hObj, char** pTranslations, size_t translationStringSize, int32_t* pValues,
                                    size_t valCount);
QUANDOR_API int OBJ_GetFDictEntries(int32_t hObj, char** pTranslations, size_t translationStringSize, double* pValues,
                                    size_t valCount);
QUANDOR_API int OBJ_GetI64DictEntries(int32_t hObj, char** pTranslations, size_t translationStringSize,
                                      int64_t* pValues, size_t valCount);

/* Values; index selects the value of a multi-value property (negative: the limits). */
QUANDOR_API int OBJ_SetI(int32_t hObj, int32_t value, int32_t index);
QUANDOR_API int OBJ_SetI64(int32_t hObj, int64_t value, int32_t index);
QUANDOR_API int OBJ_SetF(int32_t hObj, double value, int32_t index);
QUANDOR_API int OBJ_SetP(int32_t hObj, void* value, int32_t index);
QUANDOR_API int OBJ_SetS(int32_t hObj, const char* pVal, int32_t index);
/* valCount values from index on; valCount must not be 0. */
QUANDOR_API int OBJ_SetIArray(int32_t hObj, const int32_t* pVal, size_t valCount, int32_t index);
QUANDOR_API int OBJ_SetI64Array(int32_t hObj, const int64_t* pVal, size_t valCount, int32_t index);
QUANDOR_API int OBJ_SetFArray(int32_t hObj, const double* pVal, size_t valCount, int32_t index);
/* *pVal is written whatever the result. */
QUANDOR_API int OBJ_GetI(int32_t hObj, int32_t* pVal, int32_t index);
QUANDOR_API int OBJ_GetI64(int32_t hObj, int64_t* pVal, int32_t index);
QUANDOR_API int OBJ_GetF(int32_t hObj, double* pVal, int32_t index);
QUANDOR_API int OBJ_GetP(int32_t hObj, void** pVal, int32_t index);
QUANDOR_API int OBJ_GetIArray(int32_t hObj, int32_t* pVal, size_t valCount, int32_t index);
QUANDOR_API int OBJ_GetI64Array(int32_t hObj, int64_t* pVal, size_t valCount, int32_t index);
QUANDOR_API int OBJ_GetFArray(int32_t hObj, double* pVal, size_t valCount, int32_t index);
/* The string value, truncated silently to bufSize - 1 characters; bufSize must not be 0. */
QUANDOR_API int OBJ_GetS(int32_t hObj, char* pVal, size_t bufSize, int32_t index);
/* A binary block as value index of a string property; bufSize must not be negative. */
QUANDOR_API int OBJ_SetBinary(int32_t hObj, const void* pBuf, int32_t bufSize, int32_t index);
QUANDOR_API int OBJ_GetBinary(int32_t hObj, void* pBuf, unsigned int bufSize, int32_t index);
/* *pBufSize: in the buffer size, out the bytes copied. */
QUANDOR_API int OBJ_GetBinaryEx(int32_t hObj, void* pBuf, unsigned int* pBufSize, int32_t index);
/* The value as text; the Ex forms take an in/out size that receives the size needed. */
QUANDOR_API int OBJ_GetSFormatted(int32_t hObj, char* pBuf, size_t bufSize, const char* pFormat, int32_t index);
QUANDOR_API int OBJ_GetSFormattedEx(int32_t hObj, char* pBuf, size_t* pBufSize, const char* pFormat, int32_t index);
QUANDOR_API int OBJ_GetSArrayFormatted(int32_t hObj, char* pBuf, size_t bufSize, const char* pFormat,
                                       const char* pDelimiter, int32_t startIndex, int32_t endIndex, int32_t mode);
QUANDOR_API int OBJ_GetSArrayFormattedEx(int32_t hObj, char* pBuf, size_t* pBufSize, const char* pFormat,
                                         const char* pDelimiter, int32_t startIndex, int32_t endIndex, int32_t mode);
QUANDOR_API int OBJ_RemoveVal(int32_t hObj, int32_t index);
QUANDOR_API int OBJ_SetValCount(int32_t hObj, uint32_t valCount);
QUANDOR_API int OBJ_RestoreDefault(int32_t hObj);

/* Finds pObjName below hList with the property tree's search mode bits and depth; a name "list/entry" is also
 * found through the path, and with both search bits 4 and 8 the whole name is taken as a path. *phObj is -1 unless
 * found. */
QUANDOR_API int OBJ_GetHandleEx(int32_t hList, const char* pObjName, int32_t* phObj, int32_t searchMode,
                                int32_t maxSearchDepth);
/* mode 1: hObj's list is registered (-2020 otherwise); mode 2: the component exists (-2021 otherwise). */
QUANDOR_API int OBJ_CheckHandle(int32_t hObj, int32_t mode);
/* *pFeatureCount: in the capacity of phFeatures, out the number of features; phFeatures null asks for the count. */
QUANDOR_API int OBJ_GetSelectedFeatures(int32_t hObj, int32_t startIndex, int32_t* phFeatures, size_t* pFeatureCount);
QUANDOR_API int OBJ_GetSelectingFeatures(int32_t hObj, int32_t startIndex, int32_t* phFeatures, size_t* pFeatureCount);

/* Only type 0 (changed) callbacks can be created. */
QUANDOR_API int OBJ_CreateCallback(int32_t type, TOBJ_ChangedCallback callbackFunction, void* pUserData,
                                   uint64_t* phCallback);
QUANDOR_API int OBJ_DeleteCallback(uint64_t hCallback);
QUANDOR_API int OBJ_AttachCallback(uint64_t hCallback, int32_t hObj);
QUANDOR_API int OBJ_DetachCallback(uint64_t hCallback, int32_t hObj);
/* Calls hMeth with its parameters as one text split at the characters of pDelimiters; *pResult (when not null)
 * receives the method's result. */
QUANDOR_API int OBJ_Execute(int32_t hMeth, const char* pParams, const char* pDelimiters, int32_t* pResult);

/* A copy of the selected text in *ppResult, NULL when the component has none: made by allocator (owned by the
 * caller), or without one by the library, to be released with OBJ_FreeSMemory. query sqPropVal reads value
 * index; reserved is not used. */
QUANDOR_API int OBJ_GetSWithInplaceConstruction(int32_t hObj, TOBJ_StringQuery query, char** ppResult,
                                                TOBJ_StringAllocator allocator, int32_t reserved, int32_t index);
/* Releases a text of OBJ_GetSWithInplaceConstruction made without allocator; NULL is accepted. Returns 0. */
QUANDOR_API int OBJ_FreeSMemory(char* pBuf);

#ifdef __cplusplus
}

/* DMR_GetVexlorRequestBufferEx with mode 0, exported under its C++ name (int, int, long*). */
QUANDOR_API int DMR_GetVexlorRequestBuffer(int hDrv, int requestNr, int64_t* phBuffer);
#endif
