import java.io.File;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Random;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.TestKit;
import javax.microedition.lcdui.TestTimer;
import javax.microedition.midlet.Lifecycle;
import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * The reader's reading aids: paragraphs joined from hard-wrapped lines,
 * bookmarks, progress in tenths of a percent and auto-paging.
 *
 * Usage: FeatureTest GROUP path/to/Fobrent.jar WORKDIR
 */
public class FeatureTest extends ReaderTest {
    public static void main(String[] args) throws Exception {
        begin(args);
        switch (args[0]) {
            case "paragraphs": paragraphs(); toggle(); break;
            case "joinpaging": guess(); paging(); break;
            case "autopage": autoPaging(); break;
            case "bookmarks": bookmarks(); touch(); break;
            case "progress": progress(); break;
            case "keyhelp": keyHelp(); break;
            case "looks": looks(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
        finish();
    }

    // ---- the reader as a user drives it

    /** Whether "Абзацы" is on, as its chooser offers it. */
    static boolean joining(App app) {
        app.command("Абзацы");
        int on = app.selected();
        app.key(SOFT2);
        return on == 1;
    }

    static void setJoining(App app, boolean on) { app.choose("Абзацы", on ? 1 : 0); }

    /** The tenths of a percent in the status line, as 123 for "12,3%". */
    static int tenths(App app) {
        Matcher m = Pattern.compile("(\\d+),(\\d)%").matcher(app.status());
        if (!m.find()) throw new AssertionError("no tenths in " + app.status());
        return Integer.parseInt(m.group(1)) * 10 + Integer.parseInt(m.group(2));
    }

    /** Lets the event thread run until the steps a scan queues are done. */
    static void settle() {
        for (int i = 0; i < 400; i++) TestKit.events();
    }

    /** Prose with n chapters, each opening with "Глава k" between blank lines. */
    static String chapters(long seed, int n, int chars) {
        StringBuilder sb = new StringBuilder(prose(seed, chars, "\n"));
        for (int k = 1; k <= n; k++) sb.append("\nГлава ").append(k).append("\n\n").append(prose(seed + k, chars, "\n"));
        return sb.toString();
    }

    // ---- hard-wrapped texts

    /** Greedy wrapping of one paragraph at width characters, as typewriter-era texts are cut. */
    static List<String> hardWrap(String paragraph, int width) {
        List<String> out = new ArrayList<>();
        String cur = "";
        for (String word : paragraph.split(" ")) {
            if (!cur.isEmpty() && cur.length() + 1 + word.length() > width) {
                out.add(cur);
                cur = "";
            }
            cur = cur.isEmpty() ? word : cur + " " + word;
        }
        out.add(cur);
        return out;
    }

    static String words(Random r, int n) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < n; i++) {
            if (i > 0) sb.append(' ');
            sb.append(WORDS[r.nextInt(WORDS.length)]);
        }
        return sb.toString();
    }

    /**
     * A book as old plain-text libraries keep it: paragraphs wrapped at width,
     * some indented, dialogue lines, blank lines and now and then a long
     * paragraph on one line.
     */
    static String typed(long seed, int chars, int width, String nl) {
        Random r = new Random(seed);
        StringBuilder sb = new StringBuilder();
        while (sb.length() < chars) {
            int kind = r.nextInt(10);
            if (kind == 0) {
                sb.append(nl);
            } else if (kind == 1) {
                sb.append("— ").append(words(r, 1 + r.nextInt(5))).append('.').append(nl);
            } else if (kind == 2) {
                sb.append(words(r, 30 + r.nextInt(40))).append('.').append(nl);
            } else {
                String indent = kind == 3 ? "   " : "";
                for (String line : hardWrap(indent + words(r, 3 + r.nextInt(80)) + ".", width)) {
                    sb.append(line).append(nl);
                }
            }
        }
        return sb.toString();
    }

    /** The text up to its last line break before half its length. */
    static String head(String text, String nl) {
        return text.substring(0, text.lastIndexOf(nl, text.length() / 2) + nl.length());
    }

    /** Plain ASCII words, n characters, no space at the end. */
    static String filler(int n) {
        String s = repeat("lorem ipsum dolor sit amet ", 6).substring(0, n);
        return s.endsWith(" ") ? s.substring(0, n - 1) + "x" : s;
    }

    /** Appends filler lines and then last so that the break after last begins at byte at - 1. */
    static void padTo(StringBuilder sb, int at, String last, String nl) {
        int room = at - 1 - utf8(sb.toString()).length - last.length();
        while (room >= 120) {
            sb.append(filler(60)).append(nl);
            room -= 60 + nl.length();
        }
        sb.append(filler(room - nl.length())).append(nl).append(last).append(nl);
    }

    /** Rows without their edge spaces: the model of wrapping keeps no indentation. */
    static List<String> trimmed(List<String> rows) {
        List<String> out = new ArrayList<>();
        for (String r : rows) out.add(r.trim());
        return out;
    }

    // ---- groups

    /** Which breaks are joined, the guess that turns it on, and paging both ways with it on. */
    static void paragraphs() throws Exception {
        // A preamble of full 59-character lines sets the usual width: lines up to 45
        // characters are short, lines over 73 are paragraphs of their own.
        String full = "слово слово слово слово слово слово слово слово слово слово";
        String line50 = "дальше идёт строка длиной в пятьдесят один знак, и";
        String[][] cases = {
            { "wrapped lines join", line50 + "\n" + line50 + "\nконец", line50 + " " + line50 + " конец" },
            { "a sentence ending a full line joins", line50 + ".\nконец", line50 + ". конец" },
            { "a short line ending a sentence stays", "Короткая строка.\nДальше", null },
            { "counted in characters, not bytes", "Это короткая строка в тридцать восемь знаков.\nДальше", null },
            { "after a closing quote", "«Так и было.»\nДальше", null },
            { "after a bracket", "(Как было сказано.)\nДальше", null },
            { "after an ellipsis", "Ну…\nДальше", null },
            { "after ?!", "Что?!\nДальше", null },
            { "after a colon", "Он сказал так:\nДальше", null },
            { "a short line without a sentence end joins", "Короткая строка без точки\n" + line50,
              "Короткая строка без точки " + line50 },
            { "a heading in capitals stays a line", line50 + "\nГЛАВА ПЕРВАЯ\nТекст", null },
            { "a part in capitals", "ЧАСТЬ ВТОРАЯ\n" + line50, null },
            { "a chapter and its number", line50 + "\nГлава 3\n" + line50, null },
            { "a chapter named in words before a capital", "Глава первая\nТекст", null },
            { "a roman numeral", line50 + "\nIII\n" + line50, null },
            { "asterisks", line50 + "\n* * *\n" + line50, null },
            { "verse keeps its lines", "Мороз и солнце; день чудесный!\nЕщё ты дремлешь, друг прелестный —\n"
              + "Пора, красавица, проснись:\nОткрой сомкнуты негой взоры\nНавстречу северной Авроры", null },
            { "a word cut by a hyphen reads whole", "дальше идёт строка длиной в пятьдесят один сло-\nво, и конец",
              "дальше идёт строка длиной в пятьдесят один слово, и конец" },
            { "a hyphen before a capital is kept", "дальше идёт строка длиной в пятьдесят Северо-\nЗапад и конец",
              "дальше идёт строка длиной в пятьдесят Северо- Запад и конец" },
            { "a dash after a space is no hyphen", "дальше идёт строка длиной в пятьдесят один -\nзнак, и конец",
              "дальше идёт строка длиной в пятьдесят один - знак, и конец" },
            { "a dialogue line after a short one", "Он сказал\n— Да.\n– Нет.\n- Может быть.", null },
            { "a dash after a full line joins", line50 + "\n— и ушёл.", line50 + " — и ушёл." },
            { "a blank line stays", line50 + "\n\nДальше", null },
            { "two blank lines stay", line50 + "\n\n\nДальше", null },
            { "an indented line stays", line50 + "\n    Отступ\n\tТабуляция", null },
            { "a long line is a paragraph of its own", full + " " + full + ".\nДальше\n" + full + " " + full + "\nещё",
              full + " " + full + ".\nДальше " + full + " " + full + "\nещё" },
            { "trailing spaces before the break", "Коротко.   \nДальше\nстрока без точки   \nконец",
              "Коротко.   \nДальше строка без точки    конец" },
        };
        String[] newlines = { "\n", "\r\n", "\r" };
        Object[] encodings = { "utf-8", UTF_8, "windows-1251", CP1251 };
        StringBuilder pre = new StringBuilder();
        for (int i = 0; i < 48; i++) pre.append(full).append('\n');
        String preamble = pre.toString();
        List<String> joinedPreamble = wrap(preamble.replace('\n', ' ').trim(), fit(240, 1));
        for (int e = 0; e < encodings.length; e += 2) {
            for (String nl : newlines) {
                for (String[] c : cases) {
                    String name = c[0] + " (" + encodings[e] + ", " + nl.replace("\r", "CR").replace("\n", "LF") + ")";
                    String text = (preamble + "\n" + c[1]).replace("\n", nl);
                    App app = new App(book(text.getBytes((Charset) encodings[e + 1])));
                    check(joining(app), name + ": joining on for a hard-wrapped book");
                    List<String> got = trimmed(flat(app.readOn()));
                    int blank = got.indexOf("");
                    sameLines(joinedPreamble, got.subList(0, Math.max(0, blank)), name + ": preamble joined");
                    String want = c[2] == null ? c[1] : c[2];
                    sameLines(trimmed(wrap(want, fit(240, 1))), got.subList(blank + 1, got.size()), name);
                    RecordStore.wipe();
                }
            }
        }
    }

    /** Joining is on by default only where the start of the book looks hard-wrapped. */
    static void guess() throws Exception {
        StringBuilder poem = new StringBuilder();
        Random r = new Random(20);
        for (int i = 0; i < 400; i++) poem.append(i % 5 == 4 ? "" : words(r, 3 + r.nextInt(4)) + ",").append('\n');
        String hard = typed(21, 60000, 64, "\n");
        Object[][] cases = {
            { "hard-wrapped at 64, LF", utf8(hard), true },
            { "hard-wrapped at 72, CR LF", utf8(typed(22, 60000, 72, "\r\n")), true },
            { "hard-wrapped at 48, windows-1251", typed(23, 30000, 48, "\n").getBytes(CP1251), true },
            { "hard-wrapped at 100", utf8(typed(24, 60000, 100, "\n")), true },
            { "soft-wrapped prose", utf8(prose(25, 60000, "\n")), false },
            { "soft-wrapped, short paragraphs", utf8(prose(26, 60000, "\n").replaceAll("([^\n]{60})[^\n]*", "$1.")), false },
            { "a poem", utf8(poem.toString()), false },
            { "ten hard-wrapped lines only", utf8(String.join("\n", hardWrap(words(r, 100), 64))), false },
            { "a short soft-wrapped preface, then hard-wrapped", utf8(prose(27, 1500, "\n") + hard), true },
            // judged by the first chunk, which opening the book reads anyway
            { "soft-wrapped for a chunk, then hard-wrapped", utf8(prose(28, 20000, "\n") + hard), false },
            { "hard-wrapped for a chunk, then soft-wrapped", utf8(typed(29, 20000, 64, "\n") + prose(29, 60000, "\n")), true },
        };
        for (Object[] c : cases) {
            App app = new App(book((byte[]) c[1]));
            same(c[2], joining(app), c[0] + ": joining on");
            RecordStore.wipe();
        }
    }

    /** With joining on, paging back gives the pages paging forward gave, and no word is lost. */
    static void paging() throws Exception {
        String[] newlines = { "\n", "\r\n", "\r" };
        for (String nl : newlines) {
            // Breaks that begin on the last byte of a chunk: a joined one after a full
            // line, a kept one after a short sentence; a CR LF is split there.
            StringBuilder sb = new StringBuilder(head(typed(30, 9000, 66, nl), nl));
            padTo(sb, CHUNK, filler(60), nl);
            sb.append(head(typed(31, 9000, 66, nl), nl));
            padTo(sb, 2 * CHUNK, "The end.", nl);
            sb.append(typed(32, 30000, 66, nl));
            String text = sb.toString();
            byte[] bytes = utf8(text);
            for (int at : new int[] { CHUNK - 1, 2 * CHUNK - 1 }) {
                same(nl, new String(bytes, at, nl.length(), UTF_8), "a break starts at byte " + at);
            }
            for (int[] sizes : new int[][] { { 240, 320 }, { 128, 160 }, { 176, 208 } }) {
                String name = "newline " + nl.replace("\r", "CR").replace("\n", "LF") + " at " + sizes[0] + "x" + sizes[1];
                App app = new App(book(bytes), sizes[0], sizes[1], false);
                check(joining(app), name + ": joining on");
                List<List<String>> forward = app.readOn();
                // a word cut at a row's end gets a hyphen; this text has none of its own
                List<String> rows = new ArrayList<>();
                for (String r : flat(forward)) rows.add(r.endsWith("-") ? r.substring(0, r.length() - 1) : r);
                same(text.replaceAll("\\s", ""), String.join("", rows).replaceAll("\\s", ""),
                    name + ": all text, in order");
                int unjoined = wrap(text, fit(sizes[0], 1)).size();
                // a row of the narrowest screens holds some 18 letters: joining saves less there
                int most = sizes[0] >= 240 ? 9 : 10;
                check(flat(forward).size() * 10 < unjoined * most, name + ": joined rows " + flat(forward).size() + " of " + unjoined);
                app.readBack(forward, name);
                check(!app.key(UP), name + ": back stops at the first page");
                RecordStore.wipe();
            }
        }
    }

    /** "Абзацы" from the menu: off shows the source lines, on joins them; kept per book. */
    static void toggle() throws Exception {
        String hard = typed(60, 30000, 64, "\n");
        String soft = prose(61, 30000, "\n");
        File h = book(utf8(hard));
        File s = book(utf8(soft));
        App app = new App(h);
        List<String> joined = app.page();
        for (int i = 0; i < 5; i++) app.key(DOWN);
        List<String> fifth = app.page();
        setJoining(app, false);
        check(!joining(app), "turned off");
        List<String> plain = app.page();
        List<String> model = wrap(hard, fit(240, 1));
        int at = Collections.indexOfSubList(model, plain);
        check(at >= 0, "off: the source lines, wrapped: " + plain.get(0));
        check(String.join(" ", fifth).contains(plain.get(0)), "off: the page starts in the text shown before: " + plain.get(0));
        app = new App(h);
        check(!joining(app), "off is kept");
        same(plain, app.page(), "and so is the place");
        app.goTo("0");
        sameLines(model.subList(0, plain.size()), app.page(), "off from the start: the source lines");
        setJoining(app, true);
        same(joined, app.page(), "on again: joined as first opened");
        RecordStore.wipe();

        app = new App(s);
        check(!joining(app), "a soft-wrapped book opens with it off");
        setJoining(app, true);
        app = new App(s);
        check(joining(app), "turned on for a soft-wrapped book and kept");
        List<String> shown = app.page();
        sameLines(paged(wrap(soft, fit(240, 1)), List.of(shown)).subList(0, shown.size()), shown,
            "lines far longer than a wrapped line stay paragraphs");
        app = new App(h);
        check(joining(app), "the other book keeps its own setting");
        RecordStore.wipe();
    }

    /** Bookmarks: added by key and from the menu, listed, gone to, deleted, kept per book across restarts. */
    static void bookmarks() throws Exception {
        File a = book(utf8(prose(50, 60000, "\n")));
        File b = book(utf8(prose(51, 60000, "\n")));
        List<List<String>> pages = pagesOf(a);
        App app = new App(a);
        app.command("Закладки");
        same(Arrays.asList("Закладки", "Добавить"), app.menu(), "no bookmarks yet");
        app.key(SOFT2);
        for (int i = 0; i < 30; i++) app.key(DOWN);
        String at30 = tenthsText(app);
        app.key('7');
        check(app.status().contains("+ закладка"), "7 says a bookmark is added: " + app.status());
        app.key(DOWN);
        check(!app.status().contains("закладка"), "the note goes with the next key: " + app.status());
        for (int i = 0; i < 9; i++) app.key(UP);
        String at22 = tenthsText(app);
        app.command("Закладки");
        app.pick("Добавить");
        check(app.menu().isEmpty() && app.status().contains("+ закладка"), "added from the menu, back on the page");
        app.command("Закладки");
        List<String> list = app.menu();
        same(2, list.size() - 2, "two bookmarks listed after Добавить: " + list);
        check(listed(list.get(2), at22, pages.get(22).get(0)), "first in book order: " + list.get(2));
        check(listed(list.get(3), at30, pages.get(30).get(0)), "then the later one: " + list.get(3));
        app.key(SOFT2);
        app.key('7');
        app.command("Закладки");
        same(list, app.menu(), "the same place is marked once");
        app.key(SOFT2);
        app.goTo("0");

        app = new App(a);
        same(pages.get(0), app.page(), "restarted where it was");
        app.command("Закладки");
        same(list, app.menu(), "kept across a restart");
        app.pick(list.get(3));
        same(Arrays.asList(list.get(3), "Перейти", "Удалить"), app.menu(), "a bookmark offers go and delete");
        app.pick("Перейти");
        same(pages.get(30), app.page(), "gone to the bookmark");
        app = new App(a);
        same(pages.get(30), app.page(), "the place after going is kept");
        app.command("Закладки");
        app.pick(list.get(2));
        app.pick("Удалить");
        same(Arrays.asList("Закладки", "Добавить", list.get(3)), app.menu(), "deleted, the list again");
        app.key(SOFT2);
        same(pages.get(30), app.page(), "deleting leaves the page");

        App none = new App(readerJar);
        none.key('7');
        check(!none.status().contains("закладка"), "no bookmark without a book: " + none.status());
        App other = new App(b);
        other.command("Закладки");
        same(Arrays.asList("Закладки", "Добавить"), other.menu(), "another book has none");
        other.key(SOFT2);
        other.key(DOWN);
        other.key('7');
        app = new App(a);
        app.command("Закладки");
        same(Arrays.asList("Закладки", "Добавить", list.get(3)), app.menu(), "and leaves this book's alone");
        app.key(SOFT2);

        // Room for 16 in a book; the 17th is refused and said so.
        app.goTo("0");
        for (int i = 0; i < 16; i++) {
            app.key(DOWN);
            app.key('7');
        }
        app.command("Закладки");
        same(17, app.entries().size(), "16 bookmarks and Добавить: " + app.entries());
        app.pick("Добавить");
        check(app.status().contains("Уже 16 закладок"), "the 17th is refused: " + app.status());
        app = new App(a);
        app.command("Закладки");
        same(17, app.entries().size(), "all 16 kept");
        app.key(SOFT2);
        RecordStore.wipe();

        // Records of the reader before bookmarks, and damaged bookmarks: the place still holds, no mark is made up.
        File hard = book(utf8(typed(52, 40000, 64, "\n")));
        app = new App(hard);
        setJoining(app, false);
        for (int i = 0; i < 3; i++) app.key(DOWN);
        app.key('7');
        app.key(DOWN);
        app.key('7');
        String row = app.page().get(0);
        byte[] good = records("place").get(0);
        int h = 16 + 7;
        byte[] swapped = good.clone();
        System.arraycopy(good, h + 3, swapped, h + 7, 4);
        System.arraycopy(good, h + 7, swapped, h + 3, 4);
        byte[] many = good.clone();
        many[h + 2] = 17;
        byte[] pace = good.clone();
        pace[h + 1] = 0;
        byte[] past = good.clone();
        past[h + 3] = 0x7F;
        Object[][] bad = {
            { "a record from before bookmarks", Arrays.copyOf(good, h) },
            { "bookmarks out of order", swapped },
            { "more bookmarks than room", many },
            { "no interval", pace },
            { "a bookmark past the end", past },
            { "cut inside the bookmarks", Arrays.copyOf(good, h + 3 + 2 * 4 - 2) },
        };
        for (Object[] c : bad) {
            RecordStore.wipe();
            RecordStore rs = RecordStore.openRecordStore("place", true);
            byte[] r = (byte[]) c[1];
            rs.addRecord(r, 0, r.length);
            rs.closeRecordStore();
            app = new App(hard);
            // joining is guessed again, so the page starts at the same byte but may run on further
            String now = app.page().get(0);
            check(now.startsWith(row), c[0] + ": the place kept: " + row + " / " + now);
            check(joining(app), c[0] + ": joining guessed again");
            same(0, markCount(app), c[0] + ": no bookmark made up");
        }
        RecordStore.wipe();
    }

    static void tapOn(App app, String label) {
        Graphics.Op o = textOp(app.paint(), label);
        TestKit.tap(app.canvas, o.x + 1, o.y + 2);
    }

    /** Bookmarks, "Абзацы" and auto-paging by touch alone. */
    static void touch() throws Exception {
        File f = book(utf8(typed(80, 40000, 64, "\n")));
        App app = new App(f);
        FakeClock clock = clock(app);
        int bar = App.statusTop(app.paint());
        TestKit.tap(app.canvas, 120, bar - 5);
        List<String> second = app.page();
        TestKit.tap(app.canvas, 10, bar + 4);
        tapOn(app, "Закладки");
        tapOn(app, "Добавить");
        check(app.status().contains("+ закладка"), "a bookmark by touch");
        TestKit.tap(app.canvas, 120, 10);
        TestKit.tap(app.canvas, 10, bar + 4);
        tapOn(app, "Закладки");
        String mark = app.menu().get(2);
        tapOn(app, mark);
        tapOn(app, "Перейти");
        same(second, app.page(), "gone to it by touch");
        TestKit.tap(app.canvas, 10, bar + 4);
        tapOn(app, "Закладки");
        tapOn(app, mark);
        tapOn(app, "Удалить");
        same(Arrays.asList("Закладки", "Добавить"), app.menu(), "deleted by touch");
        TestKit.tap(app.canvas, 120, 2);
        TestKit.tap(app.canvas, 10, bar + 4);
        tapOn(app, "Абзацы");
        tapOn(app, "Выкл");
        check(!joining(app), "Абзацы off by touch");
        TestKit.tap(app.canvas, 10, bar + 4);
        tapOn(app, "Автолистание");
        tapOn(app, "10 с");
        List<String> before = app.page();
        clock.advance(10000);
        check(!before.equals(app.page()), "auto-paging started by touch");
        TestKit.tap(app.canvas, 10, bar + 4);
        // the title pages on to the entries below
        TestKit.tap(app.canvas, 120, textOp(app.paint(), "Меню").y + 2);
        tapOn(app, "Клавиши");
        check(app.menu().contains("7: закладка"), "the key help by touch");
        tapOn(app, "7: закладка");
        check(app.menu().isEmpty(), "a tap closes it");
        RecordStore.wipe();
    }

    static String tenthsText(App app) {
        int t = tenths(app);
        return t / 10 + "," + t % 10 + "%";
    }

    /**
     * Whether a bookmark's entry shows its percent and its line, whole or cut
     * with "…": the line goes on past the page's first row, so the two agree
     * as far as both go.
     */
    static boolean listed(String entry, String percent, String row) {
        String s = entry.endsWith("…") ? entry.substring(0, entry.length() - 1) : entry;
        String want = percent + " " + row;
        return s.startsWith(percent + " ") && (s.startsWith(want) || want.startsWith(s))
            && font(1).width(entry) <= 240 - 14 - HEIGHT[1] / 2;
    }

    /** Tenths of a percent: of the first byte of the page, 100,0% only on the last page. */
    static void progress() throws Exception {
        // Lines that fit a row: every row is 29 bytes, so each page's first byte is known.
        StringBuilder sb = new StringBuilder();
        for (int i = 0; sb.length() < 2_000_000; i++) sb.append(String.format("%027d", i)).append(".\n");
        byte[] text = sb.toString().getBytes(UTF_8);
        App app = new App(book(text));
        same(0, tenths(app), "0,0% on the first page");
        int rows = app.page().size();
        long total = text.length;
        app.key(DOWN);
        same((int) (29L * rows * 1000 / total), tenths(app), "the second page");
        app.goTo("50");
        int first = Integer.parseInt(app.page().get(0).substring(0, 27));
        long at = 29L * first;
        same((int) (at * 1000 / total), tenths(app), "half way: tenths of the page's first byte");
        int before = tenths(app);
        int turns = 0;
        while (tenths(app) == before && turns < 1000) { app.key(DOWN); turns++; }
        check(turns < 200, "a tenth every few pages of a 2 MB book at 240x320: " + turns + " turns");
        app.goTo("100");
        same(1000, tenths(app), "100,0% on the last page");
        app.key(UP);
        int last = tenths(app);
        check(last >= 990 && last < 1000, "the page before the last is short of 100,0%: " + last);
        RecordStore.wipe();
    }

    /** Auto-paging on a fake clock: a turn per interval, kept like any turn, stopped by the end, the menu, 9 and pause. */
    static void autoPaging() throws Exception {
        File f = book(utf8(prose(40, 20000, "\n")));
        List<List<String>> pages = pagesOf(f);
        App app = new App(f);
        FakeClock clock = clock(app);
        app.key('9');
        check(app.status().contains("авто"), "9 starts it, the status says so: " + app.status());
        clock.advance(14999);
        same(pages.get(0), app.page(), "nothing turns before 15 s");
        clock.advance(1);
        same(pages.get(1), app.page(), "a turn at 15 s");
        clock.advance(15000);
        same(pages.get(2), app.page(), "and one more 15 s later");
        Lifecycle.pause(app.midlet);
        same(pages.get(2), new App(f).page(), "a page turned by it is kept like any turn");
        Lifecycle.start(app.midlet);
        app.key('9');
        clock.advance(10000);
        app.key(DOWN);
        clock.advance(14999);
        same(pages.get(3), app.page(), "a turn by hand: a full interval again");
        clock.advance(1);
        same(pages.get(4), app.page(), "then on at the interval");
        app.key('9');
        check(!app.status().contains("авто"), "9 stops it: " + app.status());
        TestKit.hold(app.canvas, '9', 3);
        check(app.status().contains("авто"), "a held 9 starts it once and leaves it on: " + app.status());
        app.key('9');
        clock.advance(60000);
        same(pages.get(4), app.page(), "stopped: no turns");

        app.key('9');
        app.key(SOFT1);
        clock.advance(60000);
        check(!app.menu().isEmpty(), "the menu stays open");
        app.key(SOFT2);
        same(pages.get(4), app.page(), "opening the menu stopped it");
        check(!app.status().contains("авто"), "and the status says so");

        // The interval from the menu, kept per book.
        app.command("Автолистание");
        same(Arrays.asList("Автолистание", "Стоп", "5 с", "10 с", "15 с", "20 с", "30 с", "45 с", "60 с"),
            app.menu(), "the intervals");
        same(3, app.selected(), "15 s offered first");
        app.pick("5 с");
        check(app.status().contains("авто"), "picking an interval starts it");
        clock.advance(5000);
        same(pages.get(5), app.page(), "a turn after 5 s");
        app.command("Автолистание");
        same(1, app.selected(), "5 s now offered");
        app.pick("Стоп");
        clock.advance(60000);
        same(pages.get(5), app.page(), "Стоп stops it");
        App again = new App(f);
        FakeClock other = clock(again);
        again.key('9');
        other.advance(5000);
        same(pages.get(6), again.page(), "the 5 s interval is kept for the book");

        // The end of the book stops it, and so does a pause.
        other.advance(5000L * pages.size());
        same(pages.get(pages.size() - 1), again.page(), "on to the last page");
        check(!again.status().contains("авто"), "stopped at the end");
        again.goTo("0");
        again.key('9');
        javax.microedition.midlet.Lifecycle.pause(again.midlet);
        other.advance(60000);
        same(pages.get(0), again.page(), "a pause stops it");
        Lifecycle.destroy(again.midlet);
        check(other.cancelled(), "the timer ends with the reader");
        RecordStore.wipe();
    }

    /** 1 and 3 leap ten pages, 5 turns forward, and the key help says what each key does, truthfully. */
    static void keyHelp() throws Exception {
        File f = book(utf8(chapters(70, 9, 8000)));
        List<List<String>> pages = pagesOf(f);
        App app = new App(f);
        app.key('3');
        same(pages.get(10), app.page(), "3: ten pages on");
        app.key('3');
        app.key('1');
        same(pages.get(10), app.page(), "1: ten pages back");
        same(pages.get(10), new App(f).page(), "the leap is kept");
        app.goTo("0");
        app.key('1');
        same(pages.get(0), app.page(), "1 at the start stays there");
        app.goTo("100");
        List<String> end = app.page();
        app.key('3');
        same(end, app.page(), "3 at the end stays there");

        app.command("Клавиши");
        List<String> help = app.menu();
        same("Клавиши", help.get(0), "the key help");
        help = help.subList(1, help.size());
        check(helpDone(f, pages, help, "a phone", false) >= 15, "keys checked on a phone");
        // Each emulator's keypad, with its own codes, game actions and names, after one press of
        // its select key, which a user makes before any other and which tells the keypad.
        for (int e = 0; e < TestKit.EMULATORS.length; e++) {
            TestKit.emulator(e);
            helpDone(f, pages, help, TestKit.EMULATORS[e], true);
        }
        TestKit.maker(0);
    }

    /** Presses every key each help line names, from page 20, and checks it does its job. */
    static int helpDone(File f, List<List<String>> pages, List<String> help, String pad, boolean select)
            throws Exception {
        // Each line: what it names, done from page 20, must do what it says.
        Object[][] does = {
            { "назад", 19 }, { "вперёд", 21 }, { "-10 страниц", 10 }, { "+10 страниц", 30 },
        };
        int checked = 0;
        for (String line : help) {
            // a heading of the lines below it
            if (line.endsWith(":")) continue;
            int colon = line.lastIndexOf(": ");
            check(colon > 0, "a help line names keys and a job: " + line);
            String job = line.substring(colon + 2);
            for (String name : line.substring(0, colon).split(", ")) {
                App app = new App(f);
                clock(app);
                if (select) app.key(TestKit.code(TestKit.SELECT));
                // Перейти to 0 taken with the left soft key: FreeJ2ME's Standard select is digit 5
                app.command("Перейти");
                app.key('0');
                app.key(TestKit.code(TestKit.SOFT_LEFT));
                app.key('3');
                app.key('3');
                int bookmarks = markCount(app);
                int before = tenths(app);
                press(app, name);
                settle();
                String what = pad + ": " + line + " (" + name + ")";
                boolean known = false;
                for (Object[] d : does) {
                    if (job.equals(d[0])) {
                        same(pages.get((Integer) d[1]), app.page(), what);
                        known = true;
                    }
                }
                if (job.equals("закладка")) {
                    same(bookmarks + 1, markCount(app), what);
                    known = true;
                } else if (job.equals("авто")) {
                    check(app.status().contains("авто"), what);
                    app.key('9');
                    known = true;
                } else if (job.equals("след. глава") || job.equals("пред. глава")) {
                    String top = app.page().get(0);
                    check(top.startsWith("Глава ") && (tenths(app) > before) == job.startsWith("след"), what + ": " + top);
                    known = true;
                } else if (job.equals("меню")) {
                    same("Меню", app.menu().get(0), what);
                    known = true;
                }
                check(known, "a job the test knows: " + what);
                checked++;
                RecordStore.wipe();
            }
        }
        return checked;
    }

    /** The rows of page text drawn: text above the bar, or anywhere when full screen hides it. */
    static List<Graphics.Op> rowOps(Graphics g) {
        int top = Integer.MAX_VALUE;
        for (Graphics.Op op : g.ops) if (op.kind.equals("line") && op.h == 0) top = op.y;
        List<Graphics.Op> out = new ArrayList<>();
        for (Graphics.Op op : g.ops) {
            if (op.kind.equals("rect")) break;
            if (op.kind.equals("text") && op.y < top) out.add(op);
        }
        return out;
    }

    static List<String> texts(List<Graphics.Op> ops) {
        List<String> out = new ArrayList<>();
        for (Graphics.Op op : ops) out.add(op.text);
        return out;
    }

    static boolean hasBar(App app) {
        for (Graphics.Op op : app.paint().ops) if (op.kind.equals("line") && op.h == 0) return true;
        return false;
    }

    /**
     * "Полный экран" hides the bar, more rows take its room, and the menu is at
     * hand as before; "Интервал" sets rows apart; "Цвет" Сепия. All kept per book,
     * all fitting 128x160 in every font.
     */
    static void looks() throws Exception {
        String text = prose(41, 30000, "\n");
        File f = book(utf8(text));
        App app = new App(f);
        List<String> upright = app.page();
        app.choose("Полный экран", 1);
        check(!hasBar(app), "full screen: no bar");
        List<String> full = texts(rowOps(app.paint()));
        same(rows(320, 1), full.size(), "full screen: rows down to the screen's foot");
        sameLines(wrap(text, fit(240, 1)).subList(0, full.size()), full, "full screen: the text as before");
        check(full.size() > upright.size(), "more rows than with the bar: " + full.size());
        app.key(SOFT1);
        mainMenu(app, "full screen: the soft key opens the menu");
        app.key(SOFT2);
        check(!hasBar(app), "and the bar goes with it");
        TestKit.tap(app.canvas, 10, 318);
        mainMenu(app, "full screen: a tap at the foot opens the menu");
        app.key(SOFT2);
        app.key('7');
        check(hasBar(app) && app.status().contains("+ закладка"), "the note still shows: " + app.status());
        Graphics g = app.paint();
        int bar = App.statusTop(g);
        for (Graphics.Op op : rowOps(g)) check(op.y + op.h <= bar, "no row cut by the note's bar: " + op);
        app.key(DOWN);
        check(!hasBar(app), "gone with the next key");
        List<List<String>> pages = new ArrayList<>();
        app.goTo("0");
        app.key(SOFT1);
        app.key(SOFT2);
        pages.add(texts(rowOps(app.paint())));
        for (int i = 0; i < 200 && app.key(DOWN); i++) pages.add(texts(rowOps(app.paint())));
        sameLines(paged(wrap(text, fit(240, 1)), pages), flat(pages), "full screen: every row, page by page");
        app.leave();
        app = new App(f);
        check(!hasBar(app), "full screen kept for the book");
        app.choose("Полный экран", 0);
        check(hasBar(app), "and off again");
        RecordStore.wipe();

        // "Интервал": 0, 1 or 2 pixels between rows.
        for (int sp = 0; sp < 3; sp++) {
            app = new App(f);
            app.command("Интервал");
            same(List.of("Интервал", "Обычный", "+1", "+2"), app.menu(), "the spacings");
            app.pick(app.menu().get(sp + 1));
            List<Graphics.Op> ops = rowOps(app.paint());
            int lineH = HEIGHT[1] + HEIGHT[1] / 8 + sp;
            same(lineH, ops.get(1).y - ops.get(0).y, "spacing " + sp + ": rows apart");
            same((App.statusTop(app.paint()) - MARGIN + HEIGHT[1] / 8) / lineH, ops.size(), "spacing " + sp + ": rows");
            app.leave();
            app = new App(f);
            app.command("Интервал");
            same(sp, app.selected(), "spacing " + sp + " kept");
            app.key(SOFT2);
            RecordStore.wipe();
        }

        // "Цвет" Сепия: warm paper, dark ink; the bar's text at 7:1 and more; kept, and day to an older reader.
        app = new App(f);
        app.command("Цвет");
        same(List.of("Цвет", "День", "Ночь", "Сепия"), app.menu(), "the colours");
        app.pick("Сепия");
        g = app.paint();
        int paper = g.ops.get(0).color;
        check((paper >> 16 & 255) > (paper & 255) + 20 && brightness(paper) > 200, "sepia paper: " + Integer.toHexString(paper));
        checkContrast(app, "sepia");
        for (Graphics.Op op : g.ops) {
            if (op.kind.equals("text")) {
                double a = luminance(op.color), b = luminance(paper);
                check((Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05) >= 7, "sepia: 7:1 at least: " + op);
            }
        }
        app.leave();
        same((byte) 0, records("place").get(0)[21], "an older reader reads sepia as day");
        app = new App(f);
        same(paper, app.paint().ops.get(0).color, "sepia kept");
        RecordStore.wipe();

        // The time beside the percent where the title keeps twice its room; drawn again every half minute.
        app = new App(f);
        String shown = app.bar();
        Matcher m = Pattern.compile("^Меню\\|(\\d\\d):(\\d\\d) 0,0%\\|" + TITLE + "\\|$").matcher(shown);
        check(m.find(), "240 wide: the time beside the percent: " + shown);
        if (m.find(0)) {
            java.util.Calendar now = java.util.Calendar.getInstance();
            int diff = Math.abs(now.get(java.util.Calendar.HOUR_OF_DAY) * 60 + now.get(java.util.Calendar.MINUTE)
                - Integer.parseInt(m.group(1)) * 60 - Integer.parseInt(m.group(2)));
            check(diff <= 1 || diff == 1439, "the phone's time: " + shown);
        }
        FakeClock clock = clock(app);
        int painted = TestKit.repaints(app.canvas);
        clock.advance(30000);
        check(TestKit.repaints(app.canvas) > painted, "drawn again after half a minute");
        app.key('7');
        check(!app.bar().matches(".*\\d\\d:\\d\\d.*"), "a note stands alone: " + app.bar());
        check(!new App(f, 128, 160, false).bar().matches(".*\\d\\d:\\d\\d.*"), "128 wide: the title keeps the room");
        RecordStore.wipe();

        // All of it at 128x160 in every font: on the screen, the bar's texts apart.
        for (int font = 0; font < 3; font++) {
            app = new App(f, 128, 160, false);
            if (font != 1) app.choose("Шрифт", font);
            app.choose("Интервал", 2);
            app.choose("Цвет", 2);
            app.choose("Полный экран", 1);
            for (String k : new String[] { "page", "note", "menu" }) {
                if (k.equals("note")) app.key('7');
                if (k.equals("menu")) app.key(SOFT1);
                g = app.paint();
                for (Graphics.Op op : g.ops) {
                    if (op.kind.equals("text")) {
                        check(op.x >= 0 && op.y >= 0 && op.x + op.w <= 128 && op.y + op.h <= 160,
                            "128x160, font " + font + ", " + k + ": on the screen: " + op);
                    }
                }
                noHalfRows(g, "128x160, font " + font + ", " + k);
            }
            app.key(SOFT2);
            RecordStore.wipe();
        }
    }

    static int markCount(App app) {
        app.command("Закладки");
        int n = app.menu().size() - 2;
        app.key(TestKit.code(TestKit.SOFT_RIGHT));
        return n;
    }

    /** Presses a key as the help names it, or taps where it says. */
    static void press(App app, String name) {
        int w = 240, h = 320;
        switch (name) {
            // the keypad played: a phone's, or an emulator's own codes
            case "Вверх": app.key(TestKit.code(TestKit.UP)); break;
            case "Вниз": app.key(TestKit.code(TestKit.DOWN)); break;
            case "Влево": case "влево": app.key(TestKit.code(TestKit.LEFT)); break;
            case "Вправо": case "вправо": app.key(TestKit.code(TestKit.RIGHT)); break;
            case "Центр": app.key(TestKit.code(TestKit.SELECT)); break;
            case "Меню": app.key(TestKit.code(TestKit.SOFT_LEFT)); break;
            case "Вверху": TestKit.tap(app.canvas, w / 2, 10); break;
            case "Внизу": TestKit.tap(app.canvas, w / 2, App.statusTop(app.paint()) - 5); break;
            case "Полоса": TestKit.tap(app.canvas, w / 2, h - 3); break;
            default:
                if (name.length() != 1) throw new AssertionError("a key the test cannot press: " + name);
                app.key(name.charAt(0));
        }
    }

    static final Charset UTF_8 = Charset.forName("UTF-8");
}
