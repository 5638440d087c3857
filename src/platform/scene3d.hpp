// The kit's three-dimensional scene store: vertices, facets, materials and
// parts, built once and then drawn by the renderer. Plain C++ with no GL,
// so building a scene is tested directly.
//
//   platform::Scene s(vertices, facets, materials, parts);  // part 1 open
//   s.material(1, r + 256 * g + 65536 * b, 0.1f, 0.5f);
//   s.select_material(1);
//   s.translate(x, y, z);  s.rotate(-azimuth, 3);            // M = M T, M = M R
//   s.vertices(xs, ys, zs, 4);                               // v' = M v
//   s.facet({v + 1, v + 2, v + 3, v + 4});
//   int part = s.new_part();
//   if (int e = s.take_error()) ...                          // cleared by reading
//
// Vertices are numbered from 1 over the whole scene in the order they are
// added. A store that is full, a bad vertex number or a facet of another
// size than 3 or 4 refuses the addition and sets the error code.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace platform {

// Allocator of the scene's large arrays: a block of 2 MiB or more is asked
// of the system in huge pages where it gives them, so filling a scene of
// millions of vertices does not stop on a page fault every 4 KiB.
template <class T>
struct SceneAllocator {
    using value_type = T;
    SceneAllocator() = default;
    template <class U>
    SceneAllocator(const SceneAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_bytes(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { release_bytes(p, n * sizeof(T)); }
    friend bool operator==(const SceneAllocator&, const SceneAllocator&) { return true; }

    static void* allocate_bytes(std::size_t bytes);
    static void release_bytes(void* p, std::size_t bytes);
};
template <class T>
using SceneArray = std::vector<T, SceneAllocator<T>>;

// 4 x 4 matrix of 4-byte reals, m[row][column], for column vectors.
struct Mat4 {
    std::array<std::array<float, 4>, 4> m{};
    static Mat4 identity();
    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    friend bool operator==(const Mat4&, const Mat4&) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Material {
    std::int32_t colour = 0;  // red + 256 green + 65536 blue
    float reflect1 = 0, reflect2 = 0;
    float red() const { return static_cast<float>(colour & 0xff) / 255.0f; }
    float green() const { return static_cast<float>((colour >> 8) & 0xff) / 255.0f; }
    float blue() const { return static_cast<float>((colour >> 16) & 0xff) / 255.0f; }
};

struct Facet {
    std::array<std::int32_t, 4> v{};  // 0-based vertex indices
    std::int32_t count = 0;           // 3 or 4
    std::int32_t material = 0;        // 0: none selected
};

// The facets of one part in one material, in the order they were added:
// what the renderer draws as one array.
struct SceneBatch {
    std::int32_t part = 0;
    std::int32_t material = 0;
    SceneArray<std::int32_t> facets;  // indices into Scene::facets()
};

class Scene {
public:
    // Error codes of take_error.
    static constexpr int kVerticesFull = 1;
    static constexpr int kFacetsFull = 2;
    static constexpr int kBadVertex = 3;
    static constexpr int kBadFacetSize = 4;
    static constexpr int kBadMaterial = 5;
    static constexpr int kPartsFull = 6;

    Scene() : Scene(0, 0, 0, 1) {}
    // Capacities; part 1 is open and the transformation is the identity.
    Scene(std::size_t vertices, std::size_t facets, std::size_t materials, std::size_t parts);

    // Materials 1..capacity.
    void material(int number, std::int32_t packed_colour, float reflect1, float reflect2);
    void select_material(int number);

    // The current transformation, applied to every vertex as it is added.
    void identity() {
        current_ = Mat4::identity();
        plain_ = true;
    }
    void translate(float x, float y, float z);
    // About axis 1 (x), 2 (y) or 3 (z), right-handed, in degrees.
    void rotate(float degrees, int axis);
    const Mat4& transform() const { return current_; }
    void set_transform(const Mat4& m) {
        current_ = m;
        plain_ = m == Mat4::identity();
    }

    void vertices(const float* x, const float* y, const float* z, int count);
    // Vertex numbers from 1.
    void facet(std::span<const std::int32_t> numbers);
    void facet(std::initializer_list<std::int32_t> numbers) {
        facet(std::span<const std::int32_t>(numbers.begin(), numbers.size()));
    }
    // The profile (radial distance, height) revolved about local +y in
    // `sides` steps: a closed surface with its facets wound outward.
    // Profile points on the axis become one vertex each.
    void revolve(const float* radial, const float* height, int points, int sides);

    // Opens the next part; later vertices and facets go into it.
    int new_part();
    int part() const { return part_; }
    int parts() const { return parts_open_; }
    // Parts are shown unless hidden; an unknown part is ignored.
    void show_part(int part, bool shown);
    bool part_shown(int part) const;

    int vertex_count() const { return static_cast<int>(verts_.size()); }
    int facet_count() const { return static_cast<int>(facets_.size()); }
    // The error code of the last refused addition (0: none), cleared.
    int take_error() {
        int e = error_;
        error_ = 0;
        return e;
    }

    const SceneArray<Vec3>& vertex_list() const { return verts_; }
    const SceneArray<Facet>& facets() const { return facets_; }
    const std::vector<Material>& materials() const { return materials_; }  // [0] unused
    const std::vector<SceneBatch>& batches() const { return batches_; }

private:
    void add_vertex(float x, float y, float z);
    void add_facet(const std::int32_t* v, int count);  // 0-based, checked

    std::size_t vert_cap_, facet_cap_, part_cap_;
    Mat4 current_ = Mat4::identity();
    SceneArray<Vec3> verts_;
    SceneArray<Facet> facets_;
    std::vector<Material> materials_;
    std::vector<SceneBatch> batches_;
    std::vector<bool> shown_;
    // The batch of each material in the current part (-1: none yet).
    std::vector<std::int32_t> batch_of_;
    std::vector<std::int32_t> ring_first_;  // revolve's scratch
    bool plain_ = true;                     // the transformation is the identity
    int material_ = 0;
    int part_ = 1;
    int parts_open_ = 1;
    int error_ = 0;
};

}  // namespace platform
