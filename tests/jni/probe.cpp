// The Java test host's window into the game library: it links against libwardlebee_game.so,
// so it sees the same globals, trace and host bridge the game uses.
#include <jni.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/host_bridge.h"
#include "engine/base/trace.h"

namespace {

// Guards g_lines, which the trace writer appends to and takeTrace empties, so the two may run on
// different threads.
std::mutex g_mutex;
std::vector<std::string> g_lines;

}  // namespace

extern "C" {

// The VM reads this return value as the JNI version the library needs, and refuses to load the
// library if it does not support it.
JNIEXPORT jint JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_4; }

JNIEXPORT void JNICALL Java_wardlebee_jnitest_Probe_startTrace(JNIEnv*, jclass) {
    // Lines reach g_lines only once this writer is set. It captures nothing and stores a copy of
    // each line.
    eng::trace::setWriter([](const std::string& line) {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_lines.push_back(line);
    });
}

JNIEXPORT jobjectArray JNICALL Java_wardlebee_jnitest_Probe_takeTrace(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Swapping with an empty vector hands each line over once and keeps the JNI calls below
        // outside the lock. After two traced lines, one call returns both and an immediate second
        // call returns an array of length 0, not null.
        lines.swap(g_lines);
    }
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    for (size_t i = 0; i < lines.size(); ++i) {
        jstring s = env->NewStringUTF(lines[i].c_str());
        env->SetObjectArrayElement(out, static_cast<jsize>(i), s);
        // The array keeps the string alive. Without this, a long trace would pile up one local
        // reference per line until the method returned.
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(stringClass);
    return out;
}

JNIEXPORT jfloat JNICALL Java_wardlebee_jnitest_Probe_scalePixels(JNIEnv*, jclass) { return ScalePixels; }

JNIEXPORT jboolean JNICALL Java_wardlebee_jnitest_Probe_isScaleWithAnimation(JNIEnv*, jclass) {
    return IsScaleWithAnimation ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_wardlebee_jnitest_Probe_sendScreen(JNIEnv* env, jclass, jstring name) {
    // The characters are borrowed from the VM and valid only until the release, which therefore
    // follows the call.
    const char* chars = env->GetStringUTFChars(name, nullptr);
    GoogleAnalytics::sendScreen(chars);
    env->ReleaseStringUTFChars(name, chars);
}

JNIEXPORT void JNICALL Java_wardlebee_jnitest_Probe_getInstance(JNIEnv*, jclass) { demoClass::getInstance(); }

JNIEXPORT void JNICALL Java_wardlebee_jnitest_Probe_showMoreButton(JNIEnv*, jclass) {
    demoClass::OrvikPromotion_ShowMoreButton();
}

JNIEXPORT void JNICALL Java_wardlebee_jnitest_Probe_hideMoreButton(JNIEnv*, jclass) {
    demoClass::OrvikPromotion_HideMoreButton();
}

JNIEXPORT void JNICALL Java_wardlebee_jnitest_Probe_showHomeScreenPopup(JNIEnv*, jclass, jboolean show) {
    demoClass::OrvikPromotion_ShowHomeScreenPopup(show == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_wardlebee_jnitest_Probe_languageCodeIs(JNIEnv*, jclass, jint id) {
    // The id goes through unchanged, with no range check here.
    demoClass::My_LanguageCodeIs(id);
}

JNIEXPORT void JNICALL Java_wardlebee_jnitest_Probe_showFullScreenAd(JNIEnv*, jclass) { demoClass::ShowFullScreenAd(); }

JNIEXPORT void JNICALL Java_wardlebee_jnitest_Probe_openShareSheet(JNIEnv*, jclass) { demoClass::Open_Share_Sheet(); }

}  // extern "C"
