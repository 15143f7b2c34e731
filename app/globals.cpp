/*
 * Defines the shared screen, sound and language values and their reset.
 */
#include "app/globals.h"

eng::Size My_ScreenSize{0, 0};
int I5_Width = 0;
float BTN_SCALE_X = 1.0f;
float BTN_SCALE_Y = 1.0f;
std::atomic<float> ScalePixels{100.0f};
std::atomic<bool> IsScaleWithAnimation{false};
bool isPlayBackground = true;
bool isPlaySFX = true;
bool isMainScreen = true;
int LanguageID = 10;

// Repeats the initialisers above by hand, so a changed load value must be changed in both places.
void resetGlobalsToLoadValues() {
    My_ScreenSize = eng::Size(0, 0);
    I5_Width = 0;
    BTN_SCALE_X = 1.0f;
    BTN_SCALE_Y = 1.0f;
    ScalePixels = 100.0f;
    IsScaleWithAnimation = false;
    isPlayBackground = true;
    isPlaySFX = true;
    isMainScreen = true;
    LanguageID = 10;
}
