package javax.microedition.lcdui;

import java.util.ArrayList;
import java.util.IdentityHashMap;
import javax.microedition.midlet.MIDlet;

/** Holds the current screen; nothing is shown anywhere. */
public class Display {
    private static final IdentityHashMap<MIDlet, Display> ALL = new IdentityHashMap<>();
    private Displayable current;
    /** Tasks handed to callSerially, waiting for the event thread (TestKit.events). */
    private final ArrayList<Runnable> serial = new ArrayList<>();

    private Display() {}

    public static synchronized Display getDisplay(MIDlet m) {
        if (m == null) throw new NullPointerException();
        return ALL.computeIfAbsent(m, k -> new Display());
    }

    public Displayable getCurrent() { return current; }

    /** Like the strictest clients, shows no List or TextBox: a reader that needs one is stuck. */
    public void setCurrent(Displayable next) {
        if (next instanceof List || next instanceof TextBox) throw new AssertionError("this client draws no " + next.getClass().getSimpleName());
        if (next == current) return;
        if (current instanceof Canvas) ((Canvas) current).hideNotify();
        if (current != null) current.shown = false;
        current = next;
        if (next != null) {
            next.shown = true;
            if (next instanceof Canvas) ((Canvas) next).showNotify();
        }
    }

    public void setCurrent(Alert alert, Displayable next) { setCurrent(next); }
    /** Queues r for the event thread, as MIDP says; the faulty client keeps it and runs it again and again. */
    public void callSerially(Runnable r) {
        if (r == null) throw new NullPointerException();
        synchronized (serial) {
            if (!TestKit.repeats || !serial.contains(r)) serial.add(r);
        }
    }

    /** The event thread's turn: every queued task runs, once or, on the faulty client, three times and stays. */
    static void events() {
        ArrayList<Display> all;
        synchronized (Display.class) { all = new ArrayList<>(ALL.values()); }
        for (Display d : all) {
            ArrayList<Runnable> now;
            synchronized (d.serial) {
                now = new ArrayList<>(d.serial);
                if (!TestKit.repeats) d.serial.clear();
            }
            for (Runnable r : now) for (int i = TestKit.repeats ? 3 : 1; i > 0; i--) r.run();
        }
    }
    public boolean isColor() { return true; }
    public int numColors() { return 1 << 16; }
    public boolean vibrate(int duration) { return false; }
    /** Test hook: the durations flashBacklight was asked for, in order. */
    public final ArrayList<Integer> lights = new ArrayList<>();
    public boolean flashBacklight(int duration) { lights.add(duration); return true; }
}
