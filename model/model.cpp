// The model base: its objects, their per-object transforms and immediate-mode drawing. Reading a file is
// left to the derived loaders.
#include "model/model.h"

#include "platform/platform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Stops at the first value that counts as set. Minus zero compares equal to zero, so it counts as
// unset, while a NaN counts as set.
bool AnyNonZero(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (values[i] != 0.0f || std::isnan(values[i])) {
            return true;
        }
    }
    return false;
}

// A float's bits without its sign: zero for +0 and -0 only, so that a NaN counts as non-zero, as
// "!= 0.0f" has it. Or-ing them tests a group with one branch.
uint32_t Magnitude(float value) {
    // The mask drops the sign bit alone, so -0.0f (0x80000000) gives 0 while 1.0f keeps
    // 0x3F800000. The result is only good for a test against zero.
    return std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu;
}

// The or of the three is zero exactly when x, y and z are all zero of either sign.
uint32_t Magnitude(const float (&values)[3]) {
    return Magnitude(values[0]) | Magnitude(values[1]) | Magnitude(values[2]);
}

// Each call decided on its own group only, in the order translate, rotate, scale.
void ApplyGroups(const ModelObject& object, uint32_t moved, uint32_t turned, uint32_t scaled) {
    // The three flags are only tested against zero; the values sent to OpenGL come from the
    // object. OpenGL multiplies each call on the right, so a vertex is scaled first, then rotated,
    // then translated.
    if (moved != 0) {
        glTranslatef(object.translation[0], object.translation[1], object.translation[2]);
    }
    if (turned != 0) {
        glRotatef(object.rotationAngle, object.rotationAxis[0], object.rotationAxis[1],
                  object.rotationAxis[2]);
    }
    // Three zeros stand for no scale, not for a collapse to a point. A group such as (2, 0, 0)
    // does go to glScalef and flattens two axes.
    if (scaled != 0) {
        glScalef(object.scale[0], object.scale[1], object.scale[2]);
    }
}

void SetVector(float (&vector)[3], float x, float y, float z) {
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
}

// Angle and axis form one group: an angle of 0 with an axis set still counts as turned, and the
// call then rotates by nothing.
uint32_t Turned(const ModelObject& object) {
    return Magnitude(object.rotationAngle) | Magnitude(object.rotationAxis);
}

} // namespace

bool SameTransform(const ModelObject& a, const ModelObject& b) {
    // Comparing bytes is stricter than == for zeros (+0 and -0 differ), yet lets a NaN match the
    // same NaN. Faces, name and runs play no part.
    return std::memcmp(a.translation, b.translation, sizeof a.translation) == 0 &&
           std::memcmp(&a.rotationAngle, &b.rotationAngle, sizeof a.rotationAngle) == 0 &&
           std::memcmp(a.rotationAxis, b.rotationAxis, sizeof a.rotationAxis) == 0 &&
           std::memcmp(a.scale, b.scale, sizeof a.scale) == 0;
}

// Scaled, rotated about the axis through the origin, then translated, in double.
void TransformPoint(const ModelObject& object, const float in[3], float out[3]) {
    // The point is worked on in this copy and `out` is written only at the end, so `in` and `out`
    // may be the same array.
    double p[3] = {in[0], in[1], in[2]};
    // An all-zero scale means none, as in ApplyGroups; multiplying by it would send every point to
    // the origin.
    if (AnyNonZero(object.scale, 3)) {
        for (int i = 0; i < 3; ++i) {
            p[i] *= object.scale[i];
        }
    }
    double axis[3] = {object.rotationAxis[0], object.rotationAxis[1], object.rotationAxis[2]};
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // The matrix below needs a unit axis, so (0, 0, 2) becomes (0, 0, 1). Testing the length first
    // keeps a zero axis from dividing by zero.
    if (object.rotationAngle != 0.0f && length > 0.0) {
        for (double& a : axis) {
            a /= length;
        }
        // The angle is stored in degrees, as glRotatef takes it; sin and cos need radians.
        const double angle = object.rotationAngle * 3.14159265358979323846 / 180.0;
        const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
        const double x = axis[0], y = axis[1], z = axis[2];
        // Each row reads all three old coordinates, so the result is gathered in r before p is
        // overwritten. For 90 degrees about (0, 0, 1), c is 0, s and t are 1, and (1, 0, 0) turns
        // into (0, 1, 0).
        const double r[3] = {(t * x * x + c) * p[0] + (t * x * y - s * z) * p[1] + (t * x * z + s * y) * p[2],
                             (t * x * y + s * z) * p[0] + (t * y * y + c) * p[1] + (t * y * z - s * x) * p[2],
                             (t * x * z - s * y) * p[0] + (t * y * z + s * x) * p[1] +
                                 (t * z * z + c) * p[2]};
        std::copy(r, r + 3, p);
    }
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<float>(p[i] + object.translation[i]);
    }
}

bool HasTransform(const ModelObject& object) {
    return (Magnitude(object.translation) | Turned(object) | Magnitude(object.scale)) != 0;
}

void ApplyTransform(const ModelObject& object) {
    ApplyGroups(object, Magnitude(object.translation), Turned(object), Magnitude(object.scale));
}

// The range is not clamped: `last` must not exceed the object's face count. An empty range draws
// nothing.
void RenderFaces(const ModelObject& object, size_t first, size_t last) {
    const Face* faces = object.faces.data();
    for (size_t i = first; i < last; ++i) {
        glBegin(GL_TRIANGLES);
        for (const Vertex& corner : faces[i].corners) {
            glNormal3f(corner.normal.x, corner.normal.y, corner.normal.z);
            glTexCoord2f(corner.texCoord[0], corner.texCoord[1]);
            // glVertex3f emits the corner with the normal and texture coordinate current at that
            // moment, so it has to come after both.
            glVertex3f(corner.position[0], corner.position[1], corner.position[2]);
        }
        glEnd();
    }
}

Model::Model() : pointCount(0), faceCount(0) {}

Model::~Model() {}

bool Model::Load(const char*) {
    pointCount = 0;
    faceCount = 0;
    return true;
}

// Swapping with empty vectors gives the memory back, where clear() would keep the capacity. The
// point and face counters keep their values.
void Model::Clear() {
    for (ModelObject& object : objects) {
        std::vector<Face>().swap(object.faces);
    }
    std::vector<ModelObject>().swap(objects);
    std::vector<Material>().swap(materials);
    std::vector<MaterialImage>().swap(images);
}

void Model::Adopt(Model& other) {
    // Taken before the move, since it later marks where the adopted tail of `objects` begins.
    const size_t adopted = other.objects.size();
    // With nothing of its own the model takes the whole buffer in one swap; otherwise each object
    // is moved, which hands over its face storage without copying faces.
    if (objects.empty()) {
        objects.swap(other.objects);
    } else {
        objects.insert(objects.end(), std::make_move_iterator(other.objects.begin()),
                       std::make_move_iterator(other.objects.end()));
    }
    std::vector<ModelObject>().swap(other.objects);
    // The adopted runs and materials go on after this model's own.
    const int materialBase = static_cast<int>(materials.size());
    // Both bases must be read before anything is appended below. With 3 materials already here, an
    // adopted run's material 1 becomes 4, while -1 stays -1 for none.
    const int imageBase = static_cast<int>(images.size());
    for (size_t i = objects.size() - adopted; i < objects.size(); ++i) {
        for (MaterialRun& run : objects[i].runs) {
            run.material += run.material >= 0 ? materialBase : 0;
        }
    }
    for (Material& material : other.materials) {
        // Image indices shift in the same way, by the number of images this model had before.
        material.image += material.image >= 0 ? imageBase : 0;
        materials.push_back(std::move(material));
    }
    for (MaterialImage& image : other.images) {
        images.push_back(std::move(image));
    }
    std::vector<Material>().swap(other.materials);
    std::vector<MaterialImage>().swap(other.images);
    // The counters are replaced, not added up, so they describe the adopted load even when this
    // model already had objects.
    pointCount = other.pointCount;
    faceCount = other.faceCount;
}

void Model::Render() const {
    for (const ModelObject& object : objects) {
        // The push and pop keep one object's transform from carrying over to the next.
        glPushMatrix();
        uint32_t moved = Magnitude(object.translation);
        uint32_t turned = Turned(object);
        uint32_t scaled = Magnitude(object.scale);
        // The loader leaves all ten zero: then one test settles the three groups.
        if ((moved | turned | scaled) != 0) {
            ApplyGroups(object, moved, turned, scaled);
        }
        RenderFaces(object, 0, object.faces.size());
        glPopMatrix();
    }
}

// A linear search that returns the first match, so a later object with the same name is not
// reached. The pointer lasts only until `objects` is reallocated or cleared, as Adopt and Clear
// may do.
ModelObject* Model::FindObject(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (ModelObject& object : objects) {
        if (std::strcmp(object.name, name) == 0) {
            return &object;
        }
    }
    return nullptr;
}

// An unknown or null name changes nothing and reports nothing, as in the other setters by name.
void Model::SetTranslation(const char* name, float x, float y, float z) {
    if (ModelObject* object = FindObject(name)) {
        SetTranslation(object, x, y, z);
    }
}

// The pointer forms do not test for null; they save the name search when the caller keeps the
// object from FindObject.
void Model::SetTranslation(ModelObject* object, float x, float y, float z) {
    SetVector(object->translation, x, y, z);
}

void Model::SetRotation(const char* name, float angle, float x, float y, float z) {
    if (ModelObject* object = FindObject(name)) {
        SetRotation(object, angle, x, y, z);
    }
}

// The angle is in degrees and the axis need not have unit length. Values replace the earlier
// rotation rather than adding to it.
void Model::SetRotation(ModelObject* object, float angle, float x, float y, float z) {
    object->rotationAngle = angle;
    SetVector(object->rotationAxis, x, y, z);
}

void Model::SetScale(const char* name, float x, float y, float z) {
    if (ModelObject* object = FindObject(name)) {
        SetScale(object, x, y, z);
    }
}

void Model::SetScale(ModelObject* object, float x, float y, float z) {
    SetVector(object->scale, x, y, z);
}

void Model::ResetTransform(const char* name) {
    if (ModelObject* object = FindObject(name)) {
        ResetTransform(object);
    }
}

// Zero is the neutral value for scale too, because an all-zero group is skipped when drawing.
void Model::ResetTransform(ModelObject* object) {
    SetTranslation(object, 0.0f, 0.0f, 0.0f);
    SetRotation(object, 0.0f, 0.0f, 0.0f, 0.0f);
    SetScale(object, 0.0f, 0.0f, 0.0f);
}

// Counts the objects held now, unlike the two counters below, which are stored numbers that Clear
// leaves alone.
int Model::GetObjectCount() const {
    return static_cast<int>(objects.size());
}

int Model::GetPointCount() const {
    return pointCount;
}

int Model::GetFaceCount() const {
    return faceCount;
}
