// Reading plot files command by command: values over lines, the rest of a
// line dropped, text operands, and the end of the file told apart from a
// value that does not read.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fortio/files.hpp"
#include "plot/plotread.hpp"
#include "support/scratch_dir.hpp"

namespace {

// Writes small plot files into a scratch directory and reads them back through a TextFile with a
// PlotReader on top, checking both the values and the PlotRead result of each call. A reader keeps
// its place in the file, so the calls must follow the order of the records. The last test needs no
// file and checks the table that gives the operands of each command code. The stream here is a
// temporary, so the file is closed before the statement ends and can be opened at once; binary
// mode keeps the line ends exactly as given.
void write_text(const char* name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

TEST(PlotReader, ReadsStartOnNewLinesAndDropTheRest) {
    support::ScratchDir dir;
    // A short pair goes on to the next line; the rest of the line a read
    // used is dropped, so the pen is read from its own line.
    write_text("P.PLT", "15\r\n1.5,\r\n2.5 tail\r\n3 4 5\r\n6\r\n7\n");
    fortio::TextFile file("P.PLT", fortio::Status::Old);
    plot::PlotReader in(file);
    std::int32_t code = 0, pen = 0;
    double x = 0, y = 0;
    float fx = 0, fy = 0;
    ASSERT_EQ(in.code(code), plot::PlotRead::ok);
    EXPECT_EQ(code, 15);
    ASSERT_EQ(in.pair(x, y), plot::PlotRead::ok);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2.5);
    ASSERT_EQ(in.pair(fx, fy), plot::PlotRead::ok);
    EXPECT_EQ(fx, 3.0f);
    EXPECT_EQ(fy, 4.0f);
    // The 5 left over from "3 4 5" went with its line; otherwise the pen would read as 5 instead
    // of 6.
    ASSERT_EQ(in.values({&pen}), plot::PlotRead::ok);
    EXPECT_EQ(pen, 6);
    // Lines are counted from 1 as they are used up: the code took one, the split pair two, the
    // second pair one and the pen one.
    EXPECT_EQ(in.line_number(), 5);
    ASSERT_EQ(in.code(code), plot::PlotRead::ok);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(in.code(code), plot::PlotRead::end_of_file);
}

TEST(PlotReader, TextOperandIsTheNextLineCutAndPadded) {
    support::ScratchDir dir;
    const std::string long_text(120, 'A');
    write_text("T.PLT", "4\n1,2\n90.\nHELLO, WORLD\n4\n" + long_text + "\n");
    fortio::TextFile file("T.PLT", fortio::Status::Old);
    plot::PlotReader in(file);
    std::int32_t code = 0;
    double x, y;
    float angle = 0;
    std::string text;
    ASSERT_EQ(in.code(code), plot::PlotRead::ok);
    ASSERT_EQ(in.pair(x, y), plot::PlotRead::ok);
    ASSERT_EQ(in.values({&angle}), plot::PlotRead::ok);
    EXPECT_EQ(angle, 90.0f);
    ASSERT_EQ(in.text(text), plot::PlotRead::ok);
    // A text is always 100 characters long: 12 read and 88 blanks. Its comma and blank belong to
    // it and do not end it, as they would end a number.
    EXPECT_EQ(text, "HELLO, WORLD" + std::string(88, ' '));
    ASSERT_EQ(in.code(code), plot::PlotRead::ok);
    EXPECT_EQ(code, 4);
    ASSERT_EQ(in.text(text), plot::PlotRead::ok);
    EXPECT_EQ(text, std::string(100, 'A'));
    // The 20 characters cut from the long line are not kept for the next text.
    EXPECT_EQ(in.text(text), plot::PlotRead::end_of_file);
}

TEST(PlotReader, FailuresAreToldApart) {
    support::ScratchDir dir;
    struct Case {
        const char* what;
        const char* text;
        // The result expected of the one pair read, which may also be ok.
        plot::PlotRead end;
    } cases[] = {
        {"empty file", "", plot::PlotRead::end_of_file},
        {"pair cut by the end", "1.0\n", plot::PlotRead::end_of_file},
        {"blank lines then the end", "\r\n  \r\n", plot::PlotRead::end_of_file},
        {"a word for a number", "1.0 x\n", plot::PlotRead::unreadable},
        {"a quoted text for a number", "'1' 2\n", plot::PlotRead::unreadable},
        {"both on later lines", "\n\n3\n4\n", plot::PlotRead::ok},
    };
    for (const auto& k : cases) {
        write_text("F.PLT", k.text);
        fortio::TextFile file("F.PLT", fortio::Status::Old);
        plot::PlotReader in(file);
        // Left unset, since just the result is compared.
        double x, y;
        EXPECT_EQ(in.pair(x, y), k.end) << k.what;
    }
}

TEST(PlotReader, OperandShapesOfEveryCode) {
    using plot::Operands;
    struct Case {
        std::initializer_list<int> codes;
        Operands shape;
    } cases[] = {
        {{1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33}, Operands::point},
        {{4, 14, 34, 44}, Operands::text},
        {{5, 43}, Operands::symbol},
        {{6}, Operands::pen},
        {{8, 28}, Operands::height},
        {{15}, Operands::rectangle},
        {{16}, Operands::polygon},
        {{39}, Operands::corner},
        {{41}, Operands::level},
        {{42}, Operands::scale},
        {{7, 9, 10, 35, 36, 37, 38, 40}, Operands::none},
        {{-1, 0, 17, 18, 19, 20, 24, 25, 26, 27, 29, 30, 45}, Operands::unknown},
    };
    // Together the lists hold each code from -1 to 45 once, so a code given a new shape has to
    // leave its old list. The shape none is for commands without operands, unknown for numbers
    // that are no command.
    for (const auto& k : cases)
        for (int c : k.codes) EXPECT_EQ(plot::operands_of(c), k.shape) << "code " << c;
}

}  // namespace
