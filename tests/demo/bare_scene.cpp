// The demo's scene as plain OpenGL calls, and the projection of map points to window pixels.
#include "tests/demo/bare_scene.h"

#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace demo {
namespace {

// Leaf corners along one axis of the default map: sizes 6, 6, 6, 7, four times.
constexpr int kCorners[17] = {0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100};

// Both points get the same pan added to x and z, so a pan slides the camera over the map without
// changing its height or its direction of view.
constexpr float kEye[3] = {50.0f, 70.0f, 70.0f};
constexpr float kTarget[3] = {50.0f, 1.0f, 50.0f};

using Matrix = std::array<double, 16>; // column-major, as OpenGL keeps it

// Returns a times b for column vectors, so the product applies b to a point first and a second.
// MapToClip relies on this: the factor written last acts first.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            m[column * 4 + row] = sum;
        }
    }
    return m;
}

Matrix Translation(double x, double y, double z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

Matrix Perspective(double fovy, double aspect, double zNear, double zFar) {
    // The field of view is the full vertical angle in degrees, so pi / 360 gives half of it in
    // radians. 45 degrees gives f = 1 / tan(22.5°), about 2.414. The -1 in element 11 makes clip w
    // the distance in front of the eye, which Project and VisibleCopies test.
    double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    return {f / aspect,
            0,
            0,
            0,
            0,
            f,
            0,
            0,
            0,
            0,
            (zFar + zNear) / (zNear - zFar),
            -1,
            0,
            0,
            2 * zFar * zNear / (zNear - zFar),
            0};
}

// The view matrix gluLookAt builds for up (0, 1, 0). Eye and target must differ in x or z: looking
// straight up or down leaves the side vector with length zero, and the division by it fails.
Matrix LookAt(const double eye[3], const double target[3]) {
    double f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    double length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& c : f) {
        c /= length;
    }
    // side = forward x up with up (0, 1, 0); then up' = side x forward
    double s[3] = {-f[2], 0.0, f[0]};
    double sl = std::sqrt(s[0] * s[0] + s[2] * s[2]);
    s[0] /= sl;
    s[2] /= sl;
    // This needs no normalising, since side and forward are perpendicular unit vectors. From the
    // start position forward is about (0, -0.960, -0.278), side (1, 0, 0) and up' (0, 0.278,
    // -0.960).
    double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    Matrix m = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    // The translation is the right-hand factor, so the eye moves to the origin before the axes are
    // turned.
    return Multiply(m, Translation(-eye[0], -eye[1], -eye[2]));
}

// Matches glRotatef about (0, 1, 0): a positive angle turns +z towards +x.
Matrix RotationY(double degrees) {
    double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0);
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

} // namespace

const std::vector<Leaf>& DefaultLeaves() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid and later calls cost nothing.
    static const std::vector<Leaf> leaves = [] {
        struct Ordered {
            int key;
            Leaf leaf;
        };
        std::vector<Ordered> ordered;
        static const float colours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0, 0.5f, 1}};
        static const uint32_t rgb[4] = {kRed, kGreen, kBlue, kPurple};
        for (int iz = 0; iz < 16; ++iz) {
            for (int ix = 0; ix < 16; ++ix) {
                // Four levels of quadrants, the top level first: low x / low z is 0, high x adds 1, high z 2.
                int key = 0;
                for (int bit = 3; bit >= 0; --bit) {
                    // Each level appends one base-4 digit to the key. For ix = 5 (0101) and iz = 3
                    // (0011) the digits are 0, 1, 2, 3, which gives key 27.
                    key = key * 4 + ((ix >> bit) & 1) + 2 * ((iz >> bit) & 1);
                }
                // The lowest bits alone choose the colour, which is also the key's last digit.
                // After sorting, the colours therefore repeat as red, green, blue, purple.
                int quadrant = (ix & 1) + 2 * (iz & 1);
                Leaf leaf{
                    kCorners[ix],
                    kCorners[iz],
                    kCorners[ix + 1] - kCorners[ix],
                    kCorners[iz + 1] - kCorners[iz],
                    {colours[quadrant][0], colours[quadrant][1], colours[quadrant][2], colours[quadrant][3]},
                    rgb[quadrant]};
                ordered.push_back({key, leaf});
            }
        }
        // The 256 keys are all different, so the order is fully determined even though std::sort
        // is not stable.
        std::sort(ordered.begin(), ordered.end(),
                  [](const Ordered& a, const Ordered& b) { return a.key < b.key; });
        std::vector<Leaf> result;
        for (const Ordered& o : ordered) {
            result.push_back(o.leaf);
        }
        return result;
    }();
    return leaves;
}

// Flattens each object's faces into one list of corners. An object without faces is still copied,
// and the colour and lit members keep their defaults for the caller to set.
BareModel BareModel::From(const Model& model) {
    BareModel bare;
    for (const ModelObject& object : model.objects) {
        Object copy{};
        std::copy(object.translation, object.translation + 3, copy.translation);
        copy.angle = object.rotationAngle;
        std::copy(object.rotationAxis, object.rotationAxis + 3, copy.axis);
        std::copy(object.scale, object.scale + 3, copy.scale);
        for (const Face& face : object.faces) {
            for (const Vertex& corner : face.corners) {
                copy.corners.push_back(corner);
                for (int i = 0; i < 3; ++i) {
                    // The positions are taken before the object's scale, turn and translation, so
                    // this box does not show where the model lies on a leaf. VisibleCopies uses it
                    // only to learn whether there are triangles, and works out the transformed box
                    // itself.
                    bare.min[i] = std::min(bare.min[i], corner.position[i]);
                    bare.max[i] = std::max(bare.max[i], corner.position[i]);
                }
            }
        }
        bare.objects.push_back(std::move(copy));
    }
    return bare;
}

// --shade's ground at 60 % of its leaf's brightness, and its copies lifted toward white.
constexpr float kLitGroundShade = 0.6f;
const GLfloat kLitCopyLift[4] = {0.2f, 0.2f, 0.2f, 1.0f};

void DrawScene(const std::vector<Leaf>& leaves, const BareModel& model, Pan pan) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (model.lit) {
        const GLfloat ambient[4] = {0.35f, 0.35f, 0.35f, 1.0f}, diffuse[4] = {0.65f, 0.65f, 0.65f, 1.0f};
        const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f}, fromViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        // OpenGL transforms a light's position by the model-view matrix current at this call. It
        // must come while that matrix is still the identity, before gluLookAt, for the light to
        // stay with the viewer. The zero w makes it a direction, not a point.
        glLightfv(GL_LIGHT0, GL_POSITION, fromViewer);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kLitCopyLift);
        glEnable(GL_LIGHT0);
        // The object's glScalef also changes the length of the normals, which would alter the
        // brightness; this makes them unit length again.
        glEnable(GL_NORMALIZE);
    }
    gluLookAt(kEye[0] + pan.dx, kEye[1], kEye[2] + pan.dz, kTarget[0] + pan.dx, kTarget[1],
              kTarget[2] + pan.dz, 0.0, 1.0, 0.0);
    // The last call acts on a point first: the shifts add up to -40 in x and z, then comes the
    // turn. The map's centre (50, 0, 50) goes to (10, 0, 10) and then to about (14.14, 0, 0).
    // MapToClip repeats this chain and must change with it.
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 10.0f);
    glTranslatef(-50.0f, 0.0f, -50.0f);
    for (const Leaf& leaf : leaves) {
        glPushMatrix();
        glTranslatef(static_cast<float>(leaf.x), 0.0f, static_cast<float>(leaf.z));
        const float* modelColour = model.colour ? model.colour : leaf.colour;
        glColor4f(modelColour[0], modelColour[1], modelColour[2], modelColour[3]);
        if (model.lit) {
            glEnable(GL_LIGHTING);
        }
        for (const BareModel::Object& object : model.objects) {
            glPushMatrix();
            const float* t = object.translation;
            if (t[0] != 0.0f || t[1] != 0.0f || t[2] != 0.0f) {
                glTranslatef(t[0], t[1], t[2]);
            }
            const float* a = object.axis;
            if (object.angle != 0.0f || a[0] != 0.0f || a[1] != 0.0f || a[2] != 0.0f) {
                glRotatef(object.angle, a[0], a[1], a[2]);
            }
            const float* s = object.scale;
            // A scale of all zeros counts as not set, because passing it on would collapse the
            // object to a point. If only some components are zero they are applied as they stand.
            // Place makes the same test.
            if (s[0] != 0.0f || s[1] != 0.0f || s[2] != 0.0f) {
                glScalef(s[0], s[1], s[2]);
            }
            // The number of corners must be a multiple of three, or the inner loop reads past the
            // end of the list.
            for (size_t i = 0; i < object.corners.size(); i += 3) {
                glBegin(GL_TRIANGLES);
                for (size_t k = i; k < i + 3; ++k) {
                    const Vertex& v = object.corners[k];
                    // The normal and texture coordinate have to precede glVertex3f, which emits
                    // the vertex with the values current at that moment.
                    glNormal3f(v.normal.x, v.normal.y, v.normal.z);
                    glTexCoord2f(v.texCoord[0], v.texCoord[1]);
                    glVertex3f(v.position[0], v.position[1], v.position[2]);
                }
                glEnd();
            }
            glPopMatrix();
        }
        // The override was for the copy only, so the leaf's own colour is set again before the
        // ground is drawn.
        if (model.colour) {
            glColor4f(leaf.colour[0], leaf.colour[1], leaf.colour[2], leaf.colour[3]);
        }
        if (model.lit) {
            // Lighting goes off before the ground quad, so its colour is used directly. Purple
            // (0.5, 0, 0.5) becomes (0.3, 0, 0.3), with alpha unchanged.
            glDisable(GL_LIGHTING);
            glColor4f(leaf.colour[0] * kLitGroundShade, leaf.colour[1] * kLitGroundShade,
                      leaf.colour[2] * kLitGroundShade, leaf.colour[3]);
        }
        // The leaf's height is its extent along z; the quad lies flat at y = 0.
        float w = static_cast<float>(leaf.width), h = static_cast<float>(leaf.height);
        glBegin(GL_QUADS);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(w, 0.0f, 0.0f);
        glVertex3f(w, 0.0f, h);
        glVertex3f(0.0f, 0.0f, h);
        glEnd();
        glPopMatrix();
    }
    if (model.lit) {
        const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Puts the emission back to OpenGL's default, so the lift does not carry over into later
        // lit drawing.
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
        glDisable(GL_LIGHT0);
        glDisable(GL_NORMALIZE);
    }
}

namespace {

// Map points to clip coordinates.
Matrix MapToClip(Pan pan) {
    double eye[3] = {kEye[0] + pan.dx, kEye[1], kEye[2] + pan.dz};
    double target[3] = {kTarget[0] + pan.dx, kTarget[1], kTarget[2] + pan.dz};
    // The near plane goes through float, so that it has the value of 0.1f and not the slightly
    // different double 0.1.
    Matrix m =
        Multiply(Perspective(45.0, static_cast<double>(kWidth) / kHeight, static_cast<double>(0.1f), 1000.0),
                 LookAt(eye, target));
    m = Multiply(m, RotationY(45.0));
    return Multiply(m, Translation(10.0 - 50.0, 0.0, 10.0 - 50.0));
}

// A point under an object's transform as the scene applies it: scaled, turned, then moved.
void Place(const BareModel::Object& object, const double in[3], double out[3]) {
    double p[3] = {in[0], in[1], in[2]};
    const float* s = object.scale;
    if (s[0] != 0.0f || s[1] != 0.0f || s[2] != 0.0f) {
        for (int k = 0; k < 3; ++k) {
            p[k] *= s[k];
        }
    }
    double a[3] = {object.axis[0], object.axis[1], object.axis[2]};
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // A zero angle or an axis of length zero means no turn; the length test also keeps the
    // division below from dividing by zero. The axis is normalised here because glRotatef does so
    // too.
    if (object.angle != 0.0f && length > 0.0) {
        for (double& c : a) {
            c /= length;
        }
        // Rodrigues' formula: p cos + (a x p) sin + a (a . p)(1 - cos).
        const double angle = object.angle * M_PI / 180.0, c = std::cos(angle), sn = std::sin(angle);
        const double dot = a[0] * p[0] + a[1] * p[1] + a[2] * p[2];
        const double cross[3] = {a[1] * p[2] - a[2] * p[1], a[2] * p[0] - a[0] * p[2],
                                 a[0] * p[1] - a[1] * p[0]};
        for (int k = 0; k < 3; ++k) {
            p[k] = p[k] * c + cross[k] * sn + a[k] * dot * (1.0 - c);
        }
    }
    for (int k = 0; k < 3; ++k) {
        out[k] = p[k] + object.translation[k];
    }
}

} // namespace

int VisibleCopies(const std::vector<Leaf>& leaves, const BareModel& model, Pan pan) {
    if (!model.HasTriangles()) {
        return static_cast<int>(leaves.size());
    }
    // The box of every object's own box, transformed.
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (const BareModel::Object& object : model.objects) {
        if (object.corners.empty()) {
            // Without this, the starting values of 1e300 would be transformed as if they were
            // corners and would blow up the common box.
            continue;
        }
        double objectLow[3] = {1e300, 1e300, 1e300}, objectHigh[3] = {-1e300, -1e300, -1e300};
        for (const Vertex& corner : object.corners) {
            for (int k = 0; k < 3; ++k) {
                objectLow[k] = std::min(objectLow[k], static_cast<double>(corner.position[k]));
                objectHigh[k] = std::max(objectHigh[k], static_cast<double>(corner.position[k]));
            }
        }
        // The bits of c choose low or high for x, y and z: c = 5 (101) is high x, low y, high z.
        // All eight corners are needed, since a turn can make any of them the extreme one.
        for (int c = 0; c < 8; ++c) {
            const double in[3] = {c & 1 ? objectHigh[0] : objectLow[0], c & 2 ? objectHigh[1] : objectLow[1],
                                  c & 4 ? objectHigh[2] : objectLow[2]};
            double out[3];
            Place(object, in, out);
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], out[k]);
                high[k] = std::max(high[k], out[k]);
            }
        }
    }
    const Matrix m = MapToClip(pan);
    int visible = 0;
    for (const Leaf& leaf : leaves) {
        const double shift[3] = {static_cast<double>(leaf.x), 0.0, static_cast<double>(leaf.z)};
        double boxLow[3], boxHigh[3];
        for (int k = 0; k < 3; ++k) {
            // Joins the ground quad with the model's box moved to the leaf's corner. For a leaf at
            // x = 18 with width 7 and a model from -1 to 9, the box runs from 17 to 27.
            boxLow[k] = std::min(shift[k], low[k] + shift[k]);
            boxHigh[k] = std::max(shift[k] + (k == 0   ? leaf.width
                                              : k == 2 ? leaf.height
                                                       : 0),
                                  high[k] + shift[k]);
        }
        double clip[8][4];
        for (int c = 0; c < 8; ++c) {
            const double p[3] = {c & 1 ? boxHigh[0] : boxLow[0], c & 2 ? boxHigh[1] : boxLow[1],
                                 c & 4 ? boxHigh[2] : boxLow[2]};
            for (int r = 0; r < 4; ++r) {
                clip[c][r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
            }
        }
        bool outside = false;
        for (int axis = 0; axis < 3 && !outside; ++axis) {
            for (int side = -1; side <= 1 && !outside; side += 2) {
                bool allOut = true;
                for (int c = 0; c < 8 && allOut; ++c) {
                    // A box is outside only when all eight corners lie beyond the same plane, that
                    // is x, y or z above w or below -w. Comparing with w avoids a division, which
                    // would go wrong for corners behind the eye. A box whose corners are beyond
                    // different planes still counts as visible, even if it misses the view.
                    allOut = side * clip[c][axis] > clip[c][3];
                }
                outside = allOut;
            }
        }
        visible += outside ? 0 : 1;
    }
    return visible;
}

bool Project(double x, double y, double z, Pan pan, double* column, double* row) {
    const Matrix m = MapToClip(pan);
    double clip[4];
    for (int r = 0; r < 4; ++r) {
        clip[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    }
    // At or behind the eye the division by w has no meaning, and the outputs are left untouched. A
    // point in front but off the screen still returns true, with pixels outside the window. At x/w
    // = y/w = 0.5 the result is column 600 and row 150, as rows count downwards.
    if (clip[3] <= 0.0) {
        return false;
    }
    *column = (clip[0] / clip[3] + 1.0) * 0.5 * kWidth;
    *row = kHeight - (clip[1] / clip[3] + 1.0) * 0.5 * kHeight;
    return true;
}

} // namespace demo
