#include "engine/camera.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The sums below in double, so that a far eye keeps a near point's digits.
struct D3 {
    double x = 0.0, y = 0.0, z = 0.0;

    D3() = default;
    D3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit D3(const Vec3& v) : x(v.x), y(v.y), z(v.z) {}
    D3 operator+(const D3& o) const { return D3(x + o.x, y + o.y, z + o.z); }
    D3 operator-(const D3& o) const { return D3(x - o.x, y - o.y, z - o.z); }
    D3 operator*(double s) const { return D3(x * s, y * s, z * s); }
    double Dot(const D3& o) const { return x * o.x + y * o.y + z * o.z; }
    D3 Cross(const D3& o) const { return D3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
    double Length() const { return std::sqrt(Dot(*this)); }
    D3 Unit() const {
        const double length = Length();
        return length > 0.0 ? *this * (1.0 / length) : D3();
    }
    Vec3 ToVec3() const { return Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)); }
};

// gluLookAt's axes: forward toward the target, right, and the up it shows.
struct Axes {
    D3 forward, right, up;
};

Axes ViewAxes(const Vec3& eye, const Vec3& target, const Vec3& up) {
    Axes axes;
    axes.forward = (D3(target) - D3(eye)).Unit();
    axes.right = axes.forward.Cross(D3(up)).Unit();
    axes.up = axes.right.Cross(axes.forward);
    return axes;
}

// The direction from the eye through a pixel's centre, unit length along `forward`.
D3 PixelRay(const Axes& axes, int width, int height, double x, double y) {
    const double tanHalf = std::tan(Camera::kFieldOfView * kRadiansPerDegree / 2.0);
    const double ndcX = 2.0 * (x + 0.5) / width - 1.0;
    const double ndcY = 1.0 - 2.0 * (y + 0.5) / height;
    const double aspect = static_cast<double>(width) / height;
    return axes.forward + axes.right * (ndcX * tanHalf * aspect) + axes.up * (ndcY * tanHalf);
}

// The distance `wanted` kept within Approach's limits, moving from `distance` only toward them.
double WithinLimits(double distance, double wanted) {
    if (wanted < distance) {
        return std::max(wanted, std::min(distance, static_cast<double>(Camera::kMinDistance)));
    }
    return std::min(wanted, std::max(distance, static_cast<double>(Camera::kMaxDistance)));
}

} // namespace

void Camera::Set(Vec3 target_, Vec3 eye_, Vec3 up_) {
    target = target_;
    eye = eye_;
    up = up_;
}

void Camera::Apply() const {
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
}

void Camera::Move(float dx, float dy, float dz) {
    Vec3 d(dx, dy, dz);
    eye = eye + d;
    target = target + d;
}

void Camera::Zoom(float factor) {
    Vec3 d = eye - target;
    float length = d.Length();
    // d is not normalised, so its length counts twice: from distance 10, a factor of 0.1 leaves
    // the eye where it was.
    eye = target + d * (length * factor);
}

void Camera::Orbit(float yaw, float pitch) {
    const double dx = eye.x - target.x, dy = eye.y - target.y, dz = eye.z - target.z;
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance == 0.0) {
        return;
    }
    // Measured from +z toward +x: an eye due +z of the target, turned by 90, ends due +x.
    const double azimuth = std::atan2(dx, dz) + yaw * kRadiansPerDegree;
    // The clamp holds even for a pitch of 0, so an eye level with the target rises to 5 degrees.
    const double elevation =
        std::clamp(std::atan2(dy, std::sqrt(dx * dx + dz * dz)) + pitch * kRadiansPerDegree,
                   kMinElevation * kRadiansPerDegree, kMaxElevation * kRadiansPerDegree);
    const double across = distance * std::cos(elevation);
    eye = Vec3(static_cast<float>(target.x + across * std::sin(azimuth)),
               static_cast<float>(target.y + distance * std::sin(elevation)),
               static_cast<float>(target.z + across * std::cos(azimuth)));
}

void Camera::Approach(float scale) {
    const Vec3 d = eye - target;
    const double distance = d.Length();
    if (distance == 0.0 || !(scale > 0.0f)) {
        return;
    }
    const double ratio = WithinLimits(distance, distance * scale) / distance;
    eye = Vec3(static_cast<float>(target.x + d.x * ratio), static_cast<float>(target.y + d.y * ratio),
               static_cast<float>(target.z + d.z * ratio));
}

void Camera::Slide(float right, float forward) {
    // The ground direction from the eye toward the target; none when looking straight down.
    double fx = target.x - eye.x, fz = target.z - eye.z;
    const double length = std::sqrt(fx * fx + fz * fz);
    if (length == 0.0) {
        return;
    }
    fx /= length;
    fz /= length;
    // Right of that direction with y up is (-fz, 0, fx).
    Move(static_cast<float>(-fz * right + fx * forward), 0.0f, static_cast<float>(fx * right + fz * forward));
}

bool Camera::GroundPoint(int width, int height, double x, double y, Vec3* point) const {
    if (width <= 0 || height <= 0) {
        return false;
    }
    const D3 ray = PixelRay(ViewAxes(eye, target, up), width, height, x, y);
    if (!(ray.y < 0.0) || !(eye.y > 0.0f)) {
        return false;
    }
    *point = (D3(eye) + ray * (-eye.y / ray.y)).ToVec3();
    return true;
}

bool Camera::Unproject(int width, int height, double x, double y, double depth, Vec3* point) const {
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (!(depth < 1.0)) {
        return GroundPoint(width, height, x, y, point);
    }
    // The depth buffer holds (1 + z_ndc) / 2, with z_ndc = -A - B / z_eye for gluPerspective's A and B.
    const double n = kNearPlane, f = kFarPlane;
    const double a = (f + n) / (n - f), b = 2.0 * f * n / (n - f);
    const double ahead = b / (2.0 * std::max(depth, 0.0) - 1.0 + a);
    *point = (D3(eye) + PixelRay(ViewAxes(eye, target, up), width, height, x, y) * ahead).ToVec3();
    return true;
}

void Camera::ApproachPoint(const Vec3& point, float scale) {
    const D3 p(point), offset = D3(eye) - p;
    const double distance = offset.Length();
    if (distance == 0.0 || !(scale > 0.0f)) {
        return;
    }
    double ratio = WithinLimits(distance, distance * scale) / distance;
    // The eye moves along the line through the point: it drops only toward a point below it, or away
    // from one above it, and then no lower than the floor.
    const double floor = std::min(static_cast<double>(eye.y), static_cast<double>(kMinEyeHeight));
    if (p.y + offset.y * ratio < floor && offset.y != 0.0) {
        ratio = std::max(0.0, (floor - p.y) / offset.y);
    }
    if (!(ratio > 0.0)) {
        return;
    }
    const D3 newEye = p + offset * ratio;
    target = (newEye + (D3(target) - D3(eye)) * ratio).ToVec3();
    eye = newEye.ToVec3();
}

void Camera::OrbitAbout(const Vec3& pivot, float yaw, float pitch) {
    const D3 p(pivot), sight = D3(eye) - D3(target);
    const double level = std::sqrt(sight.x * sight.x + sight.z * sight.z);
    if (sight.Length() == 0.0) {
        return;
    }
    D3 e = D3(eye) - p, t = D3(target) - p;
    if (level > 0.0) {
        // In the vertical plane of the line of sight: `back` along the ground away from the target.
        const double elevation = std::atan2(sight.y, level);
        const double wanted =
            std::clamp(elevation + pitch * kRadiansPerDegree, kMinElevation * kRadiansPerDegree,
                       kMaxElevation * kRadiansPerDegree);
        const D3 back(sight.x / level, 0.0, sight.z / level);
        auto tilt = [&](const D3& q, double angle) {
            const double c = std::cos(angle), s = std::sin(angle);
            const double along = q.Dot(back), height = q.y;
            const D3 across = q - back * along - D3(0.0, height, 0.0);
            return across + back * (along * c - height * s) + D3(0.0, along * s + height * c, 0.0);
        };
        // A tilt that would take the eye below the floor stops where it reaches it.
        const double floor = std::min(static_cast<double>(kMinEyeHeight), static_cast<double>(eye.y));
        double angle = wanted - elevation;
        if (p.y + tilt(e, angle).y < floor) {
            double allowed = 0.0;
            for (int i = 0; i < 40; ++i) {
                const double middle = (allowed + angle) / 2.0;
                (p.y + tilt(e, middle).y < floor ? angle : allowed) = middle;
            }
            angle = allowed;
        }
        e = tilt(e, angle);
        t = tilt(t, angle);
    }
    const double c = std::cos(yaw * kRadiansPerDegree), s = std::sin(yaw * kRadiansPerDegree);
    auto turn = [&](const D3& q) { return D3(q.x * c + q.z * s, q.y, -q.x * s + q.z * c); };
    eye = (p + turn(e)).ToVec3();
    target = (p + turn(t)).ToVec3();
}

void Camera::Frame(const Vec3* corners, int count, double aspect, double fraction) {
    if (count <= 0 || !(aspect > 0.0) || !(fraction > 0.0)) {
        return;
    }
    D3 low(corners[0]), high(corners[0]);
    for (int i = 1; i < count; ++i) {
        low = D3(std::min(low.x, static_cast<double>(corners[i].x)),
                 std::min(low.y, static_cast<double>(corners[i].y)),
                 std::min(low.z, static_cast<double>(corners[i].z)));
        high = D3(std::max(high.x, static_cast<double>(corners[i].x)),
                  std::max(high.y, static_cast<double>(corners[i].y)),
                  std::max(high.z, static_cast<double>(corners[i].z)));
    }
    const D3 centre = (low + high) * 0.5;
    const Axes axes = ViewAxes(eye, target, up);
    if (axes.forward.Length() == 0.0 || axes.right.Length() == 0.0) {
        return;
    }
    // A corner at (x, y) across the view and z beyond the centre shows at x / ((d + z) tan) for the eye
    // at distance d from the centre: the least d that keeps every corner within the fraction.
    const double tanHalf = std::tan(kFieldOfView * kRadiansPerDegree / 2.0) * fraction;
    double distance = kMinDistance;
    for (int i = 0; i < count; ++i) {
        const D3 q = D3(corners[i]) - centre;
        const double x = std::fabs(q.Dot(axes.right)), y = std::fabs(q.Dot(axes.up)), z = q.Dot(axes.forward);
        distance = std::max({distance, x / (tanHalf * aspect) - z, y / tanHalf - z, kNearPlane - z});
    }
    distance = std::min(distance, static_cast<double>(kMaxDistance));
    target = centre.ToVec3();
    eye = (centre - axes.forward * distance).ToVec3();
}
