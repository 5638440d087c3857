/*
 * Draws a scene with fixed-function OpenGL and reads the finished frame back. build() turns the
 * facets into one array of corners, sorted by batch, and a list of ranges in it; draw() calls it
 * only when the scene's address or counts differ from the last build, then sets camera, light and
 * state and draws the ranges of the shown parts. viewpoint() just stores the camera, while the
 * calls that reach GL need a current context.
 */
#include "platform/gl3d/renderer.hpp"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gl3d {

namespace {

constexpr float kFieldOfView = 45.0f;  // vertical, degrees

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector stays zero instead of dividing by zero; look_at tests for that result.
Vec3 unit(Vec3 a) {
    const float l = length(a);
    return l > 0.0f ? Vec3{a.x / l, a.y / l, a.z / l} : Vec3{};
}

// A column-major matrix as glLoadMatrixf takes it; r[col * 4 + row].
using GlMatrix = std::array<GLfloat, 16>;

// The rows are the eye's right, up and backward axes, and the last column moves the eye to the
// origin.
GlMatrix look_at(Vec3 eye, Vec3 target, Vec3 up) {
    const Vec3 f = unit(sub(target, eye));
    Vec3 s = unit(cross(f, up));
    // An up vector along the line of sight leaves no right axis, so a world axis stands in, x
    // unless the view itself runs nearly along x. Looking along (0, 0, -1) with up (0, 0, 1), s
    // becomes (0, -1, 0) and the picture's up (1, 0, 0).
    if (s == Vec3{}) s = unit(cross(f, std::fabs(f.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0}));
    const Vec3 u = cross(s, f);
    GlMatrix m{};
    const Vec3 rows[3] = {s, u, {-f.x, -f.y, -f.z}};
    for (int r = 0; r < 3; ++r) {
        m[0 * 4 + r] = rows[r].x;
        m[1 * 4 + r] = rows[r].y;
        m[2 * 4 + r] = rows[r].z;
        m[3 * 4 + r] = -dot(rows[r], eye);
    }
    m[15] = 1.0f;
    return m;
}

GlMatrix perspective(float aspect, float near, float far) {
    // Pi / 360 halves the angle and turns it into radians: 45 degrees gives 1 / tan(22.5), about
    // 2.414. Depths from near to far come out as -1 to 1, which needs 0 < near < far.
    const float f = 1.0f / std::tan(kFieldOfView * (3.14159265f / 360.0f));
    GlMatrix m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (far + near) / (near - far);
    m[11] = -1.0f;
    m[14] = 2.0f * far * near / (near - far);
    return m;
}

// Takes components from -1 to 1; GL scales short normals back to that range.
std::int16_t quantise(float v) { return static_cast<std::int16_t>(std::lrint(v * 32767.0f)); }

}  // namespace

// The default swap only waits until GL has finished drawing.
Renderer::Renderer() : swap_([] { glFinish(); }) {}

void Renderer::viewpoint(Vec3 eye, Vec3 target, Vec3 up) {
    eye_ = eye;
    target_ = target;
    up_ = unit(up);
}

void Renderer::clear_color(float r, float g, float b, float a) { glClearColor(r, g, b, a); }

// A shaded draw() sets position, diffuse and ambient of light 0 itself, replacing what was set
// here.
void Renderer::light0(LightParam param, const std::array<float, 4>& value) {
    const GLenum p = param == LightParam::Position ? GL_POSITION
                     : param == LightParam::Diffuse ? GL_DIFFUSE
                                                    : GL_AMBIENT;
    glLightfv(GL_LIGHT0, p, value.data());
}

void Renderer::enable(GlCap cap) {
    glEnable(cap == GlCap::Lighting ? GL_LIGHTING : cap == GlCap::Light0 ? GL_LIGHT0 : GL_DEPTH_TEST);
}

void Renderer::depth_func_lequal() { glDepthFunc(GL_LEQUAL); }

void Renderer::build(const Scene& scene) {
    const auto& verts = scene.vertex_list();
    const auto& facets = scene.facets();
    // Every facet's slot: the triangles (2b) or the quads (2b + 1) of
    // batch b. The batches' facets lie far apart in the facet list, so the
    // corners are made in one pass in facet order, each written into its
    // slot's range; a range keeps its facets in their order.
    const auto& batches = scene.batches();
    // -1 marks a facet that is in no batch; it gets no corners and is not drawn. A facet may be in
    // one batch at most, since it has a single slot.
    std::vector<std::int32_t> slot(facets.size(), -1);
    std::vector<std::int32_t> next(2 * batches.size() + 1, 0);  // corners per slot, then write positions
    for (std::size_t b = 0; b < batches.size(); ++b)
        for (std::int32_t i : batches[b].facets) {
            const int n = facets[static_cast<std::size_t>(i)].count;
            const std::size_t k = 2 * b + (n == 4 ? 1 : 0);
            slot[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(k);
            // Counted one place further on, so that the running sum turns the counts into start
            // positions. One batch with two triangles and a quad counts {0, 6, 4} and sums to {0,
            // 6, 10}: triangles from 0, the quad from 6, end at 10.
            next[k + 1] += n;
        }
    for (std::size_t k = 1; k < next.size(); ++k) next[k] += next[k - 1];
    ranges_.clear();
    for (std::size_t b = 0; b < batches.size(); ++b) {
        // Read before the corner pass below, which moves these positions forward as it writes.
        const std::int32_t t = next[2 * b], q = next[2 * b + 1], e = next[2 * b + 2];
        if (e > t) ranges_.push_back({batches[b].part, batches[b].material, t, q - t, q, e - q});
    }
    corners_.clear();
    corners_.resize(static_cast<std::size_t>(next.back()));

    for (std::size_t f = 0; f < facets.size(); ++f) {
        if (slot[f] < 0) continue;
        const Facet& fc = facets[f];
        const int n = fc.count;
        // Room for four corners and the first two again, which the edge loop reads as p[i + 2]; a
        // facet must not have more than four.
        Vec3 p[6];
        for (int i = 0; i < n; ++i) p[i] = verts[static_cast<std::size_t>(fc.v[static_cast<std::size_t>(i)])];
        p[n] = p[0];
        p[n + 1] = p[1];
        // The facet normal: the cross products of consecutive edges, summed.
        Vec3 nv{};
        // For a triangle the three products are equal: (0,0,0), (1,0,0), (0,1,0) sum to (0, 0, 3),
        // which unit() makes (0, 0, 1). For a quad that is not quite flat the sum averages its
        // corners.
        for (int i = 0; i < n; ++i) {
            const Vec3 c = cross(sub(p[i + 1], p[i]), sub(p[i + 2], p[i + 1]));
            nv = {nv.x + c.x, nv.y + c.y, nv.z + c.z};
        }
        nv = unit(nv);
        const std::int16_t nx = quantise(nv.x), ny = quantise(nv.y), nz = quantise(nv.z);
        Corner* out = corners_.data() + next[static_cast<std::size_t>(slot[f])];
        // Corners are not shared between facets, because each carries its own facet's normal.
        for (int i = 0; i < n; ++i) out[i] = {p[i].x, p[i].y, p[i].z, nx, ny, nz, 0};
        next[static_cast<std::size_t>(slot[f])] += n;
    }

    // The bounding sphere, for the clipping planes.
    if (verts.empty()) {
        centre_ = {};
        radius_ = 0.0f;
    } else {
        Vec3 lo = verts.front(), hi = verts.front();
        for (const Vec3& v : verts) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        centre_ = {0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), 0.5f * (lo.z + hi.z)};
        // Half the diagonal of the bounding box, so the sphere holds every vertex, if not as
        // tightly as possible. A unit cube gives 0.866.
        radius_ = 0.5f * length(sub(hi, lo));
    }
    // What draw() compares to decide on a rebuild. Material colours and part visibility are not
    // part of it, as they are read from the scene at each draw.
    built_for_ = &scene;
    built_vertices_ = scene.vertex_count();
    built_facets_ = scene.facet_count();
    ++builds_;
}

void Renderer::draw(const Scene& scene, int mode) {
    if (built_for_ != &scene || built_vertices_ != scene.vertex_count() || built_facets_ != scene.facet_count())
        build(scene);
    if (width_ <= 0 || height_ <= 0) return;
    glViewport(0, 0, width_, height_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Near and far planes just outside the scene's sphere as the eye sees
    // it, the near one kept off the eye when the eye is inside.
    const float d = length(sub(eye_, centre_));
    // An eye 10 from the centre of a sphere of radius 2 gets far 12.12 and near 7.92. At the
    // centre itself d - radius_ is negative, and near becomes far / 4096, which also limits the
    // loss of depth precision. The 1e-3 keeps far above zero for an empty scene seen from its
    // centre.
    const float far = std::max((d + radius_) * 1.01f, 1e-3f);
    const float near = std::max((d - radius_) * 0.99f, far * (1.0f / 4096.0f));
    const GlMatrix proj = perspective(static_cast<float>(width_) / static_cast<float>(height_), near, far);
    const GlMatrix view = look_at(eye_, target_, up_);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(proj.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.data());

    glEnable(GL_DEPTH_TEST);
    // Facets are seen from one side only: their corners must run counter-clockwise as seen from
    // outside.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glShadeModel(GL_FLAT);
    const bool lit = mode == kDrawShaded;
    if (lit) {
        // The layer's own light 0: white, from (1, 1, 1) in the world.
        static constexpr GLfloat kDirection[4] = {1.0f, 1.0f, 1.0f, 0.0f};
        static constexpr GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        static constexpr GLfloat kNone[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // GL transforms the position by the modelview matrix current at this call, so the view
        // must be loaded before it for the light to stay fixed in the world. The last component 0
        // makes it a direction.
        glLightfv(GL_LIGHT0, GL_POSITION, kDirection);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, kWhite);
        glLightfv(GL_LIGHT0, GL_AMBIENT, kWhite);
        glLightfv(GL_LIGHT0, GL_SPECULAR, kNone);
        // GL's own default would add an ambient light of 0.2.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kNone);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        glMaterialfv(GL_FRONT, GL_SPECULAR, kNone);
        glMaterialfv(GL_FRONT, GL_EMISSION, kNone);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    } else {
        glDisable(GL_LIGHTING);
    }

    if (!ranges_.empty()) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Corner), &corners_[0].x);
        if (lit) {
            glEnableClientState(GL_NORMAL_ARRAY);
            // The view matrix only turns and moves, so unit normals stay unit length and need no
            // renormalising in GL.
            glNormalPointer(GL_SHORT, sizeof(Corner), &corners_[0].nx);
        }
        const auto& materials = scene.materials();
        for (const Range& r : ranges_) {
            if (!scene.part_shown(r.part)) continue;
            // Index 0 and indices past the list draw with a default Material.
            const Material m =
                r.material > 0 && static_cast<std::size_t>(r.material) < materials.size()
                    ? materials[static_cast<std::size_t>(r.material)]
                    : Material{};
            if (lit) {
                const GLfloat diffuse[4] = {m.red(), m.green(), m.blue(), 1.0f};
                // Half the colour reaches facets turned away from the light: red 0.8 shows as 0.4
                // there, and facing the light as 0.4 + 0.8, clamped to 1.
                const GLfloat ambient[4] = {0.5f * m.red(), 0.5f * m.green(), 0.5f * m.blue(), 1.0f};
                glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
                glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
            } else {
                glColor3f(m.red(), m.green(), m.blue());
            }
            if (r.tri_corners > 0) glDrawArrays(GL_TRIANGLES, r.first_tri, r.tri_corners);
            if (r.quad_corners > 0) glDrawArrays(GL_QUADS, r.first_quad, r.quad_corners);
        }
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
}

RgbImage read_frame(int width, int height) {
    RgbImage img;
    img.width = std::max(width, 0);
    img.height = std::max(height, 0);
    const std::size_t row = static_cast<std::size_t>(img.width) * 3;
    std::vector<std::uint8_t> up(row * static_cast<std::size_t>(img.height));
    // GL otherwise pads rows to four bytes: at width 5 a row of 15 would take 16 and overrun the
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!up.empty()) glReadPixels(0, 0, img.width, img.height, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    img.rgb.resize(up.size());
    // GL delivers the bottom row first and the image wants the top one: of three rows, row 0 is
    // taken from row 2.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.rgb.data() + static_cast<std::size_t>(y) * row,
                    up.data() + static_cast<std::size_t>(img.height - 1 - y) * row, row);
    return img;
}

bool save_frame(const std::string& name, int width, int height, std::string& error) {
    return save_picture(name, read_frame(width, height), error);
}

}  // namespace platform::gl3d
