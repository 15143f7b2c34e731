// The host on a device: every request becomes a call of a static Java method, looked up by
// class path, method name and JNI signature. Local references made for a call are deleted
// before it returns, and a Java exception never stays pending in the game's thread.
#pragma once

#include <jni.h>

#include <string>
#include <utility>

#include "app/host_bridge.h"

// Where the host's classes live; the Java host may name others (see jni_entry.cpp).
struct JniClassPaths {
    std::string activity = "org/wardlebee/game/WardlebeeActivity";
    std::string engineActivity = "org/wardlebee/engine/EngineActivity";
    std::string nativeBridge = "org/wardlebee/game/NativeBridge";
    std::string analytics = "org/wardlebee/game/AnalyticsBridge";

    const std::string& pathFor(HostClass cls) const;
};

// The JNI signature text of a method shape ("(Ljava/lang/String;)V", ...).
std::string jniSignature(HostSignature signature, const JniClassPaths& paths);

class JniHost : public Host {
public:
    JniHost(JavaVM* vm, JniClassPaths paths) : vm_(vm), paths_(std::move(paths)) {}
    bool callStatic(const HostMethod& method, const std::vector<std::string>& args) override;

private:
    JavaVM* vm_;
    JniClassPaths paths_;
};

// The calling thread's environment, attaching the thread to the VM when it is not yet.
JNIEnv* jniEnvFor(JavaVM* vm);
// Clears a pending Java exception; true when there was one.
bool clearJavaException(JNIEnv* env);

// The call helpers every native call into Java goes through: a lookup that fails leaves no
// exception pending and gives null.

// A class by path ("java/lang/System"), its local reference deleted when this goes.
class JavaClass {
public:
    JavaClass(JNIEnv* env, const char* path);
    ~JavaClass();
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;

    jclass get() const { return cls_; }
    explicit operator bool() const { return cls_ != nullptr; }

private:
    JNIEnv* env_;
    jclass cls_;
};

jmethodID staticMethodOf(JNIEnv* env, jclass cls, const char* name, const char* signature);
jmethodID methodOf(JNIEnv* env, jclass cls, const char* name, const char* signature);

// A Java string's characters; empty for null.
std::string stringFromJava(JNIEnv* env, jstring s);
// Calls a static String-returning method that takes no arguments (arg null) or one String;
// empty when the class or method is missing, the call throws or returns null.
std::string callStaticString(JNIEnv* env, const char* cls, const char* method, const char* signature,
                             const char* arg);
// The same for an instance method without arguments.
std::string callString(JNIEnv* env, jobject object, jmethodID method);
