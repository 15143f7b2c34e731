// The process-wide screen and sound profile every screen reads. Values are the load values;
// the launch sequence and the screens change them as the comments say.
//
// Everything here lives on the main thread except the two squeeze values: the host writes
// them from its own threads (the ScaleMyView callback), so they are atomics. Read them as
// plain numbers: `ScalePixels / 100`, `if (IsScaleWithAnimation)`.
#pragma once

#include <atomic>

#include "engine/base/math.h"

// The design size; (1024, 768) from launch on.
extern eng::Size My_ScreenSize;
// Horizontal correction of some walk-route x positions; 44 from launch on.
extern int I5_Width;
// Sprite and button scale factors; 0.74 and 1.26 from launch on.
extern float BTN_SCALE_X;
extern float BTN_SCALE_Y;
// Percentage of the screen height the game's views occupy (the host's squeeze); never below 1.
extern std::atomic<float> ScalePixels;
// Whether the running screen should animate to the new squeeze at its next frame.
extern std::atomic<bool> IsScaleWithAnimation;
// The music and sound-effect switches; both on at every start, never persisted.
extern bool isPlayBackground;
extern bool isPlaySFX;
// False from the house hub's set-up until the title screen's set-up has run.
extern bool isMainScreen;
// Index of the interface language in the language-code table.
extern int LanguageID;

// The volumes the two switches allow.
constexpr float kMusicVolumeOn = 0.7f;
constexpr float kEffectsVolumeOn = 1.0f;

// Puts every global back to its load value (a fresh process, for tests).
void resetGlobalsToLoadValues();
