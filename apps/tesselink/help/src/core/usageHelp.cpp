/*
 * Builds the wording of the help as plain data: the usage guide, the shortcut and command-line
 * tables, the documentation address and the rights line. usageGuideEntries hands one vector to the
 * section builders in turn, and each appends styled pieces of text through the small helpers at
 * the top, so the order of calls is the order of reading. Pieces bring their own line ends, and a
 * few end in a blank because the next piece carries on the same paragraph. The tables, the address
 * and the rights line are made independently of the guide, and no state is kept between calls.
 */
#include "usageHelp.h"

namespace {

using Style = UsageHintStyle;

// Adds the text exactly as given. No line end is appended, so a paragraph must bring its own "\n",
// and a piece without one runs on into whatever is added next. The raw import, recording and
// processing mode sections use this to carry one paragraph over several pieces.
void addUsageHint(std::vector<UsageHint>& entries, Style style, const wxString& text)
{
    // The entry takes its text first and its style second, the reverse of this helper's
    // parameters. The braces fill by position, so a change to the order in UsageHint has to be
    // followed in all three helpers.
    entries.push_back({text, style});
}

// The gap is a piece of its own that holds only a line end. It shows as an empty line because the
// piece before it has already closed its line; after a piece without a final "\n" it would merely
// finish that line and no gap would appear.
void addUsageBlankLine(std::vector<UsageHint>& entries, Style style = Style::body)
{
    entries.push_back({"\n", style});
}

// Adds two pieces that read as one line. The term has no line end, and the explanation starts with
// ": " and closes with "\n": "\tint" and ": A 32-bit integer value\n" join to a single line.
// Neither the colon nor the line end is added here, so callers must supply both.
void addUsageTerm(std::vector<UsageHint>& entries, const wxString& term, const wxString& explanation)
{
    entries.push_back({term, Style::term});
    entries.push_back({explanation, Style::plain});
}

// Like the other section builders, this one only appends to the vector and does not look at what
// is already there. Each section but the last closes with a blank line, which sets off the heading
// of the next one, so a section put in between needs the same closing gap.
void addPropertyGridSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "Using the property grid:\n");
    addUsageHint(e, Style::body,
                 "Right-click on any feature to get a menu with additional options. This includes restoring the "
                 "default value for a property or a group of features. Restoring the default of a list will restore "
                 "all sub-lists and properties of that list as well.\n");
    addUsageHint(e, Style::body,
                 "Drag'n'Drop any supported capture setting for the device currently selected onto the property grid "
                 "to load an apply this setting. The device must be initialised before.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::subHeading, "Properties:\n");
    addUsageHint(e, Style::body,
                 "Some properties may contain more than a single value. These are called 'vector-properties' and are "
                 "shown by the grid as a list of values. The number of elements is shown in brackets together with "
                 "the name of the property, the index of each value is shown in brackets after the name of the "
                 "property within the list that holds the data.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::subHeading, "Methods:\n");
    addUsageHint(e, Style::body,
                 "Parameters must be separated by whitespace characters unless specified otherwise (right-click on the "
                 "method to change this for the current session), empty strings can be passed as a single "
                 "underscore.\n");
    addUsageHint(e, Style::body,
                 "To find out what kind of parameters a function expects please have a look in the manuals interface "
                 "reference. The expected parameter types and the return value are shown in a C-style syntax:\n");
    // The leading tab indents the type names below the paragraph that introduces them. The colon
    // belongs to the explanation, not to the term, and so takes the plain style instead of the
    // term style.
    addUsageTerm(e, "\tvoid",
                 ": An 'empty' parameter, thus this method either does not return a value, does not expect parameters "
                 "or both\n");
    addUsageTerm(e, "\tvoid*", ": A pointer to an arbitrary data type or memory location\n");
    addUsageTerm(e, "\tint", ": A 32-bit integer value\n");
    addUsageTerm(e, "\tint64", ": A 64-bit integer value\n");
    addUsageTerm(e, "\tfloat", ": A floating point value(double precision)\n");
    addUsageTerm(e, "\tchar*", ": A C-style string\n");
    addUsageBlankLine(e);
}

// Each gesture is one body paragraph followed by its own blank line, so an entry can be added,
// moved or dropped as a pair of calls without upsetting the spacing of the others.
void addDisplaySection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "Using the display:\n");
    addUsageHint(e, Style::body,
                 "Left-click onto a display area to select it for configuration and to assign this display to the "
                 "analysis plots and the monitor display. This only applies when working with multiple displays (see "
                 "'Command-Line Options' for how to start the application with multiple displays).\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body,
                 "Double-left-click on any of the image displays to toggle full screen display mode.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body,
                 "Press '+' or '-' or use the mouse wheel for zooming in and out of the image for the selected display "
                 "(only active when the 'fit to screen' mode is switched off).\n");
    addUsageBlankLine(e);
    // This paragraph and the next describe the same left-button drag with different starting
    // points: inside an AOI it moves the AOI, outside it moves the visible area. Each has its own
    // condition, 'Full AOI Mode' switched off here and visible scrollbars there, so the two
    // conditions must not be merged.
    addUsageHint(e, Style::body,
                 "Left-click into an AOI for a selected analysis page to drag it to a new location (only possible if "
                 "'Full AOI Mode' for that analysis page is switched off).\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body,
                 "Left-click anywhere outside an AOI for a selected analysis page to drag the center of the visible "
                 "display area to a new location (only possible if scrollbars are currently visible for the selected "
                 "display area).\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body, "Right-click onto a display to get a pop up menu with additional options.\n");
    addUsageBlankLine(e);
    // The numbers of the example depend on each other. Showing 8 of 12 bits takes a shift of 12 -
    // 8 = 4, which leaves bits 11 to 4. A user value of 1 lowers the applied shift to 4 - 1 = 3
    // and shows bits 10 to 3, again eight bits. If one number changes, the others have to be
    // worked out again.
    addUsageHint(e, Style::body,
                 "Press the left and right arrow keys on the keyboard or the numpad for defining a custom shift factor "
                 "for the pixel data. This selects which bits of a multi-byte image are displayed. With the "
                 "'Performance Warning Overlay' active (pop-up menu of the display) the current shift value (the "
                 "value defined by the user) and the applied shift value (the shift actually applied to the pixel "
                 "data before it is displayed) are shown. Example: A 12 bit mono image is normally displayed shifted "
                 "right by 4 bits to show its 8 most significant bits. With a user shift value of 1 the applied shift "
                 "value is 3, so bits 10 - 3 are shown instead of bits 11 - 4: the applied shift value is the shift "
                 "needed for the 8 most significant bits MINUS the value defined by the user.\n");
    addUsageBlankLine(e);
    // The right button has two uses in this section: a plain click opens the pop up menu described
    // above, and only dragging with it selects an AOI. The wording has to keep the two apart.
    addUsageHint(e, Style::body,
                 "Right-click onto a display and drag the mouse to select a new AOI for the selected analysis page.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body,
                 "Drag'n'Drop any supported image file type onto the display area to open that file for analysis in "
                 "the selected display area.\n");
    addUsageBlankLine(e);
}

// The introduction promises the fields from left to right, so the order of the calls below is part
// of what the text says. A field that is added to the bar or moved on it needs its entry at the
// matching place here.
void addStatusBarSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "The status bar:\n");
    addUsageHint(e, Style::body,
                 "The status bar in the lower section of the screen can be switched on and off using the 'Settings -> "
                 "Options...' dialog. From left to right it contains the following information:\n");
    addUsageBlankLine(e);
    addUsageTerm(e, "- FPS",
                 ": The current frame rate as a slow running average. It slowly adjusts to the current capture frame "
                 "rate and is reset to 0 when the acquisition is stopped or the internal acquisition engine runs out "
                 "of buffers to capture data into\n");
    // Comes right after FPS because the text names that value as its upper limit. With 100 images
    // captured per second and 25 displayed, FPS reads about 100 and this field about 25; the other
    // 75 are captured and processed without a display update.
    addUsageTerm(e, "- Display Frame Rate",
                 ": The current rate captured data is displayed with. This will never be higher than the FPS value: "
                 "capturing has the highest priority, so display updates are skipped in favour of capturing and "
                 "processing all data. The rough display frame rate can be set via 'Settings -> Set Update "
                 "Frequency...'.\n");
    addUsageTerm(e, "- MB/s", ": The current average bandwidth used for capturing data from the selected device\n");
    // Pairs of field label and property name, for the six fields whose explanations differ in
    // nothing else. Labels and names do not follow one scheme, as "- Timeouts" with
    // 'TimedOutRequests' shows, so both are spelled out. The names are mere text here: renaming a
    // property elsewhere causes no compile error and has to be repeated by hand.
    const char* const counters[][2] = {{"- Frames", "FrameCount"},         {"- Errors", "ErrorCount"},
                                       {"- Timeouts", "TimedOutRequests"}, {"- Aborted", "AbortedRequestsCount"},
                                       {"- Lost", "LostImagesCount"},      {"- Incomplete", "FramesIncompleteCount"}};
    // Runs through the table in its written order, which keeps these fields between the bandwidth
    // and the image entry. For "- Lost" the explanation becomes ": The value of the
    // 'LostImagesCount' property from the 'Statistics' property list.", followed by the hint at
    // the tool-tip. The "\n" in the format gives each counter a line of its own.
    for (const auto& counter : counters)
        addUsageTerm(e, counter[0],
                     wxString::Format(": The value of the '%s' property from the 'Statistics' property list. See "
                                      "tool-tip/documentation of that property to find out more\n",
                                      counter[1]));
    addUsageTerm(e, "- Image", ": The dimensions and pixel format of the buffer currently displayed\n");
    addUsageTerm(e, "- (x,y)",
                 ": The value of the pixel of the current coordinates when moving over the image with the mouse "
                 "pointer\n");
    // Passes plain in place of the default body style, so the gap has the same style as the
    // explanation right before it.
    addUsageBlankLine(e, Style::plain);
}

// Explains why two counters that look alike drift apart. The dashes name separate effects that add
// up: counting from 1 or from 0, buffers aborted when the acquisition stops, and a reset that
// touches only one of the counters. By the first effect alone, three captured images give a
// 'FrameCount' of 3 and a last 'FrameNr' of 2.
void addFrameCounterSection(std::vector<UsageHint>& e, const wxString& appName)
{
    addUsageHint(e, Style::heading, "'Frames' vs. 'FrameNr':\n");
    // The formula is worded as a rough value on purpose of the text itself: with a 'RequestCount'
    // of 10 the overlay number is about 9 lower than 'FrameCount'. The closing "BUT" leads into
    // the dashes, so they have to follow directly after the gap.
    addUsageHint(e, Style::body,
                 "After stopping a continuous acquisition with the 'Request Info Overlay' enabled the value of the "
                 "displayed 'FrameNr' in the overlay is alway more or less 'RequestCount - 1' less than the value of "
                 "'FrameCount'. 'FrameNr' counts the images captured since this driver instance was opened: every "
                 "buffer returned to the user increments it. 'FrameCount' does more or less the same BUT\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body,
                 "- Will be 1 for 'FrameNr' 0 (ONE buffer has been captured and that buffer has the NUMBER 0)\n");
    addUsageHint(e, Style::body,
                 wxString::Format("- As %s will display successfully captured buffers only and stopping the "
                                  "acquisition will abort outstanding buffers the 'FrameCount' value will increase "
                                  "but the display is no longer updated so there will be a gap between those values\n",
                                  appName));
    addUsageHint(e, Style::body,
                 "- 'FrameCount' can be reset by calling 'ResetStatistics( void ), 'FrameNr' will always increase so "
                 "here again a larger difference might be observable\n");
    addUsageBlankLine(e);
}

void addRawImportSection(std::vector<UsageHint>& e, const wxString& appName)
{
    addUsageHint(e, Style::heading, "Importing *.raw image data:\n");
    // Ends in a blank and not in a line end, so the next piece, on reading the same facts from the
    // file name, continues this paragraph. appName goes in as an argument: a percent sign within
    // it is printed as it stands, while one written into the literal would have to be doubled.
    addUsageHint(e, Style::body,
                 wxString::Format("Any file with a *.raw extension can be imported as a raw image. However you need "
                                  "to specify the pixel format and image dimensions in order to allow %s to properly "
                                  "display *.raw images. ",
                                  appName));
    addUsageHint(e, Style::body,
                 wxString::Format("%s can also extract this information from the file name if the filename is in the "
                                  "format of\n",
                                  appName));
    addUsageBlankLine(e);
    // The angle brackets mark what the user fills in; the dots, the x and the parentheses are
    // typed literally. In the first example below, "example" is the prefix, 640 the width, 480 the
    // height, "Mono8" the pixel format and "Green-red" the Bayer pattern. The examples have to
    // keep fitting this line.
    addUsageHint(e, Style::body, "<arbitrary prefix>.<width>x<height>.<pixel format>(BayerPattern=<pattern>).raw.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body, "The Bayer pattern information can be omitted.\n");
    addUsageBlankLine(e);
    // Borrows the term style for a caption that stands alone. It goes through addUsageHint with
    // its own line end, since addUsageTerm would put an explanation on the same line.
    addUsageHint(e, Style::term, "EXAMPLES:\n");
    addUsageHint(e, Style::body, "example.640x480.Mono8(BayerPattern=Green-red).raw\n");
    // Shows the short form: ".raw" follows the pixel format directly, because the whole
    // parenthesis with the Bayer pattern is left out and not just the value inside it.
    addUsageHint(e, Style::body, "example.640x480.RGBx888Planar.raw\n");
    addUsageBlankLine(e);
}

// The window name quoted here returns in the recording section, which sends the reader to this
// window for the buffer information. Both places have to use the same name.
void addOutputWindowSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "The 'Output' window:\n");
    addUsageHint(e, Style::body,
                 "This window will receive messages and additional status information by the application and driver. "
                 "Whenever something does not work as expected it might be worth checking if an error message is "
                 "shown here.\n");
    addUsageBlankLine(e);
}

// Starts with the options the plots share and then gives each histogram a sub-heading. Under each
// of these a "Read:" line names the fields of the numerical output in order, and for the two noise
// plots a worked example follows it.
void addAnalysisPlotSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "Using the analysis plots:\n");
    addUsageHint(e, Style::body,
                 "Right-click in one of the cells of the numerical display of any of the analysis plot for a menu of "
                 "additional options(Copy to Clipboard, define a custom format string for the numerical display, "
                 "...). The 'Process Bayer Parity' option creates analysis plots for all four colour components of a "
                 "Bayer image. When it is switched off, Bayer data is treated as single channel grey data.\n");
    // The percent signs stand single because this text is passed on without formatting. Wrapped in
    // wxString::Format, like the texts that carry a name, each would have to be written as "%%".
    // In the example the window is a width and not an end point, so the plot runs from 10 to 10 +
    // 50 = 60 percent.
    addUsageHint(e, Style::body,
                 "'Draw Start(%)' and 'Draw Window(%)' can be used to define a window within the analysis data, which "
                 "effectively 'zooms' into regions of the plot. EXAMPLE: A start of 10% and a window of 50% will plot "
                 "only the values between 10 and 60 percent of the overall value range.\n");
    addUsageHint(e, Style::body,
                 "'Update Interval' can be used reduce the redraw frequency of the selected plot. This saves CPU time, "
                 "but the plot will then not be updated for every new image displayed.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::subHeading, "Pixel Histogram:\n");
    addUsageHint(e, Style::body, "Read: Channel (Mean value, most frequent value count / most frequent value)\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::subHeading, "Spatial Noise Histogram:\n");
    addUsageHint(e, Style::body,
                 "Read: Channel#Direction (Mean difference, most frequent value count/ value, Standard deviation)\n");
    // The sample follows the "Read:" line field by field: 3.43 is the mean difference, 5086 the
    // count, 0 the value that was counted and 9.25 the standard deviation. The count stands before
    // its value, which is easily read the wrong way round. "Hor" and "Ver" fill the direction
    // part, which the temporal plot below does not have.
    addUsageHint(e, Style::body,
                 "EXAMPLE: For a single channel(Mono) image the output of 'C0Hor(3.43, 5086/  0, 9.25), C0Ver(3.26, "
                 "4840/  0, 7.30) will mean that the mean difference between pixels in horizontal direction is 3.43, "
                 "the most frequent difference is 0 and occurs 5086 times in the current AOI and the standard "
                 "deviation in horizontal direction is 9.25. The C0Ver list holds the same data for the vertical "
                 "direction.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::subHeading, "Temporal Noise Histogram:\n");
    addUsageHint(e, Style::body,
                 "Read: Channel# (Mean difference, most frequent value count/  value, Standard deviation)\n");
    addUsageHint(e, Style::body,
                 "EXAMPLE: For a single channel(Mono) image the output of 'C0(3.43, 5086/  0, 9.25) will mean that the "
                 "mean difference between pixels of 2 consecutive images is 3.43, the most frequent difference is 0 "
                 "and occurs 5086 times in the current AOI and the standard deviation between the pixels of these 2 "
                 "images is 9.25.\n");
    // In the general description above, 'Update Interval' only saves redraws; for this plot it
    // also changes the result, because it sets the distance between the compared images. An
    // interval of 2 pairs images 1 and 3, then 3 and 5; an interval of 1 pairs 1 and 2, then 2 and
    // 3. The line ends inside the literal break this one piece into three lines.
    addUsageHint(e, Style::body,
                 "Please note that for this plot the 'Update Interval' defines the gap between the 2 images that are "
                 "compared. E.g. if the update interval is set to 2,\n"
                 "the differences between image 1 and 3, 3 and 5, 5 and 7 etc. will be calculated. In order to get the "
                 "difference between 2 consecutive images the update interval\n"
                 "must be set to 1!\n");
    addUsageBlankLine(e);
}

void addMultipleSettingsSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "Using multiple settings/displays:\n");
    addUsageHint(e, Style::body,
                 "This application is capable of dealing with multiple capture settings for a single device and can "
                 "also be configured for multiple image displays. For frame grabbers with multiple input channels "
                 "this allows to show live images from all input channels at the same time, even when each channel "
                 "carries a video signal with a different resolution and timing.\n");
    addUsageBlankLine(e);
    // 'dcx' counts displays horizontally and 'dcy' vertically, so dcx=3 with dcy=2 asks for six.
    // commandLineOptionRows lists the same options beside their long names 'displayCountX' and
    // 'displayCountY'; renaming one means changing both places.
    addUsageHint(e, Style::body,
                 "The amount of image displays can be configured via the command-line parameters 'dcx' and 'dcy'(see "
                 "above) and can't be changed at runtime.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body,
                 "Additional capture settings can be created via 'Capture -> Capture Settings -> Create Capture "
                 "Settings'. The property grid shows these capture settings in the 'Developers' or in the 'Multiple "
                 "Settings' view. A step by step guide for an example setup can be found in the GUI section of the "
                 "device manual.\n");
    addUsageBlankLine(e);
    // Limits everything said before it in this section to the other interface layout.
    // keyboardShortcutRows lists 'GenICam' under F3 and 'Device Specific' under F2, and the layout
    // name has to match there.
    addUsageHint(e, Style::body,
                 "Please note that in 'GenICam' interface layout multiple capture settings are NOT "
                 "supported.\n");
    addUsageBlankLine(e);
}

void addWizardSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "Using the wizards:\n");
    // Describes two ways in with different conditions: a menu entry depends on what the selected
    // device supports, the tool bar button on which property is selected in the grid. A disabled
    // button therefore does not show that the device lacks a feature, while a menu entry still
    // disabled after opening the device does.
    addUsageHint(e, Style::body,
                 "Some features(e.g. LUT) are not easily configured using the property grid only. Therefore the "
                 "application includes wizards, reached through the 'Wizards' menu or the 'Wizard' button of the tool "
                 "bar on the left side of the screen (this tool bar can be enabled through the 'Settings' menu). The "
                 "'Wizards' menu enables only the entries that the selected device supports (the device may have to "
                 "be opened first): an entry that stays disabled after the device was opened successfully means that "
                 "the device lacks features the wizard needs. The 'Wizard' tool bar button is enabled whenever a "
                 "property grid feature is selected that a wizard can configure; pressing it starts that wizard or "
                 "offers a list of the wizards that access this property.\n");
    addUsageBlankLine(e);
}

// Goes from the plain case, where the acquisition stops by itself, to the options that change it.
// Later paragraphs build on 'RequestCount', which the second paragraph introduces, so that one has
// to stay ahead of them.
void addRecordingSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "Using the recording option:\n");
    addUsageHint(e, Style::body, "To record a sequence of images in RAM the 'Record' option needs to be enabled.\n");
    // The turning point is the number of request objects. Recording 100 images with a
    // 'RequestCount' of 100 needs no copies, whereas with a 'RequestCount' of 10 the application
    // copies each image, at the cost of speed.
    addUsageHint(e, Style::body,
                 "The maximum size of images that can be recorded is limited by the amount of memory available to the "
                 "process the application is running in. When more images shall be recorded than the driver has "
                 "request objects, each image and its data is copied by the application, which can slow it down. For "
                 "maximum performance raise the property 'RequestCount' to the length of the planned sequence. The "
                 "maximum of 'RequestCount' depends on the hardware or, more likely, on the memory available to the "
                 "process. The acquisition stops by itself when the wanted number of images has been recorded, each "
                 "image can then be analysed with the slider and the buttons of the upper tool bar and the 'Output' "
                 "window shows the buffer information whenever a new image is displayed.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body,
                 "To get rid of the dialogs that pop up while recording, enable the 'Silent Mode' option in 'Capture "
                 "-> Recording'.\n");
    // Two rules share out the same buffers. Without a queue depth, half of 'RequestCount' stays in
    // memory, so 512 would keep 256 frames. With a depth of 12 it is 512 - 12 = 500, and the
    // remaining 12 serve the driver. The 500 appears twice in the example and follows from the
    // other two numbers, so all of them change together.
    addUsageHint(e, Style::body,
                 "In order to constantly record the last 'n' images select the 'Continuous' option in 'Capture -> "
                 "Recording'. The acquisition then does not stop by itself and only 'RequestCount / 2' frames stay in "
                 "memory, so that enough buffers remain for the continuous acquisition. The 'Setup Capture Queue "
                 "Depth' option in 'Capture' overrides this and leaves 'RequestCount - CaptureQueueDepth' frames in "
                 "memory. At least 2 buffers should stay available for the capture queue, higher frame rates need "
                 "more. EXAMPLE: With 'RequestCount' 512, continuous recording active and a capture queue depth of "
                 "12, the last 500 (512 - 12) frames stay in memory and 12 buffers keep the driver busy. Once the "
                 "recorded queue holds more than 500 frames, the oldest images are discarded and new requests are "
                 "sent to the driver.\n");
    addUsageBlankLine(e);
    // One sentence in two pieces of the same style: this one ends in a blank without a line end,
    // and the next supplies the rest and the "\n". They have to stay next to each other, as a gap
    // or another entry between them would tear the sentence apart.
    addUsageHint(
        e, Style::body,
        "When not using the 'Continuous' option for recording use the 'Setup Sequence Size' option in 'Capture "
        "-> Recording' ");
    addUsageHint(e, Style::body, "to define how many of the available buffers will be kept in memory.\n");
    addUsageBlankLine(e);
    // The text ties this option to what is displayed, not to what is captured. At 100 captured and
    // 25 displayed images per second about 25 files per second result, and redrawing a still image
    // adds further copies of it. The status bar section gives the reason why display updates are
    // skipped.
    addUsageHint(e, Style::body,
                 "To directly store all displayed images to disk configure the 'Hard Disk Recording' option in "
                 "'Capture -> Recording'. This will most likely NOT store every captured image, only those sent to "
                 "the display. A still image that is redrawn repeatedly (e.g. by paint events while moving an AOI) is "
                 "stored several times, so this option is no reliable 'capture data to disc' function, but a simple "
                 "'try to record what I see as individual images' option.\n");
    addUsageBlankLine(e);
    addUsageHint(e, Style::body,
                 "The 'Setup Capture Queue' depth can be used to define a maximum custom number of buffers used for "
                 "the acquisition engine.\n");
    addUsageBlankLine(e);
}

void addSnapshotSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "Using the snapshot option:\n");
    addUsageHint(e, Style::body,
                 "To save the current image to the hard disk while the acquisition is running the 'Setup Snapshot To "
                 "Hard Disk Mode' option needs to be configured.\n");
    // Differs from 'Hard Disk Recording' above in that a key press decides which image is saved.
    // The space bar also has a row in keyboardShortcutRows, with the same condition that snapshot
    // mode is enabled, so a change of the key concerns both texts.
    addUsageHint(e, Style::body,
                 "It will ask for some details like the destination directory and the file format for the images that "
                 "shall be stored. Afterwards every hit on the space bar will save an image to the defined location "
                 "on the hard disk. To disable the snapshot mode, start the configuration again and disable it.\n");
    addUsageBlankLine(e);
}

void addReconnectSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "'Automatically Reconnect To Unused Devices' option:\n");
    // By this description the extra time is spent only after a failure: first attempt, update of
    // the device list, second attempt. A device that opens at once is not slowed down by the
    // option.
    addUsageHint(e, Style::body,
                 "Certain devices(due to their nature) can be removed from a system without the need to e.g. switch "
                 "off the system or shutdown the current application. For performance reasons not every driver "
                 "constantly checks whether the devices found at the last update of the device list are still present "
                 "or have changed their connection parameters (e.g. the IP address), so opening a device that was "
                 "unplugged and is present again may fail. With this option enabled, a failed attempt to open a "
                 "device is followed by an update of the internal device list and a second attempt, which takes "
                 "slightly longer (useful e.g. when trying different power supplies).\n");
    addUsageBlankLine(e);
}

void addFastSingleFrameSection(std::vector<UsageHint>& e)
{
    addUsageHint(e, Style::heading, "'Allow Fast Single Frame Acquisition' option:\n");
    // The option lifts the lock on the button, not the limits of the device. Three quick clicks
    // send three requests; a device without a queue may handle one and silently drop the others,
    // which then come back as 'rrTimeout' although nothing is wrong with the connection.
    addUsageHint(e, Style::body,
                 "With this option disable (default) the acquisition button will be disabled while the request image "
                 "has not been delivered. With the option enabled, several single frame acquisition commands can be "
                 "sent to the device as fast as the user clicks, so more single frame requests can reach a device "
                 "that is still busy with the current one. Devices that do not support queuing of requests may "
                 "silently discard them; the request then returns with a 'rrTimeout' error on the host side. This "
                 "option is mainly meant for testing.\n");
    addUsageBlankLine(e);
}

void addProcessingModeSection(std::vector<UsageHint>& e, const wxString& appName)
{
    addUsageHint(e, Style::heading, "'Default Image Processing Mode' option:\n");
    // The first of three pieces that form one paragraph; it ends in a blank so that the next can
    // follow on the same line. It names kAboutProductName, whereas the third piece names appName,
    // so the two names differ when the caller passes another one.
    addUsageHint(e, Style::body,
                 wxString::Format("Several processing algorithms can be applied to a captured image by %s on the host "
                                  "system AFTER the data has been captured. ",
                                  kAboutProductName));
    // Breaks off after "i.e. ", and the next piece starts in mid-sentence, so neither can be moved
    // alone. As an example of the effect, 10 ms between frames and 40 ms of processing per image
    // put the host 30 ms further behind with each frame, which shows as delay with a frame buffer
    // and as lost frames without one.
    addUsageHint(e, Style::body,
                 "All this processing costs CPU time and the processing time per image can exceed the time between 2 "
                 "consecutive frames. This delays the display when the device has a frame buffer, or loses frames "
                 "when it has none or when the device pushes data instead of being driven by requests from the host, "
                 "i.e. ");
    // Closes the paragraph with the only line end of the three pieces. No blank line follows, as
    // this is the last section; another section added behind it needs a gap first.
    addUsageHint(e, Style::body,
                 wxString::Format("the device pumping out data. For an application such as %s capturing at the full "
                                  "frame rate while displaying only a fraction of the post-processed images can then "
                                  "be desirable. This is done by configuring the driver to process only the latest "
                                  "images of the queue of captured images and to forward all other data 'as "
                                  "captured', through the 'Default Image Processing Mode'. Images that did not pass "
                                  "the processing pipeline are counted as 'skipped', hinting at the lack of CPU "
                                  "resources. For performance reasons this must be set up before opening the "
                                  "device.\n",
                                  appName));
}

} // namespace

// The sections appear in the order of these calls. appName goes only to the three sections that
// print it; the rest of the wording is fixed. The vector is new for every call, so a caller may
// change the result without affecting later ones.
std::vector<UsageHint> usageGuideEntries(const wxString& appName)
{
    std::vector<UsageHint> entries;
    addPropertyGridSection(entries);
    addDisplaySection(entries);
    addStatusBarSection(entries);
    addFrameCounterSection(entries, appName);
    addRawImportSection(entries, appName);
    addOutputWindowSection(entries);
    addAnalysisPlotSection(entries);
    addMultipleSettingsSection(entries);
    addWizardSection(entries);
    addRecordingSection(entries);
    addSnapshotSection(entries);
    addReconnectSection(entries);
    addFastSingleFrameSection(entries);
    addProcessingModeSection(entries, appName);
    return entries;
}

// The rows are text for display and bind no key, so a changed shortcut has to be entered here as
// well. Keys are sorted by letter, with the ALT+CTRL variant right behind the plain CTRL one where
// both exist; the function keys come last.
std::vector<AboutTableRow> keyboardShortcutRows()
{
    std::vector<AboutTableRow> rows = {
        {"CTRL+A", "imageRequestReset(Abort)"},
        {"ALT+CTRL+A", "Analysis tab on/off"},
        {"CTRL+B", "Image display(blit) on/off"},
        {"ALT+CTRL+B", "Backward in captured sequence"},
        {"CTRL+C", "Copy the image of the selected display window into the clipboard"},
        {"ALT+CTRL+C", "Diridor"},
        {"CTRL+D", "Assign capture settings to display(s)"},
        {"ALT+CTRL+D", "Show connected devices only on/off"},
        {"CTRL+E", wxString::Format("Check if a newer version of %s is available", kAboutProductName)},
        {"ALT+CTRL+E",
         wxString::Format("Auto-check if a newer version of %s is available every week", kAboutProductName)},
        {"CTRL+F", "Find feature"},
        {"ALT+CTRL+F", "Forward in captured sequence"},
        {"CTRL+G", "Create capture setting"},
        {"CTRL+H", "Display capture setting hierarchy"},
        {"CTRL+I", "Single snap(Capture image)"},
        {"ALT+CTRL+I", "Display incomplete image on/off"},
        {"CTRL+L", "Live"},
        {"ALT+CTRL+L", "Unlock"},
        {"CTRL+M", "Show Monitor Image"},
        {"CTRL+N", "Enables automatic device switching"},
        {"CTRL+O", "Load device settings from default location"},
        {"ALT+CTRL+O", "Load device settings from file"},
        {"CTRL+P", "Use Display names for grid features if available (More user friendly strings)"},
        {"ALT+CTRL+P", "Property grid on/off"},
        {"CTRL+Q", "Quit"},
        {"ALT+CTRL+Q", "Set capture queue depth"},
        {"CTRL+R", "Record mode on/off"},
        {"SPACE", "Save a snapshot at the configured location (If snapshot mode is enabled)"},
        {"CTRL+S", "Save active device settings to default location"},
        {"ALT+CTRL+S", "Save active device settings to file"},
        {"CTRL+U", "Open/Close Device"},
        {"ALT+CTRL+U", "Save Logs As Zip"},
        {"F1", "Display 'About' dialog"},
        {"F2", "Default Device Interface Layout 'Device Specific'"},
        {"F3", "Default Device Interface Layout 'GenICam'"},
        {"F5", "Update device list"},
        {"F6", "Grid view mode 'Standard'"},
        {"F7", "Grid view mode 'Developer'"},
        {"F8", "Display interface configuration and driver information dialog"},
        {"F9", "Capture Settings Usage Mode 'Manual'"},
        {"F10", "Capture Settings Usage Mode 'Automatic'"},
        {"F11", "Full Screen mode on/off"},
        {"F12", "Online Documentation"},
    };
    return rows;
}

// Rows are sorted by the long name of the option, with its short form beside it in the same cell.
// Quotes belong to the shown text. appName is used only in the sample call of the 'fullscreen'
// row, which combines three options because full screen alone neither opens a device nor starts
// the acquisition. The samples have to agree with their explanations: asp=5000 is in milliseconds
// and so gives the 5 seconds mentioned there.
std::vector<AboutTableRow> commandLineOptionRows(const wxString& appName)
{
    return {
        {"'allowFullDeviceFileAccess'",
         "Grants full access to files which are hidden by default (such as the device firmware) through the file up- "
         "and download wizard. Be sure you know what you are doing when using this parameter. You might damage your "
         "device! (e.g. allowFullDeviceFileAccess=1)"},
        {"'autoSwitchingPeriod' or 'asp'",
         "Will allow to automatically switch from one open device to another with a defined period in milliseconds "
         "(e.g. asp=5000 will switch to the next device every 5 seconds). Make sure not to forget to specify the "
         "'live=1' parameter as well if wanted"},
        {"'debuginfo' or 'di'", "Will display debug information in the property grid (e.g. di=1)"},
        {"'device' or 'd'",
         "Will directly open a device with a particular serial number. This parameter can be used multiple times and "
         "'*' can be used as wildcard. Examples: 'd=VD000001 d=KQ* d=KQ*' would open three devices where the latter 2 "
         "must have a serial number starting with 'KQ'. Also a custom overlay string can be specified per device in "
         "the form d=<serialToken>;<customString>."},
        {"'dic'", "Will display invisible(currently shadowed) components in the property grid (e.g. dic=1)"},
        {"'displayCountX' or 'dcx'", "Defines the number of image displays in horizontal direction (e.g. dcx=3)"},
        {"'displayCountY' or 'dcy'", "Defines the number of image displays in vertical direction (e.g. dcy=2)"},
        {"'fullscreen' or 'fs'",
         wxString::Format("Will directly switch to full-screen mode. Make sure to select a device as well and "
                          "configure it for live acquisition (e.g. %s device=VD000001 live=1 fullscreen=1)",
                          appName)},
        {"'fulltree' or 'ft'",
         "Will display the complete property tree(including the data not meant to be accessed by the user) in the "
         "property grid (e.g. ft=1)"},
        {"'height' or 'h'", "Defines the startup height of the application (e.g. h=640)"},
        {"'interfaceConfiguration'",
         "Will directly launch the interface configuration and driver information dialog (e.g. "
         "interfaceConfiguration=1)"},
        {"'live'", "Will directly start live acquisition from the device opened via 'device' or 'd' (e.g. live=1)"},
        {"'propgridwidth' or 'pgw'", "Defines the startup width of the property grid (e.g. pgw=400)"},
        {"'qsw'",
         "Will forcefully hide or show the quick setup window, regardless of the default settings (e.g. qsw=1)"},
        {"'width' or 'w'", "Defines the startup width of the application (e.g. w=640)"},
        {"'xpos' or 'x'", "Defines the startup x position of the application (e.g. x=32)"},
        {"'ypos' or 'y'", "Defines the startup y position of the application (e.g. y=128)"},
    };
}

// base must come without a final '/', since one is inserted here: "docs" and "Viewer" give
// "docs/GUI_section_Viewer.html". Both parts are used unchanged, without any escaping, so appName
// has to be spelled as in the name of the page, including upper and lower case.
wxString documentationAddress(const wxString& base, const wxString& appName)
{
    return wxString::Format("%s/GUI_section_%s.html", base, appName);
}

wxString rightsNotice(unsigned int yearOfInitialRelease)
{
    // Compares with >= and not ==, so a first release after the final year also gives a single
    // year and never a range that runs backwards. Were the final year 2020, then 2005 would give
    // "2005-2020", while 2020 and 2021 would both give "2020".
    if (yearOfInitialRelease >= kAboutRightsFinalYear)
        return wxString::Format("Copyright (C) %u %s", kAboutRightsFinalYear, kAboutMakerName);
    return wxString::Format("Copyright (C) %u-%u %s", yearOfInitialRelease, kAboutRightsFinalYear, kAboutMakerName);
}
