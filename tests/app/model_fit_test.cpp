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

void ExpectTransform(const ModelObject& object, const Transform& want) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(object.scale[k], want.scale) << object.name;
        EXPECT_FLOAT_EQ(object.translation[k], want.shift[k]) << object.name << " axis " << k;
    }
    EXPECT_EQ(object.rotationAngle, 0.0f);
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
        FitToLeaf(model);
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
    FitToLeaf(model);
    // x from -2 to 2, z from 0 to 6: 6 units wide already; y from -1.
    for (const ModelObject& object : model.objects) {
        ExpectTransform(object, {1.0f, {2.0f, 1.0f, 0.0f}});
    }
}

TEST(FitToLeaf, LeavesModelsWithoutTrianglesOrWithAnEndlessBoxAlone) {
    const float huge = std::numeric_limits<float>::infinity();
    ObjModel positionsOnly = Loaded("v 5 5 5\nv 6 6 6\n");
    ObjModel endless = Loaded("v 0 0 0\nv 1 0 0\nv 0 1 1\nf 1 2 3\n");
    endless.objects[0].faces[0].corners[1].position[0] = huge;
    for (ObjModel* model : {&positionsOnly, &endless}) {
        FitToLeaf(*model);
        ExpectTransform(model->objects[0], {0.0f, {0.0f, 0.0f, 0.0f}});
    }
    ObjModel empty;
    FitToLeaf(empty);
    EXPECT_EQ(empty.GetObjectCount(), 0);
}

} // namespace
