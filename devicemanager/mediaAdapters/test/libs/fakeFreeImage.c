/* The names the FreeImage adapter resolves, and nothing behind them: a library that the loader really unloads (the
 * system's FreeImage stays mapped once loaded). The tests never call these. */

#define FAKE_FUNCTION(name)                                                                                            \
    int name(void);                                                                                                    \
    int name(void)                                                                                                     \
    {                                                                                                                  \
        return 0;                                                                                                      \
    }

FAKE_FUNCTION(FreeImage_GetFileType)
FAKE_FUNCTION(FreeImage_GetFIFFromFilename)
FAKE_FUNCTION(FreeImage_FIFSupportsReading)
FAKE_FUNCTION(FreeImage_FIFSupportsWriting)
FAKE_FUNCTION(FreeImage_Load)
FAKE_FUNCTION(FreeImage_Save)
FAKE_FUNCTION(FreeImage_Unload)
FAKE_FUNCTION(FreeImage_AllocateT)
FAKE_FUNCTION(FreeImage_GetImageType)
FAKE_FUNCTION(FreeImage_GetBPP)
FAKE_FUNCTION(FreeImage_GetWidth)
FAKE_FUNCTION(FreeImage_GetHeight)
FAKE_FUNCTION(FreeImage_GetPitch)
FAKE_FUNCTION(FreeImage_GetScanLine)
FAKE_FUNCTION(FreeImage_GetPalette)
