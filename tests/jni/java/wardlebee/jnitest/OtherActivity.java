package wardlebee.jnitest;

/**
 * A host whose activity lives under another class path: the game's requests of the activity
 * must come here, with the signatures that name this class as what getInstance gives back.
 */
public class OtherActivity {
    private static final OtherActivity instance = new OtherActivity();

    public static OtherActivity getInstance() { HostCalls.record("OtherActivity.getInstance"); return instance; }
    public static OtherActivity showMore() { HostCalls.record("OtherActivity.showMore"); return instance; }
    public static OtherActivity hideMore() { HostCalls.record("OtherActivity.hideMore"); return instance; }
    public static OtherActivity mainScreenTrue() { HostCalls.record("OtherActivity.mainScreenTrue"); return instance; }
    public static OtherActivity mainScreenFalse() { HostCalls.record("OtherActivity.mainScreenFalse"); return instance; }
    public static void call_multilang(String id) { HostCalls.record("OtherActivity.call_multilang", id); }
}
