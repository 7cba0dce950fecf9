/* The system's own producer's extensions of the GenTL interface: its custom information commands (from each
 * enumeration's custom id 1000 up) and the TLIZV_ functions with their function-pointer types. Plain C11. */
#pragma once

#include "gentlcommon/GenTL.h"

enum TL_INFO_CMD_LIST_CUSTOM
{
    TL_INFO_LEGACY_MODE = TL_INFO_CUSTOM_ID + 0,
    TL_INFO_PRODUCTION_FEATURES_UNLOCKED = TL_INFO_CUSTOM_ID + 1
};

enum INTERFACE_INFO_CMD_LIST_CUSTOM
{
    INTERFACE_INFO_MAC_STRING = INTERFACE_INFO_CUSTOM_ID + 0,
    INTERFACE_INFO_MAC = INTERFACE_INFO_CUSTOM_ID + 1,
    INTERFACE_INFO_IP_STRINGLIST = INTERFACE_INFO_CUSTOM_ID + 2,
    INTERFACE_INFO_IP = INTERFACE_INFO_CUSTOM_ID + 3,
    INTERFACE_INFO_NETMASK_STRINGLIST = INTERFACE_INFO_CUSTOM_ID + 4,
    INTERFACE_INFO_NETMASK = INTERFACE_INFO_CUSTOM_ID + 5,
    INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE = INTERFACE_INFO_CUSTOM_ID + 6,
    INTERFACE_INFO_GATEWAY = INTERFACE_INFO_CUSTOM_ID + 7,
    INTERFACE_INFO_NAME = INTERFACE_INFO_CUSTOM_ID + 8,
    INTERFACE_INFO_MTU = INTERFACE_INFO_CUSTOM_ID + 9,
    INTERFACE_INFO_LINK_SPEED = INTERFACE_INFO_CUSTOM_ID + 10,
    INTERFACE_INFO_UNUSED_IP_STRINGLIST = INTERFACE_INFO_CUSTOM_ID + 11
};

/* The values missing from the list (1003, 1014, 1015, 1026, 1027, 1038, 1039) are not used. */
enum DEVICE_INFO_CMD_LIST_CUSTOM
{
    DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO = DEVICE_INFO_CUSTOM_ID + 0,
    DEVICE_INFO_GVCP_MESSAGE_TIMEOUT = DEVICE_INFO_CUSTOM_ID + 1,
    DEVICE_INFO_LOGMSGWRITER_NAME = DEVICE_INFO_CUSTOM_ID + 2,
    DEVICE_INFO_SUPPORTS_USER_DEFINED_NAME = DEVICE_INFO_CUSTOM_ID + 4,
    DEVICE_INFO_PERSISTENT_IP_STRING = DEVICE_INFO_CUSTOM_ID + 5,
    DEVICE_INFO_PERSISTENT_NETMASK_STRING = DEVICE_INFO_CUSTOM_ID + 6,
    DEVICE_INFO_PERSISTENT_DEFAULT_GATEWAY_STRING = DEVICE_INFO_CUSTOM_ID + 7,
    DEVICE_INFO_CURRENT_NETMASK_STRING = DEVICE_INFO_CUSTOM_ID + 8,
    DEVICE_INFO_CURRENT_DEFAULT_GATEWAY_STRING = DEVICE_INFO_CUSTOM_ID + 9,
    DEVICE_INFO_INTERFACE_COUNT = DEVICE_INFO_CUSTOM_ID + 10,
    DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE = DEVICE_INFO_CUSTOM_ID + 11,
    DEVICE_INFO_IP_STRING = DEVICE_INFO_CUSTOM_ID + 12,
    DEVICE_INFO_MAC_STRING = DEVICE_INFO_CUSTOM_ID + 13,
    DEVICE_INFO_MAC = DEVICE_INFO_CUSTOM_ID + 16,
    DEVICE_INFO_IP = DEVICE_INFO_CUSTOM_ID + 17,
    DEVICE_INFO_SUBNET = DEVICE_INFO_CUSTOM_ID + 18,
    DEVICE_INFO_GATEWAY = DEVICE_INFO_CUSTOM_ID + 19,
    DEVICE_INFO_SUPPORTS_IP_LLA = DEVICE_INFO_CUSTOM_ID + 20,
    DEVICE_INFO_SUPPORTS_IP_DHCP = DEVICE_INFO_CUSTOM_ID + 21,
    DEVICE_INFO_SUPPORTS_IP_PERSISTENT = DEVICE_INFO_CUSTOM_ID + 22,
    DEVICE_INFO_CURRENT_IP_LLA = DEVICE_INFO_CUSTOM_ID + 23,
    DEVICE_INFO_CURRENT_IP_DHCP = DEVICE_INFO_CUSTOM_ID + 24,
    DEVICE_INFO_CURRENT_IP_PERSISTENT = DEVICE_INFO_CUSTOM_ID + 25,
    DEVICE_INFO_ADAPTERNAME = DEVICE_INFO_CUSTOM_ID + 28,
    DEVICE_INFO_PRIMARY_APP_SWITCHOVER_SUPPORTED = DEVICE_INFO_CUSTOM_ID + 29,
    DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE = DEVICE_INFO_CUSTOM_ID + 30,
    DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY = DEVICE_INFO_CUSTOM_ID + 31,
    DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED = DEVICE_INFO_CUSTOM_ID + 32,
    DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER = DEVICE_INFO_CUSTOM_ID + 33,
    DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER = DEVICE_INFO_CUSTOM_ID + 34,
    DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE = DEVICE_INFO_CUSTOM_ID + 35,
    DEVICE_INFO_FIRMWARE_VERSION_LATEST = DEVICE_INFO_CUSTOM_ID + 36,
    DEVICE_INFO_DO_FIRMWARE_UPDATE_KRV_CA_BN = DEVICE_INFO_CUSTOM_ID + 37,
    /* The name the GenICam device layer uses for the same command. */
    DEVICE_INFO_DO_FIRMWARE_UPDATE_KRV_CA_RG = DEVICE_INFO_DO_FIRMWARE_UPDATE_KRV_CA_BN,
    DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_STRING = DEVICE_INFO_CUSTOM_ID + 40,
    DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_NETMASK_STRING = DEVICE_INFO_CUSTOM_ID + 41,
    DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS = DEVICE_INFO_CUSTOM_ID + 42,
    DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_NETMASK = DEVICE_INFO_CUSTOM_ID + 43,
    DEVICE_INFO_STREAM_CHANNEL_COUNT = DEVICE_INFO_CUSTOM_ID + 44,
    DEVICE_INFO_GVCP_PORT = DEVICE_INFO_CUSTOM_ID + 45
};

enum DS_INFO_CMD_LIST_CUSTOM
{
    STREAM_INFO_NUM_PENDING = STREAM_INFO_CUSTOM_ID + 0,
    STREAM_INFO_RESEND_PARAMS = STREAM_INFO_CUSTOM_ID + 1,
    STREAM_INFO_BUF_ANNOUNCE_MAX = STREAM_INFO_CUSTOM_ID + 2,
    STREAM_INFO_SCPS = STREAM_INFO_CUSTOM_ID + 3,
    STREAM_INFO_DO_RESET_STATISTICS = STREAM_INFO_CUSTOM_ID + 4,
    STREAM_INFO_RDMA_BUFFER_LAYOUT_TABLE = STREAM_INFO_CUSTOM_ID + 5,
    STREAM_INFO_DEFINES_PIXELFORMAT = STREAM_INFO_CUSTOM_ID + 6,
    STREAM_INFO_PIXELFORMAT = STREAM_INFO_CUSTOM_ID + 7,
    STREAM_INFO_PREFERS_ALLOC_AND_ANNOUNCE = STREAM_INFO_CUSTOM_ID + 8,
    STREAM_INFO_SUPPORTS_RESEND_PARAMS = STREAM_INFO_CUSTOM_ID + 9
};

enum BUFFER_INFO_CMD_LIST_CUSTOM
{
    BUFFER_INFO_FULL = BUFFER_INFO_CUSTOM_ID + 0,
    BUFFER_INFO_NUM_PACKETS_MISSING = BUFFER_INFO_CUSTOM_ID + 1,
    BUFFER_INFO_NUM_PACKETS_RECOVERED = BUFFER_INFO_CUSTOM_ID + 2,
    BUFFER_INFO_NUM_RETRANSMITS_ISSUED = BUFFER_INFO_CUSTOM_ID + 3,
    BUFFER_INFO_IS_CORRUPT = BUFFER_INFO_CUSTOM_ID + 4
};

enum BUFFER_PART_INFO_CMD_LIST_CUSTOM
{
    BUFFER_PART_INFO_FULL = BUFFER_PART_INFO_CUSTOM_ID + 0
};

GC_API TLIZV_GCSetParam(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, const void* pBuffer, size_t* piSize);
GC_API TLIZV_IFSetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                             const void* pBuffer, size_t* piSize);
GC_API TLIZV_IFGetDeviceInterfaceInfo(IF_HANDLE hIface, const char* sDeviceID, uint32_t iInterfaceIndex,
                                      uint32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API TLIZV_IFSetInterfaceParam(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                 const void* pBuffer, size_t* piSize);
GC_API TLIZV_DevSetParam(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, const void* pBuffer, size_t iSize);
GC_API TLIZV_DevGetInterfaceParam(DEV_HANDLE hDevice, uint32_t iInterfaceIndex, DEVICE_INFO_CMD iInfoCmd,
                                  INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
GC_API TLIZV_DevSetInterfaceParam(DEV_HANDLE hDevice, uint32_t iInterfaceIndex, DEVICE_INFO_CMD iInfoCmd,
                                  const void* pBuffer, size_t iSize);
/* iQueueOption: for GigE Vision streams the buffer's delivery time-out in ms, 0 for none. */
GC_API TLIZV_DSQueueBufferEx(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iQueueOption);
GC_API TLIZV_DSSetStreamParam(DS_HANDLE hDataStream, int32_t iInfoCmd, int32_t* piType, const void* pBuffer,
                              size_t iSize);
GC_API TLIZV_IsValidIPv4Address(const char* pData);
GC_API TLIZV_DoAddressesMatch(const char* pAddress1, const char* pNetmask1, const char* pAddress2,
                              const char* pNetmask2);
/* pAdapterIPAddress null: every adapter; iTimeout_ms is the wait for an answer on each. */
GC_API TLIZV_ForceIP(const char* pMACAddress, const char* pNewDeviceIPAddress, const char* pStaticSubnetMask,
                     const char* pStaticDefaultGateway, const char* pAdapterIPAddress, uint32_t iTimeout_ms);
GC_API TLIZV_MACFromSerial(const char* pSerial, char* pBuf, size_t* pBufSize);

typedef GC_ERROR(GC_CALLTYPE* PTLIZV_GCSetParam)(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, const void* pBuffer,
                                                 size_t* piSize);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_IFSetDeviceInfo)(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd,
                                                      INFO_DATATYPE* piType, const void* pBuffer, size_t* piSize);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_IFGetDeviceInterfaceInfo)(IF_HANDLE hIface, const char* sDeviceID,
                                                               uint32_t iInterfaceIndex, uint32_t iInfoCmd,
                                                               INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_IFSetInterfaceParam)(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd,
                                                          INFO_DATATYPE* piType, const void* pBuffer, size_t* piSize);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_DevSetParam)(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, const void* pBuffer,
                                                  size_t iSize);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_DevGetInterfaceParam)(DEV_HANDLE hDevice, uint32_t iInterfaceIndex,
                                                           DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                                           void* pBuffer, size_t* piSize);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_DevSetInterfaceParam)(DEV_HANDLE hDevice, uint32_t iInterfaceIndex,
                                                           DEVICE_INFO_CMD iInfoCmd, const void* pBuffer, size_t iSize);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_DSQueueBufferEx)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                      uint32_t iQueueOption);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_DSSetStreamParam)(DS_HANDLE hDataStream, int32_t iInfoCmd, int32_t* piType,
                                                       const void* pBuffer, size_t iSize);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_IsValidIPv4Address)(const char* pData);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_DoAddressesMatch)(const char* pAddress1, const char* pNetmask1,
                                                       const char* pAddress2, const char* pNetmask2);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_ForceIP)(const char* pMACAddress, const char* pNewDeviceIPAddress,
                                              const char* pStaticSubnetMask, const char* pStaticDefaultGateway,
                                              const char* pAdapterIPAddress, uint32_t iTimeout_ms);
typedef GC_ERROR(GC_CALLTYPE* PTLIZV_MACFromSerial)(const char* pSerial, char* pBuf, size_t* pBufSize);
