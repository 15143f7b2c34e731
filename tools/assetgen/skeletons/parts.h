// The painted parts of the characters. Each function returns the painter of one region; the
// sizes beside them are the regions' sizes in pixels (= skeleton units).
//
// Front heads share one layout in the head bone's space (y up): head picture centred at
// (0, 120), eyes at (+-80, 130), nose at (0, 62), mouth centred at (0, 22), cheeks at (+-125, 40).
#pragma once

#include "tools/assetgen/skeletons/paint.h"
#include "tools/assetgen/skeletons/rig.h"

namespace skelgen::parts {

// Front head pieces.
inline constexpr int kHeadW = 390, kHeadH = 340;      // head, centred at (0, 120)
inline constexpr int kPatchW = 300, kPatchH = 190;    // eye patches and nose, at (0, 110)
inline constexpr int kEyesW = 300, kEyesH = 120;      // eyes, pupils, lids, at (0, 130)
inline constexpr int kMouthW = 140, kMouthH = 90;     // mouths, at (0, 22)
inline constexpr int kCheeksW = 330, kCheeksH = 70;   // cheeks, at (0, 40)
inline constexpr int kEarW = 124, kEarH = 118;

RegionPainter head(const paint::Colour& light, const paint::Colour& dark);
RegionPainter headTint(const paint::Colour& tint);  // same outline as head(), for overlays
RegionPainter eyePatches();
RegionPainter ear(bool far = false);

enum class Eyes { Open, Closed, Happy, Dizzy, Squeeze };
RegionPainter eyes(Eyes kind);
RegionPainter pupils();
enum class Lids { Sad, Half };
RegionPainter lids(Lids kind);

enum class Mouth { Smile, Grin, O, Sad, Flat, Munch, Ouch, Tongue, Wavy };
RegionPainter mouth(Mouth kind);
RegionPainter cheeks();

// Little extras.
RegionPainter tear();                                  // 40 x 60
RegionPainter sweat();                                 // 46 x 66
RegionPainter dizzyStars();                            // 260 x 260, spun on a flattened bone
RegionPainter steam();                                 // 220 x 150
RegionPainter bow();                                   // 160 x 104
RegionPainter glass();                                 // 110 x 140, the warm drink
RegionPainter bottle();                                // 104 x 170, sweets in a bottle
RegionPainter air();                                   // 200 x 120, a puff of breath

// Bodies and limbs.
RegionPainter bodyFront();                             // 384 x 372
RegionPainter bodyBack();                              // 384 x 372
RegionPainter dress();                                 // 400 x 200
RegionPainter leg(bool soles);                         // 124 x 184
RegionPainter arm(bool far = false);                   // 112 x 240
RegionPainter tail();                                  // 76 x 76
RegionPainter headBack();                              // kHeadW x kHeadH

// Side view (facing left).
inline constexpr int kSideHeadW = 430, kSideHeadH = 340;
RegionPainter headSide();
RegionPainter bodySide();                              // 340 x 372
RegionPainter legSide(bool far);                       // 140 x 186
RegionPainter eyeSide(Eyes kind);                      // 84 x 84
RegionPainter mouthSide(Mouth kind);                   // 96 x 76
RegionPainter cheekSide(bool puffed);                  // 120 x 100

// The bird.
RegionPainter birdBody();                              // 250 x 230
RegionPainter birdHead();                              // 210 x 196
RegionPainter birdEyes(Eyes kind);                     // 130 x 64
RegionPainter birdPupils();                            // 130 x 64
RegionPainter birdBeak(bool open);                     // 64 x 72
RegionPainter birdWing(bool left);                     // 110 x 140
RegionPainter birdTail();                              // 130 x 110
RegionPainter birdLeg();                               // 56 x 64
RegionPainter birdCrest();                             // 80 x 84

}  // namespace skelgen::parts
