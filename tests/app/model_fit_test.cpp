// Fitting a model to a leaf: one uniform scale and one translation on every object, worked out from
// the box of the triangles' corners; models it cannot fit are left alone.
#include <gtest/gtest.h>

#include "app/model_fit.h"
#include "model/obj_model.h"

#include <cmath>
#include <fstream>
#include <string>
#include <limits>

namespace {

struct Transform {
    float scale;
    float shift[3];
};

// `angle` about +x: the turn of a Z-up model, or none.
void ExpectTransform(const ModelObject& object, const Transform& want, float angle = 0.0f) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(object.scale[k], want.scale) << object.name;
        EXPECT_FLOAT_EQ(object.translation[k], want.shift[k]) << object.name << " axis " << k;
    }
    EXPECT_EQ(object.rotationAngle, angle);
    EXPECT_EQ(object.rotationAxis[0], angle != 0.0f ? 1.0f : 0.0f);
    EXPECT_EQ(object.rotationAxis[1], 0.0f);
    EXPECT_EQ(object.rotationAxis[2], 0.0f);
}

ObjModel Loaded(const char* text) {
    const std::string file = testing::TempDir() + "model_fit_test.obj";
    std::ofstream(file) << text;
    ObjModel model;
    EXPECT_TRUE(model.Load(file.c_str()));
    return model;
}

TEST(FitToLeaf, ScalesTheWiderSideOfTheFootprintToTheLeafAndRestsOnTheGround) {
    struct Case {
        const char* name;
        const char* obj;
        Transform want;
    };
    const Case cases[] = {
        // x is the wider side: 20 units to 6; the box starts at (10, -5, 100).
        {"wide in x", "v 10 -5 100\nv 30 5 100\nv 10 0 110\nf 1 2 3\n", {0.3f, {-3.0f, 1.5f, -30.0f}}},
        // z is the wider side, and the height does not count: 3 units to 6, however tall.
        {"wide in z, tall", "v 0 2 0\nv 1 500 0\nv 0 2 3\nf 1 2 3\n", {2.0f, {0.0f, -4.0f, 0.0f}}},
        // A vertical line has no footprint: it keeps its size and only moves onto the ground.
        {"no footprint", "v 1 1 1\nv 1 4 1\nv 1 9 1\nf 1 2 3\n", {1.0f, {-1.0f, -1.0f, -1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjModel model = Loaded(c.obj);
        FitToLeaf(model, false, kLeafSize, 0.0f);
        ASSERT_EQ(model.GetObjectCount(), 1);
        ExpectTransform(model.objects[0], c.want);
    }
}

// Positions that no triangle uses are not drawn and do not count; every object, even one without
// faces, gets the same transform.
TEST(FitToLeaf, BoxOfTheDrawnCornersOfAllObjectsAndOneTransformForAll) {
    ObjModel model = Loaded("v 0 0 0\nv 2 0 0\nv 0 1 0\nv 900 900 900\nf 1 2 3\n"
                            "v -2 -1 4\nv -2 -1 6\nv -1 -1 5\nf 1 2 3\n"
                            "v 7 7 7\n");
    ASSERT_EQ(model.GetObjectCount(), 3);
    FitToLeaf(model, false, kLeafSize, 0.0f);
    // x from -2 to 2, z from 0 to 6: 6 units wide already; y from -1.
    for (const ModelObject& object : model.objects) {
        ExpectTransform(object, {1.0f, {2.0f, 1.0f, 0.0f}});
    }
}

TEST(FitToLeaf, LeavesModelsWithoutTrianglesAlone) {
    ObjModel positionsOnly = Loaded("v 5 5 5\nv 6 6 6\n");
    EXPECT_EQ(FitToLeaf(positionsOnly), "");
    ExpectTransform(positionsOnly.objects[0], {0.0f, {0.0f, 0.0f, 0.0f}});
    ObjModel empty;
    EXPECT_EQ(FitToLeaf(empty), "");
    EXPECT_EQ(empty.GetObjectCount(), 0);
}

// What the transform cannot carry: corners that are not finite are left out of the box and named;
// boxes beyond a float scale's reach have their positions scaled by a power of two, exactly, and are
// fitted all the same.
TEST(FitToLeaf, FitsTheFiniteBoxAndSaysWhatItLeftOutOrRescaled) {
    struct Case {
        const char* name;
        const char* obj;
        const char* note;
        double positionFactor; // what the positions were multiplied by
        Transform want;
    };
    const Case cases[] = {
        {"an infinite corner",
         "v 0 0 0\nv 3 0 0\nv 1e39 0 1\nv 0 2 1\nf 1 2 3\nf 1 2 4\n",
         "fitted without the 1 of 6 corners with a coordinate that is not finite",
         1.0f,
         {2.0f, {0.0f, 0.0f, 0.0f}}},
        {"-inf and nan",
         "v -inf 0 0\nv nan 1 1\nv 0 inf 5\nf 1 2 3\n",
         "not fitted: none of its 3 corners has finite coordinates",
         1.0f,
         {0.0f, {0.0f, 0.0f, 0.0f}}},
        // 1.5e-39 across: 6 / 1.5e-39 is past float's range.
        {"narrower than 1e-38",
         "v 0 0 0\nv 1.5e-39 0 0\nv 0 1e-39 1e-39\nf 1 2 3\n",
         "fitted from only 1.5e-39 units across: its positions were scaled up",
         0x1p132,
         {0.0f, {0.0f, 0.0f, 0.0f}}},
        {"from -3e38 to 3e38",
         "v -3e38 -3e38 -3e38\nv 3e38 3e38 3e38\nv 0 3e38 0\nf 1 2 3\n",
         "fitted from 6e+38 units across: its positions were scaled down",
         0x1p-126,
         {0.0f, {0.0f, 0.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjModel model = Loaded(c.obj);
        ObjModel before = Loaded(c.obj);
        EXPECT_EQ(FitToLeaf(model), c.note);
        const Face& face = model.objects[0].faces[0];
        const Face& was = before.objects[0].faces[0];
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) {
                const float want = static_cast<float>(was.corners[i].position[k] * c.positionFactor);
                if (std::isnan(want)) {
                    EXPECT_TRUE(std::isnan(face.corners[i].position[k]));
                } else {
                    EXPECT_EQ(face.corners[i].position[k], want) << i << " " << k;
                }
            }
        }
    }
}

// The models, drawn through their transform, take the middle 80 % of the leaf: x or z from 0.6 to 5.4,
// the other within it, the lowest point at 0; rescaled ones alike.
TEST(FitToLeaf, ModelsTakeTheMiddleOfTheLeafRescaledOnesToo) {
    for (const char* obj : {"v 0 0 0\nv 1.5e-39 0 0\nv 0 1e-39 1e-39\nf 1 2 3\n",
                            "v -3e38 -3e38 -3e38\nv 3e38 3e38 3e38\nv 0 3e38 0\nf 1 2 3\n",
                            "v 10 -5 100\nv 30 5 100\nv 10 0 110\nf 1 2 3\n"}) {
        SCOPED_TRACE(obj);
        ObjModel model = Loaded(obj);
        FitToLeaf(model);
        const ModelObject& object = model.objects[0];
        float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const Vertex& corner : object.faces[0].corners) {
            for (int k = 0; k < 3; ++k) {
                const float placed = object.translation[k] + object.scale[k] * corner.position[k];
                low[k] = std::min(low[k], placed);
                high[k] = std::max(high[k], placed);
            }
        }
        EXPECT_NEAR(low[0], 0.6f, 1e-5f);
        EXPECT_NEAR(low[1], 0.0f, 1e-5f);
        EXPECT_NEAR(low[2], 0.6f, 1e-5f);
        EXPECT_NEAR(std::max(high[0], high[2]), 5.4f, 1e-5f);
        EXPECT_LE(std::min(high[0], high[2]), 5.4f + 1e-5f);
    }
}

// Z up: the turn of -90 degrees about x, and the box taken after it, so that the model's z becomes its
// height and its -y the depth. Without --fit only the turn.
TEST(FitToLeaf, ZUpIsTurnedBeforeTheBoxIsTaken) {
    // x from 0 to 2, y from -3 to 0, z from 10 to 30: turned, x 0..2, height 10..30, depth 0..3.
    const char* obj = "v 0 -3 10\nv 2 0 10\nv 0 0 30\nf 1 2 3\n";
    ObjModel fitted = Loaded(obj);
    EXPECT_EQ(FitToLeaf(fitted, true, kLeafSize, 0.0f), "");
    ExpectTransform(fitted.objects[0], {2.0f, {0.0f, -20.0f, 0.0f}}, -90.0f);
    ObjModel turned = Loaded(obj);
    StandUp(turned);
    ExpectTransform(turned.objects[0], {0.0f, {0.0f, 0.0f, 0.0f}}, -90.0f);
}

} // namespace
