// An output written beside the file it replaces: the work file lives in
// the target's folder under the target's name with ".NEW" added, and takes
// the target's place only when the run put it there. A work file still
// there when the object goes (an abort, a refused step, a stop) is closed
// and deleted, so the older output stays as it was.
//
//   frame::WorkFile tpl(40, "EXPSLP02.DAT");
//   auto& f = tpl.open_direct(2 * NCOL);          // or open_text()
//   ... write ...
//   tpl.close();                                  // every file of the set
//   if (!tpl.put_in_place()) ...                  // then rename them all
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fortio/files.hpp"

namespace frame {

class WorkFile {
public:
    WorkFile(int channel, std::string_view target);
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    // The work file opened new on the channel; throws fortio::FileError
    // when it cannot be created.
    fortio::DirectFile& open_direct(std::size_t recl);
    fortio::TextFile& open_text();
    // Closes the channel; throws fortio::FileError when buffered data could
    // not be written.
    void close();
    // Closes the channel if still open and puts the work file in the
    // target's place (an existing target keeps its spelling on disk). False
    // when that failed: the work file is then deleted and an older target
    // stays as it was.
    bool put_in_place();

    const std::string& target() const { return target_; }
    const std::string& work() const { return work_; }

private:
    int channel_;
    std::string target_, work_;
    bool opened_ = false, placed_ = false;
};

}  // namespace frame
