// The scene-graph dump: one node and its subtree as one JSON object on one line.
//
// Keys of each node, in this order:
//   "name" (Node::getName), "class" (getClassName), "tag", "z" (local z-order),
//   "pos" [x, y], "scale" [x, y], "rotation" [x, y] (degrees), "opacity" (0..255),
//   "visible" (bool), "actions" (running-action count),
//   "box" [x0, y0, x1, y1]: the bounding box in design (world) coordinates (for a skeleton
//   node, the box of its current pose), so a script can find where to touch,
//   "texture" (sprites only): the picture's asset name as opened, null without one,
//   "children" [ ... in draw order ].
// Numbers are written in their shortest exact form.
#pragma once

#include <string>

namespace eng {

class Node;

// "null" for a null root.
std::string dumpSceneGraph(const Node* root);

}  // namespace eng
