package wardlebee.jnitest;

/**
 * A host that keeps its native bridge under another class path and declares only some of the
 * callbacks: the library registers what it finds here when it loads.
 */
public class OtherBridge {
    public static native void ScaleMyView(String percent);
    public static native void isAdColonyAdAvailable();
    public static native void saveShareCallback();

    public static void SaveImageAndroidJNI(String file) { HostCalls.record("OtherBridge.SaveImageAndroidJNI", file); }
}
