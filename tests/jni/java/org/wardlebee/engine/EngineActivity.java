package org.wardlebee.engine;

import wardlebee.jnitest.HostCalls;

public class EngineActivity {
    public static void showInterstitialAd() { HostCalls.record("showInterstitialAd"); }
}
