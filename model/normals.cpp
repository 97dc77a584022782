// Corners are grouped by position (sorted by their coordinates' bits), and each corner that needs a normal
// sums the normals of its group's triangles close enough in direction to its own, each weighted by the
// triangle's angle at that corner, so that how a surface is cut into triangles does not tilt the result.
// Work is in double, so that triangles of any size, down to float's smallest, still have a direction.
#include "model/normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// cos 60 degrees: neighbours at a smaller angle are averaged in.
constexpr double kSmoothCos = 0.5;
// A position shared by more triangles than this (a pole of a very fine sphere, or many corners fused
// into one point) gives its corners their own triangle's normal, so that the pairwise test stays cheap.
constexpr size_t kMaxShared = 1024;

struct Corner {
    uint32_t key[3];
    uint32_t ref; // face * 3 + corner
    float angle;  // the triangle's angle there, in radians
};

// -0 and +0 are one position.
uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value + 0.0f);
}

bool Before(const Corner& a, const Corner& b) {
    if (a.key[0] != b.key[0]) {
        return a.key[0] < b.key[0];
    }
    if (a.key[1] != b.key[1]) {
        return a.key[1] < b.key[1];
    }
    return a.key[2] < b.key[2];
}

bool Same(const Corner& a, const Corner& b) {
    return a.key[0] == b.key[0] && a.key[1] == b.key[1] && a.key[2] == b.key[2];
}

bool Unset(const Vec3& normal) {
    return normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f;
}

// Drawing rescales a normal by its length, from its square in float: a NaN or infinite part, a square
// past float's range (1e38) or below it (1e-45) would leave the corner lit by the ambient term alone.
bool Usable(const Vec3& normal) {
    const double x = normal.x, y = normal.y, z = normal.z;
    const double square = x * x + y * y + z * z;
    return square >= std::numeric_limits<float>::denorm_min() && square <= std::numeric_limits<float>::max();
}

struct FaceNormal {
    double n[3] = {0.0, 0.0, 0.0}; // unit length, or zero for a triangle without area
};

void Difference(const float* to, const float* from, double* out) {
    for (int k = 0; k < 3; ++k) {
        out[k] = static_cast<double>(to[k]) - from[k];
    }
}

double Length(const double* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The unit normal, and the angles at the three corners.
FaceNormal Of(const Face& face, float angles[3]) {
    FaceNormal f;
    double edges[3][3]; // from corner i to corner i + 1
    for (int i = 0; i < 3; ++i) {
        Difference(face.corners[(i + 1) % 3].position, face.corners[i].position, edges[i]);
        angles[i] = 0.0f;
    }
    const double* u = edges[0];
    const double v[3] = {-edges[2][0], -edges[2][1], -edges[2][2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = Length(n);
    // Infinite or NaN corners give no direction either.
    if (!(length > 0.0) || !std::isfinite(length)) {
        return f;
    }
    for (int k = 0; k < 3; ++k) {
        f.n[k] = n[k] / length;
    }
    for (int i = 0; i < 3; ++i) {
        const double* out = edges[i];
        const double* in = edges[(i + 2) % 3];
        const double dot = -(out[0] * in[0] + out[1] * in[1] + out[2] * in[2]);
        const double cosine = dot / (Length(out) * Length(in));
        angles[i] = static_cast<float>(std::acos(std::clamp(cosine, -1.0, 1.0)));
    }
    return f;
}

void SetNormal(Vertex& corner, const double sum[3]) {
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (length > 0.0 && std::isfinite(length)) {
        corner.normal = Vec3(static_cast<float>(sum[0] / length), static_cast<float>(sum[1] / length),
                             static_cast<float>(sum[2] / length));
    }
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

bool ObjectNormals(ModelObject& object, const std::atomic<bool>* stop) {
    std::vector<Face>& faces = object.faces;
    const bool needed = std::any_of(faces.begin(), faces.end(), [](const Face& face) {
        return Unset(face.corners[0].normal) || Unset(face.corners[1].normal) ||
               Unset(face.corners[2].normal);
    });
    if (!needed || faces.size() > std::numeric_limits<uint32_t>::max() / 3) {
        return true;
    }
    std::vector<FaceNormal> normals(faces.size());
    std::vector<Corner> corners(faces.size() * 3);
    for (size_t f = 0; f < faces.size(); ++f) {
        float angles[3];
        normals[f] = Of(faces[f], angles);
        for (uint32_t c = 0; c < 3; ++c) {
            const float* p = faces[f].corners[c].position;
            corners[f * 3 + c] = {
                {Bits(p[0]), Bits(p[1]), Bits(p[2])}, static_cast<uint32_t>(f * 3 + c), angles[c]};
        }
    }
    std::sort(corners.begin(), corners.end(), Before);

    size_t groups = 0;
    for (size_t begin = 0, end; begin < corners.size(); begin = end) {
        for (end = begin + 1; end < corners.size() && Same(corners[begin], corners[end]); ++end) {
        }
        if (++groups % 65536 == 0 && Stopped(stop)) {
            return false;
        }
        for (size_t i = begin; i < end; ++i) {
            const uint32_t own = corners[i].ref / 3;
            Vertex& corner = faces[own].corners[corners[i].ref % 3];
            if (!Unset(corner.normal)) {
                continue;
            }
            const FaceNormal& mine = normals[own];
            if (end - begin > kMaxShared) {
                SetNormal(corner, mine.n);
                continue;
            }
            double sum[3] = {0.0, 0.0, 0.0};
            for (size_t j = begin; j < end; ++j) {
                const FaceNormal& other = normals[corners[j].ref / 3];
                const double dot = mine.n[0] * other.n[0] + mine.n[1] * other.n[1] + mine.n[2] * other.n[2];
                if (dot > kSmoothCos) {
                    for (int k = 0; k < 3; ++k) {
                        sum[k] += corners[j].angle * other.n[k];
                    }
                }
            }
            SetNormal(corner, sum);
        }
    }
    return true;
}

} // namespace

bool ComputeNormals(Model& model, const std::atomic<bool>* stop, std::size_t* unusable) {
    std::size_t dropped = 0;
    for (ModelObject& object : model.objects) {
        for (Face& face : object.faces) {
            for (Vertex& corner : face.corners) {
                if (!Unset(corner.normal) && !Usable(corner.normal)) {
                    corner.normal = Vec3(0.0f, 0.0f, 0.0f);
                    ++dropped;
                }
            }
        }
    }
    if (unusable) {
        *unusable = dropped;
    }
    for (ModelObject& object : model.objects) {
        if (Stopped(stop) || !ObjectNormals(object, stop)) {
            return false;
        }
    }
    return true;
}
