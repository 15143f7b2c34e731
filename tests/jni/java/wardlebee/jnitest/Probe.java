package wardlebee.jnitest;

/** The test's window into the game library (libwardlebee_jni_probe.so). */
public final class Probe {
    private Probe() {}

    /** Starts collecting the game's trace lines (JSON). */
    public static native void startTrace();
    /** The trace lines so far, emptying the list. */
    public static native String[] takeTrace();
    public static native float scalePixels();
    public static native boolean isScaleWithAnimation();
    /** What a screen's set-up does to report itself. */
    public static native void sendScreen(String name);
    /** The requests to the host activity, as the screens make them. */
    public static native void getInstance();
    public static native void showMoreButton();
    public static native void hideMoreButton();
    public static native void showHomeScreenPopup(boolean show);
    public static native void languageCodeIs(int id);
    public static native void showFullScreenAd();
    public static native void openShareSheet();
}
