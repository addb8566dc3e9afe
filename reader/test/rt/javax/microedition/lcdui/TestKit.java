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
        "a maker known only by its key names" };
    private static final int[][] KEYS = {
        { -1, -2, -3, -4, -5, -6, -7 },
        { -1, -6, -2, -5, -20, -21, -22 },
        { -59, -60, -61, -62, -26, -1, -4 },
        { -1, -2, -3, -4, -5, -202, -203 },
        { -1, -2, -3, -4, -5, 21, 22 },
        { -1, -2, -3, -4, -5, -57, -58 },
    };

    /**
     * Emulators' keypads: the codes each sends for the host's arrows, Return and
     * F1/F2. FreeJ2ME's Standard map sends digits for the arrows and 5 for
     * Return; its other maps send their maker's codes. Whatever the map,
     * FreeJ2ME answers getGameAction with Nokia's arrows and the digits only,
     * names a code by its absolute value as if it were a game action (-6
     * "RIGHT") and paints at once on repaint(). MicroEmulator gives digits no
     * game action, and reports the release of Shift+3 ("#") as 3, so it takes #
     * as still held and sends the next # as a repeat.
     */
    public static final String[] EMULATORS = { "FreeJ2ME, Standard", "FreeJ2ME, Nokia", "FreeJ2ME, Siemens",
        "FreeJ2ME, Motorola", "MicroEmulator" };
    private static final int[][] EMULATOR_KEYS = {
        { Canvas.KEY_NUM2, Canvas.KEY_NUM8, Canvas.KEY_NUM4, Canvas.KEY_NUM6, Canvas.KEY_NUM5, -6, -7 },
        KEYS[0], KEYS[2], KEYS[1], KEYS[0] };
    public static final int PHONE = 0, FREEJ2ME = 1, MICROEMULATOR = 2;
    /** The client whose keys, game actions and names are played. */
    static int client = PHONE;
    static int[] keys = KEYS[0];
    /** MicroEmulator holds # down since its first press. */
    private static boolean pound;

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

    /** Plays the keypad of MAKERS[i] on a phone. */
    public static void maker(int i) { keys = KEYS[i]; client = PHONE; }

    /** Plays the keypad EMULATORS[i]. */
    public static void emulator(int i) {
        keys = EMULATOR_KEYS[i];
        client = i < 4 ? FREEJ2ME : MICROEMULATOR;
        pound = false;
    }

    /** The name of a key as the client played gives it; a phone names its soft keys as most do, other codes by number. */
    static String name(int code) {
        if (client == FREEJ2ME) {
            int i = "\1\2\5\6\10\11\12\13\14".indexOf(Math.abs(code));
            if (i >= 0) return new String[] { "UP", "DOWN", "LEFT", "RIGHT", "FIRE", "A", "B", "C", "D" }[i];
            return code >= '0' && code <= '9' || code == '*' || code == '#' ? "" + (char) code : "-";
        }
        if (client == MICROEMULATOR) {
            if (code >= -7 && code <= -1) return new String[] { "UP", "DOWN", "LEFT", "RIGHT", "SELECT", "SOFT1", "SOFT2" }[-code - 1];
            if (code >= '0' && code <= '9' || code == '*' || code == '#') return "" + (char) code;
            throw new IllegalArgumentException("key " + code);
        }
        if (code == keys[SOFT_LEFT]) return "Soft1";
        if (code == keys[SOFT_RIGHT]) return "Soft2";
        return "" + code;
    }

    /** The game action of a code on the client played. */
    static int gameAction(int code) {
        int[] actions = { Canvas.UP, Canvas.DOWN, Canvas.LEFT, Canvas.RIGHT, Canvas.FIRE };
        if (client != PHONE) {
            for (int i = 0; i < 5; i++) if (KEYS[0][i] == code && (i < 4 || client == MICROEMULATOR)) return actions[i];
            return client == FREEJ2ME ? Math.max(digitAction(code), 0) : 0;
        }
        for (int i = 0; i < actions.length; i++) if (keys[i] == code) return actions[i];
        if (code == keys[SOFT_LEFT] || code == keys[SOFT_RIGHT] || code == CLEAR) return 0;
        int a = digitAction(code);
        if (a < 0 && code != Canvas.KEY_NUM0 && code != Canvas.KEY_STAR && code != Canvas.KEY_POUND) {
            throw new IllegalArgumentException("key " + code);
        }
        return Math.max(a, 0);
    }

    /** 2/4/6/8/5 double as arrows and select, 1/3/7/9 as games' A to D; -1 for other codes. */
    private static int digitAction(int code) {
        int i = "2846513790".indexOf(code);
        int[] a = { Canvas.UP, Canvas.DOWN, Canvas.LEFT, Canvas.RIGHT, Canvas.FIRE, Canvas.GAME_A, Canvas.GAME_B,
            Canvas.GAME_C, Canvas.GAME_D, 0 };
        return i < 0 || code < '0' ? -1 : a[i];
    }

    /** FreeJ2ME paints on repaint() at once, in the middle of whatever asked for it. */
    static boolean paintsAtOnce() { return client == FREEJ2ME; }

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

    public static void key(Canvas c, int code) {
        if (client == MICROEMULATOR && code == Canvas.KEY_POUND) {
            if (pound) c.keyRepeated(code);
            else c.keyPressed(code);
            pound = true;
            c.keyReleased(Canvas.KEY_NUM3);
        } else {
            c.keyPressed(code);
            c.keyReleased(code);
        }
        events();
    }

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
    /** What the last repaint() painted on a client that paints at once, or null. */
    public static Graphics frame(Canvas c) { return c.frame; }

    /** The Commands added to d. Like the strictest clients, this runtime never shows or fires them. */
    public static ArrayList<String> labels(Displayable d) {
        ArrayList<String> out = new ArrayList<>();
        for (Command c : d.commands) out.add(c.getLabel());
        return out;
    }
}
