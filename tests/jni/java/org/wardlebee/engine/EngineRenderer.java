package org.wardlebee.engine;

/** The engine renderer's natives, as a GL surface view's renderer would call them. */
public class EngineRenderer {
    public static native void nativeInit(int width, int height);
    public static native void nativeRender(float dt);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesMove(int id, float x, float y);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeKeyBack();
}
