package org.wardlebee.game;

import wardlebee.jnitest.HostCalls;

/** The test's stand-in for the host activity: records what the game asks of it. */
public class WardlebeeActivity {
    private static final WardlebeeActivity instance = new WardlebeeActivity();

    public static WardlebeeActivity getInstance() { HostCalls.record("getInstance"); return instance; }
    public static WardlebeeActivity showMore() { HostCalls.record("showMore"); return instance; }
    public static WardlebeeActivity hideMore() { HostCalls.record("hideMore"); return instance; }
    public static WardlebeeActivity mainScreenTrue() { HostCalls.record("mainScreenTrue"); return instance; }
    public static WardlebeeActivity mainScreenFalse() { HostCalls.record("mainScreenFalse"); return instance; }
    public static void call_multilang(String id) { HostCalls.record("call_multilang", id); }
}
