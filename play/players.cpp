// The table of screen players: how the robot child plays each screen, one row per class.
// A new screen adds its row here; a screen without a row is left by the back key.
#include <algorithm>
#include <cmath>
#include <string>

#include "activities/bathroom/bathroom_view.h"
#include "activities/drink/drink_view.h"
#include "activities/door/out_door_view_chain.h"
#include "activities/table/table_view.h"
#include "engine/input/menu.h"
#include "engine/scene/layer.h"
#include "engine/scene/node.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/texture.h"
#include "play/game_view.h"
#include "play/robot.h"

namespace play {
namespace {

using eng::Vec2;

eng::Node* find(Turn& t, std::string_view name) { return findNode(t.screen, name); }

// A point of the screen layer's own space, on the screen.
Vec2 onLayer(Turn& t, Vec2 p) { return t.screen->convertToWorldSpace(p); }

bool pressable(const eng::Node* n) {
    if (!n || !isShown(n)) return false;
    if (auto* item = dynamic_cast<const eng::MenuItem*>(n); item && !item->isEnabled()) return false;
    if (auto* menu = dynamic_cast<const eng::Menu*>(n->getParent()); menu && !menu->isEnabled()) return false;
    return true;
}

// A child's tap: somewhere inside the middle of the node, not always its exact centre.
Vec2 pointIn(Turn& t, const eng::Rect& box) {
    return {box.getMinX() + box.size.width * t.robot.between(0.35f, 0.65f),
            box.getMinY() + box.size.height * t.robot.between(0.35f, 0.65f)};
}

// ---- every activity's end: the popup, the sound switches once, then home ----------------

// Any shown node of that name under `root` (a stage laid over an activity brings its own popup).
bool anyShown(eng::Node* root, std::string_view name) {
    if (!root) return false;
    if (root->getName() == name && isShown(root)) return true;
    for (eng::Node* c : root->getChildren())
        if (anyShown(c, name)) return true;
    return false;
}

bool popupUp(Turn& t) { return anyShown(t.screen, "levelCompleted"); }

// Whether a node moved since `seen` (a rough look, as a child notices that something moved).
bool movedFrom(const eng::Node* n, Vec2 seen) {
    return n && (std::abs(n->getPositionX() - seen.x) > 0.5f || std::abs(n->getPositionY() - seen.y) > 0.5f);
}

void goHome(Turn& t) {
    Visit& v = t.visit;
    if (!v.popupSeen) {
        v.popupSeen = true;
        t.robot.reachedPopup(t.screen->getClassName());
        t.hands.wait(t.robot.between(1.5f, 3.0f));  // the child enjoys the hearts a moment
        return;
    }
    eng::Node* panel = find(t, "settingPanel");
    eng::Node* house = panel ? findNode(panel, "button2") : nullptr;
    if (!t.robot.soundUsed && panel) {
        eng::Node* music = findNode(panel, "button3");
        eng::Node* effects = findNode(panel, "button4");
        if (!pressable(music) || !pressable(effects)) {
            t.hands.wait(0.3);
            return;
        }
        // Off and on again, each switch once.
        for (eng::Node* sw : {music, effects}) {
            t.hands.tap(centre(worldBox(sw)));
            t.hands.wait(0.7);
            t.hands.tap(centre(worldBox(sw)));
            t.hands.wait(0.7);
        }
        t.robot.soundUsed = true;
        return;
    }
    if (v.leaving && t.now - v.mark < 3) {
        t.hands.wait(0.3);
        return;
    }
    v.leaving = true;
    v.mark = t.now;
    // The house button when it can be pressed, else (and now and then anyway) the back key.
    if (pressable(house) && !t.robot.chance(0.3)) {
        t.hands.tap(pointIn(t, worldBox(house)));
    } else {
        t.hands.back();
    }
    t.hands.wait(0.5);
}

// ---- the title and the splash ---------------------------------------------------------

void waitForIt(Turn& t) { t.hands.wait(0.5); }

void playChooser(Turn& t, eng::Node* chooser);

// PLAY once the title takes touches (it first drops its title and swings its shutters open).
void playTitle(Turn& t) {
    if (eng::Node* chooser = t.screen->getChildByTag(2373)) return playChooser(t, chooser);
    auto* title = dynamic_cast<eng::Layer*>(t.screen);
    eng::Node* play = find(t, "playButton");
    if (!title || !title->isTouchEnabled() || !isShown(play) || !onScreen(centre(worldBox(play)))) {
        t.hands.wait(0.3);
        return;
    }
    if (t.visit.tries > 0 && t.now - t.visit.mark < 3) {
        t.hands.wait(0.3);  // the fade to the house is about to start
        return;
    }
    ++t.visit.tries;
    t.visit.mark = t.now;
    t.hands.wait(t.robot.between(0.3f, 1.5f));
    t.hands.tap(pointIn(t, worldBox(play)));
    t.hands.wait(0.5);
}

// ---- the house ------------------------------------------------------------------------

bool pandaBusy(Turn& t) {
    for (const char* name : {"frontPanda", "sidePanda", "backPanda"}) {
        if (eng::Node* n = find(t, name); n && n->getNumberOfRunningActions() > 0) return true;
    }
    return false;
}

// Where a target is tapped, in the room's space: its picture's middle, or for the stairs door
// the middle of the area around it that the hub tests.
Vec2 targetPoint(const eng::Node* n, bool aroundDoor) {
    if (aroundDoor) return {n->getPositionX(), n->getPositionY() + 40};
    return centre(n->getBoundingBox());
}

bool inAnyTarget(eng::Node* room, Vec2 roomPoint) {
    for (const TargetRow& row : targets()) {
        eng::Node* n = findNode(room, row.node);
        if (!n) continue;
        const bool door = std::string(row.node) == "stairDoor";
        const eng::Rect area = door ? eng::Rect(n->getPositionX() - 60, n->getPositionY() - 60, 120, 200)
                                    : n->getBoundingBox();
        if (area.containsPoint(roomPoint)) return true;
    }
    return false;
}

// Drags the room sideways so that the room's x becomes `want`; the finger lifts where it
// starts no route (every lift is a tap for the hub).
void dragRoom(Turn& t, eng::Node* room, float want) {
    const float from = room->getPositionX();
    const float dx = std::clamp(want - from, -900.0f, 900.0f);
    for (float y : {560.0f, 470.0f, 300.0f, 150.0f, 60.0f}) {
        const Vec2 start{512 - dx / 2, y}, end{512 + dx / 2, y};
        const Vec2 liftInRoom{end.x - (from + dx), y - room->getPositionY()};
        if (inAnyTarget(room, liftInRoom)) continue;
        t.hands.drag({start, end}, t.robot.between(0.5f, 1.0f), 20);
        t.hands.wait(0.4);
        return;
    }
    t.hands.wait(0.5);
}

// The language chooser, laid over the screen: the first time a language is chosen (the title
// then starts again in it), any later time the back key closes it.
void playChooser(Turn& t, eng::Node* chooser) {
    Visit& v = t.visit;
    if (v.step == 2) {
        t.hands.wait(0.5);  // the restart is on its way
        return;
    }
    if (!t.robot.languageChosen) {
        std::vector<eng::Node*> buttons;
        for (int n = 0; n < 11; ++n) {
            eng::Node* b = findNode(chooser, "languageButtons[" + std::to_string(n) + "]");
            if (pressable(b)) buttons.push_back(b);
        }
        if (buttons.empty()) {
            t.hands.wait(0.3);
            return;
        }
        t.hands.wait(t.robot.between(0.8f, 1.6f));  // a look at the flags first
        t.hands.tap(pointIn(t, worldBox(buttons[t.robot.random(static_cast<uint32_t>(buttons.size()))])));
        t.robot.languageChosen = true;
        v.step = 2;
        t.hands.wait(1.0);
        return;
    }
    t.hands.wait(t.robot.between(0.5f, 1.0f));
    t.hands.back();
    t.hands.wait(0.8);
}

void playHouse(Turn& t) {
    Visit& v = t.visit;
    auto* hub = dynamic_cast<eng::Layer*>(t.screen);
    eng::Node* room = find(t, "roomLayer");
    if (!hub || !room) {
        t.hands.back();
        t.hands.wait(1);
        return;
    }
    if (eng::Node* chooser = t.screen->getChildByTag(2373)) return playChooser(t, chooser);
    // A route is under way: the hub has switched touch off until the activity opens.
    if (v.step == 1) {
        if (!hub->isTouchEnabled() || pandaBusy(t)) {
            t.hands.wait(0.5);
            return;
        }
        if (t.now - v.mark < 2) {
            t.hands.wait(0.3);
            return;
        }
        v.step = 0;  // the tap missed: try again
    }
    // Wait for the hub to take taps: touch on, the intro pan over, the panda free.
    if (t.onScreen() < 1.2 || !hub->isTouchEnabled() || room->getNumberOfRunningActions() > 0 || pandaBusy(t)) {
        t.hands.wait(0.3);
        return;
    }
    if (!t.robot.languageUsed && t.onScreen() > 3.2) {
        if (eng::Node* language = find(t, "languageButton"); pressable(language)) {
            t.robot.languageUsed = true;
            t.hands.tap(centre(worldBox(language)));
            t.hands.wait(1.0);
            return;
        }
    }
    const int target = t.robot.chooseTarget();
    const TargetRow& row = targets()[size_t(target)];
    eng::Node* n = findNode(room, row.node);
    if (!n) {
        t.hands.wait(0.5);
        return;
    }
    const Vec2 inRoom = targetPoint(n, std::string(row.node) == "stairDoor");
    const Vec2 p = room->getParent()->convertToWorldSpace(room->getPosition() + inRoom);
    if (!onScreen(p, 60)) {
        dragRoom(t, room, std::clamp(512 - inRoom.x, -600.0f, 430.0f));
        return;
    }
    t.robot.tookRoute(target);
    t.hands.tap(p);
    v.step = 1;
    v.mark = t.now;
    t.hands.wait(0.5);
}

// ---- the drink: hold the blow zone until the drink is cool ------------------------------

void playDrink(Turn& t) {
    if (popupUp(t)) return goHome(t);
    const Vec2 zone = onLayer(t, centre(DrinkView::blowZone()));
    if (t.visit.mistake && t.visit.step == 0) {
        // Let go too early: the panda stops blowing and the drink stays hot.
        t.hands.hold(zone, t.robot.between(0.4f, 1.5f));
        t.hands.wait(1.0);
        t.visit.step = 1;
        return;
    }
    t.hands.hold(zone, 5.0);
    t.hands.wait(0.3);
}

// ---- food choice: tap every food, one after the other ------------------------------------

void playFood(Turn& t) {
    if (popupUp(t)) return goHome(t);
    if (t.visit.mistake && t.visit.step == 0) {
        // A tap beside the foods, on the table, does nothing.
        if (eng::Node* plate = find(t, "plates[2]"); plate && isShown(plate)) t.hands.tap(centre(worldBox(plate)));
        t.visit.step = 1;
        t.hands.wait(0.8);
        return;
    }
    std::vector<eng::Node*> left;
    for (int i = 0; i < 8; ++i) {
        eng::Node* food = find(t, "foods[" + std::to_string(i) + "]");
        if (food && isShown(food) && food->getNumberOfRunningActions() == 0) left.push_back(food);
    }
    if (left.empty()) {
        t.hands.wait(0.5);
        return;
    }
    eng::Node* food = left[t.robot.random(static_cast<uint32_t>(left.size()))];
    t.hands.tap(pointIn(t, worldBox(food)));
    t.hands.wait(t.robot.between(0.5f, 1.2f));
}

// ---- the table: the cloth, three drags, the roll, five drags ------------------------------

// The drag a child makes along the hint: from where the drag may start on the arrow to a little
// past where it counts, staying on the arrow. The hint's three points show the way; the drag
// starts and ends where the step's own bounds say.
std::vector<Vec2> tableDrag(const TableView::DragStep& row, const eng::Rect& arrowBox, Turn& t) {
    std::vector<Vec2> way;
    for (const Vec2& p : row.path) way.push_back(onLayer(t, p));
    // Back before the first point and on past the last one, the way the legs go.
    const Vec2 first = way[1] - way[0], last = way[2] - way[1];
    way.insert(way.begin(), way[0] - first);
    way.push_back(way.back() + last * 3.0f);
    auto inLayer = [&](Vec2 p) { return t.screen->convertToNodeSpace(p); };
    constexpr int kSamples = 200;
    std::vector<Vec2> points;
    for (size_t leg = 0; leg + 1 < way.size(); ++leg) {
        for (int i = 0; i < kSamples; ++i) {
            points.push_back(way[leg] + (way[leg + 1] - way[leg]) * (static_cast<float>(i) / kSamples));
        }
    }
    size_t from = points.size(), to = points.size();
    for (size_t i = 0; i < points.size(); ++i) {
        if (!arrowBox.containsPoint(points[i])) continue;
        if (from == points.size()) {
            if (row.start.isMetBy(inLayer(points[i]))) from = i;
        } else if (row.finish.isMetBy(inLayer(points[i]))) {
            to = std::min(points.size() - 1, i + 4);
            break;
        }
    }
    if (from == points.size() || to == points.size()) return {};
    return {points[from], points[(from + to) / 2], points[to]};
}

void playTable(Turn& t) {
    if (popupUp(t)) return goHome(t);
    Visit& v = t.visit;
    const auto& drags = TableView::dragSteps();
    eng::Node* arrow = find(t, "arrow");
    // step 0 the cloth; 1-3 the cloth's drags; 4 the roll; 5-9 the roll's drags.
    if (v.step == 0 || v.step == 4) {
        eng::Node* piece = find(t, v.step == 0 ? "cloth" : "mainTapRole");
        if (v.tries > 0) {
            // The cloth slides onto the table; the roll goes into the hand and leaves its place.
            const bool taken = v.step == 0 ? piece && (piece->getNumberOfRunningActions() > 0 ||
                                                       piece->getPositionX() != v.seen.x ||
                                                       piece->getPositionY() != v.seen.y)
                                           : !isShown(piece);
            if (taken) {
                ++v.step;
                v.tries = 0;
                return;
            }
        }
        if (!isShown(piece)) {
            t.hands.wait(0.4);
            return;
        }
        v.seen = piece->getPosition();
        ++v.tries;
        t.hands.tap(pointIn(t, worldBox(piece)));
        t.hands.wait(0.8);
        return;
    }
    const size_t row = static_cast<size_t>(v.step <= 3 ? v.step - 1 : v.step - 2);
    if (row >= drags.size() || !arrow) {
        t.hands.wait(0.5);
        return;
    }
    if (v.tries > 0) {
        // The last drag counted when the arrow moved on or went away.
        const bool moved = !isShown(arrow) || arrow->getPosition().x != v.seen.x || arrow->getPosition().y != v.seen.y;
        if (moved) {
            ++v.step;
            v.tries = 0;
            t.hands.wait(0.2);
            return;
        }
    }
    if (!isShown(arrow)) {
        t.hands.wait(0.3);
        return;
    }
    v.seen = arrow->getPosition();
    const std::vector<Vec2> path = tableDrag(drags[row], worldBox(arrow), t);
    if (path.empty()) {
        t.hands.wait(0.5);
        return;
    }
    ++v.tries;
    if (v.mistake && v.tries == 1) {
        // Lifted halfway: the drag does not count and the hint shows it again.
        t.hands.drag({path.front(), (path.front() + path.back()) * 0.5f}, t.robot.between(0.4f, 0.8f), 12);
        t.hands.wait(0.6);
        return;
    }
    t.hands.drag(path, t.robot.between(0.6f, 1.2f), 24);
    t.hands.wait(0.4);
}


// ---- the bathroom: the tap shut, the floor mopped, the mat laid --------------------------

void playBathroom(Turn& t) {
    if (popupUp(t)) return goHome(t);
    auto* bath = dynamic_cast<BathroomView*>(t.screen);
    if (!bath) {
        t.hands.wait(0.5);
        return;
    }
    Visit& v = t.visit;
    if (!bath->isTapClosed()) {
        eng::Node* handle = find(t, "tapHandle");
        if (!isShown(handle)) {
            t.hands.wait(0.3);
            return;
        }
        // Turning the handle: every move a little further round.
        const Vec2 c = centre(worldBox(handle));
        std::vector<Vec2> turn{c};
        const int moves = v.mistake && v.tries == 0 ? 2 : 6;  // the mistake: let go after two turns
        for (int i = 1; i <= moves; ++i) {
            const float a = 0.6f * static_cast<float>(i);
            turn.push_back(c + Vec2(24 * std::sin(a), 24 * (1 - std::cos(a))));
        }
        ++v.tries;
        t.hands.drag(turn, t.robot.between(0.6f, 1.2f), moves);
        t.hands.wait(0.8);
        return;
    }
    eng::Node* mop = find(t, "mop");
    std::vector<eng::Node*> dirt;
    for (int i = 0; i < BathroomView::kMarkerCount; ++i) {
        eng::Node* marker = find(t, "dirtMarkers[" + std::to_string(i) + "]");
        if (marker && marker->isVisible()) dirt.push_back(marker);
    }
    if (mop && isShown(mop) && !dirt.empty()) {
        if (mop->getNumberOfRunningActions() > 0) {
            t.hands.wait(0.3);
            return;
        }
        // Grab the mop and wipe over every wet place; the mop wipes a little below and to the
        // left of the finger.
        const Vec2 offset = BathroomView::kEraserOffset;
        std::vector<Vec2> wipe{centre(worldBox(mop))};
        for (eng::Node* marker : dirt) {
            const Vec2 p = centre(worldBox(marker)) + offset;
            wipe.push_back(p);
            wipe.push_back(p + Vec2(6, 4));
        }
        wipe.push_back(wipe.back() + Vec2(-8, 6));
        t.hands.drag(wipe, 0.25 * static_cast<double>(wipe.size()), static_cast<int>(wipe.size()) * 4);
        t.hands.wait(0.6);
        return;
    }
    eng::Node* mat = find(t, "doorMat");
    eng::Node* sign = find(t, "matSign");
    if (mat && sign && isShown(mat) && isShown(sign) && mat->getNumberOfRunningActions() == 0 && onScreen(centre(worldBox(mat)))) {
        const Vec2 from = centre(worldBox(mat)), to = centre(worldBox(sign));
        if (v.mistake && v.step == 0) {
            // Let go halfway: the mat slides back.
            v.step = 1;
            t.hands.drag({from, (from + to) * 0.5f}, 0.6, 12);
            t.hands.wait(0.8);
            return;
        }
        t.hands.drag({from, (from + to) * 0.5f, to}, t.robot.between(0.8f, 1.4f), 24);
        t.hands.wait(0.6);
        return;
    }
    t.hands.wait(0.3);
}

// ---- the stairs: right, left, right, left, ... -------------------------------------------

void playStairs(Turn& t) {
    if (popupUp(t)) return goHome(t);
    Visit& v = t.visit;
    eng::Node* panda = t.screen->getChildByName("panda");
    eng::Node* right = find(t, "rightButton");
    eng::Node* left = find(t, "leftButton");
    if (!panda || !isShown(right) || !isShown(left)) {
        t.hands.wait(0.4);
        return;
    }
    // step even: right is next; odd: left. A press that moved the panda counts.
    if (v.tries > 0) {
        if (movedFrom(panda, v.seen)) {
            ++v.step;
            v.tries = 0;
        } else if (panda->getNumberOfRunningActions() > 0) {
            t.hands.wait(0.2);
            return;
        } else {
            // Refused ("no, that's incorrect"): the panda was halfway already (someone else
            // pressed before), so the other button is next.
            ++v.step;
            v.tries = 0;
        }
    }
    const bool rightNext = v.step % 2 == 0;
    // The mistake: once, at the third step, the other button first.
    const bool wrong = v.mistake && v.step == 2 && v.tries == 0 && v.mark == 0;
    if (wrong) v.mark = 1;
    eng::Node* button = (rightNext != wrong) ? right : left;
    v.seen = panda->getPosition();
    if (!wrong) ++v.tries;
    t.hands.tap(pointIn(t, worldBox(button)));
    t.hands.wait(wrong ? 1.5 : t.robot.between(0.7f, 1.1f));
}

// ---- the front door: open only to the friend; then the chain -----------------------------

bool hasTiger(const eng::Node* hand) {
    auto* sprite = dynamic_cast<const eng::Sprite*>(hand);
    return sprite && sprite->getTexture() && sprite->getTexture()->getName().find("tiger") != std::string::npos;
}

void playChain(Turn& t, eng::Node* chain) {
    Visit& v = t.visit;
    eng::Node* bead = findNode(chain, "bead");
    if (!bead || !isShown(bead) || v.leaving) {
        t.hands.wait(0.4);
        return;
    }
    auto* layer = dynamic_cast<eng::Layer*>(chain);
    if (layer && !layer->isTouchEnabled()) {
        t.hands.wait(0.4);
        return;
    }
    // Up out of the lock's open top, over its left wall, then down below the latch's line.
    const Vec2 from = centre(worldBox(bead));
    const eng::Rect lock = worldBox(find(t, "lockPopup"));
    const float over = std::max(from.y + 110, lock.getMidY() + 80);
    const Vec2 anchor = chain->convertToWorldSpace(OutDoorViewChain::kChainAnchor);
    const Vec2 low{anchor.x + 20, 70};
    t.hands.drag({from, Vec2(from.x, over), Vec2(from.x - 80, over), low, low + Vec2(2, 2)}, 2.4, 60);
    t.hands.wait(0.8);
}

void playDoor(Turn& t) {
    if (popupUp(t)) return goHome(t);
    Visit& v = t.visit;
    if (eng::Node* chain = findClass(t.screen, "OutDoorViewChain")) return playChain(t, chain);
    eng::Node* ring = find(t, "ringLayer");
    eng::Node* choice = find(t, "choiceLayer");
    eng::Node* hand = ring ? findNode(ring, "ringHand") : nullptr;
    // The visitor's hand at the bell: a paw is the stranger.
    if (isShown(ring) && hand && !isShown(choice)) {
        if (hand->getNumberOfRunningActions() > 0) v.seen.x = hasTiger(hand) ? 1 : 0;
        t.hands.wait(0.3);
        return;
    }
    if (isShown(choice) && hand && hand->getNumberOfRunningActions() == 0) {
        const bool stranger = v.seen.x == 1;
        // The mistake: opening to the stranger (then the door is shut on the paw).
        const bool open = !stranger || (v.mistake && v.step == 0);
        if (stranger && open) v.step = 1;
        eng::Node* button = find(t, open ? "openButton" : "closeButton");
        if (button) t.hands.tap(pointIn(t, worldBox(button)));
        t.hands.wait(1.0);
        return;
    }
    // The stranger's paw in the open door: a tap on the door shuts it.
    eng::Node* paw = find(t, "strangerHand");
    eng::Node* door = find(t, "door");
    if (isShown(paw) && door && !isShown(ring) && !isShown(choice) && paw->getNumberOfRunningActions() > 0) {
        t.hands.wait(0.6);
        t.hands.tap(pointIn(t, worldBox(door)));
        t.hands.wait(1.0);
        return;
    }
    t.hands.wait(0.3);
}

}  // namespace

const std::vector<PlayerRow>& players() {
    static const std::vector<PlayerRow> rows = {
        {"SplashActivity", waitForIt},
        {"MainScreen", playTitle},
        {"RoomView", playHouse},
        {"DrinkView", playDrink},
        {"GoodView", playFood},
        {"TableView", playTable},
        {"BathroomView", playBathroom},
        {"StairView", playStairs},
        {"OutDoorView", playDoor},
    };
    return rows;
}

}  // namespace play
