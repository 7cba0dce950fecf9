/* One FFmpeg library as the FFmpeg adapter binds it, with nothing behind its names: FAKE_AVCODEC, FAKE_AVFORMAT,
 * FAKE_AVUTIL or FAKE_SWSCALE selects the library, FAKE_MAJOR the major its version function reports, and
 * FAKE_WITHOUT_RESCALE leaves av_rescale_q out. Only the version functions are called. */

#define FAKE_FUNCTION(name)                                                                                            \
    int name(void);                                                                                                    \
    int name(void)                                                                                                     \
    {                                                                                                                  \
        return 0;                                                                                                      \
    }

/* Packs the version as FFmpeg does: major from bit 16 on, minor in bits 8 to 15, micro in the
   lowest 8. A FAKE_MAJOR of 59 gives 59 * 65536 + 100 = 3866724, read as 59.0.100. The shift binds
   tighter than the |, so no further parentheses are needed. */
#define FAKE_VERSION(name)                                                                                             \
    unsigned name(void);                                                                                               \
    unsigned name(void)                                                                                                \
    {                                                                                                                  \
        return (unsigned)(FAKE_MAJOR) << 16 | 100u;                                                                    \
    }

#if defined(FAKE_AVCODEC)
/* The functions are found by name alone, so int name(void) may stand for one with other parameters
   as long as it is not called. FFmpeg's headers must not be included here, because their
   declarations would conflict with these. A function that the adapter requires has to be listed in
   the branch of its library, or init fails for every variant. */
FAKE_VERSION(avcodec_version)
FAKE_FUNCTION(avcodec_find_encoder)
FAKE_FUNCTION(avcodec_alloc_context3)
FAKE_FUNCTION(avcodec_free_context)
FAKE_FUNCTION(avcodec_parameters_to_context)
FAKE_FUNCTION(av_packet_alloc)
FAKE_FUNCTION(av_packet_free)
FAKE_FUNCTION(av_packet_unref)
FAKE_FUNCTION(avcodec_open2)
FAKE_FUNCTION(avcodec_send_frame)
FAKE_FUNCTION(avcodec_receive_packet)
#elif defined(FAKE_AVFORMAT)
FAKE_VERSION(avformat_version)
FAKE_FUNCTION(av_guess_format)
FAKE_FUNCTION(avformat_alloc_output_context2)
FAKE_FUNCTION(avformat_free_context)
FAKE_FUNCTION(avformat_new_stream)
FAKE_FUNCTION(avio_open)
FAKE_FUNCTION(avio_close)
FAKE_FUNCTION(avformat_write_header)
FAKE_FUNCTION(av_write_trailer)
FAKE_FUNCTION(av_dump_format)
FAKE_FUNCTION(av_interleaved_write_frame)
#elif defined(FAKE_AVUTIL)
FAKE_VERSION(avutil_version)
FAKE_FUNCTION(av_strerror)
FAKE_FUNCTION(av_dict_free)
FAKE_FUNCTION(av_dict_set)
FAKE_FUNCTION(av_opt_set)
FAKE_FUNCTION(av_frame_alloc)
FAKE_FUNCTION(av_frame_free)
FAKE_FUNCTION(av_frame_get_buffer)
FAKE_FUNCTION(av_frame_make_writable)
#if !defined(FAKE_WITHOUT_RESCALE)
FAKE_FUNCTION(av_rescale_q)
#endif
#include <stdarg.h>
void av_log_set_callback(void (*callback)(void*, int, const char*, va_list));
/* Takes the callback and drops it, so a handler set here is never called by this library. */
void av_log_set_callback(void (*callback)(void*, int, const char*, va_list))
{
    (void)callback;
}
/* Declared before it is defined, as the macros do, so that a build that warns about missing
   prototypes stays quiet. */
void av_log_default_callback(void* context, int level, const char* format, va_list arguments);
/* The argument list is neither read nor ended; the casts to void only mark the parameters as
   deliberately unused. */
void av_log_default_callback(void* context, int level, const char* format, va_list arguments)
{
    (void)context;
    (void)level;
    (void)format;
    (void)arguments;
}
FAKE_FUNCTION(av_log_format_line2)
#elif defined(FAKE_SWSCALE)
FAKE_VERSION(swscale_version)
FAKE_FUNCTION(sws_getContext)
FAKE_FUNCTION(sws_scale)
FAKE_FUNCTION(sws_freeContext)
#else
#error "FAKE_AVCODEC, FAKE_AVFORMAT, FAKE_AVUTIL or FAKE_SWSCALE"
#endif
