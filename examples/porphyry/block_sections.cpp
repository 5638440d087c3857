#include "block_sections.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "frame/answers.hpp"
#include "programs/orbvue/orbvue.hpp"
#include "programs/prismgen/prismgen.hpp"
#include "programs/slcvu/slcvu_answers.hpp"
#include "support/text_file_builder.hpp"
#include "support/answers_builder.hpp"
#include "support/titblock_builder.hpp"

namespace example {

void write_block_sections(const Deposit& d) {
    const Grid& g = d.grid();
    frame::AnswerRecord r(slcvu::slcvu_answers());
    r.set_pointer(1);
    r.set_text("ANSNAME", "Porphyry copper example: kriged CU on a west-east section");
    // Item 1: the kriged CU, filling by its classes; blocks without an
    // estimate (-999.99) and air are left out by the lower limit.
    r.set_int("NITEMS", 1);
    r.set_int("IPLOTVAR", 1, 1), r.set_int("ICLAB", 1, 1), r.set_int("IBTOP", 2, 1);
    r.set_real("COGLOW", 0, 1), r.set_real("COGUP", 100, 1);
    r.set_int("COLORS", -1, 1), r.set_int("LABPEN", 0, 1);
    const int ncuts = static_cast<int>(std::size(kSectionCuts));
    r.set_int("NUMCUTS", ncuts, 1);
    for (int c = 1; c <= ncuts; ++c) r.set_real("CUTS", kSectionCuts[c - 1], c, 1);
    for (int c = 1; c <= 101; ++c) r.set_int("CLSPEN", kSectionPens[std::min(c, ncuts + 1) - 1], c, 1);
    r.set_real("LABHT", 0.5f), r.set_real("ELEVHT", 0.8f);
    r.set_real("ELEVINT", static_cast<float>(5 * g.block)), r.set_int("PENELEV", 7);
    r.set_int("ITOPOPLT", 1), r.set_int("PENTOPO", 8);  // T200, which RELOCT brings
    for (int k = 1; k <= 5; ++k) r.set_int("FRPENS", 1, k);
    r.set_int("IFRAME", 2);
    r.set_real("VSCALE", 1), r.set_real("LABANG", 90);
    // Mode 1: the end points and levels of the answers; the line runs a
    // quarter block off a row boundary.
    r.set_int("ISECMODE", 1);
    const double north = g.origin_north + (static_cast<double>(g.nrow / 2) + 0.25) * g.block;
    r.set_real8("EASTMIN", g.origin_east), r.set_real8("NORTHMIN", north);
    r.set_real8("EASTMAX", g.origin_east + g.width()), r.set_real8("NORTHMAX", north);
    r.set_int("ISTART", 1), r.set_int("ISTOP", g.nlev);
    support::write_answer_set("SLCVU.ANS", {r});

    plot::TitleBlock t = support::sample_titblock();
    t.item2 = "Porphyry copper example";
    t.title = "COPPER SECTION";
    t.right_upper = std::string("PORPHYRY COPPER EXAMPLE").append(17, ' ') + "KRIGED CU";
    t.right_lower = std::string(120, ' ');
    t.designer = "GEO";
    t.figure = "SEC";
    t.project_no = "EX-1";
    t.date = "08-Jul-12";
    support::write_titblock({t});

    // PRISMGEN turns the section's filled cells into 3DRECT.DAT; its
    // commands answer the set choice (Enter: the set) and press OK.
    frame::AnswerRecord prisms = prismgen::new_answers();
    prisms.set_pointer(1);
    prisms.set_text("ANSNAME", "Porphyry copper example: the section's cells in 3-D");
    prisms.set_text("PLTFILE", "SLCVU.PLT");
    support::write_answer_set("PRISMGEN.ANS", {prisms});
    support::write_lines("PRISMGEN.CMD", {"", ":OK"});

    // ORBVUE shows 3DRECT.DAT, the section shifted to be centred on the
    // origin, the eye above it at 1.2 section widths (the section is seen
    // edge-on until the view is turned), on the palette's colour 0.
    frame::AnswerRecord view(orbvue::orbvue_answers());
    view.set_int("NFILES", 1);
    view.set_text("FILES", "3DRECT.DAT", 1);
    view.set_text("TITLES", "CU section", 1);
    view.set_int("FCOLOR", 1, 1);
    view.set_real("XOFF", static_cast<float>(-g.width() / 2));
    view.set_real("YOFF", static_cast<float>(-(static_cast<double>(g.nrow / 2) + 0.25) * g.block));
    view.set_real("ZOFF", static_cast<float>(-g.height() / 2));
    view.set_real("VIEWDIST", static_cast<float>(1.2 * g.width()));
    view.set_int("BKCOLOR", 0);
    support::write_answer_set("ORBVUE.ANS", {view});
}

}  // namespace example
