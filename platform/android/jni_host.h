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
