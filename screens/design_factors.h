// The design factors every screen scales its nodes by.
#pragma once

// The horizontal and vertical design factors: a design point (x, y) is the node point
// (x * fx, y * fy). Both are 1 once the launch has fixed My_ScreenSize at 1024 x 768 (and
// before that, so a screen built early is not squashed to nothing).
float designFactorX();
float designFactorY();
