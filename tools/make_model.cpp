// Writes the demo's default model, assets/model.obj: a low-poly lighthouse on a rock platform with a
// keeper's cottage, inside x and z in [0, 6] with y up. Each part is one object of the file: its v and vt
// lines, then its f lines in the v/vt form with indices counted from 1 within the part. With --exporter
// it writes the same triangles as modelling tools export them: a vn line per triangle and v/vt/vn faces.
// With --triangles N it writes instead one finely divided tower of about N triangles (a multiple of 480)
// in a single object, the heavy model that benchmarks draw.
// Usage: make_model [--exporter] [--triangles N] [output file]   (standard output without one)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y, z;
};

Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point Cross(Point a, Point b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct Corner {
    int position;
    int texCoord;
};

struct Part {
    std::string name;
    std::vector<Point> positions;
    std::vector<std::pair<double, double>> texCoords;
    std::vector<Corner> corners;

    int AddPosition(Point p) {
        positions.push_back(p);
        return static_cast<int>(positions.size()) - 1;
    }
    int AddTexCoord(double u, double v) {
        texCoords.push_back({u, v});
        return static_cast<int>(texCoords.size()) - 1;
    }
    // Wound counter-clockwise as seen from the side that `outward` points to.
    void Triangle(Corner a, Corner b, Corner c, Point outward) {
        Point n = Cross(positions[b.position] - positions[a.position],
                        positions[c.position] - positions[a.position]);
        if (Dot(n, outward) < 0) {
            std::swap(b, c);
        }
        corners.insert(corners.end(), {a, b, c});
    }
};

// A ring of `sides` points around the vertical axis through (cx, cz), each with a texture coordinate
// column u = j / sides; the first point is repeated at u = 1 so that the texture wraps without a seam.
struct Ring {
    std::vector<int> positions;
    std::vector<int> texCoords;
};

Ring AddRing(Part& part, double cx, double cz, double radius, double y, int sides, double v) {
    Ring ring;
    for (int j = 0; j < sides; ++j) {
        double angle = 2.0 * kPi * j / sides;
        ring.positions.push_back(
            part.AddPosition({cx + radius * std::cos(angle), y, cz + radius * std::sin(angle)}));
    }
    for (int j = 0; j <= sides; ++j) {
        ring.texCoords.push_back(part.AddTexCoord(static_cast<double>(j) / sides, v));
    }
    return ring;
}

// The band of quads between two rings of the same size.
void AddBand(Part& part, const Ring& low, const Ring& high) {
    int sides = static_cast<int>(low.positions.size());
    for (int j = 0; j < sides; ++j) {
        int k = (j + 1) % sides;
        double angle = 2.0 * kPi * (j + 0.5) / sides;
        Point outward{std::cos(angle), 0.0, std::sin(angle)};
        Corner a{low.positions[j], low.texCoords[j]};
        Corner b{low.positions[k], low.texCoords[j + 1]};
        Corner c{high.positions[k], high.texCoords[j + 1]};
        Corner d{high.positions[j], high.texCoords[j]};
        part.Triangle(a, c, b, outward);
        part.Triangle(a, d, c, outward);
    }
}

// A fan that closes a ring with a centre point, facing up (+1) or down (-1).
void AddCap(Part& part, const Ring& ring, double cx, double cz, double radius, double y, double facing) {
    int sides = static_cast<int>(ring.positions.size());
    Corner centre{part.AddPosition({cx, y, cz}), part.AddTexCoord(0.5, 0.5)};
    std::vector<int> rim;
    for (int j = 0; j < sides; ++j) {
        const Point& p = part.positions[ring.positions[j]];
        rim.push_back(part.AddTexCoord(0.5 + 0.5 * (p.x - cx) / radius, 0.5 + 0.5 * (p.z - cz) / radius));
    }
    for (int j = 0; j < sides; ++j) {
        int k = (j + 1) % sides;
        part.Triangle(centre, {ring.positions[j], rim[j]}, {ring.positions[k], rim[k]}, {0.0, facing, 0.0});
    }
}

// A cone from a ring up to an apex.
void AddCone(Part& part, const Ring& ring, Point apex) {
    int sides = static_cast<int>(ring.positions.size());
    int top = part.AddPosition(apex);
    for (int j = 0; j < sides; ++j) {
        int k = (j + 1) % sides;
        Corner tip{top, part.AddTexCoord((j + 0.5) / sides, 1.0)};
        Point a = part.positions[ring.positions[j]];
        Point b = part.positions[ring.positions[k]];
        Point outward{(a.x + b.x) / 2 - apex.x, 0.0, (a.z + b.z) / 2 - apex.z};
        part.Triangle({ring.positions[j], ring.texCoords[j]}, {ring.positions[k], ring.texCoords[j + 1]}, tip,
                      outward);
    }
}

// The rock the buildings stand on: a chamfered square slab, its top inset from its foot.
Part Platform() {
    Part part{"platform", {}, {}, {}};
    const double foot[8][2] = {{0.3, 1.3}, {1.3, 0.3}, {4.7, 0.3}, {5.7, 1.3},
                               {5.7, 4.7}, {4.7, 5.7}, {1.3, 5.7}, {0.3, 4.7}};
    const double top = 0.5;
    int low[8], high[8], lowUv[9], highUv[9], topUv[8];
    for (int j = 0; j < 8; ++j) {
        double x = foot[j][0], z = foot[j][1];
        low[j] = part.AddPosition({x, 0.0, z});
        high[j] = part.AddPosition({3.0 + (x - 3.0) * 0.92, top, 3.0 + (z - 3.0) * 0.92});
    }
    for (int j = 0; j <= 8; ++j) {
        lowUv[j] = part.AddTexCoord(j / 8.0, 0.0);
        highUv[j] = part.AddTexCoord(j / 8.0, 0.15);
    }
    for (int j = 0; j < 8; ++j) {
        const Point& p = part.positions[high[j]];
        topUv[j] = part.AddTexCoord(p.x / 6.0, p.z / 6.0);
    }
    Corner centre{part.AddPosition({3.0, top, 3.0}), part.AddTexCoord(0.5, 0.5)};
    for (int j = 0; j < 8; ++j) {
        int k = (j + 1) % 8;
        Point a = part.positions[low[j]], b = part.positions[low[k]];
        Point outward{(a.x + b.x) / 2 - 3.0, 0.0, (a.z + b.z) / 2 - 3.0};
        part.Triangle({low[j], lowUv[j]}, {low[k], lowUv[j + 1]}, {high[k], highUv[j + 1]}, outward);
        part.Triangle({low[j], lowUv[j]}, {high[k], highUv[j + 1]}, {high[j], highUv[j]}, outward);
        part.Triangle(centre, {high[j], topUv[j]}, {high[k], topUv[k]}, {0.0, 1.0, 0.0});
    }
    return part;
}

// Near the (6, 0) corner: the demo looks down on the map from the +z side with the map turned 45
// degrees, so the top of a tall tower there projects past its cell onto the neighbouring ones.
constexpr double kTowerX = 3.9;
constexpr double kTowerZ = 2.1;

Part Tower() {
    Part part{"tower", {}, {}, {}};
    const int bands = 4;
    std::vector<Ring> rings;
    for (int i = 0; i <= bands; ++i) {
        double t = static_cast<double>(i) / bands;
        rings.push_back(AddRing(part, kTowerX, kTowerZ, 1.3 - 0.5 * t, 0.5 + 9.0 * t, 12, t));
    }
    for (int i = 0; i < bands; ++i) {
        AddBand(part, rings[i], rings[i + 1]);
    }
    return part;
}

Part Gallery() {
    Part part{"gallery", {}, {}, {}};
    Ring low = AddRing(part, kTowerX, kTowerZ, 1.25, 9.5, 12, 0.0);
    Ring high = AddRing(part, kTowerX, kTowerZ, 1.25, 9.8, 12, 1.0);
    AddBand(part, low, high);
    AddCap(part, high, kTowerX, kTowerZ, 1.25, 9.8, 1.0);
    AddCap(part, low, kTowerX, kTowerZ, 1.25, 9.5, -1.0);
    return part;
}

Part Railing() {
    Part part{"railing", {}, {}, {}};
    Ring low = AddRing(part, kTowerX, kTowerZ, 1.2, 9.8, 12, 0.0);
    Ring high = AddRing(part, kTowerX, kTowerZ, 1.2, 10.25, 12, 1.0);
    AddBand(part, low, high);
    return part;
}

Part Lantern() {
    Part part{"lantern", {}, {}, {}};
    Ring low = AddRing(part, kTowerX, kTowerZ, 0.6, 9.8, 8, 0.0);
    Ring high = AddRing(part, kTowerX, kTowerZ, 0.6, 11.0, 8, 1.0);
    AddBand(part, low, high);
    return part;
}

// The lantern's cap, its overhang closed underneath, and a spire.
Part Roof() {
    Part part{"roof", {}, {}, {}};
    Ring eave = AddRing(part, kTowerX, kTowerZ, 0.85, 11.0, 8, 0.0);
    AddCone(part, eave, {kTowerX, 11.9, kTowerZ});
    AddCap(part, eave, kTowerX, kTowerZ, 0.85, 11.0, -1.0);
    Ring spire = AddRing(part, kTowerX, kTowerZ, 0.12, 11.8, 4, 0.0);
    AddCone(part, spire, {kTowerX, 12.6, kTowerZ});
    return part;
}

// A small house with a gabled roof, its ridge along x.
Part Cottage() {
    Part part{"cottage", {}, {}, {}};
    const double x0 = 0.9, x1 = 2.7, z0 = 3.4, z1 = 4.9, y0 = 0.5, y1 = 1.7, ridge = 2.5;
    const double zm = (z0 + z1) / 2;
    auto wall = [&part](Point a, Point b, Point c, Point d, Point outward) {
        int ta = part.AddTexCoord(0.0, 0.0), tb = part.AddTexCoord(1.0, 0.0);
        int tc = part.AddTexCoord(1.0, 1.0), td = part.AddTexCoord(0.0, 1.0);
        Corner ca{part.AddPosition(a), ta}, cb{part.AddPosition(b), tb};
        Corner cc{part.AddPosition(c), tc}, cd{part.AddPosition(d), td};
        part.Triangle(ca, cb, cc, outward);
        part.Triangle(ca, cc, cd, outward);
    };
    wall({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1});
    wall({x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {0, 0, 1});
    wall({x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {-1, 0, 0});
    wall({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {1, 0, 0});
    const double overhang = 0.15;
    wall({x0 - overhang, y1 - 0.1, z0 - overhang}, {x1 + overhang, y1 - 0.1, z0 - overhang},
         {x1 + overhang, ridge, zm}, {x0 - overhang, ridge, zm}, {0, 1, -1});
    wall({x1 + overhang, y1 - 0.1, z1 + overhang}, {x0 - overhang, y1 - 0.1, z1 + overhang},
         {x0 - overhang, ridge, zm}, {x1 + overhang, ridge, zm}, {0, 1, 1});
    for (double x : {x0, x1}) {
        Corner a{part.AddPosition({x, y1, z0}), part.AddTexCoord(0.0, 0.0)};
        Corner b{part.AddPosition({x, y1, z1}), part.AddTexCoord(1.0, 0.0)};
        Corner c{part.AddPosition({x, ridge - 0.05, zm}), part.AddTexCoord(0.5, 1.0)};
        part.Triangle(a, b, c, {x == x0 ? -1.0 : 1.0, 0, 0});
    }
    return part;
}

// The tower's outline as one dense surface: `bands` rings of 240 sides, 480 triangles a band, a bulge
// halfway up so that neighbouring rings differ.
Part DenseTower(int bands) {
    Part part{"dense_tower", {}, {}, {}};
    std::vector<Ring> rings;
    for (int i = 0; i <= bands; ++i) {
        double t = static_cast<double>(i) / bands;
        double radius = 1.3 - 0.5 * t + 0.15 * std::sin(kPi * t);
        rings.push_back(AddRing(part, kTowerX, kTowerZ, radius, 0.5 + 9.0 * t, 240, t));
    }
    for (int i = 0; i < bands; ++i) {
        AddBand(part, rings[i], rings[i + 1]);
    }
    return part;
}

// Four decimals; a value that prints as zero is written without a sign.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    if (s == "-0.0000") {
        s = "0.0000";
    }
    return s;
}

void Write(FILE* out, const std::vector<Part>& parts, bool exporter, const char* title) {
    std::fprintf(out, "# %s, written by tools/make_model%s.\n", title, exporter ? " --exporter" : "");
    std::fprintf(
        out, "%s\n",
        exporter
            ? "# One object per part: v, vt and vn lines (a normal per face), then its faces."
            : "# One object per part: its v and vt lines, then its faces, indices counted within the part.");
    for (const Part& part : parts) {
        std::fprintf(out, "o %s\n", part.name.c_str());
        for (const Point& p : part.positions) {
            std::fprintf(out, "v %s %s %s\n", Number(p.x).c_str(), Number(p.y).c_str(), Number(p.z).c_str());
        }
        for (const auto& [u, v] : part.texCoords) {
            std::fprintf(out, "vt %s %s\n", Number(u).c_str(), Number(v).c_str());
        }
        if (exporter) {
            for (size_t i = 0; i < part.corners.size(); i += 3) {
                const Corner* c = &part.corners[i];
                Point n = Cross(part.positions[c[1].position] - part.positions[c[0].position],
                                part.positions[c[2].position] - part.positions[c[0].position]);
                double length = std::sqrt(Dot(n, n));
                std::fprintf(out, "vn %s %s %s\n", Number(n.x / length).c_str(), Number(n.y / length).c_str(),
                             Number(n.z / length).c_str());
            }
            std::fprintf(out, "s off\n");
        }
        for (size_t i = 0; i < part.corners.size(); i += 3) {
            const Corner* c = &part.corners[i];
            if (exporter) {
                const int n = static_cast<int>(i / 3) + 1;
                std::fprintf(out, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", c[0].position + 1, c[0].texCoord + 1, n,
                             c[1].position + 1, c[1].texCoord + 1, n, c[2].position + 1, c[2].texCoord + 1,
                             n);
            } else {
                std::fprintf(out, "f %d/%d %d/%d %d/%d\n", c[0].position + 1, c[0].texCoord + 1,
                             c[1].position + 1, c[1].texCoord + 1, c[2].position + 1, c[2].texCoord + 1);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    bool exporter = false;
    int triangles = 0;
    const char* name = nullptr;
    bool usable = true;
    for (int i = 1; i < argc && usable; ++i) {
        std::string arg = argv[i];
        if (arg == "--exporter") {
            exporter = true;
        } else if (arg == "--triangles" && i + 1 < argc) {
            triangles = std::atoi(argv[++i]);
            usable = triangles >= 480 && triangles <= 10000000;
        } else {
            usable = name == nullptr;
            name = argv[i];
        }
    }
    if (!usable) {
        std::fprintf(stderr, "usage: make_model [--exporter] [--triangles N (480 or more)] [output file]\n");
        return 2;
    }
    FILE* out = name != nullptr ? std::fopen(name, "w") : stdout;
    if (out == nullptr) {
        std::perror(name);
        return 1;
    }
    if (triangles > 0) {
        Write(out, {DenseTower(triangles / 480)}, exporter, "A finely divided tower");
    } else {
        Write(out, {Platform(), Tower(), Gallery(), Railing(), Lantern(), Roof(), Cottage()}, exporter,
              "Lighthouse on a rock with a keeper's cottage");
    }
    bool ok = std::ferror(out) == 0;
    if (out != stdout) {
        ok = std::fclose(out) == 0 && ok;
    }
    return ok ? 0 : 1;
}
