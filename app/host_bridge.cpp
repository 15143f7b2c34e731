/*
 * Carries requests out to the host and callbacks back into the game. A request pairs a constant
 * method description with its string arguments and goes through one replaceable host; only the
 * analytics path looks at the result. Callbacks either store atomics directly or queue a task, so
 * that nothing else is touched from a foreign thread. The number parsing for the squeeze callback
 * is here too.
 */
#include "app/host_bridge.h"

#include <cctype>
#include <climits>
#include <string>

#include "app/desktop_host.h"
#include "app/globals.h"
#include "app/main_thread.h"
#include "engine/base/log.h"
#include "engine/services/message_box.h"
#include "engine/services/settings_store.h"

namespace {

// Every Java method the game calls, with the class (by role) it lives in.
namespace methods {
constexpr HostMethod getInstance{HostClass::Activity, "getInstance", HostSignature::NoArgsReturnsActivity};
constexpr HostMethod showMore{HostClass::Activity, "showMore", HostSignature::NoArgsReturnsActivity};
constexpr HostMethod hideMore{HostClass::Activity, "hideMore", HostSignature::NoArgsReturnsActivity};
constexpr HostMethod mainScreenTrue{HostClass::Activity, "mainScreenTrue", HostSignature::NoArgsReturnsActivity};
constexpr HostMethod mainScreenFalse{HostClass::Activity, "mainScreenFalse", HostSignature::NoArgsReturnsActivity};
constexpr HostMethod callMultilang{HostClass::Activity, "call_multilang", HostSignature::StringVoid};
constexpr HostMethod saveImage{HostClass::NativeBridge, "SaveImageAndroidJNI", HostSignature::StringVoid};
constexpr HostMethod showInterstitialAd{HostClass::EngineActivity, "showInterstitialAd", HostSignature::NoArgsVoid};
constexpr HostMethod setTracker{HostClass::Analytics, "setTrackerWithTrackingId", HostSignature::StringVoid};
constexpr HostMethod sendScreen{HostClass::Analytics, "sendScreen", HostSignature::StringVoid};
}  // namespace methods

constexpr const char* kAnalyticsTag = "GoogleAnalyticsJni";
constexpr const char* kKeyAdAvailable = "isAdColonyAdAvailable";

// Function-local, so the slot is constructed by its first use and does not depend on the order of
// static initialisation.
std::unique_ptr<Host>& hostSlot() {
    static std::unique_ptr<Host> h;
    return h;
}

std::string& trackingIdSlot() {
    static std::string id;
    return id;
}

// Drops the result, so a method the host cannot find goes unnoticed here, unlike in callAnalytics.
void call(const HostMethod& m, std::vector<std::string> args = {}) { currentHost().callStatic(m, args); }

void callAnalytics(const HostMethod& m, const std::string& arg) {
    if (!currentHost().callStatic(m, {arg})) {
        eng::logTagged(kAnalyticsTag, "Failed to find static method of %s", m.name);
    }
}

// The advertising callbacks arrive on a host thread; the store and the message box belong to
// the main thread.
void reportAdvertising(const char* text, bool available) {
    // Copied before queuing, because the task runs later and must own its text.
    std::string message = text;
    runOnMainThread([message, available] {
        eng::showMessageBox(message, message);
        auto* store = eng::SettingsStore::getInstance();
        store->setBoolForKey(kKeyAdAvailable, available);
        store->flush();
    });
}

}  // namespace

void setHost(std::unique_ptr<Host> host) { hostSlot() = std::move(host); }

// Creates the desktop host on the first request if none is set. The reference lasts only until
// setHost puts another host in the slot, which destroys this one.
Host& currentHost() {
    if (!hostSlot()) hostSlot() = std::make_unique<DesktopHost>();
    return *hostSlot();
}

void demoClass::getInstance() { call(methods::getInstance); }
void demoClass::OrvikPromotion_ShowMoreButton() { call(methods::showMore); }
void demoClass::OrvikPromotion_HideMoreButton() { call(methods::hideMore); }
void demoClass::OrvikPromotion_ShowHomeScreenPopup(bool show) {
    call(show ? methods::mainScreenTrue : methods::mainScreenFalse);
}
void demoClass::My_LanguageCodeIs(int id) { call(methods::callMultilang, {std::to_string(id)}); }
void demoClass::Open_Share_Sheet() { call(methods::saveImage, {"Image_Save.png"}); }
void demoClass::ShowFullScreenAd() { call(methods::showInterstitialAd); }

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& id) { callAnalytics(methods::setTracker, id); }
void GoogleAnalytics::sendScreen(const std::string& name) {
    eng::logTagged(kAnalyticsTag, "called");
    callAnalytics(methods::sendScreen, name);
}

void setTrackingId(std::string id) { trackingIdSlot() = std::move(id); }
const std::string& trackingId() { return trackingIdSlot(); }

int parseIntLikeAtoi(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    // Takes at most one sign; a second one is not a digit and ends the number, so "--5" gives 0.
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        // Clamped in every round, so the multiplication cannot overflow however many digits
        // follow. The limit is one above INT_MAX so that "-2147483648" still comes out exactly as
        // INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    // Only the positive side can still be out of range: 2147483648 becomes INT_MAX, while its
    // negative fits.
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

// "99" gives 100 and "0" gives 1; "-20" gives -19, which is raised to 1. The sum is a long long
// because adding one to INT_MAX would overflow an int.
float scalePixelsForText(const char* text) {
    // Below 1 % the screen would vanish, and a scale of 0 or less cannot convert touches.
    long long percent = static_cast<long long>(parseIntLikeAtoi(text)) + 1;
    return percent < 1 ? 1.0f : static_cast<float>(percent);
}

void NativeCallbacks::ScaleMyView(const char* percentText) {
    // Without this check null would parse as 0 and squeeze the view to 1 %.
    if (!percentText) return;
    ScalePixels = scalePixelsForText(percentText);
    // Set after the scale, so a frame that sees the flag also sees the new percentage.
    IsScaleWithAnimation = true;
}

void NativeCallbacks::isAdColonyAdAvailable() { reportAdvertising("AdColony ad Available", true); }
void NativeCallbacks::AdColonyVideoShown() { reportAdvertising("AdColony Video Compelte", false); }
