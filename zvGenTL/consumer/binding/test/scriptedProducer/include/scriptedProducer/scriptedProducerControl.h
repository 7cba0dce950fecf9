/* The control entry of the scripted producer, a GenTL producer built for the consumer's tests: the test scripts
 * its modules and their information, register spaces with GenICam descriptions, failures of single calls and
 * events, and reads the log of the GenTL calls it received. Plain C. Calls are serialised with the GenTL calls. */
#pragma once

#include "gentlcommon/GenTL.h"

#include <stddef.h>
#include <stdint.h>

/* The name of the control entry, resolved like any export. */
#define SCRIPTED_CONTROL_ENTRY_NAME "ScriptedProducerControl"

enum SCRIPTED_COMMAND_LIST
{
    /* Forgets modules, information, injected failures, events and the call log; closes whatever was open. */
    SCRIPTED_CMD_RESET = 0,
    /* pID: a new interface; with iCode 1 also when an interface of that ID exists (the list then names it twice,
     * and the first of them answers to the ID). */
    SCRIPTED_CMD_ADD_INTERFACE = 1,
    /* pParentID: its interface, pID: a new device (with its remote device). */
    SCRIPTED_CMD_ADD_DEVICE = 2,
    /* iTable, iModule, pID, iInfoCmd, iIndex: the entry; iDataType, pData/iDataSize: its value; iSizeForQuery and
     * iSizeAfterData (-1: honest) what the producer reports to a size query and after copying. */
    SCRIPTED_CMD_SET_INFO = 3,
    /* pName: the GenTL function; iIndex: which of its calls from now on fails (1 the next one, 0 every one);
     * iCode: the result; pData (text, may be null): the last-error text the failing call leaves. */
    SCRIPTED_CMD_INJECT_ERROR = 4,
    /* iModule, pID: the port; iAddress, pData/iDataSize: bytes to store (a new register range where none is). */
    SCRIPTED_CMD_SET_REGISTERS = 5,
    /* iModule, pID: the port; pName: file name (".xml" or ".zip"); pData/iDataSize: the description. Stored at
     * SCRIPTED_DESCRIPTION_ADDRESS with URL 0 (schema 1.1, file version 1.0.0, SHA-1) and the legacy URL. */
    SCRIPTED_CMD_SET_DESCRIPTION = 6,
    /* iModule, pID: the event source; iIndex: the event type. EVENT_ERROR: iCode and pData (text);
     * EVENT_REMOTE_DEVICE: iAddress the event id and pData/iDataSize its data. iSizeAfterData (-1: honest): the
     * size EventGetData reports. Fails with GC_ERR_INVALID_ID while no such event is registered. */
    SCRIPTED_CMD_PUSH_EVENT = 7,
    /* pOut/piOutSize: the call log, one function name a line, by GenTL string rules. */
    SCRIPTED_CMD_GET_CALL_LOG = 8,
    /* iCode: 0 stops logging calls and accesses, 1 logs them (the default). */
    SCRIPTED_CMD_SET_CALL_LOG = 9,
    /* pOut/piOutSize: the access log, by GenTL string rules. One line per register access, device open and close,
     * device-list update and vendor setting, an injected failure or not: "<function> <module id, - for the system>
     * <hex number> <hex size> <hex bytes or ->", the number being the address (GCReadPort, GCWritePort), the access
     * flags (IFOpenDevice), the time-out (IFUpdateDeviceList) or the information command (TLIZV_DevSetParam,
     * TLIZV_IFSetDeviceInfo, TLIZV_GCSetParam); the bytes those written, "-" for none. */
    SCRIPTED_CMD_GET_ACCESS_LOG = 10,
    /* iModule, pID: the port; iSizeAfterData: the size GCReadPort reports after a successful read (-1: honest); a
     * size below the one asked for copies only that many bytes. */
    SCRIPTED_CMD_SET_READ_REPORT = 11,
    /* iModule (interface or device), pID: drops the module from its parent's list. An open module stays open and
     * answers to its handle until it is closed, as a producer keeps a vanished interface open. */
    SCRIPTED_CMD_REMOVE_MODULE = 12,
    /* pName: the GenTL function; iAddress: milliseconds every later call of it waits before it runs (0: none). The
     * wait happens with the producer's locks released, so calls on other threads go on meanwhile; a delayed call
     * adds "<function> returned" to the call log when it ends. */
    SCRIPTED_CMD_SET_DELAY = 13,
    /* pData (text, may be null): what the exported GetVersion returns from now on; null makes it return null. */
    SCRIPTED_CMD_SET_VERSION = 14,
    /* pID: the device; iIndex: its number of data streams, with the IDs "Stream<n>" and the module ids
     * "<device>/Stream<n>" (SCRIPTED_MODULE_STREAM). Streams already there keep their state. */
    SCRIPTED_CMD_SET_STREAM_COUNT = 15,
    /* pID: the stream module; hands its oldest queued buffer to EVENT_NEW_BUFFER (the event data: the 8-byte
     * handle), or to the event registered next when there is none yet. GC_ERR_NO_DATA without a queued buffer.
     * DSFlushQueue moves buffers by its queue type as a producer does; ACQ_QUEUE_INPUT_TO_OUTPUT delivers the
     * queued buffers this way, without new data. */
    SCRIPTED_CMD_DELIVER_BUFFER = 16,
    /* pID: the device; its remote device becomes a file device (the SCRIPTED_FILE_* registers below): a file store
     * behind the file-access features with the extra operation "ZvFlashWrite", user sets, and a "DeviceReset" after
     * which the device is missing from its interface's list for iIndex (1 when 0) IFUpdateDeviceList calls of that
     * interface and then back, with its user sets and the live value cleared and its files kept. */
    SCRIPTED_CMD_SET_FILE_DEVICE = 17,
    /* pID: a file device; pName: one of its files; iCode 0: the file's bytes, 1: what the last "ZvFlashWrite" of the
     * file flashed. pOut/piOutSize: the bytes, by GenTL buffer rules (a size query first). GC_ERR_INVALID_ID for a
     * file that does not exist (or was never flashed). */
    SCRIPTED_CMD_GET_DEVICE_FILE = 18,
    /* iModule, pID: the port; iAddress, iDataSize: the range to read; pOut/piOutSize: its bytes, by GenTL buffer
     * rules. GC_ERR_INVALID_ADDRESS when the range is not stored whole. */
    SCRIPTED_CMD_GET_REGISTERS = 19,
    /* pID: a file device missing from its interface's list after a reset; it is back at the next IFUpdateDeviceList
     * of that interface, however many updates it still had to miss. GC_ERR_INVALID_ID when it is not away. */
    SCRIPTED_CMD_RESTORE_DEVICE = 20,
    /* pID: the device; its remote device keeps iIndex sequencer sets (the SCRIPTED_SEQUENCER_* registers below) of
     * the feature registers iAddress .. iAddress + iDataSize, which must lie in the port's first register range. */
    SCRIPTED_CMD_SET_SEQUENCER_DEVICE = 21
};

/* The registers of a file device (SCRIPTED_CMD_SET_FILE_DEVICE), little-endian 32-bit values in the remote
 * device's space. FileSelector: 0 "DeviceFirmware", 1 "FPGA". FileOperationSelector: 0 "Open", 1 "Close",
 * 2 "Read", 3 "Write", 4 "Delete", 5 "ZvFlashWrite". FileOpenMode: 0 "Read", 1 "Write", 2 "ReadWrite".
 * FileOperationStatus: 0 "Success", 1 "Failure". Writing 1 to FileOperationExecute runs the operation and sets it
 * back to 0; writing 1 to UserSetLoad (UserSetSave) copies the selected user set to (from) the live value; the
 * set 0 ("Default") is never saved; writing 1 to DeviceReset resets the device. FileSize (read-only) holds the
 * size of the selected file, 0 for one that does not exist. */
#define SCRIPTED_FILE_SELECTOR 0x8000u
#define SCRIPTED_FILE_OPERATION_SELECTOR 0x8004u
#define SCRIPTED_FILE_OPEN_MODE 0x8008u
#define SCRIPTED_FILE_ACCESS_OFFSET 0x800Cu
#define SCRIPTED_FILE_ACCESS_LENGTH 0x8010u
#define SCRIPTED_FILE_OPERATION_STATUS 0x8014u
#define SCRIPTED_FILE_OPERATION_RESULT 0x8018u
#define SCRIPTED_FILE_OPERATION_EXECUTE 0x8020u
#define SCRIPTED_FILE_SIZE 0x8024u
#define SCRIPTED_FILE_DEVICE_RESET 0x8034u
#define SCRIPTED_FILE_USER_SET_SELECTOR 0x8040u
#define SCRIPTED_FILE_USER_SET_LOAD 0x8044u
#define SCRIPTED_FILE_USER_SET_SAVE 0x8048u
#define SCRIPTED_FILE_USER_VALUE 0x8050u
/* The stored user sets, one 32-bit value per set (0 to 2); not described, read with SCRIPTED_CMD_GET_REGISTERS. */
#define SCRIPTED_FILE_USER_SET_STORE 0x8100u
#define SCRIPTED_FILE_USER_SET_COUNT 3u
#define SCRIPTED_FILE_ACCESS_BUFFER 0x9000u
#define SCRIPTED_FILE_ACCESS_BUFFER_SIZE 1024u
/* A file grows to this size at most; a write beyond it fails. */
#define SCRIPTED_FILE_SIZE_MAX 0x4000000u

/* The registers of a sequencer device (SCRIPTED_CMD_SET_SEQUENCER_DEVICE), little-endian 32-bit values in the
 * remote device's space. While SequencerConfigurationMode reads 1 ("On"), writing 1 to SequencerSetLoad
 * (SequencerSetSave) copies the selected set's store to (from) the feature registers; either register is set back to
 * 0 after every write of 1, and a selected set beyond the count copies nothing. Set n's store lies at
 * SCRIPTED_SEQUENCER_SET_STORE + n * the feature registers' size (read and scripted with SCRIPTED_CMD_GET_REGISTERS
 * and SCRIPTED_CMD_SET_REGISTERS), all 0 at first. */
#define SCRIPTED_SEQUENCER_CONFIGURATION_MODE 0xA000u
#define SCRIPTED_SEQUENCER_SET_SELECTOR 0xA004u
#define SCRIPTED_SEQUENCER_SET_LOAD 0xA008u
#define SCRIPTED_SEQUENCER_SET_SAVE 0xA00Cu
#define SCRIPTED_SEQUENCER_SET_STORE 0x200000u
/* At most this many sets of at most this many bytes. */
#define SCRIPTED_SEQUENCER_SET_COUNT_MAX 64u
#define SCRIPTED_SEQUENCER_SET_BYTES_MAX 0x1000u

enum SCRIPTED_MODULE_LIST
{
    SCRIPTED_MODULE_SYSTEM = 0,
    SCRIPTED_MODULE_INTERFACE = 1,
    SCRIPTED_MODULE_DEVICE = 2,
    SCRIPTED_MODULE_REMOTE_DEVICE = 3,
    SCRIPTED_MODULE_STREAM = 4
};

enum SCRIPTED_TABLE_LIST
{
    /* GCGetInfo/TLGetInfo, TLGetInterfaceInfo/IFGetInfo, IFGetDeviceInfo/DevGetInfo. */
    SCRIPTED_TABLE_MODULE_INFO = 0,
    /* GCGetPortInfo. */
    SCRIPTED_TABLE_PORT_INFO = 1,
    /* GCGetPortURLInfo, iIndex the URL index; GCGetNumPortURLs counts the URL_INFO_URL entries. */
    SCRIPTED_TABLE_URL_INFO = 2,
    /* GCGetPortURL, iInfoCmd 0. */
    SCRIPTED_TABLE_LEGACY_URL = 3,
    /* EventGetInfo, iIndex the event type. */
    SCRIPTED_TABLE_EVENT_INFO = 4,
    /* EventGetDataInfo in place of the event data's own items, iIndex the event type. */
    SCRIPTED_TABLE_EVENT_DATA_INFO = 5,
    /* GCGetLastError's text in place of the last error's, iModule SYSTEM, iInfoCmd 0. */
    SCRIPTED_TABLE_LAST_ERROR = 6,
    /* DSGetBufferInfo of every buffer of the stream module; without an entry BASE, USER_PTR, SIZE and NEW_DATA
     * answer from the buffer (new data: filled by SCRIPTED_CMD_DELIVER_BUFFER since it was last queued, not by a
     * DSFlushQueue to the output). A BUFFER_INFO_FULL record whose user pointer and base (offsets 144 and 152) are
     * 0 gets the buffer's, and one of a buffer without new data has its noNewData byte (offset 16) set. */
    SCRIPTED_TABLE_BUFFER_INFO = 7,
    /* DSGetBufferPartInfo, iIndex the part; iInfoCmd -1: the part count DSGetNumBufferParts answers (uint32). */
    SCRIPTED_TABLE_BUFFER_PART_INFO = 8,
    /* DSGetBufferChunkData, iInfoCmd 0: the bytes of the SINGLE_CHUNK_DATA array. */
    SCRIPTED_TABLE_BUFFER_CHUNKS = 9
};

/* Where SCRIPTED_CMD_SET_DESCRIPTION puts a description; every port has registers at 0 .. 0xFFFF besides. The
 * system module starts with "SystemModule.xml" (command "InterfaceUpdateList", a write-only register at 0), each
 * interface with "InterfaceModule.xml" (integer "DeviceSelector" at 0x10); a description set later replaces them. */
#define SCRIPTED_DESCRIPTION_ADDRESS 0x100000u
#define SCRIPTED_REGISTER_SPACE_SIZE 0x10000u

typedef struct S_SCRIPTED_REQUEST
{
    int32_t iCommand;
    int32_t iModule;
    const char* pID;
    const char* pParentID;
    const char* pName;
    int32_t iTable;
    int32_t iInfoCmd;
    uint32_t iIndex;
    int32_t iDataType;
    int32_t iCode;
    uint64_t iAddress;
    const void* pData;
    size_t iDataSize;
    int64_t iSizeForQuery;
    int64_t iSizeAfterData;
    char* pOut;
    size_t* piOutSize;
} SCRIPTED_REQUEST;

/* The library's version text, as loaders of plug-ins ask it: the text SCRIPTED_CMD_SET_VERSION set, null by
 * default. */
GC_EXTERN_C GC_IMPORT_EXPORT const char* GC_CALLTYPE GetVersion(void);

/* GC_ERR_SUCCESS, or GC_ERR_INVALID_PARAMETER, GC_ERR_INVALID_ID, GC_ERR_BUFFER_TOO_SMALL for a bad request. */
GC_API ScriptedProducerControl(const SCRIPTED_REQUEST* pRequest);
typedef GC_ERROR(GC_CALLTYPE* PScriptedProducerControl)(const SCRIPTED_REQUEST* pRequest);
