package javax.microedition.lcdui;

import java.util.ArrayList;
import java.util.List;
import java.util.TimerTask;

/**
 * Stands in for java.util.Timer in the reader's classes (the test loader
 * renames the class in them): time moves only when a test says so.
 */
public final class TestTimer {
    private static final List<TestTimer> ALL = new ArrayList<>();

    private final ClassLoader owner;
    private final List<TimerTask> tasks = new ArrayList<>();
    private final List<long[]> due = new ArrayList<>();
    private long now;
    private boolean cancelled;

    public TestTimer() {
        owner = StackWalker.getInstance(StackWalker.Option.RETAIN_CLASS_REFERENCE).getCallerClass().getClassLoader();
        synchronized (ALL) { ALL.add(this); }
    }

    public void schedule(TimerTask task, long delay, long period) {
        if (cancelled) throw new IllegalStateException("timer cancelled");
        if (delay < 0 || period <= 0) throw new IllegalArgumentException("delay " + delay + ", period " + period);
        tasks.add(task);
        due.add(new long[] { now + delay, period });
    }

    public void schedule(TimerTask task, long delay) {
        if (cancelled) throw new IllegalStateException("timer cancelled");
        tasks.add(task);
        due.add(new long[] { now + delay, 0 });
    }

    public void scheduleAtFixedRate(TimerTask task, long delay, long period) { schedule(task, delay, period); }

    public void cancel() { cancelled = true; }

    /** The timers the reader loaded by l has made. */
    public static List<TestTimer> of(ClassLoader l) {
        List<TestTimer> out = new ArrayList<>();
        synchronized (ALL) { for (TestTimer t : ALL) if (t.owner == l) out.add(t); }
        return out;
    }

    public boolean cancelled() { return cancelled; }

    /**
     * Moves this timer's clock on by ms, running each task whose time comes,
     * in order; after each, the event thread runs what it queued when events is set.
     */
    public void advance(long ms, boolean events) {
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
            if (events) TestKit.events();
        }
        now = until;
    }
}
