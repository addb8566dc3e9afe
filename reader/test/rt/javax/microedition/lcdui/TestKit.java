package javax.microedition.lcdui;

import java.lang.management.ManagementFactory;
import java.util.ArrayList;

/** What a test does to the screen: size it, press keys, tap, pick menu items, paint. */
public final class TestKit {
    static int width = 240;
    static int height = 320;

    /** Key codes of the makers: up, down, left, right, select, left soft, right soft. */
    public static final int UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, SELECT = 4, SOFT_LEFT = 5, SOFT_RIGHT = 6;
    public static final int CLEAR = -8;
    public static final String[] MAKERS = { "Nokia", "Motorola", "Siemens", "LG", "Motorola, soft keys 21/22",
        "a maker known only by its key names", "FreeJ2ME's Motorola: Motorola's codes, Nokia's game actions" };
    private static final int[][] KEYS = {
        { -1, -2, -3, -4, -5, -6, -7 },
        { -1, -6, -2, -5, -20, -21, -22 },
        { -59, -60, -61, -62, -26, -1, -4 },
        { -1, -2, -3, -4, -5, -202, -203 },
        { -1, -2, -3, -4, -5, 21, 22 },
        { -1, -2, -3, -4, -5, -57, -58 },
        { -1, -6, -2, -5, -20, -21, -22 },
    };
    /** The codes getGameAction takes for the keys: another maker's on the emulator that mixes them up. */
    private static final int[][] ACTIONS = { KEYS[0], KEYS[1], KEYS[2], KEYS[3], KEYS[4], KEYS[5], KEYS[0] };
    /** The names getKeyName gives the keys, or null for "Soft1", "Soft2" and the code. */
    private static final String[] NAMES = { "Up", "Down", "Left", "Right", "Select", "Soft 1", "Soft 2" };
    static int[] keys = KEYS[0];
    static int[] actions = ACTIONS[0];
    static boolean named;

    /**
     * The client played, from -Dfobrent.client: "strict" queues callSerially
     * as MIDP says; "faulty" also runs a queued task again and again and has
     * record enumerations that never move on. Both draw no Commands, List or
     * TextBox over a full-screen Canvas and key record stores by the MIDlet-1 label.
     */
    public static final boolean FAULTY = "faulty".equals(System.getProperty("fobrent.client", "strict"));
    /** callSerially keeps its task and runs it at every turn of the event thread. */
    public static boolean repeats = FAULTY;

    private TestKit() {}

    /** Lets the event thread run what callSerially queued; key presses and taps end with this too. */
    public static void events() { Display.events(); }

    public static void screen(int w, int h) { width = w; height = h; }

    /** Plays the keypad of MAKERS[i]. */
    public static void maker(int i) { keys = KEYS[i]; actions = ACTIONS[i]; named = i == KEYS.length - 1; }

    /** The name of a key: the maker's own for its keys where the keypad names them all. */
    static String name(int code) {
        for (int i = 0; named && i < keys.length; i++) if (keys[i] == code) return NAMES[i];
        if (code == keys[SOFT_LEFT]) return "Soft1";
        if (code == keys[SOFT_RIGHT]) return "Soft2";
        return "" + code;
    }

    /** The code of a key (UP ... SOFT_RIGHT) on the keypad played now. */
    public static int code(int key) { return keys[key]; }

    /** Live heap after full collections; run the JVM with -XX:+UseSerialGC for exact figures. */
    public static long liveHeap() {
        long used = Long.MAX_VALUE;
        for (int i = 0; i < 3; i++) {
            System.gc();
            used = Math.min(used, ManagementFactory.getMemoryMXBean().getHeapMemoryUsage().getUsed());
        }
        return used;
    }

    /** Bytes this thread has allocated so far. */
    public static long allocated() {
        return ((com.sun.management.ThreadMXBean) ManagementFactory.getThreadMXBean())
            .getThreadAllocatedBytes(Thread.currentThread().getId());
    }

    /** Changes the screen size under a running canvas, as a rotation would. */
    public static void resize(Canvas c, int w, int h) { screen(w, h); c.sizeChanged(w, h); }

    public static Graphics paint(Canvas c) {
        Graphics g = new Graphics(width, height);
        c.paint(g);
        return g;
    }

    public static void key(Canvas c, int code) { c.keyPressed(code); c.keyReleased(code); events(); }

    /** Holds a key down for n repeats. */
    public static void hold(Canvas c, int code, int n) {
        c.keyPressed(code);
        for (int i = 0; i < n; i++) c.keyRepeated(code);
        c.keyReleased(code);
        events();
    }
    public static void tap(Canvas c, int x, int y) { c.pointerPressed(x, y); c.pointerReleased(x, y); events(); }
    public static boolean fullScreen(Canvas c) { return c.fullScreen; }
    public static int repaints(Canvas c) { return c.repaints; }

    /** The Commands added to d. Like the strictest clients, this runtime never shows or fires them. */
    public static ArrayList<String> labels(Displayable d) {
        ArrayList<String> out = new ArrayList<>();
        for (Command c : d.commands) out.add(c.getLabel());
        return out;
    }
}
