// The scene-graph dump: one node and its subtree as one JSON object on one line.
//
// Keys of each node, in this order:
//   "name" (Node::getName), "class" (getClassName), "tag", "z" (local z-order),
//   "pos" [x, y], "scale" [x, y], "rotation" [x, y] (degrees), "opacity" (0..255),
//   "visible" (bool), "actions" (running-action count), "children" [ ... in draw order ].
// Numbers are written in their shortest exact form.
#pragma once

#include <string>

namespace eng {

class Node;

// "null" for a null root.
std::string dumpSceneGraph(const Node* root);

}  // namespace eng
