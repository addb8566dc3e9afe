import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import javax.microedition.lcdui.TestKit;
import javax.microedition.midlet.Lifecycle;
import javax.microedition.rms.RecordStore;

/**
 * The reader on clients with faults of their own: record enumerations that
 * never move on, a record store that fills up, callSerially that queues a
 * task or runs it again and again.
 *
 * Usage: ClientTest GROUP path/to/Fobrent.jar WORKDIR
 */
public class ClientTest extends FeatureTest {
    public static void main(String[] args) throws Exception {
        begin(args);
        switch (args[0]) {
            case "stores": stores(); full(); break;
            case "ticks": ticks(); break;
            case "keypads": keypads(); break;
            case "writes": writes(); break;
            default: throw new IllegalArgumentException(args[0]);
        }
        finish();
    }

    /** Three books in the store every book shares, on an enumeration that never moves on. */
    static void stores() throws Exception {
        boolean was = RecordStore.stuck;
        RecordStore.stuck = true;
        File[] books = { book(utf8(prose(60, 30000, "\n"))), book(utf8(prose(61, 30000, "\n"))),
            book(utf8(prose(62, 30000, "\n"))) };
        String[] names = { "first", "second", "third" };
        List<List<String>> want = new java.util.ArrayList<>();
        for (int i = 0; i < books.length; i++) {
            App app = new App(books[i]);
            same(0, app.percent(), "the " + names[i] + " book opens at its start");
            for (int k = 0; k <= 2 * i + 1; k++) app.key(DOWN);
            want.add(app.page());
            app.leave();
        }
        for (int round = 0; round < 2; round++) {
            for (int i = 0; i < books.length; i++) {
                same(want.get(i), new App(books[i]).page(), "the " + names[i] + " book keeps its place, round " + round);
            }
        }
        // Twenty books more: the newest 16 stay, found by walking record ids.
        for (int k = 0; k < 20; k++) {
            App o = new App(book(utf8(prose(200 + k, 3000, "\n"))));
            o.key(DOWN);
            o.leave();
        }
        int kept = records(RecordStore.listRecordStores()[0]).size();
        same(16, kept, "records kept");
        same(0, new App(books[0]).percent(), "the oldest book was let go");
        RecordStore.stuck = was;
        RecordStore.wipe();
    }

    /** A full store: the book reads on, and the bar says so once. */
    static void full() throws Exception {
        File f = book(utf8(prose(63, 30000, "\n")));
        List<List<String>> pages = pagesOf(f);
        RecordStore.capacity = 0;
        App app = new App(f);
        same("Меню|0,0%|" + TITLE + "|", app.status(), "opening writes nothing, so it finds nothing");
        same(pages.get(0), app.page(), "and the book opens");
        app.key(DOWN);
        same(pages.get(1), app.page(), "it turns on");
        app.key('7');
        same("Меню|Память полна|", app.status(), "the first write finds no room and says so");
        app.key(DOWN);
        check(!app.status().contains("Память"), "said once, gone with the next key: " + app.status());
        app.key('7');
        check(app.status().contains("+ закладка"), "not said again; a bookmark for this reading: " + app.status());
        same(2, markCount(app), "both bookmarks listed for this reading");
        app.leave();
        same(pages.get(0), new App(f).page(), "nothing kept");

        // Room for one record: the book's place is kept; a second book finds it full.
        RecordStore.wipe();
        RecordStore.capacity = 40;
        app = new App(f);
        for (int i = 0; i < 3; i++) app.key(DOWN);
        app.leave();
        same(pages.get(3), new App(f).page(), "the place is kept in a store with room for it");
        App other = new App(book(utf8(prose(64, 30000, "\n"))));
        other.key(DOWN);
        other.leave();
        check(other.status().contains("Память полна"), "the second book finds no room: " + other.status());
        same(pages.get(3), new App(f).page(), "the first book still opens at its place");
        RecordStore.capacity = 65536;
        RecordStore.wipe();
    }

    /** The next record id the place store would give. */
    static int nextId() throws Exception {
        RecordStore rs = RecordStore.openRecordStore("place", true);
        int n = rs.getNextRecordID();
        rs.closeRecordStore();
        return n;
    }

    /**
     * A store lives in flash: opening writes nothing; turns are written every
     * tenth and once the keys rest 30 s; a jump, a leap, a bookmark, a pause and
     * exit at once; the book's record is rewritten in place, and moved to the
     * newest id only when another book was read since.
     */
    static void writes() throws Exception {
        File f = book(utf8(prose(66, 150000, "\n")));
        List<List<String>> pages = pagesOf(f);
        RecordStore.writes = 0;
        App app = new App(f);
        FakeClock clock = clock(app);
        same(0, RecordStore.writes, "opening writes nothing");
        for (int i = 0; i < 25; i++) app.key(DOWN);
        same(2, RecordStore.writes, "25 turns: written at the 10th and the 20th");
        clock.advance(29999);
        same(2, RecordStore.writes, "not before the keys rest 30 s");
        clock.advance(1);
        same(3, RecordStore.writes, "30 s after the last turn");
        clock.advance(120000);
        same(3, RecordStore.writes, "and once");
        same(pages.get(25), new App(f).page(), "the place written");
        Object[][] saves = { { "a jump", "goto" }, { "a leap of ten pages", "3" }, { "a bookmark", "7" },
            { "a pause", "pause" }, { "exit", "exit" } };
        int w = RecordStore.writes;
        for (Object[] s : saves) {
            app.key(DOWN);
            String k = (String) s[1];
            if (k.equals("goto")) app.goTo("20");
            else if (k.equals("pause")) Lifecycle.pause(app.midlet);
            else if (k.equals("exit")) app.leave();
            else app.key(k.charAt(0));
            same(++w, RecordStore.writes, s[0] + ": written at once");
        }
        int id = nextId();
        for (int i = 0; i < 6; i++) {
            app = new App(f);
            same(w, RecordStore.writes, "opening writes nothing, however often");
            for (int k = 0; k < 10; k++) app.key(DOWN);
            same(++w, RecordStore.writes, "the tenth turn written");
        }
        same(id, nextId(), "rewritten in place: no new record id");
        // another book read since: this one's record moves to the newest id once
        App other = new App(book(utf8(prose(67, 30000, "\n"))));
        other.leave();
        w = RecordStore.writes;
        new App(f);
        same(w + 2, RecordStore.writes, "moved to the newest id: added and the old one deleted");
        new App(f);
        same(w + 2, RecordStore.writes, "then read in place");
        // auto-paging's turns are turns too
        app = new App(f);
        clock = clock(app);
        w = RecordStore.writes;
        app.key('9');
        clock.advance(15000 * 20);
        same(w + 2, RecordStore.writes, "20 ticks of auto-paging: 2 writes");
        RecordStore.wipe();
    }

    /** Auto-paging turns one page per tick, whether the client queues the tick or runs it again and again. */
    static void ticks() throws Exception {
        File f = book(utf8(prose(65, 30000, "\n")));
        List<List<String>> pages = pagesOf(f);
        boolean was = TestKit.repeats;
        for (boolean repeats : new boolean[] { false, true }) {
            TestKit.repeats = repeats;
            String mode = repeats ? "a client that runs a task again and again" : "a client that queues";
            App app = new App(f);
            FakeClock clock = clock(app);
            app.key('9');
            clock.advance(15000);
            same(pages.get(1), app.page(), mode + ": one turn at 15 s");
            for (int i = 0; i < 5; i++) TestKit.events();
            same(pages.get(1), app.page(), mode + ": the tick turns no more however often it runs");
            clock.advance(15000);
            same(pages.get(2), app.page(), mode + ": the next tick turns one more");
            // A tick waiting on the event thread while a page is turned by hand.
            clock.tick(15000);
            app.key(DOWN);
            same(pages.get(3), app.page(), mode + ": the turn by hand, not the tick queued before it");
            TestKit.events();
            same(pages.get(3), app.page(), mode + ": the late tick does nothing");
            clock.advance(14999);
            same(pages.get(3), app.page(), mode + ": a full interval after the turn by hand");
            clock.advance(1);
            same(pages.get(4), app.page(), mode + ": then on");
            // A tick queued before the menu opened.
            clock.tick(15000);
            app.key(SOFT1);
            app.key(SOFT2);
            same(pages.get(4), app.page(), mode + ": the menu stops it, the tick queued before it too");
            RecordStore.wipe();
        }
        TestKit.repeats = was;

        // Nothing to turn on the last page, or in a book of one page.
        App app = new App(f);
        app.goTo("100");
        app.key('9');
        check(!app.status().contains("авто"), "not started on the last page: " + app.status());
        app = new App(book(utf8("Одна страница.")));
        app.key('9');
        check(!app.status().contains("авто"), "not started in a one-page book: " + app.status());
        RecordStore.wipe();
    }

    /** A key of the keypad played: TestKit.UP ... TestKit.SOFT_RIGHT. */
    static int k(int key) { return TestKit.code(key); }

    /** "Перейти" with the digits typed, then the left soft key, whatever select sends. */
    static void go(App app, String digits) {
        app.command("Перейти");
        for (char c : digits.toCharArray()) app.key(c);
        app.key(k(TestKit.SOFT_LEFT));
    }

    /** Whether code is a digit: FreeJ2ME's Standard map sends digits for the arrows and select. */
    static boolean digit(int code) { return code >= '0' && code <= '9'; }

    /**
     * Every emulator keypad drives the page, the menu, a chooser, "Перейти",
     * "Найти", "Оглавление" and "Клавиатура": a table of keypads and jobs. On
     * FreeJ2ME's Motorola and Siemens maps the keys are the maker's from the
     * first key only that keypad has; select is such a key on both.
     */
    static void keypads() throws Exception {
        String text = chapters(96, 3, 6000).replace("Глава 2\n\n", "Глава 2\n\nОн вышел в лес 12 раз.\n");
        File f = book(utf8(text));
        List<List<String>> pages = pagesOf(f);
        List<String> failed = new ArrayList<>();
        for (int e = 0; e < TestKit.EMULATORS.length; e++) {
            TestKit.emulator(e);
            String pad = TestKit.EMULATORS[e];
            App app = new App(f);
            int before = failures;
            // the page: select, the arrows
            app.key(k(TestKit.SELECT));
            same(pages.get(1), app.page(), pad + ": select turns on");
            Object[][] turns = { { "Up", TestKit.UP, 0 }, { "Down", TestKit.DOWN, 1 }, { "Left", TestKit.LEFT, 0 },
                { "Right", TestKit.RIGHT, 1 } };
            for (Object[] t : turns) {
                app.key(k((Integer) t[1]));
                same(pages.get((Integer) t[2]), app.page(), pad + ": " + t[0] + " on the page");
            }
            // the menu: the soft keys, the arrows, select, and 2/8/5 by their codes
            app.key(k(TestKit.SOFT_LEFT));
            mainMenu(app, pad + ": the left soft key opens the menu");
            app.key(k(TestKit.DOWN));
            same(1, app.selected(), pad + ": Down in the menu");
            app.key(k(TestKit.UP));
            same(0, app.selected(), pad + ": Up in the menu");
            app.key('8');
            app.key('8');
            same(2, app.selected(), pad + ": 8 in the menu");
            app.key('2');
            same(1, app.selected(), pad + ": 2 in the menu");
            app.key(k(TestKit.RIGHT));
            check(app.selected() > 1, pad + ": Right pages the menu down: " + app.selected());
            app.key(k(TestKit.LEFT));
            same(0, app.selected(), pad + ": Left pages it up to the top");
            app.key(k(TestKit.SOFT_RIGHT));
            same(List.of(), app.menu(), pad + ": the right soft key closes it");
            same(pages.get(1), app.page(), pad + ": the page as it was");
            app.key('0');
            app.key('8');
            app.key('5');
            settle();
            same("Оглавление", app.menu().isEmpty() ? app.status() : app.menu().get(0), pad + ": 5 picks");
            app.key(k(TestKit.SOFT_RIGHT));
            // a chooser
            app.choose("Шрифт", 2);
            app.command("Шрифт");
            same(2, app.selected(), pad + ": Шрифт Крупный");
            app.pick("Средний");
            // "Перейти": the arrows step where they are no digits, digits type, the left soft key goes
            app.command("Перейти");
            int offered = app.offered();
            if (!digit(k(TestKit.UP))) {
                int[][] steps = { { TestKit.UP, 1 }, { TestKit.RIGHT, 10 }, { TestKit.LEFT, -10 }, { TestKit.DOWN, -1 } };
                for (int[] st : steps) {
                    app.key(k(st[0]));
                    offered += st[1];
                    same(offered, app.offered(), pad + ": Перейти, step " + st[1]);
                }
            }
            app.key(k(TestKit.SOFT_RIGHT));
            app.command("Перейти");
            app.key('3');
            app.key('7');
            same(37, app.offered(), pad + ": Перейти typed");
            app.key(k(TestKit.SOFT_LEFT));
            same(37, app.percent(), pad + ": Перейти 37");
            if (!digit(k(TestKit.SELECT))) {
                app.goTo("20");
                same(20, app.percent(), pad + ": Перейти 20 by select");
            }
            go(app, "0");
            // "Найти": words, a space and digits, # twice in a row; Left drops a letter; soft key or select searches
            for (int by : new int[] { TestKit.SOFT_LEFT, TestKit.SELECT }) {
                if (digit(k(by))) continue;
                go(app, "0");
                app.command("Найти");
                for (char c : "44443366".toCharArray()) app.key(c);
                app.key('1');
                app.key(digit(k(TestKit.LEFT)) ? '*' : k(TestKit.LEFT));
                for (char c : "0##12".toCharArray()) app.key(c);
                check(app.menu().contains("лес 12_"), pad + ": typed: " + app.menu());
                app.key(k(by));
                settle();
                check(app.page().get(0).startsWith("Он вышел в лес 12"), pad + ": found by " + by + ": " + app.page());
            }
            // "Оглавление": picked with the arrows and select
            app.command("Оглавление");
            settle();
            app.pick(app.menu().get(2));
            same("Глава 2", app.page().get(0), pad + ": a heading picked");
            // every other chooser and list: reached, moved in, left
            for (String menu : new String[] { "Закладки", "Цвет", "Интервал", "Полный экран", "Кодировка", "Абзацы",
                    "Автолистание", "Подсветка", "Поворот", "Клавиши" }) {
                app.command(menu);
                same(menu, app.menu().get(0), pad + ": " + menu + " opened");
                int at = app.selected();
                app.key(k(TestKit.DOWN));
                check(app.selected() != at || app.menu().size() == 2, pad + ": " + menu + ": Down moves");
                app.key(k(TestKit.SOFT_RIGHT));
                same(List.of(), app.menu(), pad + ": " + menu + " left");
            }
            // "Клавиатура"
            app.command("Клавиатура");
            same(List.of("Клавиатура", "Авто", "Nokia", "Motorola", "Siemens"), app.menu(), pad + ": Клавиатура");
            same(0, app.selected(), pad + ": Авто in force");
            app.key(k(TestKit.SOFT_RIGHT));
            if (failures > before) failed.add(pad);
            RecordStore.wipe();
        }
        same(List.of(), failed, "keypads with a job undone");

        // Motorola's keypad told by the platform: Down is Down from the first key on.
        TestKit.emulator(3);
        System.setProperty("microedition.platform", "MOT-V3");
        App moto = new App(f);
        check(moto.key(k(TestKit.DOWN)) && moto.menu().isEmpty(), "a Motorola platform: Down turns the page at once");
        same(pages.get(1), moto.page(), "the next page");
        System.clearProperty("microedition.platform");
        RecordStore.wipe();

        // Motorola's keypad set by hand: Down is Down from the first key on, in the next book too.
        TestKit.emulator(3);
        App app = new App(f);
        app.key(k(TestKit.SOFT_LEFT));
        app.key(k(TestKit.SOFT_RIGHT));
        app.choose("Клавиатура", 2);
        app = new App(book(utf8(text)));
        check(app.key(k(TestKit.DOWN)) && app.menu().isEmpty(), "Motorola set by hand: Down turns the page at once");
        same(pages.get(1), app.page(), "kept per phone");
        app.command("Клавиатура");
        same(2, app.selected(), "Motorola in force");
        app.key(k(TestKit.SOFT_RIGHT));
        RecordStore.wipe();
        TestKit.maker(0);
    }
}
