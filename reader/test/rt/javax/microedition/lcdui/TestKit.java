package javax.microedition.lcdui;

import java.util.ArrayList;

/** What a test does to the screen: size it, press keys, tap, pick menu items, paint. */
public final class TestKit {
    static int width = 240;
    static int height = 320;

    private TestKit() {}

    public static void screen(int w, int h) { width = w; height = h; }

    /** Changes the screen size under a running canvas, as a rotation would. */
    public static void resize(Canvas c, int w, int h) { screen(w, h); c.sizeChanged(w, h); }

    public static Graphics paint(Canvas c) {
        Graphics g = new Graphics(width, height);
        c.paint(g);
        return g;
    }

    public static void key(Canvas c, int code) { c.keyPressed(code); c.keyReleased(code); }
    public static void tap(Canvas c, int x, int y) { c.pointerPressed(x, y); c.pointerReleased(x, y); }
    public static boolean fullScreen(Canvas c) { return c.fullScreen; }
    public static int repaints(Canvas c) { return c.repaints; }

    public static ArrayList<String> labels(Displayable d) {
        ArrayList<String> out = new ArrayList<>();
        for (Command c : d.commands) out.add(c.getLabel());
        return out;
    }

    public static Command find(Displayable d, String label) {
        for (Command c : d.commands) if (c.getLabel().equals(label)) return c;
        throw new AssertionError("no command " + label + " in " + labels(d));
    }

    /** Fires a soft-key command by its label. */
    public static void command(Displayable d, String label) {
        Command c = find(d, label);
        d.listener.commandAction(c, d);
    }

    /** Picks an item of an implicit list, as the select key does. */
    public static void select(List l, int i) {
        l.setSelectedIndex(i, true);
        l.listener.commandAction(List.SELECT_COMMAND, l);
    }
}
