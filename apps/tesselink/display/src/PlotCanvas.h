#pragma once

#include "DrawingCanvas.h"

#include <wx/colour.h>

#include <cstdint>

class wxDC;
class wxPaintEvent;

// The base of every plot window: a white plot frame with a fixed border, an X axis whose labels never overlap, legend
// entries, curves clipped to a band of values, and an update frequency, the number of offered images between two
// recomputations. Subclasses draw the content and give the X axis's range. An inactive plot paints nothing of its
// own. GUI thread only.
class PlotCanvas : public DrawingCanvas
{
public:
    PlotCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
               const wxString& name, bool isActive);

    // Pixels between the window edge and the axes, on all four sides. Takes effect with the next paint.
    void SetBorderWidth(int width);
    int GetBorderWidth() const { return m_borderWidth; }
    // Takes a frequency between the lowest and the highest one and calls OnUpdateFrequencyChanged; false, changing
    // nothing, otherwise.
    bool SetUpdateFrequency(int frequency);
    int GetUpdateFrequency() const { return m_updateFrequency; }
    int GetUpdateFrequencyMin() const { return m_updateFrequencyMin; }
    int GetUpdateFrequencyMax() const { return m_updateFrequencyMax; }

    // The distance between labelled X values of the axis from first to last (plotGeometry.h).
    static unsigned int GetXMarkerStepWidth(unsigned int first, unsigned int last);

protected:
    // Draws the plot's content; called by OnPaint with the canvas mutex held, only while the plot is active.
    virtual void OnPaintCustom(wxDC& dc) = 0;
    // Pixels per X value and per Y unit for a client width or height.
    virtual double GetScaleX(int width) const;
    virtual double GetScaleY(int height) const;
    // The X values at the left and the right end of the axis; returns the distance between labelled values.
    virtual unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const = 0;
    virtual void OnPaint(wxPaintEvent& event);
    // After SetUpdateFrequency took a new frequency.
    virtual void OnUpdateFrequencyChanged();

    // The frame (a white rectangle of width x height with a black outline), the axes at the border and the X axis's
    // ticks and labels.
    void DrawMarkerLines(wxDC& dc, int width, int height, double scaleX) const;
    // count values as a polyline in colour, the value i at X position i x scaleX + xOffset, clipped to the band of
    // values lowest ... highest (plotGeometry.h: profileLines).
    void DrawProfileLine(wxDC& dc, int height, int xOffset, double scaleX, double scaleY, unsigned int lowest,
                         unsigned int highest, const int* pValues, int count, const wxColour& colour) const;
    // One legend entry at (x, y): the text in black, then a square of colour; x moves on to the next entry's place.
    void DrawInfoString(wxDC& dc, const wxString& text, int& x, int y, const wxColour& colour) const;

    // For subclasses whose frequency means something else (a timer interval): the bounds SetUpdateFrequency takes.
    void SetUpdateFrequencyLimits(int lowest, int highest);
    // Counts one offered image: whether the count before it is a multiple of the update frequency. The first offered
    // image is not (the count starts at -1), the second is, then every frequency-th.
    bool CountOfferedImage();

private:
    void OnPaintEvent(wxPaintEvent& event);

    int m_borderWidth = 25;
    // Grows by one per offered image, never reset; 64 bits, so that it never wraps.
    std::int64_t m_updateCounter = -1;
    int m_updateFrequency = 3;
    int m_updateFrequencyMin = 1;
    int m_updateFrequencyMax = 100;
};
