// The annotation command language: small text files of drawing commands
// laid over the merged plot.
//
// Each line is one command word and its parameters, every field ended by a
// backslash ("LINE\0\0\10\10\"); a "!" starts a comment (a line whose last
// "!" stands in columns 1 to 6 is skipped whole) and a "|" stands for a
// "!" that is not a comment. Coordinates are value times the scale factor
// plus the file's offset; point lines of PFILL, POLY and BOXFIL follow
// their command in free form. A FILE line reads one further file (channel
// 41) before the rest of the annotation file (channel 40). Every line
// whose command word decodes writes a pen selection with the command pen
// after LINE, BOX, RECTA and PEN have been tried, before the others.
//
// Faults never stop the run: each is one record of the error list
// ERRORS.GKS (channel 39, emptied at the first file of a run and open for
// the rest of it), and the faulty command draws nothing.
//
//   pljoin::Annotator ann(r);                      // r: the merge, plot open on r.out
//   float xoff = a.ANNOTXOFF[0], yoff = a.ANNOTYOFF[0];
//   ann.DOANNOT(a.ANNOTNAME[0], r.PSCALE, r.out, xoff, yoff);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "programs/pljoin/merge_state.hpp"

namespace pljoin {

// Characters of an annotation line.
inline constexpr std::size_t kLineLength = 512;
// Fields of a line (nine backslashes at most).
inline constexpr int kMaxFields = 10;
// Points of one command.
inline constexpr int kMaxPoints = 1000;

inline constexpr int kErrorChannel = 39;
inline constexpr int kAnnotationChannel = 40;
inline constexpr int kSecondLevelChannel = 41;
inline constexpr const char* kErrorFile = "ERRORS.GKS";

class Annotator {
public:
    explicit Annotator(MergeRun& r);

    // Draws the annotation file ANNOTNAME (blank: nothing) into the merged
    // plot on IUNIT; XOFF and YOFF are its offsets, changed by its OFFSET
    // lines.
    void DOANNOT(std::string_view ANNOTNAME, float PSCALE, int IUNIT, float& XOFF, float& YOFF);

    // Text state to its defaults and the reset pen 1.
    void PFINIT();
    // PFINIT, then a pen selection with the reset pen.
    void PFRESET();
    // Decodes field N (1-based) of CMLINE by TYPE ("I", "F", "C") into
    // INT_VALU, REAL_VALU or CHAR_VALU; DECERR when it does not decode. An
    // "F" field without a point gets one, in the line.
    void PFDCOD(char TYPE, bool& DECERR, int N);

    // The line being interpreted (kLineLength characters) and its fields,
    // exposed for the decoder's tests.
    std::string CMLINE;
    std::string CHAR_VALU;
    std::int32_t INT_VALU = 0;
    float REAL_VALU = 0.0f;
    // Splits CMLINE at its backslashes; the field count.
    int split_fields();

private:
    enum class Read { line, end, failed };
    Read next_line();
    void interpret();
    void error(std::string_view message);
    void error_with_line(std::string_view message);
    // Decoded parameter k (field k + 1); false when it does not decode.
    bool param_f(int k, float& v);
    bool param_i(int k, std::int32_t& v);
    bool param_c(int k, std::string& v);
    float wx(float x) const { return x * scale_ + xoff_; }
    float wy(float y) const { return y * scale_ + yoff_; }
    // N point lines of the file that holds the command into XA, YA.
    bool read_points(int n);
    void pen_selection(std::int32_t pen);

    void LINE();
    void BOX();
    void RECTA_();
    void PEN();
    void PFILL();
    void POLY();
    void BOXFIL();
    void SCALE();
    void OFFSET();
    void TEXT();
    void FILE();
    void SETTXT();

    MergeRun& r_;
    int iunit_ = kMergedPlotChannel;
    bool errors_open_ = false;  // ERRORS.GKS emptied and open for the run
    // The state of one file.
    float pscale_ = 1.0f;
    float scale_ = 1.0f;
    float xoff_ = 0.0f, yoff_ = 0.0f;
    std::int32_t command_pen_ = 1;
    std::int32_t reset_pen_ = 1;
    char separator_ = '\\';
    bool second_level_ = false;
    // The fields of CMLINE: first and last position (1-based; last 0 for
    // the unterminated field), their count and the backslashes.
    std::array<int, kMaxFields + 1> NDX1{}, NDX2{};
    int fields_ = 0;
    int backslashes_ = 0;
    std::string raw_;
    std::vector<float> XA, YA;
};

}  // namespace pljoin
