import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;

/**
 * A menu drawn on the page canvas: a list of entries, or a percent to set.
 * Some clients show no Commands, List or TextBox over a full-screen Canvas,
 * so this works from keys and touches alone. What a pick does is up to the
 * owner; id tells it which menu this is.
 */
final class Menu {
    /** What a key or a tap asks of the owner. */
    static final int STAY = 0, PICK = 1, BACK = 2;
    static final String BACK_LABEL = "Назад";
    /** The clear key of Nokia and Sony Ericsson keypads. */
    private static final int CLEAR = -8;
    private static final String[] STEPS = { "-10", "-1", null, "+1", "+10" };
    /** The steps in small type: five of them share the narrowest screens' 128 pixels. */
    private static final Font STEP_FONT = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, Font.SIZE_SMALL);
    private static final int[] STEP = { -10, -1, 0, 1, 10 };
    /** The keypad as drawn for typing, row by row. */
    private static final String PAD = "123456789*0#";
    /** The letters of keys 0-9 as phones have them, Russian then Latin. */
    private static final String[] KEYS = split(" |.,-!?|абвг|дежз|ийкл|мноп|рсту|фхцч|шщъы|ьэюя"
        + "| |.,-!?|abc|def|ghi|jkl|mno|pqrs|tuv|wxyz");
    private static final String[] WAYS = split("Рус|Lat|123");
    /** How long a key may rest before its next press starts a new letter. */
    private static final int TAPS = 1200;

    final int id;
    private final String title;
    /** The entries; null for the percent chooser. */
    private final String[] items;
    /** The entry now in force, marked; -1 for none. */
    private final int mark;
    /** The selected entry, or the percent. */
    int sel;
    /** The first digit typed replaces the offered percent. */
    private boolean typed;
    private int first;
    // Where the last paint put the rows, for taps.
    private int rowsY = -1;
    private int rowH;
    private int shown;
    private int width;
    /** The words typed, when this menu is the search entry; else null. */
    StringBuffer text;
    /** Russian, Latin or digits; the key whose letters are being stepped through and when, and which letter. */
    private int way;
    private int held = -1;
    private long when;
    private int letter;

    Menu(int id, String title, String[] items, int mark, int sel) {
        this.id = id;
        this.title = title;
        this.items = items;
        this.mark = mark;
        this.sel = sel;
    }

    /** Label of the left soft key while this menu is open. */
    String pickLabel() {
        return items == null ? "OK" : "Выбор";
    }

    /** A key press; action is its game action, soft 1 or 2 for the left or right soft key. */
    int key(int key, int action, int soft) {
        if (text != null) {
            return type(key, action, soft);
        }
        if (soft == 1 || key == Canvas.KEY_POUND) {
            return PICK;
        }
        if (soft == 2 || key == Canvas.KEY_STAR) {
            return BACK;
        }
        if (items == null) {
            // Digits first: most phones also give 2, 4, 6 and 8 a game action.
            if (key >= Canvas.KEY_NUM0 && key <= Canvas.KEY_NUM9) {
                int d = key - Canvas.KEY_NUM0;
                set(typed ? sel * 10 + d : d);
                typed = true;
                return STAY;
            }
            if (key == CLEAR) {
                set(sel / 10);
                typed = true;
                return STAY;
            }
        } else if (key == Canvas.KEY_NUM0) {
            return BACK;
        }
        if (action == Canvas.FIRE) {
            return PICK;
        }
        int step = action == Canvas.UP ? 1 : action == Canvas.DOWN ? -1
            : action == Canvas.RIGHT ? 10 : action == Canvas.LEFT ? -10 : 0;
        if (items == null) {
            set(sel + step);
            typed = true;
        } else if (step == 1 || step == -1) {
            int n = items.length;
            sel = (sel - step + n) % n;
        }
        return STAY;
    }

    /**
     * A key of the search entry: digits type as on a phone (a key pressed
     * again soon steps to its next letter), # goes Russian, Latin, digits,
     * * and the clear key delete, Right starts a new letter; select searches.
     */
    private int type(int key, int action, int soft) {
        int d = PAD.indexOf(key);
        int n = text.length();
        if (soft == 1 || d < 0 && action == Canvas.FIRE) {
            return PICK;
        }
        if (soft == 2) {
            return BACK;
        }
        long now = System.currentTimeMillis();
        if (d == 11) {
            way = (way + 1) % 3;
        } else if (d == 9 || key == CLEAR || d < 0 && action == Canvas.LEFT) {
            if (n > 0) {
                text.setLength(n - 1);
            }
        } else if (d >= 0) {
            int k = d == 10 ? 0 : d + 1;
            String s = letters(k) + k;
            if (k == held && now - when < TAPS) {
                letter = (letter + 1) % s.length();
                text.setCharAt(n - 1, s.charAt(letter));
            } else {
                letter = 0;
                text.append(s.charAt(0));
            }
            held = k;
            when = now;
            return STAY;
        }
        held = -1;
        return STAY;
    }

    /** The letters of key k in the way typed now; none for digits. */
    private String letters(int k) {
        return way == 2 ? "" : KEYS[way * 10 + k];
    }

    /** The parts of s between bars. */
    static String[] split(String s) {
        int n = 1;
        for (int i = s.indexOf('|'); i >= 0; i = s.indexOf('|', i + 1)) {
            n++;
        }
        String[] r = new String[n];
        for (int i = 0, k = 0; k < n; k++) {
            int e = s.indexOf('|', i);
            e = e < 0 ? s.length() : e;
            r[k] = s.substring(i, e);
            i = e + 1;
        }
        return r;
    }

    private void set(int v) {
        sel = v < 0 ? 0 : v > 100 ? 100 : v;
    }

    /** A tap at x, y; barTop is where the soft-key bar starts. */
    int tap(int x, int y, int barTop) {
        if (y >= barTop) {
            return x < width / 2 ? PICK : BACK;
        }
        if (rowsY < 0 || y < rowsY - rowH) {
            return BACK;
        }
        if (y < rowsY) {
            return STAY;
        }
        int r = (y - rowsY) / rowH;
        if (text != null) {
            // the keys drawn below the words typed
            int i = (r - 1) * 3 + x * 3 / width;
            return r > 0 && i < PAD.length() ? type(PAD.charAt(i), 0, 0) : STAY;
        }
        if (items == null) {
            int c = x * STEP.length / width;
            int s = STEP[c < 0 ? 0 : c >= STEP.length ? STEP.length - 1 : c];
            if (s == 0) {
                return PICK;
            }
            set(sel + s);
            typed = true;
            return STAY;
        }
        if (r >= shown) {
            return STAY;
        }
        sel = first + r;
        return PICK;
    }

    /** Draws the menu as a box resting on the soft-key bar at barTop. */
    void paint(Graphics g, Font f, int w, int barTop, int paper, int ink) {
        width = w;
        rowH = f.getHeight() + 4;
        int n = text != null ? 5 : items == null ? 1 : items.length;
        int room = barTop / rowH - 1;
        shown = n < room ? n : room < 1 ? 1 : room;
        if (sel < first) {
            first = sel;
        } else if (sel >= first + shown) {
            first = sel - shown + 1;
        }
        if (items == null) {
            first = 0;
        }
        rowsY = barTop - shown * rowH;
        int y = rowsY - rowH;
        g.setColor(paper);
        g.fillRect(0, y, w, barTop - y);
        g.setColor(ink);
        g.drawRect(0, y, w - 1, barTop - y - 1);
        g.setFont(f);
        g.drawString(title, 4, y + 2, Graphics.TOP | Graphics.LEFT);
        if (text != null) {
            paintKeys(g, f, w);
            return;
        }
        if (items == null) {
            paintSteps(g, f, w, paper, ink);
            return;
        }
        int dot = f.getHeight() / 4 + 1;
        for (int r = 0; r < shown; r++) {
            int i = first + r;
            int ry = rowsY + r * rowH;
            if (i == sel) {
                g.setColor(ink);
                g.fillRect(2, ry, w - 4, rowH);
                g.setColor(paper);
            } else {
                g.setColor(ink);
            }
            if (i == mark) {
                g.fillRect(6, ry + (rowH - dot) / 2, dot, dot);
            }
            g.drawString(items[i], 8 + 2 * dot, ry + 2, Graphics.TOP | Graphics.LEFT);
        }
    }

    /** The words typed, their end in view, and the keys with their letters. */
    private void paintKeys(Graphics g, Font f, int w) {
        String s = text.toString() + '_';
        int k = 0;
        while (f.substringWidth(s, k, s.length() - k) > w - 8) {
            k++;
        }
        g.drawSubstring(s, k, s.length() - k, 4, rowsY + 2, Graphics.TOP | Graphics.LEFT);
        g.setFont(STEP_FONT);
        for (int i = 0; i < PAD.length(); i++) {
            char c = PAD.charAt(i);
            int d = i == 10 ? 0 : i + 1;
            String hint = i == 11 ? WAYS[way] : i == 9 ? "<" : letters(d).replace(' ', '_');
            g.drawString(c + hint, w * (i % 3) / 3 + 2, rowsY + rowH * (1 + i / 3) + 2, Graphics.TOP | Graphics.LEFT);
        }
    }

    /** The percent between the steps a tap can make. */
    private void paintSteps(Graphics g, Font f, int w, int paper, int ink) {
        int n = STEPS.length;
        for (int i = 0; i < n; i++) {
            int x = w * i / n;
            int cx = x + w / n / 2;
            if (STEPS[i] == null) {
                g.fillRect(x, rowsY, w / n, rowH);
                g.setColor(paper);
                g.drawString(String.valueOf(sel), cx, rowsY + 2, Graphics.TOP | Graphics.HCENTER);
                g.setColor(ink);
            } else {
                g.setFont(STEP_FONT);
                g.drawString(STEPS[i], cx, rowsY + 2, Graphics.TOP | Graphics.HCENTER);
                g.setFont(f);
            }
        }
    }
}
