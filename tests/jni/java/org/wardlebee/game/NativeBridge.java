package org.wardlebee.game;

import wardlebee.jnitest.HostCalls;

/** The native-bridge class: the game's callbacks, and the share call. */
public class NativeBridge {
    public static native void ScaleMyView(String percent);
    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
    public static native void saveShareCallback();

    public static void SaveImageAndroidJNI(String file) { HostCalls.record("SaveImageAndroidJNI", file); }
}
