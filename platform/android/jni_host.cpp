#include "platform/android/jni_host.h"

#include "engine/base/log.h"

const std::string& JniClassPaths::pathFor(HostClass cls) const {
    switch (cls) {
        case HostClass::Activity: return activity;
        case HostClass::EngineActivity: return engineActivity;
        case HostClass::NativeBridge: return nativeBridge;
        case HostClass::Analytics: return analytics;
    }
    return activity;
}

std::string jniSignature(HostSignature signature, const JniClassPaths& paths) {
    switch (signature) {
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

bool JniHost::callStatic(const HostMethod& method, const std::vector<std::string>& args) {
    JNIEnv* env = jniEnvFor(vm_);
    if (!env) return false;
    const std::string& classPath = paths_.pathFor(method.cls);
    jclass cls = env->FindClass(classPath.c_str());
    if (!cls) {
        clearJavaException(env);
        return false;
    }
    const std::string signature = jniSignature(method.signature, paths_);
    jmethodID id = env->GetStaticMethodID(cls, method.name, signature.c_str());
    if (!id) {
        clearJavaException(env);
        env->DeleteLocalRef(cls);
        return false;
    }

    std::vector<jstring> strings;
    std::vector<jvalue> values;
    strings.reserve(args.size());
    for (const std::string& a : args) {
        jstring s = env->NewStringUTF(a.c_str());
        strings.push_back(s);
        jvalue v;
        v.l = s;
        values.push_back(v);
    }
    bool ok = !clearJavaException(env);  // out of memory building the arguments
    if (ok) {
        if (method.signature == HostSignature::NoArgsReturnsActivity) {
            jobject result = env->CallStaticObjectMethodA(cls, id, values.data());
            if (result) env->DeleteLocalRef(result);
        } else {
            env->CallStaticVoidMethodA(cls, id, values.data());
        }
        // The host's trouble stays the host's: the game goes on.
        if (clearJavaException(env)) {
            eng::log("%s.%s threw an exception", classPath.c_str(), method.name);
        }
    }
    for (jstring s : strings) {
        if (s) env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(cls);
    return true;
}
