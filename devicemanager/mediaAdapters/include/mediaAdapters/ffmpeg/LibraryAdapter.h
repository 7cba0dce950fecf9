#pragma once

// FFmpeg's headers give the types and the majors of the libraries bound at run time; nothing of FFmpeg is linked.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

class ILogMsgWriter;

namespace zv {
class CLibrary;
}

namespace ffmpeg {

// FFmpeg of the generation this build's headers describe (Debian 12: FFmpeg 5.1), bound at run time: avcodec,
// avformat, avutil and swscale, each by its soname "lib<name>.so.<major>" with the headers' major. The structures
// are used field by field, so a library whose version function reports another major counts as missing.
//
// One instance per process. Not locked: its users serialise every call (the video stream registry holds its creation
// lock around init, reset and destroyInstance). The function pointers are read only while isLoaded().
class LibraryAdapter
{
public:
    // Majors of the headers: the only ones accepted.
    static constexpr unsigned kAvcodecMajor = LIBAVCODEC_VERSION_MAJOR;
    static constexpr unsigned kAvformatMajor = LIBAVFORMAT_VERSION_MAJOR;
    static constexpr unsigned kAvutilMajor = LIBAVUTIL_VERSION_MAJOR;
    static constexpr unsigned kSwscaleMajor = LIBSWSCALE_VERSION_MAJOR;
    // FFmpeg 4 shipped libavcodec 58, and every release since one major more.
    static constexpr unsigned kPackageMajor = kAvcodecMajor - 54;
    // The directory whose value is tried before the default search path.
    static constexpr const char* kDirectoryVariable = "VEXLOR_RIRUVUR_FFMPEG_DIR";

    LibraryAdapter();
    ~LibraryAdapter();
    LibraryAdapter(const LibraryAdapter&) = delete;
    LibraryAdapter& operator=(const LibraryAdapter&) = delete;

    // The process-wide adapter, created empty on first use; valid until destroyInstance.
    static LibraryAdapter* instance();
    // reset and delete the instance; the next instance() creates an empty one.
    static void destroyInstance();
    // Test seam: the directory whose files stand for the default search path (reported as that); empty restores the
    // loader's own search.
    static void setDefaultPathDirectoryForTesting(const std::string& directory);

    // Stores the logger (not owned, may be null), resets, finds and loads the libraries and resolves every function.
    // Throws EFeatureNotAvailable (-2127) when no directory holds matching libraries, EExportedSymbolNotFound (-2109)
    // for a missing function; the adapter is then in its failed state. A later call starts the search again. Once
    // loaded, FFmpeg's messages up to its information level (the format dump, the encoders' reports) go to the
    // logger instead of the process's standard error, line by line.
    void init(const ILogMsgWriter* pLogger);
    // Gives FFmpeg its own message output back, clears every pointer and version number and releases the libraries
    // (their users first). Libraries of a completed init stay mapped until the process ends.
    void reset();
    // The directory search; throws as init does when every directory fails.
    void tryToLoadLibraries();
    // av_strerror's text of an FFmpeg result, or the code's name when av_strerror knows none.
    std::string getFFmpegErrorString(int code) const;

    bool isLoaded() const { return loaded_; }
    // A load was attempted and did not complete.
    bool hasFailed() const { return loadAttempted_ && !loaded_; }
    unsigned packageMajor() const { return packageMajor_; }

    // avcodec. avcodec_register_all is FFmpeg 4's and gone since 5: bound when present, not required.
    void (*pavcodec_register_all_)() = nullptr;
    decltype(&avcodec_find_encoder) pavcodec_find_encoder_ = nullptr;
    decltype(&avcodec_alloc_context3) pavcodec_alloc_context3_ = nullptr;
    decltype(&avcodec_free_context) pavcodec_free_context_ = nullptr;
    decltype(&avcodec_parameters_to_context) pavcodec_parameters_to_context_ = nullptr;
    decltype(&av_packet_alloc) pav_packet_alloc_ = nullptr;
    decltype(&av_packet_free) pav_packet_free_ = nullptr;
    decltype(&av_packet_unref) pav_packet_unref_ = nullptr;
    decltype(&avcodec_open2) pavcodec_open2_ = nullptr;
    decltype(&avcodec_send_frame) pavcodec_send_frame_ = nullptr;
    decltype(&avcodec_receive_packet) pavcodec_receive_packet_ = nullptr;
    decltype(&avcodec_version) pavcodec_version_ = nullptr;
    // avformat.
    decltype(&av_guess_format) pav_guess_format_ = nullptr;
    decltype(&avformat_alloc_output_context2) pavformat_alloc_output_context2_ = nullptr;
    decltype(&avformat_free_context) pavformat_free_context_ = nullptr;
    decltype(&avformat_new_stream) pavformat_new_stream_ = nullptr;
    decltype(&avio_open) pavio_open_ = nullptr;
    decltype(&avio_close) pavio_close_ = nullptr;
    decltype(&avformat_write_header) pavformat_write_header_ = nullptr;
    decltype(&av_write_trailer) pav_write_trailer_ = nullptr;
    decltype(&av_dump_format) pav_dump_format_ = nullptr;
    decltype(&av_interleaved_write_frame) pav_interleaved_write_frame_ = nullptr;
    decltype(&avformat_version) pavformat_version_ = nullptr;
    // avutil.
    decltype(&av_strerror) pav_strerror_ = nullptr;
    decltype(&av_dict_free) pav_dict_free_ = nullptr;
    decltype(&av_dict_set) pav_dict_set_ = nullptr;
    decltype(&av_opt_set) pav_opt_set_ = nullptr;
    decltype(&av_frame_alloc) pav_frame_alloc_ = nullptr;
    decltype(&av_frame_free) pav_frame_free_ = nullptr;
    decltype(&av_frame_get_buffer) pav_frame_get_buffer_ = nullptr;
    decltype(&av_frame_make_writable) pav_frame_make_writable_ = nullptr;
    decltype(&av_rescale_q) pav_rescale_q_ = nullptr;
    decltype(&av_log_set_callback) pav_log_set_callback_ = nullptr;
    decltype(&av_log_default_callback) pav_log_default_callback_ = nullptr;
    decltype(&av_log_format_line2) pav_log_format_line2_ = nullptr;
    decltype(&avutil_version) pavutil_version_ = nullptr;
    // swscale.
    decltype(&sws_getContext) psws_getContext_ = nullptr;
    decltype(&sws_scale) psws_scale_ = nullptr;
    decltype(&sws_freeContext) psws_freeContext_ = nullptr;
    decltype(&swscale_version) pswscale_version_ = nullptr;

private:
    // Loads the four libraries from directory (a prefix, "" for the default search path) and checks their majors.
    void loadFrom(const std::string& directory);
    void resolveFunctions();

    const ILogMsgWriter* pLogger_ = nullptr;
    std::unique_ptr<zv::CLibrary> pAvcodec_;
    std::unique_ptr<zv::CLibrary> pAvformat_;
    std::unique_ptr<zv::CLibrary> pAvutil_;
    std::unique_ptr<zv::CLibrary> pSwscale_;
    bool loaded_ = false;
    bool loadAttempted_ = false;
    unsigned packageMajor_ = 0;
    unsigned avcodecMajor_ = 0;
    unsigned avformatMajor_ = 0;
    unsigned avutilMajor_ = 0;
    unsigned swscaleMajor_ = 0;
};

// The macro name of an FFmpeg error code ("AVERROR_EOF", ...), else "UNKNOWN ERROR CODE(0x<code>)" in a buffer of
// the calling thread that its next such call overwrites.
const char* getErrorCodeName(int code);
// "AV_PIX_FMT_YUV420P" for 0, "AV_PIX_FMT_YUV422P" for 4, else "UNKNOWN/UNSUPPORTED PIXEL FORMAT(0x<v>(<v>))" in a
// buffer of the calling thread.
const char* getPixelFormatName(int format);
// A CLibrary of path as the loader takes it (no decoration); throws ELibraryNotFound (-2125) when it does not load.
std::unique_ptr<zv::CLibrary> loadLibrary(const std::string& path);

} // namespace ffmpeg
