/*
 * Loads avcodec, avformat, avutil and swscale at run time, checks that their major versions fit
 * the headers of this build, and fills the adapter's function pointers from them. init drives it
 * all: it resets, tries the candidate directories, resolves the functions and then routes FFmpeg's
 * messages to the given logger. reset undoes this and also runs in the destructor and after a
 * directory that failed. loaded_ is set at the very end of init and tells reset whether the
 * message output has to be taken back. Free functions at the end turn error codes and pixel
 * formats into names for messages.
 */
#include "mediaAdapters/ffmpeg/LibraryAdapter.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/NoDestructor.h"
#include "base/environmentHelpers.h"
#include "base/textHelpers.h"
#include "mediaAdapters/mediaTexts.h"
#include "mediaAdapters/runTimeLibraries.h"
#include "osAbstraction/CLibrary.h"

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <mutex>

namespace ffmpeg {

namespace {

constexpr const char* kDefaultPathText = "the systems default search path";
// With "avcodec" and 58 this gives "libavcodec.so.58": the major version is part of the file name,
// so another major is not picked up by accident.
constexpr const char* kFileNameFormat = "lib%s.so.%u";
// Bytes of av_strerror's text and of the per-thread name buffers.
constexpr size_t kTextBufferSize = 64;

// Never destroyed by the runtime: destroyInstance ends it, from the device manager's close.
zv::NoDestructor<std::unique_ptr<LibraryAdapter>> g_pInstance;
// Guards g_defaultPathDirectory.
std::mutex g_seamMutex;
// Stands in for the default search path in loadFrom. Empty leaves the search to the dynamic
// loader.
std::string g_defaultPathDirectory;

// Returns a copy, so the caller uses the text without holding the lock.
std::string defaultPathDirectory()
{
    std::scoped_lock lock(g_seamMutex);
    return g_defaultPathDirectory;
}

// For the report of failed attempts: an empty directory becomes the default path's text, and
// /opt/ff/ is put in quotes.
std::string describeDirectory(const std::string& directory)
{
    return directory.empty() ? std::string(kDefaultPathText) : "'" + directory + "'";
}

// FFmpeg packs a version as major, minor and micro from bit 16, bit 8 and bit 0. Version
// 58.134.100 is 0x3A8664, and shifting out the low 16 bits leaves 0x3A, which is 58.
unsigned majorOf(unsigned version)
{
    return version >> 16;
}

// FFmpeg's messages go to this logger while the adapter is loaded: FFmpeg calls its message output on any thread,
// encoders' threads among them.
std::atomic<const ILogMsgWriter*> g_pMessageLogger{nullptr};
// The formatter of the loaded avutil, with the logger.
std::atomic<decltype(&av_log_format_line2)> g_pFormatLine{nullptr};
// Bytes of one line of FFmpeg's; a longer one is written in parts.
constexpr size_t kMessageLineBytes = 1024;
// The part of a line FFmpeg has sent so far on this thread, and whether its next part starts a line.
thread_local char t_messageLine[kMessageLineBytes];
// Characters held in t_messageLine, without a terminator. Line and length are per thread, so parts
// sent by different encoder threads do not mix.
thread_local size_t t_messageLength = 0;
// Handed to av_log_format_line2, which puts its context prefix in front while this is 1 and
// updates it for the next part.
thread_local int t_isLineStart = 1;

// FFmpeg's message output: one message may be a part of a line, and the line goes to the log once it is complete.
// Levels above information (verbose, debug, trace) are left out, as FFmpeg's own output does.
void logFFmpegMessage(void* pContext, int level, const char* pFormat, va_list arguments)
{
    // Either pointer can be null while the adapter is being taken down; the message is then
    // dropped.
    const ILogMsgWriter* pLogger = g_pMessageLogger.load(std::memory_order_acquire);
    const auto pFormatLine = g_pFormatLine.load(std::memory_order_acquire);
    if (level > AV_LOG_INFO || pLogger == nullptr || pFormatLine == nullptr)
        return;
    va_list copy;
    va_copy(copy, arguments);
    char part[kMessageLineBytes];
    // part receives at most 1023 characters of one message plus the terminator. A negative result
    // means that formatting failed, and nothing is added to the line.
    const int formatted = pFormatLine(pContext, level, pFormat, copy, part, sizeof(part), &t_isLineStart);
    va_end(copy);
    if (formatted < 0)
        return;
    // The text "ab\ncd" writes "ab" with whatever was held before it, and keeps "cd" for the next
    // message on this thread.
    for (const char* pChar = part; *pChar != '\0'; ++pChar) {
        const bool isEnd = *pChar == '\n';
        if (!isEnd)
            t_messageLine[t_messageLength++] = *pChar;
        // Goes on collecting while there is room for another character and the terminator. At 1023
        // characters the line is written although no line end has come.
        if (!isEnd && t_messageLength + 1 < sizeof(t_messageLine))
            continue;
        t_messageLine[t_messageLength] = '\0';
        t_messageLength = 0;
        // FFmpeg's levels fall as severity rises, hence the comparisons with <=. The level of the
        // part that completes the line counts for the whole line.
        if (level <= AV_LOG_ERROR)
            pLogger->writeError("%s: %s\n", "logFFmpegMessage", t_messageLine);
        else if (level <= AV_LOG_WARNING)
            pLogger->writeWarning("%s: %s\n", "logFFmpegMessage", t_messageLine);
        else
            pLogger->writeInformation("%s: %s\n", "logFFmpegMessage", t_messageLine);
    }
}

// Throws when library's version function reports another major than the headers'.
void requireMajor(const zv::CLibrary& library, unsigned version, unsigned expectedMajor)
{
    // Structures and functions may change between majors, and this code is compiled against one
    // set of headers. Minor and micro may differ; they are unpacked just for the message.
    if (majorOf(version) != expectedMajor) {
        throw zv::EFeatureNotAvailable(zv::sprintf("%s is version %u.%u.%u, but this build needs major version %u",
                                                   library.getPath(), majorOf(version), (version >> 8) & 0xFF,
                                                   version & 0xFF, expectedMajor));
    }
}

} // namespace

LibraryAdapter::LibraryAdapter() = default;

LibraryAdapter::~LibraryAdapter()
{
    reset();
}

// Makes the adapter on first use but loads nothing; init does that. No lock is taken, so callers
// must not let the first call or destroyInstance overlap with other use.
LibraryAdapter* LibraryAdapter::instance()
{
    if (!*g_pInstance) {
        *g_pInstance = std::make_unique<LibraryAdapter>();
    }
    return g_pInstance->get();
}

// Runs the destructor and with it reset. Pointers obtained from instance() end here, and a later
// instance() starts with an unloaded adapter.
void LibraryAdapter::destroyInstance()
{
    g_pInstance->reset();
}

void LibraryAdapter::setDefaultPathDirectoryForTesting(const std::string& directory)
{
    std::scoped_lock lock(g_seamMutex);
    g_defaultPathDirectory = directory;
    // loadFrom puts the file name directly behind this text, so the separator has to be there
    // already.
    zv::appendPathSeparator(g_defaultPathDirectory);
}

// Can be called again: the reset at its start drops what an earlier init loaded. When a step
// throws, loaded_ stays false and loadAttempted_ stays true, which tells a failed attempt from
// none at all.
void LibraryAdapter::init(const ILogMsgWriter* pLogger)
{
    pLogger_ = pLogger;
    reset();
    tryToLoadLibraries();
    loadAttempted_ = true;
    resolveFunctions();
    // Before avcodec 58 the codecs had to be registered or none would be found. Later versions
    // register by themselves, and newer ones lack the function, so its pointer may be null.
    if (pavcodec_register_all_ != nullptr && majorOf(pavcodec_version_()) < 58) {
        pavcodec_register_all_();
    }
    // FFmpeg's TLS libraries keep what their start-up allocated past an unload: once in use, FFmpeg stays mapped for
    // the process, and a later init finds it loaded.
    for (const zv::CLibrary* pLibrary : {pAvcodec_.get(), pAvformat_.get(), pAvutil_.get(), pSwscale_.get()}) {
        // RTLD_NOLOAD gives a handle only for a library that is already mapped, and RTLD_NODELETE
        // marks it to stay. dlclose gives back just this extra reference; the mark remains.
        if (void* pHandle = dlopen(pLibrary->getPath(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) {
            dlclose(pHandle);
        }
    }
    // Formatter and logger are in place before FFmpeg learns of the callback, which would
    // otherwise drop the first messages.
    g_pFormatLine.store(pav_log_format_line2_, std::memory_order_release);
    g_pMessageLogger.store(pLogger_, std::memory_order_release);
    pav_log_set_callback_(&logFFmpegMessage);
    // Set once the callback is installed. After an earlier failure reset must not call
    // pav_log_set_callback_, which may still be null.
    loaded_ = true;
    loadAttempted_ = false;
}

// Returns to the state before init and may run on an adapter that holds nothing. The order
// matters: first the message output is given back through functions of the loaded avutil, then the
// pointers are cleared, then the libraries they lead into are released.
void LibraryAdapter::reset()
{
    if (loaded_) {
        // FFmpeg stays mapped beyond this adapter, and this library may not.
        pav_log_set_callback_(pav_log_default_callback_);
        // A message already on its way into logFFmpegMessage may find null from here on and
        // returns without writing.
        g_pMessageLogger.store(nullptr, std::memory_order_release);
        g_pFormatLine.store(nullptr, std::memory_order_release);
    }
    pavcodec_register_all_ = nullptr;
    pavcodec_find_encoder_ = nullptr;
    pavcodec_alloc_context3_ = nullptr;
    pavcodec_free_context_ = nullptr;
    pavcodec_parameters_to_context_ = nullptr;
    pav_packet_alloc_ = nullptr;
    pav_packet_free_ = nullptr;
    pav_packet_unref_ = nullptr;
    pavcodec_open2_ = nullptr;
    pavcodec_send_frame_ = nullptr;
    pavcodec_receive_packet_ = nullptr;
    pavcodec_version_ = nullptr;
    pav_guess_format_ = nullptr;
    pavformat_alloc_output_context2_ = nullptr;
    pavformat_free_context_ = nullptr;
    pavformat_new_stream_ = nullptr;
    pavio_open_ = nullptr;
    pavio_close_ = nullptr;
    pavformat_write_header_ = nullptr;
    pav_write_trailer_ = nullptr;
    pav_dump_format_ = nullptr;
    pav_interleaved_write_frame_ = nullptr;
    pavformat_version_ = nullptr;
    pav_strerror_ = nullptr;
    pav_dict_free_ = nullptr;
    pav_dict_set_ = nullptr;
    pav_opt_set_ = nullptr;
    pav_frame_alloc_ = nullptr;
    pav_frame_free_ = nullptr;
    pav_frame_get_buffer_ = nullptr;
    pav_frame_make_writable_ = nullptr;
    pav_rescale_q_ = nullptr;
    pav_log_set_callback_ = nullptr;
    pav_log_default_callback_ = nullptr;
    pav_log_format_line2_ = nullptr;
    pavutil_version_ = nullptr;
    psws_getContext_ = nullptr;
    psws_scale_ = nullptr;
    psws_freeContext_ = nullptr;
    pswscale_version_ = nullptr;
    // Zero means that no package is loaded.
    packageMajor_ = 0;
    avcodecMajor_ = 0;
    avformatMajor_ = 0;
    avutilMajor_ = 0;
    swscaleMajor_ = 0;
    // avcodec and avformat use avutil: the users go first.
    pSwscale_.reset();
    pAvutil_.reset();
    pAvformat_.reset();
    pAvcodec_.reset();
    loaded_ = false;
    loadAttempted_ = false;
}

// Throws when a library is missing, lacks its version function or has another major. What was
// loaded up to then stays in the members, and the caller has to reset.
void LibraryAdapter::loadFrom(const std::string& directory)
{
    // The default search path may stand in a directory of the tests.
    const std::string prefix = directory.empty() ? defaultPathDirectory() : directory;
    // An empty prefix leaves a bare file name, which makes the dynamic loader use its own search
    // path.
    const auto path = [&](const char* name, unsigned major) {
        return prefix + zv::sprintf(kFileNameFormat, name, major);
    };
    pAvcodec_ = loadLibrary(path("avcodec", kAvcodecMajor));
    pAvformat_ = loadLibrary(path("avformat", kAvformatMajor));
    pAvutil_ = loadLibrary(path("avutil", kAvutilMajor));
    pSwscale_ = loadLibrary(path("swscale", kSwscaleMajor));
    // The version functions come first, so the majors are checked before any other function is
    // looked up.
    pavcodec_version_ = zv::resolveRequiredSymbol<decltype(pavcodec_version_)>(*pAvcodec_, "avcodec_version");
    pavformat_version_ = zv::resolveRequiredSymbol<decltype(pavformat_version_)>(*pAvformat_, "avformat_version");
    pavutil_version_ = zv::resolveRequiredSymbol<decltype(pavutil_version_)>(*pAvutil_, "avutil_version");
    pswscale_version_ = zv::resolveRequiredSymbol<decltype(pswscale_version_)>(*pSwscale_, "swscale_version");
    requireMajor(*pAvcodec_, pavcodec_version_(), kAvcodecMajor);
    requireMajor(*pAvformat_, pavformat_version_(), kAvformatMajor);
    requireMajor(*pAvutil_, pavutil_version_(), kAvutilMajor);
    requireMajor(*pSwscale_, pswscale_version_(), kSwscaleMajor);
}

// Takes the first directory with a complete and matching set. A directory from the environment
// goes before the default path.
void LibraryAdapter::tryToLoadLibraries()
{
    std::vector<std::string> directories;
    std::string value;
    if (zv::GetEnvironmentVariable(kDirectoryVariable, &value) != 0) {
        zv::appendPathSeparator(value);
        directories.push_back(value);
    }
    // The empty entry stands for the default search path, so there is at least one attempt.
    directories.emplace_back();
    std::string report;
    for (const std::string& directory : directories) {
        try {
            loadFrom(directory);
            // Recorded only after loadFrom has returned, so the numbers describe a set that passed
            // the checks.
            packageMajor_ = kPackageMajor;
            avcodecMajor_ = kAvcodecMajor;
            avformatMajor_ = kAvformatMajor;
            avutilMajor_ = kAvutilMajor;
            swscaleMajor_ = kSwscaleMajor;
            if (pLogger_ != nullptr) {
                pLogger_->writeInformation("%s(%d): Will use FFmpeg package %u.x from '%s'.\n", "tryToLoadLibraries",
                                           __LINE__, kPackageMajor,
                                           directory.empty() ? kDefaultPathText : directory.c_str());
            }
            return;
        } catch (const zv::Ezv& error) {
            if (pLogger_ != nullptr) {
                pLogger_->writeError("%s(%d): %s.\n", "tryToLoadLibraries", __LINE__, error.getErrorString().c_str());
            }
            // Separates the sentences of the report; the first gets no space in front.
            if (!report.empty()) {
                report += ' ';
            }
            // With package major 4 and the directory /opt/ff/ this adds "Tried '/opt/ff/' to find
            // version 4.x without success."
            report += "Tried " + describeDirectory(directory) + zv::sprintf(" to find version %u", kPackageMajor) +
                      ".x without success.";
            // Drops the libraries this directory did supply, so that the next attempt does not mix
            // two sets. reset also clears loadAttempted_, which is therefore set again.
            reset();
            loadAttempted_ = true;
        }
    }
    throw zv::EFeatureNotAvailable("None of the supported locations did contain a matching version of all the FFmpeg "
                                   "libraries needed. " +
                                   report);
}

// Needs the four libraries from loadFrom. The first missing function throws, and init then ends
// before the adapter counts as loaded.
void LibraryAdapter::resolveFunctions()
{
    using zv::resolveRequiredSymbol;
    const zv::CLibrary& avcodec = *pAvcodec_;
    // The one optional function: resolve returns null when it is missing, and init tests for that.
    pavcodec_register_all_ = reinterpret_cast<void (*)()>(avcodec.resolve("avcodec_register_all"));
    pavcodec_find_encoder_ = resolveRequiredSymbol<decltype(pavcodec_find_encoder_)>(avcodec, "avcodec_find_encoder");
    pavcodec_alloc_context3_ =
        resolveRequiredSymbol<decltype(pavcodec_alloc_context3_)>(avcodec, "avcodec_alloc_context3");
    pavcodec_free_context_ = resolveRequiredSymbol<decltype(pavcodec_free_context_)>(avcodec, "avcodec_free_context");
    pavcodec_parameters_to_context_ =
        resolveRequiredSymbol<decltype(pavcodec_parameters_to_context_)>(avcodec, "avcodec_parameters_to_context");
    pav_packet_alloc_ = resolveRequiredSymbol<decltype(pav_packet_alloc_)>(avcodec, "av_packet_alloc");
    pav_packet_free_ = resolveRequiredSymbol<decltype(pav_packet_free_)>(avcodec, "av_packet_free");
    pav_packet_unref_ = resolveRequiredSymbol<decltype(pav_packet_unref_)>(avcodec, "av_packet_unref");
    pavcodec_open2_ = resolveRequiredSymbol<decltype(pavcodec_open2_)>(avcodec, "avcodec_open2");
    pavcodec_send_frame_ = resolveRequiredSymbol<decltype(pavcodec_send_frame_)>(avcodec, "avcodec_send_frame");
    pavcodec_receive_packet_ =
        resolveRequiredSymbol<decltype(pavcodec_receive_packet_)>(avcodec, "avcodec_receive_packet");

    const zv::CLibrary& avformat = *pAvformat_;
    pav_guess_format_ = resolveRequiredSymbol<decltype(pav_guess_format_)>(avformat, "av_guess_format");
    pavformat_alloc_output_context2_ =
        resolveRequiredSymbol<decltype(pavformat_alloc_output_context2_)>(avformat, "avformat_alloc_output_context2");
    pavformat_free_context_ =
        resolveRequiredSymbol<decltype(pavformat_free_context_)>(avformat, "avformat_free_context");
    pavformat_new_stream_ = resolveRequiredSymbol<decltype(pavformat_new_stream_)>(avformat, "avformat_new_stream");
    pavio_open_ = resolveRequiredSymbol<decltype(pavio_open_)>(avformat, "avio_open");
    pavio_close_ = resolveRequiredSymbol<decltype(pavio_close_)>(avformat, "avio_close");
    pavformat_write_header_ =
        resolveRequiredSymbol<decltype(pavformat_write_header_)>(avformat, "avformat_write_header");
    pav_write_trailer_ = resolveRequiredSymbol<decltype(pav_write_trailer_)>(avformat, "av_write_trailer");
    pav_dump_format_ = resolveRequiredSymbol<decltype(pav_dump_format_)>(avformat, "av_dump_format");
    pav_interleaved_write_frame_ =
        resolveRequiredSymbol<decltype(pav_interleaved_write_frame_)>(avformat, "av_interleaved_write_frame");

    // The three log functions at the end of this group are what init and reset need to redirect
    // FFmpeg's messages.
    const zv::CLibrary& avutil = *pAvutil_;
    pav_strerror_ = resolveRequiredSymbol<decltype(pav_strerror_)>(avutil, "av_strerror");
    pav_dict_free_ = resolveRequiredSymbol<decltype(pav_dict_free_)>(avutil, "av_dict_free");
    pav_dict_set_ = resolveRequiredSymbol<decltype(pav_dict_set_)>(avutil, "av_dict_set");
    pav_opt_set_ = resolveRequiredSymbol<decltype(pav_opt_set_)>(avutil, "av_opt_set");
    pav_frame_alloc_ = resolveRequiredSymbol<decltype(pav_frame_alloc_)>(avutil, "av_frame_alloc");
    pav_frame_free_ = resolveRequiredSymbol<decltype(pav_frame_free_)>(avutil, "av_frame_free");
    pav_frame_get_buffer_ = resolveRequiredSymbol<decltype(pav_frame_get_buffer_)>(avutil, "av_frame_get_buffer");
    pav_frame_make_writable_ =
        resolveRequiredSymbol<decltype(pav_frame_make_writable_)>(avutil, "av_frame_make_writable");
    pav_rescale_q_ = resolveRequiredSymbol<decltype(pav_rescale_q_)>(avutil, "av_rescale_q");
    pav_log_set_callback_ = resolveRequiredSymbol<decltype(pav_log_set_callback_)>(avutil, "av_log_set_callback");
    pav_log_default_callback_ =
        resolveRequiredSymbol<decltype(pav_log_default_callback_)>(avutil, "av_log_default_callback");
    pav_log_format_line2_ = resolveRequiredSymbol<decltype(pav_log_format_line2_)>(avutil, "av_log_format_line2");

    const zv::CLibrary& swscale = *pSwscale_;
    psws_getContext_ = resolveRequiredSymbol<decltype(psws_getContext_)>(swscale, "sws_getContext");
    psws_scale_ = resolveRequiredSymbol<decltype(psws_scale_)>(swscale, "sws_scale");
    psws_freeContext_ = resolveRequiredSymbol<decltype(psws_freeContext_)>(swscale, "sws_freeContext");
}

// Can be called without FFmpeg loaded: the result is then AVERROR_BUG, and the text returned is
// "AVERROR_BUG". Descriptions are cut to 63 characters by the buffer.
std::string LibraryAdapter::getFFmpegErrorString(int code) const
{
    char text[kTextBufferSize] = {};
    const int result = pav_strerror_ != nullptr ? pav_strerror_(code, text, sizeof(text)) : AVERROR_BUG;
    if (result == 0) {
        return text;
    }
    if (pLogger_ != nullptr) {
        pLogger_->writeError("%s(%d): Failed to call 'av_strerror'(result: %d(%s)).\n", "getFFmpegErrorString",
                             __LINE__, result, getErrorCodeName(result));
    }
    return getErrorCodeName(result);
}

// Known codes give string literals. Other codes share one buffer per thread, so such a text holds
// only until the next unknown code on the same thread; copy it to keep it.
const char* getErrorCodeName(int code)
{
    switch (code) {
    case AVERROR_BSF_NOT_FOUND:
        return "AVERROR_BSF_NOT_FOUND";
    case AVERROR_BUG:
        return "AVERROR_BUG";
    case AVERROR_BUFFER_TOO_SMALL:
        return "AVERROR_BUFFER_TOO_SMALL";
    case AVERROR_DECODER_NOT_FOUND:
        return "AVERROR_DECODER_NOT_FOUND";
    case AVERROR_DEMUXER_NOT_FOUND:
        return "AVERROR_DEMUXER_NOT_FOUND";
    case AVERROR_ENCODER_NOT_FOUND:
        return "AVERROR_ENCODER_NOT_FOUND";
    case AVERROR_EOF:
        return "AVERROR_EOF";
    case AVERROR_EXIT:
        return "AVERROR_EXIT";
    case AVERROR_EXTERNAL:
        return "AVERROR_EXTERNAL";
    case AVERROR_FILTER_NOT_FOUND:
        return "AVERROR_FILTER_NOT_FOUND";
    case AVERROR_INVALIDDATA:
        return "AVERROR_INVALIDDATA";
    case AVERROR_MUXER_NOT_FOUND:
        return "AVERROR_MUXER_NOT_FOUND";
    case AVERROR_OPTION_NOT_FOUND:
        return "AVERROR_OPTION_NOT_FOUND";
    case AVERROR_PATCHWELCOME:
        return "AVERROR_PATCHWELCOME";
    case AVERROR_PROTOCOL_NOT_FOUND:
        return "AVERROR_PROTOCOL_NOT_FOUND";
    case AVERROR_STREAM_NOT_FOUND:
        return "AVERROR_STREAM_NOT_FOUND";
    case AVERROR_BUG2:
        return "AVERROR_BUG2";
    case AVERROR_UNKNOWN:
        return "AVERROR_UNKNOWN";
    case AVERROR_EXPERIMENTAL:
        return "AVERROR_EXPERIMENTAL";
    case AVERROR_INPUT_CHANGED:
        return "AVERROR_INPUT_CHANGED";
    case AVERROR_OUTPUT_CHANGED:
        return "AVERROR_OUTPUT_CHANGED";
    case AVERROR_HTTP_BAD_REQUEST:
        return "AVERROR_HTTP_BAD_REQUEST";
    case AVERROR_HTTP_UNAUTHORIZED:
        return "AVERROR_HTTP_UNAUTHORIZED";
    case AVERROR_HTTP_FORBIDDEN:
        return "AVERROR_HTTP_FORBIDDEN";
    case AVERROR_HTTP_NOT_FOUND:
        return "AVERROR_HTTP_NOT_FOUND";
    case AVERROR_HTTP_OTHER_4XX:
        return "AVERROR_HTTP_OTHER_4XX";
    case AVERROR_HTTP_SERVER_ERROR:
        return "AVERROR_HTTP_SERVER_ERROR";
    default:
        break;
    }
    thread_local char text[kTextBufferSize];
    // Codes made from errno values end up here too: -22 gives "UNKNOWN ERROR CODE(0xffffffea)".
    zv::formatToBuffer(text, sizeof(text), "UNKNOWN ERROR CODE(0x%08x)", static_cast<unsigned>(code));
    return text;
}

// Names the two formats listed and writes others as hexadecimal and decimal into a buffer of this
// thread, which the next unlisted format overwrites.
const char* getPixelFormatName(int format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P:
        return "AV_PIX_FMT_YUV420P";
    case AV_PIX_FMT_YUV422P:
        return "AV_PIX_FMT_YUV422P";
    default:
        break;
    }
    thread_local char text[kTextBufferSize];
    // For -1 the text is "UNKNOWN/UNSUPPORTED PIXEL FORMAT(0xffffffff(-1))". The longest int makes
    // 57 characters, which fit the 64 bytes.
    zv::formatToBuffer(text, sizeof(text), "UNKNOWN/UNSUPPORTED PIXEL FORMAT(0x%08x(%d))",
                       static_cast<unsigned>(format), format);
    return text;
}

// Never returns null: the caller gets a loaded library of its own, or an exception that names the
// path tried.
std::unique_ptr<zv::CLibrary> loadLibrary(const std::string& path)
{
    auto pLibrary = std::make_unique<zv::CLibrary>(path.c_str(), false);
    if (!pLibrary->isLoaded()) {
        zv::throwLibraryNotFound(path);
    }
    return pLibrary;
}

} // namespace ffmpeg
