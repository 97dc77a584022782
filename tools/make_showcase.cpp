// Writes the two models of the README's lighting pictures, as an exporter writes them: positions numbered
// across the file and no normals, so that --shade works them out. A chess pawn, turned on a lathe with +Y
// up (smooth curves, a sharp-edged base), and a mug with +Z up as CAD tools write it (a thick wall, a
// flat bottom, a round handle), shown with --up z.
// Usage: make_showcase <pawn.obj> <mug.obj>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Positions go out as they are made, faces after them all, so that the file is one object.
struct Writer {
    FILE* out;
    int count = 0;
    std::string faces;

    void Face(const char* format, int a, int b, int c, int d = 0) {
        char line[64];
        std::snprintf(line, sizeof(line), format, a, b, c, d);
        faces += line;
    }

    // A ring of `steps` positions at `radius` and `height` around the up axis; its first index.
    int Ring(double radius, double height, int steps, bool zUp) {
        for (int i = 0; i < steps; ++i) {
            const double a = 2 * kPi * i / steps;
            const double x = radius * std::cos(a), across = radius * std::sin(a);
            if (zUp) {
                std::fprintf(out, "v %.6f %.6f %.6f\n", x, across, height);
            } else {
                std::fprintf(out, "v %.6f %.6f %.6f\n", x, height, -across);
            }
        }
        count += steps;
        return count - steps + 1;
    }
    int Point(double x, double y, double z) {
        std::fprintf(out, "v %.6f %.6f %.6f\n", x, y, z);
        return ++count;
    }
    // Quads between two rings, wound so that their front faces the side the profile turns to.
    void Band(int lower, int upper, int steps) {
        for (int i = 0; i < steps; ++i) {
            const int j = (i + 1) % steps;
            Face("f %d %d %d %d\n", lower + i, lower + j, upper + j, upper + i);
        }
    }
    void Cap(int ring, int centre, int steps, bool up) {
        for (int i = 0; i < steps; ++i) {
            const int j = (i + 1) % steps;
            if (up) {
                Face("f %d %d %d\n", centre, ring + i, ring + j);
            } else {
                Face("f %d %d %d\n", centre, ring + j, ring + i);
            }
        }
    }
};

// A surface of revolution through (radius, height) points from the bottom centre up to the top.
void Lathe(Writer& w, const std::vector<std::pair<double, double>>& profile, int steps, bool zUp) {
    std::vector<int> rings;
    for (const auto& [radius, height] : profile) {
        rings.push_back(w.Ring(radius, height, steps, zUp));
    }
    for (size_t k = 0; k + 1 < rings.size(); ++k) {
        w.Band(rings[k], rings[k + 1], steps);
    }
}

void Pawn(FILE* out) {
    std::fprintf(out, "# A chess pawn, written by tools/make_showcase.\no pawn\n");
    Writer w{out, 0, {}};
    // Base: a flat disc with a sharp rim, a rounded plinth, the stem narrowing to a collar, the head.
    std::vector<std::pair<double, double>> profile = {{2.0, 0.0}, {2.0, 0.3}, {1.8, 0.5}};
    for (int i = 0; i <= 6; ++i) {
        const double a = kPi / 2 * i / 6;
        profile.push_back({1.3 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)});
    }
    for (int i = 1; i <= 8; ++i) {
        const double t = i / 8.0;
        profile.push_back({1.25 - 0.6 * t + 0.15 * t * t, 1.0 + 2.2 * t});
    }
    profile.push_back({1.1, 3.3});
    profile.push_back({1.1, 3.45});
    profile.push_back({0.7, 3.55});
    const double centre = 4.3, radius = 0.95;
    for (int i = 1; i < 12; ++i) {
        const double a = -kPi / 2 + kPi * i / 12 + 0.45 * (12 - i) / 12;
        profile.push_back({radius * std::cos(a), centre + radius * std::sin(a)});
    }
    const int steps = 48;
    const int bottom = w.Point(0, 0, 0);
    Lathe(w, profile, steps, false);
    w.Cap(bottom + 1, bottom, steps, false);
    const int top = w.Point(0, centre + radius, 0);
    w.Cap(top - steps, top, steps, true);
    std::fputs(w.faces.c_str(), out);
}

void Mug(FILE* out) {
    std::fprintf(out, "# A mug with +Z up, written by tools/make_showcase.\no mug\n");
    Writer w{out, 0, {}};
    const int steps = 40;
    // Outside up, over the rim, inside down to the inner floor.
    const std::vector<std::pair<double, double>> wall = {{1.9, 0.0}, {2.0, 0.15}, {2.0, 3.6}, {1.95, 3.8},
                                                         {1.8, 3.8}, {1.75, 3.6}, {1.75, 0.4}};
    const int bottom = w.Point(0, 0, 0);
    Lathe(w, wall, steps, true);
    w.Cap(bottom + 1, bottom, steps, false);
    const int floor = w.Point(0, 0, 0.4);
    w.Cap(floor - steps, floor, steps, true);
    // The handle: a tube of radius 0.22 on a half ring from the side at z 1.0 to z 3.0.
    const int around = 16, along = 20;
    const double tube = 0.22, bend = 1.0, x0 = 2.0, z0 = 2.0;
    int first = 0;
    for (int i = 0; i <= along; ++i) {
        const double a = -kPi / 2 + kPi * i / along;
        const double cx = x0 + 0.2 + bend * std::cos(a), cz = z0 + bend * std::sin(a);
        for (int k = 0; k < around; ++k) {
            const double b = 2 * kPi * k / around;
            const int index = w.Point(cx + tube * std::cos(b) * std::cos(a), tube * std::sin(b),
                                      cz + tube * std::cos(b) * std::sin(a));
            if (i == 0 && k == 0) {
                first = index;
            }
        }
    }
    for (int i = 0; i < along; ++i) {
        w.Band(first + i * around, first + (i + 1) * around, around);
    }
    std::fputs(w.faces.c_str(), out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_showcase <pawn.obj> <mug.obj>\n");
        return 2;
    }
    FILE* pawn = std::fopen(argv[1], "w");
    FILE* mug = std::fopen(argv[2], "w");
    if (!pawn || !mug) {
        std::perror("make_showcase");
        return 1;
    }
    Pawn(pawn);
    Mug(mug);
    return std::fclose(pawn) == 0 && std::fclose(mug) == 0 ? 0 : 1;
}
