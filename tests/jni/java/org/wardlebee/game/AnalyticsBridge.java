package org.wardlebee.game;

import wardlebee.jnitest.HostCalls;

public class AnalyticsBridge {
    public static void setTrackerWithTrackingId(String id) { HostCalls.record("setTrackerWithTrackingId", id); }
    public static void sendScreen(String name) { HostCalls.record("sendScreen", name); }
}
