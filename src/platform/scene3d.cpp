/*
 * Builds a scene in memory as flat arrays that can be read back for drawing, and places the large
 * ones in 2 MiB pages. Vertices pass through the current transformation as they are stored, so a
 * later change to it leaves them where they are. A facet records the material selected at that
 * moment and joins the batch of that material within the open part. Transformation, material and
 * part must therefore be set before the geometry they apply to. An addition past a fixed capacity
 * is refused whole and leaves a code in error_.
 */
#include "platform/scene3d.hpp"

#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace platform {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}

template <class T>
void* SceneAllocator<T>::allocate_bytes(std::size_t bytes) {
    // release_bytes repeats this size test, because memory from operator new and from
    // aligned_alloc must go back through different calls.
    if (bytes < kHugePage) return ::operator new(bytes);
    // Rounded up to whole huge pages, since the size should be a multiple of the alignment: 3 MiB
    // becomes 4 MiB.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
    ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint: refused, small pages serve
    return p;
}

template <class T>
void SceneAllocator<T>::release_bytes(void* p, std::size_t bytes) {
    if (bytes < kHugePage)
        ::operator delete(p);
    else
        std::free(p);
}

// The allocator's bodies are defined in this source file, so a new element type for SceneArray
// needs its own instantiation here to link.
template struct SceneAllocator<Vec3>;
template struct SceneAllocator<Facet>;
template struct SceneAllocator<std::int32_t>;

Mat4 Mat4::identity() {
    Mat4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Slot 0 of the materials stands for no selection, hence the extra element. At least one part is
// allowed, as part 1 is open from the start.
Scene::Scene(std::size_t vertices, std::size_t facets, std::size_t materials, std::size_t parts)
    : vert_cap_(vertices), facet_cap_(facets), part_cap_(parts < 1 ? 1 : parts) {
    verts_.reserve(vertices);
    facets_.reserve(facets);
    materials_.resize(materials + 1);
    batch_of_.assign(materials + 1, -1);
    shown_.assign(part_cap_ + 1, true);
}

// Facets hold the number and not the colour, so redefining a material also affects facets already
// added.
void Scene::material(int number, std::int32_t packed_colour, float reflect1, float reflect2) {
    if (number < 1 || static_cast<std::size_t>(number) >= materials_.size()) {
        error_ = kBadMaterial;
        return;
    }
    materials_[number] = {packed_colour, reflect1, reflect2};
}

void Scene::select_material(int number) {
    if (number < 1 || static_cast<std::size_t>(number) >= materials_.size()) {
        error_ = kBadMaterial;
        return;
    }
    material_ = number;
}

// Multiplying on the right makes the latest call act first on a vertex: translate then rotate
// turns it about the local origin, then moves it.
void Scene::translate(float x, float y, float z) {
    Mat4 t = Mat4::identity();
    t.m[0][3] = x;
    t.m[1][3] = y;
    t.m[2][3] = z;
    current_ = current_ * t;
    plain_ = false;
}

void Scene::rotate(float degrees, int axis) {
    const float t = degrees * (3.14159265f / 180.0f);
    const float c = std::cos(t), s = std::sin(t);
    Mat4 r = Mat4::identity();
    int i, j;  // the plane turned: axis 1 turns y into z, 2 z into x, 3 x into y
    switch (axis) {
        case 1: i = 1, j = 2; break;
        case 2: i = 2, j = 0; break;
        case 3: i = 0, j = 1; break;
        default: return;
    }
    // For axis 3 and 90 degrees c is about 0 and s is 1, so (1, 0, 0) goes to (0, 1, 0).
    r.m[i][i] = c;
    r.m[i][j] = -s;
    r.m[j][i] = s;
    r.m[j][j] = c;
    current_ = current_ * r;
    plain_ = false;
}

// Callers have already checked the capacity. The bottom row of the matrix is ignored.
void Scene::add_vertex(float x, float y, float z) {
    if (plain_) {
        verts_.push_back({x, y, z});
        return;
    }
    const auto& m = current_.m;
    verts_.push_back({m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3],
                      m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],
                      m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]});
}

void Scene::vertices(const float* x, const float* y, const float* z, int count) {
    if (count < 0) return;
    if (verts_.size() + static_cast<std::size_t>(count) > vert_cap_) {
        error_ = kVerticesFull;
        return;
    }
    for (int i = 0; i < count; ++i) add_vertex(x[i], y[i], z[i]);
}

void Scene::add_facet(const std::int32_t* v, int count) {
    if (facets_.size() >= facet_cap_) {
        error_ = kFacetsFull;
        return;
    }
    Facet f;
    f.count = count;
    f.material = material_;
    for (int i = 0; i < count; ++i) f.v[i] = v[i];
    // Facets of one part and material go to one batch.
    std::int32_t& b = batch_of_[static_cast<std::size_t>(material_)];
    // The first facet of a material in this part opens its batch; material 0 has a slot too, so
    // facets without a selection are kept.
    if (b < 0) {
        b = static_cast<std::int32_t>(batches_.size());
        batches_.push_back({part_, material_, {}});
    }
    batches_[static_cast<std::size_t>(b)].facets.push_back(static_cast<std::int32_t>(facets_.size()));
    facets_.push_back(f);
}

void Scene::facet(std::span<const std::int32_t> numbers) {
    if (numbers.size() != 3 && numbers.size() != 4) {
        error_ = kBadFacetSize;
        return;
    }
    std::int32_t v[4];
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] < 1 || numbers[i] > vertex_count()) {
            error_ = kBadVertex;
            return;
        }
        v[i] = numbers[i] - 1;
    }
    add_facet(v, static_cast<int>(numbers.size()));
}

void Scene::revolve(const float* radial, const float* height, int points, int sides) {
    if (points < 2 || sides < 3) return;
    std::size_t nv = 0, nf = 0;
    // Counting first keeps a refused surface from being left half built. Radii 0, 1, 1, 0 with 8
    // sides need 1 + 8 + 8 + 1 = 18 vertices and 3 * 8 = 24 facets.
    for (int p = 0; p < points; ++p) nv += radial[p] == 0.0f ? 1 : static_cast<std::size_t>(sides);
    for (int p = 0; p + 1 < points; ++p)
        if (radial[p] != 0.0f || radial[p + 1] != 0.0f) nf += static_cast<std::size_t>(sides);
    if (verts_.size() + nv > vert_cap_) {
        error_ = kVerticesFull;
        return;
    }
    if (facets_.size() + nf > facet_cap_) {
        error_ = kFacetsFull;
        return;
    }
    // Ring p starts at first[p]; a point on the axis is one vertex. A point
    // at angle t lies at (r sin t, h, r cos t), so that going round with t
    // and up the profile winds the facets outward.
    std::vector<std::int32_t>& first = ring_first_;
    first.resize(static_cast<std::size_t>(points));
    const float step = 2.0f * 3.14159265f / static_cast<float>(sides);
    for (int p = 0; p < points; ++p) {
        first[p] = vertex_count();
        if (radial[p] == 0.0f) {
            add_vertex(0.0f, height[p], 0.0f);
            continue;
        }
        for (int k = 0; k < sides; ++k) {
            const float t = step * static_cast<float>(k);
            add_vertex(radial[p] * std::sin(t), height[p], radial[p] * std::cos(t));
        }
    }
    // The remainder closes the seam: with 8 sides, k + 1 = 8 leads back to vertex 0 of the ring.
    auto at = [&](int p, int k) { return radial[p] == 0.0f ? first[p] : first[p] + k % sides; };
    for (int p = 0; p + 1 < points; ++p) {
        const bool axis0 = radial[p] == 0.0f, axis1 = radial[p + 1] == 0.0f;
        if (axis0 && axis1) continue;
        for (int k = 0; k < sides; ++k) {
            const std::int32_t a = at(p, k), b = at(p, k + 1), c = at(p + 1, k + 1), d = at(p + 1, k);
            // A ring that is a single vertex would give a quad with two equal corners, so that
            // corner is dropped and the winding kept.
            if (axis0) {
                const std::int32_t v[3] = {a, c, d};
                add_facet(v, 3);
            } else if (axis1) {
                const std::int32_t v[3] = {a, b, c};
                add_facet(v, 3);
            } else {
                const std::int32_t v[4] = {a, b, c, d};
                add_facet(v, 4);
            }
        }
    }
}

// When no part is left the current one stays open. The selected material and the transformation
// carry over into the new part.
int Scene::new_part() {
    if (static_cast<std::size_t>(parts_open_) >= part_cap_) {
        error_ = kPartsFull;
        return part_;
    }
    part_ = ++parts_open_;
    // Forgetting the batches makes the same material start a new one, so no batch spans two parts.
    batch_of_.assign(batch_of_.size(), -1);
    return part_;
}

void Scene::show_part(int part, bool shown) {
    if (part < 1 || part > parts_open_) return;
    shown_[static_cast<std::size_t>(part)] = shown;
}

bool Scene::part_shown(int part) const {
    return part >= 1 && part <= parts_open_ && shown_[static_cast<std::size_t>(part)];
}

}  // namespace platform
