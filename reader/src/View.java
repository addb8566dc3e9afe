import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.rms.InvalidRecordIDException;
import javax.microedition.rms.RecordStore;

/** The page on screen: lays the text out, turns pages and keeps the place. */
final class View extends Canvas {
    static final int[] SIZES = { Font.SIZE_SMALL, Font.SIZE_MEDIUM, Font.SIZE_LARGE };
    private static final String STORE = "place";
    private static final int MARGIN = 2;
    // How far back to look for the start of a paragraph before giving up;
    // a chunk's worth never needs more than the two chunks kept in memory.
    private static final int REACH = 15360;

    final Book book = new Book();
    final String title;
    int fontIndex = 1;
    boolean night;

    private Font font;
    private final Font small = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, Font.SIZE_SMALL);
    private final StringBuffer sb = new StringBuffer();
    private int top;
    private int end;
    /** The page may not run past this; set to the next page after paging back. */
    private int stop;
    private String[] lines = new String[0];
    private int count;
    private int rows;
    private int maxWidth;
    private int laidW = -1;
    private int laidH = -1;
    /** The screen size of the last layout; unlike laidW never cleared. */
    private int fitW = -1;
    private int fitH = -1;
    private String shownTitle;
    private int titleRoom = Integer.MIN_VALUE;
    /** The place read back from the record store, or -1. */
    private int saved = -1;

    View(String title, String missing, String empty) {
        this.title = title == null ? "" : title;
        // Shown only where a phone refuses full screen.
        setTitle(this.title);
        setFullScreenMode(true);
        if (!book.open()) {
            book.showNote(missing);
        } else if (book.total <= book.base) {
            book.showNote(empty);
        } else {
            load();
        }
        top = book.base;
        if (saved >= 0) {
            top = book.align(saved);
        }
        stop = book.total;
        setFont(fontIndex);
    }

    boolean hasBook() {
        return book.note == null;
    }

    void setFont(int i) {
        fontIndex = i;
        font = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, SIZES[i]);
        changed();
    }

    void setNight(boolean on) {
        night = on;
        changed();
    }

    void setEncoding(int e) {
        book.setEncoding(e);
        top = book.align(top);
        changed();
    }

    int percent() {
        ensure();
        if (end >= book.total) {
            return 100;
        }
        return (int) ((long) (top - book.base) * 100 / (book.total - book.base));
    }

    void goTo(int pct) {
        ensure();
        if (pct >= 100) {
            top = back(book.total, rows);
        } else {
            int t = book.base + (int) ((long) (book.total - book.base) * (pct < 0 ? 0 : pct) / 100);
            top = lineStart(book.align(t));
        }
        changed();
    }

    private void changed() {
        stop = book.total;
        laidW = -1;
        save();
        repaint();
    }

    /** Lays the page out again when the screen or the settings changed. */
    private void ensure() {
        int w = getWidth();
        int h = getHeight();
        if (w == laidW && h == laidH) {
            return;
        }
        if (w != fitW || h != fitH) {
            // Not every phone calls sizeChanged (a late full screen, say):
            // a page cut to fit the old size would come out short.
            fitW = w;
            fitH = h;
            stop = book.total;
        }
        laidW = w;
        laidH = h;
        maxWidth = w - 2 * MARGIN;
        rows = (h - small.getHeight() - 2) / font.getHeight();
        if (rows < 1) {
            rows = 1;
        }
        if (lines.length != rows) {
            lines = new String[rows];
        }
        int p = top;
        count = 0;
        while (count < rows && p < stop) {
            p = line(p, stop);
            lines[count++] = sb.toString();
        }
        end = p;
    }

    /**
     * Lays out one line from p without passing lim; its text is left in sb.
     * Returns where the next line starts.
     */
    private int line(int p, int lim) {
        sb.setLength(0);
        int width = 0;
        int len = 0;
        int afterSpace = -1;
        int beforeSpace = 0;
        Book b = book;
        while (p < lim) {
            int q = b.decode(p);
            int c = b.ch;
            if (c == '\n' || c == '\r') {
                if (c == '\r' && q < lim && b.byteAt(q) == '\n') {
                    q++;
                }
                return q;
            }
            if (c == '\t') {
                c = ' ';
            } else if (c < ' ' || (c >= 0x7F && c < 0xA0) || c == 0xFEFF) {
                p = q;
                continue;
            }
            int cw = font.charWidth((char) c);
            if (width + cw > maxWidth && len > 0) {
                if (c == ' ') {
                    return q;
                }
                if (afterSpace >= 0) {
                    sb.setLength(beforeSpace);
                    return afterSpace;
                }
                return p;
            }
            if (c == ' ') {
                afterSpace = q;
                beforeSpace = len;
            }
            sb.append((char) c);
            len++;
            width += cw;
            p = q;
        }
        // Cut short by the page below: drop the space a normal wrap drops too.
        if (len > 0 && sb.charAt(len - 1) == ' ') {
            sb.setLength(len - 1);
        }
        return p;
    }

    /** Start of the paragraph holding the byte before end (its own line break excluded). */
    private int paragraph(int end) {
        int lo = end - REACH;
        if (lo <= book.base) {
            lo = book.base;
        }
        int p = end;
        if (p > lo && book.byteAt(p - 1) == '\n') {
            p--;
        }
        if (p > lo && book.byteAt(p - 1) == '\r') {
            p--;
        }
        while (p > lo) {
            int c = book.byteAt(p - 1);
            if (c == '\n' || c == '\r') {
                return p;
            }
            p--;
        }
        return book.align(p);
    }

    /** Start of the page of n lines that ends exactly at cur. */
    private int back(int cur, int n) {
        int[] ring = new int[n];
        int limit = cur;
        while (limit > book.base) {
            int start = paragraph(limit);
            int p = start;
            int k = 0;
            while (p < limit) {
                ring[k % n] = p;
                k++;
                p = line(p, limit);
            }
            if (k >= n) {
                return ring[k % n];
            }
            n -= k;
            limit = start;
        }
        return book.base;
    }

    /** Start of the laid-out line that holds byte t. */
    private int lineStart(int t) {
        if (t > book.base && t < book.total && book.byteAt(t) == '\n' && book.byteAt(t - 1) == '\r') {
            t--;
        }
        int p = t;
        int lo = t - REACH < book.base ? book.base : t - REACH;
        while (p > lo && book.byteAt(p - 1) != '\n' && book.byteAt(p - 1) != '\r') {
            p--;
        }
        p = book.align(p);
        while (p < book.total) {
            int q = line(p, book.total);
            if (q > t) {
                break;
            }
            p = q;
        }
        return p;
    }

    void turn(int dir) {
        ensure();
        if (dir > 0 && end < book.total) {
            top = end;
            stop = book.total;
        } else if (dir < 0 && top > book.base) {
            stop = top;
            top = back(top, rows);
        } else {
            return;
        }
        laidW = -1;
        save();
        repaint();
    }

    protected void keyPressed(int key) {
        int dir = 0;
        if (key == KEY_NUM6 || key == KEY_NUM8 || key == KEY_POUND) {
            dir = 1;
        } else if (key == KEY_NUM2 || key == KEY_NUM4 || key == KEY_STAR) {
            dir = -1;
        } else {
            int a = 0;
            try {
                a = getGameAction(key);
            } catch (Exception e) {
                // soft keys and other vendor codes have no game action
            }
            if (a == DOWN || a == RIGHT || a == FIRE) {
                dir = 1;
            } else if (a == UP || a == LEFT) {
                dir = -1;
            }
        }
        turn(dir);
    }

    protected void keyRepeated(int key) {
        keyPressed(key);
    }

    protected void pointerPressed(int x, int y) {
        turn(y >= getHeight() / 2 ? 1 : -1);
    }

    protected void sizeChanged(int w, int h) {
        stop = book.total;
        laidW = -1;
        repaint();
    }

    protected void paint(Graphics g) {
        ensure();
        int w = laidW;
        int h = laidH;
        g.setColor(night ? 0x000000 : 0xFFFFFF);
        g.fillRect(0, 0, w, h);
        g.setColor(night ? 0xB4B4B4 : 0x000000);
        g.setFont(font);
        int lh = font.getHeight();
        for (int i = 0; i < count; i++) {
            g.drawString(lines[i], MARGIN, i * lh, Graphics.TOP | Graphics.LEFT);
        }
        int y = h - small.getHeight() - 1;
        g.setColor(night ? 0x505050 : 0xA0A0A0);
        g.drawLine(0, y, w, y);
        g.setFont(small);
        String pct = percent() + "%";
        g.drawString(pct, w - MARGIN, y + 1, Graphics.TOP | Graphics.RIGHT);
        int room = w - 3 * MARGIN - small.stringWidth(pct);
        if (room != titleRoom) {
            // Cut once per room, not on every paint: a measure per character is slow on phones.
            titleRoom = room;
            int n = title.length();
            while (n > 0 && small.substringWidth(title, 0, n) > room) {
                n--;
            }
            shownTitle = title.substring(0, n);
        }
        g.drawString(shownTitle, MARGIN, y + 1, Graphics.TOP | Graphics.LEFT);
    }

    /** Restores font, colours, encoding and place unless the record is not ours. */
    private void load() {
        byte[] r = null;
        RecordStore rs = null;
        try {
            rs = RecordStore.openRecordStore(STORE, false);
            r = rs.getRecord(1);
        } catch (Exception e) {
            r = null;
        }
        close(rs);
        if (r == null || r.length != 15 || r[0] != 'F' || r[1] != 'B' || r[2] != 'R' || r[3] != 1
                || getInt(r, 4) != book.total || r[12] < 0 || r[12] > 2 || r[13] < 0 || r[13] > 1
                || r[14] < 0 || r[14] > 2) {
            return;
        }
        int at = getInt(r, 8);
        if (at < 0 || at > book.total) {
            return;
        }
        fontIndex = r[12];
        night = r[13] == 1;
        book.setEncoding(r[14]);
        saved = at;
    }

    void save() {
        if (!hasBook()) {
            return;
        }
        byte[] r = new byte[15];
        r[0] = 'F';
        r[1] = 'B';
        r[2] = 'R';
        r[3] = 1;
        putInt(r, 4, book.total);
        putInt(r, 8, top);
        r[12] = (byte) fontIndex;
        r[13] = (byte) (night ? 1 : 0);
        r[14] = (byte) book.enc;
        RecordStore rs = null;
        try {
            rs = RecordStore.openRecordStore(STORE, true);
            try {
                rs.setRecord(1, r, 0, r.length);
            } catch (InvalidRecordIDException e) {
                // Only a fresh store hands out id 1 again.
                if (rs.getNextRecordID() != 1) {
                    rs.closeRecordStore();
                    rs = null;
                    RecordStore.deleteRecordStore(STORE);
                    rs = RecordStore.openRecordStore(STORE, true);
                }
                rs.addRecord(r, 0, r.length);
            }
        } catch (Exception e) {
            // a full or broken store only costs the saved place
        }
        close(rs);
    }

    private static void close(RecordStore rs) {
        if (rs != null) {
            try {
                rs.closeRecordStore();
            } catch (Exception e) {
                // nothing to save anyway
            }
        }
    }

    private static int getInt(byte[] b, int i) {
        return (b[i] << 24) | ((b[i + 1] & 0xFF) << 16) | ((b[i + 2] & 0xFF) << 8) | (b[i + 3] & 0xFF);
    }

    private static void putInt(byte[] b, int i, int v) {
        b[i] = (byte) (v >> 24);
        b[i + 1] = (byte) (v >> 16);
        b[i + 2] = (byte) (v >> 8);
        b[i + 3] = (byte) v;
    }
}
