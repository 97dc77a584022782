// Building, releasing and drawing the map quadtree. Nothing reads the cells after the build; they are
// kept so that a region knows its contents. Render reaches the model, its lighting and the copy counter
// through theApp; a leaf's own drawing (BeginLeaf, EndLeaf) needs none of them.
#include "world/world.h"

#include "app/app.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdlib>
#include <ctime>

namespace {

// Quadrant colours: low x/low y, high x/low y, low x/high y, high x/high y.
const Colour quadrantColours[4] = {
    Colour(1.0f, 0.0f, 0.0f, 1.0f),
    Colour(0.0f, 1.0f, 0.0f, 1.0f),
    Colour(0.0f, 0.0f, 1.0f, 1.0f),
    Colour(0.5f, 0.0f, 0.5f, 1.0f),
};

// Counted in size_t: two 16-bit sides multiply past the range of int. A side of 0 gets no array at all,
// so that "has cells" and "has a cell (0, 0)" mean the same.
Cell* NewCells(int width, int height) {
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    return count > 0 ? new Cell[count] : nullptr;
}

// Copies a node's cells into its four children, row by row, which visits them in index order.
void HandDownCells(const Cell* source, int width, int height, MapNode* const children[4]) {
    int halfW = width / 2;
    int halfH = height / 2;
    for (int ly = 0; ly < height; ++ly) {
        for (int lx = 0; lx < width; ++lx, ++source) {
            MapNode* child = children[(lx < halfW ? 0 : 1) + (ly < halfH ? 0 : 2)];
            size_t cx = static_cast<size_t>(lx < halfW ? lx : lx - halfW);
            size_t cy = static_cast<size_t>(ly < halfH ? ly : ly - halfH);
            child->cells[cy * static_cast<size_t>(child->width) + cx] = *source;
        }
    }
}

} // namespace

void MapNode::Subdivide(int depth) {
    if (depth <= 0) {
        return;
    }
    if (width <= 10 && height <= 10) {
        return;
    }

    int halfW = width / 2;
    int halfH = height / 2;
    const int childX[4] = {x, x + halfW, x, x + halfW};
    const int childY[4] = {y, y, y + halfH, y + halfH};
    const int childW[4] = {halfW, width - halfW, halfW, width - halfW};
    const int childH[4] = {halfH, halfH, height - halfH, height - halfH};
    for (int i = 0; i < 4; ++i) {
        MapNode* child = new MapNode;
        child->colour = quadrantColours[i];
        child->x = childX[i];
        child->y = childY[i];
        child->width = childW[i];
        child->height = childH[i];
        child->cells = NewCells(childW[i], childH[i]);
        children[i] = child;
    }

    if (cells) {
        HandDownCells(cells, width, height, children);
        delete[] cells;
        cells = nullptr;
    }
    split = true;

    if (depth - 1 > 0) {
        for (MapNode* child : children) {
            child->Subdivide(depth - 1);
        }
    }
}

void MapNode::Clear() {
    delete[] cells;
    cells = nullptr;
    if (split) {
        for (MapNode*& child : children) {
            if (child) {
                child->Clear();
                delete child;
                child = nullptr;
            }
        }
        split = false;
    }
}

void MapNode::Render() const {
    if (split) {
        for (const MapNode* child : children) {
            child->Render();
        }
        return;
    }

    BeginLeaf();
    theApp.BeginModelCopy();
    ++theApp.renderedCopies;
    theApp.model.Render();
    theApp.EndModelCopy();
    EndLeaf();
}

void MapNode::BeginLeaf() const {
    glPushMatrix();
    glTranslatef(static_cast<float>(x), 0.0f, static_cast<float>(y));
    colour.Apply();
}

void MapNode::EndLeaf() const {
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    glBegin(GL_QUADS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(w, 0.0f, 0.0f);
    glVertex3f(w, 0.0f, h);
    glVertex3f(0.0f, 0.0f, h);
    glEnd();
    glPopMatrix();
}

void MapNode::CollectLeaves(std::vector<const MapNode*>& leaves) const {
    if (!split) {
        leaves.push_back(this);
        return;
    }
    for (const MapNode* child : children) {
        child->CollectLeaves(leaves);
    }
}

void World::Init() {
    int m[1600] = {1};
    Generate(100, 100, m);
}

void World::Generate(uint16_t width, uint16_t height, const int* items) {
    srand(static_cast<unsigned>(time(nullptr)));
    Clear();

    root.colour = Colour(1.0f, 1.0f, 1.0f, 1.0f);
    root.x = 0;
    root.y = 0;
    root.width = width;
    root.height = height;
    root.cells = NewCells(width, height);

    // The placement position never advances: every item goes into cell (0, 0). A map with a side of 0
    // has no such cell and drops the items.
    if (root.cells && items) {
        for (const int* item = items; *item != 0; ++item) {
            root.cells[0].push_back(*item);
        }
    }

    root.Subdivide(16);
}

void World::Clear() {
    root.Clear();
}

void World::Render() const {
    ApplyOrigin();
    root.Render();
}

void World::ApplyOrigin() const {
    glTranslatef(-50.0f, 0.0f, -50.0f);
}
