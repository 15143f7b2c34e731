// The game's side of the boundary to the Java host: the requests the screens send
// (demoClass, GoogleAnalytics), the host that carries them (JNI on a device, the trace on the
// desktop), and the four native callbacks the host calls back with.
#pragma once

#include <memory>
#include <string>
#include <vector>

// The host's classes, by role; each host maps a role to its own class path.
enum class HostClass { Activity, EngineActivity, NativeBridge, Analytics };

// The shapes of the Java methods the game calls.
enum class HostSignature {
    NoArgsReturnsActivity,  // "()L<activity class>;" — the returned object is not used
    NoArgsVoid,             // "()V"
    StringVoid,             // "(Ljava/lang/String;)V"
};

struct HostMethod {
    HostClass cls;
    const char* name;  // the Java method name
    HostSignature signature;
};

class Host {
public:
    virtual ~Host() = default;
    // Calls a static method with string arguments. False when the class or the method
    // cannot be found; the game never waits for a reply.
    virtual bool callStatic(const HostMethod& method, const std::vector<std::string>& args) = 0;
};

// The host every request goes through; the trace-writing desktop host until one is set.
void setHost(std::unique_ptr<Host> host);
Host& currentHost();

// Requests to the host activity. Static only; never instantiated.
class demoClass {
public:
    demoClass() = delete;
    static void getInstance();
    static void OrvikPromotion_ShowMoreButton();
    static void OrvikPromotion_HideMoreButton();
    static void OrvikPromotion_ShowHomeScreenPopup(bool show);
    // The language index as decimal text ("10"), not a language code.
    static void My_LanguageCodeIs(int id);
    // "Image_Save.png", which the panel has just written into the data folder.
    static void Open_Share_Sheet();
    static void ShowFullScreenAd();
    // Nothing to do on this platform; called at launch.
    static void Initialize_AdmobBanner() {}
    static void LoadOrvikPromotion() {}
};

// Reports to the analytics bridge. A missing method costs one debug log line.
class GoogleAnalytics {
public:
    GoogleAnalytics() = delete;
    static void setTrackerWithTrackingId(const std::string& id);
    static void sendScreen(const std::string& name);
};

// The analytics tracking id, a setting of the front end (command line, environment, the
// Java host's properties); empty when none was given.
void setTrackingId(std::string id);
const std::string& trackingId();

// The native callbacks. The host calls them on threads of its choosing: ScaleMyView only
// stores the two squeeze atomics; the other two queue their settings write and message box
// for the main thread's next frame.
struct NativeCallbacks {
    static void ScaleMyView(const char* percentText);  // null is ignored
    static void isAdColonyAdAvailable();
    static void AdColonyVideoShown();
    static void saveShareCallback() {}
};

// The C library's atoi reading (leading blanks, a sign, digits up to the first other
// character; no digits, or no text at all, give 0), saturating at the int range instead of
// overflowing.
int parseIntLikeAtoi(const char* text);
// The squeeze a ScaleMyView text asks for: the parsed number plus one, never below 1.
float scalePixelsForText(const char* text);
