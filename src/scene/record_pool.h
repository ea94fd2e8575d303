#pragma once
// Memory for the scene's records (objects and graphics): blocks of one size class cut from
// large chunks. A location's tree, made in one go, then lies together in memory instead of
// between the parser's nodes and strings, which a frame's walk over tens of thousands of
// objects feels in every cache and page lookup; and a freed record's block goes to a later
// record of its size, wherever the record lived (records are deleted one by one and move
// between trees). Chunks are kept for reuse while the program runs.
#include <cstddef>

void* AllocateSceneRecord(std::size_t size);
// size: the one given to AllocateSceneRecord (the dynamic type's size).
void FreeSceneRecord(void* p, std::size_t size);
