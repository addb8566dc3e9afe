import java.io.File;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.TestKit;
import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * The page on the smallest screens, measured in a real font: bar, menus and
 * key help fit; pages start with text; "Перейти" and bookmarks land where
 * they say.
 *
 * Usage: ScreenTest GROUP path/to/Fobrent.jar WORKDIR
 */
public class ScreenTest extends FeatureTest {
    static final int W = 128, H = 160;

    public static void main(String[] args) throws Exception {
        begin(args);
        switch (args[0]) {
            case "fit": fit(); break;
            case "tops": tops(); break;
            case "reach": reach(); shortBooks(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
        finish();
    }

    /** Every text drawn lies on the screen, above the bar or in it; the bar's texts keep apart. */
    static void checkScreen(App app, String name) {
        checkScreen(app, name, W, H);
    }

    /** The same on a page of w x h: the turned page's own shape. */
    static void checkScreen(App app, String name, int W, int H) {
        Graphics g = app.paint();
        int bar = App.statusTop(g);
        List<Graphics.Op> inBar = new ArrayList<>();
        for (Graphics.Op op : g.ops) {
            if (!op.kind.equals("text")) continue;
            if (op.y > bar) {
                inBar.add(op);
                check(op.x >= 0 && op.x + op.w <= W && op.y + op.h <= H, name + ": in the bar, on the screen: " + op);
            } else {
                check(op.x >= 2 && op.x + op.w <= W - 2 && op.y >= 0 && op.y + op.h <= bar,
                    name + ": above the bar, inside the frame: " + op + " (" + op.w + " wide)");
            }
        }
        noHalfRows(g, name);
        inBar.sort((a, b) -> a.x - b.x);
        for (int i = 1; i < inBar.size(); i++) {
            Graphics.Op a = inBar.get(i - 1), b = inBar.get(i);
            check(a.x + a.w + 2 <= b.x, name + ": bar texts apart: " + a + " (" + a.w + " wide), " + b);
        }
    }

    /** Each entry of the open menu on screen in turn. */
    static void checkMenu(App app, String name) {
        int n = app.entries().size();
        for (int i = 0; i < n; i++) {
            checkScreen(app, name + ", entry " + i);
            app.key(TestKit.code(TestKit.DOWN));
        }
    }

    /** The search entry in each way of typing: every key with its letters within its third of the screen. */
    static void checkKeys(App app, String name) {
        for (int way = 0; way < 3; way++) {
            checkScreen(app, name + ", way " + way);
            List<Graphics.Op> texts = new ArrayList<>();
            boolean in = false;
            for (Graphics.Op op : app.paint().ops) {
                if (op.kind.equals("rect")) in = true;
                else if (in && op.kind.equals("text")) texts.add(op);
            }
            check(texts.size() == 14, name + ": title, words and 12 keys: " + texts);
            for (int i = 0; i < 12 && i + 2 < texts.size(); i++) {
                Graphics.Op op = texts.get(i + 2);
                int c = i % 3;
                check(op.x >= c * W / 3 && op.x + op.w + (c < 2 ? 1 : 0) <= (c + 1) * W / 3,
                    name + ", way " + way + ": key within its column: " + op + " (" + op.w + " wide)");
            }
            app.key('#');
        }
        // "ъ", then "ъ" again: found nowhere
        for (int i = 0; i < 6; i++) app.key(i == 3 ? RIGHT : '8');
        app.key(SOFT1);
        check(app.status().contains("Поиск"), name + ": the search's progress: " + app.status());
        checkScreen(app, name + ", the search's progress");
        settle();
        check(app.status().contains("Не найдено"), name + ": not found said: " + app.status());
        checkScreen(app, name + ", not found");
        app.key(SOFT1);
    }

    /** Bar, menus, key help and notes at 128x160 in each font, a long title too. */
    static void fit() throws Exception {
        File f = book(utf8(chapters(70, 5, 10000)));
        for (String title : new String[] { TITLE, repeat("Очень длинное название ", 6) }) {
            MIDlet.PROPERTIES.put("MIDlet-Name", title);
            for (int font = 0; font < 3; font++) {
                String name = W + "x" + H + ", font " + font + (title == TITLE ? "" : ", a long title");
                App app = new App(f, W, H, false);
                if (font != 1) app.choose("Шрифт", font);
                checkScreen(app, name + ", the page");
                app.key('9');
                check(app.status().contains("авто"), name + ": auto-paging on");
                checkScreen(app, name + ", auto-paging");
                app.key('9');
                for (int i = 0; i < 16; i++) {
                    app.key(DOWN);
                    app.key('7');
                    if (i == 0) checkScreen(app, name + ", + закладка");
                }
                app.key(DOWN);
                app.key('7');
                check(app.status().contains("Уже 16 закладок"), name + ": the 17th refused: " + app.status());
                checkScreen(app, name + ", the 17th bookmark refused");
                app.key(SOFT1);
                List<String> main = app.entries();
                checkMenu(app, name + ", the menu");
                app.key(SOFT2);
                for (String entry : main) {
                    if (entry.equals("Выход")) continue;
                    app.command(entry);
                    if (entry.equals("Найти далее")) {
                        // goes on with the words of "Найти" at once
                        settle();
                        check(app.status().contains("Не найдено"), name + ": searched on: " + app.status());
                        checkScreen(app, name + ", searched on");
                        continue;
                    }
                    if (entry.equals("Оглавление")) {
                        check(app.status().contains("Оглавление"), name + ": the scan's progress: " + app.status());
                        checkScreen(app, name + ", the scan's progress");
                        settle();
                    }
                    // the percent chooser has one row
                    if (entry.equals("Перейти")) checkScreen(app, name + ", " + entry);
                    else if (entry.startsWith("Найти")) checkKeys(app, name + ", " + entry);
                    else checkMenu(app, name + ", " + entry);
                    if (entry.equals("Закладки")) {
                        app.pick(app.entries().get(1));
                        checkMenu(app, name + ", a bookmark");
                    }
                    app.key(SOFT2);
                    check(app.menu().isEmpty(), name + ", " + entry + ": closed");
                }
                RecordStore.wipe();
            }
            RecordStore.capacity = 0;
            App app = new App(f, W, H, false);
            app.key('7');
            check(app.status().contains("Память полна"), "a full store said: " + app.status());
            checkScreen(app, "a full store");
            RecordStore.capacity = 65536;
            // The page turned, and upright with the note when there is no room for it, in each font.
            for (int font = 0; font < 3; font++) {
                app = new App(f, W, H, false);
                if (font != 1) app.choose("Шрифт", font);
                app.choose("Поворот", 1);
                checkScreen(app, "turned, font " + font, H, W);
                RecordStore.wipe();
                Image.room = 0;
                app = new App(f, W, H, false);
                if (font != 1) app.choose("Шрифт", font);
                app.choose("Поворот", 1);
                check(app.status().contains("Мало памяти"), "no room said: " + app.status());
                checkScreen(app, "no room to turn, font " + font);
                Image.room = Long.MAX_VALUE;
                RecordStore.wipe();
            }
            RecordStore.wipe();
            for (int font = 0; font < 3; font++) {
                app = new App(book(utf8(prose(73, 20000, "\n"))), W, H, false);
                if (font != 1) app.choose("Шрифт", font);
                app.key('#');
                settle();
                check(app.status().contains("Нет глав"), "no headings said: " + app.status());
                checkScreen(app, "no headings, font " + font);
                RecordStore.wipe();
            }
        }
        MIDlet.PROPERTIES.put("MIDlet-Name", TITLE);

        // A word longer than a row is cut with a hyphen, in each font.
        for (int font = 0; font < 3; font++) {
            App app = new App(book(utf8("Газ нервнопаралитического действия.\n")), W, H, false);
            if (font != 1) app.choose("Шрифт", font);
            List<String> rows = app.page();
            String joined = "";
            for (String r : rows) {
                check(font(font).width(r) <= W - 4, "font " + font + ": the row fits: " + r);
                joined += r.endsWith("-") ? r.substring(0, r.length() - 1) : r + " ";
            }
            check(rows.stream().anyMatch(r -> r.endsWith("-")), "font " + font + ": cut with a hyphen: " + rows);
            same("Газ нервнопаралитического действия.", joined.trim(), "font " + font + ": the words whole");
            RecordStore.wipe();
        }

        // The note of a new bookmark lasts until the next key press, whatever that key does.
        App app = new App(f, W, H, false);
        String[][] keys = { { "the menu opened and closed" }, { "a jump" }, { "auto-paging" } };
        for (String[] k : keys) {
            app.key('7');
            check(app.status().contains("+ закладка"), k[0] + ": the note shows");
            if (k[0].startsWith("the menu")) {
                app.key(SOFT1);
                app.key(SOFT2);
            } else if (k[0].equals("a jump")) {
                app.goTo("40");
            } else {
                FakeClock clock = clock(app);
                app.key('9');
                clock.advance(15000);
                app.key('9');
            }
            check(!app.status().contains("закладка"), k[0] + ": the note is gone: " + app.status());
        }
        RecordStore.wipe();
    }

    /** Books with blank lines between paragraphs: no page starts with an empty row, either way. */
    static void tops() throws Exception {
        StringBuilder sb = new StringBuilder();
        String[] paras = prose(71, 40000, "\n").split("\n");
        for (String p : paras) if (!p.isEmpty()) sb.append(p).append("\n\n");
        sb.append("\n\n\nКонец.\n");
        String text = sb.toString();
        for (int[] s : new int[][] { { 128, 160 }, { 176, 208 }, { 240, 320 } }) {
            String name = s[0] + "x" + s[1];
            App app = new App(book(utf8(text)), s[0], s[1], false);
            List<List<String>> pages = app.readOn();
            for (int i = 0; i < pages.size(); i++) {
                if (pages.get(i).get(0).trim().isEmpty()) {
                    check(false, name + ": page " + i + " starts with an empty row: " + pages.get(i));
                    break;
                }
            }
            sameLines(paged(wrap(text, fit(s[0], 1)), pages), flat(pages), name + ": all text");
            app.readBack(pages, name);
            // Back from a place reached by a jump: still no empty row on top.
            app.goTo("37");
            for (int i = 0; i < 5; i++) {
                app.key(UP);
                check(!app.page().get(0).trim().isEmpty(), name + ": back from 37%, page " + i + ": " + app.page());
            }
            RecordStore.wipe();
        }

        // A bookmark lists the first words of its page.
        App app = new App(book(utf8(text)));
        for (int i = 0; i < 40; i++) {
            app.key(DOWN);
            app.key('7');
        }
        app.command("Закладки");
        for (String label : app.entries()) {
            if (label.equals("Добавить")) continue;
            check(label.matches("\\d+,\\d% \\S.*"), "a bookmark with words: " + label);
        }
        RecordStore.wipe();
    }

    /** "Перейти" lands where its bar says; 0 is always the start; a bookmark opens at its listed percent. */
    static void reach() throws Exception {
        File f = book(utf8(prose(72, 400000, "\n")));
        App app = new App(f);
        app.key(DOWN);
        check(tenths(app) > 0 && tenths(app) < 10, "under 1%: " + app.status());
        app.goTo("0");
        same(0, tenths(app), "0 from under 1% is the start");
        same(pagesOf(f).get(0), new App(f).page(), "the first page, kept");
        app = new App(f);
        for (int pct = 1; pct < 100; pct++) {
            app.goTo("" + pct);
            same(pct, tenths(app) / 10, "Перейти " + pct + ": the bar says so (" + app.status() + ")");
        }
        app.goTo("0");
        same(0, tenths(app), "0 from the end is the start");
        RecordStore.wipe();

        // A bookmark opens at the percent it lists, after a change of font too.
        app = new App(f);
        app.goTo("30");
        for (int i = 0; i < 3; i++) app.key(DOWN);
        app.key('7');
        for (int font : new int[] { 2, 0, 1 }) {
            app.choose("Шрифт", font);
            app.goTo("80");
            app.command("Закладки");
            String label = app.entries().get(1);
            Matcher m = Pattern.compile("^(\\d+),(\\d)%").matcher(label);
            check(m.find(), "a percent listed: " + label);
            app.pick(label);
            app.pick("Перейти");
            same(Integer.parseInt(m.group(1)) * 10 + Integer.parseInt(m.group(2)), tenths(app),
                "font " + font + ": the bookmark opens at its " + label);
        }
        RecordStore.wipe();
    }

    /** Books of a letter or two are guessed by their letters. */
    static void shortBooks() throws Exception {
        Object[][] cases = {
            { "one Windows-1251 letter", new byte[] { (byte) 0xDF }, "Я" },
            { "a Windows-1251 word", "Да".getBytes(CP1251), "Да" },
            { "a KOI8-R word", "да".getBytes(KOI8R), "да" },
            { "a CP866 word", "Да".getBytes(Charset.forName("IBM866")), "Да" },
            { "one UTF-8 letter", utf8("Я"), "Я" },
            { "ASCII", utf8("Hi"), "Hi" },
        };
        for (Object[] c : cases) {
            App app = new App(book((byte[]) c[1]));
            same(List.of((String) c[2]), app.page(), (String) c[0]);
            RecordStore.wipe();
        }
    }
}
