import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.FilterInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.jar.JarFile;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;
import java.util.zip.ZipOutputStream;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.TestKit;
import javax.microedition.lcdui.TestTimer;
import javax.microedition.midlet.Lifecycle;
import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * Drives the reader from Fobrent.jar on the desktop JVM: books are built as
 * jars beside it, keys are pressed, and what it draws is compared with a
 * plain model of word wrapping.
 *
 * Usage: ReaderTest GROUP path/to/Fobrent.jar WORKDIR
 */
public class ReaderTest {
    static final int CHUNK = 15360;
    static final String TITLE = "Война и мир";
    static final Charset CP1251 = Charset.forName("windows-1251");
    static final Charset KOI8R = Charset.forName("KOI8-R");
    // Line heights of the test runtime's fonts.
    static final int[] HEIGHT = { 13, 15, 17 };
    static final int MARGIN = 2;
    // Key codes of the test runtime's default keypad (Nokia).
    static final int UP = -1, DOWN = -2, LEFT = -3, RIGHT = -4, FIRE = -5, SOFT1 = -6, SOFT2 = -7;

    static File readerJar;
    static File work;
    static int failures;
    static int jars;

    public static void main(String[] args) throws Exception {
        begin(args);
        switch (args[0]) {
            case "decode": decode(); break;
            case "layout": layout(); break;
            case "paging": paging(); break;
            case "keys": keys(); break;
            case "position": position(); break;
            case "goto": gotoPercent(); break;
            case "menu": menu(); break;
            case "nobook": noBook(); break;
            case "softkeys": softKeys(); break;
            case "guess": guess(); break;
            case "books": books(); break;
            case "rows": rows(); break;
            case "memory": memory(); break;
            case "package": realBook(args[3], args[4]); break;
            default: throw new IllegalArgumentException(args[0]);
        }
        finish();
    }

    /** Takes the reader jar and the work folder from the command line. */
    static void begin(String[] args) {
        readerJar = new File(args[1]);
        work = new File(args[2]);
        work.mkdirs();
        MIDlet.PROPERTIES.put("MIDlet-Name", TITLE);
    }

    /** Ends the run: failed when any check failed. */
    static void finish() {
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("ok");
    }

    // ---- assertions

    static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.out.println("FAIL: " + what);
        }
    }

    static void same(Object want, Object got, String what) {
        if (!want.equals(got)) {
            failures++;
            System.out.println("FAIL: " + what + "\n  want: " + shorten(want) + "\n  got:  " + shorten(got));
        }
    }

    static String shorten(Object o) {
        String s = String.valueOf(o);
        return s.length() > 600 ? s.substring(0, 600) + "..." : s;
    }

    /** Where two line lists first differ, for readable failures. */
    static void sameLines(List<String> want, List<String> got, String what) {
        int n = Math.min(want.size(), got.size());
        for (int i = 0; i < n; i++) {
            if (!want.get(i).equals(got.get(i))) {
                same(want.subList(i, Math.min(n, i + 3)), got.subList(i, Math.min(n, i + 3)), what + ", line " + i);
                return;
            }
        }
        same(want.size(), got.size(), what + ", line count");
    }

    // ---- books

    /** A book jar: the reader plus the text cut into chunks, as the converter packs it. */
    static File book(byte[] text) throws IOException {
        Map<String, byte[]> files = new LinkedHashMap<>();
        StringBuilder size = new StringBuilder();
        int n = 0;
        for (int at = 0; at < text.length || n == 0; at += CHUNK, n++) {
            byte[] c = Arrays.copyOfRange(text, at, Math.min(text.length, at + CHUNK));
            files.put("" + n, c);
            size.append(c.length).append("\r\n");
        }
        files.put("size", size.toString().getBytes(StandardCharsets.US_ASCII));
        return jar(files);
    }

    static File jar(Map<String, byte[]> extra) throws IOException {
        File f = new File(work, "book" + (jars++) + ".jar");
        try (ZipInputStream in = new ZipInputStream(new FileInputStream(readerJar));
             ZipOutputStream out = new ZipOutputStream(new FileOutputStream(f))) {
            for (ZipEntry e; (e = in.getNextEntry()) != null; ) {
                out.putNextEntry(new ZipEntry(e.getName()));
                in.transferTo(out);
            }
            for (Map.Entry<String, byte[]> e : extra.entrySet()) {
                out.putNextEntry(new ZipEntry(e.getKey()));
                out.write(e.getValue());
            }
        }
        return f;
    }

    /** Counts resource opens and, when asked, hands them out a few bytes at a time as some phones do. */
    static class Loader extends URLClassLoader {
        final boolean trickle;
        final Map<String, Integer> opens = new LinkedHashMap<>();

        Loader(URL u, boolean trickle) {
            super(new URL[] { u }, ReaderTest.class.getClassLoader());
            this.trickle = trickle;
        }

        /** The reader's classes, with java.util.Timer swapped for the test runtime's clock. */
        @Override
        protected Class<?> findClass(String name) throws ClassNotFoundException {
            URL u = findResource(name.replace('.', '/') + ".class");
            if (u == null) throw new ClassNotFoundException(name);
            try (InputStream in = u.openStream()) {
                byte[] b = TimerSwap.swap(in.readAllBytes());
                return defineClass(name, b, 0, b.length);
            } catch (IOException e) {
                throw new ClassNotFoundException(name, e);
            }
        }

        @Override
        public InputStream getResourceAsStream(String name) {
            InputStream in = super.getResourceAsStream(name);
            if (in == null || name.endsWith(".class")) return in;
            opens.merge(name, 1, Integer::sum);
            if (!trickle) return in;
            return new FilterInputStream(in) {
                int calls;

                @Override
                public int read(byte[] b, int off, int len) throws IOException {
                    // every third call delivers nothing, the others at most 7 bytes
                    if (len > 0 && ++calls % 3 == 0) return 0;
                    return super.read(b, off, Math.min(len, 7));
                }
            };
        }
    }

    // ---- the running reader

    static final class App {
        final MIDlet midlet;
        final Display display;
        final Canvas canvas;
        final Loader loader;

        App(File jar) throws Exception { this(jar, 240, 320, false); }

        App(File jar, int w, int h, boolean trickle) throws Exception {
            this(new Loader(jar.toURI().toURL(), trickle), w, h, label(jar));
        }

        App(Loader loader, int w, int h, String label) throws Exception {
            TestKit.screen(w, h);
            MIDlet.PROPERTIES.put("MIDlet-1", label);
            this.loader = loader;
            midlet = (MIDlet) loader.loadClass("Fobrent").getDeclaredConstructor().newInstance();
            Lifecycle.start(midlet);
            display = Display.getDisplay(midlet);
            canvas = (Canvas) display.getCurrent();
        }

        static String label(File jar) throws IOException {
            try (JarFile j = new JarFile(jar)) { return j.getManifest().getMainAttributes().getValue("MIDlet-1"); }
        }

        Graphics paint() { return TestKit.paint(canvas); }

        /** y of the line that separates the page from the status line. */
        static int statusTop(Graphics g) {
            for (Graphics.Op op : g.ops) if (op.kind.equals("line") && op.h == 0) return op.y;
            throw new AssertionError("no status line in " + g.ops);
        }

        List<String> page() {
            Graphics g = paint();
            int top = statusTop(g);
            List<String> out = new ArrayList<>();
            for (Graphics.Op op : g.ops) {
                if (op.kind.equals("rect")) throw new AssertionError("a menu is open: " + menu());
                if (op.kind.equals("text") && op.y < top) out.add(op.text);
            }
            return out;
        }

        /** The bar's texts, each followed by a bar; the clock before the percent left out (see clock). */
        String status() { return bar().replaceFirst("^([^|]*\\|)\\d\\d:\\d\\d ", "$1"); }

        /** The bar's texts as drawn, each followed by a bar. */
        String bar() {
            Graphics g = paint();
            int top = statusTop(g);
            StringBuilder sb = new StringBuilder();
            for (Graphics.Op op : g.ops) {
                if (op.kind.equals("rect")) break;
                if (op.kind.equals("text") && op.y > top) sb.append(op.text).append('|');
            }
            return sb.toString();
        }

        int percent() {
            // whole percents of the tenths shown
            Matcher m = Pattern.compile("(\\d+)(?:,\\d)?%").matcher(status());
            if (!m.find()) throw new AssertionError("no percent in " + status());
            return Integer.parseInt(m.group(1));
        }

        /** Exit from the menu's Выход, as a reader leaves a book: the place is saved. */
        void leave() throws Exception { Lifecycle.destroy(midlet); }

        /** Presses a key; true when the screen changed. */
        boolean key(int code) {
            int before = TestKit.repaints(canvas);
            TestKit.key(canvas, code);
            if (!Lifecycle.destroyed(midlet)) same(canvas, display.getCurrent(), "the page canvas stays on screen");
            return TestKit.repaints(canvas) != before;
        }

        /** Pages back from the last of forward to its first, each the same as forward showed it. */
        void readBack(List<List<String>> forward, String name) {
            for (int i = forward.size() - 2; i >= 0; i--) {
                check(key(UP), name + ": back from page " + (i + 1));
                List<String> p = page();
                if (!forward.get(i).equals(p)) {
                    same(forward.get(i), p, name + ": page " + i + " going back");
                    break;
                }
            }
        }

        /** Every page from here to the end. */
        List<List<String>> readOn() {
            List<List<String>> pages = new ArrayList<>();
            pages.add(page());
            for (int guard = 0; key(DOWN); guard++) {
                if (guard > 10000) throw new AssertionError("paging never ends");
                pages.add(page());
            }
            return pages;
        }

        /** The open menu as drawn: its title, then its entries; empty when none is open. */
        List<String> menu() {
            List<String> out = new ArrayList<>();
            boolean in = false;
            for (Graphics.Op op : paint().ops) {
                if (op.kind.equals("rect")) in = true;
                else if (in && op.kind.equals("text")) out.add(op.text);
            }
            return out;
        }

        /** Every entry of the open menu, scrolled through with Down and back to where it was. */
        List<String> entries() {
            List<String> out = new ArrayList<>();
            for (int guard = 0; guard < 100; guard++) {
                String s = menu().get(1 + selected());
                if (!out.isEmpty() && s.equals(out.get(0))) break;
                out.add(s);
                key(TestKit.code(TestKit.DOWN));
            }
            return out;
        }

        /** The entry drawn in paper colour on the ink bar, counted from 0. */
        int selected() {
            Graphics g = paint();
            int paper = g.ops.get(0).color;
            int i = -1;
            boolean in = false;
            for (Graphics.Op op : g.ops) {
                if (op.kind.equals("rect")) in = true;
                else if (in && op.kind.equals("text")) {
                    if (i >= 0 && op.color == paper) return i;
                    i++;
                }
            }
            throw new AssertionError("nothing selected in " + menu());
        }

        /** Moves to an entry of the open menu with Up and Down and takes it with the select key. */
        void pick(String label) {
            // a long menu on a small screen shows part of its entries: scroll down to it
            for (int guard = 0; menu().indexOf(label) < 1 && guard < 40; guard++) {
                key(TestKit.code(TestKit.DOWN));
            }
            List<String> items = menu();
            int want = items.indexOf(label) - 1;
            if (want < 0) throw new AssertionError("no " + label + " in " + items);
            for (int guard = 0; selected() != want; guard++) {
                if (guard > 20) throw new AssertionError("cannot reach " + label + " in " + items);
                key(TestKit.code(selected() < want ? TestKit.DOWN : TestKit.UP));
            }
            key(TestKit.code(TestKit.SELECT));
        }

        void command(String label) {
            key(TestKit.code(TestKit.SOFT_LEFT));
            pick(label);
        }

        void choose(String label, int item) {
            command(label);
            pick(menu().get(item + 1));
            check(menu().isEmpty(), label + ": back on the page after the choice");
        }

        /** "Перейти" with the digits typed, then OK. */
        void goTo(String digits) {
            command("Перейти");
            for (char c : digits.toCharArray()) key(c);
            key(TestKit.code(TestKit.SELECT));
        }

        /** The percent the open chooser offers. */
        int offered() { return Integer.parseInt(menu().get(1 + selected())); }
    }

    /** The clock of the timer the reader of app makes on first use (the test loader gives it the runtime's). */
    static FakeClock clock(App app) { return new FakeClock(app.loader); }

    /** Time as the reader's timer sees it: it moves only when the test says so. */
    static final class FakeClock {
        final ClassLoader loader;

        FakeClock(ClassLoader loader) { this.loader = loader; }

        /** Moves the clock on by ms; the event thread runs what each tick queued. */
        void advance(long ms) { advance(ms, true); }

        /** As advance, but what the ticks queue waits for the next key press, tap or event turn. */
        void tick(long ms) { advance(ms, false); }

        private void advance(long ms, boolean events) {
            for (TestTimer t : TestTimer.of(loader)) t.advance(ms, events);
        }

        /** Whether the reader's timer has been made and cancelled. */
        boolean cancelled() {
            List<TestTimer> all = TestTimer.of(loader);
            return !all.isEmpty() && all.stream().allMatch(TestTimer::cancelled);
        }
    }

    /** Every page of a book read from the start, leaving no saved state behind. */
    static List<List<String>> pagesOf(File book) throws Exception {
        List<List<String>> pages = new App(book).readOn();
        RecordStore.wipe();
        return pages;
    }

    /** The model's lines as pages of as many rows as the fullest of pages: a blank line at a page's top takes no row. */
    static List<String> paged(List<String> model, List<List<String>> pages) {
        int rows = 1;
        for (List<String> p : pages) rows = Math.max(rows, p.size());
        List<String> out = new ArrayList<>();
        for (int i = 0; i < model.size(); ) {
            while (i < model.size() - 1 && model.get(i).trim().isEmpty()) i++;
            for (int n = 0; n < rows && i < model.size(); n++) out.add(model.get(i++));
        }
        return out;
    }

    static List<String> flat(List<List<String>> pages) {
        List<String> out = new ArrayList<>();
        for (List<String> p : pages) out.addAll(p);
        return out;
    }

    // ---- the model: what a page of plain greedy word wrapping shows

    static String visible(String text) {
        String t = text.replace("\r\n", "\n").replace('\r', '\n');
        StringBuilder sb = new StringBuilder();
        for (char c : t.toCharArray()) {
            if (c == '\n') sb.append(c);
            else if (c == '\t') sb.append(' ');
            else if (c >= ' ' && !(c >= 0x7F && c < 0xA0) && c != 0xFEFF) sb.append(c);
        }
        return sb.toString();
    }

    /** The room of a row: the screen width less the margins, in the runtime's font. */
    static final class Fit {
        final int room;
        final Font font;

        Fit(int room, Font font) { this.room = room; this.font = font; }

        boolean holds(String s) { return font.width(s) <= room; }
    }

    static Font font(int i) { return Font.getFont(Font.FACE_SYSTEM, Font.STYLE_PLAIN, SIZES[i]); }

    static final int[] SIZES = { Font.SIZE_SMALL, Font.SIZE_MEDIUM, Font.SIZE_LARGE };

    static List<String> wrap(String text, Fit fit) {
        List<String> out = new ArrayList<>();
        String t = visible(text);
        if (t.endsWith("\n")) t = t.substring(0, t.length() - 1);
        if (t.isEmpty()) return out;
        for (String para : t.split("\n", -1)) {
            String cur = "";
            String[] words = para.split(" ", -1);
            for (int w = 0; w < words.length; w++) {
                String word = words[w];
                while (true) {
                    String cand = cur.isEmpty() ? word : cur + " " + word;
                    if (fit.holds(cand)) { cur = cand; break; }
                    // a full line whose space ends the paragraph: the break adds no row
                    if (word.isEmpty() && w == words.length - 1) { out.add(cur); cur = null; break; }
                    if (cur.isEmpty()) {
                        // a word longer than a row: cut where a hyphen still fits
                        int n = 0;
                        while (fit.holds(word.substring(0, n + 1) + "-")) n++;
                        String row = word.substring(0, n);
                        if (n == 0) {
                            // not even a letter and the hyphen: as many letters as fit
                            n = 1;
                            while (fit.holds(word.substring(0, n + 1))) n++;
                            row = word.substring(0, n);
                        } else if (!row.endsWith("-")) {
                            row += "-";
                        }
                        out.add(row);
                        word = word.substring(n);
                    } else {
                        out.add(cur);
                        cur = "";
                    }
                }
                if (cur == null) break;
            }
            if (cur != null) out.add(cur);
        }
        return out;
    }

    /** Rows of a page above the status line at top: a small margin above, a little space between lines. */
    static int rows(int top, int font) {
        int h = HEIGHT[font];
        return (top - MARGIN + h / 8) / (h + h / 8);
    }

    static Fit fit(int width, int font) { return new Fit(width - 2 * MARGIN, font(font)); }

    static final String[] WORDS = { "и", "в", "не", "он", "на", "что", "князь", "Андрей", "сказал", "Наташа",
        "Пьер", "Безухов", "—", "«Да,", "нет»,", "Москва.", "war", "peace", "1812", "ёлка", "Щ",
        "смотрел", "улыбаясь", "превосходительство", "свет!", "Ж…", "€5", "ничего", "человеконенавистничество" };

    /** Russian-looking prose with short, long and empty paragraphs; single spaces only. */
    static String prose(long seed, int chars, String newline) {
        Random r = new Random(seed);
        StringBuilder sb = new StringBuilder();
        while (sb.length() < chars) {
            int words = r.nextInt(10) == 0 ? 0 : 1 + r.nextInt(r.nextInt(4) == 0 ? 200 : 30);
            for (int i = 0; i < words; i++) {
                if (i > 0) sb.append(' ');
                sb.append(WORDS[r.nextInt(WORDS.length)]);
            }
            sb.append(newline);
        }
        return sb.toString();
    }

    static String repeat(String s, int n) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < n; i++) sb.append(s);
        return sb.toString();
    }

    static byte[] cat(byte[]... pieces) {
        ByteArrayOutputStream o = new ByteArrayOutputStream();
        for (byte[] p : pieces) o.writeBytes(p);
        return o.toByteArray();
    }

    static byte[] utf8(String s) { return s.getBytes(StandardCharsets.UTF_8); }

    // ---- groups

    /** Encodings, byte order mark, characters cut by a chunk boundary, control bytes. */
    static void decode() throws Exception {
        String ru = "Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖ Щука\nВторой абзац №5 «ёлка»\n";
        String pad = repeat("x", CHUNK - 1);
        Object[][] cases = {
            { "utf-8", utf8(ru), ru },
            { "utf-8 with byte order mark", cat(new byte[] { (byte) 0xEF, (byte) 0xBB, (byte) 0xBF }, utf8(ru)), ru },
            { "windows-1251", ru.getBytes(CP1251), ru },
            { "two-byte character cut by the first chunk end", utf8(pad + "Жук ест\n"), pad + "Жук ест\n" },
            { "three-byte character cut after its first byte", utf8(pad + "€ и ещё\n"), pad + "€ и ещё\n" },
            { "three-byte character cut after its second byte", utf8(pad.substring(1) + "€ и ещё\n"), pad.substring(1) + "€ и ещё\n" },
            { "ASCII first chunk, windows-1251 after it", (repeat("plain text\n", 1500) + ru).getBytes(CP1251),
              repeat("plain text\n", 1500) + ru },
            { "utf-8 that stops being valid late", cat(utf8(repeat("Ж", 9000)), new byte[] { (byte) 0xC0, 'a' }),
              null },
            { "control bytes skipped, tab as a space", utf8("a\u0001b\u0007c\u001Bd\u007Fe\tf ж\u0002з\n"), "abcde f жз\n" },
            { "LF, CR LF and CR each end a paragraph", utf8("один\nдва\r\nтри\rчетыре\n\nпять\r\n\r\nшесть\r\rсемь"),
              "один\nдва\nтри\nчетыре\n\nпять\n\nшесть\n\nсемь" },
            { "CR LF split by a chunk boundary is one break", utf8(pad + "\r\nдальше"), pad + "\nдальше" },
        };
        for (Object[] c : cases) {
            for (boolean trickle : new boolean[] { false, true }) {
                String name = c[0] + (trickle ? " (short reads)" : "");
                App app = new App(book((byte[]) c[1]), 240, 320, trickle);
                List<List<String>> pages = app.readOn();
                List<String> got = flat(pages);
                if (c[2] == null) {
                    // one bad byte does not make it another encoding: it shows as '?'
                    check(got.get(0).startsWith("ЖЖЖ"), name + ": " + got.get(0));
                    check(got.get(got.size() - 1).endsWith("?a"), name + ": " + got.get(got.size() - 1));
                } else {
                    sameLines(paged(wrap((String) c[2], fit(240, 1)), pages), got, name);
                }
                RecordStore.wipe();
            }
        }

        // Every byte above 0x7F of both single-byte tables, one a line, against the JDK's charsets.
        Object[][] tables = { { "windows-1251", CP1251, 1 }, { "KOI8-R", KOI8R, 2 } };
        for (Object[] t : tables) {
            byte[] all = new byte[256];
            for (int i = 0; i < 128; i++) {
                all[2 * i] = (byte) (0x80 + i);
                all[2 * i + 1] = '\n';
            }
            // the one byte windows-1251 leaves unassigned shows as nothing
            String want = new String(all, (Charset) t[1]).replace('\uFFFD', '\u0000');
            App app = new App(book(all));
            app.choose("Кодировка", (Integer) t[2]);
            List<List<String>> pages = app.readOn();
            sameLines(paged(wrap(want, fit(240, 1)), pages), flat(pages), t[0] + ": every byte above 0x7F");
            RecordStore.wipe();
        }

        // A choice from the menu wins over the guess.
        ru = "Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖ Щука\nВторой абзац: ёлка\n";
        App app = new App(book(ru.getBytes(KOI8R)));
        sameLines(wrap(ru, fit(240, 1)), app.page(), "koi8-r guessed");
        app.choose("Кодировка", 1);
        sameLines(wrap(new String(ru.getBytes(KOI8R), CP1251), fit(240, 1)), app.page(), "windows-1251 picked");
        app = new App(book(ru.getBytes(KOI8R)));
        sameLines(wrap(new String(ru.getBytes(KOI8R), CP1251), fit(240, 1)), app.page(), "the pick is kept");
        app.choose("Кодировка", 0);
        check(app.page().get(0).contains("?"), "koi8-r bytes read as UTF-8 show as '?': " + app.page().get(0));
        RecordStore.wipe();
    }

    /** Word wrapping and full pages at the usual screen sizes, and a screen that changes size. */
    static void layout() throws Exception {
        Object[][] texts = {
            { "short words", prose(1, 9000, "\n") },
            { "one long word", repeat("Щ", 700) },
            { "words longer than a line among short ones", "a " + repeat("b", 100) + " c d " + repeat("e", 47) + " f\n\nend" },
        };
        int[][] sizes = { { 128, 160 }, { 176, 208 }, { 240, 320 }, { 320, 240 } };
        for (Object[] t : texts) {
            for (int[] s : sizes) {
                String name = t[0] + " at " + s[0] + "x" + s[1];
                App app = new App(book(utf8((String) t[1])), s[0], s[1], false);
                check(TestKit.fullScreen(app.canvas), name + ": full screen");
                List<List<String>> pages = app.readOn();
                sameLines(paged(wrap((String) t[1], fit(s[0], 1)), pages), flat(pages), name);
                int top = App.statusTop(app.paint());
                int fit = rows(top, 1);
                for (int i = 0; i + 1 < pages.size(); i++) {
                    if (pages.get(i).size() != fit) {
                        same(fit, pages.get(i).size(), name + ": lines on page " + i);
                        break;
                    }
                }
                check(top >= s[1] - 16 && top < s[1], name + ": thin status line at the bottom, y=" + top);
                for (Graphics.Op op : app.paint().ops) {
                    if (op.kind.equals("text")) {
                        // descenders and underscores need room below the status text
                        check(op.x >= 0 && op.x + op.w <= s[0] && op.y >= MARGIN && op.y + op.h <= s[1] - 2,
                            name + ": drawn inside the screen with a margin: " + op);
                    }
                }
                RecordStore.wipe();
            }
        }

        // Turning the phone keeps the first character of the page and refits the rest.
        String text = prose(2, 30000, "\n");
        App app = new App(book(utf8(text)), 240, 320, false);
        for (int i = 0; i < 4; i++) app.key(DOWN);
        List<String> before = app.page();
        TestKit.resize(app.canvas, 320, 240);
        List<String> after = app.page();
        check(after.get(0).startsWith(before.get(0)), "resize keeps the page start: " + before.get(0) + " / " + after.get(0));
        for (String l : after) check(fit(320, 1).holds(l), "line fits the wider screen: " + l);
        same(rows(App.statusTop(app.paint()), 1), after.size(), "rows after resize");
        List<String> model = wrap(text, fit(320, 1));
        List<String> rest = flat(app.readOn());
        // from the next paragraph on, the wider layout is the model one again
        same(model.get(model.size() - 1), rest.get(rest.size() - 1), "last line after resize");
        for (int i = 0; i < 1000 && app.key(UP); i++) { }
        List<String> start = app.page();
        sameLines(model.subList(0, start.size()), start, "back to the start after resize");
        RecordStore.wipe();

        // A phone that grows the screen to full size late and never calls sizeChanged.
        app = new App(book(utf8(text)), 240, 290, false);
        for (int i = 0; i < 4; i++) app.key(DOWN);
        app.key(UP);
        List<String> cut = app.page();
        TestKit.screen(240, 320);
        List<String> grown = app.page();
        same(rows(App.statusTop(app.paint()), 1), grown.size(), "grown without sizeChanged after paging back: a full page");
        same(cut, grown.subList(0, cut.size()), "grown without sizeChanged: same start");
        RecordStore.wipe();
    }

    /** Forward to the end and back to the start over chunk boundaries, page for page. */
    static void paging() throws Exception {
        String[] newlines = { "\n", "\r\n", "\r" };
        for (String nl : newlines) {
            String text = prose(3, 52000, nl);
            byte[] bytes = utf8(text);
            String name = "newline " + nl.replace("\r", "CR").replace("\n", "LF");
            check(bytes.length > 3 * CHUNK, name + ": book spans four chunks");
            App app = new App(book(bytes));
            List<List<String>> forward = app.readOn();
            sameLines(paged(wrap(text, fit(240, 1)), forward), flat(forward), name + ": all text, forward");
            same(100, app.percent(), name + ": last page shows 100%");
            check(!app.key(DOWN), name + ": forward stops at the last page");
            List<String> last = app.page();
            same(forward.get(forward.size() - 1), last, name + ": still the last page");
            app.readBack(forward, name);
            same(0, app.percent(), name + ": first page shows 0%");
            check(!app.key(UP), name + ": back stops at the first page");
            same(forward.get(0), app.page(), name + ": still the first page");
            // two chunks in memory are enough: one pass each way reads each chunk about twice
            int chunks = bytes.length / CHUNK + 1;
            int opens = 0;
            for (Map.Entry<String, Integer> e : app.loader.opens.entrySet()) {
                if (!e.getKey().equals("size")) opens += e.getValue();
            }
            check(opens <= 2 * chunks + 2, name + ": chunk reads " + app.loader.opens);
            RecordStore.wipe();
        }

        // Back from a place that is not a line start of the usual layout still ends exactly there.
        String text = repeat("слово ", 5000);
        App app = new App(book(utf8(text)));
        app.goTo("37");
        List<String> here = app.page();
        app.key(UP);
        List<String> before = app.page();
        app.key(DOWN);
        same(here, app.page(), "one long paragraph: back then forward returns to the same page");
        check(!before.equals(here), "one long paragraph: back moved");
        RecordStore.wipe();

        // Read as UTF-8, a text that opens with bytes no character starts with (a hang here ends in the timeout).
        Object[][] stray = {
            { "windows-1251 dialogue", ("— Да, " + prose(11, 20000, "\n")).getBytes(CP1251) },
            { "one stray byte", cat(new byte[] { (byte) 0x80 }, utf8(prose(12, 20000, "\n"))) },
            { "three stray bytes, then a line break", cat(new byte[] { (byte) 0xAB, (byte) 0xBB, (byte) 0x85 },
                utf8("\n" + prose(13, 20000, "\n"))) },
        };
        for (Object[] s : stray) {
            String name = s[0] + " read as UTF-8";
            app = new App(book((byte[]) s[1]));
            app.choose("Кодировка", 0);
            List<String> first = app.page();
            check(!app.key(UP), name + ": back on the first page does nothing");
            same(first, app.page(), name + ": still the first page");
            for (int i = 0; i < 3; i++) check(app.key(DOWN), name + ": forward " + i);
            for (int i = 0; i < 3; i++) check(app.key(UP), name + ": back " + i);
            same(first, app.page(), name + ": back at the first page");
            check(!app.key(UP), name + ": and no further");
            same(0, app.percent(), name + ": 0% there");
            RecordStore.wipe();
        }
    }

    /** Which keys and taps turn pages, and that odd keys do nothing. */
    static void keys() throws Exception {
        File f = book(utf8(prose(4, 20000, "\n")));
        List<List<String>> pages = pagesOf(f);
        App app = new App(f);
        List<String> first = app.page();
        app.key(DOWN);
        List<String> second = app.page();
        app.key(UP);
        Object[][] forward = { { "DOWN", DOWN }, { "RIGHT", RIGHT }, { "FIRE", FIRE },
            { "6", (int) '6' }, { "8", (int) '8' } };
        Object[][] backward = { { "UP", UP }, { "LEFT", LEFT }, { "2", (int) '2' }, { "4", (int) '4' } };
        for (Object[] k : forward) {
            check(app.key((Integer) k[1]), k[0] + " turns forward");
            same(second, app.page(), k[0] + " shows the next page");
            app.key(UP);
        }
        for (Object[] k : backward) {
            app.key(DOWN);
            check(app.key((Integer) k[1]), k[0] + " turns back");
            same(first, app.page(), k[0] + " shows the previous page");
        }
        app.key(DOWN);
        // 1, 3, 7, 9, * and # have jobs of their own (FeatureTest, ReadingTest)
        int[] idle = { 12345, 0 };
        for (int k : idle) {
            check(!app.key(k), "key " + k + " does nothing");
            same(second, app.page(), "key " + k + " leaves the page");
        }
        TestKit.tap(app.canvas, 120, 300);
        same(pages.get(2), app.page(), "tap low turns forward");
        TestKit.tap(app.canvas, 120, 20);
        same(second, app.page(), "tap high turns back");
        TestKit.tap(app.canvas, 5, 159);
        same(first, app.page(), "tap just above the middle turns back");
        RecordStore.wipe();
    }

    /** The place is kept on every page turn and a bad record never stops the reader. */
    static void position() throws Exception {
        File f = book(utf8(prose(5, 40000, "\n")));
        App app = new App(f);
        List<List<String>> pages = app.readOn();
        RecordStore.wipe();

        app = new App(f);
        for (int i = 0; i < 9; i++) app.key(DOWN);
        same(pages.get(9), app.page(), "ninth turn");
        // no exit: a phone may kill the reader at any time, but not before the keys have rested
        clock(app).advance(30000);
        app = new App(f);
        same(pages.get(9), app.page(), "reopened where it was left");
        app.key(UP);
        Lifecycle.pause(app.midlet);
        app = new App(f);
        same(pages.get(8), app.page(), "a turn back is kept by a pause");
        app.key(DOWN);
        Lifecycle.destroy(app.midlet);
        app = new App(f);
        same(pages.get(9), app.page(), "exit keeps the place");
        app.key(UP);

        app.choose("Шрифт", 2);
        app.choose("Цвет", 1);
        List<String> large = app.page();
        int bg = app.paint().ops.get(0).color;
        app = new App(f);
        same(large, app.page(), "font kept");
        same(bg, app.paint().ops.get(0).color, "colours kept");
        check(fit(240, 2).holds(large.get(0)), "large font lines");

        // A call pauses the reader and the phone starts it again: the same page, the book not read again.
        RecordStore.wipe();
        app = new App(f);
        for (int i = 0; i < 5; i++) app.key(DOWN);
        Map<String, Integer> opens = new LinkedHashMap<>(app.loader.opens);
        Lifecycle.pause(app.midlet);
        Lifecycle.start(app.midlet);
        same(app.canvas, app.display.getCurrent(), "resumed on the page canvas");
        same(pages.get(5), app.page(), "resumed where it was");
        same(opens, app.loader.opens, "resuming reads nothing again");
        RecordStore.wipe();

        File cp = book(prose(6, 20000, "\n").getBytes(KOI8R));
        app = new App(cp);
        app.choose("Кодировка", 2);
        List<String> koi = app.page();
        app = new App(cp);
        same(koi, app.page(), "encoding kept");
        RecordStore.wipe();

        // Records that are not a place of this book.
        app = new App(f);
        app.key(DOWN);
        app.leave();
        String[] names = RecordStore.listRecordStores();
        check(names != null && names.length == 1, "one record store");
        byte[] good = records(names[0]).get(0);
        RecordStore.wipe();
        App other = new App(book(utf8(prose(7, 50000, "\n"))));
        for (int i = 0; i < 3; i++) other.key(DOWN);
        other.leave();
        byte[] foreign = records(names[0]).get(0);
        byte[] random = new byte[good.length];
        new Random(8).nextBytes(random);
        // after the 16-byte head: the place, then font, colours, encoding
        byte[] badFont = good.clone();
        badFont[16 + 4] = 7;
        byte[] badPlace = good.clone();
        badPlace[16] = (byte) 0x7F;
        // what the reader before kept: "FBR", 1, the byte count, the place, font, night, encoding
        int total = utf8(prose(5, 40000, "\n")).length;
        byte[] before = { 'F', 'B', 'R', 1, (byte) (total >> 24), (byte) (total >> 16), (byte) (total >> 8), (byte) total,
            0, 0, 0x10, 0, 2, 1, 2 };
        Object[][] bad = {
            { "empty record", new byte[0] },
            { "cut short", Arrays.copyOf(good, good.length / 2) },
            { "head only", Arrays.copyOf(good, 16) },
            { "random bytes", random },
            { "all 0xFF", filled(good.length, 0xFF) },
            { "another book's place", foreign },
            { "font out of range", badFont },
            { "place past the end", badPlace },
            { "the old reader's record for any book of this byte count", before },
        };
        for (Object[] b : bad) {
            RecordStore.wipe();
            RecordStore rs = RecordStore.openRecordStore(names[0], true);
            byte[] r = (byte[]) b[1];
            rs.addRecord(r, 0, r.length);
            rs.closeRecordStore();
            app = new App(f);
            same(pages.get(0), app.page(), b[0] + ": starts at the first page with default font");
            same(0xFFFFFF, app.paint().ops.get(0).color, b[0] + ": day colours");
            app.key(DOWN);
            app.key(DOWN);
            app.leave();
            app = new App(f);
            same(pages.get(2), app.page(), b[0] + ": the place is kept again afterwards");
            same(0, RecordStore.openCount(names[0]), b[0] + ": store closed");
        }
        // A later reader appends its own settings: the record still holds this book's place.
        RecordStore.wipe();
        app = new App(f);
        for (int i = 0; i < 4; i++) app.key(DOWN);
        app.leave();
        byte[] longer = Arrays.copyOf(records(names[0]).get(0), good.length + 9);
        RecordStore.wipe();
        RecordStore rs = RecordStore.openRecordStore(names[0], true);
        rs.addRecord(longer, 0, longer.length);
        rs.closeRecordStore();
        same(pages.get(4), new App(f).page(), "a record with later settings appended is still applied");
        RecordStore.wipe();
    }

    /** Every record of a store, oldest id first. */
    static List<byte[]> records(String store) throws Exception {
        RecordStore rs = RecordStore.openRecordStore(store, false);
        List<byte[]> out = new ArrayList<>();
        for (int id = 1; id < rs.getNextRecordID(); id++) {
            try { out.add(rs.getRecord(id)); } catch (javax.microedition.rms.InvalidRecordIDException e) { }
        }
        rs.closeRecordStore();
        return out;
    }

    static byte[] filled(int n, int v) {
        byte[] b = new byte[n];
        Arrays.fill(b, (byte) v);
        return b;
    }

    /** "Перейти": the page of a percent, lined up with the normal layout, and the ends. */
    static void gotoPercent() throws Exception {
        String text = prose(9, 60000, "\r\n");
        File f = book(utf8(text));
        App app = new App(f);
        List<List<String>> pages = app.readOn();
        List<String> model = flat(pages);
        List<String> first = pages.get(0);
        app = new App(f);
        for (int pct : new int[] { 1, 25, 50, 73, 99 }) {
            app.goTo("" + pct);
            List<String> p = app.page();
            int shown = app.percent();
            int at = Collections.indexOfSubList(model, p);
            boolean atEnd = at + p.size() == model.size();
            check(shown == pct || atEnd && shown == 100, pct + "%: shows " + shown + "%");
            check(at >= 0, pct + "%: page lines up with the normal layout: " + p.get(0));
            check(Math.abs(at * 100 / model.size() - pct) <= 3, pct + "%: near that place in the book, line " + at);
            app.key(UP);
            List<String> prev = app.page();
            if (at >= prev.size()) {
                same(model.subList(at - prev.size(), at), prev, pct + "%: previous page ends right before");
            }
            app.key(DOWN);
            same(p, app.page(), pct + "%: and forward again");
            int now = app.percent();
            app.command("Перейти");
            same(now, app.offered(), pct + "%: the chooser offers the current percent");
            app.key(SOFT2);
            same(p, app.page(), pct + "%: Назад leaves the page");
            for (int twice = 0; twice < 2; twice++) {
                app.goTo("");
                same(p, app.page(), pct + "%: confirming the offered percent leaves the page, " + twice);
            }
            app.goTo("" + pct);
            same(p, app.page(), pct + "%: asking again for the same percent leaves the page");
        }
        // Paged to, not gone to: confirming the offered percent must not step back.
        app.goTo("0");
        for (int i = 0; i < 17; i++) app.key(DOWN);
        List<String> paged = app.page();
        for (int i = 0; i < 3; i++) app.goTo("");
        same(paged, app.page(), "confirming the offered percent after paging leaves the page");
        app.goTo("0");
        same(first, app.page(), "go to 0%: the first page");
        // 100% is a full page that ends with the book
        int rows = first.size();
        List<String> end = model.subList(model.size() - rows, model.size());
        for (String pct : new String[] { "100", "999" }) {
            app.goTo(pct);
            same(end, app.page(), "go to " + pct + "%");
            same(100, app.percent(), pct + "%: shows 100%");
            check(!app.key(DOWN), pct + "%: nothing after it");
        }
        app.goTo("0");
        same(0, app.percent(), "first page percent");

        // The chooser from keys alone: Up/Down by one, Right/Left by ten, clear, and typed digits.
        Object[][] moves = {
            { "Up", new int[] { UP }, 1 },
            { "Down at 0 stays", new int[] { DOWN }, 0 },
            { "Right Right Up", new int[] { RIGHT, RIGHT, UP }, 21 },
            { "Right Left", new int[] { RIGHT, LEFT }, 0 },
            { "digits 4 2", new int[] { '4', '2' }, 42 },
            { "digits 4 2 then clear", new int[] { '4', '2', TestKit.CLEAR }, 4 },
            { "digits 7 then Up", new int[] { '7', UP }, 8 },
            { "digits past 100", new int[] { '5', '5', '5' }, 100 },
        };
        for (Object[] m : moves) {
            app.command("Перейти");
            for (int k : (int[]) m[1]) app.key(k);
            same(m[2], app.offered(), "chooser: " + m[0]);
            app.key(FIRE);
            same(m[2], app.percent(), "chooser: " + m[0] + ", then OK");
            app.goTo("0");
        }
        RecordStore.wipe();
    }

    /** The drawn menu, font sizes, colours and the title in the status line. */
    static void menu() throws Exception {
        String text = prose(10, 20000, "\n");
        App app = new App(book(utf8(text)));
        same(Arrays.asList(), TestKit.labels(app.canvas), "no Commands: some phones would take the soft keys for them");
        check(app.status().startsWith("Меню|"), "the soft-key bar names the menu key: " + app.status());
        check(app.status().contains(TITLE), "title from MIDlet-Name in the status line: " + app.status());
        same(0, app.percent(), "starts at 0%");
        app.key(SOFT1);
        mainMenu(app, "menu");
        check(app.status().startsWith("Выбор|Назад|"), "soft keys named in the menu: " + app.status());
        app.key(SOFT2);
        same(Arrays.asList(), app.menu(), "Назад closes the menu");
        for (int font = 0; font < 3; font++) {
            app.command("Шрифт");
            same(Arrays.asList("Шрифт", "Мелкий", "Средний", "Крупный"), app.menu(), "font chooser");
            same(font == 0 ? 1 : font - 1, app.selected(), "the font in force is selected");
            app.pick(app.menu().get(font + 1));
            List<String> page = app.page();
            sameLines(wrap(text, fit(240, font)).subList(0, page.size()), page, "font " + font);
            same(rows(App.statusTop(app.paint()), font), page.size(), "rows for font " + font);
        }
        app.choose("Цвет", 1);
        Graphics g = app.paint();
        int night = g.ops.get(0).color;
        int ink = -1;
        for (Graphics.Op op : g.ops) if (op.kind.equals("text")) { ink = op.color; break; }
        check(brightness(night) < 64 && brightness(ink) > 128, "night: dark page, light text");
        checkContrast(app, "night");
        app.choose("Цвет", 0);
        g = app.paint();
        same(0xFFFFFF, g.ops.get(0).color, "day: white page");
        same("fill", g.ops.get(0).kind, "page cleared first");
        checkContrast(app, "day");
        app.command("Шрифт");
        app.key(SOFT2);
        same(Arrays.asList(), app.menu(), "Назад closes the chooser");
        app.command("Выход");
        check(Lifecycle.destroyed(app.midlet), "Выход ends the reader");
        RecordStore.wipe();

        // Every menu fits the smallest screens, in every font.
        for (int[] sz : new int[][] { { 128, 128 }, { 128, 160 }, { 176, 208 }, { 320, 240 }, { 360, 640 } }) {
            for (int font = 0; font < 3; font++) {
                app = new App(book(utf8(text)), sz[0], sz[1], false);
                app.choose("Шрифт", font);
                app.key('7');
                for (String entry : new String[] { null, "Перейти", "Закладки", "Шрифт", "Цвет", "Кодировка", "Абзацы",
                        "Автолистание", "Клавиши" }) {
                    String name = sz[0] + "x" + sz[1] + ", font " + font + ", " + (entry == null ? "menu" : entry);
                    app.key(SOFT1);
                    if (entry != null) app.pick(entry);
                    Graphics shown = app.paint();
                    for (Graphics.Op op : shown.ops) {
                        if (!op.kind.equals("line")) {
                            check(op.x >= 0 && op.y >= 0 && op.x + op.w <= sz[0] && op.y + op.h <= sz[1],
                                name + ": inside the screen: " + op);
                        }
                    }
                    noHalfRows(shown, name);
                    check(app.menu().size() > 1, name + ": shows entries: " + app.menu());
                    app.key(SOFT2);
                }
                RecordStore.wipe();
            }
        }

        // A long title is cut to the room left by the menu key and the percent, with an ellipsis.
        String longTitle = repeat("Длинное название книги ", 10);
        MIDlet.PROPERTIES.put("MIDlet-Name", longTitle);
        app = new App(book(utf8(text)), 128, 160, false);
        Font small = font(0);
        int room = 128 - 5 * MARGIN - small.width("0,0%") - small.width("Меню") - small.width("…");
        int n = 0;
        while (small.width(longTitle.substring(0, n + 1)) <= room) n++;
        String cut = longTitle.substring(0, n).trim() + "…";
        same("Меню|0,0%|" + cut + "|", app.status(), "long title cut to fit");
        app.paint();
        Font.measured = 0;
        app.paint();
        check(Font.measured <= 4, "a repaint of the same page measures " + Font.measured + " times");
        MIDlet.PROPERTIES.put("MIDlet-Name", TITLE);
        RecordStore.wipe();
    }

    /** The status text against the page: at least 4.5:1, as for small print. */
    static void checkContrast(App app, String name) {
        Graphics g = app.paint();
        int top = App.statusTop(g);
        int paper = g.ops.get(0).color;
        for (Graphics.Op op : g.ops) {
            if (op.kind.equals("text") && op.y > top) {
                double a = luminance(op.color), b = luminance(paper);
                double ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
                check(ratio >= 4.5, name + ": status text " + op.text + " contrast " + ratio);
            }
        }
    }

    static double luminance(int rgb) {
        double l = 0;
        double[] w = { 0.2126, 0.7152, 0.0722 };
        for (int i = 0; i < 3; i++) {
            double c = (rgb >> (16 - 8 * i) & 255) / 255.0;
            l += w[i] * (c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4));
        }
        return l;
    }

    static int brightness(int rgb) { return ((rgb >> 16 & 255) + (rgb >> 8 & 255) + (rgb & 255)) / 3; }

    /** The template without a book and books with no text. */
    static void noBook() throws Exception {
        Object[][] cases = {
            { "template", null, "Книга не добавлена" },
            { "empty book", Map.of("0", new byte[0], "size", utf8("0\r\n")), "Книга пуста" },
            { "size lists no chunk", Map.of("size", new byte[0]), "Книга пуста" },
            { "byte order mark only", Map.of("0", new byte[] { (byte) 0xEF, (byte) 0xBB, (byte) 0xBF }, "size", utf8("3\r\n")), "Книга пуста" },
        };
        for (Object[] c : cases) {
            @SuppressWarnings("unchecked")
            Map<String, byte[]> files = (Map<String, byte[]>) c[1];
            App app = new App(files == null ? readerJar : jar(new LinkedHashMap<>(files)));
            String shown = String.join(" ", app.page());
            check(shown.contains((String) c[2]), c[0] + ": says " + c[2] + ": " + shown);
            for (int k : new int[] { DOWN, UP, FIRE, '#', '*', '1', '3', '7', '9' }) app.key(k);
            TestKit.tap(app.canvas, 10, 10);
            same(shown, String.join(" ", app.page()), c[0] + ": keys change nothing");
            app.key(SOFT1);
            same(Arrays.asList("Меню", "Выход"), app.menu(), c[0] + ": only Выход");
            app.key(SOFT2);
            check(RecordStore.listRecordStores() == null, c[0] + ": nothing saved");
            app.command("Выход");
            check(Lifecycle.destroyed(app.midlet), c[0] + ": Выход ends it");
            RecordStore.wipe();
        }

        // A damaged book shows what it has and still pages to both ends.
        byte[] text = utf8(repeat("Жили-были дед да баба.\n", 800));
        Object[][] damaged = {
            { "chunk shorter than size says", Map.of("0", Arrays.copyOf(text, 9000), "size", utf8("15360\r\n300\r\n"),
                "1", Arrays.copyOfRange(text, 15360, 15660)) },
            { "chunk missing", Map.of("0", Arrays.copyOf(text, 15360), "size", utf8("15360\r\n15360\r\n300\r\n"),
                "2", Arrays.copyOfRange(text, 30720, 31020)) },
            { "size without CR", Map.of("0", Arrays.copyOf(text, 15360), "1", Arrays.copyOfRange(text, 15360, 15660),
                "size", utf8("15360\n300")) },
        };
        for (Object[] d : damaged) {
            @SuppressWarnings("unchecked")
            Map<String, byte[]> files = (Map<String, byte[]>) d[1];
            App app = new App(jar(new LinkedHashMap<>(files)));
            same("Жили-были дед да баба.", app.page().get(0), d[0] + ": first line");
            List<List<String>> pages = app.readOn();
            same(100, app.percent(), d[0] + ": reaches the end");
            // the gap of a missing chunk pages back as a line of its own, so the pages may not line up
            for (int i = 0; i < 2 * pages.size() && app.key(UP); i++) { }
            same(pages.get(0).get(0), app.page().get(0), d[0] + ": back at the start");
            same(0, app.percent(), d[0] + ": 0% there");
            RecordStore.wipe();
        }
        gaps();
    }

    /**
     * A short or missing chunk read after others reads as the same book with
     * its gap in zeros: none of an earlier chunk's bytes show through it.
     */
    static void gaps() throws Exception {
        byte[][] parts = new byte[4][];
        for (int k = 0; k < parts.length; k++) {
            byte[] t = utf8(repeat("Часть " + k + ": жили-были дед да баба.\n", 600));
            parts[k] = Arrays.copyOf(t, k < 3 ? CHUNK : 300);
            parts[k][parts[k].length - 1] = '\n';
        }
        byte[] size = utf8("15360\r\n15360\r\n15360\r\n300\r\n");
        Object[][] cases = {
            { "short chunk after two others", 2, 2000 },
            { "missing chunk after two others", 2, -1 },
            { "short last chunk", 3, 100 },
        };
        for (Object[] c : cases) {
            int cut = (Integer) c[1];
            int kept = (Integer) c[2];
            Map<String, byte[]> damaged = new LinkedHashMap<>();
            Map<String, byte[]> padded = new LinkedHashMap<>();
            damaged.put("size", size);
            padded.put("size", size);
            for (int k = 0; k < parts.length; k++) {
                byte[] t = parts[k];
                if (k == cut) {
                    t = Arrays.copyOf(t, Math.max(kept, 0));
                    padded.put("" + k, Arrays.copyOf(t, parts[k].length));
                    if (kept >= 0) damaged.put("" + k, t);
                } else {
                    padded.put("" + k, t);
                    damaged.put("" + k, t);
                }
            }
            List<List<String>> want = readThere(new App(jar(padded)));
            List<List<String>> got = readThere(new App(jar(damaged)));
            sameLines(flat(want), flat(got), c[0] + ": there and back");
            same(want.size(), got.size(), c[0] + ": pages there and back");
        }
    }

    /** Every page to the end, then every page back to the start, leaving no saved state behind. */
    static List<List<String>> readThere(App app) {
        List<List<String>> pages = app.readOn();
        for (int guard = 0; app.key(UP); guard++) {
            if (guard > 10000) throw new AssertionError("paging back never ends");
            pages.add(app.page());
        }
        RecordStore.wipe();
        return pages;
    }
    static final List<String> MAIN_MENU = Arrays.asList("Меню", "Перейти", "Оглавление", "Найти", "Найти далее", "Закладки", "Шрифт", "Цвет",
        "Интервал", "Полный экран", "Кодировка", "Абзацы", "Автолистание", "Подсветка", "Поворот", "Клавиатура", "Клавиши",
        "Выход");

    /** The main menu is open: its title and the entries that fit, in order, the first selected. */
    static void mainMenu(App app, String what) {
        List<String> shown = app.menu();
        same(MAIN_MENU.subList(0, Math.max(2, shown.size())), shown, what);
        if (shown.size() > 1) same(0, app.selected(), what + ": the first entry selected");
    }

    /** The menu on every maker's soft keys, the fallback key and touch, and every entry from keys alone. */
    static void softKeys() throws Exception {
        File f = book(utf8(prose(14, 30000, "\n")));
        List<List<String>> pages = new App(f).readOn();
        RecordStore.wipe();
        for (int m = 0; m < TestKit.MAKERS.length; m++) {
            TestKit.maker(m);
            String mk = TestKit.MAKERS[m];
            App app = new App(f);
            for (int soft : new int[] { TestKit.SOFT_LEFT, TestKit.SOFT_RIGHT }) {
                app.key(TestKit.code(soft));
                mainMenu(app, mk + ": soft key " + TestKit.code(soft) + " opens the menu");
                app.key(TestKit.code(TestKit.SOFT_RIGHT));
                same(Arrays.asList(), app.menu(), mk + ": the right soft key closes it");
            }
            same(pages.get(0), app.page(), mk + ": the menu leaves the page");
            check(app.key(TestKit.code(TestKit.DOWN)), mk + ": Down still turns the page");
            same(pages.get(1), app.page(), mk + ": the next page");
            app.key(TestKit.code(TestKit.UP));
            same(pages.get(0), app.page(), mk + ": Up turns back");
            // every entry with this maker's arrows, select and soft keys
            app.goTo("50");
            same(50, app.percent(), mk + ": Перейти");
            app.choose("Шрифт", 2);
            check(fit(240, 2).holds(app.page().get(0)), mk + ": Шрифт");
            app.choose("Цвет", 1);
            same(0x000000, app.paint().ops.get(0).color, mk + ": Цвет");
            app.choose("Кодировка", 1);
            app.command("Кодировка");
            same(1, app.selected(), mk + ": Кодировка");
            app.key(TestKit.code(TestKit.SOFT_RIGHT));
            app.command("Выход");
            check(Lifecycle.destroyed(app.midlet), mk + ": Выход");
            RecordStore.wipe();
        }
        TestKit.maker(0);

        // Where no soft key reaches the reader: 0 opens, 2/8 move, 5 takes, digits and # set the percent.
        App app = new App(f);
        app.key('0');
        mainMenu(app, "0 opens the menu");
        app.key('0');
        same(Arrays.asList(), app.menu(), "0 closes it again");
        app.key('0');
        app.key('5');
        same("Перейти, %", app.menu().get(0), "5 takes the selected entry");
        app.key('3');
        app.key('0');
        app.key('#');
        same(30, app.percent(), "digits then # go there");
        app.key('0');
        for (int i = 0; i < 6; i++) app.key('8');
        app.key('5');
        same("Цвет", app.menu().get(0), "8 moves down the list");
        app.key('8');
        app.key('5');
        same(0x000000, app.paint().ops.get(0).color, "night chosen from the keypad");
        app.key('0');
        app.key('2');
        same("Выход", app.menu().get(1 + app.selected()), "2 from the top wraps to the last entry");
        app.key('*');
        same(Arrays.asList(), app.menu(), "* closes the menu");
        RecordStore.wipe();

        // Held keys: paging and moving repeat, opening and picking do not.
        app = new App(f);
        TestKit.hold(app.canvas, DOWN, 3);
        same(pages.get(4), app.page(), "a held Down turns a page per repeat");
        TestKit.hold(app.canvas, SOFT1, 3);
        mainMenu(app, "a held soft key opens the menu and nothing more");
        TestKit.hold(app.canvas, DOWN, 2);
        same(3, app.selected(), "a held Down moves down the menu");
        TestKit.hold(app.canvas, FIRE, 3);
        same(MAIN_MENU.get(4), app.menu().get(0), "a held select picks once");
        app.key(SOFT2);
        TestKit.hold(app.canvas, '0', 3);
        mainMenu(app, "a held 0 opens the menu once");
        app.key(SOFT2);
        RecordStore.wipe();

        // Touch: the bar opens the menu, a tap takes an entry, taps outside or on Назад close it.
        app = new App(f);
        int bar = App.statusTop(app.paint());
        List<String> first = app.page();
        TestKit.tap(app.canvas, 10, bar + 4);
        mainMenu(app, "a tap on the bar opens the menu");
        TestKit.tap(app.canvas, 120, 2);
        check(!app.menu().isEmpty(), "a tap on the menu's title keeps it open");
        app.key(SOFT2);
        app.command("Шрифт");
        TestKit.tap(app.canvas, 120, 2);
        same(Arrays.asList(), app.menu(), "a tap above a menu closes it");
        same(first, app.page(), "and leaves the page");
        TestKit.tap(app.canvas, 230, bar + 4);
        mainMenu(app, "the bar opens it on the right too");
        TestKit.tap(app.canvas, 230, bar + 4);
        same(Arrays.asList(), app.menu(), "Назад on the bar closes it");
        TestKit.tap(app.canvas, 10, bar + 4);
        Graphics.Op font = textOp(app.paint(), "Шрифт");
        TestKit.tap(app.canvas, font.x, font.y + 2);
        same("Шрифт", app.menu().get(0), "a tap on an entry opens it");
        Graphics.Op large = textOp(app.paint(), "Крупный");
        TestKit.tap(app.canvas, large.x, large.y + 2);
        same(Arrays.asList(), app.menu(), "a tap on a choice takes it");
        check(fit(240, 2).holds(app.page().get(0)), "the large font by touch");
        TestKit.tap(app.canvas, 10, bar + 4);
        Graphics.Op go = textOp(app.paint(), "Перейти");
        TestKit.tap(app.canvas, go.x, go.y + 2);
        for (String step : new String[] { "+10", "+10", "+1", "-1", "+1" }) {
            Graphics.Op o = textOp(app.paint(), step);
            TestKit.tap(app.canvas, o.x + 1, o.y + 2);
        }
        same(21, app.offered(), "the steps by touch");
        TestKit.tap(app.canvas, 240, textOp(app.paint(), "+10").y + 2);
        same(31, app.offered(), "a tap on the right edge is +10");
        TestKit.tap(app.canvas, 0, textOp(app.paint(), "-10").y + 2);
        same(21, app.offered(), "a tap on the left edge is -10");
        Graphics.Op n = textOp(app.paint(), "21");
        TestKit.tap(app.canvas, n.x + 1, n.y + 2);
        same(21, app.percent(), "a tap on the percent goes there");
        RecordStore.wipe();
    }

    /** No row of the page is cut in half by the menu or search box drawn over it. */
    static void noHalfRows(Graphics g, String name) {
        for (Graphics.Op box : g.ops) {
            if (!box.kind.equals("rect")) continue;
            for (Graphics.Op op : g.ops) {
                if (op == box) break;
                if (op.kind.equals("text") && op.y < box.y) {
                    check(op.y + op.h <= box.y, name + ": a row cut by the menu: " + op + " above " + box.y);
                }
            }
        }
    }

    static Graphics.Op textOp(Graphics g, String text) {
        for (Graphics.Op op : g.ops) if (op.kind.equals("text") && op.text.equals(text)) return op;
        throw new AssertionError("no " + text + " drawn in " + g.ops);
    }

    /** The encoding guess on real-looking Russian text, in each encoding and with the usual traps. */
    static void guess() throws Exception {
        String ru = prose(15, 60000, "\n");
        String preface = repeat("This licence is plain ASCII text, as prefaces often are.\n", 820);
        String heading = "ГЛАВА ПЕРВАЯ. ВОЙНА И МИР. КНЯЗЬ АНДРЕЙ БОЛКОНСКИЙ\n";
        int half = ru.indexOf('\n', 30000) + 1;
        Charset utf8 = StandardCharsets.UTF_8;
        Object[][] cases = {
            { "utf-8", ru, utf8 },
            { "windows-1251", ru, CP1251 },
            { "koi8-r", ru, KOI8R },
            { "windows-1251 after a 46 KB ASCII preface", preface + ru, CP1251 },
            { "koi8-r after a 46 KB ASCII preface", preface + ru, KOI8R },
            { "utf-8 after a 46 KB ASCII preface", preface + ru, utf8 },
            { "windows-1251 opening with an upper-case heading", heading + ru, CP1251 },
            { "koi8-r opening with an upper-case heading", heading + ru, KOI8R },
            { "plain ASCII", preface, utf8 },
            { "utf-8 with a stray byte", null, utf8 },
            { "cp866", ru, Charset.forName("IBM866") },
            { "cp866 after a 46 KB ASCII preface", preface + ru, Charset.forName("IBM866") },
            { "cp866 opening with an upper-case heading", heading + ru, Charset.forName("IBM866") },
        };
        for (Object[] c : cases) {
            byte[] bytes;
            String want;
            if (c[1] == null) {
                bytes = cat(utf8(ru.substring(0, half)), new byte[] { (byte) 0xFF }, utf8(ru.substring(half)));
                want = ru.substring(0, half) + "?" + ru.substring(half);
            } else {
                // KOI8-R has no « » … —: what it cannot hold becomes '?' before it reaches the reader
                bytes = ((String) c[1]).getBytes((Charset) c[2]);
                want = new String(bytes, (Charset) c[2]);
            }
            App app = new App(book(bytes));
            List<List<String>> pages = app.readOn();
            sameLines(paged(wrap(want, fit(240, 1)), pages), flat(pages), (String) c[0]);
            RecordStore.wipe();
        }
        // The guess reads a few chunks, not the whole book.
        App app = new App(book(utf8(preface + preface + preface + ru)));
        int chunks = 0;
        for (String k : app.loader.opens.keySet()) if (!k.equals("size")) chunks++;
        check(chunks <= 5, "chunks read to open: " + app.loader.opens);
        RecordStore.wipe();
    }

    /** Books of the same size, even of the same name, keep their own places in the one store. */
    static void books() throws Exception {
        byte[] a = utf8(prose(20, 40000, "\n"));
        byte[] b = Arrays.copyOf(utf8(prose(21, 40000, "\n")), a.length);
        b[b.length - 1] = '\n';
        File fa = book(a), fb = book(b);
        App app = new App(fa);
        for (int i = 0; i < 5; i++) app.key(DOWN);
        List<String> pageA = app.page();
        app.leave();
        app = new App(fb);
        List<String> firstB = app.page();
        check(!firstB.equals(pageA), "book B opens at its own start");
        for (int i = 0; i < 3; i++) app.key(DOWN);
        app.choose("Шрифт", 0);
        List<String> pageB = app.page();
        app.leave();
        same(pageA, new App(fa).page(), "book A keeps its place and font");
        same(pageB, new App(fb).page(), "book B keeps its own");
        same(1, RecordStore.listRecordStores().length, "one record store for both");
        // a different title is another book even with the same text
        MIDlet.PROPERTIES.put("MIDlet-Name", "Другая книга.txt");
        app = new App(fa);
        same(0, app.percent(), "another title opens at the start");
        MIDlet.PROPERTIES.put("MIDlet-Name", TITLE);
        same(pageA, new App(fa).page(), "the first title still has its place");
        RecordStore.wipe();

        // The newest 16 books are kept; opening a book makes it new again.
        app = new App(fa);
        for (int i = 0; i < 5; i++) app.key(DOWN);
        app.leave();
        for (int k = 0; k < 15; k++) {
            App o = new App(book(utf8(prose(100 + k, 3000, "\n"))));
            o.key(DOWN);
            o.leave();
            if (k == 7) same(pageA, new App(fa).page(), "A is still kept");
        }
        for (int k = 15; k < 30; k++) {
            App o = new App(book(utf8(prose(100 + k, 3000, "\n"))));
            o.key(DOWN);
            o.leave();
        }
        String store = RecordStore.listRecordStores()[0];
        int kept = records(store).size();
        check(kept >= 16 && kept <= 17, "records kept: " + kept);
        check(new App(fa).percent() == 0, "A, the oldest, was let go");
        RecordStore.wipe();
    }

    /** No empty row the text does not have, whatever the width, going either way. */
    static void rows() throws Exception {
        Random r = new Random(16);
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < 1500; i++) {
            int words = 1 + r.nextInt(12);
            for (int w = 0; w < words; w++) {
                if (w > 0) sb.append(' ');
                sb.append(WORDS[r.nextInt(WORDS.length)]);
            }
            // many writers leave a space before the line break
            if (r.nextBoolean()) sb.append(' ');
            sb.append(r.nextInt(3) == 0 ? "\r\n" : "\n");
        }
        String text = sb.toString();
        for (int width : new int[] { 128, 176, 200, 240, 320, 360 }) {
            for (int font = 0; font < 3; font++) {
                String name = width + " px, font " + font;
                App app = new App(book(utf8(text)), width, 320, false);
                if (font != 1) app.choose("Шрифт", font);
                List<List<String>> pages = app.readOn();
                List<String> all = flat(pages);
                check(!all.contains(""), name + ": an empty row at line " + all.indexOf(""));
                sameLines(paged(wrap(text, fit(width, font)), pages), all, name);
                for (int i = pages.size() - 2; i >= 0; i--) {
                    app.key(UP);
                    if (!pages.get(i).equals(app.page())) {
                        same(pages.get(i), app.page(), name + ": page " + i + " going back");
                        break;
                    }
                }
                RecordStore.wipe();
            }
        }
    }

    /** The "size" file of a book of total bytes. */
    static byte[] sizeFile(long total) {
        final int chunks = (int) ((total + CHUNK - 1) / CHUNK);
        StringBuilder size = new StringBuilder();
        for (int i = 0; i < chunks - 1; i++) size.append(CHUNK).append("\r\n");
        size.append(total - (long) (chunks - 1) * CHUNK).append("\r\n");
        return size.toString().getBytes(StandardCharsets.US_ASCII);
    }

    /**
     * The reader's jar with a book of total bytes served from memory, chunk i
     * cut from texts[i % texts.length]; reads counts the resources opened.
     */
    static Loader served(long total, byte[][] texts, Map<String, Integer> reads) throws IOException {
        final byte[] size = sizeFile(total);
        final int chunks = (int) ((total + CHUNK - 1) / CHUNK);
        return new Loader(readerJar.toURI().toURL(), false) {
            @Override
            public InputStream getResourceAsStream(String name) {
                if (name.endsWith(".class") || name.startsWith("META-INF")) return super.getResourceAsStream(name);
                reads.merge(name, 1, Integer::sum);
                if (name.equals("size")) return new java.io.ByteArrayInputStream(size);
                int i = Integer.parseInt(name);
                byte[] t = texts[i % texts.length];
                return new java.io.ByteArrayInputStream(t, 0, i == chunks - 1 ? (int) (total - (long) i * CHUNK) : CHUNK);
            }
        };
    }

    /** Chunk files opened so far. */
    static int chunkReads(Map<String, Integer> reads) {
        int n = 0;
        for (String k : reads.keySet()) if (!k.equals("size")) n += reads.get(k);
        return n;
    }

    /** A book at the converter's size limit in a 256 KB heap, and damaged "size" files. */
    static void memory() throws Exception {
        final long limit = Integer.MAX_VALUE;
        byte[] sizeFile = sizeFile(limit);
        check(sizeFile.length > 900_000, "the size file alone is about 1 MB: " + sizeFile.length);
        byte[][] texts = new byte[3][];
        for (int i = 0; i < 3; i++) {
            byte[] t = Arrays.copyOf(prose(30 + i, CHUNK, "\n").getBytes(CP1251), CHUNK);
            t[CHUNK - 1] = '\n';
            texts[i] = t;
        }
        Map<String, Integer> reads = new LinkedHashMap<>();
        Loader loader = served(limit, texts, reads);
        // every class of the jar loaded first, whatever shrinking named them
        try (JarFile j = new JarFile(readerJar)) {
            for (String c : Collections.list(j.entries()).stream().map(ZipEntry::getName)
                    .filter(n -> n.endsWith(".class")).map(n -> n.substring(0, n.length() - 6)).toArray(String[]::new)) {
                Class.forName(c, true, loader);
            }
        }
        Font.getDefaultFont();
        // the desktop's calendar loads its time zone tables on first use: no part of the reader's heap
        java.util.Calendar.getInstance();
        String label = App.label(readerJar);
        long before = TestKit.liveHeap();
        long allocated = TestKit.allocated();
        App app = new App(loader, 240, 320, label);
        long opening = TestKit.allocated() - allocated;
        long live = TestKit.liveHeap() - before;
        check(opening < 256 * 1024, "opening allocates " + opening + " bytes");
        check(live < 256 * 1024, "live heap after opening " + live + " bytes");
        check(chunkReads(reads) <= 8, "chunks read to open: " + reads);
        List<String> first = app.page();
        same(visibleLines(texts[0]).get(0), first.get(0), "the first page of the huge book");
        app.goTo("50");
        same(50, app.percent(), "half way");
        for (int i = 0; i < 30; i++) app.key(DOWN);
        for (int i = 0; i < 10; i++) app.key(UP);
        // a search reads one chunk at a time: hundreds of chunks on, the heap is as small; a key stops it
        int hugeReads = chunkReads(reads);
        app.command("Найти");
        for (int i = 0; i < 7; i++) app.key(i == 3 ? RIGHT : '8');
        app.key(SOFT1);
        for (int i = 0; i < 300; i++) TestKit.events();
        check(app.status().contains("Поиск"), "searching the huge book: " + app.status());
        check(chunkReads(reads) - hugeReads >= 100, "the search goes on, a chunk a step: " + (chunkReads(reads) - hugeReads));
        live = TestKit.liveHeap() - before;
        check(live < 256 * 1024, "live heap while searching " + live + " bytes");
        app.key(DOWN);
        check(!app.status().contains("Поиск"), "the search stopped: " + app.status());
        app.goTo("100");
        same(100, app.percent(), "the end");
        live = TestKit.liveHeap() - before;
        check(live < 256 * 1024, "live heap after reading " + live + " bytes");
        // from the last page the search reaches the book's end, the largest int, and stops there
        app.command("Найти далее");
        for (int i = 0; i < 300 && app.status().contains("Поиск"); i++) TestKit.events();
        check(app.status().contains("Не найдено"), "the search ends at the huge book's end: " + app.status());
        app = null;
        RecordStore.wipe();

        // A search through a book of many chunks reuses the reader's chunk
        // buffers: a new array per chunk read would churn a phone's small heap.
        reads.clear();
        app = new App(served(200L * CHUNK, texts, reads), 240, 320, label);
        app.command("Найти");
        for (int i = 0; i < 7; i++) app.key(i == 3 ? RIGHT : '8');
        app.key(SOFT1);
        int readBefore = chunkReads(reads);
        allocated = TestKit.allocated();
        for (int i = 0; i < 150; i++) TestKit.events();
        long searching = TestKit.allocated() - allocated;
        int searched = chunkReads(reads) - readBefore;
        check(searched >= 100, "chunks searched: " + searched);
        check(searching < (long) searched * CHUNK / 8, "searching " + searched + " chunks allocates " + searching + " bytes");
        app = null;
        RecordStore.wipe();

        // Damaged size files give a note, not a crash.
        byte[] text = utf8(repeat("Жили-были дед да баба.\n", 800));
        Object[][] damaged = {
            { "a value too big for a number", "15360\r\n99999999999999999999\r\n" },
            { "a value larger than a chunk", "20000\r\n" },
            { "a short chunk in the middle", "15360\r\n300\r\n15360\r\n20\r\n" },
            { "more chunks than a book can have", repeat("15360\r\n", 140000) + "20\r\n" },
        };
        for (Object[] d : damaged) {
            Map<String, byte[]> files = new LinkedHashMap<>();
            files.put("size", utf8((String) d[1]));
            files.put("0", Arrays.copyOf(text, CHUNK));
            files.put("1", Arrays.copyOfRange(text, CHUNK, text.length));
            app = new App(jar(files));
            String shown = String.join(" ", app.page());
            check(shown.contains("Книга повреждена"), d[0] + ": says so: " + shown);
            for (int k : new int[] { DOWN, UP, FIRE }) app.key(k);
            same(shown, String.join(" ", app.page()), d[0] + ": keys change nothing");
            app.key(SOFT1);
            same(Arrays.asList("Меню", "Выход"), app.menu(), d[0] + ": only Выход");
            app.key(SOFT2);
            check(RecordStore.listRecordStores() == null, d[0] + ": nothing saved");
            RecordStore.wipe();
        }
    }

    /** The first lines of a single-byte Russian chunk as the reader wraps them at 240 px. */
    static List<String> visibleLines(byte[] cp1251) {
        return wrap(new String(cp1251, CP1251), fit(240, 1));
    }

    /**
     * A book the converter made: the jar's own manifest names it, and its pages are the
     * source's text in the charset given. Here readerJar is that book's jar.
     */
    static void realBook(String source, String charset) throws Exception {
        String name;
        try (JarFile j = new JarFile(readerJar)) { name = j.getManifest().getMainAttributes().getValue("MIDlet-Name"); }
        MIDlet.PROPERTIES.put("MIDlet-Name", name);
        String text = new String(java.nio.file.Files.readAllBytes(new File(source).toPath()), Charset.forName(charset));
        for (int[] s : new int[][] { { 128, 160 }, { 240, 320 }, { 360, 640 } }) {
            String at = charset + " at " + s[0] + "x" + s[1];
            App app = new App(readerJar, s[0], s[1], false);
            check(app.status().contains(name.substring(0, Math.min(4, name.length()))), at + ": the title: " + app.status());
            List<List<String>> pages = app.readOn();
            sameLines(paged(wrap(text, fit(s[0], 1)), pages), flat(pages), at + ": the whole text");
            app.goTo("50");
            same(50, app.percent(), at + ": Перейти 50");
            List<String> half = app.page();
            same(half, new App(readerJar, s[0], s[1], false).page(), at + ": reopened at its place");
            RecordStore.wipe();
        }
    }
}
