/*
 * Turns in-memory points and stream values into binary presort files, encoding each record through
 * the presort's own layouts so that tests read what the programs would read. Record n of a point
 * file and record n of its hole file describe the same point, which is why both are written in
 * list order from 1. The block and point variants share the stream writer, whose values refer to
 * those record numbers. read_stream goes the other way and returns the decoded values for
 * comparison.
 */
#include "support/presort_builder.hpp"

#include <array>
#include <vector>

#include "fortio/channels.hpp"
#include "fortio/codec.hpp"
#include "fortio/files.hpp"
#include "fortio/format.hpp"
#include "fortio/text.hpp"
#include "presort/point_files.hpp"
#include "store/sortstream.hpp"

namespace support {

void write_point_file(const std::string& path, const std::vector<PresortPoint>& points, int nuk) {
    // Only the sign of nuk matters: any value above 0 selects the longer record, so 1 and 3 give
    // the same file.
    const std::size_t recl = presort::point_recl(nuk > 0 ? 1 : 0);
    fortio::DirectFile f(path, fortio::Status::Replace, recl);
    std::vector<std::byte> rec(recl);
    std::int64_t n = 0;
    for (const PresortPoint& p : points) {
        presort::PointRec r;
        r.x = p.x, r.y = p.y, r.z = p.z, r.v = p.v;
        fortio::layout::encode(r, rec);
        // The extra value is put in after encode, at its own offset, since r carries only the four
        // common values. That offset exists only in the longer record, so this test must agree
        // with the one that chose recl.
        if (nuk > 0) fortio::put_f32(rec, presort::PointRec::kExternalOffset, p.u);
        f.write(++n, rec);
    }
    f.close();
}

void write_hole_file(const std::string& path, const std::vector<PresortPoint>& points) {
    fortio::DirectFile f(path, fortio::Status::Replace, presort::HoleRec::kSize);
    std::vector<std::byte> rec(presort::HoleRec::kSize);
    std::int64_t n = 0;
    for (const PresortPoint& p : points) {
        presort::HoleRec r;
        r.name = p.hole;
        r.from = p.from, r.to = p.to, r.rock = p.rock;
        fortio::layout::encode(r, rec);
        f.write(++n, rec);
    }
    f.close();
}

void write_sort_stream(const std::string& path, const std::vector<std::int32_t>& values) {
    constexpr int kChannel = 199;
    store::SortStream s;
    // BUFFINIT reports failure by a nonzero result, which is turned into an exception here so that
    // a test stops at once.
    if (s.BUFFINIT(store::SortStream::Write, path, kChannel) != 0)
        throw fortio::FileError(path, "cannot create the sort stream");
    for (std::int32_t v : values) s.SORTOUT(v);
    // The stream was opened by channel number, so it is closed through the channel table. This
    // frees number 199 for the next call.
    fortio::channels().close(kChannel);
}

void write_presort(int itsort, int label, const std::vector<PresortPoint>& points,
                   const std::vector<std::int32_t>& stream, int nuk) {
    // The label is filled with zeros to two digits: data type 4 and label 1 give NBRBL401.
    const std::string base = "NBRBL" + fortio::fmt_i(itsort, 1) + fortio::fmt_i(label, 2, 2);
    write_point_file(base + ".TMP", points, nuk);
    write_hole_file(base + "_DH.TMP", points);
    write_sort_stream(base + "S.DAT", stream);
}

void write_point_presort(int itsort, int label, const std::vector<PresortPoint>& points,
                         const std::vector<std::int32_t>& stream, int nuk) {
    const presort::PointFileNames names = presort::point_file_names(itsort, label);
    const std::size_t recl = presort::validation_point_recl(nuk > 0 ? 1 : 0);
    fortio::DirectFile pf(names.points, fortio::Status::Replace, recl);
    fortio::DirectFile hf(names.holes, fortio::Status::Replace, presort::ValidationHoleRec::kSize);
    fortio::SeqFile targets(names.targets, fortio::Status::Replace);
    std::vector<std::byte> prec(recl), hrec(presort::ValidationHoleRec::kSize);
    std::array<std::byte, 4> trec{};
    // A 32-bit counter, because the number is also stored as the 4-byte content of a target
    // record.
    std::int32_t n = 0;
    for (const PresortPoint& p : points) {
        ++n;
        fortio::layout::encode(presort::ValidationPointRec{p.x, p.y, p.z, p.v, p.rock}, prec);
        if (nuk > 0) fortio::put_f32(prec, presort::ValidationPointRec::kUkOffset, p.u);
        pf.write(n, prec);
        presort::ValidationHoleRec h;
        h.hole.name = p.hole;
        h.hole.from = p.from, h.hole.to = p.to, h.hole.rock = p.rock;
        fortio::layout::encode(h, hrec);
        hf.write(n, hrec);
        // Each point is its own target: three points give target records 1, 2 and 3.
        fortio::put_i32(trec, 0, n);
        targets.write_record(trec);
    }
    pf.close();
    hf.close();
    targets.close();
    write_sort_stream(names.stream, stream);
}

std::vector<std::int32_t> read_stream(const std::string& name) {
    std::vector<std::int32_t> v;
    store::SortStream s;
    // A stream that cannot be opened gives an empty list, not an exception.
    if (s.BUFFINIT(store::SortStream::Read, fortio::pad(name, 15), 60) != 0) return v;
    try {
        for (;;) {
            // The value is stored before it is tested, so the closing -2 is part of the result. A
            // stream without -2 ends through the FileError instead, and the values read up to then
            // are kept.
            v.push_back(s.Sortbuffer());
            if (v.back() == -2) break;
        }
    } catch (const fortio::FileError&) {
    }
    fortio::channels().close(60);
    return v;
}

}  // namespace support
