import java.io.File;
import java.util.List;
import javax.microedition.lcdui.TestKit;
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
        }
        for (int round = 0; round < 2; round++) {
            for (int i = 0; i < books.length; i++) {
                same(want.get(i), new App(books[i]).page(), "the " + names[i] + " book keeps its place, round " + round);
            }
        }
        // Twenty books more: the newest 16 stay, found by walking record ids.
        for (int k = 0; k < 20; k++) new App(book(utf8(prose(200 + k, 3000, "\n")))).key(DOWN);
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
        same("Меню|Память полна|", app.status(), "a store with no room says so");
        same(pages.get(0), app.page(), "and the book opens");
        app.key(DOWN);
        same(pages.get(1), app.page(), "it turns on");
        check(!app.status().contains("Память"), "said once, gone with the next key: " + app.status());
        app.key('7');
        check(app.status().contains("+ закладка"), "a bookmark for this reading: " + app.status());
        app.key(DOWN);
        check(!app.status().contains("Память"), "not said again: " + app.status());
        same(pages.get(0), new App(f).page(), "nothing kept");

        // Room for one record: the book's place is kept; a second book finds it full.
        RecordStore.wipe();
        RecordStore.capacity = 40;
        app = new App(f);
        for (int i = 0; i < 3; i++) app.key(DOWN);
        same(pages.get(3), new App(f).page(), "the place is kept in a store with room for it");
        App other = new App(book(utf8(prose(64, 30000, "\n"))));
        check(other.status().contains("Память полна"), "the second book finds no room: " + other.status());
        other.key(DOWN);
        same(pages.get(3), new App(f).page(), "the first book still opens at its place");
        RecordStore.capacity = 65536;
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
}
