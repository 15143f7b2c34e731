package wardlebee.jnitest;

/** An analytics bridge of an older host that cannot report screens. */
public class AnalyticsWithoutSendScreen {
    public static void setTrackerWithTrackingId(String id) { HostCalls.record("setTrackerWithTrackingId", id); }
}
