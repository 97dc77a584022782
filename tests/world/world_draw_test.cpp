// The world's drawing as a call stream: the GL entry points are replaced by recording ones, so the
// exact order, arguments and the copy counter at every call can be checked.
#include "app/app.h"
#include "tests/support/gl_recorder.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

App theApp;

namespace {

struct Leaf {
    int x, y, w, h;
    const char* colour; // glColor4f arguments
};

// A call as these tests compare it: its text and theApp's copy counter when it was made.
struct Drawn {
    std::string text;
    int copies;
};

std::string Num(int v) {
    return std::to_string(v);
}

// One leaf as it must be drawn, given the calls the model makes and the counter before the leaf.
void AppendLeaf(std::vector<Drawn>& out, const Leaf& leaf, const std::vector<Drawn>& model, int before) {
    out.push_back({"glPushMatrix", before});
    out.push_back({"glTranslatef " + Num(leaf.x) + " 0 " + Num(leaf.y), before});
    out.push_back({std::string("glColor4f ") + leaf.colour, before});
    for (const Drawn& call : model) {
        out.push_back({call.text, before + 1});
    }
    const std::string w = Num(leaf.w), h = Num(leaf.h);
    for (const std::string& text :
         {std::string("glBegin GL_QUADS"), std::string("glVertex3f 0 0 0"), "glVertex3f " + w + " 0 0",
          "glVertex3f " + w + " 0 " + h, "glVertex3f 0 0 " + h, std::string("glEnd"),
          std::string("glPopMatrix")}) {
        out.push_back({text, before + 1});
    }
}

// The calls recorded since the last Reset.
std::vector<Drawn> Recorded() {
    std::vector<Drawn> out;
    for (const glrecord::Call& call : glrecord::Calls()) {
        out.push_back({call.text, call.stamp});
    }
    return out;
}

std::vector<Drawn> RecordRender(int startCount) {
    theApp.renderedCopies = startCount;
    glrecord::stamp = [] { return theApp.renderedCopies; };
    glrecord::Reset();
    World::Instance()->Render();
    return Recorded();
}

std::vector<std::string> Texts(const std::vector<Drawn>& calls) {
    std::vector<std::string> out;
    for (const Drawn& c : calls) {
        out.push_back(c.text);
    }
    return out;
}

std::vector<int> Counts(const std::vector<Drawn>& calls) {
    std::vector<int> out;
    for (const Drawn& c : calls) {
        out.push_back(c.copies);
    }
    return out;
}

const char* const white = "1 1 1 1";
const char* const red = "1 0 0 1";
const char* const green = "0 1 0 1";
const char* const blue = "0 0 1 1";
const char* const purple = "0.5 0 0.5 1";

struct MapCase {
    int width, height;
    std::vector<Leaf> leaves;
};

const std::vector<MapCase> smallMaps = {
    {10, 10, {{0, 0, 10, 10, white}}},
    {11, 10, {{0, 0, 5, 5, red}, {5, 0, 6, 5, green}, {0, 5, 5, 5, blue}, {5, 5, 6, 5, purple}}},
    // Zero-height leaves draw a quad without area and still count a copy.
    {11, 1, {{0, 0, 5, 0, red}, {5, 0, 6, 0, green}, {0, 0, 5, 1, blue}, {5, 0, 6, 1, purple}}},
};

void ExpectStreams(const std::vector<Drawn>& model) {
    const int items[] = {1, 0};
    for (const MapCase& map : smallMaps) {
        SCOPED_TRACE(testing::Message() << map.width << " x " << map.height);
        World::Instance()->Generate(static_cast<uint16_t>(map.width), static_cast<uint16_t>(map.height),
                                    items);
        const int start = 5;
        std::vector<Drawn> want = {{"glTranslatef -50 0 -50", start}};
        for (size_t i = 0; i < map.leaves.size(); ++i) {
            AppendLeaf(want, map.leaves[i], model, start + static_cast<int>(i));
        }
        std::vector<Drawn> got = RecordRender(start);
        EXPECT_EQ(Texts(got), Texts(want));
        EXPECT_EQ(Counts(got), Counts(want));
        EXPECT_EQ(theApp.renderedCopies, start + static_cast<int>(map.leaves.size()));
    }
}

TEST(WorldDraw, OneAndFourLeafStreamsWithAnEmptyModel) {
    theApp.model.objects.clear();
    ExpectStreams({});
}

TEST(WorldDraw, TheModelIsDrawnOnceAfterTheCountAndBeforeTheQuad) {
    ModelObject object;
    Face face;
    for (int i = 0; i < 3; ++i) {
        face.corners[i].position[0] = static_cast<float>(i + 1);
        face.corners[i].position[2] = 2.0f;
    }
    object.faces.push_back(face);
    theApp.model.objects = {object};
    glrecord::Reset();
    theApp.model.Render();
    const std::vector<Drawn> model = Recorded();
    ASSERT_FALSE(model.empty());
    ExpectStreams(model);
    theApp.model.objects.clear();
}

TEST(WorldDraw, DefaultMapDrawsEveryLeafOnceInTreeOrder) {
    theApp.model.objects.clear();
    World::Instance()->Init();
    std::vector<Drawn> got = RecordRender(0);
    EXPECT_EQ(theApp.renderedCopies, 256);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().text, "glTranslatef -50 0 -50");

    // The shift stays in effect: every other call sits inside one push/pop pair per leaf.
    int depth = 0;
    int quads = 0;
    std::vector<std::string> leafTranslates;
    for (size_t i = 1; i < got.size(); ++i) {
        const std::string& t = got[i].text;
        if (t == "glPushMatrix") {
            EXPECT_EQ(++depth, 1) << i;
        } else if (t == "glPopMatrix") {
            EXPECT_EQ(--depth, 0) << i;
        } else {
            EXPECT_EQ(depth, 1) << t;
        }
        if (t == "glBegin GL_QUADS") {
            ++quads;
        }
        if (t.rfind("glTranslatef", 0) == 0) {
            leafTranslates.push_back(t);
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(quads, 256);
    ASSERT_EQ(leafTranslates.size(), 256u);
    // Tree order: the first leaves are the four of the corner group, the last is the far corner.
    EXPECT_EQ(std::vector<std::string>(leafTranslates.begin(), leafTranslates.begin() + 4),
              (std::vector<std::string>{"glTranslatef 0 0 0", "glTranslatef 6 0 0", "glTranslatef 0 0 6",
                                        "glTranslatef 6 0 6"}));
    EXPECT_EQ(leafTranslates.back(), "glTranslatef 93 0 93");

    std::vector<Drawn> first(got.begin() + 1, got.begin() + 11);
    std::vector<Drawn> last(got.end() - 10, got.end());
    std::vector<Drawn> wantFirst, wantLast;
    AppendLeaf(wantFirst, {0, 0, 6, 6, red}, {}, 0);
    AppendLeaf(wantLast, {93, 93, 7, 7, purple}, {}, 255);
    EXPECT_EQ(Texts(first), Texts(wantFirst));
    EXPECT_EQ(Texts(last), Texts(wantLast));
    EXPECT_EQ(Counts(last), Counts(wantLast));
}

} // namespace
