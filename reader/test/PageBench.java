import java.io.File;
import java.nio.charset.StandardCharsets;
import javax.microedition.lcdui.TestKit;
import javax.microedition.rms.RecordStore;

/**
 * Times page turns of a 2 MB book in the test runtime, forward and back, so that two reader
 * jars can be compared on one machine. Not a test: its figures depend on the machine.
 *
 * Usage: PageBench path/to/Fobrent.jar WORKDIR
 */
public class PageBench {
    public static void main(String[] args) throws Exception {
        ReaderTest.readerJar = new File(args[0]);
        ReaderTest.work = new File(args[1]);
        ReaderTest.work.mkdirs();
        javax.microedition.midlet.MIDlet.PROPERTIES.put("MIDlet-Name", ReaderTest.TITLE);
        File book = ReaderTest.book(ReaderTest.prose(1, 1_100_000, "\r\n").getBytes(StandardCharsets.UTF_8));
        int turns = 3000;
        long bestForward = Long.MAX_VALUE, bestBack = Long.MAX_VALUE;
        for (int round = 0; round < 5; round++) {
            RecordStore.wipe();
            ReaderTest.App app = new ReaderTest.App(book);
            app.paint();
            long t0 = System.nanoTime();
            for (int i = 0; i < turns; i++) {
                TestKit.key(app.canvas, ReaderTest.DOWN);
                TestKit.paint(app.canvas);
            }
            long t1 = System.nanoTime();
            for (int i = 0; i < turns; i++) {
                TestKit.key(app.canvas, ReaderTest.UP);
                TestKit.paint(app.canvas);
            }
            long t2 = System.nanoTime();
            bestForward = Math.min(bestForward, (t1 - t0) / turns);
            bestBack = Math.min(bestBack, (t2 - t1) / turns);
        }
        System.out.println("page forward: " + bestForward / 1000 + " us, page back: " + bestBack / 1000
            + " us (best of 5 rounds of " + turns + " turns, 240x320)");
    }
}
