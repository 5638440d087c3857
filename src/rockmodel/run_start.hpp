// The start and the polygon loop the rock-model programs share.
#pragma once

#include <cstdint>
#include <string>

#include "frame/answers.hpp"
#include "store/polygon_file.hpp"
#include "store/project.hpp"

namespace fortio {
class TextFile;
}

namespace rockmodel {

// PROJLOAD and the project type check ("ERROR: Itype must be Rock").
store::Project rock_project();

// The current answers of the answer set `file` read on `channel`; a
// missing set ends the run with "ERROR: The file <file> does not exist".
frame::AnswerRecord read_answers(const frame::AnswerTable& table, int channel, const std::string& file);

// The reads of a polygon file in the loop of a program: each header in
// turn with the abort check after it, polygons of fewer than 3 points
// skipped (their lines read), too many points or a value that cannot be
// read ending the run with an error box.
class PolygonLoop {
public:
    // `values` is 2 (x, y) or 3 (x, y, z) per point; `name` is the file's
    // name as the messages give it.
    PolygonLoop(fortio::TextFile& file, std::string name, int values, std::int32_t max_points);
    // The header of the next polygon of 3 points or more; false at the end
    // of the file.
    bool next(store::PolygonHeader& header);
    // Point i of the polygon whose header `next` gave.
    void point(double& x, double& y);
    void point(double& x, double& y, double& z);

private:
    [[noreturn]] void unreadable() const;
    fortio::TextFile& file_;
    std::string name_;
    int values_;
    std::int32_t max_points_;
    int polygon_ = 0;
};

}  // namespace rockmodel
