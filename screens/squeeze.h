// The view squeeze every full screen shares: the host may shrink the game's views vertically
// (it sets ScalePixels and IsScaleWithAnimation from its own thread); a screen keeps its top
// edge in place and leaves the freed strip at the bottom.
#pragma once

namespace eng {
class Node;
}

// At set-up: take the current squeeze at once.
void applySqueezeNow(eng::Node* screen);
// Every frame: when the host has asked, animate to the new squeeze over 0.5 s, once per request.
void animateSqueezeIfAsked(eng::Node* screen);
// The vertical scale the squeeze asks for (ScalePixels / 100).
float squeezeScale();
