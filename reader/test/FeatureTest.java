import java.io.File;
import java.lang.reflect.Field;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.Timer;
import java.util.TimerTask;
import javax.microedition.lcdui.TestKit;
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
        readerJar = new File(args[1]);
        work = new File(args[2]);
        work.mkdirs();
        MIDlet.PROPERTIES.put("MIDlet-Name", TITLE);
        switch (args[0]) {
            case "paragraphs": paragraphs(); guess(); paging(); break;
            case "autopage": autoPaging(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("ok");
    }

    // ---- reaching inside the reader where no key shows a state

    static Object field(Object o, String name) throws Exception {
        for (Class<?> c = o.getClass(); c != null; c = c.getSuperclass()) {
            try {
                Field f = c.getDeclaredField(name);
                f.setAccessible(true);
                return f.get(o);
            } catch (NoSuchFieldException e) {
                // look in the superclass
            }
        }
        throw new AssertionError("no field " + name + " in " + o.getClass());
    }

    static boolean joining(App app) throws Exception {
        return (Boolean) field(field(app.canvas, "join"), "on");
    }

    static void set(Object o, String name, Object value) throws Exception {
        for (Class<?> c = o.getClass(); c != null; c = c.getSuperclass()) {
            try {
                Field f = c.getDeclaredField(name);
                f.setAccessible(true);
                f.set(o, value);
                return;
            } catch (NoSuchFieldException e) {
                // look in the superclass
            }
        }
        throw new AssertionError("no field " + name + " in " + o.getClass());
    }

    /** A timer on a clock of the test's own: time moves only when the test says so. */
    static final class FakeClock extends Timer {
        long now;
        boolean cancelled;
        final List<long[]> due = new ArrayList<>();
        final List<TimerTask> tasks = new ArrayList<>();

        FakeClock() {
            super(true);
        }

        @Override
        public void schedule(TimerTask task, long delay, long period) {
            if (cancelled) throw new IllegalStateException("timer cancelled");
            tasks.add(task);
            due.add(new long[] { now + delay, period });
        }

        @Override
        public void schedule(TimerTask task, long delay) { schedule(task, delay, 0); }

        @Override
        public void scheduleAtFixedRate(TimerTask task, long delay, long period) { schedule(task, delay, period); }

        @Override
        public void cancel() {
            cancelled = true;
            super.cancel();
        }

        /** Moves the clock on by ms, running each task whose time comes, in order. */
        void advance(long ms) {
            long until = now + ms;
            while (!cancelled) {
                int next = -1;
                for (int i = 0; i < due.size(); i++) {
                    if (due.get(i)[0] <= until && (next < 0 || due.get(i)[0] < due.get(next)[0])) next = i;
                }
                if (next < 0) break;
                long[] d = due.get(next);
                now = d[0];
                if (d[1] > 0) d[0] += d[1]; else d[0] = Long.MAX_VALUE;
                tasks.get(next).run();
            }
            now = until;
        }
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
            { "a short line without a sentence end joins", "Глава первая\nТекст", "Глава первая Текст" },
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
        List<String> joinedPreamble = wrap(preamble.replace('\n', ' ').trim(), maxChars(240, 1));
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
                    sameLines(trimmed(wrap(want, maxChars(240, 1))), got.subList(blank + 1, got.size()), name);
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
            for (int[] sizes : new int[][] { { 240, 320 }, { 128, 160 } }) {
                String name = "newline " + nl.replace("\r", "CR").replace("\n", "LF") + " at " + sizes[0] + "x" + sizes[1];
                App app = new App(book(bytes), sizes[0], sizes[1], false);
                check(joining(app), name + ": joining on");
                List<List<String>> forward = app.readOn();
                same(text.replaceAll("\\s", ""), String.join("", flat(forward)).replaceAll("\\s", ""),
                    name + ": all text, in order");
                int unjoined = wrap(text, maxChars(sizes[0], 1)).size();
                check(flat(forward).size() * 10 < unjoined * 9, name + ": joined rows " + flat(forward).size() + " of " + unjoined);
                for (int i = forward.size() - 2; i >= 0; i--) {
                    check(app.key(UP), name + ": back from page " + (i + 1));
                    List<String> p = app.page();
                    if (!forward.get(i).equals(p)) {
                        same(forward.get(i), p, name + ": page " + i + " going back");
                        break;
                    }
                }
                check(!app.key(UP), name + ": back stops at the first page");
                RecordStore.wipe();
            }
        }
    }

    /** Auto-paging on a fake clock: a turn per interval, kept like any turn, stopped at the end. */
    static void autoPaging() throws Exception {
        File f = book(utf8(prose(40, 20000, "\n")));
        List<List<String>> pages = new App(f).readOn();
        RecordStore.wipe();
        App app = new App(f);
        FakeClock clock = new FakeClock();
        set(app.canvas, "timer", clock);
        startAuto(app);
        int seconds = (Integer) field(app.canvas, "seconds");
        clock.advance(seconds * 1000L - 1);
        same(pages.get(0), app.page(), "nothing turns before the interval");
        clock.advance(1);
        same(pages.get(1), app.page(), "a turn at the interval");
        clock.advance(seconds * 1000L);
        same(pages.get(2), app.page(), "and one more an interval later");
        same(pages.get(2), new App(f).page(), "the place is kept");
        clock.advance(seconds * 1000L * pages.size());
        same(pages.get(pages.size() - 1), app.page(), "the last page");
        check(field(app.canvas, "pager") == null, "auto-paging stops at the end");
        RecordStore.wipe();
    }

    static void startAuto(App app) throws Exception {
        java.lang.reflect.Method m = app.canvas.getClass().getDeclaredMethod("autoPage", boolean.class);
        m.setAccessible(true);
        m.invoke(app.canvas, true);
    }

    static final Charset UTF_8 = Charset.forName("UTF-8");
}
