package wardlebee.jnitest;

import java.util.ArrayList;
import java.util.List;

/** Every call the game made into the host classes, in order, with its arguments. */
public final class HostCalls {
    private static final List<String> calls = new ArrayList<>();

    private HostCalls() {}

    public static synchronized void record(String method, String... args) {
        calls.add(method + "(" + String.join(",", args) + ") on " + Thread.currentThread().getName());
    }

    /** The calls so far, emptying the list. */
    public static synchronized List<String> take() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }
}
