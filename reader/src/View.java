import java.util.Calendar;
import java.util.Timer;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/** The page on screen: lays the text out, turns pages, shows the open menu and keeps the place. */
final class View extends Canvas implements Runnable {
    /** Font.SIZE_SMALL, SIZE_MEDIUM and SIZE_LARGE as characters. */
    static final String SIZES = "\10\0\20";
    private static final int MARGIN = 2;
    // How far back to look for the start of a paragraph before giving up;
    // a chunk's worth never needs more than the two chunks kept in memory.
    private static final int REACH = 15360;

    static final String MENU = "Меню";
    // Soft keys of the common makers, left ones first; -1 and -4 only where they are no arrows.
    // As characters 256 above the codes: -6, -21, -1, 21, -202, then -7, -22, -4, 22, -203.
    private static final String SOFT = "\u00fa\u00eb\u00ff\u0115\66\u00f9\u00ea\u00fc\u0116\65";
    // Up, down, left, right, select, left and right soft key: Nokia's keypad, Motorola's, Siemens'.
    // The codes negated, as characters: a string takes less room in a jar than an array.
    private static final String PADS = "\1\2\3\4\5\6\7\1\6\2\5\24\25\26\73\74\75\76\32\1\4";
    /** Up, down, left, right and select as game actions. */
    private static final String PAD_ACTION = "\1\6\2\5\10";
    /** Tops of the pages turned forward from, newest last: paging back shows them again exactly. */
    private static final int HISTORY = 1024;
    /** How long the keys rest before the turns since the last save are saved. */
    private static final int REST = 30000;
    /** How long the light stays on after a turn: longer than the slowest auto-paging. */
    private static final int LIT = 120000;
    /** The work done a chunk at a time on the event thread. */
    /** Day, night and sepia: paper, ink, the find's mark, the bar's line, the bar's text (7:1 and more). */
    // Each as its red, green and blue, 0-255, a character each: a string takes less room in a jar than an array.
    private static final String COLOURS = "\377\377\377\0\0\0\310\310\310\240\240\240\100\100\100"
        + "\0\0\0\264\264\264\120\120\120\120\120\120\232\232\232"
        + "\362\350\320\74\57\36\330\310\240\264\240\170\132\110\62";
    private static final int SCAN = 1, FIND = 2;
    /** First words of the headings looked for, folded. */
    private static final String[] KINDS = split("глава|часть|книга|пролог|эпилог");

    final Book book = new Book();

    final String title;
    /**
     * The settings, each at the id of its chooser in Fobrent (FONT, COLOUR, ENCODING,
     * JOIN, LIGHT, TURN, PAD, SPACING, FULL): the entry in force. LIGHT 0 is "Всегда".
     */
    final int[] opt = new int[19];
    final Display display;
    /** Seconds between the pages turned by auto-paging. */
    int seconds = 15;
    /** Made on first use; tests hand in a timer of their own. */
    Timer timer;
    /** The running auto-paging, or null. */
    Pager pager;
    /** Saves the place once the reader has pressed no key for a while, or null. */
    Pager saver;
    /** Draws the bar again every half minute, for its clock. */
    Pager clock;
    /** Pages turned since the place was last saved: it is saved every tenth. */
    private int turns;
    final int[] marks = new int[17];
    /** The book's headings (book.heads) are known: looked for in the text, or listed by "/contents". */
    boolean scanned;
    /** The page drawn turned by 90 degrees ("Поворот"), or null. */
    private Image turnedPage;
    /** The words looked for, folded; null before the first search. */
    String query;
    /** Said in the status line in place of the title until the next turn, or null. */
    private String note;

    private final Fobrent app;
    private boolean stored;
    private Font font;
    private final Font small = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, Font.SIZE_SMALL);
    private final Font menuFont = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, Font.SIZE_MEDIUM);
    private final StringBuffer sb = new StringBuffer();
    int top;
    private int end;
    /** The page may not run past this; set to the next page after paging back. */
    private int stop;
    private String[] lines = new String[0];
    private int count;
    private int rows;
    private int lineH;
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
    /** Where the first row shown starts: blank lines at the top of a page are skipped. */
    private int first;
    private final int[] history = new int[HISTORY];
    private int behind;
    /** SCAN, FIND or 0, where it goes on from, and for a scan what follows it (see heading). */
    private int task;
    private long at;
    private int after;
    // The scan: where the line in hand starts (-1 when too long for a heading), whether it is blank so far,
    // whether the one before was.
    private int from;
    private boolean empty;
    private boolean blank;
    // The search: the last characters read, folded, where each starts, how many were read.
    private char[] ring;
    private int[] ringAt;
    private int seen;
    /** Where the find shown on the page starts, or -1. */
    private int hit = -1;
    /** In Авто, the keypad the platform or the keys seen tell. */
    private int guess;
    /**
     * The client names a code by its absolute value as if it were a game action
     * (-6 "RIGHT"): its names say nothing, and its game actions are Nokia's
     * whatever its keypad, so the keypad's codes tell.
     */
    private final boolean derived;
    /** The key pressed and not released since, or 0. */
    private int down;
    /** The game action of the key role() looked at last. */
    private int act;

    View(Fobrent app, String title) {
        this.app = app;
        display = Display.getDisplay(app);
        this.title = title == null ? "" : title;
        // Shown only where a phone refuses full screen.
        setTitle(this.title);
        String n = name(-1);
        derived = n.length() > 0 && n.equals(name(1));
        // "MOT-V3", "SIE-C65": the platform may tell a derived client's keypad before any key does
        n = System.getProperty("microedition.platform") + "   ";
        guess = ("MOT.SIE".indexOf(n.substring(0, 3)) + 3) / 3 + 1;
        setFullScreenMode(true);
        // "Клавиатура": 0 for Авто, else the keypad set by hand (1 Nokia, 2 Motorola, 3 Siemens); kept per phone
        opt[Fobrent.PAD] = Book.pad();
        opt[Fobrent.FONT] = 1;
        int state = book.open();
        opt[Fobrent.ENCODING] = book.enc;
        if (state == Book.NONE) {
            book.showNote("Книга не добавлена: это пустая читалка.");
        } else if (state == Book.DAMAGED) {
            book.showNote("Книга повреждена: неверный файл size.");
        } else if (book.total <= book.base) {
            book.showNote("Книга пуста.");
        } else {
            book.keep(this.title);
            boolean kept = load();
            book.setEncoding(opt[Fobrent.ENCODING]);
            // Lengths count characters: the encoding must be settled first.
            book.measure();
            if (!kept) {
                opt[Fobrent.JOIN] = book.width > 0 ? 1 : 0;
            }
            book.on = opt[Fobrent.JOIN] == 1;
        }
        top = book.base;
        if (saved >= 0) {
            top = book.align(saved);
        }
        stop = book.total;
        set(Fobrent.FONT, opt[Fobrent.FONT]);
        // saved from now on: opening writes nothing
        stored = hasBook();
        if (stored) {
            clock = new Pager(this);
            timer().schedule(clock, 30000, 30000);
        }
    }

    boolean hasBook() {
        return book.note == null;
    }

    /** Puts setting id (see opt) to entry v, and lays the page out again. */
    void set(int id, int v) {
        opt[id] = v;
        if (id == Fobrent.PAD) {
            Book.pad(v);
            return;
        }
        if (id == Fobrent.ENCODING) {
            book.setEncoding(v);
            // line lengths count characters, and those depend on the encoding
            book.measure();
            top = book.align(top);
        }
        if (id == Fobrent.JOIN) {
            book.on = v == 1;
            // the line that held the top in the old layout starts the page
            top = lineStart(top);
        }
        if (id == Fobrent.LIGHT) {
            display.flashBacklight(v == 0 ? LIT : 0);
        }
        font = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, SIZES.charAt(opt[Fobrent.FONT]));
        changed();
    }

    int percent() {
        return permille() / 10;
    }

    private int percentAt(int p) {
        return permilleAt(p) / 10;
    }

    /** Progress in tenths of a percent, 1000 on the last page. */
    int permille() {
        ensure();
        return end >= book.total ? 1000 : permilleAt(top);
    }

    private int permilleAt(int p) {
        return (int) ((long) (p - book.base) * 1000 / (book.total - book.base));
    }

    static String tenths(int pm) {
        return pm / 10 + "," + pm % 10 + "%";
    }

    /** Marks the top of the page and says so in the status line. */
    void addMark() {
        if (!hasBook()) {
            return;
        }
        ensure();
        note = Places.add(marks, first) ? "+ закладка" : "Уже 16 закладок";
        save();
        repaint();
    }

    /**
     * A place as listed: its percent and its title, else its line (up to 80
     * characters), cut with "…" where a menu row is too short.
     */
    String label(int p, String title) {
        ensure();
        Book b = book;
        if (title == null) {
            sb.setLength(0);
            for (int q = p; sb.length() < 80 && q < b.total; ) {
                q = b.decode(q);
                int c = b.ch;
                if (c == '\n' || c == '\r') {
                    break;
                }
                sb.append((char) (c < ' ' ? ' ' : c));
            }
            title = sb.toString().trim();
        }
        // Menu rows start past a mark a quarter of the font high.
        return fit(menuFont, tenths(permilleAt(p)) + " " + title, laidW - 14 - menuFont.getHeight() / 2);
    }

    /** Opens at the bookmark itself, so the page shows the percent listed whatever the font. */
    void goMark(int i) {
        top = book.align(marks[i + 1]);
        changed();
    }

    /** Shows the page whose first row holds p. */
    void go(int p) {
        top = lineStart(book.align(p));
        changed();
    }

    void dropMark(int i) {
        Places.remove(marks, i + 1);
        save();
    }

    /** Shows the page at pct; asking for the percent shown leaves the page where it is, but 0 is the start. */
    void goTo(int pct) {
        if (pct == 0) {
            top = book.base;
        } else if (pct == percent()) {
            return;
        } else if (pct >= 100) {
            top = back(book.total, rows);
        } else {
            // Rounded up, so the line at or after it shows pct, not one less.
            int t = book.base + (int) (((long) (book.total - book.base) * pct + 99) / 100);
            int p = lineStart(book.align(t));
            if (percentAt(p) < pct) {
                int q = line(p, book.total);
                if (q < book.total && percentAt(q) == pct) {
                    p = q;
                }
            }
            top = p;
        }
        changed();
    }

    private void changed() {
        hit = -1;
        stop = book.total;
        laidW = -1;
        save();
        repaint();
    }

    /** Lays the page out again when the screen or the settings changed. */
    private void ensure() {
        Image i = turnedPage;
        int sw = getWidth();
        int sh = getHeight();
        boolean turned = opt[Fobrent.TURN] == 1;
        if (turned != (i != null) || i != null && (i.getWidth() != sh || i.getHeight() != sw)) {
            turnedPage = null;
            try {
                turnedPage = turned ? Image.createImage(sh, sw) : null;
            } catch (OutOfMemoryError e) {
                // no room for a second screen: the page stays upright
                opt[Fobrent.TURN] = 0;
                note = "Мало памяти";
            }
        }
        int w = w();
        int h = h();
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
        int fh = font.getHeight();
        // "Интервал" adds 0, 1 or 2 pixels between rows; full screen takes the bar's room too
        lineH = fh + fh / 8 + opt[Fobrent.SPACING];
        rows = Math.max(1, ((opt[Fobrent.FULL] == 1 ? h : barTop()) - MARGIN + fh / 8) / lineH);
        if (lines.length != rows) {
            lines = new String[rows];
        }
        end = fill(top, stop, lines);
    }

    /**
     * Lays out a page from p, not past lim, into out (when given); a blank
     * line at its top takes no row. Returns where the page ends.
     */
    private int fill(int p, int lim, String[] out) {
        int n = 0;
        first = -1;
        while (n < rows && p < lim) {
            int q = line(p, lim);
            if (n == 0 && sb.toString().trim().length() == 0 && q < lim) {
                p = q;
                continue;
            }
            if (n == 0) {
                first = p;
            }
            if (out != null) {
                out[n] = sb.toString();
            }
            n++;
            p = q;
        }
        if (out != null) {
            count = n;
        }
        if (first < 0) {
            first = p;
        }
        return p;
    }

    /** Where the soft-key bar starts: its text has room below for descenders. */
    private int barTop() {
        return h() - small.getHeight() - 3;
    }

    /** The width of the page as laid out: turned, the screen's height. */
    private int w() {
        return turnedPage != null ? getHeight() : getWidth();
    }

    private int h() {
        return turnedPage != null ? getWidth() : getHeight();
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
        // where a word too long for a row may be cut with a hyphen, and its length there
        int cut = 0;
        int cutLen = 0;
        int room = maxWidth - font.charWidth('-');
        Book b = book;
        while (p < lim) {
            int q = b.decode(p);
            int c = b.ch;
            if (c == '\n' || c == '\r') {
                q = lineBreak(q, lim);
                if (!book.joins(p)) {
                    return q;
                }
                c = ' ';
            } else if (c == '-' && q < lim && book.hyphen(q)) {
                // a word cut at the line end reads whole
                p = lineBreak(q + 1, lim);
                continue;
            } else if (c == '\t') {
                c = ' ';
            } else if (c < ' ' || (c >= 0x7F && c < 0xA0) || c == 0xFEFF) {
                p = q;
                continue;
            }
            int cw = font.charWidth((char) c);
            if (width + cw > maxWidth && len > 0) {
                if (c == ' ') {
                    // The line is full at its last word: a break right
                    // after the space ends this row, not an empty one.
                    int r = q < lim ? b.byteAt(q) : -1;
                    return r == '\n' || r == '\r' ? lineBreak(q + 1, lim) : q;
                }
                if (afterSpace >= 0) {
                    sb.setLength(beforeSpace);
                    return afterSpace;
                }
                if (cutLen > 0) {
                    sb.setLength(cutLen);
                    if (sb.charAt(cutLen - 1) != '-') {
                        sb.append('-');
                    }
                    return cut;
                }
                return p;
            }
            if (width + cw <= room) {
                cut = q;
                cutLen = len + 1;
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

    /** Past the LF of a CR LF whose CR ends before q. */
    private int lineBreak(int q, int lim) {
        if (q < lim && book.byteAt(q - 1) == '\r' && book.byteAt(q) == '\n') {
            q++;
        }
        return q;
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
        return paragraphStart(p, lo);
    }

    /** Just after the last break before p that ends a paragraph, looking no further back than lo. */
    private int paragraphStart(int p, int lo) {
        while (p > lo) {
            int c = book.byteAt(p - 1);
            if ((c == '\n' || c == '\r') && !book.joins(p - 1)) {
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
        int p = paragraphStart(t, Math.max(book.base, t - REACH));
        while (p < book.total) {
            int q = line(p, book.total);
            if (q > t) {
                break;
            }
            p = q;
        }
        return p;
    }

    /** Turns n pages in one direction; a leap of more than one is saved at once, as a jump is. */
    void turn(int dir, int n) {
        boolean moved = false;
        lit();
        for (int i = n; i > 0; i--) {
            ensure();
            if (dir > 0 && end < book.total) {
                history[behind++ % HISTORY] = top;
                top = end;
                stop = book.total;
            } else if (dir < 0 && top > book.base) {
                stop = top;
                int t = behind > 0 ? history[--behind % HISTORY] : -1;
                // The page turned from, if this is still where it leads; else the page that ends here.
                if (t >= 0 && t < top && fill(t, book.total, null) == top) {
                    stop = book.total;
                } else {
                    behind = 0;
                    t = back(top, rows);
                }
                top = t;
            } else {
                break;
            }
            laidW = -1;
            hit = -1;
            moved = true;
        }
        if (moved) {
            // A store lives in flash: turns are saved every tenth, and once the keys rest; a leap at once.
            turns += n > 1 ? 10 : 1;
            if (turns >= 10) {
                save();
            } else {
                // the one before, if any, finds itself replaced and does nothing
                saver = new Pager(this);
                timer().schedule(saver, REST);
            }
            repaint();
        }
    }

    /** Made on first use; tests hand in a timer of their own. */
    private Timer timer() {
        if (timer == null) {
            timer = new Timer();
        }
        return timer;
    }

    /** Starts auto-paging anew (a full interval to the next turn) or stops it. */
    void autoPage(boolean on) {
        if (pager != null) {
            pager.cancel();
            pager = null;
        }
        ensure();
        // Nothing to turn on the last page.
        if (on && hasBook() && end < book.total) {
            pager = new Pager(this);
            timer().schedule(pager, seconds * 1000L, seconds * 1000L);
        }
        repaint();
    }

    /** An auto-paging tick or the keys' rest, on the event thread. */
    public void run() {
        if (task != 0) {
            step();
        }
        Pager p = saver;
        if (p != null && p.take()) {
            save();
        }
        p = clock;
        if (p != null && p.take()) {
            repaint();
        }
        p = pager;
        // Stopped after the tick was queued, or a tick already turned.
        if (p == null || !p.take()) {
            return;
        }
        turn(1, 1);
        if (end >= book.total) {
            autoPage(false);
        }
    }

    protected void showNotify() {
        lit();
    }

    /** Keeps the screen lit while reading, unless the phone's own timeout is asked for. */
    void lit() {
        if (opt[Fobrent.LIGHT] == 0 && hasBook()) {
            display.flashBacklight(LIT);
        }
    }

    /** Starts task, going on from p a chunk at a time. */
    private void start(int t, long p) {
        task = t;
        at = p;
        display.callSerially(this);
        repaint();
    }

    /** One chunk of the task in hand; a client may run this late or again and again. */
    private void step() {
        Book b = book;
        // in long: a book may end at the largest int, and its end is a position of the task too
        long lim = at - at % Book.CHUNK + Book.CHUNK;
        if (lim > b.total + 1L) {
            lim = b.total + 1L;
        }
        for (; at < lim; at++) {
            int p = (int) at;
            if (task == FIND) {
                if (look(p)) {
                    return;
                }
                continue;
            }
            int c = b.byteAt(p);
            if (c < 0 || c == '\n' || c == '\r') {
                // the LF of a CR LF ends no line
                if (c != '\n' || b.byteAt(p - 1) != '\r') {
                    if (!empty && from >= 0 && heading(from, p)) {
                        b.head(from);
                    }
                    blank = empty;
                }
                from = p + 1;
                empty = true;
            } else if (at - from > 120) {
                from = -1;
            } else if (c != ' ' && c != '\t') {
                empty = false;
            }
        }
        if (at <= b.total && lim <= b.total) {
            display.callSerially(this);
        } else if (task == FIND) {
            task = 0;
            note = "Не найдено";
        } else {
            task = 0;
            scanned = true;
            save();
            if (after == 0) {
                app.open(Fobrent.CONTENTS);
            } else {
                heading(after);
            }
        }
        repaint();
    }

    /** The search's character at p, taken into the ring; true when it completes the words looked for, now shown. */
    private boolean look(int p) {
        int m = query.length();
        int q = book.decode(p);
        int c = fold(book.ch);
        // a run of spaces and line breaks is one space
        if (c != ' ' || seen == 0 || ring[(seen - 1) % m] != ' ') {
            ring[seen % m] = (char) c;
            ringAt[seen % m] = p;
            seen++;
            int j = m - 1;
            for (int k = seen - 1; seen >= m && j >= 0 && ring[k % m] == query.charAt(j); k--) {
                j--;
            }
            if (j < 0) {
                task = 0;
                p = ringAt[seen % m];
                go(p);
                hit = p;
                // drawn again with the find: a client may have painted at once, before hit was set
                repaint();
                return true;
            }
        }
        // q - p is the character's length, even where q went past the largest int
        at += q - p - 1;
        return false;
    }

    /**
     * Is the line from..to a heading: "Глава 3", "ЧАСТЬ ВТОРАЯ", "Книга первая",
     * "Пролог", "XII.", "* * *", or a line in capitals between blank lines?
     */
    private boolean heading(int from, int to) {
        Book b = book;
        sb.setLength(0);
        int small = 0;
        int caps = 0;
        boolean capital = false;
        for (int p = from; p < to; ) {
            p = b.decode(p);
            int c = b.ch;
            if (Book.small(c)) {
                small++;
            } else if (Book.letter(c)) {
                caps++;
                capital |= sb.length() == 0;
            }
            put(c);
        }
        String s = sb.toString().trim();
        int n = s.length();
        int k = 0;
        while (k < n && "ivxlc*. ".indexOf(s.charAt(k)) >= 0) {
            k++;
        }
        if (n == 0 || n > 60) {
            return false;
        }
        if (small == 0 && (k == n && s.charAt(0) != '.' || caps > 1 && blank && blankAfter(to))) {
            return true;
        }
        int sp = s.indexOf(' ');
        String w = sp < 0 ? s : s.substring(0, sp);
        String r = sp < 0 ? "" : s.substring(sp + 1);
        for (int i = 0; capital && i < KINDS.length; i++) {
            // the word and a number, or a word at most
            if (w.equals(KINDS[i]) && (r.indexOf(' ') < 0 || "ivxlc0123456789".indexOf(r.charAt(0)) >= 0)) {
                return true;
            }
        }
        return false;
    }

    /** Is the line after the break at p blank, or the end? */
    private boolean blankAfter(int p) {
        int q = lineBreak(p + 1, book.total);
        int c;
        while ((c = book.byteAt(q)) == ' ' || c == '\t') {
            q++;
        }
        return c < 0 || c == '\n' || c == '\r';
    }

    /** Appends c to sb folded, a run of spaces as one. */
    private void put(int c) {
        c = fold(c);
        if (c != ' ' || sb.length() > 0 && sb.charAt(sb.length() - 1) != ' ') {
            sb.append((char) c);
        }
    }

    /** Lower case, ё as е, any space or line break as a space: how search and headings compare letters. */
    static int fold(int c) {
        if (c >= 'A' && c <= 'Z' || c >= 0x410 && c < 0x430) {
            return c + 32;
        }
        if (c == 0x401 || c == 0x451) {
            return 0x435;
        }
        return c <= ' ' || c == 0xA0 ? ' ' : c;
    }

    /**
     * Goes to the next heading (dir 1) past the first row shown, or the last one
     * before it (-1); the book is looked through for headings first if it never was.
     */
    void heading(int dir) {
        if (!scanned) {
            scan(dir);
            return;
        }
        ensure();
        int q = line(first, book.total);
        int t = -1;
        int[] heads = book.heads;
        for (int i = 1; i <= heads[0]; i++) {
            int h = heads[i];
            if (dir < 0 ? h < first : h >= q && t < 0) {
                t = h;
            }
        }
        if (heads[0] == 0) {
            say("Нет глав");
        } else if (t >= 0) {
            go(t);
        }
    }

    /** Looks for headings, then opens the contents (then 0) or goes to a heading (1 or -1). */
    void scan(int then) {
        book.heads[0] = 0;
        after = then;
        from = book.base;
        empty = true;
        blank = true;
        // a converted document lists its own
        start(SCAN, book.contents() ? book.total + 1L : book.base);
    }

    /** Looks for words from the page shown, or (words null) on from the find shown. */
    void find(String words) {
        ensure();
        int p = first;
        if (words != null) {
            sb.setLength(0);
            for (int i = 0; i < words.length(); i++) {
                put(words.charAt(i));
            }
            query = sb.toString().trim();
        } else if (hit >= 0) {
            p = book.align(hit + 1);
        }
        int m = query.length();
        if (m > 0) {
            ring = new char[m];
            ringAt = new int[m];
            seen = 0;
            start(FIND, p);
        }
    }

    void say(String s) {
        note = s;
        repaint();
    }

    protected void hideNotify() {
        // another screen or a call: nobody is reading
        autoPage(false);
        save();
    }

    protected void keyPressed(int key) {
        down = key;
        drop();
        if (stopped()) {
            return;
        }
        int soft = role(key);
        int action = act;
        if (turnedPage != null && action < 9) {
            // the arrow pointing up as the reader holds the phone is Up: Up is Left, Down Right, Left Down, Right Up
            action = "\0\2\6\3\4\1\5\7\10".charAt(action);
        }
        int d = "24568".indexOf(key);
        if (d >= 0) {
            // digits by their labels, turned or not: not every client gives them a game action
            action = "\1\2\10\5\6".charAt(d);
        }
        if (menuId >= 0) {
            act(menuKey(key, action, soft));
            return;
        }
        if (soft != 0 || key == KEY_NUM0) {
            openMain();
            return;
        }
        if (key == KEY_NUM7) {
            addMark();
            return;
        }
        if (key == KEY_NUM9) {
            autoPage(pager == null);
            return;
        }
        if (key == KEY_STAR || key == KEY_POUND) {
            heading(key == KEY_POUND ? 1 : -1);
            return;
        }
        // back for Up and Left, on for Right, Down and select; 1 and 3 leap ten pages
        int n = "13".indexOf(key);
        turnByHand(n >= 0 ? 2 * n - 1 : action < 9 ? "\1\0\0\1\1\2\2\1\2".charAt(action) - 1 : 0, n >= 0 ? 10 : 1);
    }

    /** A turn asked for by the reader: auto-paging, if on, waits a full interval again. */
    private void turnByHand(int dir, int n) {
        turn(dir, n);
        if (pager != null && dir != 0) {
            autoPage(true);
        }
    }

    /**
     * What key is: its game action is left in act, and 1 or 2 is returned for a
     * left or right soft key, else 0. Codes first: where the keypad is set by hand,
     * or the client's own answers say nothing (derived), the keypad's codes tell;
     * then the game action (an arrow or select is never a soft key), the soft
     * keys' codes, and last a name that says "soft".
     */
    private int role(int key) {
        // only Motorola's and Siemens' keypads have codes from -20 down
        int i = PADS.indexOf(-key, 7);
        if (key <= -20 && i >= 0) {
            guess = i / 7 + 1;
        }
        int pad = opt[Fobrent.PAD];
        int p = (pad > 0 ? pad : guess) * 7 - 7;
        int a = 0;
        try {
            a = getGameAction(key);
        } catch (Exception e) {
            // soft keys and other vendor codes may have no game action
        }
        act = a;
        i = PADS.indexOf(-key, p) - p;
        if ((pad > 0 || derived) && i >= 0 && i < 7) {
            act = i < 5 ? PAD_ACTION.charAt(i) : 0;
            return i < 5 ? 0 : i - 4;
        }
        if (a == UP || a == DOWN || a == LEFT || a == RIGHT || a == FIRE) {
            return 0;
        }
        i = SOFT.indexOf(key + 256);
        if (i >= 0 && a == 0) {
            return i / 5 + 1;
        }
        // They mostly say "Soft 1", "Left soft" and the like.
        String name = name(key);
        if (name.indexOf("SOFT") >= 0) {
            return name.indexOf('1') >= 0 || name.indexOf("LEFT") >= 0 ? 1 : 2;
        }
        return 0;
    }

    /** The key name of a code in capitals, or "". */
    private String name(int key) {
        try {
            return getKeyName(key).toUpperCase();
        } catch (Exception e) {
            // no name for this code
            return "";
        }
    }

    /**
     * Held paging keys and arrows repeat; a held menu key must not open the menu
     * and then pick. A repeat of a key not held counts as a press: an emulator
     * reports the release of Shift+3 ("#") as 3, and the next "#" as a repeat.
     */
    protected void keyRepeated(int key) {
        int s = role(key);
        // 7 and 9 would mark again and switch auto-paging back and forth
        if (down != key || s == 0 && (menuId < 0 ? key != KEY_NUM0 && key != KEY_NUM7 && key != KEY_NUM9
                : key < 0 && act != FIRE)) {
            keyPressed(key);
        }
    }

    protected void keyReleased(int key) {
        down = 0;
    }

    /** Any key or tap stops a scan or a search; true when one did. */
    private boolean stopped() {
        if (task == 0) {
            return false;
        }
        task = 0;
        repaint();
        return true;
    }

    /** A note in the bar lasts until the next key press or tap. */
    private void drop() {
        if (note != null) {
            note = null;
            repaint();
        }
    }

    protected void pointerPressed(int x, int y) {
        drop();
        if (turnedPage != null) {
            int t = x;
            x = y;
            y = getWidth() - 1 - t;
        }
        if (stopped()) {
            return;
        }
        int bar = barTop();
        if (menuId >= 0) {
            act(menuTap(x, y, bar));
        } else if (y >= bar) {
            openMain();
        } else {
            turnByHand(y >= h() / 2 ? 1 : -1, 1);
        }
    }

    protected void sizeChanged(int w, int h) {
        stop = book.total;
        laidW = -1;
        repaint();
    }

    private void openMain() {
        autoPage(false);
        app.mainMenu();
        repaint();
    }

    /** Carries out what the open menu asked for. */
    private void act(int what) {
        int id = menuId;
        if (what != STAY) {
            menuId = -1;
        }
        if (what == PICK) {
            app.picked(id, sel);
        }
        repaint();
    }

    protected void paint(Graphics g) {
        ensure();
        Image i = turnedPage;
        if (i != null) {
            draw(i.getGraphics());
            // 5 is Sprite.TRANS_ROT90: the page's top to the screen's right
            g.drawRegion(i, 0, 0, laidW, laidH, 5, 0, 0, Graphics.TOP | Graphics.LEFT);
        } else {
            draw(g);
        }
    }

    private void draw(Graphics g) {
        int w = laidW;
        int h = laidH;
        int c = opt[Fobrent.COLOUR] * 5;
        int paper = colour(c);
        int ink = colour(c + 1);
        g.setColor(paper);
        g.fillRect(0, 0, w, h);
        g.setFont(font);
        int mk = marked();
        int m = query == null ? 0 : query.length();
        // Full screen shows the bar only for a menu, a note or a task's progress; no row is cut in half by it.
        boolean bar = opt[Fobrent.FULL] == 0 || menuId >= 0 || task != 0 || note != null;
        int limit = (menuId >= 0 ? menuBox(menuFont, w, barTop()) : bar ? barTop() : h) - font.getHeight();
        for (int i = 0, o = 0; i < count && MARGIN + i * lineH <= limit; i++) {
            String s = lines[i];
            int n = s.length();
            int a = Math.max(0, mk - o);
            int e = Math.min(n, mk + m - o);
            int y = MARGIN + i * lineH;
            if (mk >= 0 && a < e) {
                g.setColor(colour(c + 2));
                g.fillRect(MARGIN + font.substringWidth(s, 0, a), y, font.substringWidth(s, a, e - a), lineH);
            }
            g.setColor(ink);
            g.drawString(s, MARGIN, y, Graphics.TOP | Graphics.LEFT);
            o += n + 1;
        }
        if (bar) {
            bar(g, w, c);
        }
    }

    /** Colour i of COLOURS as 0xRRGGBB. */
    private static int colour(int i) {
        return COLOURS.charAt(3 * i) << 16 | COLOURS.charAt(3 * i + 1) << 8 | COLOURS.charAt(3 * i + 2);
    }

    /** Where the find shown starts in the rows, folded and joined by spaces; -1 when none is shown. */
    private int marked() {
        if (hit < 0) {
            return -1;
        }
        // counted as the search reads them; a hyphen joined away or a double space may shift it a little
        sb.setLength(0);
        for (int p = first; p < hit; ) {
            p = book.decode(p);
            put(book.ch);
        }
        int k = sb.length();
        sb.setLength(0);
        for (int i = 0; i < count; i++) {
            for (int j = 0; j < lines[i].length(); j++) {
                sb.append((char) fold(lines[i].charAt(j)));
            }
            sb.append(' ');
        }
        return sb.toString().indexOf(query, Math.max(0, k - 3));
    }

    /** The soft-key bar, or the open menu over the page. */
    private void bar(Graphics g, int w, int c) {
        int y = barTop();
        g.setColor(colour(c + 3));
        g.drawLine(0, y, w, y);
        // Grey enough to step back from the page, dark enough to read (7:1 and more).
        g.setColor(colour(c + 4));
        g.setFont(small);
        String left = menuId >= 0 ? pickLabel() : task != 0 ? "Стоп" : MENU;
        // A note or a task's progress stands in for the title and the percent, which leave no room for it on small screens.
        String busy = task == 0 ? note : (task == SCAN ? "Оглавление " : "Поиск ") + percentAt(at > book.total ? book.total : (int) at) + "%";
        String right = menuId >= 0 ? BACK_LABEL : busy != null ? busy
            : pager != null ? "авто " + tenths(permille()) : tenths(permille());
        int a = Graphics.TOP | Graphics.LEFT;
        boolean titled = menuId < 0 && busy == null;
        int x = 3 * MARGIN + small.stringWidth(left);
        int room = w - x - 2 * MARGIN - small.stringWidth(right);
        if (titled) {
            Calendar now = Calendar.getInstance();
            String t = String.valueOf(10000 + now.get(Calendar.HOUR_OF_DAY) * 100 + now.get(Calendar.MINUTE));
            t = t.substring(1, 3) + ":" + t.substring(3) + " ";
            int tw = small.stringWidth(t);
            // the time beside the percent, where it leaves the title twice the room it takes
            if (room >= 3 * tw) {
                right = t + right;
                room -= tw;
            }
        }
        g.drawString(left, MARGIN, y + 1, a);
        g.drawString(right, w - MARGIN, y + 1, Graphics.TOP | Graphics.RIGHT);
        if (titled) {
            g.drawString(fitTitle(room), x, y + 1, a);
        } else if (menuId >= 0) {
            paintMenu(g, menuFont, w, y, colour(c), colour(c + 1));
        }
    }

    /** The title cut to room; worked out once per room, as measuring is slow on phones. */
    private String fitTitle(int room) {
        if (room != titleRoom) {
            titleRoom = room;
            shownTitle = fit(small, title, room);
        }
        return shownTitle;
    }

    /** s as it fits room in f: whole, or cut and ended with an ellipsis, never cut without one. */
    static String fit(Font f, String s, int room) {
        int n = s.length();
        if (f.stringWidth(s) <= room) {
            return s;
        }
        room -= f.charWidth('\u2026');
        while (n > 0 && f.substringWidth(s, 0, n) > room) {
            n--;
        }
        while (n > 0 && s.charAt(n - 1) == ' ') {
            n--;
        }
        return s.substring(0, n) + '\u2026';
    }

    /**
     * Restores font, colours, encoding and place from this book's record;
     * true when it also held the paragraph setting, pace and bookmarks.
     */
    private boolean load() {
        byte[] r = book.loadRecord();
        // Later versions append their settings: a longer record is still ours.
        if (r == null || r.length < Book.HEAD + 7) {
            return false;
        }
        int h = Book.HEAD;
        int at = Places.getInt(r, h);
        if (at < 0 || at > book.total || r[h + 4] < 0 || r[h + 4] > 2 || r[h + 5] < 0 || r[h + 5] > 1
                || r[h + 6] < 0 || r[h + 6] > 3) {
            return false;
        }
        opt[Fobrent.FONT] = r[h + 4];
        opt[Fobrent.COLOUR] = r[h + 5];
        opt[Fobrent.ENCODING] = r[h + 6];
        saved = at;
        // Joining, seconds, bookmarks: all of them or none.
        if (r.length < h + 10 || r[h + 7] < 0 || r[h + 7] > 1 || r[h + 8] < 5 || r[h + 8] > 60
                || !Places.read(marks, r, h + 9, book.base, book.total)) {
            return false;
        }
        opt[Fobrent.JOIN] = r[h + 7];
        seconds = r[h + 8];
        h += 9 + Places.size(marks);
        if (r.length > h + 1 && (r[h] & ~1) == 0) {
            opt[Fobrent.LIGHT] = r[h];
            // An older reader's headings (0 or 1, then 4 bytes each) are looked for again.
            scanned = r[h + 1] == 2 && r.length > h + 5 && r[h + 5] == 1 && book.unpack(r, h + 6);
            // full screen, spacing, colours; an older reader keeps its colours at byte 21 only
            for (int i = 0; r[h + 1] == 2 && i < 3; i++) {
                int v = r[h + 2 + i];
                if (v >= 0 && v <= "\1\2\2".charAt(i)) {
                    opt["\22\21\3".charAt(i)] = v;
                }
            }
        }
        return true;
    }

    void save() {
        turns = 0;
        saver = null;
        if (!stored) {
            return;
        }
        byte[] r = book.blank(16 + Places.size(marks) + 5 * book.heads[0]);
        int h = Book.HEAD;
        Places.putInt(r, h, top);
        r[h + 4] = (byte) opt[Fobrent.FONT];
        // sepia is day to an older reader
        r[h + 5] = (byte) (opt[Fobrent.COLOUR] & 1);
        r[h + 6] = (byte) opt[Fobrent.ENCODING];
        r[h + 7] = (byte) opt[Fobrent.JOIN];
        r[h + 8] = (byte) seconds;
        Places.write(marks, r, h + 9);
        h += 9 + Places.size(marks);
        r[h] = (byte) opt[Fobrent.LIGHT];
        r[h + 1] = 2;
        r[h + 2] = (byte) opt[Fobrent.FULL];
        r[h + 3] = (byte) opt[Fobrent.SPACING];
        r[h + 4] = (byte) opt[Fobrent.COLOUR];
        // a document's own list is read again, its titles with it
        boolean kept = scanned && book.titles == null;
        r[h + 5] = (byte) (kept ? 1 : 0);
        if (book.saveRecord(r, kept ? book.pack(r, h + 6) : h + 7)) {
            note = "Память полна";
        }
    }

    // The menu drawn on the page: a list of entries, or a percent to set. Some clients show
    // no Commands, List or TextBox over a full-screen Canvas, so it works from keys and touches alone.

    /** What a key or a tap asks of the owner. */
    static final int STAY = 0, PICK = 1, BACK = 2;
    static final String BACK_LABEL = "Назад";
    /** The clear key of Nokia and Sony Ericsson keypads. */
    private static final int CLEAR = -8;
    private static final String[] STEPS = { "-10", "-1", null, "+1", "+10" };
    /** The steps in small type: five of them share the narrowest screens' 128 pixels. */
    private static final Font STEP_FONT = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, Font.SIZE_SMALL);
    /** The steps -10, -1, 0, 1 and 10, as characters 10 above them. */
    private static final String STEP = "\0\11\12\13\24";
    /** The keypad as drawn for typing, row by row. */
    private static final String PAD = "123456789*0#";
    /** The letters of keys 0-9 as phones have them, Russian then Latin. */
    private static final String[] KEYS = split(" |.,-!?|абвг|дежз|ийкл|мноп|рсту|фхцч|шщъы|ьэюя"
        + "| |.,-!?|abc|def|ghi|jkl|mno|pqrs|tuv|wxyz");
    private static final String[] WAYS = split("Рус|Lat|123");
    /** How long a key may rest before its next press starts a new letter. */
    private static final int TAPS = 1200;

    /** The open menu, -1 when none; what a pick does is up to the MIDlet. */
    int menuId = -1;
    private String menuTitle;
    /** The entries; null for the percent chooser. */
    private String[] items;
    /** The entry now in force, marked; -1 for none. */
    private int menuMark;
    /** The selected entry, or the percent. */
    int sel;
    /** The first digit typed replaces the offered percent. */
    private boolean typed;
    private int menuFirst;
    // Where the last paint put the rows, for taps.
    private int rowsY = -1;
    private int rowH;
    private int shown;
    private int menuW;
    /** The words typed, when this menu is the search entry; else null. */
    StringBuffer text;
    /** Russian, Latin or digits; the key whose letters are being stepped through and when, and which letter. */
    private int way;
    private int held = -1;
    private long when;
    private int letter;

    /** Opens a menu: its id for the owner, a list of items (null: a percent to set), the item in force or -1, and the one selected. */
    void show(int id, String title, String[] items, int mark, int sel) {
        menuId = id;
        menuTitle = title;
        this.items = items;
        menuMark = mark;
        this.sel = sel;
        typed = false;
        menuFirst = 0;
        rowsY = -1;
        text = null;
        way = 0;
        held = -1;
    }

    /** Label of the left soft key while this menu is open. */
    String pickLabel() {
        return items == null ? "OK" : "Выбор";
    }

    /** A key press; action is its game action, soft 1 or 2 for the left or right soft key. */
    int menuKey(int key, int action, int soft) {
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
                setSel(typed ? sel * 10 + d : d);
                typed = true;
                return STAY;
            }
            if (key == CLEAR) {
                setSel(sel / 10);
                typed = true;
                return STAY;
            }
        } else if (key == Canvas.KEY_NUM0) {
            return BACK;
        }
        if (action == Canvas.FIRE) {
            return PICK;
        }
        // by game action, 10 above: Up +1, Down -1, Right +10, Left -10
        int step = action < 9 ? "\12\13\0\12\12\24\11\12\12".charAt(action) - 10 : 0;
        if (items == null) {
            setSel(sel + step);
            typed = true;
        } else if (step == 1 || step == -1) {
            int n = items.length;
            sel = (sel - step + n) % n;
        } else if (step != 0) {
            // a page of entries; on from the last, the first again
            int n = items.length;
            sel = sel == n - 1 && step > 0 ? 0 : Math.max(0, Math.min(n - 1, sel + step / 10 * shown));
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
            // 0 is the eleventh key drawn
            int k = (d + 1) % 11;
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

    private void setSel(int v) {
        sel = Math.max(0, Math.min(100, v));
    }

    /** A tap at x, y; barTop is where the soft-key bar starts. */
    int menuTap(int x, int y, int barTop) {
        if (y >= barTop) {
            return x < menuW / 2 ? PICK : BACK;
        }
        if (rowsY < 0 || y < rowsY - rowH) {
            return BACK;
        }
        if (y < rowsY) {
            // the title pages on, as Right does: touch reaches every entry
            return items == null ? STAY : menuKey(0, Canvas.RIGHT, 0);
        }
        int r = (y - rowsY) / rowH;
        if (text != null) {
            // the keys drawn below the words typed
            int i = (r - 1) * 3 + x * 3 / menuW;
            return r > 0 && i < PAD.length() ? type(PAD.charAt(i), 0, 0) : STAY;
        }
        if (items == null) {
            int c = x * 5 / menuW;
            int s = STEP.charAt(Math.max(0, Math.min(4, c))) - 10;
            if (s == 0) {
                return PICK;
            }
            setSel(sel + s);
            typed = true;
            return STAY;
        }
        if (r >= shown) {
            return STAY;
        }
        sel = menuFirst + r;
        return PICK;
    }

    /** Places the menu's rows for a box resting on the soft-key bar at barTop; returns the box's top. */
    private int menuBox(Font f, int w, int barTop) {
        menuW = w;
        rowH = f.getHeight() + 4;
        int n = text != null ? 5 : items == null ? 1 : items.length;
        int room = barTop / rowH - 1;
        shown = Math.max(1, Math.min(n, room));
        if (sel < menuFirst) {
            menuFirst = sel;
        } else if (sel >= menuFirst + shown) {
            menuFirst = sel - shown + 1;
        }
        if (items == null) {
            menuFirst = 0;
        }
        rowsY = barTop - shown * rowH;
        return rowsY - rowH;
    }

    /** Draws the menu as a box resting on the soft-key bar at barTop, where menuBox placed it. */
    void paintMenu(Graphics g, Font f, int w, int barTop, int paper, int ink) {
        int y = rowsY - rowH;
        int n = items == null ? 0 : items.length;
        g.setColor(paper);
        g.fillRect(0, y, w, barTop - y);
        g.setColor(ink);
        g.drawRect(0, y, w - 1, barTop - y - 1);
        g.setFont(f);
        g.drawString(menuTitle, 4, y + 2, Graphics.TOP | Graphics.LEFT);
        if (text != null) {
            paintKeys(g, f, w);
            return;
        }
        if (items == null) {
            paintSteps(g, f, w, paper, ink);
            return;
        }
        int dot = f.getHeight() / 4 + 1;
        for (int i = 0; menuId == Fobrent.CONTENTS && i < n; i++) {
            // only the rows shown keep a label: a long contents costs no more than a screenful
            if (i < menuFirst || i >= menuFirst + shown) {
                items[i] = null;
            } else if (items[i] == null) {
                items[i] = label(book.heads[i + 1], book.titles == null ? null : book.title(i));
            }
        }
        for (int r = 0; r < shown; r++) {
            int i = menuFirst + r;
            int ry = rowsY + r * rowH;
            if (i == sel) {
                g.setColor(ink);
                g.fillRect(2, ry, w - 4, rowH);
                g.setColor(paper);
            } else {
                g.setColor(ink);
            }
            if (i == menuMark) {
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
            int d = (i + 1) % 11;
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
