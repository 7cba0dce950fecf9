/*
 * Copies a window's client area into a bitmap, converts it to an image, and saves that under the
 * name of the running test before returning it.
 */
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include <filesystem>

std::string screenshotFolder()
{
    return ZV_TESSELINK_SCREENSHOT_DIR;
}

wxImage takeScreenshot(wxWindow* pWindow, const std::string& name)
{
    const wxSize size = pWindow->GetClientSize();
    wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
    {
        // The inner scope ends both device contexts before the conversion, as a bitmap should not
        // be read while it is selected into one.
        wxClientDC source(pWindow);
        wxMemoryDC target(bitmap);
        target.Blit(0, 0, size.GetWidth(), size.GetHeight(), &source, 0, 0);
    }
    const wxImage image = bitmap.ConvertToImage();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler());
    const ::testing::TestInfo* const pTest = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string testName =
        pTest != nullptr ? std::string(pTest->test_suite_name()) + "." + pTest->name() : std::string("outside");
    std::string fileName = testName + "-" + name + ".png";
    // Parameterised tests have slashes in their names, which would point into subfolders:
    // Sizes/Bar.Fits/0 becomes Sizes_Bar.Fits_0.
    for (char& c : fileName)
        if (c == '/')
            c = '_';
    std::error_code ignored;
    std::filesystem::create_directories(screenshotFolder(), ignored);
    image.SaveFile(screenshotFolder() + "/" + fileName, wxBITMAP_TYPE_PNG);
    return image;
}
