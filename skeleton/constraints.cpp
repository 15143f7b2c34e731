// Bone world transforms and the three constraints (IK, transform, path).
//
// Every step is computed in float, in the order the editor's own runtime computes it, so that
// poses agree with what the artist saw to the last few bits even where a path constraint
// multiplies rounding over many bones.
#include <algorithm>
#include <cmath>

#include "skeleton/angles.h"
#include "skeleton/skeleton.h"

namespace skel {
namespace {

constexpr float kPi = 3.1415926535897932385f;
constexpr float kPi2 = kPi * 2;
constexpr float kDegRad = kPi / 180;
constexpr float kRadDeg = 180 / kPi;

// Float sine and cosine: within an ulp of the double ones rounded, at a fraction of the cost
// (bone transforms are most of a frame's work).
float cosDeg(float d) { return std::cos(d * kDegRad); }
float sinDeg(float d) { return std::sin(d * kDegRad); }
// This and the four below compute in double and round once to float, unlike cosDeg and sinDeg.
// They share their names with C library functions, but unqualified calls inside this namespace
// find these first.
float atan2f(float y, float x) { return float(std::atan2(double(y), double(x))); }
float cosf(float r) { return float(std::cos(double(r))); }
float sinf(float r) { return float(std::sin(double(r))); }
float acosf(float v) { return float(std::acos(double(v))); }
float sqrtf(float v) { return float(std::sqrt(double(v))); }

// One turn at most back into [-180, 180] (or [-pi, pi]).
float once180(float r) { return r > 180 ? r - 360 : r < -180 ? r + 360 : r; }
// Enough for the difference of two atan2 results, which is at most two pi either way. For example
// 3.5 becomes about -2.78, the same direction reached by the shorter turn.
float oncePi(float r) { return r > kPi ? r - kPi2 : r < -kPi ? r + kPi2 : r; }

// Left-multiplies the bone's matrix by a rotation of r radians.
void rotateWorld(Bone& b, float r) {
    // Only the axes turn. worldX and worldY stay, so the bone rotates about its own origin.
    float cs = cosf(r), sn = sinf(r);
    // Copied first, because each new entry mixes two old ones and overwriting in place would feed
    // new values into the later lines.
    float a = b.a, bb = b.b, c = b.c, d = b.d;
    b.a = cs * a - sn * c;
    b.b = cs * bb - sn * d;
    b.c = sn * a + cs * c;
    b.d = sn * bb + cs * d;
}

}  // namespace

// Stores the given local values as the applied pose and builds the world matrix from them. The
// columns (a, c) and (b, d) are the bone's x and y axes in world space. The parent's matrix is
// read as it stands, so parents have to be updated before their children.
void Skeleton::updateBone(Bone& bone, float x, float y, float rotation, float scaleX, float scaleY, float shearX,
                          float shearY) {
    bone.ax = x; bone.ay = y; bone.arotation = rotation;
    bone.ascaleX = scaleX; bone.ascaleY = scaleY;
    bone.ashearX = shearX; bone.ashearY = shearY;
    bone.appliedValid = true;
    const float sx = skeletonScaleX, sy = skeletonScaleY;
    if (bone.parent < 0) {  // the root takes the skeleton's place and scale, whatever its mode
        // The y axis stands 90 degrees ahead of the x axis, plus the shear. With no shear the two
        // are at right angles.
        float rotationY = rotation + 90 + shearY;
        bone.a = cosDeg(rotation + shearX) * scaleX * sx;
        bone.b = cosDeg(rotationY) * scaleY * sx;
        bone.c = sinDeg(rotation + shearX) * scaleX * sy;
        bone.d = sinDeg(rotationY) * scaleY * sy;
        bone.worldX = x * sx + skeletonX;
        bone.worldY = y * sy + skeletonY;
        return;
    }
    // The skeleton's scale entered at the root and is already part of the parent's matrix. Normal
    // mode therefore returns without scaling, while the other modes take their axes free of it and
    // have it multiplied in after the switch.
    const Bone& p = bones[size_t(bone.parent)];
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    bone.worldX = pa * x + pb * y + p.worldX;
    bone.worldY = pc * x + pd * y + p.worldY;
    switch (bone.data->transformMode) {
    case TransformMode::Normal: {
        float rotationY = rotation + 90 + shearY;
        float la = cosDeg(rotation + shearX) * scaleX, lb = cosDeg(rotationY) * scaleY;
        float lc = sinDeg(rotation + shearX) * scaleX, ld = sinDeg(rotationY) * scaleY;
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
        return;
    }
    case TransformMode::OnlyTranslation: {
        // The parent decides the position, set above, but not the axes, which come from the bone's
        // own rotation, scale and shear.
        float rotationY = rotation + 90 + shearY;
        bone.a = cosDeg(rotation + shearX) * scaleX;
        bone.b = cosDeg(rotationY) * scaleY;
        bone.c = sinDeg(rotation + shearX) * scaleX;
        bone.d = sinDeg(rotationY) * scaleY;
        break;
    }
    case TransformMode::NoRotationOrReflection: {
        // Keep the parent's scale along its x axis and its area, drop its rotation.
        float s = pa * pa + pc * pc, prx;
        if (s > 0.0001f) {
            // Now the parent's y length over its x length, if its axes are at right angles. The
            // absolute value removes a mirroring.
            s = std::fabs(pa * pd - pb * pc) / s;
            pa /= sx;
            pc /= sy;
            // With the minus sign used for pb below, the second axis is the first turned by 90
            // degrees and stretched by s, so the rebuilt parent has no skew.
            pb = pc * s;
            pd = pa * s;
            prx = atan2f(pc, pa) * kRadDeg;
        } else {
            // The parent's x axis has collapsed and has no direction, so the angle is taken from
            // its y axis instead.
            pa = 0;
            pc = 0;
            prx = 90 - atan2f(pd, pb) * kRadDeg;
        }
        // The parent's own angle is subtracted here and comes back through pa and pc, so the two
        // cancel. With an unscaled parent turned by 90 and a bone rotation of 30, rx is -60 and
        // the x axis comes out as (0.866, 0.5), which is 30 degrees.
        float rx = rotation + shearX - prx, ry = rotation + shearY - prx + 90;
        float la = cosDeg(rx) * scaleX, lb = cosDeg(ry) * scaleY;
        float lc = sinDeg(rx) * scaleX, ld = sinDeg(ry) * scaleY;
        bone.a = pa * la - pb * lc;
        bone.b = pa * lb - pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // Follow the direction the parent gives the bone's x axis, at unit length.
        float cs = cosDeg(rotation), sn = sinDeg(rotation);
        float za = (pa * cs + pb * sn) / sx;
        float zc = (pc * cs + pd * sn) / sy;
        float s = sqrtf(za * za + zc * zc);
        // An axis that is almost zero is not inverted, as that would turn rounding noise into a
        // direction. It is multiplied by its tiny length and stays near zero.
        if (s > 0.00001f) s = 1 / s;
        za *= s;
        zc *= s;
        // Measured again after normalizing: about 1 normally, near 0 for a collapsed axis. It
        // becomes the length of the y axis below, so both collapse together.
        s = sqrtf(za * za + zc * zc);
        // Only plain NoScale keeps a mirroring from the parents. The sign of the determinant is
        // compared with the one the skeleton's scale causes by itself, so flipping the whole
        // skeleton on one axis does not count as a mirrored parent.
        if (bone.data->transformMode == TransformMode::NoScale &&
            (pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0)))
            s = -s;
        // The y axis is built as the x axis turned by a quarter turn, which drops the parent's
        // skew.
        float r = kPi / 2 + atan2f(zc, za);
        float zb = cosf(r) * s, zd = sinf(r) * s;
        // The rotation is already in za and zc, so only the bone's own shear and scale are left to
        // apply.
        float la = cosDeg(shearX) * scaleX, lb = cosDeg(90 + shearY) * scaleY;
        float lc = sinDeg(shearX) * scaleX, ld = sinDeg(90 + shearY) * scaleY;
        bone.a = za * la + zb * lc;
        bone.b = za * lb + zb * ld;
        bone.c = zc * la + zd * lc;
        bone.d = zc * lb + zd * ld;
        break;
    }
    }
    // The modes that leave the switch by break get the skeleton's scale here: sx on the world x
    // row, sy on the world y row.
    bone.a *= sx;
    bone.b *= sx;
    bone.c *= sy;
    bone.d *= sy;
}

// Goes the other way from updateBone: local values are derived from a world matrix that a
// constraint has changed directly. The parent's matrix is read too and must be the one the bone is
// meant to be relative to.
void Skeleton::updateAppliedTransform(Bone& bone) {
    bone.appliedValid = true;
    float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
    if (bone.parent < 0) {
        bone.ax = bone.worldX;
        bone.ay = bone.worldY;
        bone.arotation = atan2f(c, a) * kRadDeg;
        bone.ascaleX = sqrtf(a * a + c * c);
        bone.ascaleY = sqrtf(b * b + d * d);
        bone.ashearX = 0;
        bone.ashearY = atan2f(a * b + c * d, a * d - b * c) * kRadDeg;
        return;
    }
    const Bone& p = bones[size_t(bone.parent)];
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    // The parent's matrix is inverted, so its determinant must not be zero.
    float pid = 1 / (pa * pd - pb * pc);
    float dx = bone.worldX - p.worldX, dy = bone.worldY - p.worldY;
    bone.ax = dx * pd * pid - dy * pb * pid;
    bone.ay = dy * pa * pid - dx * pc * pid;
    // Entries of the parent's inverse, with the signs of ib and ic applied in the next line. ra to
    // rd is then the bone's matrix as seen from the parent.
    float ia = pid * pd, id = pid * pa, ib = pid * pb, ic = pid * pc;
    float ra = ia * a - ib * c, rb = ia * b - ib * d, rc = id * c - ic * a, rd = id * d - ic * b;
    // A matrix has no separate trace of shearX. The rotation below is the full angle of the x
    // axis, so whatever shearX there was is now part of it.
    bone.ashearX = 0;
    bone.ascaleX = sqrtf(ra * ra + rc * rc);
    if (bone.ascaleX > 0.0001f) {
        float det = ra * rd - rb * rc;
        bone.ascaleY = det / bone.ascaleX;
        bone.ashearY = atan2f(ra * rb + rc * rd, det) * kRadDeg;
        bone.arotation = atan2f(rc, ra) * kRadDeg;
    } else {
        bone.ascaleX = 0;
        bone.ascaleY = sqrtf(rb * rb + rd * rd);
        bone.ashearY = 0;
        // Without a usable x axis the rotation is read from the y axis, which normally stands 90
        // degrees ahead of it.
        bone.arotation = 90 - atan2f(rd, rb) * kRadDeg;
    }
}

// --- IK ----------------------------------------------------------------------------------

namespace {

struct IkSolver {
    Skeleton& sk;

    // Turns one bone so that its x axis points at the target, and can change its length to reach
    // it. The bone needs a parent. Position and shear are kept, and only this bone's world matrix
    // is rebuilt, not those of its children.
    void one(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform, float alpha) {
        if (!bone.appliedValid) sk.updateAppliedTransform(bone);
        const Bone& p = sk.bones[size_t(bone.parent)];
        float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
        // Begins with minus the bone's current angle. Adding the target's angle further down
        // leaves just the turn still missing, which is the part that alpha scales.
        float rotationIK = -bone.ashearX - bone.arotation, tx, ty;
        switch (bone.data->transformMode) {
        case TransformMode::OnlyTranslation:
            // The axes of such a bone do not depend on its parent, so the target is taken relative
            // to the bone in world space.
            tx = targetX - bone.worldX;
            ty = targetY - bone.worldY;
            break;
        case TransformMode::NoRotationOrReflection: {
            float s = std::fabs(pa * pd - pb * pc) / (pa * pa + pc * pc);
            float sa = pa / sk.skeletonScaleX, sc = pc / sk.skeletonScaleY;
            // Rebuilds the parent's y axis as updateBone does for this mode: at right angles to
            // the x axis and without mirroring. The parent's angle is added because updateBone
            // subtracts it.
            pb = -sc * s * sk.skeletonScaleX;
            pd = sa * s * sk.skeletonScaleY;
            rotationIK += atan2f(sc, sa) * kRadDeg;
            [[fallthrough]];
        }
        default: {
            // Takes the target into the parent's space, where the bone's rotation is measured, and
            // then relative to the bone's origin.
            float x = targetX - p.worldX, y = targetY - p.worldY;
            float det = pa * pd - pb * pc;
            tx = (x * pd - y * pb) / det - bone.ax;
            ty = (y * pa - x * pc) / det - bone.ay;
        }
        }
        rotationIK += atan2f(ty, tx) * kRadDeg;
        // With a negative scale the bone extends against its x axis, so it has to face away from
        // the target to reach it.
        if (bone.ascaleX < 0) rotationIK += 180;
        // Picks the shorter way before mixing. A bone at 170 with a target at -170 gives -340,
        // which becomes a turn of 20.
        rotationIK = once180(rotationIK);
        float sx = bone.ascaleX, sy = bone.ascaleY;
        if (compress || stretch) {
            switch (bone.data->transformMode) {
            case TransformMode::NoScale:
            case TransformMode::NoScaleOrReflection:
                // These modes ignore the parent's scale, so the distance to compare with the
                // bone's length is the one in world space.
                tx = targetX - bone.worldX;
                ty = targetY - bone.worldY;
                break;
            default: break;
            }
            float b = bone.data->length * sx, dd = sqrtf(tx * tx + ty * ty);
            if (((compress && dd < b) || (stretch && dd > b)) && b > 0.0001f) {
                // Blends from no change to an exact fit. A length of 50, a distance of 75 and an
                // alpha of 0.5 give 1.25. The check on b keeps a bone without length out of the
                // division.
                float s = (dd / b - 1) * alpha + 1;
                sx *= s;
                if (uniform) sy *= s;
            }
        }
        sk.updateBone(bone, bone.ax, bone.ay, bone.arotation + rotationIK * alpha, sx, sy, bone.ashearX, bone.ashearY);
    }

    // Places two chained bones so that the child's tip reaches the target, with bendDir choosing
    // the side of the bend. The work is done in the space of the parent's own parent, so the upper
    // bone must not be the root, and the child must hang directly on it.
    void two(Bone& parent, Bone& child, float targetX, float targetY, int bendDir, bool stretch, float softness,
             float alpha) {
        if (alpha == 0) {
            sk.updateBone(child);
            return;
        }
        if (!parent.appliedValid) sk.updateAppliedTransform(parent);
        if (!child.appliedValid) sk.updateAppliedTransform(child);
        float px = parent.ax, py = parent.ay, psx = parent.ascaleX, sx = psx, psy = parent.ascaleY;
        float csx = child.ascaleX;
        // The solver below works with positive scales. Signs are moved into half turns (os1, os2)
        // and into s2, the direction in which the child's angle counts, and are put back when the
        // rotations are written.
        int os1, os2, s2;
        if (psx < 0) {
            psx = -psx;
            os1 = 180;
            s2 = -1;
        } else {
            os1 = 0;
            s2 = 1;
        }
        if (psy < 0) {
            psy = -psy;
            s2 = -s2;
        }
        if (csx < 0) {
            csx = -csx;
            os2 = 180;
        } else {
            os2 = 0;
        }
        float cx = child.ax, cy, cwx, cwy, a = parent.a, b = parent.b, c = parent.c, d = parent.d;
        // With equal x and y scale the child's tip moves on a circle, and with unequal scale on an
        // ellipse. The second case needs the child on the parent's x axis, so its y offset is set
        // to 0 there and also written that way at the end.
        bool u = std::fabs(psx - psy) <= 0.0001f;
        if (!u) {
            cy = 0;
            cwx = a * cx + parent.worldX;
            cwy = c * cx + parent.worldY;
        } else {
            cy = child.ay;
            cwx = a * cx + b * cy + parent.worldX;
            cwy = c * cx + d * cy + parent.worldY;
        }
        const Bone& pp = sk.bones[size_t(parent.parent)];
        a = pp.a;
        b = pp.b;
        c = pp.c;
        d = pp.d;
        float id = 1 / (a * d - b * c), x = cwx - pp.worldX, y = cwy - pp.worldY;
        // Vector from the parent's origin to the child's origin. Its length l1 serves as the upper
        // bone's length, so a child that does not sit at the parent's tip works as well.
        float dx = (x * d - y * b) * id - px, dy = (y * a - x * c) * id - py;
        float l1 = sqrtf(dx * dx + dy * dy), l2 = child.data->length * csx, a1, a2;
        // Both origins coincide and the formulas below would divide by l1. The parent alone is
        // aimed at the target, and the child's rotation is set to 0.
        if (l1 < 0.0001f) {
            one(parent, targetX, targetY, false, stretch, false, alpha);
            sk.updateBone(child, cx, cy, 0, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
            return;
        }
        x = targetX - pp.worldX;
        y = targetY - pp.worldY;
        float tx = (x * d - y * b) * id - px, ty = (y * a - x * c) * id - py;
        float dd = tx * tx + ty * ty;
        if (softness != 0) {
            // Softness makes the limb slow down before it is fully straight. sd tells how far the
            // target has come into that zone, which starts `softness` short of full reach.
            softness *= psx * (csx + 1) / 2;
            float td = sqrtf(dd), sd = td - l1 - l2 * psx + softness;
            if (sd > 0) {
                float p = std::min(1.0f, sd / (softness * 2)) - 1;
                // Pulls the target towards the parent. With a reach of 100 and a softness of 20, a
                // target at 100 has sd 20 and moves to 95; at 120 or more it lands exactly on 100.
                p = (sd - softness * (1 - p * p)) / td;
                tx -= p * tx;
                ty -= p * ty;
                dd = tx * tx + ty * ty;
            }
        }
        if (u) {
            l2 *= psx;
            // Law of cosines for the bend between the bones. Lengths of 3 and 4 with a target at
            // distance 5 give (25 - 9 - 16) / 24 = 0, a right angle.
            float cs = (dd - l1 * l1 - l2 * l2) / (2 * l1 * l2);
            // A target that is too close leaves the limb folded back, one that is too far leaves
            // it straight. Without the limits acosf would return NaN.
            if (cs < -1) {
                cs = -1;
            } else if (cs > 1) {
                cs = 1;
                // Lengthens only the parent, but by the ratio for the whole limb: a reach of 100,
                // a distance of 120 and full mix give 1.2.
                if (stretch) sx *= (sqrtf(dd) / (l1 + l2) - 1) * alpha + 1;
            }
            a2 = acosf(cs) * float(bendDir);
            // (a, b) is the tip's place while the parent lies along the x axis. The parent's angle
            // is the angle from that point to the target, found with a single atan2.
            a = l1 + l2 * cs;
            b = l2 * sinf(a2);
            a1 = atan2f(ty * a - tx * b, tx * a + ty * b);
        } else {
            a = psx * l2;
            b = psy * l2;
            float aa = a * a, bb = b * b, ta = atan2f(ty, tx);
            // The tip's ellipse has the half axes a and b and its centre at l1 on the x axis.
            // Setting its distance from the origin to that of the target gives a quadratic for the
            // tip's x coordinate, with c2, c1 and c as its coefficients.
            c = bb * l1 * l1 + aa * dd - aa * bb;
            float c1 = -2 * bb * l1, c2 = bb - aa;
            d = c1 * c1 - 4 * c2 * c;
            bool solved = false;
            if (d >= 0) {
                float q = sqrtf(d);
                // Giving the root the sign of c1 avoids subtracting two nearly equal numbers. The
                // solutions are then q / c2 and c / q, and the one nearer to zero is used.
                if (c1 < 0) q = -q;
                q = -(c1 + q) / 2;
                float r0 = q / c2, r1 = c / q;
                float r = std::fabs(r0) < std::fabs(r1) ? r0 : r1;
                // The x coordinate cannot exceed the target's distance, or the square root for y
                // would be negative.
                if (r * r <= dd) {
                    y = sqrtf(dd - r * r) * float(bendDir);
                    a1 = ta - atan2f(y, r);
                    // The scales are divided out again, which turns a point on the ellipse into
                    // the child's own angle.
                    a2 = atan2f(y / psy, (r - l1) / psx);
                    solved = true;
                }
            }
            if (!solved) {
                // No crossing, so the target is nearer or farther than the ellipse reaches. Its
                // two ends on the x axis, at angles pi and 0, are the first candidates for the
                // nearest and farthest point.
                float minAngle = kPi, minX = l1 - a, minDist = minX * minX, minY = 0;
                float maxAngle = 0, maxX = l1 + a, maxDist = maxX * maxX, maxY = 0;
                // Cosine of the angle at which the distance from the origin can have another
                // extreme, off the x axis. Outside -1 to 1 there is no such point.
                c = -a * l1 / (aa - bb);
                if (c >= -1 && c <= 1) {
                    c = acosf(c);
                    x = a * cosf(c) + l1;
                    y = b * sinf(c);
                    d = x * x + y * y;
                    if (d < minDist) {
                        minAngle = c;
                        minDist = d;
                        minX = x;
                        minY = y;
                    }
                    if (d > maxDist) {
                        maxAngle = c;
                        maxDist = d;
                        maxX = x;
                        maxY = y;
                    }
                }
                // Settles on the nearest or farthest pose, whichever squared distance is closer to
                // the target's.
                if (dd <= (minDist + maxDist) / 2) {
                    a1 = ta - atan2f(minY * float(bendDir), minX);
                    a2 = minAngle * float(bendDir);
                } else {
                    a1 = ta - atan2f(maxY * float(bendDir), maxX);
                    a2 = maxAngle * float(bendDir);
                }
            }
        }
        // Angle of the child's offset as seen from the parent. a1 aims the line to the child's
        // origin, not the parent's x axis, so the difference is taken off here and added back for
        // the child.
        float os = atan2f(cy, cx) * float(s2);
        float rotation = parent.arotation;
        a1 = once180((a1 - os) * kRadDeg + float(os1) - rotation);
        // The parent goes first because the child's world matrix is built from it. Its shear is
        // set to 0, since the solution above assumes axes at right angles.
        sk.updateBone(parent, px, py, rotation + a1 * alpha, sx, parent.ascaleY, 0, 0);
        rotation = child.arotation;
        a2 = once180(((a2 + os) * kRadDeg - child.ashearX) * float(s2) + float(os2) - rotation);
        sk.updateBone(child, cx, cy, rotation + a2 * alpha, child.ascaleX, child.ascaleY, child.ashearX, child.ashearY);
    }
};

}  // namespace

// The target's world position is used as it stands, so its bone has to be up to date. A single
// bone is aimed; otherwise the first two in the list are solved as a chain, the upper one first.
void Skeleton::applyIk(IkConstraint& c) {
    const IkConstraintData& d = *c.data;
    const Bone& target = bones[size_t(d.target)];
    IkSolver solve{*this};
    if (d.bones.size() == 1)
        solve.one(bones[size_t(d.bones[0])], target.worldX, target.worldY, c.compress, c.stretch, d.uniform, c.mix);
    else
        solve.two(bones[size_t(d.bones[0])], bones[size_t(d.bones[1])], target.worldX, target.worldY, c.bendDirection,
                  c.stretch, c.softness, c.mix);
}

// --- transform ---------------------------------------------------------------------------

void Skeleton::applyTransform(TransformConstraint& c) {
    // Works in one of two ways. In local mode it changes the applied values and rebuilds each bone
    // with updateBone. In world mode it edits the matrix itself and marks the applied values as
    // out of date, to be derived again when a later step needs them.
    const TransformConstraintData& data = *c.data;
    Bone& target = bones[size_t(data.target)];
    const float rotateMix = c.rotateMix, translateMix = c.translateMix, scaleMix = c.scaleMix, shearMix = c.shearMix;
    if (data.local) {
        if (!target.appliedValid) updateAppliedTransform(target);
        for (int bi : data.bones) {
            Bone& bone = bones[size_t(bi)];
            if (!bone.appliedValid) updateAppliedTransform(bone);
            float rotation = bone.arotation, x = bone.ax, y = bone.ay;
            float scaleX = bone.ascaleX, scaleY = bone.ascaleY, shearY = bone.ashearY;
            if (data.relative) {
                // Relative mode adds the target's value on top of the bone's own, while the other
                // branch moves the bone towards the target.
                if (rotateMix != 0) rotation += (target.arotation + data.offsetRotation) * rotateMix;
                if (translateMix != 0) {
                    x += (target.ax + data.offsetX) * translateMix;
                    y += (target.ay + data.offsetY) * translateMix;
                }
                if (scaleMix != 0) {
                    // A target scale of 1 means no change, hence the -1. A target at 1.5 with half
                    // the mix multiplies by 1.25. Scales at or below the small limit, negative
                    // ones included, are left alone.
                    if (scaleX > 0.00001f) scaleX *= ((target.ascaleX - 1 + data.offsetScaleX) * scaleMix) + 1;
                    if (scaleY > 0.00001f) scaleY *= ((target.ascaleY - 1 + data.offsetScaleY) * scaleMix) + 1;
                }
                if (shearMix != 0) shearY += (target.ashearY + data.offsetShearY) * shearMix;
            } else {
                if (rotateMix != 0) {
                    float r = target.arotation - rotation + data.offsetRotation;
                    r = wrap180(r);
                    rotation += r * rotateMix;
                }
                if (translateMix != 0) {
                    x += (target.ax - x + data.offsetX) * translateMix;
                    y += (target.ay - y + data.offsetY) * translateMix;
                }
                if (scaleMix != 0) {
                    // Divided by the bone's own scale: the editor's runtime does it, and so
                    // the artist saw it.
                    if (scaleX > 0.00001f) scaleX = (scaleX + (target.ascaleX - scaleX + data.offsetScaleX) * scaleMix) / scaleX;
                    if (scaleY > 0.00001f) scaleY = (scaleY + (target.ascaleY - scaleY + data.offsetScaleY) * scaleMix) / scaleY;
                }
                if (shearMix != 0) {
                    float r = target.ashearY - shearY + data.offsetShearY;
                    r = wrap180(r);
                    bone.shearY += r * shearMix;  // the local value, as the editor's runtime does
                }
            }
            // The bones are handled in list order, and each is built on its parent's matrix of
            // that moment. A parent in the same list therefore has to come before its children.
            updateBone(bone, x, y, rotation, scaleX, scaleY, bone.ashearX, shearY);
        }
        return;
    }
    const float ta = target.a, tb = target.b, tc = target.c, td = target.d;
    // In a mirrored target angles run the other way, so the offsets change sign with it: 30
    // degrees then count as -30.
    const float degRadReflect = ta * td - tb * tc > 0 ? kDegRad : -kDegRad;
    const float offsetRotation = data.offsetRotation * degRadReflect;
    const float offsetShearY = data.offsetShearY * degRadReflect;
    for (int bi : data.bones) {
        Bone& bone = bones[size_t(bi)];
        bool modified = false;
        if (data.relative) {
            if (rotateMix != 0) {
                float r = atan2f(tc, ta) + offsetRotation;
                r = oncePi(r) * rotateMix;
                rotateWorld(bone, r);
                modified = true;
            }
            if (translateMix != 0) {
                // The offset is a point in the target's own space, so it turns and scales along
                // with the target.
                float tx = ta * data.offsetX + tb * data.offsetY + target.worldX;
                float ty = tc * data.offsetX + td * data.offsetY + target.worldY;
                bone.worldX += tx * translateMix;
                bone.worldY += ty * translateMix;
                modified = true;
            }
            // Here and for shear only a positive mix has an effect, whereas rotation and
            // translation also take a negative one.
            if (scaleMix > 0) {
                // The length of the target's x axis is its world scale. Both entries of the bone's
                // column get the same factor, which changes its length and not its direction.
                float s = (sqrtf(ta * ta + tc * tc) - 1 + data.offsetScaleX) * scaleMix + 1;
                bone.a *= s;
                bone.c *= s;
                s = (sqrtf(tb * tb + td * td) - 1 + data.offsetScaleY) * scaleMix + 1;
                bone.b *= s;
                bone.d *= s;
                modified = true;
            }
            if (shearMix > 0) {
                float r = atan2f(td, tb) - atan2f(tc, ta);
                r = oncePi(r);
                float b = bone.b, d = bone.d;
                // The target's axes are normally 90 degrees apart, and what differs from that is
                // its shear. With 120 degrees between them and full mix, the bone's y axis turns
                // by 30 more.
                r = atan2f(d, b) + (r - kPi / 2 + offsetShearY) * shearMix;
                // Keeps the length of the y axis, so that shearing does not change the scale.
                float s = sqrtf(b * b + d * d);
                bone.b = cosf(r) * s;
                bone.d = sinf(r) * s;
                modified = true;
            }
        } else {
            if (rotateMix != 0) {
                float r = atan2f(tc, ta) - atan2f(bone.c, bone.a) + offsetRotation;
                // Brought into range before mixing, so that a partial mix turns the shorter way
                // and not most of the way round.
                r = oncePi(r) * rotateMix;
                rotateWorld(bone, r);
                modified = true;
            }
            if (translateMix != 0) {
                float tx = ta * data.offsetX + tb * data.offsetY + target.worldX;
                float ty = tc * data.offsetX + td * data.offsetY + target.worldY;
                bone.worldX += (tx - bone.worldX) * translateMix;
                bone.worldY += (ty - bone.worldY) * translateMix;
                modified = true;
            }
            if (scaleMix > 0) {
                float s = sqrtf(bone.a * bone.a + bone.c * bone.c);
                float ts = sqrtf(ta * ta + tc * tc);
                // s is first the current length and then the factor that leads to the mixed
                // length. A bone at 2, a target at 3 and half the mix give 2.5 / 2 = 1.25. An axis
                // of almost no length skips the division and stays collapsed.
                if (s > 0.00001f) s = (s + (ts - s + data.offsetScaleX) * scaleMix) / s;
                bone.a *= s;
                bone.c *= s;
                s = sqrtf(bone.b * bone.b + bone.d * bone.d);
                ts = sqrtf(tb * tb + td * td);
                if (s > 0.00001f) s = (s + (ts - s + data.offsetScaleY) * scaleMix) / s;
                bone.b *= s;
                bone.d *= s;
                modified = true;
            }
            if (shearMix > 0) {
                float b = bone.b, d = bone.d;
                float by = atan2f(d, b);
                // Compares the angle between the target's axes with the one between the bone's.
                // The bone's axes are read after the rotation and scale above have been applied.
                float r = atan2f(td, tb) - atan2f(tc, ta) - (by - atan2f(bone.c, bone.a));
                r = oncePi(r);
                r = by + (r + offsetShearY) * shearMix;
                float s = sqrtf(b * b + d * d);
                bone.b = cosf(r) * s;
                bone.d = sinf(r) * s;
                modified = true;
            }
        }
        // A bone with nothing mixed in keeps its applied values and is spared the inversion in
        // updateAppliedTransform.
        if (modified) bone.appliedValid = false;
    }
}

// --- path --------------------------------------------------------------------------------

namespace {

// Stand for "no curve loaded yet" and for the stretches before and after an open path. They are
// negative so that they cannot be mistaken for a curve number.
constexpr int kNone = -1, kBefore = -2, kAfter = -3;
constexpr float kEpsilon = 0.00001f;

// Extends the path backwards in a straight line from its first point. p is negative: with -5, a
// start at (10,0) and a handle to the right, the result is (5,0). Three floats are written: x, y
// and the angle in radians.
void addBeforePosition(float p, const float* temp, int i, float* out, int o) {
    float x1 = temp[i], y1 = temp[i + 1], dx = temp[i + 2] - x1, dy = temp[i + 3] - y1, r = atan2f(dy, dx);
    out[o] = x1 + p * cosf(r);
    out[o + 1] = y1 + p * sinf(r);
    out[o + 2] = r;
}

// Counterpart for the end: temp[i] onwards holds the last handle and the last anchor, and p is the
// distance past that anchor.
void addAfterPosition(float p, const float* temp, int i, float* out, int o) {
    float x1 = temp[i + 2], y1 = temp[i + 3], dx = x1 - temp[i], dy = y1 - temp[i + 1], r = atan2f(dy, dx);
    out[o] = x1 + p * cosf(r);
    out[o + 1] = y1 + p * sinf(r);
    out[o + 2] = r;
}

// Point on a cubic curve at p from 0 to 1, with the angle written only on request. Otherwise the
// angle keeps the 0 that the positions were filled with.
void addCurvePosition(float p, float x1, float y1, float cx1, float cy1, float cx2, float cy2, float x2, float y2,
                      float* out, int o, bool tangents) {
    // A curve without length makes the caller divide 0 by 0. The NaN ends up here and is treated
    // as the start of the curve.
    if (p < kEpsilon || std::isnan(p)) {
        out[o] = x1;
        out[o + 1] = y1;
        out[o + 2] = atan2f(cy1 - y1, cx1 - x1);
        return;
    }
    float tt = p * p, ttt = tt * p, u = 1 - p, uu = u * u, uuu = uu * u;
    float ut = u * p, ut3 = ut * 3, uut3 = u * ut3, utt3 = ut3 * p;
    float x = x1 * uuu + cx1 * uut3 + cx2 * utt3 + x2 * ttt, y = y1 * uuu + cy1 * uut3 + cy2 * utt3 + y2 * ttt;
    out[o] = x;
    out[o + 1] = y;
    if (tangents) {
        // So near the start the two points compared in the other branch almost coincide, and
        // rounding would decide the angle. The direction of the first handle is used instead.
        if (p < 0.001f)
            out[o + 2] = atan2f(cy1 - y1, cx1 - x1);
        else
            out[o + 2] = atan2f(y - (y1 * uu + cy1 * ut * 2 + cy2 * tt), x - (x1 * uu + cx1 * ut * 2 + cx2 * tt));
    }
}

}  // namespace

// Writes up to `count` floats of world positions. When the attachment holds fewer, the rest of
// `out` is not touched, which is why the callers in these files fill it with zeros first.
void Skeleton::computeWorldVertices(const Slot& slot, const VertexAttachment& va, size_t count, float* out) const {
    const float* deform = slot.deform.empty() ? nullptr : slot.deform.data();
    if (!va.isWeighted()) {
        const Bone& bone = bones[size_t(slot.data->bone)];
        // Without weights a deform holds complete positions that replace the vertices. One of
        // another size is ignored.
        const float* v = deform && slot.deform.size() == va.vertices.size() ? deform : va.vertices.data();
        count = std::min(count, va.vertices.size());
        float x = bone.worldX, y = bone.worldY, a = bone.a, b = bone.b, c = bone.c, d = bone.d;
        for (size_t i = 0; i + 1 < count; i += 2) {
            float vx = v[i], vy = v[i + 1];
            out[i] = vx * a + vy * b + x;
            out[i + 1] = vx * c + vy * d + y;
        }
        return;
    }
    // Weighted data is in threes: x, y in the bone's space and the weight. A deform has two floats
    // for each of them and is added to the position, so its size is checked against the number of
    // weights.
    size_t weights = va.vertices.size() / 3;
    if (deform && slot.deform.size() != weights * 2) deform = nullptr;
    size_t b = 0, w = 0;
    for (size_t i = 0; i + 1 < count && b < va.bones.size(); i += 2) {
        // The bone list gives a count for each vertex, followed by that many bone numbers. 2, 4,
        // 7, 1, 4 means a first vertex on bones 4 and 7 and a second on bone 4, which takes three
        // weights from w.
        int n = va.bones[b++];
        float wx = 0, wy = 0;
        for (int k = 0; k < n && b < va.bones.size(); ++k, ++b, ++w) {
            const Bone& bb = bones[size_t(va.bones[b])];
            float vx = va.vertices[w * 3], vy = va.vertices[w * 3 + 1], weight = va.vertices[w * 3 + 2];
            if (deform) {
                vx += deform[w * 2];
                vy += deform[w * 2 + 1];
            }
            wx += (vx * bb.a + vy * bb.b + bb.worldX) * weight;
            wy += (vx * bb.c + vy * bb.d + bb.worldY) * weight;
        }
        out[i] = wx;
        out[i + 1] = wy;
    }
}

// Lays a row of bones along a path in three steps: the spaces between them, the positions and
// angles on the path, and then moving and turning the bones. The early returns come before the
// last step and leave the bones as they were. The member vectors are scratch space reused by the
// next call.
void Skeleton::applyPath(PathConstraint& c) {
    const PathConstraintData& data = *c.data;
    const Slot& slot = slots[size_t(data.target)];
    const Attachment* att = slot.attachment;
    if (!att || att->type != AttachmentType::Path) return;
    const PathAttachment& path = *static_cast<const PathAttachment*>(att);
    if (path.worldVerticesLength < 6) return;  // not one anchor with its two handles
    const float rotateMix = c.rotateMix, translateMix = c.translateMix;
    const bool translate = translateMix > 0, rotate = rotateMix > 0;
    if (!translate && !rotate) return;

    const SpacingMode spacingMode = data.spacingMode;
    const bool lengthSpacing = spacingMode == SpacingMode::Length;
    const RotateMode rotateMode = data.rotateMode;
    const bool tangents = rotateMode == RotateMode::Tangent, scale = rotateMode == RotateMode::ChainScale;
    // Outside tangent mode each bone points at the position after its own, so one more is needed:
    // three bones take four positions.
    const int boneCount = int(data.bones.size()), spacesCount = tangents ? boneCount : boneCount + 1;
    spaces_.assign(size_t(spacesCount), 0);
    float spacing = c.spacing;
    // Percent spacing does not depend on the bones, so their lengths are measured for it only when
    // ChainScale needs them later.
    if (scale || !(spacingMode == SpacingMode::Percent)) {
        if (scale) lengths_.assign(size_t(boneCount), 0);
        for (int i = 0, n = spacesCount - 1; i < n;) {
            const Bone& bone = bones[size_t(data.bones[size_t(i)])];
            float setupLength = bone.data->length;
            // A bone without length takes up no space and would cause a division by zero below.
            // The next bone is put in the same place.
            if (setupLength < kEpsilon) {
                if (scale) lengths_[size_t(i)] = 0;
                // The space belongs to the gap after the bone, so the index moves on before the
                // write. Entry 0 stays 0, and the first bone sits exactly at the constraint's
                // position.
                spaces_[size_t(++i)] = 0;
            } else if (spacingMode == SpacingMode::Percent) {
                if (scale) {
                    float x = setupLength * bone.a, y = setupLength * bone.c;
                    lengths_[size_t(i)] = sqrtf(x * x + y * y);
                }
                spaces_[size_t(++i)] = spacing;
            } else {
                float x = setupLength * bone.a, y = setupLength * bone.c;
                float length = sqrtf(x * x + y * y);
                if (scale) lengths_[size_t(i)] = length;
                // Scales the space by how much the bone is stretched in the world. With a setup
                // length of 100, a world length of 200 and a spacing of 10, Length mode gives 220
                // and the other 20.
                spaces_[size_t(++i)] = (lengthSpacing ? setupLength + spacing : spacing) * length / setupLength;
            }
        }
    } else {
        for (int i = 1; i < spacesCount; ++i) spaces_[size_t(i)] = spacing;
    }

    // --- world positions along the path: x, y, angle per space -------------------------
    const int spaceCount = spacesCount;
    // The last step reads x and y of the position after each bone, which tangent mode does not
    // compute for the last one. The two extra floats keep that read inside the vector.
    positions_.assign(size_t(spaceCount * 3 + 2), 0);
    float* out = positions_.data();
    const bool closed = path.closed;
    // Each anchor takes six floats: handle in, anchor, handle out.
    int verticesLength = path.worldVerticesLength, curveCount = verticesLength / 6, prevCurve = kNone;
    float position = c.position;
    const bool percentPosition = data.positionMode == PositionMode::Percent;
    const bool percentSpacing = spacingMode == SpacingMode::Percent;
    float* sp = spaces_.data();
    if (!path.constantSpeed) {
        const std::vector<float>& lengthsV = path.lengths;
        // From here on this is the number of the last curve, not a count. An open path with three
        // anchors has 3 - 2 = 1, so curves 0 and 1, and the stored running length at 1 is the
        // whole path.
        curveCount -= closed ? 1 : 2;
        if (curveCount < 0 || lengthsV.size() < size_t(curveCount + 1) || verticesLength < 8) return;
        float pathLength = lengthsV[size_t(curveCount)];
        if (percentPosition) position *= pathLength;
        if (percentSpacing)
            for (int i = 1; i < spaceCount; ++i) sp[i] *= pathLength;
        // Every world vertex once; each curve takes 8 of them.
        std::vector<float>& all = curves_;
        all.assign(size_t(verticesLength), 0);
        computeWorldVertices(slot, path, size_t(verticesLength), all.data());
        world_.assign(8, 0);
        float* world = world_.data();
        for (int i = 0, o = 0, curve = 0; i < spaceCount; ++i, o += 3) {
            float space = sp[i];
            // Spaces add up, so each position is measured from the one before it.
            position += space;
            float p = position;
            if (closed) {
                // fmod keeps the sign, so a negative distance needs one more length added. On a
                // path of 100, -30 becomes 70.
                p = std::fmod(p, pathLength);
                if (p < 0) p += pathLength;
                curve = 0;
            } else if (p < 0) {  // before the start: along the first anchor's out handle
                // prevCurve records what `world` holds at the moment, so that neighbouring
                // positions on the same stretch do not copy the points again.
                if (prevCurve != kBefore) {
                    prevCurve = kBefore;
                    for (int k = 0; k < 4; ++k) world[k] = all[size_t(2 + k)];
                }
                addBeforePosition(p, world, 0, out, o);
                continue;
            } else if (p > pathLength) {  // past the end: along the last anchor's in handle
                if (prevCurve != kAfter) {
                    prevCurve = kAfter;
                    for (int k = 0; k < 4; ++k) world[k] = all[size_t(verticesLength - 6 + k)];
                }
                addAfterPosition(p - pathLength, world, 0, out, o);
                continue;
            }
            // Which curve it is on.
            for (;; ++curve) {
                // Lengths are running totals. With 40 and 100, a distance of 70 is on the second
                // curve at (70 - 40) / 60 = 0.5. The search ends in time because p is not larger
                // than the last total.
                float length = lengthsV[size_t(curve)];
                if (p > length) continue;
                if (curve == 0) {
                    p /= length;
                } else {
                    float prev = lengthsV[size_t(curve - 1)];
                    p = (p - prev) / (length - prev);
                }
                break;
            }
            if (curve != prevCurve) {
                prevCurve = curve;
                if (closed && curve == curveCount) {
                    // The closing curve: the last anchor and out handle, then the first in handle and anchor.
                    for (int k = 0; k < 4; ++k) world[k] = all[size_t(verticesLength - 4 + k)];
                    for (int k = 0; k < 4; ++k) world[4 + k] = all[size_t(k)];
                } else {
                    // Skips the first handle in, which no curve of an open path uses; curve 1
                    // starts at float 8.
                    for (int k = 0; k < 8; ++k) world[k] = all[size_t(curve * 6 + 2 + k)];
                }
            }
            // The fraction goes in directly as the curve parameter, so the spacing follows the
            // curve's own uneven speed. The angle is also needed where a space is zero, because
            // there is then no line to the next position to take it from.
            addCurvePosition(p, world[0], world[1], world[2], world[3], world[4], world[5], world[6], world[7], out, o,
                             tangents || (i > 0 && space < kEpsilon));
        }
    } else {
        // Constant speed: measure every curve of the world path, then walk it by length.
        std::vector<float>& world = world_;
        if (closed) {
            // Room for the first anchor once more at the end, so that the closing curve can be
            // read like the others. Two anchors give seven points: anchor, out, in, anchor, out,
            // in, first anchor.
            verticesLength += 2;
            world.assign(size_t(verticesLength), 0);
            computeWorldVertices(slot, path, size_t(verticesLength - 2), world.data());
            // shift: drop the first in handle, append it and the first anchor at the end
            std::vector<float> tmp(world.begin(), world.begin() + (verticesLength - 2));
            for (int k = 0; k < verticesLength - 4; ++k) world[size_t(k)] = tmp[size_t(k + 2)];
            world[size_t(verticesLength - 4)] = tmp[0];
            world[size_t(verticesLength - 3)] = tmp[1];
            world[size_t(verticesLength - 2)] = tmp[2];
            world[size_t(verticesLength - 1)] = tmp[3];
        } else {
            --curveCount;
            // Leaves out the first handle in and the last handle out, which do not shape an open
            // path.
            verticesLength -= 4;
            if (verticesLength < 2) return;
            std::vector<float> tmp(size_t(path.worldVerticesLength), 0);
            computeWorldVertices(slot, path, size_t(path.worldVerticesLength), tmp.data());
            world.assign(size_t(verticesLength), 0);
            for (int k = 0; k < verticesLength; ++k) world[size_t(k)] = tmp[size_t(k + 2)];
        }
        if (curveCount <= 0) return;
        // In this branch curves_ holds the running length of the curves; the branch above keeps
        // vertices in it.
        curves_.assign(size_t(curveCount), 0);
        float* curves = curves_.data();
        float pathLength = 0;
        float x1 = world[0], y1 = world[1], cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0, x2 = 0, y2 = 0;
        float tmpx, tmpy, dddfx, dddfy, ddfx, ddfy, dfx, dfy;
        for (int i = 0, w = 2; i < curveCount; ++i, w += 6) {
            cx1 = world[size_t(w)];
            cy1 = world[size_t(w + 1)];
            cx2 = world[size_t(w + 2)];
            cy2 = world[size_t(w + 3)];
            x2 = world[size_t(w + 4)];
            y2 = world[size_t(w + 5)];
            // Forward differences for steps of a quarter: the factors are 3/16, 6/64 and 3/4. Each
            // step then needs additions only, and the curve's length is the sum of four straight
            // pieces. A straight line with points at 0, 10, 20 and 30 gives four times 7.5, so 30.
            tmpx = (x1 - cx1 * 2 + cx2) * 0.1875f;
            tmpy = (y1 - cy1 * 2 + cy2) * 0.1875f;
            dddfx = ((cx1 - cx2) * 3 - x1 + x2) * 0.09375f;
            dddfy = ((cy1 - cy2) * 3 - y1 + y2) * 0.09375f;
            ddfx = tmpx * 2 + dddfx;
            ddfy = tmpy * 2 + dddfy;
            dfx = (cx1 - x1) * 0.75f + tmpx + dddfx * 0.16666667f;
            dfy = (cy1 - y1) * 0.75f + tmpy + dddfy * 0.16666667f;
            pathLength += sqrtf(dfx * dfx + dfy * dfy);
            dfx += ddfx;
            dfy += ddfy;
            ddfx += dddfx;
            ddfy += dddfy;
            pathLength += sqrtf(dfx * dfx + dfy * dfy);
            dfx += ddfx;
            dfy += ddfy;
            pathLength += sqrtf(dfx * dfx + dfy * dfy);
            // Last step, where the second difference is advanced within the same sum because it is
            // not needed again.
            dfx += ddfx + dddfx;
            dfy += ddfy + dddfy;
            pathLength += sqrtf(dfx * dfx + dfy * dfy);
            curves[i] = pathLength;
            x1 = x2;
            y1 = y2;
        }
        if (percentPosition) {
            position *= pathLength;
        } else {
            const std::vector<float>& lv = path.lengths;
            float last = lv.empty() ? 0 : lv[size_t(curveCount - 1) < lv.size() ? size_t(curveCount - 1) : lv.size() - 1];
            // A fixed position refers to the lengths stored with the path, while the walk below
            // uses measured ones. Stored 100, measured 150 and a position of 50 give 75. Without a
            // usable stored length it is taken as it is.
            position *= last != 0 ? pathLength / last : 1;
        }
        if (percentSpacing)
            for (int i = 1; i < spaceCount; ++i) sp[i] *= pathLength;
        segments_.assign(10, 0);
        float* segments = segments_.data();
        float curveLength = 0;
        for (int i = 0, o = 0, curve = 0, segment = 0; i < spaceCount; ++i, o += 3) {
            float space = sp[i];
            position += space;
            float p = position;
            if (closed) {
                p = std::fmod(p, pathLength);
                if (p < 0) p += pathLength;
                curve = 0;
            } else if (p < 0) {
                addBeforePosition(p, world.data(), 0, out, o);
                continue;
            } else if (p > pathLength) {
                // The last four floats are the final handle and anchor, as addAfterPosition
                // expects them.
                addAfterPosition(p - pathLength, world.data(), verticesLength - 4, out, o);
                continue;
            }
            // Which curve it is on.
            for (;; ++curve) {
                float length = curves[curve];
                if (p > length) continue;
                if (curve == 0) {
                    p /= length;
                } else {
                    float prev = curves[curve - 1];
                    p = (p - prev) / (length - prev);
                }
                break;
            }
            // Its segments, when the curve changed.
            if (curve != prevCurve) {
                prevCurve = curve;
                // No offset of 2 here, because the first handle in was already removed from
                // `world`.
                int ii = curve * 6;
                x1 = world[size_t(ii)];
                y1 = world[size_t(ii + 1)];
                cx1 = world[size_t(ii + 2)];
                cy1 = world[size_t(ii + 3)];
                cx2 = world[size_t(ii + 4)];
                cy2 = world[size_t(ii + 5)];
                x2 = world[size_t(ii + 6)];
                y2 = world[size_t(ii + 7)];
                // The same differences with steps of a tenth, now adding up ten pieces.
                // segments[k] is the length from the curve's start to the end of piece k.
                tmpx = (x1 - cx1 * 2 + cx2) * 0.03f;
                tmpy = (y1 - cy1 * 2 + cy2) * 0.03f;
                dddfx = ((cx1 - cx2) * 3 - x1 + x2) * 0.006f;
                dddfy = ((cy1 - cy2) * 3 - y1 + y2) * 0.006f;
                ddfx = tmpx * 2 + dddfx;
                ddfy = tmpy * 2 + dddfy;
                dfx = (cx1 - x1) * 0.3f + tmpx + dddfx * 0.16666667f;
                dfy = (cy1 - y1) * 0.3f + tmpy + dddfy * 0.16666667f;
                curveLength = sqrtf(dfx * dfx + dfy * dfy);
                segments[0] = curveLength;
                for (ii = 1; ii < 8; ii++) {
                    dfx += ddfx;
                    dfy += ddfy;
                    ddfx += dddfx;
                    ddfy += dddfy;
                    curveLength += sqrtf(dfx * dfx + dfy * dfy);
                    segments[ii] = curveLength;
                }
                dfx += ddfx;
                dfy += ddfy;
                curveLength += sqrtf(dfx * dfx + dfy * dfy);
                segments[8] = curveLength;
                dfx += ddfx + dddfx;
                dfy += ddfy + dddfy;
                curveLength += sqrtf(dfx * dfx + dfy * dfy);
                segments[9] = curveLength;
                // The table belongs to a new curve, so the search starts at its beginning again.
                segment = 0;
            }
            // Weight by segment length.
            p *= curveLength;
            for (;; ++segment) {
                float length = segments[segment];
                // Rounding can push p just past the last entry; the check on 9 keeps the search
                // inside the table.
                if (p > length && segment < 9) continue;
                if (segment == 0) {
                    p /= length;
                } else {
                    float prev = segments[segment - 1];
                    p = float(segment) + (p - prev) / (length - prev);
                }
                break;
            }
            // Piece number plus the fraction within it, divided by ten, is the curve parameter.
            // Halfway through piece 3 gives 3.5 and so 0.35.
            addCurvePosition(p * 0.1f, x1, y1, cx1, cy1, cx2, cy2, x2, y2, out, o,
                             tangents || (i > 0 && space < kEpsilon));
        }
    }

    // --- the bones onto the positions --------------------------------------------------
    const float* positions = positions_.data();
    float boneX = positions[0], boneY = positions[1], offsetRotation = data.offsetRotation;
    bool tip;
    if (offsetRotation == 0) {
        // In Chain mode without an offset, each bone starts where the one before it really ends,
        // not at its computed position. Any offset turns this off.
        tip = rotateMode == RotateMode::Chain;
    } else {
        tip = false;
        const Bone& p = bones[size_t(slot.data->bone)];
        // As in the transform constraint, a mirrored target bone reverses the direction of the
        // offset.
        offsetRotation *= p.a * p.d - p.b * p.c > 0 ? kDegRad : -kDegRad;
    }
    for (int i = 0, p = 3; i < boneCount; ++i, p += 3) {
        Bone& bone = bones[size_t(data.bones[size_t(i)])];
        bone.worldX += (boneX - bone.worldX) * translateMix;
        bone.worldY += (boneY - bone.worldY) * translateMix;
        float x = positions[p], y = positions[p + 1], dx = x - boneX, dy = y - boneY;
        if (scale) {
            float length = lengths_[size_t(i)];
            if (length >= kEpsilon) {
                // Stretches the bone to cover the gap to the next position. A length of 50, a gap
                // of 60 and full mix give 1.2. The rotate mix governs this as well.
                float s = (sqrtf(dx * dx + dy * dy) / length - 1) * rotateMix + 1;
                bone.a *= s;
                bone.c *= s;
            }
        }
        boneX = x;
        boneY = y;
        if (rotate) {
            float a = bone.a, b = bone.b, cc = bone.c, d = bone.d, r, cs, sn;
            if (tangents)
                r = positions[p - 1];
            else if (spaces_[size_t(i + 1)] < kEpsilon)
                r = positions[p + 2];
            else
                r = atan2f(dy, dx);
            // What remains is the turn from the bone's present direction to the wanted one.
            r -= atan2f(cc, a);
            if (tip) {
                cs = cosf(r);
                sn = sinf(r);
                float length = bone.data->length;
                // Moves the next start from the path position towards this bone's tip after the
                // full turn. At full mix dx cancels out and the next bone begins exactly at the
                // tip, so the chain has no gaps.
                boneX += (length * (cs * a - sn * cc) - dx) * rotateMix;
                boneY += (length * (sn * a + cs * cc) - dy) * rotateMix;
            } else {
                r += offsetRotation;
            }
            // Taken the shorter way round before the mix is applied, so a partial mix does not
            // swing through the long side.
            if (r > kPi)
                r -= kPi2;
            else if (r < -kPi)
                r += kPi2;
            r *= rotateMix;
            cs = cosf(r);
            sn = sinf(r);
            // The same rotation as in rotateWorld, using the copies made before the matrix is
            // overwritten.
            bone.a = cs * a - sn * cc;
            bone.b = cs * b - sn * d;
            bone.c = sn * a + cs * cc;
            bone.d = sn * b + cs * d;
        }
        // The world matrix was changed directly, so the applied values no longer match it and have
        // to be derived again before use.
        bone.appliedValid = false;
    }
}

}  // namespace skel
