/* The names the FreeImage adapter resolves, and nothing behind them: a library that the loader really unloads (the
 * system's FreeImage stays mapped once loaded). Of these only FreeImage_SetOutputMessage is called: by the adapter,
 * when it resolves and when it is destroyed. */

#define FAKE_FUNCTION(name)                                                                                            \
    int name(void);                                                                                                    \
    int name(void)                                                                                                     \
    {                                                                                                                  \
        return 0;                                                                                                      \
    }

typedef void (*FreeImageOutputMessage)(int format, const char* pMessage);

void FreeImage_SetOutputMessage(FreeImageOutputMessage handler);
void FreeImage_SetOutputMessage(FreeImageOutputMessage handler)
{
    (void)handler;
}

FAKE_FUNCTION(FreeImage_GetFormatFromFIF)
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
