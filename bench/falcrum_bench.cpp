// libfalcrum primitives side by side with OpenCV and libyuv (and memcpy and memset for the copy and the
// fill of one plane) on full-HD and 12-megapixel images, on one thread and on all cores. Ends with one
// table: the times, our time over the best peer's (each round's fastest) and over the peer of the lowest median
// time, and memcpy's share of ours. `--falcrum_all` adds the primitives outside the table; `--falcrum_rounds=N`
// sets the rounds of the paired table (9).
#include "falcrum/falcrum.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <omp.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "benchOpenMP.h"
#include "benchRows.h"
#include "benchThreads.h"
#include "ratioReporter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Images of one size, made on first use and filled with noise. A band is a view of rows y0..y1 of
// another frame's images.
class CFrame
{
public:
    // Allocates nothing; the images come into being in mat().
    CFrame(int width, int height) : m_width(width), m_height(height) {}
    // y1 is exclusive: rows 270 to 540 give a band 270 rows high. The band keeps a pointer to the
    // whole frame, which must outlive it.
    CFrame(CFrame& whole, int y0, int y1) : m_width(whole.m_width), m_height(y1 - y0), m_whole(&whole), m_y0(y0) {}

    // Returns the image stored under key, creating it on first use. Type and divisor count for
    // that first call alone, so a key has to go with one type and one divisor throughout a frame.
    // The reference stays valid while other images are added, because a std::map does not move its
    // elements.
    cv::Mat& mat(const std::string& key, int type, int widthDivisor = 1)
    {
        auto it = m_mats.find(key);
        if (it == m_mats.end()) {
            cv::Mat m;
            if (m_whole != nullptr) {
                // rowRange makes a new header over the same pixels, so what a band writes lands in
                // the whole frame's image and its row step is the whole image's.
                m = m_whole->mat(key, type, widthDivisor).rowRange(m_y0, m_y0 + m_height);
            } else {
                // The divisor narrows the chroma planes of 4:2:2: 1920 / 2 gives 960 columns at
                // full height. An image allocated by create has no gaps between its rows, which
                // the byte-wise copies of cLibraryOf depend on.
                m.create(m_height, m_width / widthDivisor, type);
                // The upper bound of randu is exclusive, so 8-bit noise runs from 0 to 254 and
                // 16-bit noise from 0 to 65534.
                cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(CV_MAT_DEPTH(type) == CV_16U ? 65535 : 255));
            }
            // Stores a copy of the header; the pixels are shared and not copied.
            it = m_mats.emplace(key, m).first;
        }
        return it->second;
    }
    IppiSize roi() const { return {m_width, m_height}; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width;
    int m_height;
    // Null in a frame that owns its images, set in a band.
    CFrame* m_whole = nullptr;
    // First row of the band within the whole frame; 0 in a frame of its own.
    int m_y0 = 0;
    // In a band these are views into the whole frame's images, looked up again for every new band
    // object.
    std::map<std::string, cv::Mat> m_mats;
};

// The distance between rows in bytes, also for 16-bit images: a CV_16UC1 row of 1920 pixels has a
// step of 3840. Callers whose library counts in 16-bit elements have to halve it.
int step(const cv::Mat& m)
{
    return static_cast<int>(m.step);
}

// Address of the first pixel; for a band's image that is the first row of the band. T has to match
// the image's depth, which is not converted.
template <class T = Ipp8u> T* ptr(cv::Mat& m)
{
    return m.ptr<T>();
}

using Work = std::function<void(CFrame&)>;

// One primitive and its counterparts. All of them get the same frame and find their images by key,
// so using the same keys is what makes them work on the same memory.
struct Comparison
{
    // Compared as text with the names in kTable, so the two spellings must agree or the primitive
    // drops out of the default run.
    const char* primitive;
    Work falcrum;
    // Empty where OpenCV has no counterpart; main then adds no row and the table shows a dash.
    Work opencv;
    Work libyuv; // empty where libyuv has no counterpart
};

// The 8-bit planes of planar RGB, RGBA and YUV 4:2:2 in a frame.
struct Planes
{
    // Headers that share pixels with the frame's images. Entries beyond the requested count stay
    // empty.
    cv::Mat p[4];
};

// The planes get the keys tag0, tag1 and so on, all of full width and therefore of one step. count
// may be at most 4, the size of the array.
Planes rgbPlanes(CFrame& f, const char* tag, int count)
{
    Planes planes;
    for (int k = 0; k < count; ++k) {
        planes.p[k] = f.mat(std::string(tag) + std::to_string(k), CV_8UC1);
    }
    return planes;
}

// Three planes of 4:2:2: Y at full width, U and V at half width and full height, so 1920x1080 has
// chroma planes of 960x1080.
Planes yuvPlanes(CFrame& f, const char* tag)
{
    Planes planes;
    planes.p[0] = f.mat(std::string(tag) + "Y", CV_8UC1);
    planes.p[1] = f.mat(std::string(tag) + "U", CV_8UC1, 2);
    planes.p[2] = f.mat(std::string(tag) + "V", CV_8UC1, 2);
    return planes;
}

// Builds the list of calls to compare. The lambdas capture nothing and fetch their images from the
// frame they are given, so the same one works on a whole frame and on a band of it.
std::vector<Comparison> comparisons()
{
    std::vector<Comparison> c;
    c.push_back({"Copy_8u_C1R",
                 [](CFrame& f) {
                     ippiCopy_8u_C1R(ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), ptr(f.mat("g2", CV_8UC1)),
                                     step(f.mat("g2", CV_8UC1)), f.roi());
                 },
                 [](CFrame& f) { f.mat("g", CV_8UC1).copyTo(f.mat("g2", CV_8UC1)); },
                 [](CFrame& f) {
                     libyuv::CopyPlane(ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), ptr(f.mat("g2", CV_8UC1)),
                                       step(f.mat("g2", CV_8UC1)), f.width(), f.height());
                 }});
    c.push_back(
        {"Copy_8u_C3P3R",
         [](CFrame& f) {
             Planes d = rgbPlanes(f, "p", 3);
             // The primitive takes one step for all three destinations, which holds because the
             // planes have the same width and type.
             Ipp8u* const dst[3] = {ptr(d.p[0]), ptr(d.p[1]), ptr(d.p[2])};
             ippiCopy_8u_C3P3R(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), dst, step(d.p[0]), f.roi());
         },
         [](CFrame& f) {
             Planes d = rgbPlanes(f, "p", 3);
             // cv::split keeps an output that already has the right size and type, so it writes
             // into the frame's planes through these headers instead of allocating new ones.
             std::vector<cv::Mat> out = {d.p[0], d.p[1], d.p[2]};
             cv::split(f.mat("rgb", CV_8UC3), out);
         },
         [](CFrame& f) {
             Planes d = rgbPlanes(f, "p", 3);
             libyuv::SplitRGBPlane(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), ptr(d.p[0]), step(d.p[0]),
                                   ptr(d.p[1]), step(d.p[1]), ptr(d.p[2]), step(d.p[2]), f.width(), f.height());
         }});
    c.push_back({"Copy_8u_C4P4R",
                 [](CFrame& f) {
                     Planes d = rgbPlanes(f, "p", 4);
                     Ipp8u* const dst[4] = {ptr(d.p[0]), ptr(d.p[1]), ptr(d.p[2]), ptr(d.p[3])};
                     ippiCopy_8u_C4P4R(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), dst, step(d.p[0]),
                                       f.roi());
                 },
                 [](CFrame& f) {
                     Planes d = rgbPlanes(f, "p", 4);
                     std::vector<cv::Mat> out = {d.p[0], d.p[1], d.p[2], d.p[3]};
                     cv::split(f.mat("rgba", CV_8UC4), out);
                 },
                 [](CFrame& f) {
                     Planes d = rgbPlanes(f, "p", 4);
                     libyuv::SplitARGBPlane(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), ptr(d.p[0]),
                                            step(d.p[0]), ptr(d.p[1]), step(d.p[1]), ptr(d.p[2]), step(d.p[2]),
                                            ptr(d.p[3]), step(d.p[3]), f.width(), f.height());
                 }});
    c.push_back({"Copy_16u_C3P3R",
                 [](CFrame& f) {
                     // The 16-bit planes have keys of their own, q0 to q2: under p0 to p2 mat()
                     // could hand back an 8-bit image.
                     cv::Mat& s = f.mat("rgb16", CV_16UC3);
                     cv::Mat& d0 = f.mat("q0", CV_16UC1);
                     Ipp16u* const dst[3] = {ptr<Ipp16u>(d0), ptr<Ipp16u>(f.mat("q1", CV_16UC1)),
                                             ptr<Ipp16u>(f.mat("q2", CV_16UC1))};
                     ippiCopy_16u_C3P3R(ptr<Ipp16u>(s), step(s), dst, step(d0), f.roi());
                 },
                 [](CFrame& f) {
                     std::vector<cv::Mat> out = {f.mat("q0", CV_16UC1), f.mat("q1", CV_16UC1), f.mat("q2", CV_16UC1)};
                     cv::split(f.mat("rgb16", CV_16UC3), out);
                 },
                 {}});
    c.push_back(
        {"Copy_8u_P3C3R",
         [](CFrame& f) {
             // The reverse of the split above: here the planes are read and the packed image is
             // written.
             Planes s = rgbPlanes(f, "p", 3);
             const Ipp8u* const src[3] = {ptr(s.p[0]), ptr(s.p[1]), ptr(s.p[2])};
             ippiCopy_8u_P3C3R(src, step(s.p[0]), ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.roi());
         },
         [](CFrame& f) {
             Planes s = rgbPlanes(f, "p", 3);
             std::vector<cv::Mat> in = {s.p[0], s.p[1], s.p[2]};
             cv::merge(in, f.mat("rgb", CV_8UC3));
         },
         [](CFrame& f) {
             Planes s = rgbPlanes(f, "p", 3);
             libyuv::MergeRGBPlane(ptr(s.p[0]), step(s.p[0]), ptr(s.p[1]), step(s.p[1]), ptr(s.p[2]), step(s.p[2]),
                                   ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.width(), f.height());
         }});
    c.push_back({"Copy_8u_P4C4R",
                 [](CFrame& f) {
                     Planes s = rgbPlanes(f, "p", 4);
                     const Ipp8u* const src[4] = {ptr(s.p[0]), ptr(s.p[1]), ptr(s.p[2]), ptr(s.p[3])};
                     ippiCopy_8u_P4C4R(src, step(s.p[0]), ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)),
                                       f.roi());
                 },
                 [](CFrame& f) {
                     Planes s = rgbPlanes(f, "p", 4);
                     std::vector<cv::Mat> in = {s.p[0], s.p[1], s.p[2], s.p[3]};
                     cv::merge(in, f.mat("rgba", CV_8UC4));
                 },
                 [](CFrame& f) {
                     Planes s = rgbPlanes(f, "p", 4);
                     libyuv::MergeARGBPlane(ptr(s.p[0]), step(s.p[0]), ptr(s.p[1]), step(s.p[1]), ptr(s.p[2]),
                                            step(s.p[2]), ptr(s.p[3]), step(s.p[3]), ptr(f.mat("rgba", CV_8UC4)),
                                            step(f.mat("rgba", CV_8UC4)), f.width(), f.height());
                 }});
    c.push_back({"Copy_8u_AC4C3R",
                 [](CFrame& f) {
                     ippiCopy_8u_AC4C3R(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)),
                                        ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.roi());
                 },
                 [](CFrame& f) {
                     // Pairs of source and destination channel: 0 to 0, 1 to 1 and 2 to 2. The
                     // source's fourth channel appears in no pair and is dropped.
                     const int fromTo[] = {0, 0, 1, 1, 2, 2};
                     cv::mixChannels(&f.mat("rgba", CV_8UC4), 1, &f.mat("rgb", CV_8UC3), 1, fromTo, 3);
                 },
                 [](CFrame& f) {
                     libyuv::ARGBToRGB24(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)),
                                         ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.width(),
                                         f.height());
                 }});
    c.push_back({"Copy_8u_C3AC4R",
                 [](CFrame& f) {
                     ippiCopy_8u_C3AC4R(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)),
                                        ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), f.roi());
                 },
                 [](CFrame& f) {
                     // No pair names destination channel 3, so mixChannels leaves the alpha bytes
                     // as they were.
                     const int fromTo[] = {0, 0, 1, 1, 2, 2};
                     cv::mixChannels(&f.mat("rgb", CV_8UC3), 1, &f.mat("rgba", CV_8UC4), 1, fromTo, 3);
                 },
                 {}});
    c.push_back({"Copy_8u_C1C3R",
                 [](CFrame& f) {
                     // The destination pointer starts at byte 1, so stepping by whole 3-byte
                     // pixels hits the second channel and leaves the other two alone. The OpenCV
                     // side says the same with the pair 0 to 1.
                     ippiCopy_8u_C1C3R(ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)),
                                       ptr(f.mat("rgb", CV_8UC3)) + 1, step(f.mat("rgb", CV_8UC3)), f.roi());
                 },
                 [](CFrame& f) {
                     const int fromTo[] = {0, 1};
                     cv::mixChannels(&f.mat("g", CV_8UC1), 1, &f.mat("rgb", CV_8UC3), 1, fromTo, 1);
                 },
                 {}});
    // The value 7 recurs in the memset of cLibraryOf, so that all peers do the same fill.
    c.push_back({"Set_8u_C1R",
                 [](CFrame& f) { ippiSet_8u_C1R(7, ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), f.roi()); },
                 [](CFrame& f) { f.mat("g", CV_8UC1).setTo(cv::Scalar(7)); },
                 [](CFrame& f) {
                     libyuv::SetPlane(ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), f.width(), f.height(), 7);
                 }});
    c.push_back({"Set_16u_C1R",
                 [](CFrame& f) {
                     // 700 is 0x02BC, two different bytes, so this fill cannot be replaced by a
                     // memset as the 8-bit one can.
                     ippiSet_16u_C1R(700, ptr<Ipp16u>(f.mat("g16", CV_16UC1)), step(f.mat("g16", CV_16UC1)), f.roi());
                 },
                 [](CFrame& f) { f.mat("g16", CV_16UC1).setTo(cv::Scalar(700)); },
                 {}});
    c.push_back(
        {"Set_8u_C3CR",
         [](CFrame& f) { ippiSet_8u_C3CR(7, ptr(f.mat("rgb", CV_8UC3)) + 2, step(f.mat("rgb", CV_8UC3)), f.roi()); },
         [](CFrame& f) {
             // OpenCV's route to a single channel is a copy from another plane: channel 0 of this
             // image goes to channel 2 of the pixels. It therefore reads one image more than the
             // primitive, which writes a fixed value from byte 2 on.
             cv::Mat& constant = f.mat("g7", CV_8UC1);
             const int fromTo[] = {0, 2};
             cv::mixChannels(&constant, 1, &f.mat("rgb", CV_8UC3), 1, fromTo, 1);
         },
         {}});
    c.push_back({"SwapChannels_8u_C3IR",
                 [](CFrame& f) {
                     // Exchanges the first and third channel in place, so a second call restores
                     // the image and the content alternates from call to call.
                     const int order[3] = {2, 1, 0};
                     ippiSwapChannels_8u_C3IR(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.roi(), order);
                 },
                 [](CFrame& f) { cv::cvtColor(f.mat("rgb", CV_8UC3), f.mat("rgb", CV_8UC3), cv::COLOR_RGB2BGR); },
                 [](CFrame& f) {
                     // RAW and RGB24 differ in the order of their three bytes, so this conversion
                     // is the same exchange of bytes 0 and 2, with source and destination the same
                     // image.
                     libyuv::RAWToRGB24(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)),
                                        ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.width(), f.height());
                 }});
    c.push_back(
        {"SwapChannels_8u_C4IR",
         [](CFrame& f) {
             // The fourth entry maps channel 3 to itself, so alpha stays in its place.
             const int order[4] = {2, 1, 0, 3};
             ippiSwapChannels_8u_C4IR(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), f.roi(), order);
         },
         [](CFrame& f) { cv::cvtColor(f.mat("rgba", CV_8UC4), f.mat("rgba", CV_8UC4), cv::COLOR_RGBA2BGRA); },
         [](CFrame& f) {
             // ARGB and ABGR in libyuv differ by the exchange of bytes 0 and 2; alpha is byte 3 in
             // both.
             libyuv::ARGBToABGR(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), ptr(f.mat("rgba", CV_8UC4)),
                                step(f.mat("rgba", CV_8UC4)), f.width(), f.height());
         }});
    c.push_back({"SwapChannels_8u_AC4R",
                 [](CFrame& f) {
                     const int order[3] = {2, 1, 0};
                     ippiSwapChannels_8u_AC4R(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)),
                                              ptr(f.mat("rgba2", CV_8UC4)), step(f.mat("rgba2", CV_8UC4)), f.roi(),
                                              order);
                 },
                 [](CFrame& f) {
                     // Channel pairs 0 to 2, 1 to 1 and 2 to 0. Channel 3 of the destination is
                     // named in no pair and keeps its content.
                     const int fromTo[] = {0, 2, 1, 1, 2, 0};
                     cv::mixChannels(&f.mat("rgba", CV_8UC4), 1, &f.mat("rgba2", CV_8UC4), 1, fromTo, 3);
                 },
                 {}});
    c.push_back(
        {"SwapChannels_16u_C3R",
         [](CFrame& f) {
             const int order[3] = {2, 1, 0};
             ippiSwapChannels_16u_C3R(ptr<Ipp16u>(f.mat("rgb16", CV_16UC3)), step(f.mat("rgb16", CV_16UC3)),
                                      ptr<Ipp16u>(f.mat("rgb16b", CV_16UC3)), step(f.mat("rgb16b", CV_16UC3)), f.roi(),
                                      order);
         },
         [](CFrame& f) { cv::cvtColor(f.mat("rgb16", CV_16UC3), f.mat("rgb16b", CV_16UC3), cv::COLOR_RGB2BGR); },
         {}});
    c.push_back({"Convert_8u16u_C1R",
                 [](CFrame& f) {
                     ippiConvert_8u16u_C1R(ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)),
                                           ptr<Ipp16u>(f.mat("g16", CV_16UC1)), step(f.mat("g16", CV_16UC1)), f.roi());
                 },
                 [](CFrame& f) { f.mat("g", CV_8UC1).convertTo(f.mat("g16", CV_16UC1), CV_16U); },
                 [](CFrame& f) {
                     // libyuv counts the step of 16-bit planes in elements, hence the halving:
                     // 3840 bytes become 1920. A scale of 256 keeps the values as they are, like
                     // convertTo without a factor.
                     libyuv::Convert8To16Plane(ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)),
                                               ptr<uint16_t>(f.mat("g16", CV_16UC1)), step(f.mat("g16", CV_16UC1)) / 2,
                                               256, f.width(), f.height());
                 }});
    c.push_back({"Convert_16u8u_C1R",
                 [](CFrame& f) {
                     ippiConvert_16u8u_C1R(ptr<Ipp16u>(f.mat("g16", CV_16UC1)), step(f.mat("g16", CV_16UC1)),
                                           ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), f.roi());
                 },
                 [](CFrame& f) { f.mat("g16", CV_16UC1).convertTo(f.mat("g", CV_8UC1), CV_8U); },
                 [](CFrame& f) {
                     // The scale is applied as a multiplication by 16384 / 65536, a quarter: 400
                     // becomes 100. convertTo without a factor saturates instead and turns 400
                     // into 255, so the rows compare times and not equal pixels.
                     libyuv::Convert16To8Plane(ptr<uint16_t>(f.mat("g16", CV_16UC1)), step(f.mat("g16", CV_16UC1)) / 2,
                                               ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), 16384, f.width(),
                                               f.height());
                 }});
    // OpenCV has no shift of a whole image: the user scales by a power of two instead.
    c.push_back({"LShiftC_16u_C1IR",
                 [](CFrame& f) {
                     // A shift by 4 multiplies by 16. The image is changed in place, so later
                     // calls work on earlier results; on the OpenCV side, which saturates, even a
                     // 1 goes through 16, 256 and 4096 to 65535 in four calls.
                     ippiLShiftC_16u_C1IR(4, ptr<Ipp16u>(f.mat("g16", CV_16UC1)), step(f.mat("g16", CV_16UC1)),
                                          f.roi());
                 },
                 [](CFrame& f) { f.mat("g16", CV_16UC1).convertTo(f.mat("g16", CV_16UC1), CV_16U, 16.0); },
                 {}});
    c.push_back({"RShiftC_16u_C1IR",
                 [](CFrame& f) {
                     // convertTo rounds where a shift cuts off: 24 / 16 is 1.5 and becomes 2,
                     // while 24 >> 4 is 1. The work per pixel is comparable, the results may
                     // differ by one.
                     ippiRShiftC_16u_C1IR(4, ptr<Ipp16u>(f.mat("g16", CV_16UC1)), step(f.mat("g16", CV_16UC1)),
                                          f.roi());
                 },
                 [](CFrame& f) { f.mat("g16", CV_16UC1).convertTo(f.mat("g16", CV_16UC1), CV_16U, 1.0 / 16.0); },
                 {}});
    c.push_back({"Mean_8u_C1R",
                 [](CFrame& f) {
                     double mean = 0;
                     ippiMean_8u_C1R(ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), f.roi(), &mean);
                     // The mean is used nowhere else; handing it to the benchmark library keeps
                     // the compiler from dropping the computation.
                     benchmark::DoNotOptimize(mean);
                 },
                 [](CFrame& f) { benchmark::DoNotOptimize(cv::mean(f.mat("g", CV_8UC1))); },
                 {}});
    c.push_back({"Mean_16u_C1R",
                 [](CFrame& f) {
                     double mean = 0;
                     ippiMean_16u_C1R(ptr<Ipp16u>(f.mat("g16", CV_16UC1)), step(f.mat("g16", CV_16UC1)), f.roi(),
                                      &mean);
                     benchmark::DoNotOptimize(mean);
                 },
                 [](CFrame& f) { benchmark::DoNotOptimize(cv::mean(f.mat("g16", CV_16UC1))); },
                 {}});
    c.push_back({"RGBToGray_8u_C3C1R",
                 [](CFrame& f) {
                     // Ours and OpenCV's call write the same gray image, so neither pays for the
                     // first touch of a destination of its own.
                     ippiRGBToGray_8u_C3C1R(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)),
                                            ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), f.roi());
                 },
                 [](CFrame& f) { cv::cvtColor(f.mat("rgb", CV_8UC3), f.mat("g", CV_8UC1), cv::COLOR_RGB2GRAY); },
                 [](CFrame& f) {
                     // RAW is libyuv's name for bytes in the order R, G, B, the order that
                     // COLOR_RGB2GRAY reads as well.
                     libyuv::RAWToJ400(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)),
                                       ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), f.width(), f.height());
                 }});
    c.push_back({"RGBToGray_8u_AC4C1R",
                 [](CFrame& f) {
                     ippiRGBToGray_8u_AC4C1R(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)),
                                             ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), f.roi());
                 },
                 [](CFrame& f) { cv::cvtColor(f.mat("rgba", CV_8UC4), f.mat("g", CV_8UC1), cv::COLOR_RGBA2GRAY); },
                 [](CFrame& f) {
                     libyuv::ARGBToJ400(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)),
                                        ptr(f.mat("g", CV_8UC1)), step(f.mat("g", CV_8UC1)), f.width(), f.height());
                 }});
    c.push_back({"RGBToGray_16u_C3C1R",
                 [](CFrame& f) {
                     ippiRGBToGray_16u_C3C1R(ptr<Ipp16u>(f.mat("rgb16", CV_16UC3)), step(f.mat("rgb16", CV_16UC3)),
                                             ptr<Ipp16u>(f.mat("g16", CV_16UC1)), step(f.mat("g16", CV_16UC1)),
                                             f.roi());
                 },
                 [](CFrame& f) { cv::cvtColor(f.mat("rgb16", CV_16UC3), f.mat("g16", CV_16UC1), cv::COLOR_RGB2GRAY); },
                 {}});
    c.push_back({"RGBToYUV_8u_C3R",
                 [](CFrame& f) {
                     // The yuv image is packed with three full-resolution channels, unlike the
                     // 4:2:2 images below.
                     ippiRGBToYUV_8u_C3R(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)),
                                         ptr(f.mat("yuv", CV_8UC3)), step(f.mat("yuv", CV_8UC3)), f.roi());
                 },
                 [](CFrame& f) { cv::cvtColor(f.mat("rgb", CV_8UC3), f.mat("yuv", CV_8UC3), cv::COLOR_RGB2YUV); },
                 {}});
    // OpenCV 4.6 converts to packed 4:2:2 only from it: libyuv is the comparison here.
    c.push_back(
        {"RGBToYUV422_8u_C3C2R",
         [](CFrame& f) {
             // Packed 4:2:2 is held as a two-channel image: two bytes per pixel, and two
             // neighbouring pixels share the U and V in their four bytes.
             ippiRGBToYUV422_8u_C3C2R(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)),
                                      ptr(f.mat("yuyv", CV_8UC2)), step(f.mat("yuyv", CV_8UC2)), f.roi());
         },
         {},
         [](CFrame& f) {
             // libyuv has no direct 24-bit to YUY2: through 32-bit pixels, as a user would.
             libyuv::RGB24ToARGB(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), ptr(f.mat("rgba", CV_8UC4)),
                                 step(f.mat("rgba", CV_8UC4)), f.width(), f.height());
             // The intermediate rgba image is part of the measured cost: at 1920x1080 it is
             // 8294400 bytes, written by the first call and read by this one.
             libyuv::ARGBToYUY2(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), ptr(f.mat("yuyv", CV_8UC2)),
                                step(f.mat("yuyv", CV_8UC2)), f.width(), f.height());
         }});
    c.push_back(
        {"RGBToYUV422_8u_C3P3R",
         [](CFrame& f) {
             Planes d = yuvPlanes(f, "o");
             Ipp8u* dst[3] = {ptr(d.p[0]), ptr(d.p[1]), ptr(d.p[2])};
             // Unlike the RGB planes these differ in width, so each needs its own step: 1920, 960
             // and 960 bytes for full HD.
             int steps[3] = {step(d.p[0]), step(d.p[1]), step(d.p[2])};
             ippiRGBToYUV422_8u_C3P3R(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), dst, steps, f.roi());
         },
         {},
         [](CFrame& f) {
             Planes d = yuvPlanes(f, "o");
             libyuv::RGB24ToARGB(ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), ptr(f.mat("rgba", CV_8UC4)),
                                 step(f.mat("rgba", CV_8UC4)), f.width(), f.height());
             libyuv::ARGBToI422(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), ptr(d.p[0]), step(d.p[0]),
                                ptr(d.p[1]), step(d.p[1]), ptr(d.p[2]), step(d.p[2]), f.width(), f.height());
         }});
    c.push_back(
        {"YCbCr422_8u_C2P3R",
         [](CFrame& f) {
             // Unpacks without any colour conversion: Y goes to the full-width plane and U and V
             // to the two of half width.
             Planes d = yuvPlanes(f, "o");
             Ipp8u* dst[3] = {ptr(d.p[0]), ptr(d.p[1]), ptr(d.p[2])};
             int steps[3] = {step(d.p[0]), step(d.p[1]), step(d.p[2])};
             ippiYCbCr422_8u_C2P3R(ptr(f.mat("yuyv", CV_8UC2)), step(f.mat("yuyv", CV_8UC2)), dst, steps, f.roi());
         },
         {},
         [](CFrame& f) {
             Planes d = yuvPlanes(f, "o");
             libyuv::YUY2ToI422(ptr(f.mat("yuyv", CV_8UC2)), step(f.mat("yuyv", CV_8UC2)), ptr(d.p[0]), step(d.p[0]),
                                ptr(d.p[1]), step(d.p[1]), ptr(d.p[2]), step(d.p[2]), f.width(), f.height());
         }});
    c.push_back(
        {"YCbCr422_8u_P3C2R",
         [](CFrame& f) {
             // The opposite direction reads the same o planes that the unpacking writes, though in
             // a frame of its own, since frames are kept per primitive.
             Planes s = yuvPlanes(f, "o");
             const Ipp8u* src[3] = {ptr(s.p[0]), ptr(s.p[1]), ptr(s.p[2])};
             int steps[3] = {step(s.p[0]), step(s.p[1]), step(s.p[2])};
             ippiYCbCr422_8u_P3C2R(src, steps, ptr(f.mat("yuyv", CV_8UC2)), step(f.mat("yuyv", CV_8UC2)), f.roi());
         },
         {},
         [](CFrame& f) {
             Planes s = yuvPlanes(f, "o");
             libyuv::I422ToYUY2(ptr(s.p[0]), step(s.p[0]), ptr(s.p[1]), step(s.p[1]), ptr(s.p[2]), step(s.p[2]),
                                ptr(f.mat("yuyv", CV_8UC2)), step(f.mat("yuyv", CV_8UC2)), f.width(), f.height());
         }});
    c.push_back(
        {"YUV422ToRGB_8u_C2C3R",
         [](CFrame& f) {
             // A table primitive with both peers. Its input is noise like any other image, so
             // pixels outside the usual range of YUV values occur too.
             ippiYUV422ToRGB_8u_C2C3R(ptr(f.mat("yuyv", CV_8UC2)), step(f.mat("yuyv", CV_8UC2)),
                                      ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.roi());
         },
         [](CFrame& f) { cv::cvtColor(f.mat("yuyv", CV_8UC2), f.mat("rgb", CV_8UC3), cv::COLOR_YUV2RGB_YUYV); },
         [](CFrame& f) {
             // libyuv decodes YUY2 to 32-bit pixels only: then to 24-bit, as a user would.
             libyuv::YUY2ToARGB(ptr(f.mat("yuyv", CV_8UC2)), step(f.mat("yuyv", CV_8UC2)), ptr(f.mat("rgba", CV_8UC4)),
                                step(f.mat("rgba", CV_8UC4)), f.width(), f.height());
             // Reads back the 32-bit image that the call before has written, so the order of the
             // two matters.
             libyuv::ARGBToRGB24(ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), ptr(f.mat("rgb", CV_8UC3)),
                                 step(f.mat("rgb", CV_8UC3)), f.width(), f.height());
         }});
    c.push_back(
        {"YUV422ToRGB_8u_P3C3R",
         [](CFrame& f) {
             Planes s = yuvPlanes(f, "o");
             const Ipp8u* src[3] = {ptr(s.p[0]), ptr(s.p[1]), ptr(s.p[2])};
             int steps[3] = {step(s.p[0]), step(s.p[1]), step(s.p[2])};
             ippiYUV422ToRGB_8u_P3C3R(src, steps, ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.roi());
         },
         {},
         [](CFrame& f) {
             Planes s = yuvPlanes(f, "o");
             // From planes libyuv does write 24-bit pixels directly, so no intermediate image is
             // needed here.
             libyuv::I422ToRGB24(ptr(s.p[0]), step(s.p[0]), ptr(s.p[1]), step(s.p[1]), ptr(s.p[2]), step(s.p[2]),
                                 ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.width(), f.height());
         }});
    c.push_back(
        {"YUV422ToRGB_8u_P3AC4R",
         [](CFrame& f) {
             // The same planar input as the 24-bit variant, with a destination of four bytes per
             // pixel.
             Planes s = yuvPlanes(f, "o");
             const Ipp8u* src[3] = {ptr(s.p[0]), ptr(s.p[1]), ptr(s.p[2])};
             int steps[3] = {step(s.p[0]), step(s.p[1]), step(s.p[2])};
             ippiYUV422ToRGB_8u_P3AC4R(src, steps, ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), f.roi());
         },
         {},
         [](CFrame& f) {
             Planes s = yuvPlanes(f, "o");
             libyuv::I422ToARGB(ptr(s.p[0]), step(s.p[0]), ptr(s.p[1]), step(s.p[1]), ptr(s.p[2]), step(s.p[2]),
                                ptr(f.mat("rgba", CV_8UC4)), step(f.mat("rgba", CV_8UC4)), f.width(), f.height());
         }});
    c.push_back({"YUVToRGB_8u_C3R",
                 [](CFrame& f) {
                     // The packed yuv and rgb images change roles compared with RGBToYUV above;
                     // both have three bytes per pixel.
                     ippiYUVToRGB_8u_C3R(ptr(f.mat("yuv", CV_8UC3)), step(f.mat("yuv", CV_8UC3)),
                                         ptr(f.mat("rgb", CV_8UC3)), step(f.mat("rgb", CV_8UC3)), f.roi());
                 },
                 [](CFrame& f) { cv::cvtColor(f.mat("yuv", CV_8UC3), f.mat("rgb", CV_8UC3), cv::COLOR_YUV2RGB); },
                 {}});
    return c;
}

// The primitives of the closing table, with the bytes per pixel they read (Set: writes), for the
// memcpy of as many bytes. The copy and the fill of one plane do what memcpy and memset do, which a user
// would call instead: for them the C library's call on the same images is a peer (cLibrary).
enum class ECLibrary
{
    Memcpy,   // a memcpy of as many bytes, beside the peers
    CopyPeer, // memcpy of the copy's source to its destination, a peer
    FillPeer, // memset of the fill's destination, a peer
};

// Ties a row of the closing table to its primitive and tells cLibraryOf which C library call to
// time beside it.
struct TableEntry
{
    const char* primitive;
    // Also the channel count of the images that the plain memcpy uses, so it has to be a valid
    // OpenCV channel count.
    int bytesPerPixel;
    ECLibrary cLibrary = ECLibrary::Memcpy;
};

// The order here is the order of the printed rows. Primitives that are absent run with
// --falcrum_all, but get neither a memcpy row nor a line in the table.
constexpr TableEntry kTable[] = {
    {"RGBToGray_8u_C3C1R", 3},
    {"YUV422ToRGB_8u_C2C3R", 2},
    {"RGBToYUV_8u_C3R", 3},
    {"YUVToRGB_8u_C3R", 3},
    {"SwapChannels_8u_C3IR", 3},
    {"Copy_8u_C3P3R", 3},
    {"Copy_8u_P3C3R", 3},
    {"Mean_8u_C1R", 1},
    {"Set_8u_C1R", 1, ECLibrary::FillPeer},
    {"Convert_16u8u_C1R", 2},
    {"Copy_8u_C1R", 1, ECLibrary::CopyPeer},
};

// Runs work on bands of rows, one per thread of an OpenMP team of the given size: libyuv has no
// threads of its own.
Work striped(Work work, int threads)
{
    // Captures work by value, because the list of comparisons it comes from is gone by the time
    // the rows run.
    return [work, threads](CFrame& f) {
#pragma omp parallel num_threads(threads)
        {
            // The team may turn out smaller than requested, so the rows are divided by the size it
            // really has; otherwise some would be left out.
            const int n = omp_get_num_threads();
            const int t = omp_get_thread_num();
            // Multiplying before dividing makes neighbouring bands meet exactly: 1080 rows on 16
            // threads give 0 to 67, 67 to 135 and so on up to 1080. Making the band and its views
            // is part of the timed call.
            CFrame band(f, f.height() * t / n, f.height() * (t + 1) / n);
            work(band);
        }
    };
}

// Calls byteFunction(begin, end) for 0..bytes, on all cores in as many bands as the OpenMP team has
// threads (the benchmark gives it the thread count of our team).
template <class F> void inBands(std::size_t bytes, bool allCores, F&& byteFunction)
{
    // One thread calls the function directly, without the cost of opening a parallel region.
    if (!allCores) {
        byteFunction(std::size_t{0}, bytes);
        return;
    }
#pragma omp parallel
    {
        // size_t, because the products below outgrow an int: a 4096x3000 image of 3 bytes per
        // pixel has 36864000 bytes, and times 64 that is over 2.3 billion.
        const std::size_t n = static_cast<std::size_t>(omp_get_num_threads());
        const std::size_t t = static_cast<std::size_t>(omp_get_thread_num());
        // Bands are cut at any byte, also within a row or a pixel, which does no harm to a plain
        // copy or fill.
        byteFunction(bytes * t / n, bytes * (t + 1) / n);
    }
}

// Turns a table entry into the work of its memcpy row. For the two peers it uses the primitive's
// own images, for the rest separate ones of the same amount of data.
Work cLibraryOf(const TableEntry& entry, bool allCores)
{
    const int bytesPerPixel = entry.bytesPerPixel;
    switch (entry.cLibrary) {
    case ECLibrary::CopyPeer:
        return [allCores](CFrame& f) {
            cv::Mat& from = f.mat("g", CV_8UC1);
            cv::Mat& to = f.mat("g2", CV_8UC1);
            // total() counts pixels, which for one 8-bit channel is also the number of bytes. The
            // copy runs across row ends and so needs images without gaps, as mat() makes them for
            // a whole frame.
            inBands(from.total(), allCores, [&](std::size_t begin, std::size_t end) {
                std::memcpy(to.data + begin, from.data + begin, end - begin);
            });
        };
    case ECLibrary::FillPeer:
        return [allCores](CFrame& f) {
            cv::Mat& plane = f.mat("g", CV_8UC1);
            // Must stay the same plane and value as the Set_8u_C1R row, or the two would no longer
            // be doing the same job.
            inBands(plane.total(), allCores,
                    [&](std::size_t begin, std::size_t end) { std::memset(plane.data + begin, 7, end - begin); });
        };
    case ECLibrary::Memcpy:
        // Leaves the switch for the general copy below, which is also the default of TableEntry.
        break;
    }
    return [bytesPerPixel, allCores](CFrame& f) {
        // Keys of their own keep this copy from overwriting the images the primitive works on; the
        // number in the key keeps different pixel sizes apart.
        cv::Mat& from = f.mat("copyFrom" + std::to_string(bytesPerPixel), CV_8UC(bytesPerPixel));
        cv::Mat& to = f.mat("copyTo" + std::to_string(bytesPerPixel), CV_8UC(bytesPerPixel));
        // total() times elemSize() is the size in bytes: 1920 * 1080 * 3 = 6220800 for a primitive
        // that reads packed RGB.
        inBands(from.total() * from.elemSize(), allCores, [&](std::size_t begin, std::size_t end) {
            std::memcpy(to.data + begin, from.data + begin, end - begin);
        });
    };
}

// One frame per primitive and size, shared by ours and the peers: every implementation reads and writes
// the same memory, so that where the pages of an image happen to lie does not favour one of them.
CFrame& sharedFrame(const std::string& key, int width, int height)
{
    // Frames stay until the program ends, so memory grows with the number of primitives and sizes
    // that run. The unique_ptr keeps a frame's address fixed.
    static std::map<std::string, std::unique_ptr<CFrame>> frames;
    // operator[] inserts an empty pointer for a new key, and the reference lets the code below
    // fill that entry. The size is used at this moment alone, so it has to be part of the key.
    std::unique_ptr<CFrame>& frame = frames[key];
    if (!frame) {
        frame = std::make_unique<CFrame>(width, height);
    }
    return *frame;
}

void runWork(benchmark::State& state, const Work& work, const std::string& frameKey, int width, int height,
             int threads)
{
    // Comes before the first call of work, so that the warming calls already run with the thread
    // count that is measured.
    zvbench::PrepareBenchThreads(threads);
    CFrame& frame = sharedFrame(frameKey, width, height);
    work(frame); // makes the images and warms the caches
    if (threads > 1) {
        // Sleeping vCPUs wake slowly: a pause, then one untimed call that wakes the workers.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        work(frame);
    }
    // The frame is captured by reference and is the one just warmed, so the timed calls make no
    // images.
    zvbench::TimeRuns(state, 0, [&] { work(frame); });
}

// Keeps the time of every run and prints one row per primitive, size and thread count: the times, ours over the
// best peer (the fastest peer of each round), ours over the top peer (the peer of the lowest median time), and
// memcpy's share of our time. In rounds (paired), every row of a primitive, size and thread count runs once a
// round, next to the others: the times are the medians over the rounds, the ratios the medians of each round's
// ratio, so that the host's memory bandwidth, which drifts over seconds here, is the same for the two sides of
// every ratio. Otherwise (--benchmark_repetitions given) the medians of the repetitions. Where peers run at one
// speed (a bandwidth all of them reach) the fastest of each round is faster than every one of them: on the AMD
// host measured, each of memcpy, OpenCV's and libyuv's copy of a plane read 1.04-1.06 of the fastest of the others.
class CPeerTableReporter : public CMedianReporter
{
public:
    // paired must agree with how main registered the rows: true for rounds, false for repetitions.
    explicit CPeerTableReporter(bool paired) : m_paired(paired) {}

    void ReportRuns(const std::vector<Run>& reports) override
    {
        if (m_paired) {
            for (const Run& run : reports) {
                // Takes in measured runs alone: failed ones have no usable time, and aggregates
                // such as a mean would count as an additional round.
                if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                    // A row is registered once per round under the same name, so its times line up
                    // in the order of the rounds and index k stands for round k.
                    m_rounds[rowName(run)].push_back(run.GetAdjustedRealTime());
                }
            }
        }
        // The base class gets all runs as well; its medians, read through times(), are what the
        // table uses without rounds.
        CMedianReporter::ReportRuns(reports);
    }

    void Finalize() override
    {
        // Goes straight to ConsoleReporter, past CMedianReporter, because this class prints a
        // table of its own.
        ConsoleReporter::Finalize();
        // getenv returns null for an unset variable, which must not reach a %s; the printf below
        // substitutes a text.
        const char* policy = std::getenv("OMP_WAIT_POLICY");
        const char* level = std::getenv("FALCRUM_KERNEL_LEVEL");
        std::printf("\nlibfalcrum against its peers, median times in us; OMP_WAIT_POLICY=%s; FALCRUM_KERNEL_LEVEL=%s;\n"
                    "all cores = %d threads (libfalcrum: its worker team), libyuv and memcpy striped over an OpenMP\n"
                    "team by bands; memcpy: of as many bytes as the primitive reads, a peer (*) where the C library\n"
                    "does the same (memcpy, and memset for Set); %s\n",
                    policy != nullptr ? policy : "(unset)", level != nullptr ? level : "(best)", omp_get_num_procs(),
                    m_paired ? "ratios: medians of the rounds' ratios" : "ratios of the medians");
        std::printf("best: the fastest peer of each round; top: the peer of the lowest median time\n");
        std::printf("%-22s %-10s %-5s %9s %9s %9s %9s %10s %9s %11s\n", "primitive", "size", "thr", "ours", "OpenCV",
                    "libyuv", "memcpy", "ours/best", "ours/top", "memcpy/ours");
        for (const TableEntry& entry : kTable) {
            // Sizes and thread labels have to match the row names that main registers. A
            // combination that did not run, for example because of a filter, finds no times and
            // prints dashes.
            for (const char* size : {"1920x1080", "4096x3000"}) {
                for (const char* threads : {"t1", "all"}) {
                    const std::string base = std::string(entry.primitive) + "/" + size + "/" + threads + "/";
                    // When the C library's call is no peer, its time is still printed but is left
                    // out of both best and top.
                    const bool isPeer = entry.cLibrary != ECLibrary::Memcpy;
                    const std::vector<double> ours = rounds(base + "falcrum");
                    const std::vector<double> opencv = rounds(base + "opencv");
                    const std::vector<double> libyuv = rounds(base + "libyuv");
                    const std::vector<double> copy = rounds(base + "memcpy");
                    // Points to one of the vectors declared above and stays null if no peer has a
                    // time.
                    const std::vector<double>* top = nullptr;
                    std::vector<double> best;
                    for (const std::vector<double>* peer : {&opencv, &libyuv, isPeer ? &copy : nullptr}) {
                        if (peer == nullptr || peer->empty()) {
                            continue;
                        }
                        // The strict comparison keeps the earlier peer on a tie, in the order
                        // OpenCV, libyuv, C library.
                        if (top == nullptr || median(*peer) < median(*top)) {
                            top = peer;
                        }
                        // New entries are 0, which the loop below reads as no time yet for that
                        // round.
                        best.resize(std::max(best.size(), peer->size()));
                        for (std::size_t k = 0; k < peer->size(); ++k) {
                            // Takes the minimum per round: OpenCV at 100 and 130 and libyuv at 120
                            // and 110 give a best of 100 and 110, faster overall than either peer.
                            // Without rounds there is one value per peer, and best equals top.
                            if ((*peer)[k] > 0 && (best[k] == 0 || (*peer)[k] < best[k])) {
                                best[k] = (*peer)[k];
                            }
                        }
                    }
                    // Ratios below 1 in ours/best and ours/top mean that ours is faster.
                    // memcpy/ours reads the other way: 0.80 means that copying as many bytes takes
                    // 80 percent of our time. The temporary strings live until printf returns.
                    std::printf("%-22s %-10s %-5s %9s %9s %9s %8s%s %10s %9s %11s\n", entry.primitive, size, threads,
                                cell(median(ours)).c_str(), cell(median(opencv)).c_str(), cell(median(libyuv)).c_str(),
                                cell(median(copy)).c_str(), isPeer ? "*" : " ", ratio(ours, best).c_str(),
                                top != nullptr ? ratio(ours, *top).c_str() : "-", ratio(copy, ours).c_str());
                }
            }
        }
    }

private:
    // The benchmark library appends /real_time to the names of runs measured in real time. Cutting
    // it off gives back the registered name under which Finalize looks the row up.
    static std::string rowName(const Run& run)
    {
        std::string name = run.run_name.str();
        const std::string suffix = "/real_time";
        // The length is compared first, so that the subtraction cannot wrap around for a short
        // name.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            name.resize(name.size() - suffix.size());
        }
        return name;
    }
    // The row's time of every round in order, or its one median.
    std::vector<double> rounds(const std::string& name) const
    {
        if (m_paired) {
            const auto it = m_rounds.find(name);
            // A row without times yields an empty vector, which cell and ratio turn into a dash
            // through median's 0 and the empty list of ratios.
            return it == m_rounds.end() ? std::vector<double>{} : it->second;
        }
        const auto it = times().find(name);
        return it == times().end() ? std::vector<double>{} : std::vector<double>{it->second};
    }
    // Takes a copy because it sorts, while the caller's vector has to stay in the order of the
    // rounds.
    static double median(std::vector<double> values)
    {
        // 0 stands for no value; a measured time is above it.
        if (values.empty()) {
            return 0;
        }
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        // An even count takes the mean of the middle two: 1, 2, 3 and 4 give 2.5.
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    // The median of a[k] / b[k] over the rounds both have.
    static std::string ratio(const std::vector<double>& a, const std::vector<double>& b)
    {
        // Forms the ratio within a round before taking the median, so drift between rounds cancels
        // out. Ours at 10, 20 and 30 against 10, 10 and 40 gives 1, 2 and 0.75, so 1.00, where the
        // quotient of the medians would be 2.00.
        std::vector<double> ratios;
        for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
            // A time of 0 marks a missing value and would also divide by zero, so such a round is
            // left out.
            if (a[k] > 0 && b[k] > 0) {
                ratios.push_back(a[k] / b[k]);
            }
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", median(ratios));
        // The text is copied into the returned string before the local array goes away.
        return ratios.empty() ? "-" : text;
    }
    static std::string cell(double t)
    {
        // Prints whole units; a time of 0 or less means that there is none.
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", t);
        return t > 0 ? text : "-";
    }

    // Selects the source of the times in rounds() and whether ReportRuns collects any.
    const bool m_paired;
    // Times per row name, one per round in running order; stays empty without rounds.
    std::map<std::string, std::vector<double>> m_rounds;
};

} // namespace

int main(int argc, char** argv)
{
    // The device manager runs the primitives with this policy; without it idle OpenMP workers spin
    // and, on a busy machine, the all-cores runs measure the scheduler. The runtime reads it when it
    // loads, hence the restart.
    zvbench::RestartWithPassiveWaitPolicy(argv);
    // --falcrum_all: every primitive, not only those of the table.
    bool everyPrimitive = false;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--falcrum_all") == 0) {
            everyPrimitive = true;
            // Closes the gap that the flag leaves, so that the benchmark library does not meet an
            // argument it does not know. The last slot is then a duplicate, which the smaller argc
            // hides.
            for (int m = k; m + 1 < argc; ++m) {
                argv[m] = argv[m + 1];
            }
            --argc;
            // Has to stop here, since argc and the arguments have changed; a second copy of the
            // flag would stay in the list.
            break;
        }
    }
    // --falcrum_rounds=N: the rounds of the paired table (below), 9 unless given.
    int roundCount = 9;
    for (int k = 1; k < argc; ++k) {
        // 17 is the length of the flag including the equals sign, so the number starts at argv[k]
        // + 17.
        if (std::strncmp(argv[k], "--falcrum_rounds=", 17) == 0) {
            // atoi gives 0 for text that is not a number, and the lower limit turns that, like 0
            // or a negative count, into one round.
            roundCount = std::max(1, std::atoi(argv[k] + 17));
            for (int m = k; m + 1 < argc; ++m) {
                argv[m] = argv[m + 1];
            }
            --argc;
            break;
        }
    }
    // The rows of one primitive, size and thread count: ours and the peers.
    struct Row
    {
        // The full name, primitive/size/threads/implementation, which the reporter puts together
        // again to find the row's times.
        std::string name;
        Work work;
        // Primitive and size without the thread count, so the rows on one thread and on all cores
        // share a frame too.
        std::string frameKey;
        int width;
        int height;
        int threads;
    };
    // One inner vector per primitive, size and thread count; its rows are later run next to each
    // other.
    std::vector<std::vector<Row>> groups;
    for (const Comparison& c : comparisons()) {
        // Stays null for a primitive outside the table, which then runs with --falcrum_all alone
        // and has no memcpy row.
        const TableEntry* entry = nullptr;
        for (const TableEntry& e : kTable) {
            if (std::strcmp(e.primitive, c.primitive) == 0) {
                entry = &e;
            }
        }
        if (entry == nullptr && !everyPrimitive) {
            continue;
        }
        zvbench::ForEachSizeAndThreads(c.primitive, [&](const std::string& base, int width, int height, int threads) {
            std::vector<Row> group;
            const std::string frameKey =
                std::string(c.primitive) + "/" + std::to_string(width) + "x" + std::to_string(height);
            const auto add = [&](const char* impl, const Work& work) {
                // An empty function marks a missing counterpart and must not become a row, since
                // calling it would throw.
                if (work) {
                    group.push_back({base + "/" + impl, work, frameKey, width, height, threads});
                }
            };
            add("falcrum", c.falcrum);
            add("opencv", c.opencv);
            // The test for an empty function comes before the wrapping: striped would return a
            // callable wrapper around nothing, which the check in add could not recognise any
            // more. Ours and OpenCV are added as they are, since they bring their own threads.
            add("libyuv", c.libyuv && threads > 1 ? striped(c.libyuv, threads) : c.libyuv);
            if (entry != nullptr) {
                // Split over the cores exactly when the other rows of the group use more than one
                // thread.
                add("memcpy", cLibraryOf(*entry, threads > 1));
            }
            groups.push_back(std::move(group));
        });
    }
    const auto given = [&](const char* flag) {
        for (int k = 1; k < argc; ++k) {
            // Compares the beginning alone, so that a flag followed by = and a value is found.
            if (std::strncmp(argv[k], flag, std::strlen(flag)) == 0) {
                return true;
            }
        }
        return false;
    };
    const auto addRow = [](const Row& row) {
        // Registers the row; nothing is measured until RunRows.
        zvbench::AddRow(row.name, runWork, row.work, row.frameKey, row.width, row.height, row.threads);
    };
    // Host memory bandwidth drifts over seconds here. Unless repetitions are asked for, the rows run in rounds:
    // each round runs every row once, those of a primitive, size and thread count one after the other (their
    // order turning from round to round), the groups in an order of their own each round; the table pairs the
    // rows' times within each round.
    const bool paired = !given("--benchmark_repetitions");
    // A copy of the argument pointers, because one more may be added and argv has no room for it.
    std::vector<char*> args(argv, argv + argc);
    // A named string, because the argument list needs a writable char pointer that stays valid
    // until RunRows is done.
    std::string minTime = "--benchmark_min_time=0.1";
    if (paired) {
        // The fixed seed gives the same sequence of orders in every run of the program.
        std::mt19937 shuffler(1);
        std::vector<std::size_t> order(groups.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            order[k] = k;
        }
        for (int round = 0; round < roundCount; ++round) {
            // Shuffles whole groups, so the rows that are compared with one another stay together
            // in time.
            std::shuffle(order.begin(), order.end(), shuffler);
            for (const std::size_t g : order) {
                const std::vector<Row>& group = groups[g];
                for (std::size_t k = 0; k < group.size(); ++k) {
                    // Rotates the start by one per round: four rows run as 0, 1, 2, 3 in round 0
                    // and as 1, 2, 3, 0 in round 1. No implementation is thus always the first or
                    // always behind the same one in the order's start.
                    addRow(group[(k + static_cast<std::size_t>(round)) % group.size()]);
                }
            }
        }
        // A shorter time per run, since the rounds repeat it: 9 rounds of 0.1 s come to about 0.9
        // s per row. A value given by the user takes precedence.
        if (!given("--benchmark_min_time")) {
            args.push_back(minTime.data());
        }
    } else {
        // With repetitions each row is registered once and the benchmark library does the
        // repeating.
        for (const std::vector<Row>& group : groups) {
            for (const Row& row : group) {
                addRow(row);
            }
        }
    }
    // Counted before the null pointer is added, because argc does not include the terminating null
    // of an argument list.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    // Gets the same flag that decided the registration above, so that it reads the times the way
    // they were taken.
    CPeerTableReporter reporter(paired);
    zvbench::RunRows(count, args.data(), reporter);
    return 0;
}
