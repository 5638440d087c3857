#include "plot/titblock.hpp"

#include <array>

#include "fortio/channels.hpp"
#include "fortio/path.hpp"
#include "plot/plot.hpp"

namespace plot {

using namespace fortio;

TitleBlock decode_titblock(CBytes r) {
    TitleBlock t;
    t.current = get_i32(r, tb::CURRENT);
    t.item2 = get_text(r, tb::ITEM2, 64);
    t.item3 = get_i32(r, tb::ITEM3);
    t.margin = get_f32(r, tb::MARGIN);
    t.item5 = get_f32(r, tb::ITEM5);
    t.frame_pen = get_i32(r, tb::FRAME_PEN);
    t.item7 = get_i32(r, tb::ITEM7);
    t.item8 = get_i32(r, tb::ITEM8);
    t.title_on = get_i32(r, tb::TITLE_ON);
    t.title = get_text(r, tb::TITLE, 48);
    t.right_upper = get_text(r, tb::RIGHT_UPPER, 80);
    t.right_lower = get_text(r, tb::RIGHT_LOWER, 120);
    t.designer = get_text(r, tb::DESIGNER, 3);
    t.figure = get_text(r, tb::FIGURE, 9);
    t.project_no = get_text(r, tb::PROJECT_NO, 9);
    t.text_pen = get_i32(r, tb::TEXT_PEN);
    t.title_box_h = get_f32(r, tb::TITLE_BOX_H);
    t.row_h = get_f32(r, tb::ROW_H);
    t.right_w = get_f32(r, tb::RIGHT_W);
    t.left_w = get_f32(r, tb::LEFT_W);
    t.title_frac = get_f32(r, tb::TITLE_FRAC);
    t.right_upper_frac = get_f32(r, tb::RIGHT_UPPER_FRAC);
    t.right_lower_frac = get_f32(r, tb::RIGHT_LOWER_FRAC);
    t.date = get_text(r, tb::DATE, 9);
    t.left_frac = get_f32(r, tb::LEFT_FRAC);
    t.item26 = get_i32(r, tb::ITEM26);
    t.scale_pen = get_i32(r, tb::SCALE_PEN);
    t.item28 = get_i32(r, tb::ITEM28);
    t.item29 = get_i32(r, tb::ITEM29);
    t.scale_count = get_i32(r, tb::SCALE_COUNT);
    t.scale_length = get_f32(r, tb::SCALE_LENGTH);
    t.item32 = get_i32(r, tb::ITEM32);
    t.item33 = get_f32(r, tb::ITEM33);
    t.item34 = get_i32(r, tb::ITEM34);
    t.item35 = get_i32(r, tb::ITEM35);
    t.item36 = get_text(r, tb::ITEM36, 200);
    return t;
}

void encode_titblock(const TitleBlock& t, Bytes r) {
    for (std::size_t i = tb::END; i < kTitBlockRecl; ++i) r[i] = std::byte{0};
    put_i32(r, tb::CURRENT, t.current);
    put_text(r, tb::ITEM2, 64, t.item2);
    put_i32(r, tb::ITEM3, t.item3);
    put_f32(r, tb::MARGIN, t.margin);
    put_f32(r, tb::ITEM5, t.item5);
    put_i32(r, tb::FRAME_PEN, t.frame_pen);
    put_i32(r, tb::ITEM7, t.item7);
    put_i32(r, tb::ITEM8, t.item8);
    put_i32(r, tb::TITLE_ON, t.title_on);
    put_text(r, tb::TITLE, 48, t.title);
    put_text(r, tb::RIGHT_UPPER, 80, t.right_upper);
    put_text(r, tb::RIGHT_LOWER, 120, t.right_lower);
    put_text(r, tb::DESIGNER, 3, t.designer);
    put_text(r, tb::FIGURE, 9, t.figure);
    put_text(r, tb::PROJECT_NO, 9, t.project_no);
    put_i32(r, tb::TEXT_PEN, t.text_pen);
    put_f32(r, tb::TITLE_BOX_H, t.title_box_h);
    put_f32(r, tb::ROW_H, t.row_h);
    put_f32(r, tb::RIGHT_W, t.right_w);
    put_f32(r, tb::LEFT_W, t.left_w);
    put_f32(r, tb::TITLE_FRAC, t.title_frac);
    put_f32(r, tb::RIGHT_UPPER_FRAC, t.right_upper_frac);
    put_f32(r, tb::RIGHT_LOWER_FRAC, t.right_lower_frac);
    put_text(r, tb::DATE, 9, t.date);
    put_f32(r, tb::LEFT_FRAC, t.left_frac);
    put_i32(r, tb::ITEM26, t.item26);
    put_i32(r, tb::SCALE_PEN, t.scale_pen);
    put_i32(r, tb::ITEM28, t.item28);
    put_i32(r, tb::ITEM29, t.item29);
    put_i32(r, tb::SCALE_COUNT, t.scale_count);
    put_f32(r, tb::SCALE_LENGTH, t.scale_length);
    put_i32(r, tb::ITEM32, t.item32);
    put_f32(r, tb::ITEM33, t.item33);
    put_i32(r, tb::ITEM34, t.item34);
    put_i32(r, tb::ITEM35, t.item35);
    put_text(r, tb::ITEM36, 200, t.item36);
}

TitBlockRead read_titblock(TitleBlock& out) {
    const auto path = find_existing(kTitBlockFile);
    if (!path) return TitBlockRead::Missing;
    auto& ch = channels();
    std::array<std::byte, kTitBlockRecl> rec{};
    TitBlockRead result = TitBlockRead::Failed;
    try {
        DirectFile& f = ch.open_direct(kTitleBlockChannel, *path, Status::Old, kTitBlockRecl);
        if (f.read(1, rec)) {
            const std::int32_t cur = get_i32(rec, tb::CURRENT);
            if (cur == 1 || (cur > 1 && f.read(cur, rec))) {
                out = decode_titblock(rec);
                result = TitBlockRead::Ok;
            }
        }
    } catch (const FileError&) {
        result = TitBlockRead::Failed;
    }
    try {
        ch.close(kTitleBlockChannel);
    } catch (const FileError&) {
    }
    return result;
}

}  // namespace plot
