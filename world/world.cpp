// Placeholder until the world lands.
#include "world/world.h"

void MapNode::Subdivide(int) {}
void MapNode::Clear() {}
void MapNode::Render() const {}
void World::Init() {}
void World::Generate(uint16_t, uint16_t, const int*) {}
void World::Clear() {}
void World::Render() const {}
