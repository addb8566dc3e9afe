import java.io.File;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.TestKit;
import javax.microedition.midlet.Lifecycle;
import javax.microedition.rms.RecordStore;

/**
 * Contents (headings found, jumps, kept), the light, CP866, search, and the turned page.
 *
 * Usage: ReadingTest GROUP path/to/Fobrent.jar WORKDIR
 */
public class ReadingTest extends FeatureTest {
    static final Charset CP866 = Charset.forName("IBM866");

    public static void main(String[] args) throws Exception {
        begin(args);
        switch (args[0]) {
            case "headings": headings(); break;
            case "contents": longContents(); break;
            case "jumps": jumps(); break;
            case "light": light(); break;
            case "cp866": cp866(); break;
            case "search": search(); break;
            case "turned": turned(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
        finish();
    }

    /** The contents as listed, or the note said instead. */
    static List<String> contents(App app) {
        app.command("Оглавление");
        settle();
        if (app.menu().isEmpty()) return List.of(app.status());
        List<String> out = app.entries();
        app.key(SOFT2);
        return out;
    }

    /** Which lines are headings, in their context; each encoding finds them. */
    static void headings() throws Exception {
        String before = "Он долго молчал, глядя в окно на пустую улицу.\n";
        String after = "Дальше идёт обычный текст, и в нём нет ничего особенного.\n";
        // line, blank lines around it, found
        Object[][] cases = {
            { "Глава 12", false, true },
            { "ГЛАВА ДВЕНАДЦАТАЯ", false, true },
            { "Часть 2", false, true },
            { "Книга первая", false, true },
            { "Пролог", false, true },
            { "Эпилог", true, true },
            { "I.", false, true },
            { "XL.", false, true },
            { "* * *", false, true },
            { "Глава 3. Встреча у реки", false, true },
            { "  Часть II  ", false, true },
            { "ВОЙНА И МИР", true, true },
            { "ВОЙНА И МИР", false, false },
            { "Часть денег он отдал брату.", true, false },
            { "Глава семьи сказал своё слово", true, false },
            { "глава 3", true, false },
            { "1812", true, false },
            { "...", true, false },
            { "Я", true, false },
            { "ОЧЕНЬ ДЛИННАЯ СТРОКА ЗАГЛАВНЫМИ БУКВАМИ, КОТОРАЯ НЕ МОЖЕТ БЫТЬ ЗАГОЛОВКОМ", true, false },
        };
        for (Object[] c : cases) {
            String line = (String) c[0];
            String gap = (Boolean) c[1] ? "\n" : "";
            String text = before + gap + line + "\n" + gap + after;
            List<String> got = contents(new App(book(utf8(text))));
            String name = "'" + line + "'" + ((Boolean) c[1] ? " between blank lines" : "");
            if ((Boolean) c[2]) {
                same(1, got.size(), name + ": one heading");
                check(got.get(0).matches("\\d+,\\d% +" + java.util.regex.Pattern.quote(line.trim()) + ".*"),
                    name + ": listed with its percent: " + got);
            } else {
                check(got.size() == 1 && got.get(0).contains("Нет глав"), name + ": no heading: " + got);
            }
            RecordStore.wipe();
        }

        // Every encoding, and a heading across a chunk boundary.
        String pad = repeat("Жили-были дед да баба, и была у них курочка Ряба.\n", 400);
        for (Charset cs : new Charset[] { UTF_8, CP1251, KOI8R, CP866 }) {
            // the heading's line starts 4 bytes before the chunk ends
            int lo = 0, hi = pad.length();
            while (lo < hi) {
                int mid = (lo + hi + 1) / 2;
                if (pad.substring(0, mid).getBytes(cs).length <= CHUNK - 5) lo = mid; else hi = mid - 1;
            }
            String head = pad.substring(0, lo);
            byte[] b = cat(head.getBytes(cs), ("\n" + repeat(" ", CHUNK - 5 - head.getBytes(cs).length) + "\nГлава 7\n\n" + pad).getBytes(cs));
            List<String> got = contents(new App(book(b)));
            check(got.size() == 1 && got.get(0).endsWith("Глава 7"), cs + ": the heading across the boundary: " + got);
            RecordStore.wipe();
        }

        // A converted document's own list is used in place of the scan.
        String doc = "Начало книги.\r\nПервая часть\r\nТекст первой части.\r\nВторая часть\r\nТекст второй.\r\n";
        byte[] bytes = utf8(doc);
        int one = utf8(doc.substring(0, doc.indexOf("Первая"))).length;
        int two = utf8(doc.substring(0, doc.indexOf("Вторая"))).length;
        Map<String, byte[]> files = new LinkedHashMap<>();
        files.put("0", bytes);
        files.put("size", utf8(bytes.length + "\r\n"));
        files.put("contents", utf8(one + " Первая часть\r\n" + two + " Вторая часть\r\n"));
        List<String> got = contents(new App(jar(files)));
        same(2, got.size(), "the document's contents: " + got);
        check(got.get(0).endsWith("Первая часть") && got.get(1).endsWith("Вторая часть"), "its titles: " + got);
        RecordStore.wipe();

        // A long scan shows its progress, and a key stops it.
        File f = book(utf8(chapters(80, 3, 60000)));
        App app = new App(f);
        app.command("Оглавление");
        check(app.status().matches("Стоп\\|Оглавление \\d+%\\|"), "progress shown: " + app.status());
        app.key(DOWN);
        settle();
        check(app.menu().isEmpty() && !app.status().contains("Оглавление"), "stopped: " + app.status());
        same(List.of("Глава 1", "Глава 2", "Глава 3"), titles(contents(app)), "asked again, found in full");
        RecordStore.wipe();
    }

    /**
     * Contents with no cap: 3 000 headings found, kept and reached by #, * and
     * the list; labels made for the rows shown only; a document's own titles,
     * longer than a row, shown whole or with "…" at 128x160.
     */
    static void longContents() throws Exception {
        int n = 3000;
        StringBuilder sb = new StringBuilder("Начало.\n");
        for (int k = 1; k <= n; k++) sb.append("\nГлава ").append(k).append("\n\n").append(prose(k, 150, "\n"));
        // the last page past the last heading
        File f = book(utf8(sb.append(prose(0, 4000, "\n")).toString()));
        App app = new App(f);
        app.command("Оглавление");
        settle();
        same("Оглавление", app.menu().get(0), "the contents of " + n + " headings");
        app.key(UP);
        check(app.menu().get(1 + app.selected()).endsWith("Глава " + n), "Up from the first is the last: " + app.menu());
        app.key(FIRE);
        same("Глава " + n, app.page().get(0), "the last heading picked");
        app.goTo("0");
        app.key('#');
        same("Глава 1", app.page().get(0), "# to the first");
        app.goTo("100");
        app.key('*');
        same("Глава " + n, app.page().get(0), "* from the end to the last");
        for (int k = n - 1; k > n - 5; k--) {
            app.key('*');
            same("Глава " + k, app.page().get(0), "* to " + k);
        }
        Lifecycle.destroy(app.midlet);
        int record = records("place").get(0).length;
        check(record < 3 * n, "the headings kept in " + record + " bytes");
        System.out.println(n + " headings kept in a record of " + record + " bytes");

        // Kept: the list at once, from a record; labels for the rows shown only.
        app = new App(f);
        app.goTo("0");
        int reads = chunkReads(app.loader.opens);
        app.command("Оглавление");
        check(!app.menu().isEmpty(), "the contents at once after a restart: " + app.status());
        int rows = app.menu().size() - 1;
        int read = chunkReads(app.loader.opens) - reads;
        check(read <= rows + 2, "opening them read " + read + " chunks for " + rows + " rows");
        app.key(UP);
        check(app.menu().get(1 + app.selected()).endsWith("Глава " + n), "the last kept: " + app.menu());
        app.key(SOFT2);
        RecordStore.wipe();

        // A document's own titles, longer than a row, at 128x160 in each font.
        StringBuilder text = new StringBuilder();
        StringBuilder list = new StringBuilder();
        List<String> titles = new ArrayList<>();
        for (int k = 1; k <= 400; k++) {
            String title = "Часть " + k + ". " + repeat("Очень длинное название ", 1 + k % 3).trim();
            titles.add(title);
            list.append(utf8(text.toString()).length).append(' ').append(title).append("\r\n");
            text.append("Раздел ").append(k).append("\r\n").append(prose(k, 300, "\r\n"));
        }
        Map<String, byte[]> files = new LinkedHashMap<>();
        byte[] bytes = utf8(text.toString());
        for (int at = 0, c = 0; at < bytes.length; at += CHUNK, c++) {
            files.put("" + c, Arrays.copyOfRange(bytes, at, Math.min(bytes.length, at + CHUNK)));
        }
        files.put("size", sizeFile(bytes.length));
        files.put("contents", utf8(list.toString()));
        File doc = jar(files);
        for (int font = 0; font < 3; font++) {
            app = new App(doc, 128, 160, false);
            if (font != 1) app.choose("Шрифт", font);
            app.command("Оглавление");
            for (int i = 0; i < 12; i++) {
                String e = app.menu().get(1 + app.selected());
                check(shows(e, titles.get(i)), "font " + font + ": the title whole or with …: " + e + " / " + titles.get(i));
                app.key(DOWN);
            }
            for (Graphics.Op op : app.paint().ops) {
                if (op.kind.equals("text")) check(op.x >= 0 && op.x + op.w <= 128, "font " + font + ": within the screen: " + op);
            }
            app.key(UP);
            app.key(FIRE);
            same("Раздел 12", app.page().get(0), "font " + font + ": a title picked");
            RecordStore.wipe();
        }
        app = new App(doc);
        app.command("Оглавление");
        app.key(UP);
        check(shows(app.menu().get(1 + app.selected()), titles.get(399)), "the last title: " + app.menu());
        app.key(FIRE);
        same("Раздел 400", app.page().get(0), "the last title picked");
        RecordStore.wipe();
    }

    /** Whether a contents entry is a percent and the title, whole or cut with "…". */
    static boolean shows(String entry, String title) {
        String s = entry.substring(entry.indexOf(' ') + 1);
        return entry.matches("\\d+,\\d% .*") && (s.equals(title)
            || s.endsWith("…") && s.length() > 1 && title.startsWith(s.substring(0, s.length() - 1)));
    }

    /** The titles of contents entries, their percents dropped. */
    static List<String> titles(List<String> entries) {
        List<String> out = new ArrayList<>();
        for (String e : entries) out.add(e.substring(e.indexOf(' ') + 1));
        return out;
    }

    /** # and * go from heading to heading; a pick goes there; the contents are kept across a restart. */
    static void jumps() throws Exception {
        int n = 6;
        File f = book(utf8(chapters(81, n, 20000)));
        App app = new App(f);
        for (int k = 1; k <= n; k++) {
            app.key('#');
            settle();
            same("Глава " + k, app.page().get(0), "# to chapter " + k);
        }
        List<String> last = app.page();
        app.key('#');
        same(last, app.page(), "# past the last heading stays");
        for (int k = n - 1; k >= 1; k--) {
            app.key('*');
            same("Глава " + k, app.page().get(0), "* back to chapter " + k);
        }
        app.key('*');
        same("Глава 1", app.page().get(0), "* at the first heading stays");

        // a pick in the contents goes there, and the one read now is offered
        app.command("Оглавление");
        app.pick(app.menu().get(4));
        same("Глава 4", app.page().get(0), "picked from the contents");
        app.command("Оглавление");
        check(app.menu().get(1 + app.selected()).endsWith("Глава 4"), "the heading read now offered: " + app.menu());
        app.key(SOFT2);

        // kept: a restart lists them without reading the book through again
        app = new App(f);
        same("Глава 4", app.page().get(0), "the place kept");
        app.command("Оглавление");
        // a scan of the 10 chunks would take more turns of the event thread than the keys gave it
        check(!app.menu().isEmpty(), "contents at once after a restart: " + app.status());
        app.key(SOFT2);
        app.key('#');
        same("Глава 5", app.page().get(0), "# after a restart");
        RecordStore.wipe();

        // a book without headings says so at the keys too
        app = new App(book(utf8(prose(82, 40000, "\n"))));
        app.key('#');
        settle();
        check(app.status().contains("Нет глав"), "# without headings: " + app.status());
        RecordStore.wipe();
    }

    /** The light renewed on every turn and tick unless "Как в телефоне"; kept per book. */
    static void light() throws Exception {
        File f = book(utf8(prose(83, 60000, "\n")));
        App app = new App(f);
        List<Integer> lights = app.display.lights;
        check(!lights.isEmpty() && lights.get(lights.size() - 1) >= 60000, "lit on opening: " + lights);
        int n = lights.size();
        app.key(DOWN);
        same(n + 1, lights.size(), "renewed on a turn");
        check(lights.get(n) >= 60000, "for longer than the slowest auto-paging: " + lights);
        FakeClock clock = clock(app);
        app.key('9');
        n = lights.size();
        clock.advance(15000);
        same(n + 1, lights.size(), "renewed on a tick");
        app.key('9');
        app.choose("Подсветка", 1);
        same(0, (int) lights.get(lights.size() - 1), "the phone's own timeout again");
        n = lights.size();
        app.key(DOWN);
        app.key(UP);
        same(n, lights.size(), "no renewal as the phone has it");
        app = new App(f);
        check(app.display.lights.isEmpty(), "kept for the book: " + app.display.lights);
        app.command("Подсветка");
        same(1, app.selected(), "the chooser says so");
        app.key(SOFT2);
        App other = new App(book(utf8(prose(84, 30000, "\n"))));
        check(!other.display.lights.isEmpty(), "another book lit as by default");
        RecordStore.wipe();
    }

    /** CP866 guessed, and picked in "Кодировка". */
    static void cp866() throws Exception {
        String ru = prose(85, 40000, "\n");
        byte[] b = ru.getBytes(CP866);
        String want = new String(b, CP866);
        App app = new App(book(b));
        List<List<String>> pages = app.readOn();
        sameLines(paged(wrap(want, fit(240, 1)), pages), flat(pages), "CP866 guessed");
        app.command("Кодировка");
        same(3, app.selected(), "CP866 in force");
        same("CP866", app.menu().get(4), "listed");
        app.key(SOFT2);
        RecordStore.wipe();
        // a Windows-1251 book read as CP866 and back
        byte[] w = ru.getBytes(CP1251);
        app = new App(book(w));
        app.choose("Кодировка", 3);
        List<String> p = app.page();
        same(paged(wrap(new String(w, CP866), fit(240, 1)), List.of(p)).subList(0, p.size()), p, "CP866 picked");
        app = new App(book(w));
        app.command("Кодировка");
        same(3, app.selected(), "kept");
        RecordStore.wipe();
    }

    /** The letters of keys 0-9, Russian and Latin, as a phone has them; each key's digit comes after them. */
    static final String[][] PAD = {
        { " ", ".,-!?", "абвг", "дежз", "ийкл", "мноп", "рсту", "фхцч", "шщъы", "ьэюя" },
        { " ", ".,-!?", "abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz" } };

    /** Types words into the open search entry as a user would: multi-tap, # for the way of typing. */
    static void type(App app, String words) {
        int way = 0, last = -1;
        for (char c : words.toCharArray()) {
            int want = 2, key = c - '0', taps = 1;
            for (int w = 1; w >= 0; w--) {
                for (int k = 0; k < 10; k++) {
                    int i = PAD[w][k].indexOf(c);
                    if (i >= 0) { want = w; key = k; taps = i + 1; }
                }
            }
            while (way != want) {
                app.key('#');
                way = (way + 1) % 3;
                last = -1;
            }
            // a new letter on the key just pressed
            if (key == last) app.key(RIGHT);
            for (int i = 0; i < taps; i++) app.key('0' + key);
            last = key;
        }
    }

    /** Searches for words from the page shown, and lets the search run to its end. */
    static void find(App app, String words) {
        app.command("Найти");
        type(app, words);
        app.key(SOFT1);
        settle();
    }

    /** The text marked on the page, its pieces on each row joined by a space. */
    static String marked(App app) { return marked(app.paint()); }

    /** The text marked in what g drew. */
    static String marked(Graphics g) {
        int top = App.statusTop(g);
        StringBuilder out = new StringBuilder();
        for (Graphics.Op m : g.ops) {
            if (!m.kind.equals("fill") || m.y >= top || m.w >= 200) continue;
            for (Graphics.Op t : g.ops) {
                if (!t.kind.equals("text") || t.y != m.y) continue;
                Font f = t.font;
                String s = t.text;
                for (int a = 0; a <= s.length(); a++) {
                    for (int e = a + 1; e <= s.length(); e++) {
                        if (t.x + f.substringWidth(s, 0, a) == m.x && f.substringWidth(s, a, e - a) == m.w) {
                            out.append(out.length() > 0 ? " " : "").append(s, a, e);
                            a = e = s.length() + 1;
                        }
                    }
                }
            }
        }
        return out.toString();
    }

    /**
     * Words found across a chunk boundary and a line break in every encoding,
     * whatever their case and ё; "Найти далее", the end, a search stopped;
     * Latin, digits and the clear key; the keys by touch.
     */
    static void search() throws Exception {
        String pad = repeat("Жили-были дед да баба, и была у них курочка Ряба.\n", 400);
        for (Charset cs : new Charset[] { UTF_8, CP1251, KOI8R, CP866 }) {
            for (String br : new String[] { "\n", "\r\n" }) {
                // the found line starts 3 bytes before the chunk ends: its second letter is cut
                int lo = 0, hi = pad.length();
                while (lo < hi) {
                    int mid = (lo + hi + 1) / 2;
                    if (pad.substring(0, mid).getBytes(cs).length <= CHUNK - 5) lo = mid; else hi = mid - 1;
                }
                String head = pad.substring(0, lo);
                String fill = "\n" + repeat(" ", CHUNK - 5 - head.getBytes(cs).length) + "\n";
                String text = head + fill + "ЗЕЛЁНЫЙ" + br + "дом стоял у реки." + br + br + pad;
                same(CHUNK - 3, (head + fill).getBytes(cs).length, cs + ": the line starts 3 bytes before the boundary");
                App app = new App(book(text.getBytes(cs)));
                find(app, "зеленый   дом");
                String name = cs + (br.length() == 2 ? ", CR LF" : ", LF");
                check(app.page().get(0).startsWith("ЗЕЛЁНЫЙ"), name + ": the found line at the top: " + app.page());
                same("ЗЕЛЁНЫЙ дом", marked(app), name + ": the words marked");
                RecordStore.wipe();
            }
        }

        // From the page shown on, "Найти далее", then the end.
        String one = prose(91, 3000, "\n"), two = prose(92, 3000, "\n"), three = prose(93, 3000, "\n");
        File f = book(utf8(one + "\nИван пришёл домой.\n" + two + "\nИВАН ушёл.\n" + three + "\nИван Иваныч спит.\n" + one));
        App app = new App(f);
        find(app, "иван");
        check(app.page().get(0).startsWith("Иван пришёл"), "the first found: " + app.page());
        same("Иван", marked(app), "marked");
        app.command("Найти далее");
        settle();
        check(app.page().get(0).startsWith("ИВАН ушёл"), "found on: " + app.page());
        same("ИВАН", marked(app), "marked on");
        app.command("Найти далее");
        settle();
        check(app.page().get(0).startsWith("Иван Иваныч"), "the third: " + app.page());
        same("Иван", marked(app), "its first word");
        app.command("Найти далее");
        settle();
        check(app.page().get(0).startsWith("Иван Иваныч"), "the same line, its second: " + app.page());
        same("Иван", marked(app), "the second on the line");
        List<String> last = app.page();
        app.command("Найти далее");
        settle();
        check(app.status().contains("Не найдено"), "the end says so: " + app.status());
        same(last, app.page(), "and stays");
        app.key(DOWN);
        same("", marked(app), "a turn drops the mark");
        // a search starts from the page shown, not from the last find
        app.key('1');
        app.key('1');
        app.key('1');
        find(app, "ушел");
        check(app.page().get(0).startsWith("ИВАН ушёл"), "from the page shown: " + app.page());
        RecordStore.wipe();

        // A client that paints at once on repaint() shows the words marked too.
        TestKit.emulator(1);
        app = new App(f);
        find(app, "ушел");
        same("ушёл", marked(TestKit.frame(app.canvas)), "the last frame FreeJ2ME painted marks the find");
        TestKit.maker(0);
        RecordStore.wipe();

        // Latin and digits one key away; the clear key drops a letter.
        app = new App(book(utf8(one + "\nRoom 101, Winston.\n" + two)));
        app.command("Найти");
        type(app, "room 1011");
        app.key(-8);
        check(app.menu().contains("room 101_"), "typed, a letter cleared: " + app.menu());
        app.key(SOFT1);
        settle();
        check(app.page().get(0).startsWith("Room 101"), "Latin and digits found: " + app.page());
        same("Room 101", marked(app), "marked");
        RecordStore.wipe();

        // A long search shows its progress, and a key stops it where the page was.
        app = new App(book(utf8(chapters(94, 3, 60000))));
        List<String> page = app.page();
        app.command("Найти");
        type(app, "щъ");
        app.key(SOFT1);
        check(app.status().matches("Стоп\\|Поиск \\d+%\\|"), "progress shown: " + app.status());
        app.key(DOWN);
        settle();
        check(!app.status().contains("Поиск") && !app.status().contains("Не найдено"), "stopped: " + app.status());
        same(page, app.page(), "the page stays");
        RecordStore.wipe();

        // The keys by touch, each under its letters.
        app = new App(book(utf8(one + "\nЭх, сказал он.\n" + two)));
        app.command("Найти");
        for (String k : new String[] { "9", "9", "7", "7" }) {
            for (Graphics.Op op : app.paint().ops) {
                if (op.kind.equals("text") && op.text.startsWith(k)) TestKit.tap(app.canvas, op.x + 2, op.y + 2);
            }
        }
        check(app.menu().contains("эх_"), "typed by touch: " + app.menu());
        TestKit.tap(app.canvas, 10, 318);
        settle();
        check(app.page().get(0).startsWith("Эх, сказал"), "found: " + app.page());
        RecordStore.wipe();
    }

    /** The turned page's "region" op: the image drawn on the screen; null when the page is upright. */
    static Graphics.Op region(App app) {
        for (Graphics.Op op : app.paint().ops) if (op.kind.equals("region")) return op;
        return null;
    }

    /**
     * "Поворот" at two sizes: the page laid out as on a screen of the turned
     * shape, drawn turned; arrows, digits and touch as the reader holds the
     * phone; upright again, and upright where the heap has no room for it.
     */
    static void turned() throws Exception {
        File f = book(utf8(chapters(95, 3, 20000)));
        for (int[] size : new int[][] { { 240, 320 }, { 128, 160 } }) {
            int w = size[0], h = size[1];
            String name = w + "x" + h;
            App upright = new App(f, h, w, false);
            List<List<String>> want = new ArrayList<>();
            for (int i = 0; i < 3; i++) {
                want.add(upright.page());
                upright.key(DOWN);
            }
            RecordStore.wipe();
            App app = new App(f, w, h, false);
            app.choose("Поворот", 1);
            Graphics.Op r = region(app);
            check(r != null && r.text.equals("5") && r.w == h && r.h == w && r.x == 0 && r.y == 0,
                name + ": the page drawn turned by 90 degrees: " + r);
            same(want.get(0), app.page(), name + ": laid out for the turned screen");
            Graphics g = app.paint();
            int top = App.statusTop(g);
            check(top > w / 2 && top < w, name + ": the bar at the foot of the turned page: " + top);
            for (Graphics.Op op : g.ops) {
                if (op.kind.equals("text")) {
                    check(op.x >= 0 && op.x + op.w <= h && op.y + op.h <= w, name + ": within the turned page: " + op);
                }
            }
            // the arrows as held: Left points down, Right up; the digits keep their meaning
            app.key(LEFT);
            same(want.get(1), app.page(), name + ": Left turns on");
            app.key(RIGHT);
            same(want.get(0), app.page(), name + ": Right turns back");
            app.key(DOWN);
            same(want.get(1), app.page(), name + ": Down, pointing left, turns on too");
            app.key(UP);
            same(want.get(0), app.page(), name + ": Up, pointing left, turns back");
            app.key('6');
            same(want.get(1), app.page(), name + ": 6 turns on");
            app.key('4');
            same(want.get(0), app.page(), name + ": 4 turns back");
            // touch: the screen's left is the page's foot
            TestKit.tap(app.canvas, w / 4, h / 2);
            same(want.get(1), app.page(), name + ": a tap on the page's lower half");
            TestKit.tap(app.canvas, w * 3 / 4, h / 2);
            same(want.get(0), app.page(), name + ": a tap on its upper half");
            TestKit.tap(app.canvas, 2, h / 2);
            same(MAIN_MENU.get(0), app.menu().get(0), name + ": a tap on the bar, along the screen's left edge, opens the menu");
            app.key(LEFT);
            same(1, app.selected(), name + ": Left moves down the menu");
            app.key(RIGHT);
            same(0, app.selected(), name + ": Right moves up");
            app.key('8');
            same(1, app.selected(), name + ": 8 moves down");
            app.key(SOFT2);
            // upright again, from the keys as held
            app.key('0');
            for (int i = 0; i < 20 && !app.menu().get(1 + app.selected()).equals("Поворот"); i++) app.key('8');
            app.key(FIRE);
            same(1, app.selected(), name + ": the entry says it is on");
            app.key(RIGHT);
            app.key(FIRE);
            check(region(app) == null, name + ": upright again");
            same(upright(f, w, h), app.page(), name + ": laid out for the upright screen again");
            RecordStore.wipe();
        }

        // No room for a second screen: said, and the page stays upright.
        Image.room = 0;
        App app = new App(f);
        List<String> page = app.page();
        app.choose("Поворот", 1);
        check(app.status().contains("Мало памяти"), "no room said: " + app.status());
        check(region(app) == null, "upright");
        same(page, app.page(), "the page as it was");
        app.command("Поворот");
        same(0, app.selected(), "the entry says it is off");
        app.key(SOFT2);
        Image.room = Long.MAX_VALUE;
        RecordStore.wipe();
    }

    /** The first page of f on an upright screen of w x h. */
    static List<String> upright(File f, int w, int h) throws Exception {
        App app = new App(f, w, h, false);
        List<String> p = app.page();
        RecordStore.wipe();
        return p;
    }
}
