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
import javax.microedition.lcdui.TextBox;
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
    // The fake fonts of the test runtime: character advance and line height.
    static final int[] ADVANCE = { 5, 6, 8 };
    static final int[] HEIGHT = { 10, 12, 16 };
    static final int MARGIN = 2;
    // Key codes of the test runtime (Nokia style).
    static final int UP = -1, DOWN = -2, LEFT = -3, RIGHT = -4, FIRE = -5, SOFT1 = -6, SOFT2 = -7;

    static File readerJar;
    static File work;
    static int failures;
    static int jars;

    public static void main(String[] args) throws Exception {
        readerJar = new File(args[1]);
        work = new File(args[2]);
        work.mkdirs();
        MIDlet.PROPERTIES.put("MIDlet-Name", TITLE);
        switch (args[0]) {
            case "decode": decode(); break;
            case "layout": layout(); break;
            case "paging": paging(); break;
            case "keys": keys(); break;
            case "position": position(); break;
            case "goto": gotoPercent(); break;
            case "menu": menu(); break;
            case "nobook": noBook(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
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
    static final class Loader extends URLClassLoader {
        final boolean trickle;
        final Map<String, Integer> opens = new LinkedHashMap<>();

        Loader(URL u, boolean trickle) {
            super(new URL[] { u }, ReaderTest.class.getClassLoader());
            this.trickle = trickle;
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
            TestKit.screen(w, h);
            URL u = jar.toURI().toURL();
            loader = new Loader(u, trickle);
            midlet = (MIDlet) loader.loadClass("Fobrent").getDeclaredConstructor().newInstance();
            Lifecycle.start(midlet);
            display = Display.getDisplay(midlet);
            canvas = (Canvas) display.getCurrent();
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
            for (Graphics.Op op : g.ops) if (op.kind.equals("text") && op.y < top) out.add(op.text);
            return out;
        }

        String status() {
            Graphics g = paint();
            int top = statusTop(g);
            StringBuilder sb = new StringBuilder();
            for (Graphics.Op op : g.ops) if (op.kind.equals("text") && op.y > top) sb.append(op.text).append('|');
            return sb.toString();
        }

        int percent() {
            Matcher m = Pattern.compile("(\\d+)%").matcher(status());
            if (!m.find()) throw new AssertionError("no percent in " + status());
            return Integer.parseInt(m.group(1));
        }

        /** Presses a key; true when the page changed. */
        boolean key(int code) {
            int before = TestKit.repaints(canvas);
            TestKit.key(canvas, code);
            return TestKit.repaints(canvas) != before;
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

        void command(String label) { TestKit.command(display.getCurrent(), label); }

        void choose(String label, int item) {
            command(label);
            TestKit.select((javax.microedition.lcdui.List) display.getCurrent(), item);
        }

        void goTo(String pct) {
            command("Перейти");
            TextBox box = (TextBox) display.getCurrent();
            box.setString(pct);
            TestKit.command(box, "OK");
        }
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

    static List<String> wrap(String text, int maxChars) {
        List<String> out = new ArrayList<>();
        String t = visible(text);
        if (t.endsWith("\n")) t = t.substring(0, t.length() - 1);
        if (t.isEmpty()) return out;
        for (String para : t.split("\n", -1)) {
            String cur = "";
            for (String word : para.split(" ", -1)) {
                while (true) {
                    String cand = cur.isEmpty() ? word : cur + " " + word;
                    if (cand.length() <= maxChars) { cur = cand; break; }
                    if (cur.isEmpty()) {
                        out.add(word.substring(0, maxChars));
                        word = word.substring(maxChars);
                    } else {
                        out.add(cur);
                        cur = "";
                    }
                }
            }
            out.add(cur);
        }
        return out;
    }

    static int maxChars(int width, int font) { return (width - 2 * MARGIN) / ADVANCE[font]; }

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
                List<String> got = flat(app.readOn());
                if (c[2] == null) {
                    // decided on the first chunk: stays UTF-8, the bad byte shows as '?'
                    check(got.get(0).startsWith("ЖЖЖ"), name + ": " + got.get(0));
                    check(got.get(got.size() - 1).endsWith("?a"), name + ": " + got.get(got.size() - 1));
                } else {
                    sameLines(wrap((String) c[2], maxChars(240, 1)), got, name);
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
            sameLines(wrap(want, maxChars(240, 1)), flat(app.readOn()), t[0] + ": every byte above 0x7F");
            RecordStore.wipe();
        }

        // KOI8-R is never guessed; it is picked from the menu. (It has no № or «».)
        ru = "Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖ Щука\nВторой абзац: ёлка\n";
        App app = new App(book(ru.getBytes(KOI8R)));
        app.choose("Кодировка", 2);
        sameLines(wrap(ru, maxChars(240, 1)), app.page(), "koi8-r picked from the menu");
        app.choose("Кодировка", 1);
        sameLines(wrap(new String(ru.getBytes(KOI8R), CP1251), maxChars(240, 1)), app.page(), "back to windows-1251");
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
                sameLines(wrap((String) t[1], maxChars(s[0], 1)), flat(pages), name);
                int top = App.statusTop(app.paint());
                int fit = top / HEIGHT[1];
                for (int i = 0; i + 1 < pages.size(); i++) {
                    if (pages.get(i).size() != fit) {
                        same(fit, pages.get(i).size(), name + ": lines on page " + i);
                        break;
                    }
                }
                check(top >= s[1] - 16 && top < s[1], name + ": thin status line at the bottom, y=" + top);
                for (Graphics.Op op : app.paint().ops) {
                    if (op.kind.equals("text")) {
                        check(op.x >= 0 && op.x + op.w <= s[0] && op.y >= 0 && op.y + op.h <= s[1],
                            name + ": drawn inside the screen: " + op);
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
        for (String l : after) check(l.length() <= maxChars(320, 1), "line fits the wider screen: " + l);
        same(App.statusTop(app.paint()) / HEIGHT[1], after.size(), "rows after resize");
        List<String> model = wrap(text, maxChars(320, 1));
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
        same(App.statusTop(app.paint()) / HEIGHT[1], grown.size(), "grown without sizeChanged after paging back: a full page");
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
            sameLines(wrap(text, maxChars(240, 1)), flat(forward), name + ": all text, forward");
            same(100, app.percent(), name + ": last page shows 100%");
            check(!app.key(DOWN), name + ": forward stops at the last page");
            List<String> last = app.page();
            same(forward.get(forward.size() - 1), last, name + ": still the last page");
            for (int i = forward.size() - 2; i >= 0; i--) {
                check(app.key(UP), name + ": back from page " + (i + 1));
                List<String> p = app.page();
                if (!forward.get(i).equals(p)) {
                    same(forward.get(i), p, name + ": page " + i + " going back");
                    break;
                }
            }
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
        List<List<String>> pages = new App(f).readOn();
        RecordStore.wipe();
        App app = new App(f);
        List<String> first = app.page();
        app.key(DOWN);
        List<String> second = app.page();
        app.key(UP);
        Object[][] forward = { { "DOWN", DOWN }, { "RIGHT", RIGHT }, { "FIRE", FIRE },
            { "6", (int) '6' }, { "8", (int) '8' }, { "#", (int) '#' } };
        Object[][] backward = { { "UP", UP }, { "LEFT", LEFT }, { "2", (int) '2' }, { "4", (int) '4' }, { "*", (int) '*' } };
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
        int[] idle = { SOFT1, SOFT2, '0', '1', '3', '7', '9', 12345, 0 };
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
        // no exit: a phone may kill the reader at any time
        app = new App(f);
        same(pages.get(9), app.page(), "reopened where it was left");
        app.key(UP);
        app = new App(f);
        same(pages.get(8), app.page(), "a turn back is kept too");
        Lifecycle.destroy(app.midlet);
        app = new App(f);
        same(pages.get(8), app.page(), "exit keeps the place");

        app.choose("Шрифт", 2);
        app.choose("Цвет", 1);
        List<String> large = app.page();
        int bg = app.paint().ops.get(0).color;
        app = new App(f);
        same(large, app.page(), "font kept");
        same(bg, app.paint().ops.get(0).color, "colours kept");
        check(large.get(0).length() <= maxChars(240, 2), "large font lines");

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
        String[] names = RecordStore.listRecordStores();
        check(names != null && names.length == 1, "one record store");
        byte[] good = record(names[0]);
        App other = new App(book(utf8(prose(7, 50000, "\n"))));
        for (int i = 0; i < 3; i++) other.key(DOWN);
        byte[] foreign = record(names[0]);
        byte[] random = new byte[good.length];
        new Random(8).nextBytes(random);
        Object[][] bad = {
            { "empty record", new byte[0] },
            { "cut short", Arrays.copyOf(good, good.length / 2) },
            { "one byte too many", Arrays.copyOf(good, good.length + 1) },
            { "random bytes", random },
            { "all 0xFF", filled(good.length, 0xFF) },
            { "another book's place", foreign },
            { "no record 1", null },
        };
        for (Object[] b : bad) {
            RecordStore.wipe();
            RecordStore rs = RecordStore.openRecordStore(names[0], true);
            if (b[1] == null) {
                rs.addRecord(good, 0, good.length);
                rs.deleteRecord(1);
            } else {
                byte[] r = (byte[]) b[1];
                rs.addRecord(r, 0, r.length);
            }
            rs.closeRecordStore();
            app = new App(f);
            same(pages.get(0), app.page(), b[0] + ": starts at the first page with default font");
            same(0xFFFFFF, app.paint().ops.get(0).color, b[0] + ": day colours");
            app.key(DOWN);
            app.key(DOWN);
            app = new App(f);
            same(pages.get(2), app.page(), b[0] + ": the place is kept again afterwards");
            same(0, RecordStore.openCount(names[0]), b[0] + ": store closed");
        }
        RecordStore.wipe();
    }

    static byte[] record(String store) throws Exception {
        RecordStore rs = RecordStore.openRecordStore(store, false);
        byte[] r = rs.getRecord(1);
        rs.closeRecordStore();
        return r;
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
            check(shown <= pct && shown >= pct - 3 || atEnd && shown == 100, pct + "%: shows " + shown + "%");
            check(at >= 0, pct + "%: page lines up with the normal layout: " + p.get(0));
            check(Math.abs(at * 100 / model.size() - pct) <= 3, pct + "%: near that place in the book, line " + at);
            app.key(UP);
            List<String> prev = app.page();
            if (at >= prev.size()) {
                same(model.subList(at - prev.size(), at), prev, pct + "%: previous page ends right before");
            }
            app.key(DOWN);
            same(p, app.page(), pct + "%: and forward again");
            TextBox box = openGoto(app);
            same("" + app.percent(), box.getString(), pct + "%: the box offers the current percent");
            TestKit.command(box, "Назад");
            same(p, app.page(), pct + "%: Назад leaves the page");
        }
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
        app.goTo("");
        same(end, app.page(), "an empty entry leaves the page");
        app.goTo("0");
        same(0, app.percent(), "first page percent");
        RecordStore.wipe();
    }

    static TextBox openGoto(App app) {
        app.command("Перейти");
        Displayable d = app.display.getCurrent();
        check(d instanceof TextBox, "Перейти asks for a number");
        return (TextBox) d;
    }

    /** Menu commands, font sizes, colours and the title in the status line. */
    static void menu() throws Exception {
        String text = prose(10, 20000, "\n");
        App app = new App(book(utf8(text)));
        same(Arrays.asList("Перейти", "Шрифт", "Цвет", "Кодировка", "Выход"), TestKit.labels(app.canvas), "menu");
        check(app.status().contains(TITLE), "title from MIDlet-Name in the status line: " + app.status());
        same(0, app.percent(), "starts at 0%");
        for (int font = 0; font < 3; font++) {
            app.choose("Шрифт", font);
            same(app.canvas, app.display.getCurrent(), "back on the page after choosing a font");
            List<String> page = app.page();
            sameLines(wrap(text, maxChars(240, font)).subList(0, page.size()), page, "font " + font);
            same(App.statusTop(app.paint()) / HEIGHT[font], page.size(), "rows for font " + font);
        }
        app.choose("Цвет", 1);
        Graphics g = app.paint();
        int night = g.ops.get(0).color;
        int ink = -1;
        for (Graphics.Op op : g.ops) if (op.kind.equals("text")) { ink = op.color; break; }
        check(brightness(night) < 64 && brightness(ink) > 128, "night: dark page, light text");
        app.choose("Цвет", 0);
        g = app.paint();
        same(0xFFFFFF, g.ops.get(0).color, "day: white page");
        same("fill", g.ops.get(0).kind, "page cleared first");
        app.command("Шрифт");
        TestKit.command(app.display.getCurrent(), "Назад");
        same(app.canvas, app.display.getCurrent(), "Назад closes the list");
        app.command("Выход");
        check(Lifecycle.destroyed(app.midlet), "Выход ends the reader");
        RecordStore.wipe();

        // A long title is cut to the room left by the percent, and a repaint measures next to nothing.
        String longTitle = repeat("Длинное название книги ", 10);
        MIDlet.PROPERTIES.put("MIDlet-Name", longTitle);
        app = new App(book(utf8(text)), 128, 160, false);
        int room = 128 - 3 * MARGIN - ADVANCE[0] * "0%".length();
        same("0%|" + longTitle.substring(0, room / ADVANCE[0]) + "|", app.status(), "long title cut to fit");
        app.paint();
        Font.measured = 0;
        app.paint();
        check(Font.measured <= 3, "a repaint of the same page measures " + Font.measured + " times");
        MIDlet.PROPERTIES.put("MIDlet-Name", TITLE);
        RecordStore.wipe();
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
            for (int k : new int[] { DOWN, UP, FIRE, '#', '*' }) app.key(k);
            TestKit.tap(app.canvas, 10, 10);
            same(shown, String.join(" ", app.page()), c[0] + ": keys change nothing");
            same(Arrays.asList("Выход"), TestKit.labels(app.canvas), c[0] + ": only Выход");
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
            for (int i = 0; i < pages.size() && app.key(UP); i++) { }
            same(pages.get(0), app.page(), d[0] + ": back at the start");
            RecordStore.wipe();
        }
    }
}
