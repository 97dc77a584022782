// The map quadtree: the default map's shape, small and degenerate maps, division depth, the cell
// hand-down, item placement, and rebuilding (run with LeakSanitizer to catch anything a rebuild drops).
#include "app/app.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Builds maps through World's Init and Generate, or single nodes through Subdivide, then walks the
// resulting tree and compares it with sizes, colours and cells worked out by hand. Walk flattens
// the tree into visits, Leaves filters those, and ExpectSoundTree and Contents turn them into
// checks on structure and on items. World is one shared instance, so the tests that use it begin
// by calling Init or Generate and don't rely on what an earlier test left. Nodes are handled by
// pointer into the live tree, so a list of them is good only until the next rebuild or Clear.
App theApp;

namespace {

// The defaulted comparison lets whole rectangles, and vectors of them, go straight into EXPECT_EQ.
struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// googletest finds this by argument-dependent lookup, so a failed comparison prints "(5, 0) 6 x 5"
// instead of raw bytes. It has to stay in the same namespace as Rect.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ") " << r.w << " x " << r.h;
}

Rect RectOf(const MapNode& n) {
    return {n.x, n.y, n.width, n.height};
}

// The level counts divisions from the starting node, which is 0.
struct Visit {
    const MapNode* node;
    int level;
};

// Every node, parents before children, children in index order.
void Walk(const MapNode& node, int level, std::vector<Visit>& out) {
    // Adding the node before descending gives a depth-first order. The expected leaf lists below
    // depend on it: the leaves of child 0 all come before those of child 1.
    out.push_back({&node, level});
    if (node.split) {
        for (const MapNode* child : node.children) {
            Walk(*child, level + 1, out);
        }
    }
}

std::vector<Visit> Nodes(const MapNode& root) {
    std::vector<Visit> out;
    Walk(root, 0, out);
    return out;
}

// A root that was never divided is itself the one leaf returned.
std::vector<const MapNode*> Leaves(const MapNode& root) {
    std::vector<const MapNode*> out;
    for (const Visit& v : Nodes(root)) {
        if (!v.node->split) {
            out.push_back(v.node);
        }
    }
    return out;
}

std::string ColourName(const Colour& c) {
    const std::pair<const char*, Colour> names[] = {
        {"white", Colour(1, 1, 1, 1)}, {"red", Colour(1, 0, 0, 1)},          {"green", Colour(0, 1, 0, 1)},
        {"blue", Colour(0, 0, 1, 1)},  {"purple", Colour(0.5f, 0, 0.5f, 1)},
    };
    for (const auto& [name, colour] : names) {
        // Exact float comparison works because 0, 0.5 and 1 have exact binary forms. A colour
        // outside the table becomes "other", which still reads well in a failure message.
        if (c.red == colour.red && c.green == colour.green && c.blue == colour.blue &&
            c.alpha == colour.alpha) {
            return name;
        }
    }
    return "other";
}

// What must hold after any build: split nodes have four children inside them, carry the quadrant
// colours and hold no cells; leaves have no children, exactly width * height cells (none for an empty
// side), and together cover every map cell once.
void ExpectSoundTree(const MapNode& root) {
    // The ASSERT checks below leave only this function when they fail; the calling test carries
    // on. The trace names the map in each failure.
    SCOPED_TRACE(testing::Message() << "map " << RectOf(root));
    EXPECT_EQ(ColourName(root.colour), "white");
    // One counter per map cell, row by row. The indexing further down takes the root to sit at (0,
    // 0), so this helper doesn't suit a node placed elsewhere.
    std::vector<int> coverage(static_cast<size_t>(root.width) * root.height, 0);
    const char* quadrants[4] = {"red", "green", "blue", "purple"};
    for (const Visit& v : Nodes(root)) {
        const MapNode& n = *v.node;
        if (n.split) {
            EXPECT_EQ(n.cells, nullptr) << "split node " << RectOf(n) << " holds cells";
            for (int i = 0; i < 4; ++i) {
                const MapNode* c = n.children[i];
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(ColourName(c->colour), quadrants[i]) << "child " << i << " of " << RectOf(n);
                // Touching the parent's far edge is allowed, which also admits children with an
                // empty side, such as the 5 x 0 leaf of the 11 x 1 map.
                EXPECT_TRUE(c->x >= n.x && c->y >= n.y && c->x + c->width <= n.x + n.width &&
                            c->y + c->height <= n.y + n.height)
                    << RectOf(*c) << " outside " << RectOf(n);
            }
            continue;
        }
        for (const MapNode* c : n.children) {
            EXPECT_EQ(c, nullptr) << "leaf " << RectOf(n) << " has a child";
        }
        EXPECT_EQ(n.cells != nullptr, n.width > 0 && n.height > 0) << "leaf " << RectOf(n);
        for (int cy = 0; cy < n.height; ++cy) {
            for (int cx = 0; cx < n.width; ++cx) {
                // Turns a leaf-local cell into a map index. In the 11 x 10 map, cell (1, 2) of the
                // leaf at (5, 5) gives (5 + 2) * 11 + 5 + 1 = 83.
                ++coverage[static_cast<size_t>(n.y + cy) * root.width + n.x + cx];
            }
        }
    }
    // A count of 0 means a gap and 2 an overlap. With a zero-width map the vector is empty, so the
    // division by root.width in the message is never reached.
    for (size_t i = 0; i < coverage.size(); ++i) {
        ASSERT_EQ(coverage[i], 1) << "map cell " << i % root.width << ", " << i / root.width;
    }
}

using Contents_t = std::map<std::pair<int, int>, Cell>;

// The ids of every non-empty leaf cell, keyed by map position.
Contents_t Contents(const MapNode& root) {
    Contents_t out;
    for (const MapNode* leaf : Leaves(root)) {
        // An empty side makes the product 0, so a leaf without cells is skipped before its null
        // array or a zero width could be used.
        for (int i = 0; i < leaf->width * leaf->height; ++i) {
            if (!leaf->cells[i].empty()) {
                out[{leaf->x + i % leaf->width, leaf->y + i / leaf->width}] = leaf->cells[i];
            }
        }
    }
    return out;
}

TEST(WorldMap, DefaultMapShape) {
    World* world = World::Instance();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(World::Instance(), world);
    world->Init();
    const MapNode& root = world->root;
    EXPECT_EQ(RectOf(root), (Rect{0, 0, 100, 100}));
    ExpectSoundTree(root);

    std::map<int, int> perLevel;
    std::map<int, std::set<int>> sidesPerLevel;
    for (const Visit& v : Nodes(root)) {
        ++perLevel[v.level];
        sidesPerLevel[v.level].insert(v.node->width);
        sidesPerLevel[v.level].insert(v.node->height);
        // Sides go 100, 50, 25, then 12 or 13, then 6 or 7. Sides above 10 are still divided, so
        // level 3 splits and level 4 does not.
        EXPECT_EQ(v.node->split, v.level < 4) << RectOf(*v.node);
    }
    EXPECT_EQ(perLevel, (std::map<int, int>{{0, 1}, {1, 4}, {2, 16}, {3, 64}, {4, 256}}));
    const std::map<int, std::set<int>> sides = {{0, {100}}, {1, {50}}, {2, {25}}, {3, {12, 13}}, {4, {6, 7}}};
    EXPECT_EQ(sidesPerLevel, sides);

    // Along each axis: sizes 6, 6, 6, 7 four times over.
    const std::vector<int> corners = {0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93};
    std::set<std::pair<int, int>> seen;
    std::map<std::pair<int, int>, int> sizeCounts;
    int cellTotal = 0;
    for (const MapNode* leaf : Leaves(root)) {
        seen.insert({leaf->x, leaf->y});
        ++sizeCounts[{leaf->width, leaf->height}];
        cellTotal += leaf->width * leaf->height;
        for (int axis = 0; axis < 2; ++axis) {
            int corner = axis == 0 ? leaf->x : leaf->y;
            int size = axis == 0 ? leaf->width : leaf->height;
            size_t k =
                static_cast<size_t>(std::find(corners.begin(), corners.end(), corner) - corners.begin());
            // An unknown corner makes find return the end, so k would be 16. Stopping here keeps
            // such a value out of the size rule below.
            ASSERT_LT(k, corners.size()) << "corner " << corner;
            // Each 25-cell stretch halves to 12 and 13, then to 6, 6, 6 and 7, so every fourth
            // leaf is the wide one: corner 18 has index 3, and 18 + 7 = 25.
            EXPECT_EQ(size, k % 4 == 3 ? 7 : 6) << RectOf(*leaf);
        }
    }
    EXPECT_EQ(seen.size(), 256u);
    // Each axis has twelve sixes and four sevens: 12 * 12 = 144, 12 * 4 = 48 for either mixed
    // shape, and 4 * 4 = 16.
    const std::map<std::pair<int, int>, int> wantSizes = {
        {{6, 6}, 144}, {{7, 6}, 48}, {{6, 7}, 48}, {{7, 7}, 16}};
    EXPECT_EQ(sizeCounts, wantSizes);
    EXPECT_EQ(cellTotal, 10000);

    EXPECT_EQ(Contents(root), (Contents_t{{{0, 0}, {1}}}));
    // The temporary vector dies at the end of this statement, but the node it pointed to belongs
    // to the tree and stays valid.
    const MapNode* first = Leaves(root).front();
    EXPECT_EQ(RectOf(*first), (Rect{0, 0, 6, 6}));
    EXPECT_EQ(first->cells[0], Cell{1});
    const MapNode* last = Leaves(root).back();
    EXPECT_EQ(RectOf(*last), (Rect{93, 93, 7, 7}));
    EXPECT_EQ(ColourName(last->colour), "purple");
}

TEST(WorldMap, SmallAndDegenerateMaps) {
    struct Case {
        int width, height;
        std::vector<Rect> leaves;         // in drawing order
        std::vector<std::string> colours; // of those leaves
    };
    // These sizes sit on both sides of the limit: a side of 10 stays whole and a side of 11
    // divides both axes, even when the other side is 1 or 0. The smaller half comes first, so 11
    // becomes 5 and 6.
    const std::vector<Case> cases = {
        {10, 10, {{0, 0, 10, 10}}, {"white"}},
        {10, 1, {{0, 0, 10, 1}}, {"white"}},
        {11,
         10,
         {{0, 0, 5, 5}, {5, 0, 6, 5}, {0, 5, 5, 5}, {5, 5, 6, 5}},
         {"red", "green", "blue", "purple"}},
        {10,
         11,
         {{0, 0, 5, 5}, {5, 0, 5, 5}, {0, 5, 5, 6}, {5, 5, 5, 6}},
         {"red", "green", "blue", "purple"}},
        // The zero-height halves stay leaves with no cells.
        {11, 1, {{0, 0, 5, 0}, {5, 0, 6, 0}, {0, 0, 5, 1}, {5, 0, 6, 1}}, {"red", "green", "blue", "purple"}},
        // Maps without cells: the items have nowhere to go and are dropped.
        {0, 0, {{0, 0, 0, 0}}, {"white"}},
        {7, 0, {{0, 0, 7, 0}}, {"white"}},
        {0,
         20,
         {{0, 0, 0, 10}, {0, 0, 0, 10}, {0, 10, 0, 10}, {0, 10, 0, 10}},
         {"red", "green", "blue", "purple"}},
    };
    const int items[] = {4, 9, 2, 0};
    World* world = World::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        world->Generate(static_cast<uint16_t>(c.width), static_cast<uint16_t>(c.height), items);
        ExpectSoundTree(world->root);
        std::vector<Rect> leaves;
        std::vector<std::string> colours;
        for (const MapNode* leaf : Leaves(world->root)) {
            leaves.push_back(RectOf(*leaf));
            colours.push_back(ColourName(leaf->colour));
        }
        EXPECT_EQ(leaves, c.leaves);
        EXPECT_EQ(colours, c.colours);
        Contents_t want;
        if (c.width > 0 && c.height > 0) {
            // On the 11 x 1 map the red and blue leaves both start at (0, 0), but red has no
            // height, so the items must turn up in the blue one.
            want[{0, 0}] = {4, 9, 2};
        }
        EXPECT_EQ(Contents(world->root), want);
    }
}

TEST(WorldMap, ItemListsGoIntoTheCornerCellInOrder) {
    // Zero is the terminator, while duplicates and negative ids are kept as given.
    const std::vector<std::pair<std::vector<int>, Cell>> cases = {
        {{0}, {}},
        {{4, 9, 2, 0}, {4, 9, 2}},
        {{1, 0, 7, 0}, {1}}, // the first 0 ends the list
        {{5, 5, -3, 0}, {5, 5, -3}},
    };
    for (const auto& [items, want] : cases) {
        World::Instance()->Generate(100, 100, items.data());
        Contents_t contents = Contents(World::Instance()->root);
        Contents_t expected;
        // Contents leaves out empty cells, so an empty list must give an empty map, not an entry
        // holding an empty cell.
        if (!want.empty()) {
            expected[{0, 0}] = want;
        }
        EXPECT_EQ(contents, expected) << "list of " << items.size() << " entries";
    }
}

// Every parent cell gets a distinct id so that a cell landing in the wrong child or place shows.
MapNode NumberedNode(int x, int y, int width, int height) {
    MapNode node;
    node.x = x;
    node.y = y;
    node.width = width;
    node.height = height;
    // The node starts as an undivided leaf with its own cell array, and the tests release it with
    // Clear.
    node.cells = new Cell[static_cast<size_t>(width) * height];
    for (int i = 0; i < width * height; ++i) {
        // Two ids per cell show that the whole list moves, not just its first entry. Cell 0 holds
        // {1, -1}.
        node.cells[i] = {i + 1, -(i + 1)};
    }
    return node;
}

TEST(WorldMap, SubdivideHandsEveryCellToItsPlace) {
    struct Case {
        int x, y, width, height, depth;
        int leaves;
    };
    // The depth is an upper bound, not a target: with depth 16, 100 x 100 stops at 256 leaves
    // because the sides have dropped to 10 or less. 37 x 11 stops after two divisions, giving 16.
    const std::vector<Case> cases = {
        {0, 0, 100, 100, 1, 4}, // divided once: four 50 x 50 leaves
        {3, 4, 25, 13, 1, 4},   // odd sides, off the origin
        {0, 0, 100, 100, 2, 16}, {0, 0, 100, 100, 16, 256}, {7, 2, 37, 11, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " depth " << c.depth);
        MapNode node = NumberedNode(c.x, c.y, c.width, c.height);
        node.Subdivide(c.depth);
        std::vector<const MapNode*> leaves = Leaves(node);
        EXPECT_EQ(leaves.size(), static_cast<size_t>(c.leaves));
        int seen = 0;
        for (const MapNode* leaf : leaves) {
            for (int cy = 0; cy < leaf->height; ++cy) {
                for (int cx = 0; cx < leaf->width; ++cx) {
                    // Maps the leaf cell back to its index in the undivided node, taking off the
                    // node's own offset. For 25 x 13 at (3, 4), the last leaf starts at (15, 10),
                    // so its first cell was 6 * 25 + 12 = 162 and holds {163, -163}.
                    int origin = (leaf->y - c.y + cy) * c.width + (leaf->x - c.x + cx);
                    ASSERT_EQ(leaf->cells[cy * leaf->width + cx], (Cell{origin + 1, -(origin + 1)}))
                        << "leaf " << RectOf(*leaf) << " cell " << cx << ", " << cy;
                    ++seen;
                }
            }
        }
        // The loop checks the cells it meets; this total shows that none went missing.
        EXPECT_EQ(seen, c.width * c.height);
        if (c.depth == 1) {
            for (const MapNode* leaf : leaves) {
                // Holds for a single division only, since deeper leaves are no longer halves of
                // the starting node. A side of 25 gives 12 at the near edge and 13 beyond it.
                EXPECT_EQ(std::make_pair(leaf->width, leaf->height),
                          std::make_pair(leaf->x == c.x ? c.width / 2 : c.width - c.width / 2,
                                         leaf->y == c.y ? c.height / 2 : c.height - c.height / 2));
            }
        }
        node.Clear();
        EXPECT_FALSE(node.split);
        EXPECT_EQ(node.cells, nullptr);
    }
}

TEST(WorldMap, NoDivisionWithoutDepth) {
    // The node is far above the size limit, so only the depth can be what prevents the split.
    for (int depth : {0, -1}) {
        MapNode node = NumberedNode(0, 0, 100, 100);
        node.Subdivide(depth);
        EXPECT_FALSE(node.split) << depth;
        EXPECT_EQ(node.children[0], nullptr) << depth;
        ASSERT_NE(node.cells, nullptr) << depth;
        // The last cell, index 9999, still has its original ids, so the array was left as it was.
        EXPECT_EQ(node.cells[99 * 100 + 99], (Cell{10000, -10000})) << depth;
        node.Clear();
    }
}

TEST(WorldMap, ClearReleasesTheTreeAndKeepsThePlacement) {
    World* world = World::Instance();
    world->Init();
    world->Clear();
    // The root is a member of World, so this reference survives the Clear calls; only what hangs
    // below it goes away.
    const MapNode& root = world->root;
    EXPECT_FALSE(root.split);
    EXPECT_EQ(root.cells, nullptr);
    for (const MapNode* child : root.children) {
        EXPECT_EQ(child, nullptr);
    }
    EXPECT_EQ(RectOf(root), (Rect{0, 0, 100, 100}));
    EXPECT_EQ(ColourName(root.colour), "white");
    // A cleared leaf without cells clears to the same state again.
    world->Clear();
    EXPECT_FALSE(root.split);
}

TEST(WorldMap, GenerateReplacesThePreviousMap) {
    World* world = World::Instance();
    world->Init();
    // Init places item 1, so a different id here tells new contents from leftovers.
    const int items[] = {3, 0};
    world->Generate(11, 10, items);
    ExpectSoundTree(world->root);
    EXPECT_EQ(Leaves(world->root).size(), 4u);
    EXPECT_EQ(Contents(world->root), (Contents_t{{{0, 0}, {3}}}));

    // Rebuilding over and over: LeakSanitizer reports anything an earlier tree left behind.
    for (int i = 0; i < 20; ++i) {
        world->Init();
        // Alternates between trees of 256 and 16 leaves, so each rebuild replaces a tree of
        // another shape.
        world->Generate(37, 11, items);
    }
    world->Init();
    ExpectSoundTree(world->root);
    EXPECT_EQ(Leaves(world->root).size(), 256u);
    EXPECT_EQ(Contents(world->root), (Contents_t{{{0, 0}, {1}}}));
}

} // namespace
