/*
 * Divides the screen by 1024 x 768, or by 768 x 1024 in portrait: 1536 x 2048 gives 2 and 2.
 */
#include "screens/design_factors.h"

#include "app/globals.h"

float designFactorX() {
    const eng::Size s = My_ScreenSize;
    if (s.width <= 0 || s.height <= 0) return 1;
    return s.width / (s.width < s.height ? 768.0f : 1024.0f);
}

float designFactorY() {
    const eng::Size s = My_ScreenSize;
    if (s.width <= 0 || s.height <= 0) return 1;
    return s.height / (s.width > s.height ? 768.0f : 1024.0f);
}
