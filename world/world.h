// The map of cells as a quadtree of coloured regions, and its drawing: one ground quad and one copy of
// the application's model per leaf. Nodes are released by Clear, never by destructors.
#pragma once

#include "engine/colour.h"
#include "engine/singleton.h"

#include <cstdint>
#include <vector>

// Item ids of one map cell; ids are nonzero.
typedef std::vector<int> Cell;

class MapNode {
  public:
    void Subdivide(int depth);
    void Clear();
    void Render() const;
    // A leaf's drawing around its copy of the model: BeginLeaf moves the matrix to the leaf's corner and
    // makes its colour current, EndLeaf draws its ground quad and restores the matrix. The copy's
    // lighting is the caller's, between the two.
    void BeginLeaf() const;
    void EndLeaf() const;
    // The leaves of the subtree in drawing order.
    void CollectLeaves(std::vector<const MapNode*>& leaves) const;

    bool split = false;
    MapNode* children[4] = {nullptr, nullptr, nullptr, nullptr};
    Colour colour;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Cell* cells = nullptr; // width * height cells, row-major
};

class World : public Singleton<World> {
  public:
    ~World() override = default;

    void Init();
    // items ends with a 0.
    void Generate(uint16_t width, uint16_t height, const int* items);
    void Clear();
    void Render() const;
    // The world's fixed offset, the first step of Render.
    void ApplyOrigin() const;

    MapNode root;
};
