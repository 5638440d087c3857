/*
 * Moves rectangles to and from a sequential file, one record per call, with the header record
 * handled in the constructors so that next() starts at the first rectangle.
 */
#include "store/rectfile.hpp"

namespace store {

RectFileWriter::RectFileWriter(const std::string& path) : file_(path, fortio::Status::Replace) {
    std::array<std::byte, 4> head{};
    fortio::put_i32(head, 0, kRectFileKind);
    file_.write_record(head);
}

void RectFileWriter::write(const Rect3D& r) {
    fortio::layout::encode(r, rec_);
    file_.write_record(rec_);
}

RectFileReader::RectFileReader(const std::string& path) : file_(path, fortio::Status::Old) {
    // A kind other than 5 is accepted here; the caller has to check kind().
    if (file_.read_record(rec_) && rec_.size() >= 4) kind_ = fortio::get_i32(rec_, 0);
}

bool RectFileReader::next(Rect3D& r) {
    if (!file_.read_record(rec_)) return false;
    if (rec_.size() != Rect3D::kSize)
        throw fortio::FileError(file_.path(), "rectangle record of " + std::to_string(rec_.size()) + " bytes");
    fortio::layout::decode(rec_, r);
    return true;
}

}  // namespace store
