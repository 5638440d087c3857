/*
 * Turns a field number or a generic help number into text and shows it in the information box.
 * HELPGD is the way in for a field: it tries the fixed mappings to generic texts first, then the
 * field's own text, and falls back to the generic "unknown" text. The two text functions only
 * return strings and touch no dialog, so they can be called without a screen; the boxes are opened
 * in show, which both HELPGD and FLDHELP end in.
 */
#include "programs/gamfitter/help.hpp"

#include <initializer_list>
#include <string_view>

#include "platform/boxes.hpp"
#include "platform/kit.hpp"

namespace gamfitter {

namespace {

// Puts a carriage return between the parts and none at either end, so an empty part becomes a
// blank line: "a", "", "b" gives "a", two returns, "b".
std::string lines(std::initializer_list<std::string_view> parts) {
    std::string s;
    // A flag rather than a test for an empty result, because an empty first part must still be
    // followed by a separator.
    bool first = true;
    for (std::string_view p : parts) {
        if (!first) s += '\r';
        s += p;
        first = false;
    }
    return s;
}

void show(const std::string& text) {
    platform::INFOBOX(text);
    // Hiding and then showing the dialog brings it up again after the box has been closed; the
    // order matters, since the hide would otherwise be the last word.
    platform::kit().dialog_hide();
    platform::DLGSHOW();
}

// Must stay a number without a case in generic_help_text, as it is meant to reach the default
// there.
constexpr int kUnknown = 99;

}  // namespace

// The numbers have gaps: 8, 9 and 29 to 90 have no case and give the "unknown" text, as does any
// number outside 1 to 95. The result is therefore never empty, unlike that of field_help_text.
std::string generic_help_text(int number) {
    switch (number) {
        case 1: return "A local grid is a grid of rows and columns which are";
        case 2:
            return lines({"Change pen color of the item listed by pressing this button.",
                          "You may choose from a wide range of colors which are presented",
                          "in a separate pallette screen."});
        case 3: return "A global grid is a set of parallel Northing lines and a";
        case 4: return "The grid interval allows you to adjust the density of";
        case 5: return "The plotted area can be clipped horizontally by entering";
        case 6: return "The plotted area can be clipped vertically by entering";
        case 7: return "The size of the plotted characters are expressed as a";
        case 10: return "The number of digits behind the decimal refers to the number";
        case 11: return "The starting level should be the lowest level you wish to";
        case 12: return "The stopping level should be the highest level you wish";
        case 13: return "Each of the five grid options shown are stored seperately.";
        case 14: return "If your data does not have a preferred direction, it";
        case 15: return "The length of the primary axis is the length of the";
        case 16: return "The length of the secondary axis is the length of the";
        case 17: return "The length of the tertiary axis is the length of the";
        case 18: return "The first rotation angle is the angle clockwise from";
        case 19: return "The second rotation angle is the dip angle from horizontal";
        case 20: return "The third rotation angle is either a twist or a rake angle,";
        case 21: return "If your data has no preferred direction, it is isotropic.";
        case 22: return "The runtime title is the title which is specific to";
        case 23:
            // The empty part sets the hint off from the first line by a blank line.
            return lines({"The plotted area can be clipped horizontally by entering", "",
                          "Hint: To make the coordinate label update immediately as"});
        case 24: return "The number of labels in the system is originally the";
        case 25: return "A title of a label should be a unique name (up to 6 ";
        case 26: return "Enter the name of your digitized data file here.  You";
        case 27: return "Use this button to choose a Tessaro data subdirectory";
        case 28: return "Use this pair of radio buttons to choose which type of rotation scheme";
        // HELPGD reaches 91 to 95 through the numbers of the screen's buttons, so a change of
        // numbering here has to be made in its switch as well.
        case 91: return "Press or Click this button to proceed to the next";
        case 92: return "Press or Click this button to proceed to the previous";
        case 93: return "Press or Click this button to Run the Program immediately";
        case 94: return "Press or Click this button to Quit the Program immediately";
        case 95: return "To view HELP for an input field, check button, or command";
        default: return "Unknown Help Request.  Please Inform Strativa support";
    }
}

// An empty result means that the field has no text of its own. HELPGD depends on this to choose
// the fallback, so a new case must return something that is not empty.
std::string field_help_text(int field) {
    switch (field) {
        case 1002:
            return lines({"The description of the answer set will be stored along",
                          "with the answers you specify.  It is used to identify", "your set of answers."});
        case 1020:
            return lines({"To plot the experimental variogram for a given direction,",
                          "select the check box.  Otherwise, leave it unchecked.",
                          "All plotting parameters for each chosen variogram will", "be entered on separate screens."});
        case 1033:
            // The two empty parts near the end leave two blank lines before the advice on entering
            // 0.0.
            return lines({"Enter the character size in plot units (inches) for labels",
                          "depicting the number of variogram sample pairs that were",
                          "found at each lag distance.  This information is useful",
                          "for deciding whether or not an experimental variogram",
                          "point is statistically significant.  This character size", "can range from 0.0 to 0.5 units.",
                          "", "", "Enter 0.0 for the size to suppress plotting these values."});
        case 1067:
            return lines({"Variograms can be transformed and plotted as relative",
                          "variograms, if desired.  Check this box to do this."});
        // These three fields make up one setting, the automatic variance or a value typed in, and
        // so share one text.
        case 1068:
        case 1088:
        case 1089:
            return lines({"If you want to use a different value for sample variance",
                          "than the one calculated by the variogram program, then",
                          "choose \"NO, Set Variance to:\" and enter the value.",
                          "In most cases, you should select \"YES\" and use Automatic.",
                          "If transforming to relative from logs, be sure to enter", "the LOG variance."});
        // Three fields of one choice of point symbol share this text; the fields for the circle's
        // diameter, text size and text angle have their own below.
        case 1071:
        case 1072:
        case 1073:
            return lines({"Normally, this selectin is set to \"Standard + sign\".  However, some users",
                          "have requested that special AutoCad information be encoded into the output",
                          "from this program."});
        case 1074:
            return lines({"For the special AutoCAD circle output, specify the circle diameter to use in",
                          "units of inches."});
        case 1077:
            return lines({"For the special AutoCAD circle output, specify the size of the text that will",
                          "display the special encoded information"});
        case 1091:
            return lines({"For the special AutoCAD circle output, specify the angle at which the special text",
                          "will display.  90 degrees is for normal text, 0 degrees plots text upwards."});
        case 1104:
            return lines({"Enter the project title you wish to show at the bottom",
                          "center of the variogram display.  The variogram title",
                          "comes from the initial answers that were entered when",
                          "calculating the variogram  That title is displayed in",
                          "the upper left corner of the variogram display."});
        // Not an error: the caller replaces the empty string.
        default: return {};
    }
}

// Safe to call with any number, since numbers without a text still give a box with a message.
void FLDHELP(int number) { show(generic_help_text(number)); }

void HELPGD(int field) {
    // The nine fields 1114 to 1122 all get the pen colour text, so field 1117 shows generic text
    // 2. The test comes first and returns, so a case for one of them in field_help_text would
    // never be shown from here.
    if (field >= 1114 && field <= 1122) return FLDHELP(2);
    // The screen's buttons have generic texts; any other field without a
    // text of its own gets the generic "unknown" text rather than an empty
    // box.
    switch (field) {
        // Field 1003, for example, becomes number 91, the text on going to the next. These fields
        // also return before their own text is looked up.
        case 1003: return FLDHELP(91);
        case 1004: return FLDHELP(92);
        case 1: return FLDHELP(93);
        case 2: return FLDHELP(94);
        case 1005: return FLDHELP(95);
        default: break;
    }
    const std::string text = field_help_text(field);
    // Field 1050, for example, has no case above, so its text is empty and number 99 leads to the
    // default of generic_help_text.
    if (text.empty()) return FLDHELP(kUnknown);
    show(text);
}

}  // namespace gamfitter
