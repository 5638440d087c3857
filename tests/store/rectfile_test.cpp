// The rectangle file: its bytes on disk, and a read back of what was
// written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fortio/files.hpp"
#include "store/rectfile.hpp"
#include "support/scratch_dir.hpp"

namespace {

TEST(RectFile, BytesAndReadBack) {
    support::ScratchDir dir;
    store::Rect3D a;
    a.corner = {{{1.5f, 2.0f, 3.0f}, {1.5f, 2.0f, -4.25f}, {7.0f, 8.0f, -4.25f}, {7.0f, 8.0f, 3.0f}}};
    a.pen = 12;
    store::Rect3D b;  // zero-sized rectangles are written like any other
    b.pen = 1;
    {
        // An existing file is replaced.
        fortio::TextFile old("3DRECT.DAT", fortio::Status::Replace);
        // Longer than the 132 bytes written below, so any rest of the old file would show in the
        // size check. The block closes it before the writer opens the same name.
        old.write_line(std::string(500, 'x'));
    }
    {
        store::RectFileWriter out("3DRECT.DAT");
        out.write(a);
        out.write(b);
        out.close();
    }
    const std::string bytes = fortio::read_all_text("3DRECT.DAT");
    // A 12-byte header record, then for each rectangle 48 bytes of corners and 4 of pen between
    // two 4-byte lengths.
    ASSERT_EQ(bytes.size(), 12u + 2 * 60u);
    // The lengths are given because the literals hold zero bytes, at which a plain string would
    // end. Lengths and integers have their low byte first.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\4\0\0\0\5\0\0\0\4\0\0\0", 12));
    EXPECT_EQ(bytes.substr(12, 4), std::string("\x34\0\0\0", 4));
    // The closing length 52 (hex 34) of the first rectangle, at 16 + 52 = 68.
    EXPECT_EQ(bytes.substr(68, 4), std::string("\x34\0\0\0", 4));
    float f;
    // The data begins at 16; the z of the second corner is the sixth float, 20 bytes on.
    std::memcpy(&f, bytes.data() + 16 + 20, 4);  // corner 2 z
    EXPECT_EQ(f, -4.25f);
    std::int32_t pen;
    std::memcpy(&pen, bytes.data() + 16 + 48, 4);
    EXPECT_EQ(pen, 12);

    store::RectFileReader in("3DRECT.DAT");
    ASSERT_EQ(in.kind(), store::kRectFileKind);
    store::Rect3D r;
    ASSERT_TRUE(in.next(r));
    EXPECT_EQ(r.corner, a.corner);
    EXPECT_EQ(r.pen, 12);
    ASSERT_TRUE(in.next(r));
    EXPECT_EQ(r.pen, 1);
    EXPECT_FALSE(in.next(r));
}

TEST(RectFile, HeaderOnlyAndForeignFiles) {
    support::ScratchDir dir;
    { store::RectFileWriter out("EMPTY.DAT"); }
    // The header is on disk although nothing was written and close was not called.
    EXPECT_EQ(fortio::read_all_text("EMPTY.DAT").size(), 12u);
    store::RectFileReader empty("EMPTY.DAT");
    store::Rect3D r;
    EXPECT_EQ(empty.kind(), store::kRectFileKind);
    EXPECT_FALSE(empty.next(r));

    // Another kind's records are not rectangles.
    {
        fortio::SeqFile f("SEG.DAT", fortio::Status::Replace);
        std::byte head[4] = {std::byte{2}};
        std::byte seg[24] = {};
        f.write_record(head);
        f.write_record(seg);
    }
    store::RectFileReader other("SEG.DAT");
    // Opening a foreign file is no error, so a caller can look at the kind first; the error comes
    // with the first read.
    EXPECT_EQ(other.kind(), 2);
    EXPECT_THROW(other.next(r), fortio::FileError);
}

}  // namespace
