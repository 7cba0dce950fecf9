# Fails unless the dynamic symbol table of the producer file LIBRARY defines exactly the 64 GenTL 1.6 functions, the
# 13 TLIZV_ functions and the names of EXTRA (besides the symbols every linker adds), and unless every NEEDED entry is
# a system library. Run by CTest:
#   cmake -DLIBRARY=<cti> -DNM=<nm> -DOBJDUMP=<objdump> [-DEXTRA=<name;...>] -P checkProducerExports.cmake
set(expected
    # 14 GC functions
    GCCloseLib GCGetInfo GCGetLastError GCGetNumPortURLs GCGetPortInfo GCGetPortURL GCGetPortURLInfo GCInitLib
    GCReadPort GCReadPortStacked GCRegisterEvent GCUnregisterEvent GCWritePort GCWritePortStacked
    # 5 Event functions
    EventFlush EventGetData EventGetDataInfo EventGetInfo EventKill
    # 8 TL functions
    TLClose TLGetInfo TLGetInterfaceID TLGetInterfaceInfo TLGetNumInterfaces TLOpen TLOpenInterface
    TLUpdateInterfaceList
    # 8 IF functions
    IFClose IFGetDeviceID IFGetDeviceInfo IFGetInfo IFGetNumDevices IFGetParentTL IFOpenDevice IFUpdateDeviceList
    # 7 Dev functions
    DevClose DevGetDataStreamID DevGetInfo DevGetNumDataStreams DevGetParentIF DevGetPort DevOpenDataStream
    # 22 DS functions
    DSAllocAndAnnounceBuffer DSAnnounceBuffer DSAnnounceCompositeBuffer DSClose DSFlushQueue DSGetBufferChunkData
    DSGetBufferID DSGetBufferInfo DSGetBufferInfoStacked DSGetBufferPartInfo DSGetBufferPartInfoStacked
    DSGetBufferSegmentInfo DSGetFlowInfo DSGetInfo DSGetNumBufferParts DSGetNumBufferSegments DSGetNumFlows
    DSGetParentDev DSQueueBuffer DSRevokeBuffer DSStartAcquisition DSStopAcquisition
    # 13 vendor functions
    TLIZV_DSQueueBufferEx TLIZV_DSSetStreamParam TLIZV_DevGetInterfaceParam TLIZV_DevSetInterfaceParam
    TLIZV_DevSetParam TLIZV_DoAddressesMatch TLIZV_ForceIP TLIZV_GCSetParam TLIZV_IFGetDeviceInterfaceInfo
    TLIZV_IFSetDeviceInfo TLIZV_IFSetInterfaceParam TLIZV_IsValidIPv4Address TLIZV_MACFromSerial)
list(LENGTH expected count)
if(NOT count EQUAL 77)
    message(FATAL_ERROR "the expected list holds ${count} names, not 77")
endif()
list(APPEND expected ${EXTRA})

execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}: ${result}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
foreach(line ${lines})
    string(REGEX REPLACE " .*" "" name "${line}")
    if(name STREQUAL "" OR name MATCHES "^(_init|_fini|__bss_start|_edata|_end)$")
        continue()
    endif()
    list(APPEND found "${name}")
endforeach()
set(foreign ${found})
list(REMOVE_ITEM foreign ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${found})
if(foreign OR missing)
    message(FATAL_ERROR "${LIBRARY}: exports not in the list: '${foreign}'; listed but not exported: '${missing}'")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${LIBRARY}: ${result}")
endif()
string(REPLACE "\n" ";" lines "${headers}")
set(needed "")
set(foreignNeeded "")
foreach(line ${lines})
    if(line MATCHES "^ *NEEDED +([^ ]+)")
        set(library "${CMAKE_MATCH_1}")
        list(APPEND needed "${library}")
        # The C and C++ runtimes and the system's XML parser, which the descriptions and settings files need.
        if(NOT library MATCHES "^(libc|libm|libstdc\\+\\+|libgcc_s|libpthread|libdl|librt|libexpat|ld-linux[-a-z0-9_.]*)\\.so(\\.[0-9]+)*$")
            list(APPEND foreignNeeded "${library}")
        endif()
    endif()
endforeach()
if(foreignNeeded)
    message(FATAL_ERROR "${LIBRARY} needs libraries that are not system libraries: ${foreignNeeded}")
endif()
message(STATUS "${LIBRARY} exports exactly the GenTL and vendor functions${EXTRA}; needs ${needed}")
