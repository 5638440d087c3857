/*
 * Drives the presort engine for the run. load turns the answers, project and frames into the
 * loader's input, fills a point store and keeps the search settings; build_grid, target and search
 * then work on that same store. So load has to come first, then build_grid, then target and search
 * for each point in turn.
 */
#include <algorithm>

#include "presort/point_presort.hpp"
#include "programs/nbrpts/nbrpts_run.hpp"

namespace nbrpts {

namespace {

// The point presort engine behind the run.
class PresortWork : public PointWork {
public:
    LoadOutcome load(const PointSetup& setup) override {
        const Answers& a = *setup.answers;
        const store::Project& p = *setup.project;
        // The smaller of the two limits, so the narrowing to 32 bits cannot overflow however large
        // max_points is.
        const auto limit = static_cast<std::int32_t>(std::min<std::int64_t>(setup.max_points, presort::kMaxPoints));
        store_ = std::make_unique<presort::PointStore>(limit, setup.nholes);
        store_->ctx.window = setup.extents;
        // Keeps a pointer, not a copy: build_grid and search read through it, so the Answers
        // object must outlive them.
        a_ = &a;

        presort::PointLoadInput in;
        in.point_channel = kPointUnit;
        in.hole_channel = kHoleUnit;
        in.ITSORT = a.ITSORT;
        in.nlabels = setup.nlabels;
        in.FROT = setup.FROT;
        in.EXTEND = a.EXTEND;
        in.INPUTLABEL = a.INPUTLABEL;
        in.ROCKLABEL = a.ROCKLABEL;
        in.UKRIGE = a.UKRIGE;
        in.NUMUKLAB = a.NUMUKLAB;
        in.UKLABNUM = a.UKLABNUM;
        in.NCODE = a.NCODE;
        in.MCODE = a.MCODE;
        in.ICODE = a.ICODE;
        in.JCODE = a.JCODE;
        in.INUSECLASS = a.INUSECLASS;
        in.MODUSECLASS = a.MODUSECLASS;
        in.INDHCLASS = a.INDHCLASS;
        in.MODDHCLASS = a.MODDHCLASS;
        in.hole_count = setup.nholes;
        in.origin_east = p.origin_east;
        in.origin_north = p.origin_north;
        in.origin_elev = p.origin_elev;
        in.rotation = p.rotation;
        in.model = setup.model;
        in.extents = setup.extents;
        const presort::PointLoadResult r = presort::PREP3D_NBP(*store_, in);

        // Keeps the count of codes within the kMaxCodes entries that the loop below copies.
        s_.NCODE = std::clamp(a.NCODE, 0, kMaxCodes);
        for (int k = 0; k < kMaxCodes; ++k)
            s_.ICODE[static_cast<std::size_t>(k)] = static_cast<float>(a.ICODE[static_cast<std::size_t>(k)]);
        s_.INUSECLASS = a.INUSECLASS;
        s_.INDHCLASS = a.INDHCLASS;
        s_.HICUTRANGE = a.HICUTRANGE;
        s_.HICUT = a.HICUT;
        s_.HIRANGE = a.HIRANGE;
        s_.ABOVE = a.ABOVE;
        s_.MAXPTHOLE = a.MAXPTHOLE;
        return {r.count, r.failed};
    }

    void build_grid() override { store_->build_grid(a_->RANGE); }

    Target target(std::int32_t n) const override {
        const presort::Point pt = store_->ctx.point(n);
        // Points are numbered from 1 but these arrays from 0: point 1 reads element 0. A number of
        // 0 would wrap to a huge index.
        const auto i = static_cast<std::size_t>(n - 1);
        return {pt.x, pt.y, pt.z, store_->rock[i], pt.u, pt.hole, store_->hole_class[i], store_->above[i] != 0};
    }

    bool search(std::int32_t, const Target& t, presort::EntrySink& sink) override {
        presort::PointQuery q;
        q.x = t.x;
        q.y = t.y;
        q.z = t.z;
        q.u = a_->UKRIGE == 1 ? t.u : 0.0f;
        q.hole = t.hole;
        q.ISECTPT = a_->ISECTPT;
        q.RANGE = a_->RANGE;
        q.RANMIN = a_->RANMIN;
        q.UKSLIM = a_->UKSLIM;
        q.UKRIGE = a_->UKRIGE;
        q.UKON = 1;
        q.NOSAMEDH = a_->NOSAMEDH;
        // The engine's result goes straight back to the caller, where false ends the run.
        return a_->IOPT == 1 ? presort::CLOSE_NBP(*store_, s_, q, sink) : presort::SECT3_NBP(*store_, s_, q, sink);
    }

private:
    std::unique_ptr<presort::PointStore> store_;
    presort::PointSearchSettings s_;
    const Answers* a_ = nullptr;
};

}  // namespace

std::unique_ptr<PointWork> make_point_work() { return std::make_unique<PresortWork>(); }

}  // namespace nbrpts
