package javax.microedition.lcdui;

import java.util.IdentityHashMap;
import javax.microedition.midlet.MIDlet;

/** Holds the current screen; nothing is shown anywhere. */
public class Display {
    private static final IdentityHashMap<MIDlet, Display> ALL = new IdentityHashMap<>();
    private Displayable current;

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
    public void callSerially(Runnable r) { r.run(); }
    public boolean isColor() { return true; }
    public int numColors() { return 1 << 16; }
    public boolean vibrate(int duration) { return false; }
}
