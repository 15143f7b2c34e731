package wardlebee.jnitest;

/**
 * A host whose renderer declares the engine's natives under another class path: the library
 * registers them here when it loads, as it does the bridge callbacks.
 */
public class OtherRenderer {
    public static native void nativeInit(int width, int height);
    public static native void nativeRender(float dt);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesMove(int id, float x, float y);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeKeyBack();
}
