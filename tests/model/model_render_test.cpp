// Model::Render's stream of OpenGL calls, recorded by the stand-in GL, and the lookup by name and the
// transform setters that decide what Render issues.
#include "model/model.h"
#include "tests/support/gl_recorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace glrecord {

// Arguments compare by their bits, so a NaN argument matches a NaN and -0 does not match +0.
bool operator==(const Call& a, const Call& b) {
    return a.name == b.name && a.args.size() == b.args.size() &&
           (a.args.empty() || std::memcmp(a.args.data(), b.args.data(), a.args.size() * sizeof(double)) == 0);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Call's own namespace. A
// failed comparison then shows calls as glTranslatef(1, 2, 3), or glEnd() when there are no
// arguments.
void PrintTo(const Call& call, std::ostream* out) {
    *out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i) {
        *out << (i ? ", " : "") << call.args[i];
    }
    *out << ")";
}

} // namespace glrecord

namespace {

using glrecord::Call;
using Calls = std::vector<Call>;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A face whose every corner field holds its own value, so that a swapped argument shows.
Face NumberedFace(float base) {
    Face face;
    for (int k = 0; k < 3; ++k) {
        Vertex& v = face.corners[k];
        // Eight values per corner and a step of 10 keep the corners apart: base 100 gives 101 to
        // 108, 111 to 118 and 121 to 128.
        float b = base + 10.0f * k;
        v.position[0] = b + 1;
        v.position[1] = b + 2;
        v.position[2] = b + 3;
        v.texCoord[0] = b + 4;
        v.texCoord[1] = b + 5;
        v.normal = Vec3(b + 6, b + 7, b + 8);
    }
    return face;
}

// The name is copied without a length check, so it must fit the object's array with its
// terminator. Face i is numbered from 100 * (i + 1), so triangles drawn in the wrong order show.
// The transform is left as a new ModelObject has it.
ModelObject Object(const char* name, int faceCount) {
    ModelObject object;
    std::strcpy(object.name, name);
    for (int i = 0; i < faceCount; ++i) {
        object.faces.push_back(NumberedFace(100.0f * (i + 1)));
    }
    return object;
}

// The calls expected for the faces alone: a glBegin/glEnd pair for each triangle, and the normal
// and texture coordinate ahead of the vertex, because glVertex3f takes whichever values are
// current when it is called.
Calls Triangles(const ModelObject& object) {
    Calls calls;
    for (const Face& face : object.faces) {
        calls.push_back({"glBegin", {static_cast<float>(GL_TRIANGLES)}});
        for (const Vertex& v : face.corners) {
            calls.push_back({"glNormal3f", {v.normal.x, v.normal.y, v.normal.z}});
            calls.push_back({"glTexCoord2f", {v.texCoord[0], v.texCoord[1]}});
            calls.push_back({"glVertex3f", {v.position[0], v.position[1], v.position[2]}});
        }
        calls.push_back({"glEnd", {}});
    }
    return calls;
}

// The log is one static list shared by the whole program, so it is emptied first. The result is a
// copy, which a later Reset leaves alone.
Calls Rendered(const Model& model) {
    glrecord::Reset();
    model.Render();
    return glrecord::Calls();
}

// Splices the parts in order; an empty part, such as the transform of an all-zero case, adds
// nothing.
Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const Calls kPush = {{"glPushMatrix", {}}};
const Calls kPop = {{"glPopMatrix", {}}};

// The second object has two triangles, which shows that push and pop enclose an object and not
// each triangle.
TEST(ModelRender, ZeroTransformDrawsEachTriangleBetweenPushAndPop) {
    Model model;
    model.objects.push_back(Object("OBJECT_1", 1));
    model.objects.push_back(Object("OBJECT_2", 2));
    Calls expected =
        Join({kPush, Triangles(model.objects[0]), kPop, kPush, Triangles(model.objects[1]), kPop});
    EXPECT_EQ(Rendered(model), expected);
}

TEST(ModelRender, EmptyModelMakesNoCall) {
    Model model;
    EXPECT_TRUE(Rendered(model).empty());
}

// A group is sent when at least one of its values is non-zero. An all-zero scale therefore means
// "no scaling" and not a model shrunk to a point.
TEST(ModelRender, EachTransformGroupIsDecidedOnItsOwn) {
    struct Case {
        const char* what;
        float translation[3];
        float angle;
        float axis[3];
        float scale[3];
        Calls transform;
    };
    // The rotation group includes the axis, so angle 0 with axis (0, 1, 0) is still sent. Values
    // go out as set: scale (2, 0, 0) keeps its zeros and they are not replaced by 1. Negative zero
    // equals 0 in a comparison, while NaN differs from it.
    const Case cases[] = {
        {"translation", {1, 2, 3}, 0, {0, 0, 0}, {0, 0, 0}, {{"glTranslatef", {1, 2, 3}}}},
        {"negative zero counts as zero", {-0.0f, 0, -0.0f}, -0.0f, {0, -0.0f, 0}, {-0.0f, -0.0f, 0}, {}},
        {"NaN counts as non-zero",
         {kNaN, 0, 0},
         0,
         {0, 0, 0},
         {0, 0, kNaN},
         {{"glTranslatef", {kNaN, 0, 0}}, {"glScalef", {0, 0, kNaN}}}},
        {"zero angle with an axis still rotates",
         {0, 0, 0},
         0,
         {0, 1, 0},
         {0, 0, 0},
         {{"glRotatef", {0, 0, 1, 0}}}},
        {"angle with a zero axis is passed on",
         {0, 0, 0},
         30,
         {0, 0, 0},
         {0, 0, 0},
         {{"glRotatef", {30, 0, 0, 0}}}},
        {"partial scale is passed on unchanged",
         {0, 0, 0},
         0,
         {0, 0, 0},
         {2, 0, 0},
         {{"glScalef", {2, 0, 0}}}},
        {"translate, rotate, scale in that order",
         {1, 0, 0},
         90,
         {0, 0, 1},
         {1, 2, 3},
         {{"glTranslatef", {1, 0, 0}}, {"glRotatef", {90, 0, 0, 1}}, {"glScalef", {1, 2, 3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model model;
        model.objects.push_back(Object("OBJECT_1", 1));
        // Taken after the push_back, since a growing vector may move its elements and leave an
        // earlier pointer dangling.
        ModelObject* object = &model.objects[0];
        model.SetTranslation(object, c.translation[0], c.translation[1], c.translation[2]);
        model.SetRotation(object, c.angle, c.axis[0], c.axis[1], c.axis[2]);
        model.SetScale(object, c.scale[0], c.scale[1], c.scale[2]);
        EXPECT_EQ(Rendered(model), Join({kPush, c.transform, Triangles(*object), kPop}));
    }
}

TEST(ModelRender, ObjectWithoutFacesGivesOnlyItsMatrixCalls) {
    Model model;
    model.objects.push_back(Object("OBJECT_1", 0));
    EXPECT_EQ(Rendered(model), Join({kPush, kPop}));
    // A scale of 1 changes nothing in the picture but is still sent, because only zeros suppress
    // the call.
    model.SetScale("OBJECT_1", 1, 1, 1);
    EXPECT_EQ(Rendered(model), Join({kPush, {{"glScalef", {1, 1, 1}}}, kPop}));
}

// Setting a group back to zeros is enough to drop its call; the rotation and scale set before it
// must survive.
TEST(ModelRender, ClearingTheTranslationDropsOnlyTheTranslateCall) {
    Model model;
    model.objects.push_back(Object("OBJECT_1", 1));
    model.SetTranslation("OBJECT_1", 4, 5, 6);
    model.SetRotation("OBJECT_1", 45, 0, 1, 0);
    model.SetScale("OBJECT_1", 2, 2, 2);
    model.SetTranslation("OBJECT_1", 0, 0, 0);
    Calls transform = {{"glRotatef", {45, 0, 1, 0}}, {"glScalef", {2, 2, 2}}};
    EXPECT_EQ(Rendered(model), Join({kPush, transform, Triangles(model.objects[0]), kPop}));
}

// The ten transform values in order: translation, angle, axis, scale.
std::vector<float> TransformOf(const ModelObject& o) {
    return {o.translation[0],  o.translation[1],  o.translation[2], o.rotationAngle, o.rotationAxis[0],
            o.rotationAxis[1], o.rotationAxis[2], o.scale[0],       o.scale[1],      o.scale[2]};
}

TEST(ModelTransform, EachSetterWritesOnlyItsGroupByNameAndByPointer) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture. Each receives both the
        // name and the pointer of the same object and uses the one its case is about.
        void (*apply)(Model&, const char* name, ModelObject* object);
        std::vector<float> expected;
    };
    // The expected lists follow TransformOf's order, starting from 1 to 10. A rotation replaces
    // the fourth to seventh values: 1, 2, 3, -1, -2, -3, -4, 8, 9, 10.
    const Case cases[] = {
        {"translation by name",
         [](Model& m, const char* n, ModelObject*) { m.SetTranslation(n, 7, 8, 9); },
         {7, 8, 9, 4, 5, 6, 7, 8, 9, 10}},
        {"translation by pointer",
         [](Model& m, const char*, ModelObject* o) { m.SetTranslation(o, 7, 8, 9); },
         {7, 8, 9, 4, 5, 6, 7, 8, 9, 10}},
        {"rotation by name",
         [](Model& m, const char* n, ModelObject*) { m.SetRotation(n, -1, -2, -3, -4); },
         {1, 2, 3, -1, -2, -3, -4, 8, 9, 10}},
        {"rotation by pointer",
         [](Model& m, const char*, ModelObject* o) { m.SetRotation(o, -1, -2, -3, -4); },
         {1, 2, 3, -1, -2, -3, -4, 8, 9, 10}},
        {"scale by name",
         [](Model& m, const char* n, ModelObject*) { m.SetScale(n, 0.5f, 0, 2); },
         {1, 2, 3, 4, 5, 6, 7, 0.5f, 0, 2}},
        {"scale by pointer",
         [](Model& m, const char*, ModelObject* o) { m.SetScale(o, 0.5f, 0, 2); },
         {1, 2, 3, 4, 5, 6, 7, 0.5f, 0, 2}},
        {"reset by name",
         [](Model& m, const char* n, ModelObject*) { m.ResetTransform(n); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"reset by pointer",
         [](Model& m, const char*, ModelObject* o) { m.ResetTransform(o); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"unknown name",
         [](Model& m, const char*, ModelObject*) {
             // Near misses of the stored names: another number, another case, an empty name and a
             // longer name starting with OBJECT_2. The zeros passed would show against the
             // non-zero start values if a call landed on the second object.
             m.SetTranslation("OBJECT_9", 0, 0, 0);
             m.SetRotation("object_2", 0, 0, 0, 0);
             m.SetScale("", 0, 0, 0);
             m.ResetTransform("OBJECT_20");
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model model;
        model.objects.push_back(Object("OBJECT_1", 1));
        model.objects.push_back(Object("OBJECT_2", 1));
        // Both objects get the same non-zero values, so a write outside the intended group or
        // object is visible.
        for (ModelObject& o : model.objects) {
            model.SetTranslation(&o, 1, 2, 3);
            model.SetRotation(&o, 4, 5, 6, 7);
            model.SetScale(&o, 8, 9, 10);
        }
        // The target is the second object, so a lookup that simply took the first would fail.
        c.apply(model, "OBJECT_2", &model.objects[1]);
        EXPECT_EQ(TransformOf(model.objects[1]), c.expected);
        EXPECT_EQ(TransformOf(model.objects[0]), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // A setter or a reset touches the transform only; the triangle has to stay.
        EXPECT_EQ(model.objects[1].faces.size(), 1u);
    }
}

// OBJECT_1 is stored twice, at 0 and 2, and the lookup must give 0. OBJECT_12 begins with
// OBJECT_1, so a comparison of prefixes would return the wrong object.
TEST(ModelFind, MatchesWholeNamesExactlyAndReturnsTheFirst) {
    Model model;
    model.objects.push_back(Object("OBJECT_1", 0));
    model.objects.push_back(Object("OBJECT_12", 0));
    model.objects.push_back(Object("OBJECT_1", 1));
    model.objects.push_back(Object("OBJECT_1234567890123", 0));
    EXPECT_EQ(model.FindObject("OBJECT_1"), &model.objects[0]);
    EXPECT_EQ(model.FindObject("OBJECT_12"), &model.objects[1]);
    // This name has exactly 20 characters, the longest that is stored. The 21-character one in the
    // list below repeats it and adds a 4, so a comparison cut off at 20 would wrongly match.
    EXPECT_EQ(model.FindObject("OBJECT_1234567890123"), &model.objects[3]);
    // A stored name has at most 20 characters, so a longer one never matches.
    for (const char* missing :
         std::vector<const char*>{"OBJECT_", "object_1", "OBJECT_1 ", "OBJECT_12345678901234", "", nullptr}) {
        // The list ends with a null pointer, which must also find nothing; the message prints a
        // substitute text for it.
        EXPECT_EQ(model.FindObject(missing), nullptr) << (missing ? missing : "(null)");
    }
    // Failed lookups add no object, and the duplicate name counts as an object of its own.
    EXPECT_EQ(model.GetObjectCount(), 4);
}

} // namespace
