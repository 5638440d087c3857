// TINLOOP: plan rock polygons from a triangle file, level by level, into a
// polyline file in the digitized format of POLY.RKP.
#pragma once

namespace tinloop {

int TINLOOP(int argc, char** argv);

}  // namespace tinloop
