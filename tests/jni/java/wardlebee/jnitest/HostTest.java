package wardlebee.jnitest;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.stream.Stream;
import org.wardlebee.engine.EngineRenderer;
import org.wardlebee.game.NativeBridge;

/**
 * A Java host driving the game library through JNI, as the device's activity and renderer do.
 *
 * Usage: HostTest full|missing|bridge|shipped|threads GAME_LIBRARY PROBE_LIBRARY|-
 * (the data folder, the asset pack and the class paths come as -Dwardlebee.* properties).
 */
public final class HostTest {
    private static int failures = 0;
    private static final String MAIN = Thread.currentThread().getName();

    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.err.println("usage: HostTest full|missing|bridge|shipped|threads GAME_LIBRARY PROBE_LIBRARY|-");
            System.exit(2);
        }
        emptyFolder(Paths.get(System.getProperty("wardlebee.data")));
        Locale.setDefault(Locale.GERMAN);
        System.load(Paths.get(args[1]).toAbsolutePath().toString());
        // "-": the library as it ships, without the probe that looks inside it.
        if (!args[2].equals("-")) {
            System.load(Paths.get(args[2]).toAbsolutePath().toString());
            Probe.startTrace();
        }

        switch (args[0]) {
            case "full": full(); break;
            case "missing": missingMethods(); break;
            case "bridge": bridgeElsewhere(); break;
            case "shipped": shipped(); break;
            case "threads": threads(); break;
            default:
                System.err.println("unknown mode " + args[0]);
                System.exit(2);
        }
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }

    /** The whole host: launch, frames, callbacks from other threads, life cycle, a new surface. */
    private static void full() throws Exception {
        EngineRenderer.nativeInit(1280, 800);
        String trackingId = System.getProperty("wardlebee.trackingId");
        expectCalls("launch", HostCalls.take(),
                "setTrackerWithTrackingId(" + trackingId + ") on " + MAIN,
                "call_multilang(10) on " + MAIN,
                "hideMore() on " + MAIN);
        List<String> launch = Arrays.asList(Probe.takeTrace());
        expect("the asset pack is the one wardlebee.assets names: " + launch, count(launch, "\"ev\":\"assert\"") == 0);
        expect("the title music starts silently: " + launch,
                contains(launch, "\"ev\":\"music\"", "\"file\":\"MAIN SCREEN.mp3\"", "\"loop\":true")
                        && contains(launch, "\"ev\":\"music_volume\"", "\"v\":0}"));
        expect("the splash runs first", contains(launch, "\"ev\":\"scene\"", "\"name\":\"SplashActivity\""));
        frames(30);  // the splash gives way to the title screen after 0.2 s
        List<String> trace = Arrays.asList(Probe.takeTrace());
        expect("the title screen follows the splash", contains(trace, "\"ev\":\"scene\"", "\"name\":\"MainScreen\""));
        expect("every picture of the title is found: " + trace, count(trace, "\"ev\":\"assert\"") == 0);
        HostCalls.take();  // what the title screen asks for at its set-up is its own business

        // The host squeezes the view from a thread of its own.
        onHostThread(() -> NativeBridge.ScaleMyView("89"));
        expect("ScaleMyView(\"89\") gives ScalePixels 90, got " + Probe.scalePixels(), Probe.scalePixels() == 90.0f);
        expect("ScaleMyView asks for an animated squeeze", Probe.isScaleWithAnimation());
        onHostThread(() -> NativeBridge.ScaleMyView(null));
        expect("a null squeeze text is ignored", Probe.scalePixels() == 90.0f);

        // Advertising callbacks write the store and show the box on the game's thread, next frame.
        onHostThread(NativeBridge::isAdColonyAdAvailable);
        trace = Arrays.asList(Probe.takeTrace());
        expect("nothing is written on the host's thread", !contains(trace, "isAdColonyAdAvailable"));
        frames(1);
        trace = Arrays.asList(Probe.takeTrace());
        expect("the box shows on the next frame: " + trace,
                contains(trace, "\"ev\":\"messagebox\"", "\"text\":\"AdColony ad Available\"", "\"title\":\"AdColony ad Available\""));
        expect("isAdColonyAdAvailable becomes true", contains(trace, "\"key\":\"isAdColonyAdAvailable\"", "\"value\":true"));
        expect("and is flushed", contains(trace, "\"ev\":\"flush\""));
        Path store = Paths.get(System.getProperty("wardlebee.data"), "settings.store");
        expect("into the store of the folder wardlebee.data names",
                Files.exists(store) && new String(Files.readAllBytes(store), "UTF-8").contains("b isAdColonyAdAvailable true\n"));
        onHostThread(NativeBridge::AdColonyVideoShown);
        frames(1);
        trace = Arrays.asList(Probe.takeTrace());
        expect("the video-shown box", contains(trace, "\"ev\":\"messagebox\"", "\"text\":\"AdColony Video Compelte\""));
        expect("isAdColonyAdAvailable becomes false", contains(trace, "\"key\":\"isAdColonyAdAvailable\"", "\"value\":false"));
        onHostThread(NativeBridge::saveShareCallback);

        // Pause and resume: muted, then the volumes the switches allow.
        EngineRenderer.nativeOnPause();
        trace = Arrays.asList(Probe.takeTrace());
        expect("background mutes the music", contains(trace, "\"ev\":\"music_volume\"", "\"v\":0}"));
        expect("background mutes the effects", contains(trace, "\"ev\":\"fx_volume\"", "\"v\":0}"));
        EngineRenderer.nativeOnResume();
        trace = Arrays.asList(Probe.takeTrace());
        expect("foreground restores the music to 0.7: " + trace, contains(trace, "\"ev\":\"music_volume\"", "\"v\":0.7"));
        expect("foreground restores the effects to 1", contains(trace, "\"ev\":\"fx_volume\"", "\"v\":1}"));

        // The surface is lost and created again: no second launch, one notification.
        EngineRenderer.nativeInit(1280, 800);
        frames(2);
        trace = Arrays.asList(Probe.takeTrace());
        expect("a new surface posts event_come_to_foreground once: " + trace,
                count(trace, "\"ev\":\"notify\"", "\"name\":\"event_come_to_foreground\"") == 1);
        expect("a new surface does not launch again", count(trace, "\"ev\":\"scene\"") == 0);
        expectCalls("a new surface", HostCalls.take());

        // The screens' requests, with their arguments: every method the game calls, looked
        // up with its own signature on its own class.
        Probe.getInstance();
        Probe.showMoreButton();
        Probe.hideMoreButton();
        Probe.showHomeScreenPopup(true);
        Probe.showHomeScreenPopup(false);
        Probe.languageCodeIs(19);
        Probe.sendScreen("Wardlebee_RoomView");
        Probe.showFullScreenAd();
        Probe.openShareSheet();
        expectCalls("requests", HostCalls.take(),
                "getInstance() on " + MAIN,
                "showMore() on " + MAIN,
                "hideMore() on " + MAIN,
                "mainScreenTrue() on " + MAIN,
                "mainScreenFalse() on " + MAIN,
                "call_multilang(19) on " + MAIN,
                "sendScreen(Wardlebee_RoomView) on " + MAIN,
                "showInterstitialAd() on " + MAIN,
                "SaveImageAndroidJNI(Image_Save.png) on " + MAIN);

        // A touch once the title takes them (4.36 s): its end reaches the screen, which notes
        // where it was in design units (x: 160 of the surface's 1280 pixels; y depends on the
        // host's squeeze above).
        frames(270);
        Probe.takeTrace();
        EngineRenderer.nativeTouchesBegin(0, 160, 600);
        EngineRenderer.nativeTouchesEnd(0, 160, 600);
        trace = Arrays.asList(Probe.takeTrace());
        expect("the touch's end reaches the title: " + trace,
                contains(trace, "\"ev\":\"log\"", "\"text\":\"ccp(POSX*128,POSY*"));
    }

    /**
     * A host whose native-bridge class lives under another path and declares two callbacks,
     * whose renderer natives live in a class of its own, and whose activity is another class.
     */
    private static void bridgeElsewhere() throws Exception {
        OtherRenderer.nativeInit(1024, 768);
        expect("the renderer's natives run the launch through the other class",
                contains(Arrays.asList(Probe.takeTrace()), "\"ev\":\"scene\"", "\"name\":\"SplashActivity\""));
        String trackingId = System.getProperty("wardlebee.trackingId");
        expectCalls("the launch asks the other activity", HostCalls.take(),
                "setTrackerWithTrackingId(" + trackingId + ") on " + MAIN,
                "OtherActivity.call_multilang(10) on " + MAIN,
                "OtherActivity.hideMore() on " + MAIN);
        Probe.getInstance();
        Probe.showMoreButton();
        Probe.showHomeScreenPopup(true);
        Probe.showHomeScreenPopup(false);
        Probe.languageCodeIs(19);
        expectCalls("every request of the activity goes to the other class", HostCalls.take(),
                "OtherActivity.getInstance() on " + MAIN,
                "OtherActivity.showMore() on " + MAIN,
                "OtherActivity.mainScreenTrue() on " + MAIN,
                "OtherActivity.mainScreenFalse() on " + MAIN,
                "OtherActivity.call_multilang(19) on " + MAIN);
        for (int i = 0; i < 30; i++) OtherRenderer.nativeRender(1.0f / 60);
        OtherRenderer.nativeOnPause();
        OtherRenderer.nativeOnResume();
        OtherRenderer.nativeTouchesBegin(0, 10, 10);
        OtherRenderer.nativeTouchesMove(0, 12, 10);
        OtherRenderer.nativeTouchesEnd(0, 12, 10);
        OtherRenderer.nativeKeyBack();
        OtherRenderer.nativeRender(1.0f / 60);
        expect("frames go on through the other class",
                contains(Arrays.asList(Probe.takeTrace()), "\"ev\":\"music_volume\""));
        HostCalls.take();
        onHostThread(() -> OtherBridge.ScaleMyView("41"));
        expect("ScaleMyView reaches the game through the other class, got " + Probe.scalePixels(),
                Probe.scalePixels() == 42.0f && Probe.isScaleWithAnimation());
        onHostThread(OtherBridge::isAdColonyAdAvailable);
        frames(1);
        expect("the advertising callback reaches the game through the other class",
                contains(Arrays.asList(Probe.takeTrace()), "\"ev\":\"messagebox\"", "\"text\":\"AdColony ad Available\""));
        Probe.openShareSheet();
        expectCalls("the share call goes to the other class", HostCalls.take(),
                "OtherBridge.SaveImageAndroidJNI(Image_Save.png) on " + MAIN);
        onHostThread(OtherBridge::saveShareCallback);  // registered there too, else it throws
    }

    /** The library as it ships: launched, driven and called back through its JNI names alone. */
    private static void shipped() throws Exception {
        EngineRenderer.nativeInit(1280, 800);
        String trackingId = System.getProperty("wardlebee.trackingId");
        expectCalls("launch", HostCalls.take(),
                "setTrackerWithTrackingId(" + trackingId + ") on " + MAIN,
                "call_multilang(10) on " + MAIN,
                "hideMore() on " + MAIN);
        onHostThread(() -> org.wardlebee.game.NativeBridge.ScaleMyView("90"));
        for (int i = 0; i < 120; i++) EngineRenderer.nativeRender(1.0f / 60);
        EngineRenderer.nativeTouchesBegin(0, 640, 400);
        EngineRenderer.nativeTouchesEnd(0, 640, 400);
        EngineRenderer.nativeKeyBack();
        EngineRenderer.nativeOnPause();
        EngineRenderer.nativeOnResume();
        for (int i = 0; i < 60; i++) EngineRenderer.nativeRender(1.0f / 60);
    }

    /**
     * The host's threads call back while the game's thread renders, touches and pauses, none
     * of them waiting for another: every advertising callback still shows its box exactly once,
     * on the game's thread, and the squeeze ends at a value one of the threads sent.
     */
    private static void threads() throws Exception {
        EngineRenderer.nativeInit(1280, 800);
        frames(30);
        HostCalls.take();
        Probe.takeTrace();
        final int rounds = 150;
        final CountDownLatch go = new CountDownLatch(1);
        final AtomicInteger running = new AtomicInteger(4);
        Runnable[] jobs = {
            () -> { for (int i = 0; i < rounds; i++) NativeBridge.ScaleMyView(Integer.toString(80 + i % 19)); },
            () -> { for (int i = 0; i < rounds; i++) NativeBridge.isAdColonyAdAvailable(); },
            () -> { for (int i = 0; i < rounds; i++) NativeBridge.AdColonyVideoShown(); },
            () -> { for (int i = 0; i < rounds; i++) { NativeBridge.saveShareCallback(); NativeBridge.ScaleMyView(null); } },
        };
        List<Thread> threads = new ArrayList<>();
        for (Runnable job : jobs) {
            Thread t = new Thread(() -> {
                try {
                    go.await();
                } catch (InterruptedException e) {
                    return;
                }
                job.run();
                running.decrementAndGet();
            }, "host-thread");
            t.start();
            threads.add(t);
        }
        go.countDown();
        int frame = 0;
        while (running.get() > 0 || frame < 60) {
            EngineRenderer.nativeRender(1.0f / 60);
            if (frame % 20 == 5) {
                EngineRenderer.nativeTouchesBegin(0, 640, 400);
                EngineRenderer.nativeTouchesEnd(0, 640, 400);
            }
            if (frame % 50 == 25) {
                EngineRenderer.nativeOnPause();
                EngineRenderer.nativeOnResume();
            }
            frame++;
        }
        for (Thread t : threads) t.join();
        frames(1);
        List<String> trace = Arrays.asList(Probe.takeTrace());
        expect("every ad-available callback shows its box once",
                count(trace, "\"ev\":\"messagebox\"", "\"text\":\"AdColony ad Available\"") == rounds);
        expect("every video-shown callback shows its box once",
                count(trace, "\"ev\":\"messagebox\"", "\"text\":\"AdColony Video Compelte\"") == rounds);
        float scale = Probe.scalePixels();
        expect("the squeeze is one a thread sent (81..99), got " + scale,
                scale >= 81.0f && scale <= 99.0f && scale == Math.rint(scale));
    }

    /** A host whose analytics bridge cannot report screens and whose engine activity is absent. */
    private static void missingMethods() throws Exception {
        EngineRenderer.nativeInit(1024, 768);
        List<String> launch = HostCalls.take();
        // This host sets no wardlebee.trackingId: the environment's id is the tracker's.
        expect("the tracking id from WARDLEBEE_TRACKING_ID: " + launch,
                launch.contains("setTrackerWithTrackingId(" + System.getenv("WARDLEBEE_TRACKING_ID") + ") on " + MAIN));
        Probe.takeTrace();
        Probe.sendScreen("Wardlebee_MainScreen");
        List<String> logs = new ArrayList<>();
        for (String line : Probe.takeTrace()) {
            if (line.contains("\"ev\":\"log\"")) logs.add(line.replaceAll("^.*\"text\":\"(.*)\"}$", "$1"));
        }
        expectCalls("the debug lines of a missing sendScreen", logs,
                "GoogleAnalyticsJni: called",
                "GoogleAnalyticsJni: Failed to find static method of sendScreen");
        frames(30);
        HostCalls.take();  // the title screen's own requests
        Probe.showFullScreenAd();  // its class does not exist: nothing happens
        Probe.sendScreen("Wardlebee_RoomView");
        expectCalls("nothing reached the host", HostCalls.take());
        expect("the game goes on", contains(Arrays.asList(Probe.takeTrace()), "\"name\":\"MainScreen\""));
    }

    private static void frames(int n) {
        for (int i = 0; i < n; i++) EngineRenderer.nativeRender(1.0f / 60);
    }

    private static void onHostThread(Runnable r) throws InterruptedException {
        Thread t = new Thread(r, "host-thread");
        t.start();
        t.join();
    }

    private static boolean contains(List<String> lines, String... parts) {
        return count(lines, parts) > 0;
    }

    private static int count(List<String> lines, String... parts) {
        int n = 0;
        for (String line : lines) {
            boolean all = true;
            for (String p : parts) all &= line.contains(p);
            if (all) n++;
        }
        return n;
    }

    private static void expect(String what, boolean ok) {
        if (!ok) {
            failures++;
            System.err.println("FAILED: " + what);
        }
    }

    private static void expectCalls(String what, List<String> got, String... want) {
        expect(what + ": expected " + Arrays.asList(want) + ", got " + got, got.equals(Arrays.asList(want)));
    }

    private static void emptyFolder(Path dir) throws IOException {
        if (Files.exists(dir)) {
            try (Stream<Path> walk = Files.walk(dir)) {
                for (Path p : (Iterable<Path>) walk.sorted(Comparator.reverseOrder())::iterator) Files.delete(p);
            }
        }
        Files.createDirectories(dir);
    }
}
