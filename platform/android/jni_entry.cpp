// The native side of the Java host: the library entry point, the engine renderer's natives
// (surface, frames, pause and resume, touches, back key) and the four callbacks that the
// host's native-bridge class declares.
//
// The Java host configures the library through system properties, read when it is loaded:
//   wardlebee.activityClass, wardlebee.engineActivityClass, wardlebee.bridgeClass,
//   wardlebee.analyticsClass   class paths ("org/wardlebee/game/WardlebeeActivity", ...);
//                              a bridge class other than the default has the four
//                              callbacks registered on it when the library loads
//   wardlebee.rendererClass    the class that declares the renderer's natives (else
//                              "org/wardlebee/engine/EngineRenderer"); registered the same way
//   wardlebee.trackingId       the analytics tracking id (else WARDLEBEE_TRACKING_ID)
//   wardlebee.assets           the asset pack folder (else ./assets)
//   wardlebee.data             the data folder (else the user's data folder)
#include <jni.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/data_folder.h"
#include "app/host_bridge.h"
#include "engine/base/log.h"
#include "engine/input/input_dispatcher.h"
#include "engine/scene/director.h"
#include "engine/services/device.h"
#include "platform/android/jni_host.h"
#include "platform/scene_table.h"

namespace {

JavaVM* g_vm = nullptr;

std::string systemProperty(JNIEnv* env, const char* name) {
    return callStaticString(env, "java/lang/System", "getProperty", "(Ljava/lang/String;)Ljava/lang/String;", name);
}

// The device language as the Java side sees it ("de", "en", ...).
std::string javaLanguageCode(JNIEnv* env) {
    JavaClass locale(env, "java/util/Locale");
    if (!locale) return {};
    jmethodID getDefault = staticMethodOf(env, locale.get(), "getDefault", "()Ljava/util/Locale;");
    jmethodID getLanguage = methodOf(env, locale.get(), "getLanguage", "()Ljava/lang/String;");
    if (!getDefault || !getLanguage) return {};
    jobject current = env->CallStaticObjectMethod(locale.get(), getDefault);
    if (clearJavaException(env) || !current) {
        if (current) env->DeleteLocalRef(current);
        return {};
    }
    std::string code = callString(env, current, getLanguage);
    env->DeleteLocalRef(current);
    return code;
}

std::string propertyOr(JNIEnv* env, const char* name, std::string fallback) {
    std::string v = systemProperty(env, name);
    return v.empty() ? fallback : v;
}

constexpr const char* kDefaultRendererClass = "org/wardlebee/engine/EngineRenderer";

void registerBridgeCallbacks(JNIEnv* env, const std::string& bridgeClass);
void registerRendererNatives(JNIEnv* env, const std::string& rendererClass);

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    g_vm = vm;
    JNIEnv* env = jniEnvFor(vm);
    if (!env) return JNI_ERR;

    JniClassPaths paths;
    paths.activity = propertyOr(env, "wardlebee.activityClass", paths.activity);
    paths.engineActivity = propertyOr(env, "wardlebee.engineActivityClass", paths.engineActivity);
    paths.nativeBridge = propertyOr(env, "wardlebee.bridgeClass", paths.nativeBridge);
    paths.analytics = propertyOr(env, "wardlebee.analyticsClass", paths.analytics);
    // The exported names below bind the default bridge class; a host that keeps its bridge
    // elsewhere gets the same callbacks registered on its own class.
    if (paths.nativeBridge != JniClassPaths{}.nativeBridge) registerBridgeCallbacks(env, paths.nativeBridge);
    const std::string rendererClass = propertyOr(env, "wardlebee.rendererClass", kDefaultRendererClass);
    if (rendererClass != kDefaultRendererClass) registerRendererNatives(env, rendererClass);
    setHost(std::make_unique<JniHost>(vm, std::move(paths)));

    const char* envTrackingId = std::getenv("WARDLEBEE_TRACKING_ID");
    setTrackingId(propertyOr(env, "wardlebee.trackingId", envTrackingId ? envTrackingId : ""));
    openFolders(propertyOr(env, "wardlebee.assets", "assets"),
                propertyOr(env, "wardlebee.data", defaultDataFolder()), false);
    installSceneTable();
    setFirstSceneFactory(firstSceneFactory(""));
    return JNI_VERSION_1_4;
}

// --- the engine renderer's natives ---------------------------------------------------------

JNIEXPORT void JNICALL Java_org_wardlebee_engine_EngineRenderer_nativeInit(JNIEnv* env, jclass,
                                                                           jint width, jint height) {
    eng::Device::setLanguageCode(javaLanguageCode(env));
    rendererInit(width, height);
}

JNIEXPORT void JNICALL Java_org_wardlebee_engine_EngineRenderer_nativeRender(JNIEnv*, jclass, jfloat dt) {
    appFrame(dt);
}

JNIEXPORT void JNICALL Java_org_wardlebee_engine_EngineRenderer_nativeOnPause(JNIEnv*, jclass) {
    appEnterBackground();
}

JNIEXPORT void JNICALL Java_org_wardlebee_engine_EngineRenderer_nativeOnResume(JNIEnv*, jclass) {
    appEnterForeground();
}

// Touches arrive in surface pixels, y down.
JNIEXPORT void JNICALL Java_org_wardlebee_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                                   jfloat x, jfloat y) {
    auto* director = eng::Director::getInstance();
    director->getInputDispatcher()->touchBegan(id, director->convertFrameToDesign(x, y));
}

JNIEXPORT void JNICALL Java_org_wardlebee_engine_EngineRenderer_nativeTouchesMove(JNIEnv*, jclass, jint id,
                                                                                  jfloat x, jfloat y) {
    auto* director = eng::Director::getInstance();
    director->getInputDispatcher()->touchMoved(id, director->convertFrameToDesign(x, y));
}

JNIEXPORT void JNICALL Java_org_wardlebee_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id,
                                                                                 jfloat x, jfloat y) {
    auto* director = eng::Director::getInstance();
    director->getInputDispatcher()->touchEnded(id, director->convertFrameToDesign(x, y));
}

JNIEXPORT void JNICALL Java_org_wardlebee_engine_EngineRenderer_nativeKeyBack(JNIEnv*, jclass) {
    eng::Director::getInstance()->getInputDispatcher()->backKey();
}

// --- the host's native callbacks --------------------------------------------------------------

JNIEXPORT void JNICALL Java_org_wardlebee_game_NativeBridge_ScaleMyView(JNIEnv* env, jclass, jstring text) {
    if (!text) return;
    std::string s = stringFromJava(env, text);
    NativeCallbacks::ScaleMyView(s.c_str());
}

JNIEXPORT void JNICALL Java_org_wardlebee_game_NativeBridge_isAdColonyAdAvailable(JNIEnv*, jclass) {
    NativeCallbacks::isAdColonyAdAvailable();
}

JNIEXPORT void JNICALL Java_org_wardlebee_game_NativeBridge_AdColonyVideoShown(JNIEnv*, jclass) {
    NativeCallbacks::AdColonyVideoShown();
}

JNIEXPORT void JNICALL Java_org_wardlebee_game_NativeBridge_saveShareCallback(JNIEnv*, jclass) {
    NativeCallbacks::saveShareCallback();
}

}  // extern "C"

namespace {

struct NativeMethod {
    const char* name;
    const char* signature;
    void* function;
};

// Registers each method on `className` one at a time, so a class that declares only some of
// them still gets those; `what` names the class's role in the log lines.
template <size_t N>
void registerOnClass(JNIEnv* env, const std::string& className, const NativeMethod (&methods)[N], const char* what) {
    JavaClass cls(env, className.c_str());
    if (!cls) {
        eng::log("%s class %s not found: nothing is registered on it", what, className.c_str());
        return;
    }
    for (const NativeMethod& m : methods) {
        JNINativeMethod method{const_cast<char*>(m.name), const_cast<char*>(m.signature), m.function};
        if (env->RegisterNatives(cls.get(), &method, 1) != JNI_OK) {
            clearJavaException(env);
            eng::log("%s class %s does not declare %s", what, className.c_str(), m.name);
        }
    }
}

template <class F>
void* native(F* f) {
    return reinterpret_cast<void*>(f);
}

void registerBridgeCallbacks(JNIEnv* env, const std::string& bridgeClass) {
    const NativeMethod callbacks[] = {
        {"ScaleMyView", "(Ljava/lang/String;)V", native(&Java_org_wardlebee_game_NativeBridge_ScaleMyView)},
        {"isAdColonyAdAvailable", "()V", native(&Java_org_wardlebee_game_NativeBridge_isAdColonyAdAvailable)},
        {"AdColonyVideoShown", "()V", native(&Java_org_wardlebee_game_NativeBridge_AdColonyVideoShown)},
        {"saveShareCallback", "()V", native(&Java_org_wardlebee_game_NativeBridge_saveShareCallback)},
    };
    registerOnClass(env, bridgeClass, callbacks, "native bridge");
}

void registerRendererNatives(JNIEnv* env, const std::string& rendererClass) {
    const NativeMethod natives[] = {
        {"nativeInit", "(II)V", native(&Java_org_wardlebee_engine_EngineRenderer_nativeInit)},
        {"nativeRender", "(F)V", native(&Java_org_wardlebee_engine_EngineRenderer_nativeRender)},
        {"nativeOnPause", "()V", native(&Java_org_wardlebee_engine_EngineRenderer_nativeOnPause)},
        {"nativeOnResume", "()V", native(&Java_org_wardlebee_engine_EngineRenderer_nativeOnResume)},
        {"nativeTouchesBegin", "(IFF)V", native(&Java_org_wardlebee_engine_EngineRenderer_nativeTouchesBegin)},
        {"nativeTouchesMove", "(IFF)V", native(&Java_org_wardlebee_engine_EngineRenderer_nativeTouchesMove)},
        {"nativeTouchesEnd", "(IFF)V", native(&Java_org_wardlebee_engine_EngineRenderer_nativeTouchesEnd)},
        {"nativeKeyBack", "()V", native(&Java_org_wardlebee_engine_EngineRenderer_nativeKeyBack)},
    };
    registerOnClass(env, rendererClass, natives, "renderer");
}

}  // namespace
