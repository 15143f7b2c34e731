/*
 * Builds engine actions from a route's plain data and starts them. playRoute applies the set-up
 * operations to the views first, then passes every step of every sequence through stepAction, with
 * a RouteContext that carries the stage, the length reader and I5_Width. Steps that need the hub
 * become call-backs into RouteStage, so the actions hold the timing and the stage does the
 * showing, hiding and opening. The sequences run side by side and never wait for one another.
 */
#include "hub/route_player.h"

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/timeline_actions.h"
#include "engine/actions/actions.h"
#include "engine/scene/node.h"
#include "hub/routes.h"
#include "skeleton/skeleton_animation.h"

namespace {

using walk::Actor;
using walk::Step;
using walk::StepKind;

// Everything a route reads when it starts: the animation lengths on the views that play them
// and I5_Width.
struct RouteContext {
    RouteStage& stage;
    walk::AnimationLength length;
    int i5Width;
};

// The hub is a plain node without a skeleton, so an Anim step needs a view: the one in step.on, or
// else its runner.
skel::SkeletonAnimation* skeletonFor(RouteContext& ctx, Actor a) {
    return a == Actor::Hub ? nullptr : ctx.stage.view(a);
}

eng::FiniteTimeAction* stepAction(const Step& step, Actor runner, RouteContext& ctx) {
    // The call-backs run after playRoute has returned and its RouteContext is gone, so they
    // capture this pointer and not ctx. The stage must therefore outlive the actions running on
    // it.
    RouteStage* stage = &ctx.stage;
    switch (step.kind) {
        case StepKind::Wait:
            return eng::DelayTime::create(walk::seconds(step.time, ctx.length));
        case StepKind::Move:
            return eng::MoveTo::create(step.time.seconds,
                                       eng::Vec2(walk::resolveX(step.x, ctx.i5Width), step.y));
        case StepKind::ZOrder: {
            unsigned z = static_cast<unsigned>(step.number);
            return ZorderChange::create(z);
        }
        case StepKind::Show:
            return eng::CallFuncO::create([stage](eng::Integer* v) { stage->show_Character(v); },
                                          step.number);
        case StepKind::Anim: {
            skel::SkeletonAnimation* sk = skeletonFor(ctx, step.on.value_or(runner));
            if (!sk) return nullptr;
            return SetAnimation::create(sk, step.name, step.loop == walk::Loop::Yes);
        }
        case StepKind::Sound:
            return SoundAction::create(step.name, walk::seconds(step.time, ctx.length));
        case StepKind::Together: {
            std::vector<eng::FiniteTimeAction*> parts;
            // Parts are built with the same runner, so an Anim inside a Together still plays on
            // the view that owns the sequence.
            for (const Step& p : step.parts) parts.push_back(stepAction(p, runner, ctx));
            return eng::Spawn::create(parts);
        }
        case StepKind::Mirror: {
            // The target is absolute: a second Mirror step aims at the same negative X scale and
            // does not turn the view back, while MirrorNow negates whatever scale the view has.
            eng::Vec2 s = pandaViewScale();
            return eng::ScaleTo::create(step.time.seconds, -s.x, s.y);
        }
        case StepKind::HideBottle:
            return eng::CallFunc::create([stage] { stage->hide_Bottle(); });
        case StepKind::Open:
            return eng::CallFuncO::create([stage](eng::Integer* a) { stage->open_View(a); },
                                          step.number);
    }
    return nullptr;
}

void doSetup(const walk::SetupOp& op, RouteStage& stage) {
    skel::SkeletonAnimation* v = stage.view(op.view);
    if (!v) return;
    switch (op.kind) {
        case walk::SetupKind::ClearTracks: v->clearTracks(); break;
        case walk::SetupKind::Track1: v->setAnimation(1, op.animation, op.loop == walk::Loop::Yes); break;
        case walk::SetupKind::At: v->setPosition(op.x, op.y); break;
        case walk::SetupKind::MirrorNow: v->setScaleX(-v->getScaleX()); break;
        case walk::SetupKind::ShowNow:
            stage.show_Character(eng::Integer::create(static_cast<int>(op.view)));
            break;
    }
}

}  // namespace

eng::Vec2 pandaViewScale() {
    // The design factors are 1 at the fixed design size (My_ScreenSize 1024 x 768).
    return {0.24f * BTN_SCALE_X, 0.24f};
}

void playRoute(const walk::Route& route, RouteStage& stage) {
    for (const auto& op : route.setup) doSetup(op, stage);

    RouteContext ctx{stage,
                     [&stage](std::string_view name) {
                         // The view is picked by animation name, not by runner: in route 11 the
                         // side sequence waits for Bottle_Eating, whose length is read from the
                         // front view.
                         return GetAnimationDuration(stage.view(walk::lengthView(name)),
                                                     std::string(name));
                     },
                     I5_Width};
    // Every sequence is built before the first one starts, so that all of them read the
    // lengths and I5_Width of the same moment and start in the listed order.
    std::vector<std::pair<eng::Node*, eng::Sequence*>> sequences;
    for (const auto& seq : route.sequences) {
        std::vector<eng::FiniteTimeAction*> steps;
        for (const Step& s : seq.steps) steps.push_back(stepAction(s, seq.runner, ctx));
        eng::Node* runner = seq.runner == Actor::Hub ? stage.stageNode()
                                                     : static_cast<eng::Node*>(stage.view(seq.runner));
        sequences.emplace_back(runner, eng::Sequence::create(steps));
    }
    for (auto& [node, sequence] : sequences)
        if (node) node->runAction(sequence);
}
