/*
 * Converts densities into block tonnages and volumes per ton in 4-byte reals, and tests a value
 * against the kept sub-category codes. No state is held between calls: DENSFAC fills a table by
 * rock, and TONFAC falls back on the rock tonnage its caller passes in.
 */
#include "reserves/services.hpp"

#include "fortio/format.hpp"
#include "frame/run.hpp"
#include "store/modelfile.hpp"

namespace reserves {

void DENSFAC(std::span<float> result, int mode, float volume, bool imperial, std::span<const float> dens,
             bool thousands, int count, int& error) {
    const auto n = static_cast<std::size_t>(count < 0 ? 0 : count);
    if (mode == 1) {
        if (thousands) volume = volume / 1000.0f;
        for (std::size_t r = 0; r < n; ++r) {
            const float d = dens[r];
            result[r] = d > 0.0f ? (imperial ? volume / d : d * volume) : 0.0f;
        }
    } else if (mode == 2) {
        for (std::size_t r = 0; r < n; ++r) {
            const float d = dens[r];
            // An imperial factor of 13.5 gives 13.5 / 27 = 0.5 cubic yards per ton; a metric
            // density of 2.5 gives 1 / 2.5 = 0.4 cubic metres.
            result[r] = d != 0.0f ? (imperial ? d / 27.0f : 1.0f / d) : 0.0f;
        }
    } else {
        frame::log_line("");
        frame::log_line("ERROR IN DENSITY/VOLUME FACTOR GENERATING ROUTINE:");
        frame::log_line("   ITP = " + fortio::fmt_i(mode, 10));
        frame::log_line("");
        error = -1;
    }
}

float TONFAC(float rock_tonnage, float value, bool thousands, bool imperial, float volume) {
    // Tested before the arithmetic, which would otherwise turn the missing mark into a negative
    // tonnage.
    if (value == store::kMissing) return rock_tonnage;
    if (value == 0.0f) return 0.0f;
    const float v = thousands ? volume / 1000.0f : volume;
    return imperial ? v / value : v * value;
}

bool SUBCHK(float value, const ReservePass& pass) {
    if (pass.SUBCATEGORY == 0) return false;
    const int n = pass.CHKROCK[0];
    for (int i = 1; i <= n && i < static_cast<int>(pass.CHKROCK.size()); ++i)
        if (value == static_cast<float>(pass.CHKROCK[static_cast<std::size_t>(i)])) return true;
    return false;
}

}  // namespace reserves
