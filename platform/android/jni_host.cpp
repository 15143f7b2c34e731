/*
 * Turns a request made of a class, a method name and an argument shape into a static Java call
 * through JNI. A call first gets the thread's environment, then the class, then the method id, and
 * stops at the first of these that fails. JNI allows few calls while an exception is pending, so
 * failed lookups and finished calls clear it before going on. The string helpers follow the same
 * path and turn trouble into an empty string.
 */
#include "platform/android/jni_host.h"

#include "engine/base/log.h"

const std::string& JniClassPaths::pathFor(HostClass cls) const {
    switch (cls) {
        case HostClass::Activity: return activity;
        case HostClass::EngineActivity: return engineActivity;
        case HostClass::NativeBridge: return nativeBridge;
        case HostClass::Analytics: return analytics;
    }
    // Reached only by a value outside the enumerators; the activity's path stands in.
    return activity;
}

std::string jniSignature(HostSignature signature, const JniClassPaths& paths) {
    switch (signature) {
        // The return type follows the configured path: with the default one this gives
        // "()Lorg/wardlebee/game/WardlebeeActivity;".
        case HostSignature::NoArgsReturnsActivity: return "()L" + paths.activity + ";";
        case HostSignature::NoArgsVoid: return "()V";
        case HostSignature::StringVoid: return "(Ljava/lang/String;)V";
    }
    return "()V";
}

JNIEnv* jniEnvFor(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_4);
    // Only a detached thread is attached; any other failure, such as an unsupported version, gives
    // null.
    if (status == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
    } else if (status != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

bool clearJavaException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

JavaClass::JavaClass(JNIEnv* env, const char* path) : env_(env), cls_(env->FindClass(path)) {
    // A failed FindClass leaves an exception pending, which would spoil the caller's next JNI
    // call.
    if (!cls_) clearJavaException(env);
}

JavaClass::~JavaClass() {
    // Local references belong to one thread's environment, so the object must be destroyed on the
    // thread that made it.
    if (cls_) env_->DeleteLocalRef(cls_);
}

jmethodID staticMethodOf(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    if (!id) clearJavaException(env);
    return id;
}

jmethodID methodOf(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID id = env->GetMethodID(cls, name, signature);
    if (!id) clearJavaException(env);
    return id;
}

std::string stringFromJava(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        clearJavaException(env);
        return {};
    }
    // Copied before the release, after which chars is no longer valid. The bytes are JNI's
    // modified UTF-8.
    std::string out = chars;
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

namespace {

// Takes a String result: its characters, or empty when the call threw; the reference is deleted.
std::string takeString(JNIEnv* env, jobject result) {
    std::string out;
    // The exception check comes first, since reading characters is not allowed while one is
    // pending. The cast relies on the method's signature returning a String.
    if (!clearJavaException(env) && result) out = stringFromJava(env, static_cast<jstring>(result));
    if (result) env->DeleteLocalRef(result);
    return out;
}

}  // namespace

std::string callStaticString(JNIEnv* env, const char* cls, const char* method, const char* signature,
                             const char* arg) {
    JavaClass c(env, cls);
    if (!c) return {};
    jmethodID id = staticMethodOf(env, c.get(), method, signature);
    if (!id) return {};
    jstring jarg = nullptr;
    if (arg) {
        jarg = env->NewStringUTF(arg);
        if (!jarg) {
            clearJavaException(env);
            return {};
        }
    }
    jvalue v;
    v.l = jarg;
    // The signature must agree with arg: without one, no argument array is passed at all.
    std::string out = takeString(env, env->CallStaticObjectMethodA(c.get(), id, arg ? &v : nullptr));
    if (jarg) env->DeleteLocalRef(jarg);
    return out;
}

std::string callString(JNIEnv* env, jobject object, jmethodID method) {
    if (!object || !method) return {};
    // The id must come from the object's own class and name a method that returns a String.
    return takeString(env, env->CallObjectMethod(object, method));
}

// False means no environment, class or method was found. Once the method is found the result is
// true, even if the Java code throws. For StringVoid, args must hold one string.
bool JniHost::callStatic(const HostMethod& method, const std::vector<std::string>& args) {
    JNIEnv* env = jniEnvFor(vm_);
    if (!env) return false;
    const std::string& classPath = paths_.pathFor(method.cls);
    JavaClass cls(env, classPath.c_str());
    if (!cls) return false;
    const std::string signature = jniSignature(method.signature, paths_);
    jmethodID id = staticMethodOf(env, cls.get(), method.name, signature.c_str());
    if (!id) return false;

    std::vector<jstring> strings;
    std::vector<jvalue> values;
    strings.reserve(args.size());
    for (const std::string& a : args) {
        jstring s = env->NewStringUTF(a.c_str());
        // Null results are stored too, so the cleanup loop below has to skip them.
        strings.push_back(s);
        jvalue v;
        v.l = s;
        values.push_back(v);
    }
    bool ok = !clearJavaException(env);  // out of memory building the arguments
    if (ok) {
        // JNI needs the call function that matches the return type; the returned activity is not
        // used, only its reference is dropped.
        if (method.signature == HostSignature::NoArgsReturnsActivity) {
            jobject result = env->CallStaticObjectMethodA(cls.get(), id, values.data());
            if (result) env->DeleteLocalRef(result);
        } else {
            env->CallStaticVoidMethodA(cls.get(), id, values.data());
        }
        // The host's trouble stays the host's: the game goes on.
        if (clearJavaException(env)) {
            eng::log("%s.%s threw an exception", classPath.c_str(), method.name);
        }
    }
    for (jstring s : strings) {
        if (s) env->DeleteLocalRef(s);
    }
    return true;
}
