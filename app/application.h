// The application object and the native entry points every front end calls (the JNI side on
// a device, the desktop window, the headless runner), all on the main thread.
//
//   rendererInit   each time a drawing surface is created: the first time it creates the
//                  application object and runs the launch sequence; later times post
//                  "event_come_to_foreground" once (the front end that owns a drawing
//                  device rebuilds what it held itself: the window uploads its pictures anew).
//   appFrame       one frame: work queued by the host's threads, then the director's frame.
//                  The one frame driver: the window, the headless runner and the JNI side
//                  each call it once a frame.
//   appEnterBackground / appEnterForeground   the two life-cycle operations.
#pragma once

#include <functional>

namespace eng {
class Scene;
}

using SceneFactory = std::function<eng::Scene*()>;

class AppDelegate {
public:
    // Null until the first surface.
    static AppDelegate* getInstance();

    // The launch sequence; always true.
    bool applicationDidFinishLaunching();
    // Stops the frame loop and mutes music and effects (the music keeps playing silently).
    void applicationDidEnterBackground();
    // Restarts the frame loop and restores the volumes the two sound switches allow.
    void applicationWillEnterForeground();
    // The device language's index in the language-code table.
    int getDeviceLanguageIndex() const;
};

// The scene the launch sequence runs first: the splash, or the screen --scene names. The
// front end installs it before the first surface.
void setFirstSceneFactory(SceneFactory factory);

void rendererInit(int widthPx, int heightPx);
void appFrame(float dt);
void appEnterBackground();
void appEnterForeground();

